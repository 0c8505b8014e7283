#include "host/desktopbrowsermodel.h"
#include "host/torvaneroute.h"
#include "host/webviewhandle.h"
#include "support/realengine.h"
#include "support/signedinrootview.h"
#include "support/testmain.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>

// A returning person opens the agent workspace through the menu bar of the real root view, by
// mouse, against the loopback stand-in: the chat page the launch loaded behind home shows at
// once, in the one main view, placed in the window, with the signed-in account.
class TestAgentThroughMenu : public SignedInRootViewTest
{
    Q_OBJECT

public:
    TestAgentThroughMenu()
        : SignedInRootViewTest(QStringLiteral("agentmenu"))
    { }

    // The menu row built for an action.
    QQuickItem *rowFor(QObject *action) const
    {
        const auto items = m_window->findChildren<QQuickItem *>();
        for (QQuickItem *item : items) {
            if (item->property("action").value<QObject *>() == action)
                return item;
        }
        return nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The stand-in is the workspace, as in a local QA run.
        qputenv("TORVANE_LOCAL_QA", "1");
        startSignedIn(true);
    }
    void cleanupTestCase() { stop(); }

    void menuOpensTheAgentPageOnce()
    {
        QTRY_VERIFY(visibleItem(QStringLiteral("home-view")));
        auto *main = qobject_cast<WebEngineViewHandle *>(browser()->webView());
        QVERIFY(main);
        // The launch loaded the account's chat page behind home, off screen: the menu shows
        // that page in that view, and nothing loads it again.
        QTRY_VERIFY_WITH_TIMEOUT(
            main->item() && !main->isLoading() && main->item()->property("loadProgress").toInt() == 100, 20000);
        QPointer<QQuickItem> before = main->item();
        QVERIFY(before->window() != m_window);
        QSignalSpy loads(before.data(), SIGNAL(loadingChanged(QWebEngineLoadingInfo)));

        clickNamed(QStringLiteral("menuBar.kovai"));
        QObject *kovai = nullptr;
        QTRY_VERIFY((kovai = m_window->findChild<QObject *>(QStringLiteral("menu.kovai"))));
        QTRY_VERIFY(kovai->property("visible").toBool());
        QObject *openAgent = m_window->findChild<QObject *>(QStringLiteral("menu.openAgent"));
        QVERIFY(openAgent);
        QQuickItem *row = nullptr;
        QTRY_VERIFY((row = rowFor(openAgent)) && row->isVisible() && row->width() > 0);
        click(row);
        QTRY_COMPARE(browser()->activeRoute().kind(), TorvaneRoute::Agent);

        QTRY_VERIFY_WITH_TIMEOUT(main->item() && main->item()->window() == m_window, 15000);
        QQuickItem *view = main->item();
        QCOMPARE(view, before.data());
        QTRY_VERIFY_WITH_TIMEOUT(!main->isLoading() && view->property("loadProgress").toInt() == 100, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(
            TestSupport::evaluate(main,
                                  QStringLiteral("String(document.body.textContent.indexOf('ada@example.com') >= 0)")),
            QStringLiteral("true"), 20000);
        QCOMPARE(TestSupport::evaluate(main, QStringLiteral("document.visibilityState")), QStringLiteral("visible"));
        // Nothing loads it a second time.
        QTest::qWait(1000);
        QVERIFY2(loads.isEmpty(), "the chat page loaded again");
        QVERIFY(!main->isLoading());
        screenshot(QStringLiteral("agent"));
    }
};

KOV_TEST_MAIN(TestAgentThroughMenu)
#include "tst_agentthroughmenu.moc"
