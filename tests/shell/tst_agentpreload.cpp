#include "host/desktopbrowsermodel.h"
#include "host/torvaneroute.h"
#include "host/webviewhandle.h"
#include "support/realengine.h"
#include "support/signedinrootview.h"
#include "support/testmain.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>

// A returning person's launch loads the account's chat page into the main view behind the
// home screen. Home shows nothing of it, the hidden page sleeps, and New Chat from home shows
// that same page and starts one thread in it.
class TestAgentPreload : public SignedInRootViewTest
{
    Q_OBJECT

public:
    TestAgentPreload()
        : SignedInRootViewTest(QStringLiteral("agentpreload"))
    { }

protected:
    // What the model published, every time it published anything of the navigation state,
    // while the home route was active.
    QStringList m_publishedOnHome;

    void modelCreated() override
    {
        DesktopBrowserModel *model = browser();
        auto record = [this, model] {
            if (model->activeRoute().kind() != TorvaneRoute::Home)
                return;
            m_publishedOnHome.append(QStringLiteral("%1|%2|loading=%3|back=%4|forward=%5")
                                         .arg(model->currentURLString(), model->title())
                                         .arg(model->isLoading())
                                         .arg(model->canGoBack())
                                         .arg(model->canGoForward()));
        };
        connect(model, &DesktopBrowserModel::currentURLStringChanged, this, record);
        connect(model, &DesktopBrowserModel::titleChanged, this, record);
        connect(model, &DesktopBrowserModel::isLoadingChanged, this, record);
        connect(model, &DesktopBrowserModel::canGoBackChanged, this, record);
        connect(model, &DesktopBrowserModel::canGoForwardChanged, this, record);
    }

    WebEngineViewHandle *mainView() const { return qobject_cast<WebEngineViewHandle *>(browser()->webView()); }

    qsizetype stateRequests() const
    {
        qsizetype count = 0;
        for (const auto &request : m_service.requests())
            count += request.path == QLatin1String("/api/agent/state") ? 1 : 0;
        return count;
    }

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("TORVANE_LOCAL_QA", "1");
        startSignedIn(true);
    }
    void cleanupTestCase() { stop(); }

    void homeShowsNothingOfTheHiddenPage()
    {
        QTRY_VERIFY(visibleItem(QStringLiteral("home-view")));
        WebEngineViewHandle *main = mainView();
        QVERIFY(main);
        // The chat page loads off screen, into the one main view.
        QTRY_VERIFY_WITH_TIMEOUT(main->item(), 15000);
        QQuickItem *view = main->item();
        QVERIFY(!view->window());
        QTRY_VERIFY_WITH_TIMEOUT(!main->isLoading() && view->property("loadProgress").toInt() == 100, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(
            TestSupport::evaluate(main,
                                  QStringLiteral("String(document.body.textContent.indexOf('ada@example.com') >= 0)")),
            QStringLiteral("true"), 20000);

        // Asleep: hidden, with no periodic reload armed.
        QCOMPARE(TestSupport::evaluate(main, QStringLiteral("document.visibilityState")), QStringLiteral("hidden"));
        QCOMPARE(TestSupport::evaluate(main, QStringLiteral("String(window.torvaneChatPageDebug.refreshArmed())")),
                 QStringLiteral("false"));

        // Home published its own state only, through the whole load.
        QCOMPARE(browser()->activeRoute().kind(), TorvaneRoute::Home);
        QCOMPARE(browser()->currentURLString(), QStringLiteral("torvane://home"));
        QCOMPARE(browser()->title(), QStringLiteral("Home"));
        QVERIFY(!browser()->isLoading());
        QVERIFY(!browser()->canGoBack());
        QVERIFY(!browser()->isShowingDesktopChat());
        for (const QString &published : std::as_const(m_publishedOnHome))
            QCOMPARE(published, QStringLiteral("torvane://home|Home|loading=0|back=0|forward=0"));
        QVERIFY(!visibleItem(QStringLiteral("route.agent")));
    }

    void newChatShowsThePageAndStartsOneThread()
    {
        WebEngineViewHandle *main = mainView();
        QPointer<QQuickItem> view = main->item();
        QVERIFY(view);
        // Counts the page's own new-thread hook; a reload of the page would lose the count.
        QCOMPARE(TestSupport::evaluate(main, QStringLiteral(R"((function() {
            const hook = window.torvaneDesktopNewThread;
            window.kovNewThreads = 0;
            window.torvaneDesktopNewThread = function() { window.kovNewThreads += 1; return hook.apply(this, arguments); };
            return typeof hook;
        })())")),
                 QStringLiteral("function"));
        // Long hidden: its periodic reload fell due meanwhile.
        TestSupport::evaluate(main, QStringLiteral("window.torvaneChatPageDebug.backdateRefresh(20000), 'ok'"));
        const qsizetype requestsBefore = stateRequests();
        QSignalSpy loads(view.data(), SIGNAL(loadingChanged(QWebEngineLoadingInfo)));

        m_window->requestActivate();
        QTest::keyClick(m_window, Qt::Key_N, Qt::ControlModifier);
        QTRY_COMPARE(browser()->activeRoute().kind(), TorvaneRoute::Agent);
        QVERIFY(browser()->isShowingDesktopChat());
        QTRY_VERIFY(visibleItem(QStringLiteral("route.agent")));
        QTRY_COMPARE(main->item() ? main->item()->window() : nullptr, m_window);
        QCOMPARE(main->item(), view.data());

        QTRY_COMPARE_WITH_TIMEOUT(TestSupport::evaluate(main, QStringLiteral("String(window.kovNewThreads)")),
                                  QStringLiteral("1"), 5000);
        // Shown: awake, and the reload that fell due while hidden ran.
        QCOMPARE(TestSupport::evaluate(main, QStringLiteral("document.visibilityState")), QStringLiteral("visible"));
        QCOMPARE(TestSupport::evaluate(main, QStringLiteral("String(window.torvaneChatPageDebug.refreshArmed())")),
                 QStringLiteral("true"));
        QTRY_VERIFY(stateRequests() > requestsBefore);
        QCOMPARE(browser()->currentURLString(), WorkspaceAddresses::productionAgentPage().toString(QUrl::FullyEncoded));
        QCOMPARE(browser()->title(), QStringLiteral("Kov AI"));
        QVERIFY(!browser()->isLoading());

        // Once, and without loading the page again.
        QTest::qWait(1500);
        QCOMPARE(TestSupport::evaluate(main, QStringLiteral("String(window.kovNewThreads)")), QStringLiteral("1"));
        QCOMPARE(loads.size(), 0);
        screenshot(QStringLiteral("newchat"));
    }
};

KOV_TEST_MAIN(TestAgentPreload)
#include "tst_agentpreload.moc"
