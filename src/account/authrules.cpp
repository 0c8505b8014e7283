/*
 * Turns typed form values, service replies and callback URLs into plain values, keeping no state
 * between calls. In the Google flow a verifier is hashed by pkceChallenge(), its challenge goes
 * into googleAuthorizationURL(), parseGoogleCallback() reads the code that comes back, and
 * exchangeRequestBody() sends that code with the same verifier, so the caller must hold on to the
 * verifier in between. In the password flow checkPasswordForm() yields the submission that
 * passwordRequestBody() serialises. Both flows end in an AuthReplyOutcome, whose error texts all
 * pass through authenticationMessage().
 */
#include "account/authrules.h"

#include "host/cookiemirror.h"

#include "account/securerandom.h"
#include "account/sessionrules.h"
#include "foundation/json.h"
#include "foundation/text.h"
#include "productconfig.h"

#include <QCryptographicHash>
#include <QUrlQuery>

namespace AuthRules {

namespace {

// Compares plain ASCII ranges because QChar's own letter and digit tests also accept accented
// letters and other scripts, which are outside this alphabet.
bool isBase64URLCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'-' || u == u'_';
}

// The absolute URL of path on base; a path-only reference keeps nothing of the base's query
// or fragment.
std::optional<QUrl> resolvedPath(const QUrl &base, const QString &path)
{
    // A relative base would resolve to another relative URL, so it is refused first. Paths passed
    // in begin with "/", which replaces the base's whole path: on a base path of "/app/x",
    // "/auth.html" gives "/auth.html", not "/app/auth.html".
    if (!base.isValid() || base.isRelative())
        return std::nullopt;
    const QUrl url = base.resolved(QUrl(path));
    if (!url.isValid() || url.isRelative())
        return std::nullopt;
    return url;
}

// The reply as an account envelope; a request that failed, or an unreadable body, fails
// with the reason.
Json::Decoded<DesktopAuthMutationEnvelope> replyEnvelope(const DesktopAPIResult &result)
{
    // result.response() is read only after this test. The HTTP status is not examined here: a
    // refusal whose body decodes still comes back as an envelope, so the callers check the status
    // and can show the service's own error text.
    if (!result.isSuccess())
        return Json::Decoded<DesktopAuthMutationEnvelope>::failure(result.error().description());
    auto decoded = Json::decodeObject<DesktopAuthMutationEnvelope>(result.response().data,
                                                                   &DesktopAuthMutationEnvelope::fromJson);
    if (!decoded)
        return Json::Decoded<DesktopAuthMutationEnvelope>::failure(undecodableReplyDescription(decoded.error()));
    return decoded;
}

// Shortens the description itself, so callers pass the full text. Providers stay empty when no
// envelope was decoded, and are passed along when the service answered with a readable refusal.
AuthReplyOutcome failed(const QString &description, std::optional<DesktopAuthProviders> providers = std::nullopt)
{
    AuthReplyOutcome outcome;
    outcome.kind = AuthReplyOutcome::Failed;
    outcome.providers = std::move(providers);
    outcome.text = authenticationMessage(description);
    return outcome;
}

bool isSuccessStatus(int status)
{
    return status >= 200 && status <= 299;
}

// One query item as the URL writes it: the value is absent when the item has no "=".
struct QueryItem
{
    QString name;
    std::optional<QString> value;
};

QList<QueryItem> queryItems(const QUrl &url)
{
    QList<QueryItem> items;
    if (!url.hasQuery())
        return items;
    // The query stays encoded until it has been split, so an escaped delimiter remains part of its
    // value: "code=a%26b&x" gives code = "a&b" and x with no value. Decoding first would cut the
    // code at the "&".
    const QString query = url.query(QUrl::FullyEncoded);
    const QStringList pieces = query.split(QLatin1Char('&'));
    for (const QString &piece : pieces) {
        // Only the first "=" separates name from value, so "code=ab=" keeps "ab=". "code=" gives a
        // present but empty value, which parseGoogleCallback() treats differently from a bare
        // "code" when the item is an error.
        const qsizetype equals = piece.indexOf(QLatin1Char('='));
        QueryItem item;
        if (equals < 0) {
            item.name = QUrl::fromPercentEncoding(piece.toUtf8());
        } else {
            item.name = QUrl::fromPercentEncoding(piece.left(equals).toUtf8());
            item.value = QUrl::fromPercentEncoding(piece.mid(equals + 1).toUtf8());
        }
        items.append(item);
    }
    return items;
}

// The pointer refers into the list, so the list must outlive it and stay unmodified. Names are
// compared after decoding and with case respected.
const QueryItem *firstItem(const QList<QueryItem> &items, const QString &name)
{
    for (const QueryItem &item : items) {
        if (item.name == name)
            return &item;
    }
    return nullptr;
}

GoogleCallback callbackFailure(const QString &text)
{
    GoogleCallback callback;
    callback.error = text;
    return callback;
}

} // namespace

