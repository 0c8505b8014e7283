#include "foundation/icons.h"
#include "foundation/torvanesettings.h"
#include "host/cookiemirror.h"
#include "host/desktopbrowsermodel.h"
#include "shell/shellcontext.h"
#include "standinservice.h"
#include "packs/packrules.h"
#include "studio/homedashboard.h"
#include "support/testmain.h"

#include <QCoreApplication>
#include <QDir>
#include <QNetworkCookie>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>

// The pack screens in the real root view, offscreen, against the loopback stand-in (which
// serves a pack manifest): browsing, activating and opening packs, a pack workspace, and the
// skills library. Pictures land beside the test binary.
class TestPackScreens : public QObject
{
    Q_OBJECT

    Standin::Service m_service;
    QQmlApplicationEngine *m_engine = nullptr;
    QQuickWindow *m_window = nullptr;
    TorvaneSettings *m_settings = nullptr;

    DesktopBrowserModel *browser() const { return ShellContext::instance()->browser(); }

    // Walks the visual tree: repeated rows belong to their column only as visual children.
    static QQuickItem *findVisible(QQuickItem *item, const QString &name)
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

    QQuickItem *visibleItem(const QString &name) const
    {
        // The overlay of popups and menus is a child of the content item too.
        return findVisible(m_window->contentItem(), name);
    }

    QString textOf(const QString &name) const
    {
        QQuickItem *item = visibleItem(name);
        return item ? item->property("text").toString() : QStringLiteral("<missing %1>").arg(name);
    }

    void click(QQuickItem *item)
    {
        QVERIFY(item);
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    }

    void clickNamed(const QString &name)
    {
        QQuickItem *item = nullptr;
        QTRY_VERIFY2((item = visibleItem(name)) != nullptr, qPrintable(name));
        click(item);
    }

    // A row of an open menu: menus hold their rows outside the window's object tree.
    QQuickItem *menuRow(const QString &menuName, const QString &rowName) const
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

    void typeText(const QString &text)
    {
        for (const QChar c : text)
            QTest::keyClick(m_window, c.toLatin1());
    }

    void screenshot(const QString &name)
    {
        QTest::qWait(150);
        const QImage image = m_window->grabWindow();
        QVERIFY(!image.isNull());
        const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("packs-%1.png").arg(name));
        QVERIFY(image.save(path));
    }

