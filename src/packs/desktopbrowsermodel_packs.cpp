// The pack operations of the host model: the served catalog, opening a pack's workspace in
// the built-in chat page and handing it the payload, and handing prompts to the composer.

#include "host/desktopbrowsermodel.h"

#include "foundation/torvanelog.h"
#include "foundation/torvaneruntime.h"
#include "packs/packhooks.h"
#include "packs/packrules.h"
#include "packs/packworkspacedriver.h"

#include <QTimer>

bool DesktopBrowserModel::isPackWorkspaceActive() const
{
    // A route whose pack is not in the catalog does not count as an active workspace.
    return m_activeRoute.isPackWorkspace() && pack(m_activeRoute.packID()).has_value();
}

void DesktopBrowserModel::refreshAgentPackCatalog()
{
    // Copied now, because the session may have changed by the time the reply arrives.
    const WorkspaceSessionState captured = m_workspaceSessionState;
    QPointer<DesktopBrowserModel> self(this);
    performAuthenticatedAPIRequest(
        QStringLiteral("/api/agent-packs"), QStringLiteral("GET"), std::nullopt, {},
        [self, captured](const DesktopAPIResult &result) {
            // Another account's catalog must never replace this one's.
            if (!self || !(self->m_workspaceSessionState == captured))
                return;
            // A failed request goes through the same rule as a reply, with status 0 and no body,
            // so both kinds of failure end in the one error branch below.
            const auto accepted = result.isSuccess()
                ? PackRules::acceptedCatalog(true, result.response().statusCode, result.response().data)
                : PackRules::acceptedCatalog(false, 0, {});
            if (!accepted) {
                // Only the error is set, so the packs of an earlier refresh stay in place.
                self->setAgentPackCatalogError(QString::fromUtf8(PackRules::catalogRefreshError));
                return;
            }
            self->setAgentPackCatalog(accepted->packs);
            self->setAgentPackCatalogVersion(accepted->contentVersion);
            self->setAgentPackCatalogError(std::nullopt);
        });
}

// Sets the route, the selection and the pending prompt first, then loads a chat page if none is
// showing, and last schedules the hand-over of the payload. The hand-over reads all of that state
// when it runs, so the state has to be in place before it.
void DesktopBrowserModel::openPackWorkspace(const AgentUseCasePack &pack, const std::optional<AgentPackHelper> &helper,
                                            const std::optional<QString> &starterPrompt)
{
    if (pack.isRestricted()) {
        setAccountActionError(QString::fromUtf8(PackRules::restrictedPackNotice));
        load(TorvaneRoute::agentPacks());
        return;
    }
    setActiveRoute(TorvaneRoute::packWorkspace(pack.id));
    setSelectedPackHelperID(helper ? std::optional<QString>(helper->id) : std::nullopt);
    setSelectedPackWorkflowID(std::nullopt);
    // Assigned even without a starter prompt, so that one left over from another pack is not
    // handed to this one.
    if (m_packDriver)
        m_packDriver->pendingWorkspacePrompt()
            = starterPrompt ? std::optional<QString>(starterPrompt->trimmed()) : std::optional<QString>();
    // Read before the flag is set below; afterwards it could no longer tell whether a page has to
    // be loaded.
    const bool wasShowingChat = m_isShowingDesktopChat;
    m_isShowingDesktopChat = true;
    setCurrentURLString(PackRules::workspaceAddress(pack.id));
    setTitle(pack.workspaceName());
    int delayMs = 0;
    if (!wasShowingChat) {
        const QUrl current = m_webView->url();
        loadChatPage(workspaceAPIBaseURL(TorvaneRuntime::apiBaseOverride(),
                                         current.isEmpty() ? std::nullopt : std::optional<QUrl>(current)));
        // A page that has just begun to load cannot take the payload yet, so the first try waits.
        // With a chat page already showing, the delay stays 0.
        delayMs = PackRules::packChatPageLoadDelayMs;
    }
    configurePackWorkspace(pack, delayMs / 1000.0, 0);
}