QString passwordRequestPath(DesktopAuthIntent intent)
{
    return intent == DesktopAuthIntent::SignUp ? QStringLiteral("/api/auth/password/sign-up")
                                               : QStringLiteral("/api/auth/password/sign-in");
}

// ---- PKCE

QString base64URL(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

std::optional<QString> randomBase64URL(qsizetype byteCount, SecureRandomSource &source)
{
    const std::optional<QByteArray> bytes = source.bytes(byteCount);
    // A short result counts as a failure too, so a value with less randomness than requested is
    // never encoded. As an example of the length, 32 bytes become 43 characters without padding.
    if (!bytes || bytes->size() != byteCount)
        return std::nullopt;
    return base64URL(*bytes);
}

QString pkceChallenge(const QString &verifier)
{
    // The hash is over the verifier's text, not over the random bytes it was encoded from. SHA-256
    // gives 32 bytes, which makes 43 base64url characters, the length googleAuthorizationURL()
    // insists on.
    return base64URL(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256));
}

// ---- Addresses

std::optional<QUrl> googleAuthorizationURL(const QUrl &base, DesktopAuthIntent intent, const QString &codeChallenge)
{
    std::optional<QUrl> url = resolvedPath(base, QStringLiteral("/api/auth/google/start"));
    if (!url)
        return std::nullopt;
    // 32 bytes are 256 bits, and at 6 bits a character that takes 43 characters once the padding
    // is dropped. A padded challenge has 44 and is refused here; one in ordinary base64 with "+"
    // or "/" is refused by the loop below.
    if (codeChallenge.size() != 43)
        return std::nullopt;
    for (QChar c : codeChallenge) {
        if (!isBase64URLCharacter(c))
            return std::nullopt;
    }
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("intent"), intent.raw());
    query.addQueryItem(QStringLiteral("source"), requestSource());
    query.addQueryItem(QStringLiteral("returnTo"), returnToPath());
    query.addQueryItem(QStringLiteral("native"), QStringLiteral("macos"));
    query.addQueryItem(QStringLiteral("code_challenge"), codeChallenge);
    query.addQueryItem(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
    // Set last and as a whole, because setQuery() replaces the query instead of adding to it.
    url->setQuery(query);
    return url;
}

std::optional<QUrl> workspaceAuthURL(const QString &mode, const QUrl &base)
{
    std::optional<QUrl> url = resolvedPath(base, QStringLiteral("/auth.html"));
    if (!url)
        return std::nullopt;
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("mode"), mode);
    // The "source" here belongs to the returnTo value and is not an item of this URL. The path
    // therefore differs from returnToPath(), which carries no query.
    query.addQueryItem(QStringLiteral("returnTo"), QStringLiteral("/agent.html?source=mac_app"));
    url->setQuery(query);
    return url;
}

// Built from the configured host alone, without a base to resolve against, so unlike
// workspaceAuthURL() it has no empty result to handle.
QUrl websiteSignUpURL()
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(ProductConfig::publicWebsiteHost());
    url.setPath(QStringLiteral("/auth.html"));
    url.setQuery(QStringLiteral("mode=sign-up"));
    return url;
}

// ---- Messages

