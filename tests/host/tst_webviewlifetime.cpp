#include "account/sessionrules.h"
#include "chat/chatpage.h"
#include "foundation/torvanesettings.h"
#include "host/cookiemirror.h"
#include "host/desktopbrowsermodel.h"
#include "host/torvaneroute.h"
#include "host/webprofile.h"
#include "host/webviewhandle.h"
#include "support/acceptingdelegate.h"
#include "support/fakeplatform.h"
#include "support/standinclient.h"
#include "support/testmain.h"

#include <QJSValue>
#include <QQmlApplicationEngine>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

namespace {

// A loopback site that takes every request and never answers: its pages stay loading.
class SilentSite
{
public:
    SilentSite()
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                m_held.append(socket);
        });
        m_server.listen(QHostAddress::LocalHost, 0);
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    QUrl url(const QString &path) const { return QUrl(base() + path); }
    qsizetype connections() const { return m_held.size(); }

private:
    QTcpServer m_server;
    QList<QTcpSocket *> m_held;
};

QQuickItem *itemOf(WebViewHandle *handle)
{
    auto *engineHandle = qobject_cast<WebEngineViewHandle *>(handle);
    return engineHandle ? engineHandle->item() : nullptr;
}

// One real main view on a profile of its own, whose items a QML engine builds, with a window
// to show them in.
struct MainViewRig
{
    MainViewRig()
    {
        engine->loadData("import QtQuick\nimport QtQuick.Window\nWindow { width: 200; height: 200 }");
        window = qobject_cast<QQuickWindow *>(engine->rootObjects().value(0));
        views.setQmlEngine(engine);
        handle = qobject_cast<WebEngineViewHandle *>(views.makeMainWebView(nullptr));
        handle->setDelegate(&delegate);
    }
    ~MainViewRig()
    {
        views.releaseViews();
        delete handle;
        delete engine;
    }
    MainViewRig(const MainViewRig &) = delete;
    MainViewRig &operator=(const MainViewRig &) = delete;

    QTemporaryDir storage;
    WebProfile profile{storage.filePath(QStringLiteral("data")), storage.filePath(QStringLiteral("cache"))};
    WebEngineViewFactory views{&profile};
    AcceptingDelegate delegate;
    QQmlApplicationEngine *engine = new QQmlApplicationEngine;
    QQuickWindow *window = nullptr;
    WebEngineViewHandle *handle = nullptr;
};

// The stand-in as the client's service, with Ada's account on it: her address, or nothing
// when the stand-in could not listen.
QString serveAda(Standin::Service &service)
{
    if (service.listen() == 0)
        return {};
    qputenv("TORVANE_API_BASE_URL", service.baseUrl().toString().toUtf8());
    const QString email = QStringLiteral("ada@kov.test");
    service.addAccount(email, QStringLiteral("pw"), QStringLiteral("Ada"));
    return email;
}

} // namespace

