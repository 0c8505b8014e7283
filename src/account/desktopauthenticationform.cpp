/*
 * Keeps the typed texts, the intent and the focused field of the sign-in form, and passes the
 * user's actions on to the browser model. Results come back through the model's change signals,
 * most of which are re-emitted as the single stateChanged, upon which the view reads the derived
 * properties again. The intent lives both here and in the model: setIntent() pushes a change to
 * the model, while followModelIntent() and appear() pull it from there. Without a browser the
 * actions do nothing and the getters fall back to defaults.
 */
#include "account/desktopauthenticationform.h"

#include "account/authrules.h"
#include "foundation/appnotifier.h"
#include "foundation/rawenum.h"
#include "foundation/torvanetheme.h"
#include "host/desktopbrowsermodel.h"
#include "platform/desktoplauncher.h"
#include "productconfig.h"

namespace {
// One table serves both directions, so the strings the view sends and receives cannot drift apart.
// A new Field needs a row here.
constexpr RawEnum::Row<DesktopAuthenticationForm::Field> kFields[] = {
    {DesktopAuthenticationForm::Field::name, "name"},
    {DesktopAuthenticationForm::Field::email, "email"},
    {DesktopAuthenticationForm::Field::password, "password"},
    {DesktopAuthenticationForm::Field::confirmation, "confirmation"},
};
} // namespace

std::optional<DesktopAuthenticationForm::Field> DesktopAuthenticationForm::fieldFromRaw(const QString &raw)
{
    return RawEnum::fromRaw(kFields, raw);
}

QString DesktopAuthenticationForm::rawValue(Field field)
{
    return RawEnum::raw(kFields, field);
}

DesktopAuthenticationForm::DesktopAuthenticationForm(QObject *parent)
    : QObject(parent)
{ }

void DesktopAuthenticationForm::setBrowser(DesktopBrowserModel *browser)
{
    if (m_browser == browser)
        return;
    // Drops all connections from the old model to this form, including the lambda ones, which are
    // tied to this object as their context. Otherwise a replaced model would go on triggering
    // updates and changing the intent.
    if (m_browser)
        disconnect(m_browser, nullptr, this, nullptr);
    m_browser = browser;
    if (m_browser) {
        // The derived getters read the model afresh and cache nothing, so one shared signal is
        // enough for all of these changes.
        const auto changed = [this] { Q_EMIT stateChanged(); };
        connect(m_browser, &DesktopBrowserModel::isAuthenticationActionInFlightChanged, this, changed);
        connect(m_browser, &DesktopBrowserModel::authProvidersChanged, this, changed);
        connect(m_browser, &DesktopBrowserModel::authenticationErrorChanged, this, changed);
        connect(m_browser, &DesktopBrowserModel::authenticationNoticeChanged, this, changed);
        connect(m_browser, &DesktopBrowserModel::isGoogleSignInPendingChanged, this, changed);
        connect(m_browser, &DesktopBrowserModel::authenticationIntentChanged, this,
                &DesktopAuthenticationForm::followModelIntent);
    }
    Q_EMIT browserChanged();
    Q_EMIT stateChanged();
}

void DesktopAuthenticationForm::setAllowsDismissal(bool value)
{
    if (m_allowsDismissal == value)
        return;
    m_allowsDismissal = value;
    Q_EMIT allowsDismissalChanged();
}

void DesktopAuthenticationForm::setIntent(DesktopAuthIntent intent)
{
    if (m_intent == intent)
        return;
    // Stored before the model is told. If the model answers with authenticationIntentChanged,
    // followModelIntent() calls back into this method, finds the intent already equal and returns,
    // which ends the round trip.
    m_intent = intent;
    if (m_browser)
        m_browser->changeAuthenticationIntent(intent);
    // A password typed for one form is not carried into the other; the name and e-mail are kept.
    // The setters notify only if there was something to clear.
    setPassword(QString());
    setPasswordConfirmation(QString());
    Q_EMIT intentChanged();
    // Needed besides intentChanged, because primaryTitle and hint depend on the intent but notify
    // through stateChanged.
    Q_EMIT stateChanged();
    requestFocus(intent == DesktopAuthIntent::SignUp ? Field::name : Field::email);
}

