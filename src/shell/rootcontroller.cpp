/*
 * Keeps a published copy of what the root view shows and signals when a recomputed value differs
 * from it. A model signal lands in a reaction method such as sessionChanged or routeChanged, which
 * updates state, then calls updateDerived to compare theme, sheet and companion with their last
 * values. The account gate goes its own way: publishGate compares it with m_lastGate, and
 * settleRetry and settleLaunch hang off the same path. Work for the stores leaves as request
 * signals, so this code holds no store logic. Order matters within the session path, because
 * m_lastGate doubles as the record of whether the workspace was up.
 */
#include "shell/rootcontroller.h"

#include "connectors/workspacestore.h"
#include "foundation/torvanesettings.h"
#include "foundation/torvanetheme.h"
#include "host/desktopbrowsermodel.h"
#include "shell/shellcontext.h"

RootController::RootController(QObject *parent)
    : QObject(parent)
{
    // Theme and companion depend on the shared settings as well as on the model, so both settings
    // signals lead to the same comparison that model changes use.
    TorvaneSettings *settings = TorvaneSettings::shared();
    connect(settings, &TorvaneSettings::interfaceStyleChanged, this, &RootController::updateDerived);
    connect(settings, &TorvaneSettings::voiceCompanionEnabledChanged, this, &RootController::updateDerived);
    // Seeds the published copies from the current values, so the first updateDerived or
    // publishGate signals a real change and not the starting state.
    m_lastThemeId = themeId();
    m_lastGate = gate();
    m_retryHold.setSingleShot(true);
    m_retryHold.setInterval(minimumRetryDisplayMs);
    connect(&m_retryHold, &QTimer::timeout, this, &RootController::settleRetry);
    m_launchSettleLimit.setSingleShot(true);
    m_launchSettleLimit.setInterval(launchSettleLimitMs);
    connect(&m_launchSettleLimit, &QTimer::timeout, this, [this] { settleLaunch(true); });
    // The limit runs from construction, before there is a model. If the gate is still CheckingGate
    // after 1000 ms, the forced call settles the launch anyway.
    m_launchSettleLimit.start();
}

// An id that fromId does not know falls back to WashiStudio, which the default case turns into
// StudioSurface. A theme added without its own case also lands on the Studio surface.
RootController::Surface RootController::surfaceForTheme(const QString &themeId)
{
    switch (TorvaneTheme::fromId(themeId).value_or(TorvaneTheme::WashiStudio)) {
    case TorvaneTheme::DoviMonochrome:
        return MonochromeSurface;
    case TorvaneTheme::UnifiedWorkspace:
    case TorvaneTheme::Glass:
        return UnifiedSurface;
    default:
        return StudioSurface;
    }
}

RootController::Gate RootController::gateForState(const WorkspaceSessionState &state)
{
    switch (state.kind()) {
    case WorkspaceSessionState::Authenticated:
        return AuthenticatedGate;
    case WorkspaceSessionState::Unavailable:
        return UnavailableGate;
    case WorkspaceSessionState::Checking:
        return CheckingGate;
    case WorkspaceSessionState::SignedOut:
        return SignedOutGate;
    }
    // Reached only by a value outside the listed kinds. Leaving out a default case lets the
    // compiler warn when a new kind is added without a gate.
    return CheckingGate;
}

// Several routes can share one section: "skills" and "voice" both give "agents", and "support"
// gives "security". Home, an empty name and an unlisted route fall through to "overview".
QString RootController::sectionForRoute(const QString &routeKind)
{
    if (routeKind == QLatin1String("connectors"))
        return QStringLiteral("connectors");
    if (routeKind == QLatin1String("browserWorkspace"))
        return QStringLiteral("browser");
    if (routeKind == QLatin1String("pricing"))
        return QStringLiteral("pricing");
    if (routeKind == QLatin1String("support"))
        return QStringLiteral("security");
    if (routeKind == QLatin1String("agentPacks") || routeKind == QLatin1String("skills")
        || routeKind == QLatin1String("voice") || routeKind == QLatin1String("packWorkspace"))
        return QStringLiteral("agents");
    return QStringLiteral("overview");
}