// The model's web views outlive the QML engine that built their items (the app quits, a test
// ends): the items must go before the engine does, whatever the pages are doing then.
class TestWebViewLifetime : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        qunsetenv("TORVANE_LOCAL_QA");
        qunsetenv("TORVANE_API_BASE_URL");
    }

    void engineGoesWhilePagesLoad_data()
    {
        QTest::addColumn<bool>("applicationEngine");
        QTest::addColumn<bool>("releaseFirst");
        // The application's own order: its window goes first, then the engine.
        QTest::newRow("application engine") << true << false;
        QTest::newRow("application engine, released at quit") << true << true;
        QTest::newRow("plain engine, released at quit") << false << true;
    }
    void engineGoesWhilePagesLoad()
    {
        QFETCH(bool, applicationEngine);
        QFETCH(bool, releaseFirst);
        SilentSite site;
        qputenv("TORVANE_LOCAL_QA", "1");
        qputenv("TORVANE_API_BASE_URL", site.base().toUtf8());
        TestSupport::freshSharedSettings(this);
        QTemporaryDir storage;
        WebProfile profile(storage.filePath(QStringLiteral("data")), storage.filePath(QStringLiteral("cache")));
        WebEngineViewFactory views(&profile);
        FakeDesktopLauncher launcher;
        FakeMicrophoneAuthorization microphone;

        QQmlEngine *engine = nullptr;
        if (applicationEngine) {
            auto *application = new QQmlApplicationEngine;
            application->loadData("import QtQuick\nItem {}");
            QCOMPARE(application->rootObjects().size(), 1);
            engine = application;
        } else {
            engine = new QQmlEngine;
        }
        views.setQmlEngine(engine);
        auto model = std::make_unique<DesktopBrowserModel>(
            DesktopBrowserModel::Collaborators{TorvaneSettings::shared(), &views, &launcher, &microphone});
        WebViewHandle *main = model->webView();

        model->load(site.url(QStringLiteral("/agent.html")));
        QVERIFY(itemOf(main));
        model->openInAppBrowserTab(site.url(QStringLiteral("/tab.html")));
        QTRY_COMPARE_WITH_TIMEOUT(model->browserTabSessions().size(), size_t(2), 10000);
        WebViewHandle *tab = model->browserTabSessions().back()->webView;
        QVERIFY(itemOf(tab));
        QTRY_VERIFY_WITH_TIMEOUT(site.connections() >= 2 && main->isLoading() && tab->isLoading(), 20000);

        if (releaseFirst) {
            model->releaseWebViews();
            QVERIFY(!itemOf(main));
            // A binding that asks for the views while the engine is torn down builds none.
            views.setQmlEngine(engine);
            QVERIFY(!views.itemFor(main));
        }
        delete engine;
        QVERIFY(!itemOf(main));
        QVERIFY(!itemOf(tab));
        // Whatever the engine still had under way arrives now, with nothing left to reach.
        QTest::qWait(500);

        // Later calls on the handles wait for an item that no engine builds: nothing happens.
        bool answered = false;
        main->runJavaScript(QStringLiteral("1"), [&answered](const QVariant &) { answered = true; });
        main->load(site.url(QStringLiteral("/again.html")));
        tab->reload();
        tab->stop();
        main->goBack();
        QTest::qWait(200);
        QVERIFY(!answered);
        QVERIFY(!itemOf(main));
        model.reset();
        QTest::qWait(100);
    }

    // A renderer costs tens of megabytes: a view gets one when it has a page to show or is
    // placed in a window, never just because a QML engine exists.
    void viewsAreBuiltWhenTheyHaveAPage()
    {
        SilentSite site;
        qputenv("TORVANE_LOCAL_QA", "1");
        qputenv("TORVANE_API_BASE_URL", site.base().toUtf8());
        TestSupport::freshSharedSettings(this);
        QTemporaryDir storage;
        WebProfile profile(storage.filePath(QStringLiteral("data")), storage.filePath(QStringLiteral("cache")));
        WebEngineViewFactory views(&profile);
        FakeDesktopLauncher launcher;
        FakeMicrophoneAuthorization microphone;
        auto *engine = new QQmlApplicationEngine;
        engine->loadData("import QtQuick\nItem {}");
        auto model = std::make_unique<DesktopBrowserModel>(
            DesktopBrowserModel::Collaborators{TorvaneSettings::shared(), &views, &launcher, &microphone});
        model->prepareWebViews(engine);
        WebViewHandle *main = model->webView();
        WebViewHandle *firstTab = model->browserTabSessions().front()->webView;

        // The home route shows no page; the first tab was never opened.
        QVERIFY(!itemOf(main));
        QVERIFY(!itemOf(firstTab));

        // The agent route gives the main view its page: built at once, before any wrapper asks.
        model->load(TorvaneRoute::agent());
        QVERIFY(itemOf(main));
        QVERIFY(!itemOf(firstTab));

        // A tab's view comes with the browser route, which loads the tab.
        model->load(TorvaneRoute::browserWorkspace());
        QVERIFY(itemOf(firstTab));
        QCOMPARE(views.itemFor(firstTab), itemOf(firstTab));

        model->releaseWebViews();
        delete engine;
        model.reset();
    }

    // A page loaded ahead of the window for an account that turns out signed out goes with
    // its renderer; its load waits for the view to be shown, which builds it again.
    void unshownPageIsDiscardedUntilShown()
    {
        SilentSite site;
        TestSupport::freshSharedSettings(this);
        MainViewRig rig;
        QVERIFY(rig.window && rig.handle);
        WebEngineViewHandle *handle = rig.handle;
        handle->addUserScript({QStringLiteral("marker"),
                               QStringLiteral("document.documentElement.dataset.kov = 'yes';"),
                               WebUserScript::InjectionPoint::documentReady, true, 0});
        handle->load(site.url(QStringLiteral("/first.html")));
        QVERIFY(handle->item());
        QTRY_VERIFY_WITH_TIMEOUT(site.connections() >= 1, 20000);

        handle->discardUnshownPage();
        QVERIFY(!handle->item());
        QCOMPARE(handle->url(), site.url(QStringLiteral("/first.html")));

        // Shown: built again, with the same load and the same user scripts.
        QQuickItem *item = rig.views.itemFor(handle);
        QVERIFY(item);
        item->setParentItem(rig.window->contentItem());
        QTRY_VERIFY_WITH_TIMEOUT(site.connections() >= 2, 20000);
        QCOMPARE(item->property("url").toUrl(), site.url(QStringLiteral("/first.html")));
        QObject *scripts = item->property("userScripts").value<QObject *>();
        QVERIFY(scripts);
        const QJSValue collection = scripts->property("collection").value<QJSValue>();
        QCOMPARE(collection.property(QStringLiteral("length")).toInt(), 1);

        // A page that has been on screen is never discarded.
        handle->discardUnshownPage();
        QCOMPARE(handle->item(), item);
    }

    // A warmed view is built off screen with nothing in it; the first page is loaded into that
    // same view (no second one). A warmed view that never had a page goes when cooled down,
    // without leaving a load behind; one with a page stays.
    void warmedViewTakesTheFirstPage()
    {
        SilentSite site;
        TestSupport::freshSharedSettings(this);
        MainViewRig rig;
        QVERIFY(rig.handle);
        WebEngineViewHandle *handle = rig.handle;
        QVERIFY(!handle->item());

        handle->warmUp();
        QQuickItem *warmed = handle->item();
        QVERIFY(warmed);
        QVERIFY(!warmed->window());
        QVERIFY(handle->url().isEmpty());
        QVERIFY(!handle->isLoading());

        // Cooled down before it had a page: gone, with nothing to load again when shown.
        handle->coolDown();
        QVERIFY(!handle->item());
        QVERIFY(handle->url().isEmpty());
        QVERIFY(!handle->isLoading());
        QCOMPARE(site.connections(), 0);

        handle->warmUp();
        warmed = handle->item();
        QVERIFY(warmed);
        handle->load(site.url(QStringLiteral("/page.html")));
        QCOMPARE(handle->item(), warmed);
        QTRY_VERIFY_WITH_TIMEOUT(site.connections() >= 1, 20000);
        QCOMPARE(warmed->property("url").toUrl(), site.url(QStringLiteral("/page.html")));

        // A view that has an item already is left alone, and one with a page is kept.
        handle->warmUp();
        QCOMPARE(handle->item(), warmed);
        handle->coolDown();
        QCOMPARE(handle->item(), warmed);
    }

    // A page loaded ahead for an account now gone goes with its renderer and is forgotten:
    // shown later, the view is built empty and loads nothing of it. A page once on screen is
    // never forgotten so.
    void forgottenPageIsNeverLoadedAgain()
    {
        SilentSite site;
        TestSupport::freshSharedSettings(this);
        MainViewRig rig;
        QVERIFY(rig.window && rig.handle);
        WebEngineViewHandle *handle = rig.handle;
        handle->warmUp();
        QVERIFY(handle->hasRenderer());
        handle->load(site.url(QStringLiteral("/ahead.html")));
        QTRY_VERIFY_WITH_TIMEOUT(site.connections() >= 1, 20000);
        bool answered = false;
        handle->runJavaScript(QStringLiteral("1"), [&](const QVariant &) { answered = true; });

        handle->forgetUnshownPage();
        QVERIFY(!handle->item());
        QVERIFY(!handle->hasRenderer());
        QVERIFY(handle->url().isEmpty());
        QVERIFY(!handle->isLoading());

        QQuickItem *item = rig.views.itemFor(handle);
        QVERIFY(item);
        item->setParentItem(rig.window->contentItem());
        QTest::qWait(300);
        QCOMPARE(site.connections(), 1);
        QVERIFY(item->property("url").toUrl().isEmpty());
        QVERIFY(!answered);

        handle->load(site.url(QStringLiteral("/shown.html")));
        QTRY_VERIFY_WITH_TIMEOUT(site.connections() >= 2, 20000);
        handle->forgetUnshownPage();
        QCOMPARE(handle->item(), item);
        QCOMPARE(handle->url(), site.url(QStringLiteral("/shown.html")));
    }

    // Signed in at launch, the model starts the main view's renderer at the answer and, once the
    // launch has settled, loads the account's chat page into it behind home, once, publishing
    // nothing of it; signed out, it loads nothing (and cools the view down). A sign-out lets go
    // of the page that was never shown.
    void launchPreloadsTheChatPageOnlyWhenSignedIn_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("signed in") << true;
        QTest::newRow("signed out") << false;
    }
    void launchPreloadsTheChatPageOnlyWhenSignedIn()
    {
        QFETCH(bool, signedIn);
        Standin::Service service;
        const QString email = serveAda(service);
        QVERIFY(!email.isEmpty());
        TestSupport::StandinClient client(service);
        if (signedIn)
            client.storeSession(email);
        QVERIFY(client.start(signedIn));
        auto *main = qobject_cast<FakeWebView *>(client.model->webView());
        QVERIFY(main);
        // The renderer starts at the answer; the page waits until the launch has settled.
        QTRY_COMPARE(main->warmUps, signedIn ? 1 : 0);
        QTest::qWait(50);
        QVERIFY(main->htmlLoads.isEmpty());
        client.model->launchDidSettle();
        QTRY_COMPARE(main->htmlLoads.size(), signedIn ? 1 : 0);
        QCOMPARE(main->discards, signedIn ? 0 : 1);
        QCOMPARE(main->coolDowns, signedIn ? 0 : 1);
        QVERIFY(main->loads.isEmpty());
        QCOMPARE(client.model->activeRoute().kind(), TorvaneRoute::Home);
        QVERIFY(!client.model->isShowingDesktopChat());
        if (!signedIn)
            return;
        QCOMPARE(main->htmlLoads.first().second, service.baseUrl());
        // The page's load events publish home's state, not the page's.
        main->loading = true;
        main->back = true;
        main->currentTitle = QStringLiteral("Kov AI chat");
        client.model->didStartProvisionalNavigation(main);
        QCoreApplication::processEvents();
        QCOMPARE(client.model->currentURLString(), QStringLiteral("torvane://home"));
        QCOMPARE(client.model->title(), QStringLiteral("Home"));
        QVERIFY(!client.model->isLoading());
        QVERIFY(!client.model->canGoBack());
        main->finishLoad(service.baseUrl(), QStringLiteral("Kov AI chat"));
        QCoreApplication::processEvents();
        QCOMPARE(client.model->currentURLString(), QStringLiteral("torvane://home"));
        QCOMPARE(client.model->title(), QStringLiteral("Home"));
        QVERIFY(!client.model->canGoBack());

        // Another session answer of the same account loads nothing more.
        client.model->refreshWorkspaceSession();
        QTRY_VERIFY(!client.model->isWorkspaceSessionRefreshInFlight());
        QCOMPARE(main->htmlLoads.size(), 1);
        QCOMPARE(main->forgets, 0);
        client.model->signOutWorkspace();
        QTRY_COMPARE(main->forgets, 1);
        QCOMPARE(main->htmlLoads.size(), 1);
        QCOMPARE(main->discards, 0);
        // Settling again loads nothing more.
        client.model->launchDidSettle();
        QTest::qWait(50);
        QCOMPARE(main->htmlLoads.size(), 1);
    }

    // A person who reaches for the menu before the session check has answered starts the main
    // view's renderer and the page's script at once: a signed-in answer then loads the page with
    // no further wait, the very page assembled on the spot; a signed-out answer, or one that
    // finds the service unavailable, loads nothing and lets the renderer go.
    void firstScreenInUseBeforeTheAnswerGetsThePageReady_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("signed in") << "signed in";
        QTest::newRow("signed out") << "signed out";
        QTest::newRow("unavailable") << "unavailable";
    }
    void firstScreenInUseBeforeTheAnswerGetsThePageReady()
    {
        QFETCH(QString, answer);
        const bool signedIn = answer == QLatin1String("signed in");
        Standin::Service service;
        const QString email = serveAda(service);
        QVERIFY(!email.isEmpty());
        TestSupport::StandinClient client(service);
        if (answer != QLatin1String("signed out"))
            client.storeSession(email);
        if (answer == QLatin1String("unavailable"))
            service.script("GET", SessionRules::sessionPath(),
                           Standin::ScriptedReply::json(503, R"({"error":"down"})"));
        client.build();
        DesktopBrowserModel &model = *client.model;
        auto *main = qobject_cast<FakeWebView *>(model.webView());
        QVERIFY(main);
        QVERIFY(model.isWorkspaceSessionRefreshInFlight());
        QCOMPARE(model.workspaceSessionState().kind(), WorkspaceSessionState::Checking);

        model.launchDidSettle();
        QCOMPARE(main->warmUps, 1);
        QVERIFY(main->htmlLoads.isEmpty());
        QTRY_VERIFY(!model.isWorkspaceSessionRefreshInFlight());
        if (!signedIn) {
            QTest::qWait(50);
            QVERIFY(main->htmlLoads.isEmpty());
            QCOMPARE(main->coolDowns, 1);
            QCOMPARE(model.workspaceSessionState().kind(),
                     answer == QLatin1String("unavailable") ? WorkspaceSessionState::Unavailable
                                                            : WorkspaceSessionState::SignedOut);
            return;
        }
        QTRY_COMPARE(main->htmlLoads.size(), 1);
        QCOMPARE(main->htmlLoads.first().first, ChatPage::html());
        QCOMPARE(main->htmlLoads.first().second, service.baseUrl());
        QCOMPARE(main->coolDowns, 0);
        QCOMPARE(model.activeRoute().kind(), TorvaneRoute::Home);
    }

    // The agent route shows the page loaded ahead only when it is still the chat page of the
    // same account, untouched since; otherwise it loads the page as it would have anyway.
    void agentRouteTakesThePreloadedPageOnlyUntouched_data()
    {
        QTest::addColumn<QString>("between");
        QTest::addColumn<bool>("taken");
        QTest::newRow("nothing") << "" << true;
        QTest::newRow("other native screens") << "screens" << true;
        QTest::newRow("the browser") << "browser" << true;
        QTest::newRow("the voice page") << "voice" << false;
        QTest::newRow("a hosted page") << "hosted" << false;
        QTest::newRow("a pack's workspace") << "pack" << false;
        QTest::newRow("the page failed") << "failed" << false;
        QTest::newRow("signed out and in again") << "sign-in again" << false;
        QTest::newRow("another account") << "other account" << false;
    }
    void agentRouteTakesThePreloadedPageOnlyUntouched()
    {
        QFETCH(QString, between);
        QFETCH(bool, taken);
        Standin::Service service;
        const QString ada = serveAda(service);
        QVERIFY(!ada.isEmpty());
        TestSupport::StandinClient client(service);
        client.storeSession(ada);
        QVERIFY(client.start(true));
        DesktopBrowserModel &model = *client.model;
        auto *main = qobject_cast<FakeWebView *>(model.webView());
        model.launchDidSettle();
        QTRY_COMPARE(main->htmlLoads.size(), 1);

        if (between == QLatin1String("screens")) {
            model.load(TorvaneRoute::connectors());
            model.load(TorvaneRoute::agentPacks());
            model.load(TorvaneRoute::home());
        } else if (between == QLatin1String("browser")) {
            model.load(TorvaneRoute::browserWorkspace());
        } else if (between == QLatin1String("voice")) {
            model.load(TorvaneRoute::voice());
        } else if (between == QLatin1String("hosted")) {
            model.load(QUrl(service.baseUrl().toString() + QStringLiteral("pricing.html")));
        } else if (between == QLatin1String("pack")) {
            const QList<AgentUseCasePack> packs = model.agentPackCatalog();
            const auto open = std::find_if(packs.begin(), packs.end(), [](const auto &p) { return !p.isRestricted(); });
            QVERIFY(open != packs.end());
            model.openPackWorkspace(*open, std::nullopt, std::nullopt);
            QCOMPARE(main->htmlLoads.size(), 2);
        } else if (between == QLatin1String("failed")) {
            main->failLoad(WebLoadError{service.baseUrl(), QStringLiteral("no"), -2, false});
        } else if (between == QLatin1String("sign-in again")) {
            model.signOutWorkspace();
            QTRY_VERIFY(!model.workspaceSessionState().isAuthenticated());
            QCOMPARE(main->forgets, 1);
            model.sessionCookieMirror()->storeCookies(
                {TestSupport::sessionCookie(service.startSession(ada), service.baseUrl().host())});
            model.refreshWorkspaceSession();
            QTRY_VERIFY(model.workspaceSessionState().isAuthenticated());
        } else if (between == QLatin1String("other account")) {
            const QString bob = QStringLiteral("bob@kov.test");
            service.addAccount(bob, QStringLiteral("pw"), QStringLiteral("Bob"));
            model.sessionCookieMirror()->storeCookies(
                {TestSupport::sessionCookie(service.startSession(bob), service.baseUrl().host())});
            model.refreshWorkspaceSession();
            QTRY_COMPARE(model.workspaceSessionState().identity().email, bob);
            QCOMPARE(main->forgets, 1);
        }
        const qsizetype before = main->htmlLoads.size();
        model.load(TorvaneRoute::agent());
        QVERIFY(model.isShowingDesktopChat());
        QCOMPARE(model.activeRoute().kind(), TorvaneRoute::Agent);
        QCOMPARE(main->htmlLoads.size(), before + (taken ? 0 : 1));
        QCOMPARE(model.currentURLString(), WorkspaceAddresses::productionAgentPage().toString(QUrl::FullyEncoded));
    }
};

KOV_TEST_MAIN(TestWebViewLifetime)
#include "tst_webviewlifetime.moc"
