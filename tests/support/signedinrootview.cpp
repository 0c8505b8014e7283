#include "support/signedinrootview.h"

#include <QElapsedTimer>

#include "foundation/icons.h"
#include "foundation/torvanesettings.h"
#include "host/cookiemirror.h"
#include "host/desktopbrowsermodel.h"
#include "shell/shellcontext.h"
#include "studio/homedashboard.h"
#include "support/finders.h"
#include "support/standinclient.h"
#include "support/testmain.h"

#include <QDir>
#include <QNetworkCookie>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>

SignedInRootViewTest::SignedInRootViewTest(const QString &screenshotPrefix)
    : m_screenshotPrefix(screenshotPrefix)
{
}

void SignedInRootViewTest::startSignedIn()
{
    Icons::installTheme();
    QVERIFY(m_service.listen() != 0);
    m_service.addAccount(QStringLiteral("ada@example.com"), QStringLiteral("correct horse battery"),
                         QStringLiteral("Ada Lovelace"));
    qputenv("TORVANE_API_BASE_URL", m_service.baseUrl().toString().toUtf8());
    m_settings = TestSupport::freshSharedSettings(this);
    HomeDashboard::setDefaultClock([] { return QDateTime(QDate(2026, 3, 2), QTime(9, 30)); });
    // A returning user: the session cookie of an earlier sign-in is in the client's store
    // before the first session check reads it.
    const QString token = m_service.startSession(QStringLiteral("ada@example.com"));
    const QNetworkCookie cookie = TestSupport::sessionCookie(token, m_service.baseUrl().host());
    QVERIFY(browser()->sessionCookieMirror());
    browser()->sessionCookieMirror()->storeCookies({cookie});
    m_engine = new QQmlApplicationEngine(this);
    m_engine->load(QUrl(QStringLiteral("qrc:/qt-project.org/imports/Kov/Shell/Main.qml")));
    QCOMPARE(m_engine->rootObjects().size(), 1);
    m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
    QVERIFY(m_window);
    m_window->resize(1366, 768);
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QVERIFY(TestSupport::waitForMainWindowViews(m_window));
    QTRY_VERIFY_WITH_TIMEOUT(browser()->workspaceSessionState().isAuthenticated(), 15000);
}

void SignedInRootViewTest::stop()
{
    delete m_engine;
    m_engine = nullptr;
    HomeDashboard::setDefaultClock({});
}

DesktopBrowserModel *SignedInRootViewTest::browser() const
{
    return ShellContext::instance()->browser();
}

QQuickItem *SignedInRootViewTest::visibleItem(const QString &name) const
{
    return TestSupport::visibleItem(m_window, name);
}

QString SignedInRootViewTest::textOf(const QString &name) const
{
    return TestSupport::textOf(m_window, name);
}

void SignedInRootViewTest::click(QQuickItem *item)
{
    TestSupport::click(m_window, item);
}

void SignedInRootViewTest::clickNamed(const QString &name)
{
    // On a loaded machine a row can be found before its list has laid it out, and a click at
    // its first place lands on another row: click once it has kept its place for a while.
    QQuickItem *item = nullptr;
    QPointF place(qQNaN(), qQNaN());
    QElapsedTimer kept;
    const bool settled = QTest::qWaitFor(
        [&] {
            item = visibleItem(name);
            if (!item || item->width() <= 0 || item->height() <= 0) {
                place = QPointF(qQNaN(), qQNaN());
                return false;
            }
            const QPointF now = item->mapToScene(QPointF(0, 0));
            if (now != place) {
                place = now;
                kept.start();
                return false;
            }
            return kept.elapsed() >= 60;
        },
        10000);
    QVERIFY2(settled, qPrintable(name));
    click(item);
}

QQuickItem *SignedInRootViewTest::menuRow(const QString &menuName, const QString &rowName) const
{
    return TestSupport::menuRow(m_window, menuName, rowName);
}

void SignedInRootViewTest::typeText(const QString &text)
{
    TestSupport::typeText(m_window, text);
}

void SignedInRootViewTest::screenshot(const QString &name)
{
    TestSupport::screenshot(m_window, QStringLiteral("%1-%2").arg(m_screenshotPrefix, name));
}
