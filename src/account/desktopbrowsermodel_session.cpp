// The workspace session state machine of the host model: asking the service who is signed in,
// turning the answer into the account gate, and keeping one account's data away from the next.

#include "host/desktopbrowsermodel.h"

#include "account/preferencerules.h"
#include "account/sessionrules.h"
#include "foundation/text.h"
#include "foundation/torvanelog.h"
#include "foundation/torvaneruntime.h"
#include "foundation/torvanesettings.h"
#include "host/cookiemirror.h"

#include <QDateTime>
#include <QTimer>

#include <memory>

namespace {

// A list reset for nobody, or for the given account.
DesktopConversationHistory freshHistory(const std::optional<QString> &accountID)
{
    DesktopConversationHistory history;
    history.accountID = accountID;
    return history;
}

} // namespace

void DesktopBrowserModel::refreshWorkspaceSession()
{
    if (m_isWorkspaceSessionRefreshInFlight)
        return;

    if (!m_didMigrateLegacySessionCookie) {
        m_didMigrateLegacySessionCookie = true;
        const QString host = SessionRules::productionServiceHost();
        if (!host.isEmpty()) {
            m_isWorkspaceSessionRefreshInFlight = true;
            QPointer<DesktopBrowserModel> self(this);
            // The in-flight flag is this check's only while the generation stays: a renewal
            // clears it, and a check started after that owns it. The copy's completion then
            // ends like a dropped reply, so two checks never run at once.
            const QUuid generation = m_sessionGeneration;
            migrateLegacySessionCookie(host, [self, generation] {
                if (!self || self->m_sessionGeneration != generation)
                    return;
                self->m_isWorkspaceSessionRefreshInFlight = false;
                self->refreshWorkspaceSession();
            });
            return;
        }
    }

    const QString previousAccountID = SessionRules::trimmedAccountID(m_workspaceSessionState);
    m_isWorkspaceSessionRefreshInFlight = true;
    // A signed-in account is re-checked silently: the gate never flashes "checking" for it.
    if (previousAccountID.isEmpty())
        setWorkspaceSessionState(WorkspaceSessionState::checking());

    QPointer<DesktopBrowserModel> self(this);
    performAuthenticatedAPIRequest(SessionRules::sessionPath(), QStringLiteral("GET"), std::nullopt, {},
                                   [self, previousAccountID](const DesktopAPIResult &result) {
                                       if (self)
                                           self->handleWorkspaceSessionReply(result, previousAccountID);
                                   });
}

void DesktopBrowserModel::migrateLegacySessionCookie(const QString &host, std::function<void()> completion)
{
    // The completion runs once, on a later turn of the loop, whether the store confirms the
    // copy, says nothing within the time limit, or there is nothing to copy: the copy never
    // holds up or fails the session check.
    auto done = std::make_shared<bool>(false);
    QPointer<DesktopBrowserModel> self(this);
    auto finish = [self, done, completion = std::move(completion)] {
        if (*done || !self)
            return;
        *done = true;
        completion();
    };

    // The cookies are read on the next turn, as a cookie store answers, so that the first
    // check made while the model is being built sees the mirror it is given right after.
    QTimer::singleShot(0, this, [self, host, finish] {
        if (!self)
            return;
        SessionCookieMirror *mirror = self->sessionCookieMirror();
        const std::optional<QNetworkCookie> copy = mirror
            ? SessionRules::legacySessionCookieCopy(mirror->allCookies(), host, QDateTime::currentDateTimeUtc())
            : std::nullopt;
        if (!copy) {
            finish();
            return;
        }
        qCInfo(TorvaneLog::browser()) << "Carrying the session over from a former service domain";
        QTimer::singleShot(legacySessionCookieCopyTimeLimitMs, self, finish);
        mirror->storeCookies({*copy}, [self, finish] {
            if (self)
                QTimer::singleShot(0, self, finish);
        });
    });
}

void DesktopBrowserModel::clearAccountData()
{
    setAgentInstructionProfiles({});
    setAgentPhoneState(AgentPhoneState::unavailable());
    setAgentPhoneError(QString());
    setConversationHistoryStatus(ConversationHistoryStatus());
    DesktopConversationHistory history = m_nativeHistory;
    history.threads.clear();
    history.activeThreadID = QStringLiteral("default");
    setNativeHistory(history);
}