QString RootController::unavailableHintFor(const QString &serviceHost)
{
    const QString where = serviceHost.isEmpty() ? QStringLiteral("its account service")
                                                : QStringLiteral("its account service at ") + serviceHost;
    return QStringLiteral("Kov AI checks your account with %1. Check this computer's network connection, "
                          "then try again.")
        .arg(where);
}

QString RootController::themeId() const
{
    return TorvaneTheme::current().id();
}

WorkspaceSessionState RootController::sessionState() const
{
    return m_model ? m_model->workspaceSessionState() : WorkspaceSessionState();
}

QString RootController::activeRoute() const
{
    // With no model this reads as the Home route, so callers always have a route to compare and
    // the section becomes "overview".
    return ShellContext::routeKindName(m_model ? m_model->activeRoute().kind() : TorvaneRoute::Home);
}

QString RootController::requestedMonitoredWorkflowID() const
{
    return m_model ? m_model->requestedMonitoredWorkflowIDText() : QString();
}

bool RootController::pageLoading() const
{
    return m_model && m_model->isLoading();
}

void RootController::setModel(DesktopBrowserModel *model)
{
    if (model == m_model)
        return;
    // What the outgoing model showed: the new model's values are changes against it. Its
    // settings request is not a press of "Settings…": only a new request of the model is.
    const WorkspaceSessionState previousSession = sessionState();
    // The old values must be read before m_model is replaced, because these getters read through
    // m_model. Once it is swapped, the comparisons below would test the new model against itself.
    const QString previousRoute = activeRoute();
    const QString previousWorkflow = requestedMonitoredWorkflowID();
    const bool first = !m_modelSeen;
    // Removes the connections made here for the old model, including the lambdas, which use this
    // object as their context. Otherwise its later signals would trigger reactions that read the
    // new model's state.
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    if (model) {
        m_modelSeen = true;
        connect(model, &DesktopBrowserModel::workspaceSessionStateChanged, this, [this] { sessionChanged(false); });
        connect(model, &DesktopBrowserModel::settingsRequestIDChanged, this, &RootController::settingsRequested);
        connect(model, &DesktopBrowserModel::activeRouteChanged, this, &RootController::routeChanged);
        connect(model, &DesktopBrowserModel::isAuthenticationPresentedChanged, this, &RootController::updateDerived);
        connect(model, &DesktopBrowserModel::requestedMonitoredWorkflowIDChanged, this,
                &RootController::monitoredWorkflowRequested);
        connect(model, &DesktopBrowserModel::isLoadingChanged, this, [this] { settleLaunch(); });
        // The settings overlay may already be open when the model arrives, and
        // setSettingsPresented passes on later changes only, so the current value is handed over
        // here.
        model->setMainViewCovered(m_settingsPresented);
    }

    bool appeared = false;
    // Connecting signals does not replay state the new model already holds, so the session and
    // route reactions are called by hand where the values differ.
    if (sessionState() != previousSession)
        appeared = sessionChanged(first);
    if (activeRoute() != previousRoute)
        routeChanged();
    // Needed even when session and route are equal: the new model may differ in whether it
    // presents authentication, which neither comparison covers.
    updateDerived();
    // A workspace that has just appeared has already picked up the pending run.
    if (!appeared && requestedMonitoredWorkflowID() != previousWorkflow)
        monitoredWorkflowRequested();
    settleLaunch();
}

