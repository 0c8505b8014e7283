// Password and Google sign-in and sign-out of the host model. Nothing here logs a password,
// a one-time code, a verifier or a request body.

#include "host/desktopbrowsermodel.h"

#include "account/authrules.h"
#include "account/preferencerules.h"
#include "account/securerandom.h"
#include "foundation/text.h"
#include "foundation/torvanelog.h"
#include "foundation/torvaneruntime.h"
#include "host/cookiemirror.h"
#include "platform/desktoplauncher.h"

#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWindow>

namespace {

// Runs password sign-in, Google sign-in and sign-out as requests whose replies arrive later in
// callbacks. An action first renews the session generation, then raises its in-flight flag, which
// turns away a second attempt until the reply or a failure clears it. Both sign-in ways meet in
// completeAuthentication when the service accepts; otherwise they leave a message and ask again
// for a session check they cut short. Google sign-in has two halves joined by the stored attempt:
// continueWithGoogle opens the browser, and handleAuthCallbackURL picks the attempt up when the
// callback returns. Sign-out goes from the request to the cookies and then to the local reset.
QString describe(DesktopAuthenticationError::Kind kind)
{
    return DesktopAuthenticationError(kind).description();
}

// Brings the client's window forward, as opening the sign-in form asks.
void activateApplication()
{
    const QList<QWindow *> windows = QGuiApplication::topLevelWindows();
    for (QWindow *window : windows) {
        // Only an ordinary visible window counts; popups, tool tips and dialogs have other types.
        // The first match ends the search, so a second window is left where it is.
        if (window->isVisible() && window->type() == Qt::Window) {
            window->raise();
            window->requestActivate();
            return;
        }
    }
}

// Starting a sign-in drops the answer of a session check that was under way. When the sign-in
// then ends without an account, nothing would ever answer that check and the gate would stay
// on "checking": ask again.
void recheckAbandonedSession(DesktopBrowserModel *model)
{
    // A check in flight will settle the gate by its own reply, and a state other than Checking
    // already has its answer, so in both cases nothing is asked.
    if (model->workspaceSessionState().kind() == WorkspaceSessionState::Checking
        && !model->isWorkspaceSessionRefreshInFlight())
        model->refreshWorkspaceSession();
}

} // namespace

void DesktopBrowserModel::presentAuthentication(DesktopAuthIntent intent)
{
    setAuthenticationIntent(intent);
    setAuthenticationError(QString());
    setAuthenticationNotice(QString());
    setAuthenticationPresented(true);
    // The reply can bring a newer provider list, which the password check and continueWithGoogle
    // read. When a check is already in flight this call does nothing and that check's reply serves
    // instead.
    refreshWorkspaceSession();
    activateApplication();
}

void DesktopBrowserModel::changeAuthenticationIntent(DesktopAuthIntent intent)
{
    // Choosing the intent already shown keeps the error or notice on the form; only a real switch
    // clears them.
    if (m_authenticationIntent == intent)
        return;
    setAuthenticationIntent(intent);
    setAuthenticationError(QString());
    setAuthenticationNotice(QString());
}

