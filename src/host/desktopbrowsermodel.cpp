#include "host/desktopbrowsermodel.h"

#include "host/cookiemirror.h"

#include "foundation/appnotifier.h"
#include "foundation/torvanelog.h"
#include "foundation/torvaneruntime.h"
#include "foundation/torvanesettings.h"
#include "foundation/torvanetheme.h"
#include "host/webprofile.h"
#include "platform/clipboard.h"
#include "platform/desktoplauncher.h"
#include "platform/microphoneauthorization.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWebEngineProfile>
#include <QTimer>

namespace {

DesktopBrowserModel::RoomHookInstaller &roomHookInstaller()
{
    static DesktopBrowserModel::RoomHookInstaller installer = nullptr;
    return installer;
}

template<typename T, typename Signal> void assign(DesktopBrowserModel *model, T &member, const T &value, Signal signal)
{
    if (member == value)
        return;
    member = value;
    Q_EMIT(model->*signal)();
}

} // namespace

DesktopBrowserModel::DesktopBrowserModel(const Collaborators &collaborators, QObject *parent)
    : QObject(parent)
    , m_settings(collaborators.settings ? collaborators.settings : TorvaneSettings::shared())
    , m_webViews(collaborators.webViews)
    , m_launcher(collaborators.launcher)
    , m_microphone(collaborators.microphone)
    , m_speechRecognizer(collaborators.speechRecognizer)
    , m_applications(collaborators.applications)
    , m_fileChooser(collaborators.files)
    , m_clipboard(collaborators.clipboard)
    , m_handOffPrompt(new HandOffPrompt(this))
{
    Q_ASSERT(m_webViews && m_launcher && m_microphone);

    m_agentPackCatalog = AgentPackCatalog::all();
    m_desktopPreferences = DesktopAccountPreferences::localDefaults();
    if (const auto stored = m_settings->optionalString(QLatin1String(TorvaneSettings::ModelProviderKey))) {
        if (const auto provider = TorvaneModelProvider::fromRaw(*stored))
            m_selectedModelProvider = *provider;
    }

    const TorvaneTheme startTheme = TorvaneTheme::current(*m_settings);
    m_webView = m_webViews->makeMainWebView(this);
    m_webView->setBackgroundColor(startTheme.palette().workspace);
    const QString themeScript = desktopThemeApplicationScript(startTheme);
    if (!themeScript.isEmpty())
        m_webView->addUserScript(
            {QStringLiteral("torvane-theme"), themeScript, WebUserScript::InjectionPoint::documentCreation, true, 0});
    const QString minimalScript = minimalDesktopThemeScript();
    if (!minimalScript.isEmpty())
        m_webView->addUserScript({QStringLiteral("torvane-theme-minimal"), minimalScript,
                                  WebUserScript::InjectionPoint::documentReady, true, 0});

    WebViewHandle *firstTabView = makeBrowserWebView();
    m_browserTabSessions.push_back(
        std::make_unique<BrowserTabSession>(firstTabView, WorkspaceAddresses::gmailInbox(), QStringLiteral("Gmail")));

    m_webView->setDelegate(this);
    // A hand-off question belongs to the session it came in: signing out or another account
    // drops it.
    connect(this, &DesktopBrowserModel::workspaceSessionStateChanged, m_handOffPrompt,
            [this, signedInAs = std::make_shared<QString>()] {
                const QString account
                    = m_workspaceSessionState.isAuthenticated() ? m_workspaceSessionState.identity().id : QString();
                if (account.isEmpty() || account != *signedInAs)
                    m_handOffPrompt->decline();
                *signedInAs = account;
            });
    m_webView->enablePageBridge(this);
    firstTabView->setDelegate(this);

    setSelectedBrowserTabID(m_browserTabSessions.front()->id);
    refreshBrowserTabSnapshots();
    // The main view may load its page while the launch's session check runs; the workspace
    // that would show it is never built for an account that turns out signed out, so neither
    // is that page's renderer kept. Only that first answer counts: later pages were asked for
    // with the account known. Signed in, the main view's renderer starts while the window is
    // still being built, and once the launch has settled the account's chat page loads into it
    // behind the screen shown, so that a later visit to the agent's page only shows it; a
    // sign-in later on starts no renderer before a page is asked for.
    auto launchAnswer = std::make_shared<QMetaObject::Connection>();
    *launchAnswer = connect(this, &DesktopBrowserModel::workspaceSessionStateChanged, this, [this, launchAnswer] {
        const auto kind = m_workspaceSessionState.kind();
        if (kind == WorkspaceSessionState::Checking)
            return;
        if (kind == WorkspaceSessionState::SignedOut) {
            m_webView->discardUnshownPage();
            dropDesktopChatAhead();
        } else if (kind == WorkspaceSessionState::Authenticated) {
            assembleDesktopChatAhead();
            QTimer::singleShot(0, this, [this] { m_webView->warmUp(); });
            m_launchAnsweredSignedIn = true;
            preloadWhenLaunchSettles();
        }
        disconnect(*launchAnswer);
    });
    // A warmed view that never got a page is not kept for the sign-in gate, nor for the gate
    // that says the service cannot be reached (a view with a page keeps it for the retry).
    connect(this, &DesktopBrowserModel::workspaceSessionStateChanged, this, [this] {
        const auto kind = m_workspaceSessionState.kind();
        if (kind == WorkspaceSessionState::SignedOut || kind == WorkspaceSessionState::Unavailable)
            m_webView->coolDown();
    });

    if (RoomHookInstaller install = roomHookInstaller())
        install(*this);

    qCInfo(TorvaneLog::lifecycle()) << "Desktop browser model initialized";
    load(TorvaneRoute::home());
}

