/*
 * Builds the shell's long-lived objects once and wires them together: the root controller, the
 * workspace store, the monitor and, on first use, the browser model and keychain. Connections that
 * do not involve the browser are made in the constructor and outlast a browser swap. Those that do
 * are made and removed in connectBrowser, which hands the model to the controller last. Menu
 * commands and failed hand-offs travel through the shared AppNotifier to the controller, which
 * turns them into view state.
 */
#include "shell/shellcontext.h"

#include "browsing/monitorstore.h"
#include "chat/openaikeychain.h"
#include "connectors/connectorhooks.h"
#include "connectors/workspacestore.h"
#include "foundation/appnotifier.h"
#include "foundation/torvaneruntime.h"
#include "foundation/torvanesettings.h"
#include "host/desktopbrowsermodel.h"
#include "host/requestlayer.h"
#include "platform/desktoplauncher.h"
#include "platform/systemsecretstore.h"
#include "productconfig.h"
#include "shell/applicationmodel.h"
#include "shell/rootcontroller.h"
#include "shell/websandbox.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QJSEngine>
#include <QMetaEnum>

namespace {
// A QPointer turns null when its object is destroyed, by resetInstance or by the parent, so
// instance() can then build a new context instead of returning a dangling pointer.
QPointer<ShellContext> &sharedInstance()
{
    static QPointer<ShellContext> shared;
    return shared;
}
} // namespace

ShellContext::ShellContext(QObject *parent)
    : QObject(parent)
    , m_root(new RootController(this))
    , m_workspaceStore(new WorkspaceStore(nullptr, this))
    , m_monitor(new DaytonaMonitorStore(this))
    , m_webSandboxProblem(WebSandbox::blockingProblem())
{
    AppNotifier *notifier = AppNotifier::instance();
    m_root->setWorkspaceStore(m_workspaceStore);
    connect(m_root, &RootController::selectedSectionChanged, m_workspaceStore, [this] {
        // The controller names sections as strings; a name that fromRaw does not recognize leaves
        // the store's selection alone.
        if (const auto section = WorkspaceSection::fromRaw(m_root->selectedSection()))
            m_workspaceStore->setSelectedSection(*section);
    });
    connect(notifier, &AppNotifier::runLiveBrowserDemo, m_root, &RootController::runLiveBrowserDemo);
    connect(notifier, &AppNotifier::desktopHandOffFailed, m_root, &RootController::desktopHandOffFailed);
    connect(m_root, &RootController::followWorkflowRequested, m_monitor, &DaytonaMonitorStore::followWorkflow);
    connect(m_root, &RootController::runGuestDemoRequested, m_monitor, &DaytonaMonitorStore::runGuestDemo);
    m_root->setLiveMonitorAvailable(true);
    const QUrl service
        = AuthenticatedRequestLayer::workspaceAPIBaseURL(TorvaneRuntime::apiBaseOverride(), std::nullopt);
    // port() is -1 when the address names none, so the hint then shows the host alone; with port
    // 8787 it shows the host followed by ":8787".
    m_root->setAccountServiceHost(
        service.port() > 0 ? service.host() + QLatin1Char(':') + QString::number(service.port()) : service.host());
    // The cast gives null under a plain QCoreApplication, which has no application state, and
    // activation is then not followed.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, m_root, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                m_root->applicationActivated();
        });
    }
}

ShellContext *ShellContext::instance()
{
    QPointer<ShellContext> &shared = sharedInstance();
    // Parented to the application object, so it is destroyed with it if resetInstance has not run
    // before.
    if (!shared)
        shared = new ShellContext(QCoreApplication::instance());
    return shared;
}

// The engine arguments are unused: each engine gets the same context. C++ ownership is set because
// the QML engine must not delete an object that the application owns.
ShellContext *ShellContext::create(QQmlEngine *, QJSEngine *)
{
    ShellContext *context = instance();
    QJSEngine::setObjectOwnership(context, QJSEngine::CppOwnership);
    return context;
}

void ShellContext::resetInstance()
{
    // Deleting null is allowed, so this also works when no context exists. The controller, store
    // and monitor are children and go with it.
    delete sharedInstance().data();
}

// The first call builds and wires the model; later calls return it. After setBrowser(nullptr), the
// next call builds a new one.
DesktopBrowserModel *ShellContext::browser()
{
    // Created inside the first binding that reads it: no change signal, which would make
    // that binding loop.
    if (!m_browser)
        connectBrowser(makeApplicationModel(this));
    return m_browser;
}

void ShellContext::releaseWebViews()
{
    // Reads m_browser directly, since browser() would build a model just to release its views.
    if (m_browser)
        m_browser->releaseWebViews();
}

OpenAIKeychain *ShellContext::openAIKeychain()
{
    if (!m_openAIKeychain)
        m_openAIKeychain = new OpenAIKeychain(TorvaneSettings::shared(), std::make_shared<SystemSecretStore>(), this);
    return m_openAIKeychain;
}

QString ShellContext::publicWebsiteHost()
{
    return ProductConfig::publicWebsiteHost();
}