void DesktopBrowserModel::submitPasswordAuthentication(DesktopAuthIntent intent, const QString &name,
                                                       const QString &email, const QString &password,
                                                       const QString &passwordConfirmation)
{
    // The flag is shared with Google sign-in, so a password cannot be submitted while the browser
    // attempt still holds the form.
    if (m_isAuthenticationActionInFlight)
        return;
    const AuthRules::PasswordCheck check
        = AuthRules::checkPasswordForm(intent, name, email, password, passwordConfirmation, m_authProviders);
    // A form that fails the local check returns before the generation is renewed, so a session
    // check under way goes on undisturbed.
    if (check.error) {
        setAuthenticationError(*check.error);
        return;
    }
    const QByteArray body = AuthRules::passwordRequestBody(check.submission);

    // Must come before the flag is raised: this call clears the authentication flag itself, so in
    // the other order the form would look idle while its request runs.
    invalidatePendingSessionRequests();
    setAuthenticationActionInFlight(true);
    setAuthenticationError(QString());
    setAuthenticationNotice(QString());

    qCInfo(TorvaneLog::browser()).noquote() << "Account request sent intent=" + intent.raw();
    // The reply may come after the model is destroyed; the guarded pointer is then null and the
    // callback leaves without touching it.
    QPointer<DesktopBrowserModel> self(this);
    performAuthenticatedAPIRequest(AuthRules::passwordRequestPath(intent), QStringLiteral("POST"), body, {},
                                   [self](const DesktopAPIResult &result) {
                                       if (!self)
                                           return;
                                       // Cleared before the outcome is looked at, so that the form
                                       // is usable again whichever branch follows.
                                       self->setAuthenticationActionInFlight(false);
                                       const AuthRules::AuthReplyOutcome outcome
                                           = AuthRules::interpretPasswordReply(result);
                                       // Taken before the switch, so a refused sign-in still
                                       // updates the provider list when the reply carries one.
                                       if (outcome.providers)
                                           self->setAuthProviders(*outcome.providers);
                                       switch (outcome.kind) {
                                       case AuthRules::AuthReplyOutcome::Accepted:
                                           self->completeAuthentication(*outcome.user);
                                           break;
                                       case AuthRules::AuthReplyOutcome::VerificationNotice:
                                           // The intent first: switching it must not wipe the notice.
                                           self->setAuthenticationIntent(DesktopAuthIntent::SignIn);
                                           self->setAuthenticationNotice(outcome.text);
                                           // A notice means there is no account yet, so the gate
                                           // still needs the answer that this request displaced.
                                           recheckAbandonedSession(self);
                                           break;
                                       case AuthRules::AuthReplyOutcome::Failed:
                                           self->setAuthenticationError(outcome.text);
                                           recheckAbandonedSession(self);
                                           break;
                                       }
                                   });
}

void DesktopBrowserModel::completeAuthentication(const DesktopAuthUser &user)
{
    // Both sign-in ways end here. The trimmed id is used from here on, so an id with stray spaces
    // does not count as a different account in the history comparison below.
    const QString id = Text::trimmed(user.id);
    // A missing guest field counts as not a guest, but an id of spaces only is empty after
    // trimming and is refused like a guest. The form stays presented to show the error, and since
    // the state becomes signed out rather than checking, no recheck is needed.
    if (user.guest.value_or(false) || id.isEmpty()) {
        if (m_nativeHistory.accountID)
            setNativeHistory(DesktopConversationHistory());
        setWorkspaceSessionState(WorkspaceSessionState::signedOut());
        setAuthenticationError(QStringLiteral("Kov AI could not verify a non-guest account. Please sign in again."));
        return;
    }
    // A history with no owner also differs from the id and is replaced, while signing in again to
    // the same account keeps its threads. The swap comes before the state changes, so the
    // authenticated state is never set over another account's list.
    if (m_nativeHistory.accountID != id) {
        DesktopConversationHistory fresh;
        fresh.accountID = id;
        setNativeHistory(fresh);
    }
    WorkspaceIdentity identity;
    identity.id = id;
    identity.name = user.name;
    identity.email = user.email;
    identity.authProvider = user.authProvider;
    setWorkspaceSessionState(WorkspaceSessionState::authenticated(identity));

    setAccountActionError(QString());
    setAuthenticationError(QString());
    setAuthenticationNotice(QString());
    setAuthenticationPresented(false);
    qCInfo(TorvaneLog::browser()).noquote() << "Signed in account=" + TorvaneLog::privateHash(id);
    load(TorvaneRoute::agent());
}

// ---- Google