void DesktopBrowserModel::launchDidSettle()
{
    m_launchSettled = true;
    // A person at work on the first screen before the session check has answered: the page's
    // script and the main view's renderer are got ready meanwhile, so that a signed-in answer
    // loads the page at once (a signed-out one lets both go).
    if (m_workspaceSessionState.kind() == WorkspaceSessionState::Checking) {
        assembleDesktopChatAhead();
        m_webView->warmUp();
    }
    preloadWhenLaunchSettles();
}

void DesktopBrowserModel::preloadWhenLaunchSettles()
{
    if (!m_launchSettled || !m_launchAnsweredSignedIn || std::exchange(m_launchPreloadAsked, true))
        return;
    // A turn later: the frame that shows the settled screen goes first.
    QTimer::singleShot(0, this, [this] {
        if (m_workspaceSessionState.isAuthenticated())
            preloadDesktopChat();
    });
}

void DesktopBrowserModel::setRoomHookInstaller(RoomHookInstaller installer)
{
    roomHookInstaller() = installer;
}

DesktopBrowserModel::~DesktopBrowserModel()
{
    // Dictation ends first: the recogniser may belong to the resources released below.
    stopSpeechRecognition(false, true);
    // Views go first: they must not call back into a half-destroyed model, and the engine
    // wants its pages gone before the profile.
    m_webView->setDelegate(nullptr);
    for (const auto &session : m_browserTabSessions)
        session->webView->setDelegate(nullptr);
    for (const auto &session : m_browserTabSessions)
        delete session->webView;
    m_browserTabSessions.clear();
    delete m_webView;
    m_webView = nullptr;
    m_resources.reset();
}

Clipboard *DesktopBrowserModel::clipboard() const
{
    static SystemClipboard system;
    return m_clipboard ? m_clipboard : &system;
}

// ---- Surface: routes and pages ---------------------------------------------------------------

void DesktopBrowserModel::load(const TorvaneRoute &route)
{
    qCInfo(TorvaneLog::navigation()).noquote() << "Opening surface" << route.telemetryName();
    m_roomHooks.surfaceWillChange(route);
    setActiveRoute(route);
    if (route.refreshesSessionOnLoad())
        refreshWorkspaceSession();

    // Routes with a page of their own (the chat page, the voice page, a tab, a pack's
    // workspace) are opened by the room that owns them; the rest are native screens.
    if (m_roomHooks.openRoute(route))
        return;
    if (route.nativeAddress().isEmpty())
        qCWarning(TorvaneLog::navigation()).noquote() << "No room opens the surface" << route.telemetryName();
    showNativeRoute(route);
}

void DesktopBrowserModel::showNativeRoute(const TorvaneRoute &route)
{
    m_isShowingDesktopChat = false;
    m_isShowingNativeScreen = true;
    setCanGoBack(false);
    setCanGoForward(false);
    setIsLoading(false);
    setCurrentURLString(route.nativeAddress());
    setTitle(route.nativeTitle());
}