QString authenticationMessage(const QString &description)
{
    const QString text = Text::trimmed(description);
    if (text.isEmpty())
        return DesktopAuthenticationError(DesktopAuthenticationError::InvalidResponse).description();
    // Lengths are counted in graphemes so that a cut never splits an emoji or a letter from its
    // accent. A text of 240 is kept whole, while one of 241 becomes 237 plus the ellipsis, 238 in
    // all; passing that result through again leaves it unchanged.
    if (Text::graphemeCount(text) <= 240)
        return text;
    return Text::leftGraphemes(text, 237) + QChar(0x2026);
}

QString undecodableReplyDescription(const QString &detail)
{
    return QStringLiteral("Kov AI could not read the account service's reply (%1).").arg(detail);
}

// ---- Password form

PasswordCheck checkPasswordForm(DesktopAuthIntent intent, const QString &name, const QString &email,
                                const QString &password, const QString &passwordConfirmation,
                                const DesktopAuthProviders &providers)
{
    // The submission is filled in before the checks and returned even when one fails, so callers
    // must look at error before sending it.
    PasswordCheck check;
    check.submission.intent = intent;
    check.submission.name = Text::trimmed(name);
    check.submission.email = Text::trimmed(email).toLower();
    check.submission.password = password;

    const QString &address = check.submission.email;
    // A light test for the two characters anywhere in the address: "ann@host" fails for want of a
    // dot. It runs for both intents and ends the checks, so the later messages appear only once
    // the address passes.
    if (!address.contains(QLatin1Char('@')) || !address.contains(QLatin1Char('.'))) {
        check.error = QStringLiteral("Enter a valid email address.");
        return check;
    }
    // The minimum length and the confirmation apply only when a password is being chosen. Signing
    // in asks just for a non-empty one, so an existing password shorter than the current minimum
    // can still be submitted.
    if (intent == DesktopAuthIntent::SignUp) {
        if (check.submission.name.isEmpty()) {
            check.error = QStringLiteral("Enter your full name.");
        } else if (Text::graphemeCount(password) < providers.passwordMinimumLength) {
            check.error
                = QStringLiteral("Use at least %1 characters for your password.").arg(providers.passwordMinimumLength);
        } else if (password != passwordConfirmation) {
            check.error = QStringLiteral("The passwords do not match.");
        }
    } else if (password.isEmpty()) {
        check.error = QStringLiteral("Enter your password.");
    }
    return check;
}

QByteArray passwordRequestBody(const PasswordSubmission &submission)
{
    Json::OrderedObject body;
    // The intent is tested twice to put name before the e-mail and plan after the password. A
    // sign-in body has neither key.
    if (submission.intent == DesktopAuthIntent::SignUp)
        body.insert(QStringLiteral("name"), submission.name);
    body.insert(QStringLiteral("email"), submission.email);
    body.insert(QStringLiteral("password"), submission.password);
    if (submission.intent == DesktopAuthIntent::SignUp)
        body.insert(QStringLiteral("plan"), QStringLiteral("free"));
    body.insert(QStringLiteral("returnTo"), returnToPath());
    body.insert(QStringLiteral("source"), requestSource());
    return body.toJson();
}

// The verifier must be the one whose challenge went into the start address, because PKCE has the
// service hash it and compare.
QByteArray exchangeRequestBody(const QString &code, const QString &verifier)
{
    Json::OrderedObject body;
    body.insert(QStringLiteral("code"), code);
    body.insert(QStringLiteral("verifier"), verifier);
    return body.toJson();
}

// ---- Replies