void DesktopBrowserModel::continueWithGoogle(DesktopAuthIntent intent)
{
    if (m_isAuthenticationActionInFlight)
        return;
    if (!m_authProviders.googleConfigured) {
        setAuthenticationError(describe(DesktopAuthenticationError::GoogleUnavailable));
        return;
    }
    // A source set on the model takes precedence; otherwise the system's is used.
    SecureRandomSource &source = m_secureRandom ? *m_secureRandom : SystemSecureRandom::instance();
    const std::optional<QString> verifier = AuthRules::randomBase64URL(32, source);
    if (!verifier) {
        // No verifier can be made safely, and none is made from a weaker source.
        qCWarning(TorvaneLog::browser()) << "Google sign-in not started: the secure random source failed";
        setAuthenticationError(describe(DesktopAuthenticationError::GoogleUnavailable));
        return;
    }
    // The verifier stays in the client and only the challenge derived from it goes into the
    // browser's address. The exchange later sends the verifier itself, which ties the returned
    // code to this attempt.
    const QUrl base = workspaceAPIBaseURL(TorvaneRuntime::apiBaseOverride(), mainWebViewURL());
    const std::optional<QUrl> start
        = AuthRules::googleAuthorizationURL(base, intent, AuthRules::pkceChallenge(*verifier));
    // Up to this point no flag is raised and no attempt stored, so the early returns have nothing
    // to undo.
    if (!start) {
        setAuthenticationError(describe(DesktopAuthenticationError::InvalidConfiguration));
        return;
    }

    // Needed before two later steps: it clears the flag raised next, and it renews the generation
    // that the attempt records. Recorded earlier, the attempt would hold the old value and its own
    // callback would be ignored as stale.
    invalidatePendingSessionRequests();
    setAuthenticationActionInFlight(true);
    setAuthenticationError(QString());
    setAuthenticationNotice(QString());

    // The browser brings the callback back through a later launch of the client; only this
    // attempt, in this account epoch, may complete.
    m_googleSignInAttempt = GoogleSignInAttempt{*verifier, m_sessionGeneration};
    Q_EMIT isGoogleSignInPendingChanged();
    // The attempt is stored before the browser opens, so a quick callback finds it. If the browser
    // cannot be opened, finishGoogleSignIn takes back both the attempt and the flag.
    if (!m_launcher->openUrl(*start)) {
        finishGoogleSignIn(describe(DesktopAuthenticationError::GoogleUnavailable));
        return;
    }
    qCInfo(TorvaneLog::browser()).noquote() << "Google sign-in opened in the browser intent=" + intent.raw();
}

void DesktopBrowserModel::cancelGoogleSignIn()
{
    // Once a callback has taken the attempt there is nothing left to cancel: the exchange runs on
    // and its reply frees the form.
    if (!m_googleSignInAttempt)
        return;
    finishGoogleSignIn(describe(DesktopAuthenticationError::GoogleCancelled));
}

void DesktopBrowserModel::finishGoogleSignIn(const QString &error)
{
    // Dropping the attempt first means that a callback arriving after a cancel finds nothing
    // waiting and is ignored.
    m_googleSignInAttempt.reset();
    Q_EMIT isGoogleSignInPendingChanged();
    setAuthenticationActionInFlight(false);
    setAuthenticationError(error);
    recheckAbandonedSession(this);
}

void DesktopBrowserModel::handleAuthCallbackURL(const QUrl &url)
{
    // Other schemes belong to other parts of the client (or to nobody).
    if (!AuthRules::isAuthCallbackURL(url))
        return;
    if (!m_googleSignInAttempt) {
        qCInfo(TorvaneLog::browser()) << "Ignored a sign-in callback with no Google sign-in waiting";
        return;
    }
    // Copied and then removed before anything else, so each attempt serves one callback; the same
    // address delivered twice is ignored the second time.
    const GoogleSignInAttempt attempt = *m_googleSignInAttempt;
    m_googleSignInAttempt.reset();
    Q_EMIT isGoogleSignInPendingChanged();
    if (attempt.sessionGeneration != m_sessionGeneration) {
        // The account changed while the browser was open; this sign-in no longer applies.
        // The form is freed so that it does not stay busy for an answer that never comes.
        qCInfo(TorvaneLog::browser()) << "Ignored a sign-in callback from an earlier account epoch";
        setAuthenticationActionInFlight(false);
        recheckAbandonedSession(this);
        return;
    }
    exchangeGoogleCallback(url, attempt.verifier);
}

void DesktopBrowserModel::exchangeGoogleCallback(const std::optional<QUrl> &callback, const QString &verifier)
{
    // The flag raised by continueWithGoogle is still up here, so the path without a code has to
    // clear it as the reply does.
    const AuthRules::GoogleCallback parsed = AuthRules::parseGoogleCallback(callback);
    if (!parsed.code) {
        setAuthenticationActionInFlight(false);
        setAuthenticationError(parsed.error);
        recheckAbandonedSession(this);
        return;
    }
    const QByteArray body = AuthRules::exchangeRequestBody(*parsed.code, verifier);
    QPointer<DesktopBrowserModel> self(this);
    // The generation is not renewed again: the callback was just matched against the current one,
    // and this request belongs to the same attempt.
    performAuthenticatedAPIRequest(
        AuthRules::exchangePath(), QStringLiteral("POST"), body, {}, [self](const DesktopAPIResult &result) {
            if (!self)
                return;
            self->setAuthenticationActionInFlight(false);
            const AuthRules::AuthReplyOutcome outcome = AuthRules::interpretExchangeReply(result);
            if (outcome.providers)
                self->setAuthProviders(*outcome.providers);
            // Unlike the password reply, any outcome other than Accepted is shown as an error
            // here.
            if (outcome.kind == AuthRules::AuthReplyOutcome::Accepted) {
                self->completeAuthentication(*outcome.user);
            } else {
                self->setAuthenticationError(outcome.text);
                recheckAbandonedSession(self);
            }
        });
}