void DesktopAuthenticationForm::setSigningUp(bool value)
{
    setIntent(value ? DesktopAuthIntent::SignUp : DesktopAuthIntent::SignIn);
}

void DesktopAuthenticationForm::followModelIntent()
{
    // Another screen asked for the other form while this one is shown.
    if (m_browser)
        setIntent(m_browser->authenticationIntent());
}

void DesktopAuthenticationForm::setName(const QString &value)
{
    if (m_name == value)
        return;
    m_name = value;
    Q_EMIT nameChanged();
}

void DesktopAuthenticationForm::setEmail(const QString &value)
{
    if (m_email == value)
        return;
    m_email = value;
    Q_EMIT emailChanged();
}

void DesktopAuthenticationForm::setPassword(const QString &value)
{
    if (m_password == value)
        return;
    m_password = value;
    Q_EMIT passwordChanged();
}

void DesktopAuthenticationForm::setPasswordConfirmation(const QString &value)
{
    if (m_passwordConfirmation == value)
        return;
    m_passwordConfirmation = value;
    Q_EMIT passwordConfirmationChanged();
}

void DesktopAuthenticationForm::setFocusedField(const QString &raw)
{
    // Text that names no field, including the empty string, becomes no value, which is how the
    // view reports that the focus has left the inputs.
    const std::optional<Field> field = fieldFromRaw(raw);
    if (m_focusedField == field)
        return;
    m_focusedField = field;
    Q_EMIT focusedFieldChanged();
}

// Emits focusRequested even when the field is already the recorded one, where setFocusedField()
// stays silent. The view is thus asked to move the keyboard focus each time, for example when the
// form is shown again.
void DesktopAuthenticationForm::requestFocus(Field field)
{
    setFocusedField(rawValue(field));
    Q_EMIT focusRequested(rawValue(field));
}

DesktopAuthProviders DesktopAuthenticationForm::providers() const
{
    // Returned by value, and default-constructed without a browser, so the getters below need no
    // null check of their own.
    return m_browser ? m_browser->authProviders() : DesktopAuthProviders();
}

QString DesktopAuthenticationForm::title() const
{
    return isSigningUp() ? QStringLiteral("Create your Kov AI account") : QStringLiteral("Welcome back");
}

QString DesktopAuthenticationForm::primaryTitle() const
{
    // The waiting text takes precedence over the intent, so it is the same for logging in and for
    // creating an account.
    if (inFlight())
        return QStringLiteral("Please wait\u2026");
    return isSigningUp() ? QStringLiteral("Create account") : QStringLiteral("Log in");
}

QString DesktopAuthenticationForm::googleTitle() const
{
    return isSigningUp() ? QStringLiteral("Create account with Google") : QStringLiteral("Continue with Google");
}

bool DesktopAuthenticationForm::inFlight() const
{
    return m_browser && m_browser->isAuthenticationActionInFlight();
}

bool DesktopAuthenticationForm::primaryEnabled() const
{
    return !inFlight() && providers().emailPasswordEnabled;
}

qreal DesktopAuthenticationForm::primaryOpacity() const
{
    // Follows availability alone and ignores a running request: the button is then disabled
    // through primaryEnabled() but does not fade. googleOpacity() works the same way.
    return providers().emailPasswordEnabled ? 1.0 : 0.48;
}

bool DesktopAuthenticationForm::googleEnabled() const
{
    return !inFlight() && providers().googleConfigured;
}

qreal DesktopAuthenticationForm::googleOpacity() const
{
    return providers().googleConfigured ? 1.0 : 0.48;
}