// Runs the payload script in the page and schedules itself again while the reply asks for a retry.
// Attempts count from 0, so one chain makes at most packHandOverAttemptLimit tries and then stops
// without a message. The chain also ends once the active route names another pack or none.
void DesktopBrowserModel::configurePackWorkspace(const AgentUseCasePack &pack, double afterSeconds, int attempt)
{
    if (attempt >= PackRules::packHandOverAttemptLimit)
        return;
    // The step and the script's reply both run later, when the model may already be gone.
    QPointer<DesktopBrowserModel> self(this);
    auto step = [self, pack, attempt] {
        if (!self || !self->m_activeRoute.isPackWorkspace())
            return;
        const auto shown = self->pack(self->m_activeRoute.packID());
        if (!shown || shown->id != pack.id)
            return; // the user has moved on
        // Built when the step runs, not when it is scheduled, so a helper, workflow or prompt
        // chosen in the meantime is included.
        const auto script = PackRules::openPackWorkspaceScript(PackRules::workspacePayload(
            pack, self->m_selectedPackHelperID, self->m_selectedPackWorkflowID, self->pendingPackWorkspacePrompt()));
        if (!script)
            return;
        self->m_webView->runJavaScript(*script, [self, pack, attempt](const QVariant &result) {
            if (!self)
                return;
            // An invalid result, meaning the script gave back no value, is passed on as the first
            // argument.
            if (PackRules::handOverNeedsRetry(!result.isValid(), result)) {
                self->configurePackWorkspace(pack, PackRules::packHandOverRetryMs / 1000.0, attempt + 1);
                return;
            }
            // Cleared only after the page took the payload; until then every retry carries the
            // prompt again.
            if (self->m_packDriver)
                self->m_packDriver->pendingWorkspacePrompt().reset();
        });
    };
    // Converts seconds back to whole milliseconds: 0.25 becomes 250.
    const int delayMs = qRound(afterSeconds * 1000);
    // The driver's scheduler can be replaced through setPackStepScheduler. Without a driver, a
    // timer bound to this model does the waiting.
    if (m_packDriver)
        m_packDriver->schedule(delayMs, step);
    else
        QTimer::singleShot(delayMs, this, step);
}

QJsonObject DesktopBrowserModel::packWorkspacePayload(const AgentUseCasePack &pack) const
{
    return PackRules::workspacePayload(pack, m_selectedPackHelperID, m_selectedPackWorkflowID,
                                       pendingPackWorkspacePrompt());
}

void DesktopBrowserModel::selectPackHelper(const std::optional<AgentPackHelper> &helper, const AgentUseCasePack &pack)
{
    // The parameter named pack hides the method of that name, hence this->.
    const auto shown = m_activeRoute.isPackWorkspace() ? this->pack(m_activeRoute.packID()) : std::nullopt;
    // The page does not hold this pack yet, so the whole workspace is opened with the helper
    // already chosen.
    if (!shown || shown->id != pack.id) {
        openPackWorkspace(pack, helper, std::nullopt);
        return;
    }
    const std::optional<QString> helperID = helper ? std::optional<QString>(helper->id) : std::nullopt;
    setSelectedPackHelperID(helperID);
    setSelectedPackWorkflowID(std::nullopt);
    // The page already has the pack's payload, so only the change of agent is sent.
    m_webView->runJavaScript(PackRules::selectPackAgentScript(helperID));
}

void DesktopBrowserModel::preparePackWorkflow(const AgentPackWorkflow &workflow, const AgentUseCasePack &pack)
{
    const QString prompt = PackRules::workflowPrompt(pack, workflow);
    const auto shown = m_activeRoute.isPackWorkspace() ? this->pack(m_activeRoute.packID()) : std::nullopt;
    if (!shown || shown->id != pack.id)
        openPackWorkspace(pack, std::nullopt, prompt);
    // Has to follow openPackWorkspace, which clears the workflow selection.
    setSelectedPackWorkflowID(workflow.id);
    // Needed when the pack was already showing, because openPackWorkspace has then not stored the
    // prompt.
    if (m_packDriver)
        m_packDriver->pendingWorkspacePrompt() = prompt;
    configurePackWorkspace(pack, 0, 0);
}