private Q_SLOTS:
    void initTestCase()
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
        m_engine->load(QUrl(QStringLiteral("qrc:/Kov/shell/Main.qml")));
        QCOMPARE(m_engine->rootObjects().size(), 1);
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
        QVERIFY(m_window);
        m_window->resize(1366, 768);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        QTRY_VERIFY_WITH_TIMEOUT(browser()->workspaceSessionState().isAuthenticated(), 15000);
    }

    void cleanupTestCase()
    {
        delete m_engine;
        m_engine = nullptr;
        HomeDashboard::setDefaultClock({});
    }

    void packsBrowserListsActivatesAndRefuses()
    {
        QTRY_VERIFY(visibleItem(QStringLiteral("StudioWorkspaceView")));
        // The served catalog arrived with the account.
        QTRY_COMPARE(browser()->agentPackCatalogVersion(), QStringLiteral("standin-2026.12"));
        browser()->load(TorvaneRoute::agentPacks());
        QTRY_VERIFY(visibleItem(QStringLiteral("agent-packs-view")));
        // The stored default names no pack; the first business pack is shown.
        QCOMPARE(m_settings->stringValue(QStringLiteral("torvane.desktop.selectedAgentPack")),
                 QStringLiteral("business-commerce"));
        QCOMPARE(textOf(QStringLiteral("packs.detailTitle")), QStringLiteral("Commerce pack"));
        QTRY_VERIFY(visibleItem(QStringLiteral("packs.row.business-local-services")));
        QVERIFY(!visibleItem(QStringLiteral("packs.activeShortcut")));

        clickNamed(QStringLiteral("packs.activate"));
        QTRY_COMPARE(textOf(QStringLiteral("packs.status")),
                     QStringLiteral("Commerce Workspace is ready with 3 focused helpers."));
        QCOMPARE(m_settings->stringValue(QStringLiteral("torvane.desktop.customSubagentTitles")),
                 QStringLiteral("Catalog\nOrders\nCustomer Care"));
        QTRY_VERIFY(visibleItem(QStringLiteral("packs.activeShortcut")));
        screenshot(QStringLiteral("browser"));

        // The restricted pack can be read but not opened.
        clickNamed(QStringLiteral("packs.row.business-healthcare"));
        QTRY_COMPARE(textOf(QStringLiteral("packs.detailTitle")), QStringLiteral("Healthcare Administration pack"));
        QCOMPARE(textOf(QStringLiteral("packs.open")), QStringLiteral("Coming soon"));
        QVERIFY(!visibleItem(QStringLiteral("packs.open"))->isEnabled());
        QVERIFY(!visibleItem(QStringLiteral("packs.status")));
        browser()->openPackWorkspace(*AgentPackCatalog::pack(QStringLiteral("business-healthcare")), std::nullopt,
                                     std::nullopt);
        QTRY_VERIFY(visibleItem(QStringLiteral("packs.notice")));

        clickNamed(QStringLiteral("packs.audience.personal"));
        QTRY_VERIFY(visibleItem(QStringLiteral("packs.empty")));
        clickNamed(QStringLiteral("packs.audience.business"));
        QTRY_COMPARE(textOf(QStringLiteral("packs.detailTitle")), QStringLiteral("Commerce pack"));
    }

    void skillsLibrarySearchesAndHandsOver()
    {
        browser()->load(TorvaneRoute::skills());
        QTRY_VERIFY(visibleItem(QStringLiteral("skills-view")));
        QTRY_VERIFY(visibleItem(QStringLiteral("skills.card.workflow-router")));
        clickNamed(QStringLiteral("skills.search"));
        typeText(QStringLiteral("gmail"));
        QTRY_VERIFY(!visibleItem(QStringLiteral("skills.card.workflow-router")));
        QTRY_VERIFY(visibleItem(QStringLiteral("skills.card.support-triage")));
        screenshot(QStringLiteral("skills"));
        clickNamed(QStringLiteral("skills.use.launch-review"));
        QTRY_COMPARE(browser()->activeRoute(), TorvaneRoute::agent());
    }
    void packWorkspaceFramesTheChatPage()
    {
        browser()->setAccountActionError(QString());
        browser()->load(TorvaneRoute::agentPacks());
        clickNamed(QStringLiteral("packs.open"));
        QTRY_VERIFY(visibleItem(QStringLiteral("agent-pack-workspace-view")));
        QCOMPARE(browser()->activeRoute(), TorvaneRoute::packWorkspace(QStringLiteral("business-commerce")));
        QCOMPARE(textOf(QStringLiteral("packWorkspace.title")), QStringLiteral("Commerce Workspace"));
        QCOMPARE(textOf(QStringLiteral("packWorkspace.team")), QStringLiteral("4 active agents"));
        QCOMPARE(textOf(QStringLiteral("route.title")), QStringLiteral("Commerce Workspace"));

        clickNamed(QStringLiteral("packWorkspace.agent.commerce-orders"));
        QTRY_COMPARE(browser()->selectedPackHelperID(), std::optional<QString>(QStringLiteral("commerce-orders")));
        clickNamed(QStringLiteral("packWorkspace.workflow.commerce-launch"));
        QTRY_COMPARE(browser()->selectedPackWorkflowID(), std::optional<QString>(QStringLiteral("commerce-launch")));
        screenshot(QStringLiteral("workspace"));

        // A pack only the service knows opens its own workspace, named like any other.
        browser()->load(TorvaneRoute::packWorkspace(QStringLiteral("business-bakery")));
        QTRY_COMPARE(textOf(QStringLiteral("packWorkspace.title")), QStringLiteral("Bakery Workspace"));
        QCOMPARE(textOf(QStringLiteral("route.title")), QStringLiteral("Bakery Workspace"));
        // No page load may still be under way when the window's engine goes.
        QTRY_VERIFY_WITH_TIMEOUT(!browser()->webView()->isLoading(), 20000);
    }

};

KOV_TEST_MAIN(TestPackScreens)
#include "tst_packscreens.moc"
