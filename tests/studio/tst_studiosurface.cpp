#include "foundation/torvanesettings.h"
#include "host/desktopbrowsermodel.h"
#include "shell/rootcontroller.h"
#include "shell/shellcontext.h"
#include "support/signedinrootview.h"
#include "support/testmain.h"

#include <QQuickItem>
#include <QQuickWindow>

// The signed-in Studio surface in the real root view, offscreen, against the loopback
// stand-in of the service: where a person lands, and every destination reached by mouse.
// Pictures of each theme land beside the test binary.
class TestStudioSurface : public SignedInRootViewTest
{
    Q_OBJECT

public:
    TestStudioSurface() : SignedInRootViewTest(QStringLiteral("studio")) {}

private Q_SLOTS:
    void initTestCase() { startSignedIn(); }
    void cleanupTestCase() { stop(); }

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

    // The menus are built on their first opening: each opens, closes with Escape, opens again
    // and acts.
    void menusOpenCloseAndAct_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("row");
        QTest::newRow("account") << "account-menu" << "account-menu.menu" << "account.settings";
        QTest::newRow("workspace") << "header.workspaceMenu" << "header.workspaceMenu.menu" << "workspaceMenu.settings";
    }

    void menusOpenCloseAndAct()
    {
        QFETCH(QString, button);
        QFETCH(QString, menu);
        QFETCH(QString, row);
        RootController *root = ShellContext::instance()->root();
        QVERIFY(!root->settingsPresented());
        const auto opened = [this, &menu] {
            QObject *popup = m_window->findChild<QObject *>(menu);
            return popup && popup->property("opened").toBool();
        };
        clickNamed(button);
        QTRY_VERIFY(opened());
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!opened());
        clickNamed(button);
        QTRY_VERIFY(opened());
        QQuickItem *action = menuRow(menu, row);
        QVERIFY(action);
        click(action);
        QTRY_VERIFY(root->settingsPresented());
        QTRY_VERIFY(!opened());
        root->setSettingsPresented(false);
        QTRY_VERIFY(!visibleItem(QStringLiteral("settings-workspace")));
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