void DesktopBrowserModel::prepareAgentPrompt(const QString &prompt, const QString &subagent)
{
    const auto pending
        = PendingAgentPrompt::make(prompt, subagent.isEmpty() ? std::nullopt : std::optional<QString>(subagent));
    // A prompt that make() turns down changes nothing: the route and any earlier pending prompt
    // stay.
    if (!pending || !m_packDriver)
        return;
    // Stored before any page load, because the prompt is picked up from the driver when the page
    // has finished.
    m_packDriver->pendingAgentPrompt() = pending;
    // A page in a pack's mode would send the prompt into the pack's conversation and scope
    // under the plain agent's header: the plain chat page comes first, and the prompt waits
    // for it.
    const bool showsPlainChat = m_isShowingDesktopChat && !m_activeRoute.isPackWorkspace();
    // Changed only after the check above, which needs the route that is being left.
    setActiveRoute(TorvaneRoute::agent());
    if (!showsPlainChat) {
        // PackPageWatch injects the prompt once this page has finished loading.
        load(TorvaneRoute::agent());
        return;
    }
    injectPendingAgentPrompt();
}

const std::optional<PendingAgentPrompt> &DesktopBrowserModel::pendingAgentPrompt() const
{
    // The method returns a reference, so it needs an empty value that outlives the call when there
    // is no driver.
    static const std::optional<PendingAgentPrompt> none;
    return m_packDriver ? std::as_const(*m_packDriver).pendingAgentPrompt() : none;
}

const std::optional<QString> &DesktopBrowserModel::pendingPackWorkspacePrompt() const
{
    // Static for the same reason as in pendingAgentPrompt().
    static const std::optional<QString> none;
    return m_packDriver ? std::as_const(*m_packDriver).pendingWorkspacePrompt() : none;
}

void DesktopBrowserModel::dropPendingPackWorkspacePrompt()
{
    if (m_packDriver)
        m_packDriver->pendingWorkspacePrompt().reset();
}

void DesktopBrowserModel::setPackStepScheduler(PackStepScheduler scheduler)
{
    if (m_packDriver)
        m_packDriver->setStepScheduler(std::move(scheduler));
}

void DesktopBrowserModel::injectPendingAgentPrompt()
{
    if (!m_packDriver || !m_packDriver->pendingAgentPrompt())
        return;
    // A copy, because the pending prompt can be replaced while the script is still running; the
    // reply is compared with what was really sent.
    const PendingAgentPrompt value = *m_packDriver->pendingAgentPrompt();
    QPointer<PackWorkspaceDriver> driver(m_packDriver);
    injectAgentPrompt(value.prompt(), value.subagent(), [driver, value](bool prepared) {
        // A newer prompt stays pending even when an older one arrived.
        if (driver && prepared && driver->pendingAgentPrompt() == value)
            driver->pendingAgentPrompt().reset();
    });
}

void DesktopBrowserModel::injectAgentPrompt(const QString &prompt, const std::optional<QString> &subagent,
                                            std::function<void(bool prepared)> completion)
{
    m_webView->runJavaScript(
        PackRules::injectPromptScript(prompt, subagent), [completion = std::move(completion)](const QVariant &result) {
            // Just the string "prepared" counts as success. Any other reply, or none, reports
            // false, and injectPendingAgentPrompt() then keeps the prompt pending.
            if (completion)
                completion(result.typeId() == QMetaType::QString && result.toString() == QLatin1String("prepared"));
        });
}

void DesktopBrowserModel::useSubagent(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return;
    // The trimmed name serves both the prompt text and the subagent, so " Writer " and "Writer"
    // act alike.
    prepareAgentPrompt(PackRules::subagentPrompt(trimmed), trimmed);
}

void DesktopBrowserModel::useAgentPackHelper(const QString &packTitle, const AgentPackHelper &helper,
                                             const QString &approvalRule)
{
    // The caller has only the title, so the first pack with an equal title is taken. With no
    // match, the prompt goes to the plain agent's composer instead.
    for (const AgentUseCasePack &candidate : m_agentPackCatalog) {
        if (candidate.title == packTitle) {
            openPackWorkspace(candidate, helper, PackRules::helperStarterPrompt(candidate, helper));
            return;
        }
    }
    prepareAgentPrompt(PackRules::helperPromptOutsideWorkspace(packTitle, helper, approvalRule), helper.name);
}