void DesktopBrowserModel::loadRoute(TorvaneRoute::Kind kind, const QString &packID)
{
    load(kind == TorvaneRoute::PackWorkspace ? TorvaneRoute::packWorkspace(packID) : TorvaneRoute(kind));
}

void DesktopBrowserModel::load(const QUrl &url)
{
    qCInfo(TorvaneLog::navigation()).noquote()
        << "Loading hosted surface host=" + (url.host().isEmpty() ? QStringLiteral("unknown") : url.host());
    m_roomHooks.surfaceWillChange(std::nullopt);
    setActiveRoute(routeFor(url).value_or(TorvaneRoute::agent()));
    m_isShowingDesktopChat = false;
    m_isShowingNativeScreen = false;
    setCurrentURLString(url.toString(QUrl::FullyEncoded));
    m_webView->load(url);
}

WebViewHandle *DesktopBrowserModel::visibleWebView() const
{
    if (m_activeRoute.kind() == TorvaneRoute::BrowserWorkspace)
        return selectedBrowserSession()->webView;
    return m_webView;
}

void DesktopBrowserModel::goBack()
{
    visibleWebView()->goBack();
}

void DesktopBrowserModel::goForward()
{
    visibleWebView()->goForward();
}

void DesktopBrowserModel::reload()
{
    // A room whose route shows a page it built (the chat page, a pack's workspace, a tab that
    // never loaded) loads it afresh itself.
    if (m_roomHooks.reloadRoute(m_activeRoute))
        return;
    visibleWebView()->reload();
}

void DesktopBrowserModel::openExternal()
{
    qCInfo(TorvaneLog::browser()).noquote()
        << "External browser handoff requested from" << m_activeRoute.telemetryName();
    QUrl address;
    if (m_activeRoute.kind() == TorvaneRoute::BrowserWorkspace) {
        address = selectedBrowserSession()->webView->url();
        if (address.isEmpty())
            address = WorkspaceAddresses::gmailInbox();
    } else {
        // The built-in chat page stands for the hosted agent page of the service it talks
        // to: the production one, or the override's in local QA.
        const QUrl agentPage = WorkspaceAddresses::productionAgentPage();
        const QUrl base = workspaceAPIBaseURL(TorvaneRuntime::apiBaseOverride(), std::nullopt);
        QUrl shownAgentPage = base;
        shownAgentPage.setPath(agentPage.path());
        shownAgentPage.setQuery(agentPage.query());
        shownAgentPage.setFragment(QString());
        address = m_isShowingDesktopChat ? shownAgentPage : m_webView->url();
        if (address.isEmpty())
            address = shownAgentPage;
    }
    // Only web pages go to the default browser; views never show anything else.
    const QString scheme = address.scheme().toLower();
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http")) {
        qCWarning(TorvaneLog::browser()) << "External browser handoff refused for a non-web address";
        return;
    }
    if (!m_launcher->openUrl(address)) {
        qCWarning(TorvaneLog::browser()) << "External browser handoff failed: the desktop opened no browser";
        Q_EMIT AppNotifier::instance()->desktopHandOffFailed(address);
    }
}

void DesktopBrowserModel::updateState(WebViewHandle *webView)
{
    QPointer<WebViewHandle> given(webView);
    const bool hasGiven = webView != nullptr;
    QMetaObject::invokeMethod(
        this,
        [this, given, hasGiven] {
            if (hasGiven && !given)
                return;
            if (given)
                refreshBrowserTabSnapshot(given);
            WebViewHandle *visible = visibleWebView();
            if (given && given != visible)
                return;
            applyNavigationState();
        },
        Qt::QueuedConnection);
}

