#include "foundation/torvanesettings.h"
#include "host/desktopbrowsermodel.h"
#include "host/torvaneroute.h"
#include "host/webviewhandle.h"
#include "shell/rootcontroller.h"
#include "shell/shellcontext.h"
#include "standinservice.h"
#include "support/finders.h"
#include "support/testmain.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>

using namespace std::chrono_literals;

// A returning user's page starts loading while the first session check runs, the way the
// application starts; the check's answer alone decides whether the workspace shows.
class TestParallelLaunch : public QObject
{
    Q_OBJECT

    static void tearDown(QQmlApplicationEngine *engine)
    {
        ShellContext::instance()->releaseWebViews();
        delete engine;
        // A web view still starting up does so with its profile alive: the next case builds a
        // new context, and the engine's views would otherwise start against the one gone.
        QCoreApplication::sendPostedEvents();
        ShellContext::resetInstance();
    }

private Q_SLOTS:
    void cleanup()
    {
        qunsetenv("TORVANE_LOCAL_QA");
        qunsetenv("TORVANE_API_BASE_URL");
    }

    void sessionAnswerDecidesWhatShows_data()
    {
        QTest::addColumn<QByteArray>("session");
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("signed in") << QByteArray(
            R"({"authenticated":true,"user":{"id":"u1","name":"Ada","email":"ada@example.com"}})")
                                   << true;
        QTest::newRow("signed out") << QByteArray(R"({"authenticated":false})") << false;
    }

    void sessionAnswerDecidesWhatShows()
    {
        QFETCH(QByteArray, session);
        QFETCH(bool, signedIn);
        Standin::Service service;
        QVERIFY(service.listen() != 0);
        // Slow enough that the page and the window are well under way before the answer.
        service.script("GET", QStringLiteral("/api/auth/session"),
                       Standin::ScriptedReply::json(200, session).delayed(1500ms));
        qputenv("TORVANE_LOCAL_QA", "1");
        qputenv("TORVANE_API_BASE_URL", service.baseUrl().toString().toUtf8());
        TestSupport::freshSharedSettings(this);

        auto *engine = new QQmlApplicationEngine;
        ShellContext *shell = ShellContext::instance();
        DesktopBrowserModel *browser = shell->browser();
        browser->prepareWebViews(engine);
        browser->load(TorvaneRoute::agent());
        auto *main = qobject_cast<WebEngineViewHandle *>(browser->webView());
        QVERIFY(main);
        QPointer<QQuickItem> preloaded = main->item();
        QVERIFY(preloaded); // the page has started before the window exists

        QList<int> gates;
        connect(shell->root(), &RootController::gateChanged, this,
                [&gates, shell] { gates.append(int(shell->root()->gate())); });
        QList<bool> workspaceSeen;
        engine->load(QUrl(QStringLiteral("qrc:/qt-project.org/imports/Kov/Shell/Main.qml")));
        QCOMPARE(engine->rootObjects().size(), 1);
        auto *window = qobject_cast<QQuickWindow *>(engine->rootObjects().first());
        QVERIFY(window);
        // Every frame is checked: not one may show the workspace before the answer.
        connect(window, &QQuickWindow::afterAnimating, this, [&workspaceSeen, window, browser] {
            if (browser->workspaceSessionState().kind() != WorkspaceSessionState::Authenticated)
                workspaceSeen.append(window->findChild<QQuickItem *>(QStringLiteral("authenticated-workspace"))
                                     != nullptr);
        });
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(shell->root()->gate(), RootController::CheckingGate);
        QTRY_VERIFY_WITH_TIMEOUT(browser->workspaceSessionState().kind() != WorkspaceSessionState::Checking, 15000);

        QVERIFY(!workspaceSeen.isEmpty());
        QVERIFY(!workspaceSeen.contains(true));
        if (signedIn) {
            QTRY_VERIFY_WITH_TIMEOUT(window->findChild<QQuickItem *>(QStringLiteral("authenticated-workspace")), 15000);
            // The page loaded ahead is the one shown: not loaded a second time.
            QTRY_COMPARE_WITH_TIMEOUT(main->item() ? main->item()->window() : nullptr, window, 15000);
            QCOMPARE(main->item(), preloaded.data());
            QTRY_VERIFY_WITH_TIMEOUT(!main->isLoading(), 15000);
            QCOMPARE(gates, QList<int>{int(RootController::AuthenticatedGate)});
        } else {
            QVERIFY(!gates.contains(int(RootController::AuthenticatedGate)));
            QCOMPARE(shell->root()->gate(), RootController::SignedOutGate);
            QVERIFY(!window->findChild<QQuickItem *>(QStringLiteral("authenticated-workspace")));
            // The page and its renderer went; the gate is the sign-in form.
            QVERIFY(!preloaded);
            QVERIFY(!main->item());
            QTRY_VERIFY_WITH_TIMEOUT(window->findChild<QQuickItem *>(QStringLiteral("auth.view")), 15000);
        }

        tearDown(engine);
    }

    // A person who clicks a menu title while the launch is still under way gets that menu as
    // soon as the menus stand, and is at work from the click on: what waits for the launch to
    // settle need not wait for the menu to be built.
    void aTitleClickedBeforeTheMenusStandOpensItsMenu()
    {
        Standin::Service service;
        QVERIFY(service.listen() != 0);
        // Unanswered, the launch cannot settle while the person clicks.
        service.script("GET", QStringLiteral("/api/auth/session"),
                       Standin::ScriptedReply::json(200, R"({"authenticated":false})").delayed(3000ms));
        qputenv("TORVANE_LOCAL_QA", "1");
        qputenv("TORVANE_API_BASE_URL", service.baseUrl().toString().toUtf8());
        TestSupport::freshSharedSettings(this);

        auto *engine = new QQmlApplicationEngine;
        ShellContext *shell = ShellContext::instance();
        shell->browser()->prepareWebViews(engine);
        QSignalSpy inUse(shell->root(), &RootController::firstScreenInUse);
        engine->load(QUrl(QStringLiteral("qrc:/qt-project.org/imports/Kov/Shell/Main.qml")));
        auto *window = qobject_cast<QQuickWindow *>(engine->rootObjects().value(0));
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *menus = window->findChild<QObject *>(QStringLiteral("menuBarLoader"));
        QVERIFY(menus);
        QVERIFY(!menus->property("item").value<QObject *>());

        // The titles drawn with the first frame, before the bar stands.
        QQuickItem *title = TestSupport::visibleItem(window, QStringLiteral("menuBar.kovai"));
        QVERIFY(title);
        TestSupport::click(window, title);
        QCOMPARE(inUse.count(), 1);
        QVERIFY(!shell->root()->launchSettled());
        QObject *kovai = nullptr;
        QTRY_VERIFY((kovai = window->findChild<QObject *>(QStringLiteral("menu.kovai"))));
        QTRY_VERIFY(kovai->property("visible").toBool());
        QCOMPARE(shell->root()->gate(), RootController::CheckingGate);

        tearDown(engine);
    }
};

KOV_TEST_MAIN(TestParallelLaunch)
#include "tst_parallellaunch.moc"