namespace {

class PackWorkspaceOpener final : public RouteOpener
{
public:
    explicit PackWorkspaceOpener(DesktopBrowserModel &model)
        : m_model(model)
    { }
    void openRoute(const TorvaneRoute &route) override
    {
        const auto found = m_model.pack(route.packID());
        // A route can name a pack that is not in the catalog; the pack list is shown then.
        if (!found)
            m_model.load(TorvaneRoute::agentPacks());
        else
            m_model.openPackWorkspace(*found, std::nullopt, std::nullopt);
    }
    // The workspace is built again, with the helper it had, on a fresh chat page.
    bool reloadRoute(const TorvaneRoute &route) override
    {
        const auto found = m_model.pack(route.packID());
        if (!found)
            return false;
        // Stays empty when the selected helper is no longer in the pack, and the workspace then
        // opens without one.
        std::optional<AgentPackHelper> helper;
        if (const auto helperID = m_model.selectedPackHelperID()) {
            for (const AgentPackHelper &candidate : found->helpers) {
                if (candidate.id == *helperID) {
                    helper = candidate;
                    break;
                }
            }
        }
        // Makes openPackWorkspace() load the chat page anew; with the flag still set it would only
        // hand the payload to the old page.
        m_model.setShowingDesktopChat(false);
        m_model.openPackWorkspace(*found, helper, std::nullopt);
        return true;
    }

private:
    DesktopBrowserModel &m_model;
};

// A page finished in the main view: a pack's workspace gets its payload, the agent's chat
// the prompt kept for it.
class PackPageWatch final : public NavigationHook
{
public:
    explicit PackPageWatch(DesktopBrowserModel &model)
        : m_model(model)
    { }
    void mainViewDidFinish() override
    {
        const TorvaneRoute route = m_model.activeRoute();
        if (route.isPackWorkspace()) {
            if (const auto found = m_model.pack(route.packID())) {
                // Starts again at attempt 0, so a newly finished page gets the full number of
                // tries.
                m_model.configurePackWorkspace(*found, 0, 0);
                return;
            }
        }
        if (route.kind() == TorvaneRoute::Agent)
            m_model.injectPendingAgentPrompt();
    }

private:
    DesktopBrowserModel &m_model;
};

} // namespace

namespace {

// When the stored pack conversations are purged: at the first signed-out reset of the process,
// and again after any way into an account.
class StoredPackPurgeSchedule final : public SessionListener
{
public:
    StoredPackPurgeSchedule(DesktopBrowserModel &model, PackWorkspaceDriver *driver)
        : m_model(model)
        , m_driver(driver)
    { }
    void sessionDidChange(const SessionChange &change) override
    {
        // Any way into an account (a session reply, a password or Google sign-in) arms the
        // purge: a sign-in sets the state itself, and the check that follows sees the same
        // account, so no account-transition reset would arm it.
        if (m_driver && change.current.isAuthenticated())
            m_driver->armPurge();
    }
    void accountStateDidReset(const WorkspaceSessionState &state) override
    {
        if (!m_driver)
            return;
        switch (state.kind()) {
        // This state neither arms nor purges: it does not show that the user signed out.
        case WorkspaceSessionState::Unavailable:
            return;
        case WorkspaceSessionState::Authenticated:
        case WorkspaceSessionState::Checking:
            m_driver->armPurge();
            return;
        case WorkspaceSessionState::SignedOut:
            break;
        }
        // An empty address means no page is loaded yet, and is passed on as none.
        const QUrl current = m_model.webView()->url();
        m_driver->purgeAfterSignOut(DesktopBrowserModel::workspaceAPIBaseURL(
            TorvaneRuntime::apiBaseOverride(), current.isEmpty() ? std::nullopt : std::optional<QUrl>(current)));
    }

private:
    DesktopBrowserModel &m_model;
    // Guarded, because the listener does not own the driver and may outlive it.
    QPointer<PackWorkspaceDriver> m_driver;
};

} // namespace

void installPackRoomHooks(DesktopBrowserModel &model)
{
    auto *driver = new PackWorkspaceDriver(&model);
    // Pending prompts live on the driver: without it prepareAgentPrompt() does nothing, and a
    // workspace prompt is not kept for the hand-over.
    model.setPackWorkspaceDriver(driver);
    model.roomHooks().addRouteOpener(TorvaneRoute::PackWorkspace, std::make_unique<PackWorkspaceOpener>(model));
    model.roomHooks().addNavigationHook(std::make_unique<PackPageWatch>(model));
    model.roomHooks().addSessionListener(std::make_unique<StoredPackPurgeSchedule>(model, driver));
}