AuthReplyOutcome interpretPasswordReply(const DesktopAPIResult &result)
{
    const auto decoded = replyEnvelope(result);
    if (!decoded)
        return failed(decoded.error());
    const DesktopAPIResponse &response = result.response();
    const DesktopAuthMutationEnvelope &envelope = *decoded;

    AuthReplyOutcome outcome;
    outcome.providers = envelope.authProviders;
    // Both the status and the envelope's own flag must agree; a 2xx reply with ok false is treated
    // as a refusal below.
    if (isSuccessStatus(response.statusCode) && envelope.ok) {
        // A successful reply that lacks either the authenticated flag or the user signs nobody in.
        // It becomes a notice, as after a sign-up that still awaits e-mail verification.
        if (envelope.authenticated && envelope.user) {
            outcome.kind = AuthReplyOutcome::Accepted;
            outcome.user = envelope.user;
        } else {
            outcome.kind = AuthReplyOutcome::VerificationNotice;
            outcome.text = envelope.message.value_or(
                QStringLiteral("Check your email and open the verification link, then return here to log in."));
        }
        return outcome;
    }
    const QString refusal = envelope.error.value_or(QStringLiteral("Kov AI could not complete that account request."));
    // The providers go along with the refusal, so the form can update its available sign-in
    // methods even after a failed attempt.
    return failed(DesktopAuthenticationError::message(refusal).description(), envelope.authProviders);
}

AuthReplyOutcome interpretExchangeReply(const DesktopAPIResult &result)
{
    const auto decoded = replyEnvelope(result);
    if (!decoded)
        return failed(decoded.error());
    const DesktopAPIResponse &response = result.response();
    const DesktopAuthMutationEnvelope &envelope = *decoded;

    // There is no verification step in this flow, so a 2xx reply without a user ends as a failure,
    // not as a notice.
    if (isSuccessStatus(response.statusCode) && envelope.authenticated && envelope.user) {
        AuthReplyOutcome outcome;
        outcome.kind = AuthReplyOutcome::Accepted;
        outcome.providers = envelope.authProviders;
        outcome.user = envelope.user;
        return outcome;
    }
    const QString refusal = envelope.error.value_or(QStringLiteral("Google sign-in could not be completed."));
    return failed(DesktopAuthenticationError::message(refusal).description(), envelope.authProviders);
}

// ---- Google callback

bool isAuthCallbackURL(const QUrl &url)
{
    return url.isValid() && url.scheme() == callbackScheme();
}

GoogleCallback parseGoogleCallback(const std::optional<QUrl> &callback)
{
    const QString invalidResponse
        = DesktopAuthenticationError(DesktopAuthenticationError::InvalidResponse).description();
    // The host is checked as well as the scheme, so a URL that isAuthCallbackURL() lets through
    // can still be rejected here.
    if (!callback || !callback->isValid() || callback->scheme() != callbackScheme()
        || callback->host() != callbackHost())
        return callbackFailure(invalidResponse);

    const QList<QueryItem> items = queryItems(*callback);
    // An error takes precedence over a code in the same URL. "error=" has an empty value and gives
    // the general message, while a bare "error" without "=" is passed over and the code is read.
    if (const QueryItem *error = firstItem(items, QStringLiteral("error")); error && error->value) {
        if (*error->value == QLatin1String("google_cancelled"))
            return callbackFailure(
                DesktopAuthenticationError(DesktopAuthenticationError::GoogleCancelled).description());
        if (*error->value == QLatin1String("account_not_found"))
            return callbackFailure(
                QStringLiteral("No Kov AI account exists for that Google identity. Choose Create account first."));
        return callbackFailure(QStringLiteral("Google sign-in could not be completed. Please try again."));
    }
    const QueryItem *code = firstItem(items, QStringLiteral("code"));
    if (!code || !code->value || code->value->isEmpty())
        return callbackFailure(invalidResponse);
    GoogleCallback accepted;
    accepted.code = *code->value;
    return accepted;
}

// ---- Sign-out

bool isWorkspaceSessionCookie(const QNetworkCookie &cookie, const QList<WorkspaceOrigin> &trustedOrigins)
{
    // Both name and host must match: another cookie of a workspace host is kept, and so is a
    // session cookie of a different host.
    if (QString::fromUtf8(cookie.name()) != SessionRules::sessionCookieName())
        return false;
    return WorkspaceOrigins::isWorkspaceHost(SessionCookieMirror::bareDomain(cookie.domain()), trustedOrigins);
}

QString signOutFailureText(const DesktopAPIRequestError &error)
{
    return QStringLiteral("Sign out failed. ") + error.description();
}

} // namespace AuthRules