void DesktopBrowserModel::handleWorkspaceSessionReply(const DesktopAPIResult &result, const QString &previousAccountID)
{
    m_isWorkspaceSessionRefreshInFlight = false;
    const SessionReplyOutcome outcome = SessionRules::classifySessionReply(result);

    if (outcome.kind == SessionReplyOutcome::Unavailable) {
        dispatchChatReset(WorkspaceSessionState::unavailable(outcome.message));
        if (m_nativeHistory.accountID)
            setNativeHistory(freshHistory(std::nullopt));
        setWorkspaceSessionState(WorkspaceSessionState::unavailable(outcome.message));
        clearAccountData();
        return;
    }

    const WorkspaceSessionEnvelope &envelope = *outcome.envelope;
    if (envelope.authProviders)
        setAuthProviders(*envelope.authProviders);

    if (outcome.kind == SessionReplyOutcome::SignedOut) {
        dispatchChatReset(WorkspaceSessionState::signedOut());
        setAgentPackCatalog(AgentPackCatalog::all());
        if (m_nativeHistory.accountID)
            setNativeHistory(freshHistory(std::nullopt));
        setWorkspaceSessionState(WorkspaceSessionState::signedOut());
        applyDesktopPreferences(DesktopAccountPreferences::localDefaults());
        clearAccountData();
        return;
    }

    const QString &accountID = outcome.accountID;
    const WorkspaceSessionEnvelope::User &user = *envelope.user;

    if (!m_nativeHistory.accountID || *m_nativeHistory.accountID != accountID)
        setNativeHistory(freshHistory(accountID));

    WorkspaceIdentity identity;
    identity.id = accountID;
    identity.name = user.name.value_or(QString());
    identity.email = user.email.value_or(QString());
    identity.authProvider = user.authProvider.value_or(QStringLiteral("email"));
    setWorkspaceSessionState(WorkspaceSessionState::authenticated(identity));

    DesktopAccountPreferences preferences = user.desktopPreferences.value_or(DesktopAccountPreferences());
    preferences.interfaceStyle = SessionRules::mergedInterfaceStyle(
        preferences.interfaceStyle, m_desktopPreferences.interfaceStyle,
        m_settings->stringValue(PreferenceRules::unifiedThemeUserIDKey()), previousAccountID, accountID);
    applyDesktopPreferences(preferences);

    setAgentInstructionProfiles(envelope.agentInstructions.value_or(QList<AgentInstructionProfile>()));
    setConversationHistoryStatus(envelope.conversationHistory.value_or(ConversationHistoryStatus()));

    if (previousAccountID != accountID) {
        setAgentPackCatalog(AgentPackCatalog::all());
        dispatchChatReset(WorkspaceSessionState::checking());
        refreshAgentPackCatalog();
    }
    refreshAgentPhone();
}

void DesktopBrowserModel::workspaceSessionStateDidChange(const WorkspaceSessionState &previous)
{
    const bool changesAccount = SessionRules::changesAccount(previous, m_workspaceSessionState);
    if (changesAccount) {
        invalidatePendingSessionRequests();
        m_forgetMainViewHistory = true;
        // The run the previous account's agent asked the monitor to follow is not the next one's.
        setRequestedMonitoredWorkflowID(std::nullopt);
    }
    // Before the refresh the session reply starts and before any view hears of it: the rooms
    // drop what the previous account had (its phone line) and stop what it started (a call,
    // the microphone), so that none of it goes on behind the gate or reaches the next account.
    m_roomHooks.sessionDidChange({previous, m_workspaceSessionState, changesAccount});
}

void DesktopBrowserModel::invalidatePendingSessionRequests()
{
    m_sessionGeneration = QUuid::createUuid();
    // Every flag below is cleared by a reply that the new generation now drops; left set, it
    // would block its operation until the process ends.
    m_isWorkspaceSessionRefreshInFlight = false;
    setAgentPhoneActionInFlight(false);
    if (m_nativeHistory.loading) {
        DesktopConversationHistory history = m_nativeHistory;
        history.loading = false;
        setNativeHistory(history);
    }
    // Sign-in and sign-out call this before they raise their own flag, so only a flag of an
    // earlier, now abandoned request is cleared here.
    setAuthenticationActionInFlight(false);
    setAccountActionInFlight(false);
    Q_EMIT sessionGenerationRenewed();
}

void DesktopBrowserModel::dispatchChatReset(const WorkspaceSessionState &state)
{
    m_webView->runJavaScript(SessionRules::resetScript(state));
    // The rooms reset with the page (the packs room purges stored pack conversations).
    m_roomHooks.accountStateDidReset(state);
}
