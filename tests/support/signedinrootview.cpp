#include "support/signedinrootview.h"

#include "foundation/icons.h"
#include "foundation/torvanesettings.h"
#include "host/cookiemirror.h"
#include "host/desktopbrowsermodel.h"
#include "shell/shellcontext.h"
#include "studio/homedashboard.h"
#include "support/testmain.h"

#include <QDir>
#include <QNetworkCookie>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>

namespace {

// Walks the visual tree: repeated rows belong to their column only as visual children.
QQuickItem *findVisible(QQuickItem *item, const QString &name)
{
    if (!item || !item->isVisible())
        return nullptr;
    if (item->objectName() == name && item->width() > 0)
        return item;
    const auto children = item->childItems();
    for (QQuickItem *child : children) {
        if (QQuickItem *found = findVisible(child, name))
            return found;
    }
    return nullptr;
}

} // namespace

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
    QNetworkCookie cookie(QByteArray(Standin::Service::SessionCookieName),
                          m_service.startSession(QStringLiteral("ada@example.com")).toUtf8());
    cookie.setDomain(m_service.baseUrl().host());
    cookie.setPath(QStringLiteral("/"));
    cookie.setExpirationDate(QDateTime::currentDateTimeUtc().addDays(30));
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
    // The overlay of popups and menus is a child of the content item too.
    return findVisible(m_window->contentItem(), name);
}

QString SignedInRootViewTest::textOf(const QString &name) const
{
    QQuickItem *item = visibleItem(name);
    return item ? item->property("text").toString() : QStringLiteral("<missing %1>").arg(name);
}

void SignedInRootViewTest::click(QQuickItem *item)
{
    QVERIFY(item);
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

void SignedInRootViewTest::clickNamed(const QString &name)
{
    QQuickItem *item = nullptr;
    QTRY_VERIFY2((item = visibleItem(name)) != nullptr, qPrintable(name));
    click(item);
}

// Menus hold their rows outside the window's object tree.
QQuickItem *SignedInRootViewTest::menuRow(const QString &menuName, const QString &rowName) const
{
    QObject *menu = m_window->findChild<QObject *>(menuName);
    if (!menu)
        return nullptr;
    const int count = menu->property("count").toInt();
    for (int i = 0; i < count; ++i) {
        QQuickItem *item = nullptr;
        QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, i));
        if (item && item->objectName() == rowName)
            return item;
    }
    return nullptr;
}

void SignedInRootViewTest::typeText(const QString &text)
{
    for (const QChar c : text)
        QTest::keyClick(m_window, c.toLatin1());
}

void SignedInRootViewTest::screenshot(const QString &name)
{
    QTest::qWait(150);
    const QImage image = m_window->grabWindow();
    QVERIFY(!image.isNull());
    const QString path = QDir(QCoreApplication::applicationDirPath())
                             .filePath(QStringLiteral("%1-%2.png").arg(m_screenshotPrefix, name));
    QVERIFY(image.save(path));
}