bool DesktopAuthenticationForm::googlePending() const
{
    return m_browser && m_browser->isGoogleSignInPending();
}

QString DesktopAuthenticationForm::notice() const
{
    return m_browser ? m_browser->authenticationNotice() : QString();
}

QString DesktopAuthenticationForm::error() const
{
    return m_browser ? m_browser->authenticationError() : QString();
}

QString DesktopAuthenticationForm::hint() const
{
    const DesktopAuthProviders current = providers();
    // Tested first because the advice on password length is of no use while password access is
    // off. Signing in with it available yields an empty hint.
    if (!current.emailPasswordEnabled)
        return QStringLiteral("Email and password access is temporarily unavailable on the Kov AI account service. "
                              "Google remains available when configured.");
    if (isSigningUp())
        return QStringLiteral("Use at least %1 characters. Kov AI will email you a verification link before the "
                              "first login.")
            .arg(current.passwordMinimumLength);
    return {};
}

bool DesktopAuthenticationForm::hintIsWarning() const
{
    return !providers().emailPasswordEnabled;
}

QString DesktopAuthenticationForm::websiteLinkText() const
{
    return QStringLiteral("Prefer the website? Create or manage the same account at ")
        + ProductConfig::publicWebsiteHost();
}

QUrl DesktopAuthenticationForm::websiteLinkURL() const
{
    // Prefers the page on the model's own base and falls back to the public website when there is
    // no browser or its base makes no absolute URL, so a link is available either way.
    if (m_browser) {
        if (const std::optional<QUrl> url
            = AuthRules::workspaceAuthURL(QStringLiteral("sign-up"), m_browser->managedBrowserBaseURL()))
            return *url;
    }
    return AuthRules::websiteSignUpURL();
}

QColor DesktopAuthenticationForm::noticeTint() const
{
    return TorvaneBrand::green();
}

void DesktopAuthenticationForm::appear()
{
    // Writes m_intent directly instead of calling setIntent(): the value comes from the model, so
    // it is not reported back, and the typed texts stay as they are. The signals are emitted by
    // hand for that reason.
    if (m_browser && m_browser->authenticationIntent() != m_intent) {
        m_intent = m_browser->authenticationIntent();
        Q_EMIT intentChanged();
        Q_EMIT stateChanged();
    }
    requestFocus(isSigningUp() ? Field::name : Field::email);
}

void DesktopAuthenticationForm::submitPasswordForm()
{
    // The texts go over as typed, along with the confirmation. Any complaint comes back through
    // the model's authenticationError and is shown by error().
    if (m_browser)
        m_browser->submitPasswordAuthentication(m_intent, m_name, m_email, m_password, m_passwordConfirmation);
}

void DesktopAuthenticationForm::continueWithGoogle()
{
    if (m_browser)
        m_browser->continueWithGoogle(m_intent);
}

void DesktopAuthenticationForm::cancelGoogleSignIn()
{
    if (m_browser)
        m_browser->cancelGoogleSignIn();
}

void DesktopAuthenticationForm::close()
{
    // Repeats the condition behind closeEnabled(), so a call that does not come from the button
    // cannot dismiss the form during a request either.
    if (!m_browser || inFlight())
        return;
    m_browser->setAuthenticationPresented(false);
    // Clears both messages so that an old error or notice does not greet the user the next time
    // the form opens.
    m_browser->setAuthenticationError(QString());
    m_browser->setAuthenticationNotice(QString());
}

void DesktopAuthenticationForm::openWebsiteLink()
{
    if (!m_browser || !m_browser->launcher())
        return;
    const QUrl url = websiteLinkURL();
    // A refused hand-off is announced through the shared notifier with the URL, since this form
    // has no error text of its own to set.
    if (!m_browser->launcher()->openUrl(url))
        Q_EMIT AppNotifier::instance()->desktopHandOffFailed(url);
}