void DesktopBrowserModel::applyNavigationState()
{
    if (m_isShowingNativeScreen) {
        // The main view may be loading behind the screen (the chat page loaded ahead, a page
        // that finishes after the person moved on): none of it is the screen's.
        showNativeRoute(m_activeRoute);
        return;
    }
    WebViewHandle *visible = visibleWebView();
    setCanGoBack(visible->canGoBack());
    setCanGoForward(visible->canGoForward());
    setIsLoading(visible->isLoading());

    if (m_activeRoute.kind() == TorvaneRoute::BrowserWorkspace) {
        BrowserTabSession *tab = selectedBrowserSession();
        QUrl address = tab->requestedURL;
        if (!tab->managedWorkflowID && !tab->webView->url().isEmpty())
            address = tab->webView->url();
        setCurrentURLString(address.toString(QUrl::FullyEncoded));
        setTitle(tab->webView->title().value_or(tab->fallbackTitle));
        return;
    }
    if (m_isShowingDesktopChat) {
        if (m_activeRoute.isPackWorkspace()) {
            if (const auto found = pack(m_activeRoute.packID())) {
                setCurrentURLString(QStringLiteral("torvane://workspace/") + found->id);
                setTitle(found->title + QStringLiteral(" Workspace"));
                return;
            }
        }
        setCurrentURLString(WorkspaceAddresses::productionAgentPage().toString(QUrl::FullyEncoded));
        setTitle(QStringLiteral("Kov AI"));
        return;
    }
    const QUrl url = m_webView->url();
    if (!url.isEmpty())
        setCurrentURLString(url.toString(QUrl::FullyEncoded));
    setTitle(m_webView->title().value_or(QStringLiteral("Kov AI")));
}

QUrl DesktopBrowserModel::hostedWorkspaceURL(const QUrl &url, const QUrl &base)
{
    bool production = false;
    const QString host = url.host().toLower();
    for (const WorkspaceOrigin &origin : WorkspaceOrigins::productionWorkspaceOrigins())
        production = production || origin.host == host;
    if (!production || !url.isValid() || !base.isValid())
        return url;
    QUrl moved = url;
    moved.setScheme(base.scheme());
    moved.setHost(base.host());
    moved.setPort(base.port(-1));
    return moved.isValid() ? moved : url;
}

QString DesktopBrowserModel::displayTitle(const QUrl &url)
{
    const QString host = url.host();
    if (!host.isEmpty() && host == WorkspaceAddresses::gmailWebHost())
        return QStringLiteral("Gmail");
    if (!host.isEmpty() && host == WorkspaceAddresses::googleDriveWebHost())
        return QStringLiteral("Google Drive");
    QString shortHost = host;
    shortHost.remove(QStringLiteral("www."));
    if (!shortHost.isEmpty())
        return shortHost;
    return QStringLiteral("New tab");
}

std::optional<TorvaneRoute> DesktopBrowserModel::routeFor(const QUrl &url)
{
    const QString text = url.toString(QUrl::FullyEncoded);
    const QString path = url.path(QUrl::FullyEncoded);
    auto has = [&](const char *needle) { return text.contains(QLatin1String(needle)); };
    if (has("view=industries"))
        return TorvaneRoute::agentPacks();
    if (has("view=skills-library"))
        return TorvaneRoute::skills();
    if (has("#connectorsCenter"))
        return TorvaneRoute::connectors();
    if (path == QLatin1String("/voice") || path == QLatin1String("/voice.html"))
        return TorvaneRoute::voice();
    if (has("#voiceAgent") || has("surface=voice"))
        return TorvaneRoute::voice();
    if (has("/pricing.html") || has("view=pricing"))
        return TorvaneRoute::pricing();
    if (has("/support.html") || has("view=contact"))
        return TorvaneRoute::support();
    if (has("/agent.html"))
        return TorvaneRoute::agent();
    return std::nullopt;
}

std::optional<AgentUseCasePack> DesktopBrowserModel::pack(const QString &id) const
{
    const QString canonical = AgentPackCatalog::canonicalPackID(id);
    for (const AgentUseCasePack &candidate : m_agentPackCatalog) {
        if (candidate.id == canonical)
            return candidate;
    }
    return AgentPackCatalog::pack(canonical);
}

// ---- Web views -------------------------------------------------------------------------------

WebViewHandle *DesktopBrowserModel::makeBrowserWebView()
{
    WebViewHandle *view = m_webViews->makeBrowserWebView(this);
    view->setDelegate(this);
    view->addUserScript(handOffClickRecorder());
    return view;
}

void DesktopBrowserModel::releaseWebViews()
{
    m_webViews->releaseViews();
}

void DesktopBrowserModel::prepareWebViews(QQmlEngine *engine)
{
    m_webViews->setQmlEngine(engine);
}

QQuickItem *DesktopBrowserModel::mainWebViewItem(QQuickItem *context)
{
    if (context)
        m_webViews->setQmlEngine(qmlEngine(context));
    return m_webViews->itemFor(m_webView);
}

