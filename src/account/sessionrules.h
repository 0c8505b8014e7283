#pragma once

#include "account/sessionenvelope.h"
#include "foundation/sessionmodels.h"
#include "host/workspaceorigin.h"

#include <QDateTime>
#include <QList>
#include <QNetworkCookie>
#include <QString>
#include <QStringList>

#include <optional>

class DesktopAPIRequestError;
class DesktopAPIResult;

// What one reply to the session request means.
struct SessionReplyOutcome
{
    enum Kind { SignedIn, SignedOut, Unavailable };
    Kind kind = Unavailable;
    // The decoded reply (signed in and signed out).
    std::optional<WorkspaceSessionEnvelope> envelope;
    // The user's id, trimmed; empty unless signed in.
    QString accountID;
    // The text of the unavailable state, already shortened.
    QString message;
};

// The decisions of the workspace session that need no model: what a session reply means,
// which interface style wins, how an error is shortened for the unavailable screen, which
// legacy session cookie is carried over to the production host, and which page hook a
// reset calls.
namespace SessionRules {

// The service's session cookie; the client never reads its value.
inline QString sessionCookieName()
{
    return WorkspaceOrigins::sessionCookieName();
}
inline QString sessionPath()
{
    return QStringLiteral("/api/auth/session");
}

// The lower-cased host of the production agent page, the request layer's last-resort base.
// Empty when the configured host does not make a URL with a host.
QString productionServiceHost();
// The two former service domains, lower-cased.
QStringList legacyServiceDomains();

// The text shown in the unavailable state: trimmed, "Account status is unavailable." when
// nothing is left, and at most 120 characters (the first 117 and "…" when longer).
QString shortSessionError(const QString &description);
QString shortSessionError(const DesktopAPIRequestError &error);

// Signed in: a 2xx reply that decodes, says authenticated, is no guest (neither the reply
// nor its user) and names a user with a non-blank id. Signed out: any other decodable 2xx
// reply. Unavailable: a failed request, any other status, or a body that does not decode.
SessionReplyOutcome classifySessionReply(const DesktopAPIResult &result);

// The account id of a state: the identity's id trimmed when authenticated, otherwise empty.
QString trimmedAccountID(const WorkspaceSessionState &state);
// The identity's id (as held) when authenticated, otherwise none: what tells one account
// epoch from another.
std::optional<QString> accountEpochID(const WorkspaceSessionState &state);
// Whether a change of the session state enters, leaves or switches an account.
bool changesAccount(const WorkspaceSessionState &oldState, const WorkspaceSessionState &newState);

// The interface style applied after a signed-in reply. A re-check of the same account keeps
// the style chosen on this computer; an account for which a local-only theme was chosen keeps
// that theme (or gets the unified workspace).
QString mergedInterfaceStyle(const QString &serverStyle, const QString &localStyle, const QString &unifiedThemeUserID,
                             const QString &previousAccountID, const QString &newAccountID);

// The page hook that resets the hosted chat for a state, and the script that calls it when
// the page has it.
QString resetHookName(const WorkspaceSessionState &state);
QString resetScript(const WorkspaceSessionState &state);

// The session cookie of a legacy service domain, rebuilt for host; none when host is not the
// production host, when no unexpired legacy session cookie exists, or when the production
// host already holds an unexpired one.
std::optional<QNetworkCookie> legacySessionCookieCopy(const QList<QNetworkCookie> &cookies, const QString &host,
                                                      const QDateTime &now);
// The same rule over explicit configuration.
std::optional<QNetworkCookie> legacySessionCookieCopy(const QList<QNetworkCookie> &cookies, const QString &host,
                                                      const QDateTime &now, const QString &productionHost,
                                                      const QStringList &legacyDomains);

} // namespace SessionRules