// ---- Sign-out

void DesktopBrowserModel::signOutWorkspace(bool openSignInAfter)
{
    if (m_isAccountActionInFlight)
        return;
    // With nobody signed in there is no session to end, but the wish to open the sign-in form is
    // still honoured.
    if (!m_workspaceSessionState.isAuthenticated()) {
        if (openSignInAfter)
            presentAuthentication(DesktopAuthIntent::SignIn);
        return;
    }
    // Before the flag, because this call clears the account flag too.
    invalidatePendingSessionRequests();
    setAccountActionInFlight(true);
    setAccountActionError(QString());

    QPointer<DesktopBrowserModel> self(this);
    performAuthenticatedAPIRequest(AuthRules::signOutPath(), QStringLiteral("POST"), std::nullopt, {},
                                   [self, openSignInAfter](const DesktopAPIResult &result) {
                                       if (!self)
                                           return;
                                       // Gathers two kinds of failure into one: no usable reply,
                                       // and a reply outside 200 to 299. A 204 passes, while a 302
                                       // or a 500 becomes an invalid response.
                                       std::optional<DesktopAPIRequestError> failure;
                                       if (!result.isSuccess())
                                           failure = result.error();
                                       else if (result.response().statusCode < 200
                                                || result.response().statusCode > 299)
                                           failure = DesktopAPIRequestError::invalidResponse();
                                       if (failure) {
                                           self->setAccountActionInFlight(false);
                                           self->setAccountActionError(AuthRules::signOutFailureText(*failure));
                                           qCWarning(TorvaneLog::browser()) << "Sign out failed";
                                           // The service may have ended the session although the
                                           // reply failed, so it is asked again; cookies and local
                                           // data stay until it answers.
                                           self->refreshWorkspaceSession();
                                           return;
                                       }
                                       // The account flag stays up while the cookies are deleted;
                                       // resetAfterSignOut lowers it at the end.
                                       self->clearWorkspaceSessionCookies([self, openSignInAfter] {
                                           if (self)
                                               self->resetAfterSignOut(openSignInAfter);
                                       });
                                   });
}

void DesktopBrowserModel::clearWorkspaceSessionCookies(std::function<void()> completion)
{
    SessionCookieMirror *cookies = sessionCookieMirror();
    if (!cookies) {
        // Even without a mirror the completion runs on a later turn of the loop, so callers never
        // see it run inside this call. With the model as context, it is dropped if the model goes
        // first.
        QTimer::singleShot(0, this, std::move(completion));
        return;
    }
    const QList<WorkspaceOrigin> trusted = WorkspaceOrigins::trustedWorkspaceOrigins();
    // The mirror deletes from the web view's store and from its own; it calls back once the
    // web store has reported every deletion (at once when nothing matched).
    cookies->deleteCookies(
        [trusted](const QNetworkCookie &cookie) { return AuthRules::isWorkspaceSessionCookie(cookie, trusted); },
        [self = QPointer<DesktopBrowserModel>(this), completion = std::move(completion)] {
            if (self)
                completion();
        });
}

void DesktopBrowserModel::resetAfterSignOut(bool openSignInAfter)
{
    // The page and the rooms are reset before the state changes, in the same order as for a
    // signed-out session reply.
    dispatchChatReset(WorkspaceSessionState::signedOut());
    if (m_nativeHistory.accountID)
        setNativeHistory(DesktopConversationHistory());
    setWorkspaceSessionState(WorkspaceSessionState::signedOut());
    // Applying is local only: the defaults reach the model, the settings and the page, but are not
    // sent, so the account keeps its own choices.
    applyDesktopPreferences(PreferenceRules::signedOutDefaults());
    setAgentPhoneActionInFlight(false);
    clearAccountData();
    setAccountActionInFlight(false);
    qCInfo(TorvaneLog::browser()) << "Signed out";
    // Comes last because presenting the form starts a new session check, which must find the
    // cookies gone and the old account cleared.
    if (openSignInAfter)
        presentAuthentication(DesktopAuthIntent::SignIn);
}