QQuickItem *DesktopBrowserModel::selectedBrowserWebViewItem(QQuickItem *context)
{
    if (context)
        m_webViews->setQmlEngine(qmlEngine(context));
    return m_webViews->itemFor(selectedBrowserSession()->webView);
}

QWebEngineCookieStore *DesktopBrowserModel::cookieStore() const
{
    return m_webViews->cookieStore();
}

QUrl DesktopBrowserModel::mainWebViewURL() const
{
    return m_webView->url();
}

BrowserTabSession *DesktopBrowserModel::sessionFor(const WebViewHandle *webView) const
{
    for (const auto &session : m_browserTabSessions) {
        if (session->webView == webView)
            return session.get();
    }
    return nullptr;
}

// ---- Published state -------------------------------------------------------------------------

void DesktopBrowserModel::setAgentPackCatalog(const QList<AgentUseCasePack> &value)
{
    assign(this, m_agentPackCatalog, value, &DesktopBrowserModel::agentPackCatalogChanged);
}
void DesktopBrowserModel::setAgentPackCatalogVersion(const QString &value)
{
    assign(this, m_agentPackCatalogVersion, value, &DesktopBrowserModel::agentPackCatalogVersionChanged);
}
void DesktopBrowserModel::setAgentPackCatalogError(const std::optional<QString> &value)
{
    assign(this, m_agentPackCatalogError, value, &DesktopBrowserModel::agentPackCatalogErrorChanged);
}
void DesktopBrowserModel::setSelectedPackWorkflowID(const std::optional<QString> &value)
{
    assign(this, m_selectedPackWorkflowID, value, &DesktopBrowserModel::selectedPackWorkflowIDChanged);
}
void DesktopBrowserModel::setActiveRoute(const TorvaneRoute &value)
{
    // Only showNativeRoute, which follows when the route is a native screen, says it is one.
    m_isShowingNativeScreen = false;
    assign(this, m_activeRoute, value, &DesktopBrowserModel::activeRouteChanged);
}
void DesktopBrowserModel::setCanGoBack(bool value)
{
    assign(this, m_canGoBack, value, &DesktopBrowserModel::canGoBackChanged);
}
void DesktopBrowserModel::setCanGoForward(bool value)
{
    assign(this, m_canGoForward, value, &DesktopBrowserModel::canGoForwardChanged);
}
void DesktopBrowserModel::setIsLoading(bool value)
{
    assign(this, m_isLoading, value, &DesktopBrowserModel::isLoadingChanged);
}
void DesktopBrowserModel::setCurrentURLString(const QString &value)
{
    assign(this, m_currentURLString, value, &DesktopBrowserModel::currentURLStringChanged);
}
void DesktopBrowserModel::setTitle(const QString &value)
{
    assign(this, m_title, value, &DesktopBrowserModel::titleChanged);
}
void DesktopBrowserModel::setBrowserTabs(const QList<BrowserTabSnapshot> &value)
{
    assign(this, m_browserTabs, value, &DesktopBrowserModel::browserTabsChanged);
}
void DesktopBrowserModel::setSelectedBrowserTabID(const std::optional<QUuid> &value)
{
    assign(this, m_selectedBrowserTabID, value, &DesktopBrowserModel::selectedBrowserTabIDChanged);
}
void DesktopBrowserModel::setRequestedMonitoredWorkflowID(const std::optional<QString> &value)
{
    assign(this, m_requestedMonitoredWorkflowID, value, &DesktopBrowserModel::requestedMonitoredWorkflowIDChanged);
}
void DesktopBrowserModel::setSelectedPackHelperID(const std::optional<QString> &value)
{
    assign(this, m_selectedPackHelperID, value, &DesktopBrowserModel::selectedPackHelperIDChanged);
}
void DesktopBrowserModel::setWorkspaceSessionState(const WorkspaceSessionState &value)
{
    if (m_workspaceSessionState == value)
        return;
    const WorkspaceSessionState previous = m_workspaceSessionState;
    m_workspaceSessionState = value;
    // The account epoch is renewed before anyone hears of the change, so that requests made by
    // listeners already belong to the new account.
    workspaceSessionStateDidChange(previous);
    Q_EMIT workspaceSessionStateChanged();
}
void DesktopBrowserModel::setDesktopPreferences(const DesktopAccountPreferences &value)
{
    assign(this, m_desktopPreferences, value, &DesktopBrowserModel::desktopPreferencesChanged);
}
void DesktopBrowserModel::setAgentInstructionProfiles(const QList<AgentInstructionProfile> &value)
{
    assign(this, m_agentInstructionProfiles, value, &DesktopBrowserModel::agentInstructionProfilesChanged);
}
void DesktopBrowserModel::setAgentPhoneState(const AgentPhoneState &value)
{
    assign(this, m_agentPhoneState, value, &DesktopBrowserModel::agentPhoneStateChanged);
}
void DesktopBrowserModel::setAgentPhoneActionInFlight(bool value)
{
    assign(this, m_isAgentPhoneActionInFlight, value, &DesktopBrowserModel::isAgentPhoneActionInFlightChanged);
}
void DesktopBrowserModel::setAgentPhoneError(const QString &value)
{
    assign(this, m_agentPhoneError, value, &DesktopBrowserModel::agentPhoneErrorChanged);
}
void DesktopBrowserModel::setConversationHistoryStatus(const ConversationHistoryStatus &value)
{
    assign(this, m_conversationHistoryStatus, value, &DesktopBrowserModel::conversationHistoryStatusChanged);
}
void DesktopBrowserModel::setNativeHistory(const DesktopConversationHistory &value)
{
    assign(this, m_nativeHistory, value, &DesktopBrowserModel::nativeHistoryChanged);
}
void DesktopBrowserModel::setAccountActionInFlight(bool value)
{
    assign(this, m_isAccountActionInFlight, value, &DesktopBrowserModel::isAccountActionInFlightChanged);
}
void DesktopBrowserModel::setAccountActionError(const QString &value)
{
    assign(this, m_accountActionError, value, &DesktopBrowserModel::accountActionErrorChanged);
}
void DesktopBrowserModel::setAuthenticationPresented(bool value)
{
    assign(this, m_isAuthenticationPresented, value, &DesktopBrowserModel::isAuthenticationPresentedChanged);
}
void DesktopBrowserModel::setAuthenticationIntent(const DesktopAuthIntent &value)
{
    assign(this, m_authenticationIntent, value, &DesktopBrowserModel::authenticationIntentChanged);
}
void DesktopBrowserModel::setAuthProviders(const DesktopAuthProviders &value)
{
    assign(this, m_authProviders, value, &DesktopBrowserModel::authProvidersChanged);
}
void DesktopBrowserModel::setAuthenticationActionInFlight(bool value)
{
    assign(this, m_isAuthenticationActionInFlight, value, &DesktopBrowserModel::isAuthenticationActionInFlightChanged);
}
void DesktopBrowserModel::setAuthenticationError(const QString &value)
{
    assign(this, m_authenticationError, value, &DesktopBrowserModel::authenticationErrorChanged);
}
void DesktopBrowserModel::setAuthenticationNotice(const QString &value)
{
    assign(this, m_authenticationNotice, value, &DesktopBrowserModel::authenticationNoticeChanged);
}
void DesktopBrowserModel::setMessagingSignal(DesktopSurfaceSignal::Value value)
{
    assign(this, m_messagingSignal, value, &DesktopBrowserModel::messagingSignalChanged);
}
void DesktopBrowserModel::setVoiceSignal(DesktopSurfaceSignal::Value value)
{
    assign(this, m_voiceSignal, value, &DesktopBrowserModel::voiceSignalChanged);
}
void DesktopBrowserModel::setVoiceLoadError(const std::optional<QString> &value)
{
    assign(this, m_voiceLoadError, value, &DesktopBrowserModel::voiceLoadErrorChanged);
}
void DesktopBrowserModel::requestSettings()
{
    m_settingsRequestID = QUuid::createUuid();
    Q_EMIT settingsRequestIDChanged();
}
void DesktopBrowserModel::setSelectedModelProvider(const TorvaneModelProvider &value)
{
    assign(this, m_selectedModelProvider, value, &DesktopBrowserModel::selectedModelProviderChanged);
}

// The model's moc calls the operations the rooms define (see kov-model): compiled here rather than
// with the core's other moc files, a program that uses the core without the model does not
// link it.
#include "moc_desktopbrowsermodel.cpp"
