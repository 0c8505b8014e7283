// The connector sign-in callback in the real web engine: a web view other than the main
// one (an in-app tab) that is about to load the callback page switches the window to the
// connectors route, and the connectors room, which claims the page, refreshes its store at
// once; the main view loads the same page as any trusted page.

#include "connectors/connectorhooks.h"
#include "connectors/workspacestore.h"
#include "foundation/torvanesettings.h"
#include "host/cookiemirror.h"
#include "host/desktopbrowsermodel.h"
#include "host/webprofile.h"
#include "shell/rootcontroller.h"
#include "shell/shellcontext.h"
#include "standinservice.h"
#include "support/fakeplatform.h"
#include "support/standinclient.h"
#include "support/testmain.h"

#include <QQmlEngine>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

namespace {

const QString email = QStringLiteral("ada@example.com");

using TestSupport::sessionCookie;

int requestsWithQuery(const Standin::Service &service, const QString &path, const QString &fragment)
{
    int count = 0;
    for (const auto &request : service.requests(path))
        count += request.query.contains(fragment) ? 1 : 0;
    return count;
}

} // namespace

// A returning person's model over the stand-in in the real web engine (the callback is decided
// where a real view asks to load it), signed in by a stored session cookie. Members end in the
// reverse order of their declaration: the model first, the stand-in last.
struct RealEngineClient
{
    explicit RealEngineClient(QObject *owner)
    {
        listening = service.listen();
        service.addAccount(email, QStringLiteral("correct horse battery staple"), QStringLiteral("Ada"));
        qputenv("TORVANE_LOCAL_QA", "1");
        qputenv("TORVANE_API_BASE_URL", service.baseUrl().toString().toUtf8());
        TestSupport::freshSharedSettings(owner);
        {
            SessionCookieMirror seed(storage.filePath(QStringLiteral("cookies")));
            seed.storeCookies({sessionCookie(service.startSession(email), service.baseUrl().host())});
        }
        mirror = std::make_unique<SessionCookieMirror>(storage.filePath(QStringLiteral("cookies")));
        profile = std::make_unique<WebProfile>(storage.filePath(QStringLiteral("data")),
                                               storage.filePath(QStringLiteral("cache")));
        views = std::make_unique<WebEngineViewFactory>(profile.get());
        views->setQmlEngine(&engine);
        model = std::make_unique<DesktopBrowserModel>(
            DesktopBrowserModel::Collaborators{TorvaneSettings::shared(), views.get(), &launcher, &microphone});
        model->setSessionCookieMirror(mirror.get());
    }
    ~RealEngineClient()
    {
        model.reset();
        qunsetenv("TORVANE_LOCAL_QA");
        qunsetenv("TORVANE_API_BASE_URL");
    }

    Standin::Service service;
    bool listening = false;
    QTemporaryDir storage;
    std::unique_ptr<SessionCookieMirror> mirror;
    std::unique_ptr<WebProfile> profile;
    QQmlEngine engine;
    std::unique_ptr<WebEngineViewFactory> views;
    FakeDesktopLauncher launcher;
    FakeMicrophoneAuthorization microphone;
    std::unique_ptr<DesktopBrowserModel> model;
};

class TestConnectorCallback : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aTabLandingOnTheCallbackOpensConnectorsAndRefreshes()
    {
        RealEngineClient client(this);
        QVERIFY(client.listening);
        Standin::Service &service = client.service;
        DesktopBrowserModel &model = *client.model;
        ShellContext *shell = ShellContext::instance();
        shell->setBrowser(&model);
        QTRY_VERIFY_WITH_TIMEOUT(model.workspaceSessionState().isAuthenticated(), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!model.isWorkspaceSessionRefreshInFlight(), 15000);
        WorkspaceStore *store = shell->workspaceStore();
        QTRY_VERIFY_WITH_TIMEOUT(!store->isRefreshingConnectors(), 15000);

        QSignalSpy completions(&model, &DesktopBrowserModel::connectorAuthorizationCompleted);
        const QUrl callback(service.baseUrl().toString()
                            + QStringLiteral("/agent.html?surface=connectors&connector=Slack"));

        // The main view is not a tab: the page loads there like any trusted page.
        model.load(callback);
        QTRY_VERIFY_WITH_TIMEOUT(
            requestsWithQuery(service, QStringLiteral("/agent.html"), QStringLiteral("connector=Slack")) == 1, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!model.webView()->isLoading(), 20000);
        QCOMPARE(completions.count(), 0);
        QVERIFY(model.activeRoute() != TorvaneRoute::connectors());

        // A tab about to land there is stopped, and the connectors route takes over.
        service.clearRequests();
        WebViewHandle *tab = model.makeBrowserWebView();
        QVERIFY(tab && tab != model.webView());
        tab->load(callback);
        QTRY_COMPARE_WITH_TIMEOUT(completions.count(), 1, 20000);
        QCOMPARE(completions.first().first().toString(), QStringLiteral("slack"));
        QCOMPARE(model.activeRoute(), TorvaneRoute::connectors());
        QCOMPARE(shell->root()->selectedSection(), QStringLiteral("connectors"));
        QCOMPARE(store->selectedSection(), WorkspaceSection(WorkspaceSection::Connectors));
        // The forced refresh went out although the last good reply was moments ago.
        QTRY_VERIFY_WITH_TIMEOUT(service.requests(QStringLiteral("/api/connectors")).size() == 1, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!store->isRefreshingConnectors() && store->hasLoadedConnectorState(), 15000);
        QTest::qWait(300);
        QCOMPARE(requestsWithQuery(service, QStringLiteral("/agent.html"), QStringLiteral("connector")), 0);

        shell->setBrowser(nullptr);
    }

    // No shell, no root controller, no app-wide notification: the model and the store alone,
    // with the connectors room's claim between them.
    void theCallbackRefreshesTheStoreWithoutTheShell()
    {
        RealEngineClient client(this);
        QVERIFY(client.listening);
        Standin::Service &service = client.service;
        DesktopBrowserModel &model = *client.model;
        WorkspaceStore store;
        installConnectorCallback(model, &store);
        QTRY_VERIFY_WITH_TIMEOUT(model.workspaceSessionState().isAuthenticated(), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!model.isWorkspaceSessionRefreshInFlight(), 15000);
        QVERIFY(!store.hasLoadedConnectorState());
        QCOMPARE(service.requests(QStringLiteral("/api/connectors")).size(), 0);

        QSignalSpy completions(&model, &DesktopBrowserModel::connectorAuthorizationCompleted);
        WebViewHandle *tab = model.makeBrowserWebView();
        tab->load(
            QUrl(service.baseUrl().toString() + QStringLiteral("/agent.html?surface=connectors&connector=github")));
        QTRY_COMPARE_WITH_TIMEOUT(completions.count(), 1, 20000);
        QCOMPARE(completions.first().first().toString(), QStringLiteral("github"));
        QCOMPARE(model.activeRoute(), TorvaneRoute::connectors());
        QTRY_VERIFY_WITH_TIMEOUT(service.requests(QStringLiteral("/api/connectors")).size() == 1, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!store.isRefreshingConnectors() && store.hasLoadedConnectorState(), 15000);
    }
};

KOV_TEST_MAIN(TestConnectorCallback)
#include "tst_connectorcallback.moc"