// Runs for a session signal and for a model swap. With `first` set, it neither asks for a
// connector session update nor closes the overlays, but it still publishes the gate and refreshes
// connectors for a signed-in account.
bool RootController::sessionChanged(bool first)
{
    // The published gate still says whether the signed-in workspace was up: a retry only
    // ever holds the unavailable screen over a check or a refusal.
    const bool wasAuthenticated = m_lastGate == AuthenticatedGate;
    const WorkspaceSessionState state = sessionState();
    // The message is updated before the gate is published, so the unavailable screen appears with
    // its text in place. It is not cleared when the state moves on, which keeps the words on
    // screen while a retry is checking.
    if (state.kind() == WorkspaceSessionState::Unavailable && state.message() != m_unavailableMessage) {
        m_unavailableMessage = state.message();
        Q_EMIT unavailableMessageChanged();
    }
    // Ending a retry changes what gate() returns, so this comes first. If settleRetry has
    // published already, the next call finds the gate equal to m_lastGate and does nothing.
    settleRetry();
    publishGate();

    if (!first) {
        Q_EMIT updateConnectorSessionRequested();
        // Checking counts as not signed in here, so a session that drops back to a check also
        // closes messaging and settings.
        if (!state.isAuthenticated()) {
            setMessagingPresented(false);
            setSettingsPresented(false);
        }
    }
    // Home and the sidebar read the connected apps from the store long before anyone opens
    // Connectors: load them as soon as an account is known (the store spaces its own calls).
    if (state.isAuthenticated())
        Q_EMIT refreshConnectorsRequested(false);
    // Going from one authenticated state to another refreshes connectors above but is no
    // appearance, so the section and a followed run are not picked up again.
    const bool appeared = state.isAuthenticated() && !wasAuthenticated;
    if (appeared)
        workspaceAppeared();
    if (!state.isAuthenticated() && !m_liveDemoNotice.isEmpty())
        dismissLiveDemoNotice();
    updateDerived();
    return appeared;
}

void RootController::settingsRequested()
{
    // Messaging closes first, so settings does not open with the composer still presented.
    setMessagingPresented(false);
    setSettingsPresented(true);
}

void RootController::routeChanged()
{
    // While signed out the section stays as it was. workspaceAppeared synchronizes it at sign-in,
    // so a route changed in between is not lost.
    if (sessionState().isAuthenticated())
        synchronizeWorkspaceSelection();
    updateDerived();
}

void RootController::monitoredWorkflowRequested()
{
    const QString id = requestedMonitoredWorkflowID();
    // Only the signed-in workspace follows runs; it picks up a pending one when it appears.
    if (!id.isEmpty() && sessionState().isAuthenticated()) {
        showInspector();
        Q_EMIT followWorkflowRequested(id);
    }
}

void RootController::setWorkspaceStore(WorkspaceStore *store)
{
    m_workspaceStore = store;
}

void RootController::setLiveMonitorAvailable(bool available)
{
    if (available == m_liveMonitorAvailable)
        return;
    m_liveMonitorAvailable = available;
    Q_EMIT liveMonitorAvailableChanged();
}

void RootController::setAccountServiceHost(const QString &host)
{
    if (host == m_accountServiceHost)
        return;
    m_accountServiceHost = host;
    Q_EMIT accountServiceHostChanged();
}

void RootController::retryUnavailable()
{
    // gate() also returns UnavailableGate during a retry, so a second press passes this check: it
    // restarts the 700 ms hold and asks for another refresh without signalling retryingUnavailable
    // again.
    if (gate() != UnavailableGate)
        return;
    if (!m_retrying) {
        m_retrying = true;
        Q_EMIT retryingUnavailableChanged();
    }
    // The hold starts before the request because a receiver may change the session during the
    // emit. A refusal arriving then would find the timer inactive and end the retry at once.
    m_retryHold.start();
    Q_EMIT refreshSessionRequested();
    // A check that could not start (one already under way ended at once) settles here.
    settleRetry();
}

// Called by the hold timer, by session changes and by retryUnavailable itself. A refusal after 200
// ms is held until the timer fires at 700 ms. If the check is still running at 700 ms, the timer
// changes nothing, and a refusal at 1500 ms ends the retry immediately through sessionChanged.
void RootController::settleRetry()
{
    if (!m_retrying)
        return;
    const WorkspaceSessionState::Kind kind = sessionState().kind();
    // An account or a sign-in form is shown at once; another refusal waits until the attempt
    // has been visible long enough to read as one.
    const bool stillChecking = kind == WorkspaceSessionState::Checking;
    const bool held = kind == WorkspaceSessionState::Unavailable && m_retryHold.isActive();
    if (stillChecking || held)
        return;
    m_retryHold.stop();
    // Must be cleared before publishGate, since gate() reports UnavailableGate for as long as it
    // is set. After another refusal the gate is unchanged and only the retrying signal fires.
    m_retrying = false;
    Q_EMIT retryingUnavailableChanged();
    publishGate();
}