QUrl ShellContext::accountSignUpURL()
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(publicWebsiteHost());
    url.setPath(QStringLiteral("/auth.html"));
    url.setQuery(QStringLiteral("mode=sign-up"));
    return url;
}

// Takes the enum key and lowers its first letter, so Home becomes "home". A number with no key
// gives an empty string, which is why the first character is guarded; sectionForRoute maps that to
// "overview".
QString ShellContext::routeKindName(int kind)
{
    QString name = QString::fromLatin1(QMetaEnum::fromType<TorvaneRoute::Kind>().valueToKey(kind));
    if (!name.isEmpty())
        name[0] = name[0].toLower();
    return name;
}

// Unlike the lazy path in browser(), this replaces a value that bindings may have read, so it
// signals the change after the new model is wired.
void ShellContext::setBrowser(DesktopBrowserModel *browser)
{
    if (m_browser == browser)
        return;
    connectBrowser(browser);
    Q_EMIT browserChanged();
}

// Moves the wiring from the old model to the new one; null only detaches. A connection added below
// must also be covered by the removal here, or a replaced model would keep receiving requests.
void ShellContext::connectBrowser(DesktopBrowserModel *browser)
{
    if (m_browser) {
        disconnect(m_browser, nullptr, this, nullptr);
        disconnect(m_browser, nullptr, m_root, nullptr);
        // This also removes the lambdas below, because the browser is their context object. For
        // the same reason they cannot run after the browser they capture is destroyed.
        disconnect(m_root, nullptr, m_browser, nullptr);
        disconnect(this, &ShellContext::launchURLReceived, m_browser, nullptr);
        // The hook must be removed while m_connectorCallback still identifies it, so this comes
        // before the reset.
        m_browser->roomHooks().removeNavigationHook(m_connectorCallback);
    }
    m_connectorCallback = nullptr;
    m_browser = browser;
    m_monitor->setBrowser(browser);
    if (browser) {
        // The connectors room claims its sign-in callback and refreshes the store itself.
        m_connectorCallback = installConnectorCallback(*browser, m_workspaceStore);
        // The direct OpenAI path reads the user's saved key from the keyring.
        browser->setOpenAIKeySource(openAIKeychain());
        RootController *root = m_root;
        // Wired before the controller reads the model: an account already signed in loads its
        // connected apps.
        WorkspaceStore *store = m_workspaceStore;
        connect(root, &RootController::updateConnectorSessionRequested, browser,
                [store, browser] { store->updateConnectorSession(browser); });
        connect(root, &RootController::refreshConnectorsRequested, browser,
                [store, browser](bool force) { store->refreshConnectors(browser, force); });
        connect(root, &RootController::authenticationPresentedWriteRequested, browser,
                &DesktopBrowserModel::setAuthenticationPresented);
        connect(root, &RootController::refreshSessionRequested, browser, &DesktopBrowserModel::refreshWorkspaceSession);
        // The browser comes back from a Google sign-in through a later launch.
        connect(this, &ShellContext::launchURLReceived, browser, &DesktopBrowserModel::handleAuthCallbackURL);
        connect(root, &RootController::refreshConversationHistoryRequested, browser,
                &DesktopBrowserModel::refreshConversationHistory);
        // The chat page loaded ahead waits for the first screen to stand, or for the person to
        // act on it (a click on the menu bar).
        connect(root, &RootController::launchSettledChanged, browser, [root, browser] {
            if (root->launchSettled())
                browser->launchDidSettle();
        });
        // A click before the launch settles and the later settling both call launchDidSettle, so
        // one launch can deliver it more than once.
        connect(root, &RootController::firstScreenInUse, browser, &DesktopBrowserModel::launchDidSettle);
        // launchSettledChanged fires once per controller, so a browser given after that has to be
        // told directly.
        if (root->launchSettled())
            browser->launchDidSettle();
    }
    // Comes last because setModel can emit requests during the call, and they reach the browser
    // only through the connections above.
    m_root->setModel(browser);
}

void ShellContext::requestSettings()
{
    // The overlay is not opened from here: the controller reacts to the model's
    // settingsRequestIDChanged. Using browser() makes sure a model is wired to it first.
    browser()->requestSettings();
}

void ShellContext::runLiveBrowserDemo()
{
    // The constructor connects this signal to the controller, which checks the session before it
    // starts anything.
    Q_EMIT AppNotifier::instance()->runLiveBrowserDemo();
}

void ShellContext::openAccountSignUpPage()
{
    DesktopLauncher *launcher = browser() ? browser()->launcher() : nullptr;
    const QUrl url = accountSignUpURL();
    // A missing launcher and a refused URL end the same way: the controller turns the signal into
    // a notice. The URL is https, so it gets the web browser wording.
    if (!launcher || !launcher->openUrl(url))
        Q_EMIT AppNotifier::instance()->desktopHandOffFailed(url);
}

void ShellContext::deliverLaunchURL(const QUrl &url)
{
    // connectBrowser ties this signal to the current model's handleAuthCallbackURL, so callers
    // need not know which browser is in place.
    Q_EMIT launchURLReceived(url);
}
