/*
 * Works out session decisions from its arguments and the product configuration, keeping no state
 * of its own. classifySessionReply takes a result through the status check, the decoding and the
 * identity test, and each failure text passes through shortSessionError. changesAccount rests on
 * accountEpochID, and resetScript on resetHookName. The shorter legacySessionCookieCopy fills in
 * the configured hosts, while the longer one does the choosing.
 */
#include "account/sessionrules.h"

#include "host/cookiemirror.h"

#include "foundation/text.h"
#include "foundation/torvanetheme.h"
#include "host/apiresponse.h"
#include "host/requestlayer.h"
#include "productconfig.h"

#include <QUrl>

namespace SessionRules {

namespace {

// Counted in graphemes, so a cut does not split a character made of several code units.
constexpr qsizetype maximumErrorLength = 120;

bool isLiveSessionCookie(const QNetworkCookie &cookie, const QDateTime &now)
{
    if (cookie.name() != sessionCookieName().toUtf8())
        return false;
    // A cookie without an expiry date counts as live; one that expires exactly now does not.
    return cookie.isSessionCookie() || cookie.expirationDate() > now;
}

} // namespace

QString productionServiceHost()
{
    const QUrl page = AuthenticatedRequestLayer::productionAgentPageURL();
    // An empty result also turns off the legacy cookie copy, which refuses an empty host.
    if (!page.isValid())
        return {};
    return page.host().toLower();
}

QStringList legacyServiceDomains()
{
    QStringList out;
    for (const QString &domain : ProductConfig::legacyServiceDomains())
        out.append(domain.toLower());
    return out;
}

QString shortSessionError(const QString &description)
{
    const QString text = Text::trimmed(description);
    if (text.isEmpty())
        return QStringLiteral("Account status is unavailable.");
    if (Text::graphemeCount(text) <= maximumErrorLength)
        return text;
    // A text of 130 graphemes becomes its first 117 and the ellipsis, 118 in all; one of exactly
    // 120 was returned whole above.
    return Text::leftGraphemes(text, maximumErrorLength - 3) + QChar(0x2026);
}

QString shortSessionError(const DesktopAPIRequestError &error)
{
    return shortSessionError(error.description());
}

SessionReplyOutcome classifySessionReply(const DesktopAPIResult &result)
{
    SessionReplyOutcome outcome;
    if (!result.isSuccess()) {
        outcome.message = shortSessionError(result.error());
        return outcome;
    }
    const DesktopAPIResponse &response = result.response();
    // Checked before decoding, so the body of a reply such as a 500 is not read and the message is
    // the generic one for an invalid response.
    if (response.statusCode < 200 || response.statusCode > 299) {
        outcome.message = shortSessionError(DesktopAPIRequestError::invalidResponse());
        return outcome;
    }
    Json::Decoded<WorkspaceSessionEnvelope> decoded = WorkspaceSessionEnvelope::decode(response.data);
    if (!decoded) {
        outcome.message = shortSessionError(decoded.error());
        return outcome;
    }
    WorkspaceSessionEnvelope envelope = std::move(decoded).value();
    // A missing user, a missing id and a blank id all end as empty text, which makes a decodable
    // reply signed out rather than unavailable.
    const QString accountID = envelope.user ? Text::trimmed(envelope.user->id.value_or(QString())) : QString();
    const bool signedIn = envelope.authenticated && !envelope.guest.value_or(false) && envelope.user
        && !envelope.user->guest.value_or(false) && !accountID.isEmpty();
    outcome.kind = signedIn ? SessionReplyOutcome::SignedIn : SessionReplyOutcome::SignedOut;
    outcome.accountID = signedIn ? accountID : QString();
    // Moved last, because the identity test above still reads the envelope.
    outcome.envelope = std::move(envelope);
    return outcome;
}

QString trimmedAccountID(const WorkspaceSessionState &state)
{
    return state.isAuthenticated() ? Text::trimmed(state.identity().id) : QString();
}

std::optional<QString> accountEpochID(const WorkspaceSessionState &state)
{
    if (!state.isAuthenticated())
        return std::nullopt;
    return state.identity().id;
}

bool changesAccount(const WorkspaceSessionState &oldState, const WorkspaceSessionState &newState)
{
    // Two states without an account compare equal, so going from checking to signed out is no
    // change, while going from none to any id is one.
    return accountEpochID(oldState) != accountEpochID(newState);
}

QString mergedInterfaceStyle(const QString &serverStyle, const QString &localStyle, const QString &unifiedThemeUserID,
                             const QString &previousAccountID, const QString &newAccountID)
{
    QString style = serverStyle;
    // Empty ids are excluded, or two states without an account would pass for a re-check of the
    // same one.
    if (!previousAccountID.isEmpty() && previousAccountID == newAccountID)
        style = localStyle;
    // Comes second so that it overrides both the server's style and the re-check rule. If the
    // stored id matches and the local style is not local-only, the result is the unified
    // workspace, whatever the server sent.
    if (!newAccountID.isEmpty() && newAccountID == unifiedThemeUserID) {
        const TorvaneTheme local = TorvaneTheme::fromId(localStyle).value_or(TorvaneTheme::WashiStudio);
        style = local.isLocalOnly() ? localStyle : TorvaneTheme(TorvaneTheme::UnifiedWorkspace).id();
    }
    return style;
}

QString resetHookName(const WorkspaceSessionState &state)
{
    switch (state.kind()) {
    case WorkspaceSessionState::Unavailable:
        return QStringLiteral("torvaneDesktopResetForUnavailableSession");
    case WorkspaceSessionState::SignedOut:
        return QStringLiteral("torvaneDesktopResetForSignedOutSession");
    case WorkspaceSessionState::Authenticated:
    case WorkspaceSessionState::Checking:
        // Authenticated and Checking share the account transition hook returned after the switch.
        break;
    }
    return QStringLiteral("torvaneDesktopResetForAccountTransition");
}

QString resetScript(const WorkspaceSessionState &state)
{
    // The optional call evaluates to undefined on a page without the hook instead of throwing.
    return QStringLiteral("window.%1?.()").arg(resetHookName(state));
}

std::optional<QNetworkCookie> legacySessionCookieCopy(const QList<QNetworkCookie> &cookies, const QString &host,
                                                      const QDateTime &now)
{
    return legacySessionCookieCopy(cookies, host, now, productionServiceHost(), legacyServiceDomains());
}

std::optional<QNetworkCookie> legacySessionCookieCopy(const QList<QNetworkCookie> &cookies, const QString &host,
                                                      const QDateTime &now, const QString &productionHost,
                                                      const QStringList &legacyDomains)
{
    if (host.isEmpty() || host != productionHost)
        return std::nullopt;

    QList<QNetworkCookie> candidates;
    for (const QNetworkCookie &cookie : cookies) {
        if (isLiveSessionCookie(cookie, now))
            candidates.append(cookie);
    }
    // All live cookies are checked before any is copied, so the host's own cookie wins wherever it
    // stands in the list.
    for (const QNetworkCookie &cookie : std::as_const(candidates)) {
        if (SessionCookieMirror::bareDomain(cookie.domain()) == host)
            return std::nullopt;
    }

    QStringList legacy;
    for (const QString &domain : legacyDomains)
        legacy.append(domain.toLower());

    // The first match in the order of the given cookies is used, not the order of the legacy
    // domains.
    for (const QNetworkCookie &source : std::as_const(candidates)) {
        const QString domain = SessionCookieMirror::bareDomain(source.domain());
        if (!legacy.contains(domain) || domain == host)
            continue;
        QNetworkCookie copy(source.name(), source.value());
        copy.setDomain(host);
        copy.setPath(source.path().isEmpty() ? QStringLiteral("/") : source.path());
        copy.setSecure(source.isSecure());
        // Set only when the source has an expiry date, so a session cookie stays a session cookie.
        if (!source.isSessionCookie())
            copy.setExpirationDate(source.expirationDate());
        copy.setHttpOnly(source.isHttpOnly());
        copy.setSameSitePolicy(source.sameSitePolicy());
        return copy;
    }
    return std::nullopt;
}

} // namespace SessionRules