void RootController::publishGate()
{
    const Gate current = gate();
    if (current == m_lastGate)
        return;
    // Stored before the signal, so a handler that leads back here sees the gate as published and
    // does not signal it twice.
    m_lastGate = current;
    Q_EMIT gateChanged();
    // The signed-in workspace gets its full time to build and load its page.
    if (current == AuthenticatedGate && !m_launchSettled)
        m_launchSettleLimit.start();
    settleLaunch();
}

// A pure decision on its three arguments. Signed-out and unavailable screens have no page to wait
// for, so they settle whatever the other two values are.
bool RootController::launchSettles(Gate gate, bool workspaceShown, bool pageLoading)
{
    switch (gate) {
    case CheckingGate:
        return false;
    case SignedOutGate:
    case UnavailableGate:
        return true;
    case AuthenticatedGate:
        return workspaceShown && !pageLoading;
    }
    return true;
}

void RootController::workspaceShown()
{
    if (m_workspaceShown)
        return;
    // Stays true from here on, even after a sign-out. Showing the workspace can also be the last
    // condition the launch was waiting for.
    m_workspaceShown = true;
    settleLaunch();
}

// Leaves m_launchSettled alone, so the limit and the normal conditions still decide when
// launchSettledChanged fires.
void RootController::menuReachedEarly()
{
    if (!m_launchSettled)
        Q_EMIT firstScreenInUse();
}

void RootController::settleLaunch(bool force)
{
    // Settles at most once. `force` skips the conditions but not that rule.
    if (m_launchSettled || !(force || launchSettles(gate(), m_workspaceShown, pageLoading())))
        return;
    m_launchSettleLimit.stop();
    m_launchSettled = true;
    Q_EMIT launchSettledChanged();
}

void RootController::desktopHandOffFailed(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    // The path leaves out a query such as ?subject=Hi, so only the recipient part reaches the
    // notice.
    const bool web = scheme == QLatin1String("https") || scheme == QLatin1String("http");
    // The address is what a person without a mail application needs: they can write from
    // any mail account. An address longer than any real one is a page's mischief, cut short.
    const QString mailbox = url.path(QUrl::FullyDecoded).left(254);
    // Web addresses are tested first. A mailto with no recipient has nothing to write to, so it
    // gets the general wording.
    QString notice;
    if (web)
        notice = QStringLiteral("No web browser could open %1. Choose a default web browser in this computer's "
                                "settings, then try again.")
                     .arg(url.toDisplayString());
    else if (scheme == QLatin1String("mailto") && !mailbox.isEmpty())
        notice = QStringLiteral("No email application on this computer could start a message to %1. Write to that "
                                "address from your email account, or choose a default email application in this "
                                "computer's settings.")
                     .arg(mailbox);
    else
        notice = QStringLiteral("No application on this computer could open %1.").arg(url.toDisplayString());
    if (notice == m_handOffNotice)
        return;
    m_handOffNotice = notice;
    Q_EMIT handOffNoticeChanged();
}

void RootController::dismissHandOffNotice()
{
    if (m_handOffNotice.isEmpty())
        return;
    m_handOffNotice.clear();
    Q_EMIT handOffNoticeChanged();
}

void RootController::setSettingsPresented(bool presented)
{
    if (presented == m_settingsPresented)
        return;
    // The field changes before the model and updateDerived are called, because
    // voiceCompanionVisible reads it: opening settings hides the companion in the same call.
    m_settingsPresented = presented;
    if (m_model)
        m_model->setMainViewCovered(presented);
    Q_EMIT settingsPresentedChanged();
    updateDerived();
}

