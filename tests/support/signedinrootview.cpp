#include "support/signedinrootview.h"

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
{ }

void SignedInRootViewTest::startSignedIn(bool prepareWebViews)
{
    Icons::installTheme();
    QVERIFY(m_service.listen() != 0);
    m_service.addAccount(QStringLiteral("ada@example.com"), QStringLiteral("correct horse battery"),
                         QStringLiteral("Ada Lovelace"));
    qputenv("TORVANE_API_BASE_URL", m_service.baseUrl().toString().toUtf8());
    m_settings = TestSupport::freshSharedSettings(this);
    // Local time is pinned to 2 March 2026, 09:30, so that what the dashboard derives from its
    // clock does not vary between runs.
    HomeDashboard::setDefaultClock([] { return QDateTime(QDate(2026, 3, 2), QTime(9, 30)); });
    // A returning user: the session cookie of an earlier sign-in is in the client's store
    // before the first session check reads it.
    const QString token = m_service.startSession(QStringLiteral("ada@example.com"));
    const QNetworkCookie cookie = TestSupport::sessionCookie(token, m_service.baseUrl().host());
    QVERIFY(browser()->sessionCookieMirror());
    browser()->sessionCookieMirror()->storeCookies({cookie});
    modelCreated();
    m_engine = new QQmlApplicationEngine(this);
    if (prepareWebViews)
        browser()->prepareWebViews(m_engine);
    m_engine->load(QUrl(QStringLiteral("qrc:/qt-project.org/imports/Kov/Shell/Main.qml")));
    // load() returns nothing: a QML file that fails to load shows only as an empty list of root
    // objects.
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
    // The root window ends with its engine, so no helper that uses m_window may run after this.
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
    // The lookup goes in as a function, so that it can be repeated while the view changes; a null
    // result fails here, by name, before the click.
    QQuickItem *item = TestSupport::settledItem([&] { return visibleItem(name); });
    QVERIFY2(item, qPrintable(name));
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
    // A prefix "home" and a name "menu" give "home-menu".
    TestSupport::screenshot(m_window, QStringLiteral("%1-%2").arg(m_screenshotPrefix, name));
}
