#include "foundation/icons.h"
#include "foundation/torvanesettings.h"
#include "host/cookiemirror.h"
#include "host/desktopbrowsermodel.h"
#include "shell/shellcontext.h"
#include "standinservice.h"
#include "studio/homedashboard.h"
#include "support/testmain.h"

#include <QCoreApplication>
#include <QDir>
#include <QNetworkCookie>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>

// The signed-in Studio surface in the real root view, offscreen, against the loopback
// stand-in of the service: where a person lands, and every destination reached by mouse.
// Pictures of each theme land beside the test binary.
class TestStudioSurface : public QObject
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
        const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("studio-%1.png").arg(name));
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

    void signedInPersonLandsOnTheHomeDashboard()
    {
        QTRY_VERIFY(visibleItem(QStringLiteral("StudioWorkspaceView")));
        QTRY_VERIFY(visibleItem(QStringLiteral("home-view")));
        QCOMPARE(browser()->activeRoute(), TorvaneRoute::home());
        QCOMPARE(textOf(QStringLiteral("home.greeting")), QStringLiteral("Good morning, Ada."));
        QCOMPARE(textOf(QStringLiteral("route.title")), QStringLiteral("Home"));
        QCOMPARE(textOf(QStringLiteral("header.statusLabel")), QStringLiteral("READY"));
        QCOMPARE(textOf(QStringLiteral("account.name")), QStringLiteral("Ada Lovelace"));
        QVERIFY(visibleItem(QStringLiteral("home.activityEmpty")));
        QVERIFY(!visibleItem(QStringLiteral("home.continue")));
        // Home shows neither the page controls nor the inspector.
        QVERIFY(!visibleItem(QStringLiteral("header.openIn")));
        QVERIFY(!visibleItem(QStringLiteral("workspace-inspector")));
        QVERIFY(visibleItem(QStringLiteral("header.workspaceMenu")));
        screenshot(QStringLiteral("home"));
    }

    void everyDestinationIsReachedFromTheSidebar_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("title");
        QTest::newRow("Agent") << "Agent" << int(TorvaneRoute::Agent) << "Kov AI Agent";
        QTest::newRow("Messaging") << "Messaging" << int(TorvaneRoute::Messaging) << "Messaging";
        QTest::newRow("Connectors") << "Connectors" << int(TorvaneRoute::Connectors) << "Connectors";
        QTest::newRow("Skills") << "Skills" << int(TorvaneRoute::Skills) << "Skills";
        QTest::newRow("Browser") << "Browser" << int(TorvaneRoute::BrowserWorkspace) << "Browser";
        QTest::newRow("Voice") << "Voice" << int(TorvaneRoute::Voice) << "Voice";
        QTest::newRow("Billing") << "Billing" << int(TorvaneRoute::Pricing) << "Billing";
        QTest::newRow("Support") << "Support" << int(TorvaneRoute::Support) << "Support";
        QTest::newRow("Home") << "Home" << int(TorvaneRoute::Home) << "Home";
    }

    void everyDestinationIsReachedFromTheSidebar()
    {
        QFETCH(QString, row);
        QFETCH(int, kind);
        QFETCH(QString, title);
        clickNamed(QStringLiteral("sidebar.item.") + row);
        QTRY_COMPARE(int(browser()->activeRoute().kind()), kind);
        QTRY_COMPARE(textOf(QStringLiteral("route.title")), title);
        QQuickItem *selected = visibleItem(QStringLiteral("sidebar.item.") + row);
        QVERIFY(selected);
        QVERIFY(selected->property("selected").toBool());
    }

    void searchFiltersTheSidebarByKeyboard()
    {
        clickNamed(QStringLiteral("sidebar.searchToggle"));
        QTRY_VERIFY(visibleItem(QStringLiteral("sidebar.search")));
        QTRY_VERIFY(visibleItem(QStringLiteral("sidebar.search"))->hasActiveFocus());
        typeText(QStringLiteral("bill"));
        QTRY_VERIFY(!visibleItem(QStringLiteral("sidebar.item.Home")));
        QVERIFY(visibleItem(QStringLiteral("sidebar.item.Billing")));
        screenshot(QStringLiteral("search"));
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!visibleItem(QStringLiteral("sidebar.search")));
        QTRY_VERIFY(visibleItem(QStringLiteral("sidebar.item.Home")));
    }

    void modelPickerOnTheAgentRoute()
    {
        clickNamed(QStringLiteral("sidebar.item.Agent"));
        QTRY_COMPARE(browser()->activeRoute(), TorvaneRoute::agent());
        clickNamed(QStringLiteral("model-provider-picker"));
        QTRY_VERIFY(m_window->findChild<QObject *>(QStringLiteral("model-provider-menu"))->property("opened").toBool());
        QQuickItem *row = menuRow(QStringLiteral("model-provider-menu"), QStringLiteral("model-provider.anthropic"));
        QVERIFY(row);
        QCOMPARE(row->property("text").toString(), QStringLiteral("Fable 5 · Anthropic"));
        screenshot(QStringLiteral("model-menu"));
        click(row);
        QTRY_COMPARE(browser()->selectedModelProvider(), TorvaneModelProvider(TorvaneModelProvider::Anthropic));
        QCOMPARE(m_settings->modelProvider(), QStringLiteral("anthropic"));
        QTRY_COMPARE(textOf(QStringLiteral("model-provider-picker.label")), QStringLiteral("Fable 5"));
        // 1366 wide leaves room for the inspector beside the chat.
        QTRY_VERIFY(visibleItem(QStringLiteral("workspace-inspector")));
        QCOMPARE(visibleItem(QStringLiteral("inspector.model"))->property("value").toString(), QStringLiteral("Fable 5"));
        QVERIFY(visibleItem(QStringLiteral("header.openIn")));
        screenshot(QStringLiteral("agent"));
        clickNamed(QStringLiteral("inspector.close"));
        QTRY_VERIFY(!visibleItem(QStringLiteral("workspace-inspector")));
        QVERIFY(!m_settings->showInspector());
        clickNamed(QStringLiteral("header.inspectorToggle"));
        QTRY_VERIFY(visibleItem(QStringLiteral("workspace-inspector")));
    }

    void agentCreatorByKeyboard()
    {
        browser()->loadRoute(TorvaneRoute::Home);
        clickNamed(QStringLiteral("agentTeam.creatorToggle"));
        QTRY_VERIFY(visibleItem(QStringLiteral("agentTeam.draft")));
        QTRY_VERIFY(visibleItem(QStringLiteral("agentTeam.draft"))->hasActiveFocus());
        typeText(QStringLiteral(" Growth Lead "));
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_VERIFY(!visibleItem(QStringLiteral("agentTeam.draft")));
        QCOMPARE(m_settings->customSubagentTitles(), QStringLiteral("Growth Lead"));
        QQuickItem *chip = nullptr;
        QTRY_VERIFY((chip = visibleItem(QStringLiteral("agent.Growth Lead"))) != nullptr);
        QCOMPARE(chip->findChild<QQuickItem *>(QStringLiteral("code"))->property("text").toString(), QStringLiteral("GL"));
        QVERIFY(chip->property("selected").toBool());
        // Handing the chat to the new agent opened the agent route.
        QTRY_COMPARE(browser()->activeRoute(), TorvaneRoute::agent());
        // Still waiting for the chat page, or already placed in its composer.
        if (browser()->pendingAgentPrompt())
            QCOMPARE(browser()->pendingAgentPrompt()->subagent().value_or(QString()), QStringLiteral("Growth Lead"));
    }

    void sidebarToggleHidesAndRestoresTheColumn()
    {
        clickNamed(QStringLiteral("header.sidebarToggle"));
        QTRY_VERIFY(!visibleItem(QStringLiteral("studio-sidebar")));
        QVERIFY(!m_settings->sidebarVisible());
        clickNamed(QStringLiteral("header.sidebarToggle"));
        QTRY_VERIFY(visibleItem(QStringLiteral("studio-sidebar")));
    }

    void everyStudioThemeRenders_data()
    {
        QTest::addColumn<QString>("theme");
        for (const char *theme : {"studio", "washi-ember", "cinematic", "tea-house-sand", "quiet-aperture"})
            QTest::newRow(theme) << QString::fromLatin1(theme);
    }

    void everyStudioThemeRenders()
    {
        QFETCH(QString, theme);
        // As the theme picker does: through the preferences, which the account keeps too.
        browser()->updateDesktopPreferences([&](DesktopAccountPreferences &p) { p.interfaceStyle = theme; });
        browser()->loadRoute(TorvaneRoute::Home);
        QTRY_VERIFY(visibleItem(QStringLiteral("home-view")));
        QTRY_COMPARE(m_settings->interfaceStyle(), theme);
        QCOMPARE(textOf(QStringLiteral("route.title")), QStringLiteral("Home"));
        // Flat chrome draws no chip dot.
        QTRY_COMPARE(visibleItem(QStringLiteral("header.statusDot")) == nullptr, theme == QLatin1String("quiet-aperture"));
        screenshot(QStringLiteral("home-") + theme);
        browser()->loadRoute(TorvaneRoute::Agent);
        QTRY_VERIFY(visibleItem(QStringLiteral("workspace-inspector")));
        QTest::qWait(300);
        QCOMPARE(m_settings->interfaceStyle(), theme);
        screenshot(QStringLiteral("agent-") + theme);
    }
};

KOV_TEST_MAIN(TestStudioSurface)
#include "tst_studiosurface.moc"
