#pragma once

#include "foundation/authmodels.h"
#include "host/apiresponse.h"
#include "host/workspaceorigin.h"

#include <QByteArray>
#include <QList>
#include <QNetworkCookie>
#include <QString>
#include <QUrl>

#include <optional>

class SecureRandomSource;

// The decisions of password and Google sign-in and of sign-out that need no model: the
// form checks, the request bodies, what a reply means, the PKCE values, the Google start
// address and the callback it returns to, and which cookies sign-out deletes.
namespace AuthRules {

// The callback of a Google sign-in: "com.torvane.desktop.auth://callback?code=…".
inline QString callbackScheme()
{
    return QStringLiteral("com.torvane.desktop.auth");
}
inline QString callbackHost()
{
    return QStringLiteral("callback");
}
// Where the service sends the browser after an account request, and who asks.
inline QString returnToPath()
{
    return QStringLiteral("/agent.html");
}
inline QString requestSource()
{
    return QStringLiteral("macos_app");
}

inline QString signOutPath()
{
    return QStringLiteral("/api/auth/sign-out");
}
inline QString exchangePath()
{
    return QStringLiteral("/api/auth/native/exchange");
}
QString passwordRequestPath(DesktopAuthIntent intent);

// ---- PKCE ----------------------------------------------------------------------------
// Base64 with "-" for "+", "_" for "/" and no "=" padding.
QString base64URL(const QByteArray &bytes);
// byteCount bytes of the secure source, base64url-encoded; none when the source failed.
std::optional<QString> randomBase64URL(qsizetype byteCount, SecureRandomSource &source);
// The S256 challenge of a verifier: base64url of the SHA-256 of its UTF-8 bytes.
QString pkceChallenge(const QString &verifier);

// ---- Addresses -----------------------------------------------------------------------
// "/api/auth/google/start" on the base with intent, source, returnTo, native,
// code_challenge and code_challenge_method, in that order (the base's query is dropped).
// None when the base makes no absolute URL or the challenge is not 43 base64url characters.
std::optional<QUrl> googleAuthorizationURL(const QUrl &base, DesktopAuthIntent intent, const QString &codeChallenge);
// "/auth.html" on the base with mode and returnTo; none when the base makes no absolute URL.
std::optional<QUrl> workspaceAuthURL(const QString &mode, const QUrl &base);
// The sign-up page of the public website, for when workspaceAuthURL() gives none.
QUrl websiteSignUpURL();

// ---- Messages ------------------------------------------------------------------------
// The text shown for a failure: trimmed, the invalid-response sentence when nothing is left,
// at most 240 characters (the first 237 and "…" when longer).
QString authenticationMessage(const QString &description);
// The description of a reply body that could not be read.
QString undecodableReplyDescription(const QString &detail);

// ---- Password form -------------------------------------------------------------------
// What a password request sends: the name and e-mail trimmed, the e-mail lower-cased, the
// password as typed.
struct PasswordSubmission
{
    DesktopAuthIntent intent;
    QString name;
    QString email;
    QString password;
};

struct PasswordCheck
{
    PasswordSubmission submission;
    // The first failed check, in the order the form is read; none when the form may be sent.
    std::optional<QString> error;
};

PasswordCheck checkPasswordForm(DesktopAuthIntent intent, const QString &name, const QString &email,
                                const QString &password, const QString &passwordConfirmation,
                                const DesktopAuthProviders &providers);

QByteArray passwordRequestBody(const PasswordSubmission &submission);
QByteArray exchangeRequestBody(const QString &code, const QString &verifier);

// ---- Replies -------------------------------------------------------------------------
struct AuthReplyOutcome
{
    enum Kind {
        Accepted, // user holds the account to sign in
        VerificationNotice, // text is the notice; the form switches to signing in
        Failed, // text is the error line, already shortened
    };
    Kind kind = Failed;
    // Published whenever the reply carries them, whatever the outcome.
    std::optional<DesktopAuthProviders> providers;
    std::optional<DesktopAuthUser> user;
    QString text;
};

// A password sign-in or sign-up reply: accepted only with a 2xx status and `ok`.
AuthReplyOutcome interpretPasswordReply(const DesktopAPIResult &result);
// A Google code exchange reply: accepted with a 2xx status, `authenticated` and a user;
// `ok` is not consulted.
AuthReplyOutcome interpretExchangeReply(const DesktopAPIResult &result);

// ---- Google callback -----------------------------------------------------------------
struct GoogleCallback
{
    // The one-time code to exchange; none when the callback failed.
    std::optional<QString> code;
    // The error line when it failed.
    QString error;
};

// Whether a URL handed to the client is meant for the sign-in (its scheme is the callback's).
bool isAuthCallbackURL(const QUrl &url);
// What a callback says. Only the first "error" item with a value and the first "code"
// item are read.
GoogleCallback parseGoogleCallback(const std::optional<QUrl> &callback);

// ---- Sign-out ------------------------------------------------------------------------
// A "torvane_session" cookie of a workspace host; session cookies of other hosts (a
// legacy domain, for example) are left alone.
bool isWorkspaceSessionCookie(const QNetworkCookie &cookie, const QList<WorkspaceOrigin> &trustedOrigins);
QString signOutFailureText(const DesktopAPIRequestError &error);
} // namespace AuthRules