void RootController::setMessagingPresented(bool presented)
{
    if (presented == m_messagingPresented)
        return;
    m_messagingPresented = presented;
    Q_EMIT messagingPresentedChanged();
}

bool RootController::authenticationSheetPresented() const
{
    // Signed out, the gate already shows the sign-in inline; a sheet would duplicate it.
    return sessionState().isAuthenticated() && m_model && m_model->isAuthenticationPresented();
}

void RootController::setAuthenticationSheetPresented(bool presented)
{
    // Nothing is stored here. The new value shows up once the model signals
    // isAuthenticationPresentedChanged and updateDerived recomputes the sheet.
    Q_EMIT authenticationPresentedWriteRequested(presented);
}

// Each input needs a path to updateDerived, or the view keeps a stale value. Settings, session,
// route and the overlay all have one now; a new condition needs its own.
bool RootController::voiceCompanionVisible() const
{
    return TorvaneTheme::current().value() != TorvaneTheme::DoviMonochrome
        && TorvaneSettings::shared()->voiceCompanionEnabled() && sessionState().isAuthenticated()
        && !m_settingsPresented && activeRoute() != QLatin1String("voice");
}

void RootController::applicationActivated()
{
    // Checked before the session, so a pending connector sign-in is refreshed whatever the account
    // state. This request passes true for force, unlike the one made when the session changes.
    if (m_workspaceStore && m_workspaceStore->isAwaitingConnectorSignIn())
        Q_EMIT refreshConnectorsRequested(true);
    if (!sessionState().isAuthenticated())
        return;
    Q_EMIT refreshConversationHistoryRequested();
    if (activeRoute() == QLatin1String("pricing"))
        Q_EMIT refreshPaymentsRequested();
}

void RootController::runLiveBrowserDemo()
{
    if (!sessionState().isAuthenticated())
        return;
    // The inspector opens in both outcomes, whether the demo runs or the notice takes its place.
    showInspector();
    if (m_liveMonitorAvailable) {
        Q_EMIT runGuestDemoRequested();
        return;
    }
    const QString notice = QStringLiteral("The live browser demo is not available in this version of Kov AI yet.");
    if (notice != m_liveDemoNotice) {
        m_liveDemoNotice = notice;
        Q_EMIT liveDemoNoticeChanged();
    }
}

void RootController::dismissLiveDemoNotice()
{
    if (m_liveDemoNotice.isEmpty())
        return;
    m_liveDemoNotice.clear();
    Q_EMIT liveDemoNoticeChanged();
}

// Catches up on what was ignored while signed out: the route's section first, then a run requested
// earlier.
void RootController::workspaceAppeared()
{
    synchronizeWorkspaceSelection();
    monitoredWorkflowRequested();
}

void RootController::showInspector()
{
    TorvaneSettings::shared()->setShowInspector(true);
}

void RootController::synchronizeWorkspaceSelection()
{
    const QString section = sectionForRoute(activeRoute());
    // Moving from "skills" to "voice" stays in "agents", so no signal is sent.
    if (section == m_selectedSection)
        return;
    m_selectedSection = section;
    Q_EMIT selectedSectionChanged();
}

// Call this after changing anything the theme, sheet or companion depends on; repeated calls are
// harmless since equal values send nothing. Each copy is stored before its signal, so a handler
// that comes back here does not repeat it. themeChanged also announces the surface, which is
// derived from the theme id.
void RootController::updateDerived()
{
    const QString theme = themeId();
    if (theme != m_lastThemeId) {
        m_lastThemeId = theme;
        Q_EMIT themeChanged();
    }
    const bool sheet = authenticationSheetPresented();
    if (sheet != m_lastSheet) {
        m_lastSheet = sheet;
        Q_EMIT authenticationSheetPresentedChanged();
    }
    const bool companion = voiceCompanionVisible();
    if (companion != m_lastCompanion) {
        m_lastCompanion = companion;
        Q_EMIT voiceCompanionVisibleChanged();
    }
}
