#include "foundation/torvanesettings.h"
#include "host/desktopbrowsermodel.h"
#include "shell/rootcontroller.h"
#include "shell/shellcontext.h"
#include "support/signedinrootview.h"
#include "support/testmain.h"

#include "agentroutes.h"
#include "settings/supportpage.h"

#include <QFile>
#include <QJsonObject>
#include <QPointer>
#include <QScopeGuard>
#include <QSize>
#include <QTemporaryDir>

#include <QQuickItem>
#include <QQuickWindow>

// The signed-in Studio surface in the real root view, offscreen, against the loopback
// stand-in of the service: where a person lands, and every destination reached by mouse.
// Pictures of each theme land beside the test binary.
class TestStudioSurface : public SignedInRootViewTest
{
    Q_OBJECT

    // Inside every scrolled area around it, the item shows whole.
    static bool shownInItsScrolledAreas(QQuickItem *item)
    {
        // The walk starts at the parent, so the item is not tested against itself, and ancestors
        // that are not flickables, such as a flickable's own content item, are passed over. With
        // nested scrolled areas the item has to fit in each of them.
        for (QQuickItem *area = item->parentItem(); area; area = area->parentItem()) {
            if (!area->inherits("QQuickFlickable"))
                continue;
            // Mapping to the flickable itself, and not to its content item, gives viewport
            // coordinates with the scroll position already applied: 0 is the top edge a person
            // sees.
            const QRectF rect = item->mapRectToItem(area, QRectF(0, 0, item->width(), item->height()));
            // Half a pixel of slack absorbs fractional layout positions. In an area 400 high, an
            // item 40 high at top 370 ends at 410 and fails, while one at 360 ends at 400 and
            // passes. An item taller than the area can't show whole, so it is let through.
            // Horizontal overflow is not checked.
            if (rect.height() <= area->height() && (rect.top() < -0.5 || rect.bottom() > area->height() + 0.5))
                return false;
        }
        return true;
    }
    // Adds up the vertical scroll of all the flickables around the item. The result is 0 when
    // there are none or none has moved, so a positive value for a focused item means that
    // something scrolled to reach it.
    static qreal scrolledAreaOffset(QQuickItem *item)
    {
        qreal offset = 0;
        for (QQuickItem *area = item->parentItem(); area; area = area->parentItem()) {
            if (area->inherits("QQuickFlickable"))
                offset += area->property("contentY").toReal();
        }
        return offset;
    }

    // Holds the replacement opener. As a member it lives as long as the test object, so the
    // directory stays on disk while the slots run and is removed afterwards.
    QTemporaryDir m_bin;

public:
    TestStudioSurface()
        : SignedInRootViewTest(QStringLiteral("studio"))
    { }

private Q_SLOTS:
    // Qt Test runs this before the first slot, and a failed check here keeps the others from
    // running. The order matters: the environment and the opener have to be in place before
    // startSignedIn, which therefore comes last.
    void initTestCase()
    {
        // The environment is set before the web engine starts its threads, which read it.
        // The stand-in is the workspace here, as in a local QA run: its pages load in the
        // main view instead of opening as browser tabs.
        qputenv("TORVANE_LOCAL_QA", "1");
        // This desktop's opener: a mail address takes it a second and finds no application;
        // anything else is taken at once (a test opens nothing for real).
        QVERIFY(m_bin.isValid());
        // The name has to be exactly that of the desktop's opener command, because it is found by
        // a search through PATH.
        QFile opener(m_bin.filePath(QStringLiteral("xdg-open")));
        QVERIFY(opener.open(QIODevice::WriteOnly));
        // The one second pause leaves time to observe the interim text on the Support page before
        // the failure arrives. The exit status is what tells a mail address, 3, from anything
        // else, 0.
        opener.write("#!/bin/sh\ncase \"$1\" in mailto:*) sleep 1; exit 3;; esac\nexit 0\n");
        // Closing flushes the script to disk and gives up the write handle; Linux refuses to
        // execute a file that is still open for writing.
        opener.close();
        // A newly created file has no execute permission, and without it the script could not be
        // run as a command.
        QVERIFY(opener.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        // The directory goes in front so that this opener is found before an installed one. The
        // old PATH is kept behind it, since the script itself needs sleep.
        qputenv("PATH", QFile::encodeName(m_bin.path()) + ':' + qgetenv("PATH"));
        startSignedIn();
    }
    void cleanupTestCase() { stop(); }

    void signedInPersonLandsOnTheHomeDashboard()
    {
        // The two waits cover the time the view takes to come up. The comparisons after them are
        // immediate, so the dashboard has to be filled in by the time it is visible.
        QTRY_VERIFY(visibleItem(QStringLiteral("StudioWorkspaceView")));
        QTRY_VERIFY(visibleItem(QStringLiteral("home-view")));
        QCOMPARE(browser()->activeRoute(), TorvaneRoute::home());
        QCOMPARE(textOf(QStringLiteral("home.greeting")), QStringLiteral("Good morning, Ada."));
        QCOMPARE(textOf(QStringLiteral("route.title")), QStringLiteral("Home"));
        QCOMPARE(textOf(QStringLiteral("header.statusLabel")), QStringLiteral("READY"));
        QCOMPARE(textOf(QStringLiteral("account.name")), QStringLiteral("Ada Lovelace"));
        // Checked before the next slot adds a conversation to this account.
        QVERIFY(visibleItem(QStringLiteral("home.activityEmpty")));
        QVERIFY(!visibleItem(QStringLiteral("home.continue")));
        // Home shows neither the page controls nor the inspector.
        QVERIFY(!visibleItem(QStringLiteral("header.openIn")));
        QVERIFY(!visibleItem(QStringLiteral("workspace-inspector")));
        QVERIFY(visibleItem(QStringLiteral("header.workspaceMenu")));
        // The stand-in account has two connected apps; Home knows without a visit to Connectors.
        const auto metricValue = [this] {
            QQuickItem *metric = visibleItem(QStringLiteral("home.metric.Connected tools"));
            return metric ? metric->property("metric").toMap().value(QStringLiteral("value")).toString() : QString();
        };
        QTRY_COMPARE_WITH_TIMEOUT(metricValue(), QStringLiteral("2"), 10000);
        screenshot(QStringLiteral("home"));
    }

    void recentChatsRowIsOnePlainLine()
    {
        // A conversation whose first answer is long Markdown, as the service keeps it.
        Standin::AgentRoutes::Thread thread;
        thread.id = QStringLiteral("thread-markdown");
        thread.title = QStringLiteral("Quarterly planning");
        thread.updatedAt = QStringLiteral("2026-03-02T09:00:00.000Z");
        // The id is the role with "-1" added, giving "user-1" and "assistant-1". They stay
        // distinct because each role appears once in this thread; a second message of the same
        // role would need another id.
        const auto message = [](const char *role, const QString &content) {
            return QJsonObject{{QStringLiteral("id"), QString::fromLatin1(role) + QStringLiteral("-1")},
                               {QStringLiteral("role"), QString::fromLatin1(role)},
                               {QStringLiteral("content"), content},
                               {QStringLiteral("threadId"), QStringLiteral("thread-markdown")}};
        };
        // Two messages, which is the "2" expected of the row's count further down. The answer
        // mixes bold text, line breaks and list items so that the preview has something to
        // flatten.
        thread.messages = {message("user", QStringLiteral("Plan the quarter")),
                           message("assistant",
                                   QStringLiteral("**Plan** for the quarter:\n- hire two engineers\n- ship the "
                                                  "new onboarding flow\n- review pricing with finance"))};
        // The account's list is changed in place, and this comes before the Agent route is opened
        // below.
        m_service.agent().threads(QStringLiteral("ada@example.com")).append(thread);

        clickNamed(QStringLiteral("sidebar.item.Agent"));
        QQuickItem *row = nullptr;
        // The assignment sits inside the condition so that the loop both waits for the row and
        // keeps it for the lookups that follow.
        QTRY_VERIFY_WITH_TIMEOUT((row = visibleItem(QStringLiteral("thread.thread-markdown"))) != nullptr, 30000);
        QQuickItem *preview = row->findChild<QQuickItem *>(QStringLiteral("threadPreview"));
        QQuickItem *count = row->findChild<QQuickItem *>(QStringLiteral("threadCount"));
        QVERIFY(preview && count);
        // The asterisks go, and each line break with its dash becomes a single space: "quarter:\n-
        // hire" turns into "quarter: hire".
        QTRY_COMPARE(
            preview->property("text").toString(),
            QStringLiteral("Plan for the quarter: hire two engineers ship the new onboarding flow review pricing "
                           "with finance"));
        // One line that is also truncated proves that the text is too long for its place and was
        // cut there. Without the second check, a row wide enough for the whole text would pass
        // without testing anything.
        QCOMPARE(preview->property("lineCount").toInt(), 1);
        QVERIFY(preview->property("truncated").toBool());
        QCOMPARE(count->property("text").toString(), QStringLiteral("2"));
        // The count sits beside the preview, inside the row.
        const QRectF previewRect = preview->mapRectToItem(row, QRectF(0, 0, preview->width(), preview->height()));
        // Both rectangles are mapped to the row, because their own coordinates have different
        // origins and could not be compared.
        const QRectF countRect = count->mapRectToItem(row, QRectF(0, 0, count->width(), count->height()));
        QVERIFY2(countRect.left() >= previewRect.right(),
                 qPrintable(QStringLiteral("%1 < %2").arg(countRect.left()).arg(previewRect.right())));
        QVERIFY(countRect.right() <= row->width());
        // A row that grew to fit wrapped text would be caught here even if the preview still
        // reported one line.
        QVERIFY(row->height() < 50);
        screenshot(QStringLiteral("recent-chats"));
    }

    // A row lives as long as its conversation: the one that holds the keyboard focus keeps it
    // while the history brings a newer conversation above it.
    void aFocusedChatRowKeepsTheFocusWhenTheListChanges()
    {
        // Takes the row left on screen by the previous slot; this one neither adds the
        // conversation nor opens a route. The QPointer turns null if the row is destroyed, which a
        // plain pointer would not reveal.
        QPointer<QQuickItem> row = visibleItem(QStringLiteral("thread.thread-markdown"));
        QVERIFY(row);
        row->forceActiveFocus(Qt::TabFocusReason);
        QTRY_VERIFY(row->hasActiveFocus());
        // A copy is edited and then handed back whole, so the view sees a new history and has to
        // work out for itself which rows stay.
        DesktopConversationHistory history = browser()->nativeHistory();
        DesktopConversationThread newer;
        newer.id = QStringLiteral("thread-newer");
        newer.title = QStringLiteral("Hiring plan");
        newer.messageCount = 1;
        history.threads.prepend(newer);
        browser()->setNativeHistory(history);
        QTRY_VERIFY(visibleItem(QStringLiteral("thread.thread-newer")));
        // Together these tell a kept row from a rebuilt one: the pointer is still set, the name
        // still leads to the same object, and that object still has the focus.
        QVERIFY(row);
        QCOMPARE(visibleItem(QStringLiteral("thread.thread-markdown")), row.data());
        QVERIFY(row->hasActiveFocus());
        // Takes out the conversation just prepended, which covers removal above the focused row
        // and leaves the history as it was for later slots.
        history.threads.removeFirst();
        browser()->setNativeHistory(history);
        QTRY_VERIFY(!visibleItem(QStringLiteral("thread.thread-newer")));
        QVERIFY(row && row->hasActiveFocus());
    }

    // The sidebar name, the route and the title are separate columns because they can differ:
    // "Billing" leads to the Pricing route, and "Agent" is titled "Kov AI Agent". The route kind
    // travels as an int, which test data can hold without registering a type. Home comes last, so
    // it is reached from Support and the click really changes the route.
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
        // Looked up after the route has changed, so the selection is read from the row now on
        // screen.
        QQuickItem *selected = visibleItem(QStringLiteral("sidebar.item.") + row);
        QVERIFY(selected);
        QVERIFY(selected->property("selected").toBool());
    }

    void emailSupportSaysItIsOpeningUntilTheDesktopAnswers()
    {
        RootController *root = ShellContext::instance()->root();
        // Clears a notice left by an earlier hand-off, which would otherwise fail the check below
        // that none shows while the opener is still running.
        root->dismissHandOffNotice();
        clickNamed(QStringLiteral("sidebar.item.Support"));
        QTRY_COMPARE(int(browser()->activeRoute().kind()), int(TorvaneRoute::Support));
        // The row is looked up at each step: a screen is rebuilt whenever the route changes.
        const auto detail = [this] { return textOf(QStringLiteral("support.email.detail")); };
        QTRY_COMPARE(detail(), QStringLiteral("Get help with your Kov AI account"));
        clickNamed(QStringLiteral("support.email"));
        // The stand-in opener of this desktop takes a second, then finds no mail application.
        QCOMPARE(detail(), QStringLiteral("Opening your email app\u2026"));
        QVERIFY(!visibleItem(QStringLiteral("handoff-notice")));
        // The limit is well above the opener's one second, which leaves room for starting the
        // process and reporting its exit.
        QTRY_COMPARE_WITH_TIMEOUT(detail(), QStringLiteral("Get help with your Kov AI account"), 8000);
        QTRY_VERIFY(visibleItem(QStringLiteral("handoff-notice")));
        // For a mailto URL, path() is the bare address without the scheme, which is how the notice
        // words it.
        QCOMPARE(root->handOffNotice(),
                 QStringLiteral("No email application on this computer could start a message to %1. Write to that "
                                "address from your email account, or choose a default email application in this "
                                "computer's settings.")
                     .arg(SupportPage::supportMailURL().path()));
        // A failed hand-off leaves the person on the Support page.
        QCOMPARE(int(browser()->activeRoute().kind()), int(TorvaneRoute::Support));
        screenshot(QStringLiteral("support-no-mail-application"));
        clickNamed(QStringLiteral("handoff-notice.dismiss"));
        QTRY_VERIFY(!visibleItem(QStringLiteral("handoff-notice")));
    }

    void searchFiltersTheSidebarByKeyboard()
    {
        clickNamed(QStringLiteral("sidebar.searchToggle"));
        // Waits for the field to exist before the next line asks it for its focus. The typing that
        // follows goes to whatever holds the focus, so it can't start earlier.
        QTRY_VERIFY(visibleItem(QStringLiteral("sidebar.search")));
        QTRY_VERIFY(visibleItem(QStringLiteral("sidebar.search"))->hasActiveFocus());
        // Typed in lower case, yet it has to keep "Billing" while "Home" drops out.
        typeText(QStringLiteral("bill"));
        QTRY_VERIFY(!visibleItem(QStringLiteral("sidebar.item.Home")));
        QVERIFY(visibleItem(QStringLiteral("sidebar.item.Billing")));
        screenshot(QStringLiteral("search"));
        // Escape has to close the field and lift the filter too, so the check is for the return of
        // Home, which the typed text had hidden.
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!visibleItem(QStringLiteral("sidebar.search")));
        QTRY_VERIFY(visibleItem(QStringLiteral("sidebar.item.Home")));
        // The rows come back in their places, where the next click expects them: they show a
        // frame before their column lays them out.
        QTRY_VERIFY([this] {
            // The lambda is called again on each retry, so items and geometry are read afresh. The
            // layout counts as done when the Agent row is as wide as the column and starts no
            // higher than the bottom of Home: with Home at 0 and 32 high, Agent has to be at 32 or
            // lower.
            QQuickItem *column = visibleItem(QStringLiteral("sidebar.navigation"));
            QQuickItem *home = visibleItem(QStringLiteral("sidebar.item.Home"));
            QQuickItem *agent = visibleItem(QStringLiteral("sidebar.item.Agent"));
            return column && home && agent && qFuzzyCompare(agent->width(), column->width())
                && agent->y() >= home->y() + home->height();
        }());
    }

    void modelPickerOnTheAgentRoute()
    {
        clickNamed(QStringLiteral("sidebar.item.Agent"));
        QTRY_COMPARE(browser()->activeRoute(), TorvaneRoute::agent());
        clickNamed(QStringLiteral("model-provider-picker"));
        QTRY_VERIFY(m_window->findChild<QObject *>(QStringLiteral("model-provider-menu"))->property("opened").toBool());
        QQuickItem *row = menuRow(QStringLiteral("model-provider-menu"), QStringLiteral("model-provider.anthropic"));
        QVERIFY(row);
        // The menu row names both model and provider, while the picker's label and the inspector,
        // checked below, show the model alone.
        QCOMPARE(row->property("text").toString(), QStringLiteral("Fable 5 · Anthropic"));
        screenshot(QStringLiteral("model-menu"));
        click(row);
        QTRY_COMPARE(browser()->selectedModelProvider(), TorvaneModelProvider(TorvaneModelProvider::Anthropic));
        // The choice has to reach the stored settings as well as the browser model.
        QCOMPARE(m_settings->modelProvider(), QStringLiteral("anthropic"));
        QTRY_COMPARE(textOf(QStringLiteral("model-provider-picker.label")), QStringLiteral("Fable 5"));
        // 1366 wide leaves room for the inspector beside the chat.
        QTRY_VERIFY(visibleItem(QStringLiteral("workspace-inspector")));
        QCOMPARE(visibleItem(QStringLiteral("inspector.model"))->property("value").toString(),
                 QStringLiteral("Fable 5"));
        QVERIFY(visibleItem(QStringLiteral("header.openIn")));
        screenshot(QStringLiteral("agent"));
        clickNamed(QStringLiteral("inspector.close"));
        QTRY_VERIFY(!visibleItem(QStringLiteral("workspace-inspector")));
        // Closing the panel is remembered as a setting. The header toggle then brings it back, so
        // the slot ends with the inspector open.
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
        QTest::newRow("account") << "account-menu"
                                 << "account-menu.menu"
                                 << "account.settings";
        QTest::newRow("workspace") << "header.workspaceMenu"
                                   << "header.workspaceMenu.menu"
                                   << "workspaceMenu.settings";
    }

    void menusOpenCloseAndAct()
    {
        QFETCH(QString, button);
        QFETCH(QString, menu);
        QFETCH(QString, row);
        RootController *root = ShellContext::instance()->root();
        // Each row has to begin with the settings closed, or the check after the menu action would
        // pass without the action doing anything.
        QVERIFY(!root->settingsPresented());
        // A Qt Quick Controls popup is a QObject and not an item, so it is sought with findChild.
        // Before the first opening there is none, which counts as closed. The opened property
        // turns true only once the opening transition has finished, so the keys and clicks that
        // follow meet a settled menu.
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
        // Restores the state that the next row starts from, and the wait lets the settings view
        // leave the screen first.
        root->setSettingsPresented(false);
        QTRY_VERIFY(!visibleItem(QStringLiteral("settings-workspace")));
    }

    // A tip of the sidebar goes when the settings come up over it, by keyboard or from a menu
    // under a still pointer, and does not come back over them.
    void sidebarTipsLeaveWithTheSettings()
    {
        RootController *root = ShellContext::instance()->root();
        QObject *closer = m_window->findChild<QObject *>(QStringLiteral("toolTipCloser"));
        QVERIFY(closer);
        // The closer refers to the current tip through a property that may hold no object; that
        // counts as not shown.
        const auto tipShown = [closer] {
            QObject *tip = closer->property("toolTip").value<QObject *>();
            return tip && tip->property("visible").toBool();
        };
        const auto centre = [](QQuickItem *item) {
            return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        };
        QQuickItem *toggle = visibleItem(QStringLiteral("sidebar.searchToggle"));
        QVERIFY(toggle);
        // The pointer first goes 60 pixels below the button and then onto it, so that the button
        // sees it enter even if it was already resting there.
        QTest::mouseMove(m_window, centre(toggle) + QPoint(0, 60));
        QTest::mouseMove(m_window, centre(toggle));
        QTRY_VERIFY_WITH_TIMEOUT(tipShown(), 5000);
        // The settings open by shortcut because the pointer has to stay still over the button, the
        // case in which a tip could linger.
        QTest::keyClick(m_window, Qt::Key_Comma, Qt::ControlModifier);
        QTRY_VERIFY(root->settingsPresented());
        QTRY_VERIFY(!tipShown());
        // A plain wait is needed to prove that the tip stays away. A retrying check would pass at
        // once and miss a tip that returns after its delay.
        QTest::qWait(1200);
        QVERIFY(!tipShown());
        root->setSettingsPresented(false);
        QTRY_VERIFY(!visibleItem(QStringLiteral("settings-workspace")));

        // From the account menu: the pointer ends over the sidebar, under the settings.
        QQuickItem *account = visibleItem(QStringLiteral("account-menu"));
        QTest::mouseMove(m_window, centre(account));
        QTRY_VERIFY_WITH_TIMEOUT(tipShown(), 5000);
        click(account);
        QObject *menu = nullptr;
        QTRY_VERIFY((menu = m_window->findChild<QObject *>(QStringLiteral("account-menu.menu")))
                    && menu->property("opened").toBool());
        QVERIFY(!tipShown());
        QQuickItem *row = menuRow(QStringLiteral("account-menu.menu"), QStringLiteral("account.settings"));
        QVERIFY(row);
        // The pointer travels to the menu row as a person's would, so that it is over the sidebar,
        // and off the account button, when the settings appear.
        QTest::mouseMove(m_window, centre(row));
        click(row);
        QTRY_VERIFY(root->settingsPresented());
        QTest::qWait(1500);
        QVERIFY(!tipShown());
        root->setSettingsPresented(false);
        QTRY_VERIFY(!visibleItem(QStringLiteral("settings-workspace")));
        // Parks the pointer in the middle of the window, away from the sidebar, so that the next
        // slot doesn't begin with a hovered control.
        QTest::mouseMove(m_window, QPoint(m_window->width() / 2, m_window->height() / 2));
    }

    void agentCreatorByKeyboard()
    {
        browser()->loadRoute(TorvaneRoute::Home);
        // At the window's smallest size the agent team sits at the foot of a scrolled sidebar.
        m_window->resize(1080, 720);
        // A failed check returns from the slot early. The guard restores the usual size on that
        // path too, so later slots are not run in the small window.
        const auto restoreSize = qScopeGuard([this] { m_window->resize(1366, 768); });
        clickNamed(QStringLiteral("agentTeam.creatorToggle"));
        QTRY_VERIFY(visibleItem(QStringLiteral("agentTeam.draft")));
        QTRY_VERIFY(visibleItem(QStringLiteral("agentTeam.draft"))->hasActiveFocus());
        // The field opens focused and in view, not below the sidebar's fold.
        QTRY_VERIFY(shownInItsScrolledAreas(visibleItem(QStringLiteral("agentTeam.draft"))));
        // The spaces at both ends are deliberate: the stored title and the chip's name have to
        // come out as "Growth Lead", and the chip's code as its initials, "GL".
        typeText(QStringLiteral(" Growth Lead "));
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_VERIFY(!visibleItem(QStringLiteral("agentTeam.draft")));
        QCOMPARE(m_settings->customSubagentTitles(), QStringLiteral("Growth Lead"));
        QQuickItem *chip = nullptr;
        QTRY_VERIFY((chip = visibleItem(QStringLiteral("agent.Growth Lead"))) != nullptr);
        QCOMPARE(chip->findChild<QQuickItem *>(QStringLiteral("code"))->property("text").toString(),
                 QStringLiteral("GL"));
        QVERIFY(chip->property("selected").toBool());
        // Handing the chat to the new agent opened the agent route.
        QTRY_COMPARE(browser()->activeRoute(), TorvaneRoute::agent());
        // Still waiting for the chat page, or already placed in its composer.
        if (browser()->pendingAgentPrompt())
            QCOMPARE(browser()->pendingAgentPrompt()->subagent().value_or(QString()), QStringLiteral("Growth Lead"));
    }

    // Clicks the same button twice, checking the stored setting while the column is hidden, and
    // ends with the sidebar back for the slots that need it.
    void sidebarToggleHidesAndRestoresTheColumn()
    {
        clickNamed(QStringLiteral("header.sidebarToggle"));
        QTRY_VERIFY(!visibleItem(QStringLiteral("studio-sidebar")));
        QVERIFY(!m_settings->sidebarVisible());
        clickNamed(QStringLiteral("header.sidebarToggle"));
        QTRY_VERIFY(visibleItem(QStringLiteral("studio-sidebar")));
    }

    // Tab walks the sidebar and the settings form; whatever takes the focus shows.
    void keyboardFocusScrollsIntoView_data()
    {
        QTest::addColumn<bool>("settings");
        QTest::newRow("sidebar") << false;
        QTest::newRow("settings") << true;
    }

    void keyboardFocusScrollsIntoView()
    {
        QFETCH(bool, settings);
        // The small window makes the content taller than its areas, so that moving the focus has
        // to scroll.
        m_window->resize(1080, 720);
        RootController *root = ShellContext::instance()->root();
        browser()->loadRoute(TorvaneRoute::Home);
        if (settings) {
            root->setSettingsPresented(true);
            QTRY_VERIFY(visibleItem(QStringLiteral("settings-workspace")));
            QTest::qWait(200);
        }
        QQuickItem *start = nullptr;
        const QString startName = settings ? QStringLiteral("settings-workspace") : QStringLiteral("sidebar.item.Home");
        QTRY_VERIFY((start = visibleItem(startName)) != nullptr);
        // The focus is given with the Tab reason so that the walk starts as if the keyboard had
        // led there.
        start->forceActiveFocus(Qt::TabFocusReason);
        int scrolled = 0;
        for (int i = 0; i < 60; ++i) {
            QTest::keyClick(m_window, Qt::Key_Tab);
            // Fetched anew after each Tab. Losing the focus altogether fails at once, and the
            // message below names the item and the step for one that stays out of view.
            QQuickItem *focused = m_window->activeFocusItem();
            QVERIFY(focused);
            QTRY_VERIFY2(shownInItsScrolledAreas(focused),
                         qPrintable(QStringLiteral("%1 (tab %2)").arg(focused->objectName()).arg(i)));
            // Counts the steps on which the focused item sat in a scrolled area. If everything
            // fitted in the window, the visibility checks would pass trivially, and this count
            // would stay 0.
            scrolled += scrolledAreaOffset(focused) > 0 ? 1 : 0;
        }
        // The walk went below the fold at least once.
        QVERIFY(scrolled > 0);
        if (settings) {
            root->setSettingsPresented(false);
            QTRY_VERIFY(!visibleItem(QStringLiteral("settings-workspace")));
        }
        m_window->resize(1366, 768);
    }

    // The Send button stays clear of the voice companion's avatar at every window size.
    void companionNeverCoversTheComposer_data()
    {
        // The laptop size appears with and without the inspector, because the panel takes width
        // from the chat and so moves the Send button.
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("inspector");
        QTest::newRow("smallest") << QSize(1080, 720) << false;
        QTest::newRow("laptop, inspector") << QSize(1366, 768) << true;
        QTest::newRow("laptop, no inspector") << QSize(1366, 768) << false;
        QTest::newRow("large, no inspector") << QSize(1920, 1080) << false;
    }

    void companionNeverCoversTheComposer()
    {
        QFETCH(QSize, size);
        QFETCH(bool, inspector);
        m_settings->setVoiceCompanionEnabled(true);
        m_settings->setShowInspector(inspector);
        m_window->resize(size);
        browser()->loadRoute(TorvaneRoute::Agent);
        QQuickItem *avatar = nullptr;
        QTRY_VERIFY((avatar = visibleItem(QStringLiteral("voice-companion.toggle"))) != nullptr);
        // Asks the page for the Send button's rectangle and returns it in scene coordinates. The
        // rectangle is empty when the page is absent or hidden, the answer is late or the button
        // does not exist yet, so the caller can simply try again.
        const auto sendRect = [this]() -> QRectF {
            QQuickItem *page = browser()->mainWebViewItem(nullptr);
            if (!page || !page->isVisible())
                return {};
            auto result = std::make_shared<QVariant>();
            bool done = false;
            browser()->webView()->runJavaScript(
                QStringLiteral("(function(){ var b = document.getElementById('sendButton');"
                               " if (!b) return ''; var r = b.getBoundingClientRect();"
                               " return [r.left, r.top, r.width, r.height].join(','); })()"),
                [result, &done](const QVariant &value) {
                    *result = value;
                    done = true;
                });
            if (!QTest::qWaitFor([&] { return done; }, 5000))
                return {};
            const QStringList parts = result->toString().split(QLatin1Char(','));
            // A missing button answers with an empty string, which splits into one part and not
            // four.
            if (parts.size() != 4)
                return {};
            // The page reports positions relative to its own viewport. Adding the page's origin in
            // the scene makes them comparable with the avatar: a button at 700 in a page that
            // starts at 260 is at 960.
            const QPointF origin = page->mapToScene(QPointF(0, 0));
            return QRectF(origin.x() + parts[0].toDouble(), origin.y() + parts[1].toDouble(), parts[2].toDouble(),
                          parts[3].toDouble());
        };
        const auto avatarRect = [&] { return avatar->mapRectToScene(QRectF(0, 0, avatar->width(), avatar->height())); };
        // The test for an empty rectangle has to come first, since an empty one intersects nothing
        // and would pass while the page is still loading. The avatar is measured again on each
        // try, as it may move while the layout settles.
        QTRY_VERIFY_WITH_TIMEOUT(!sendRect().isEmpty() && !sendRect().intersects(avatarRect()), 15000);
        // Keeps the button from escaping the avatar by sliding past the window's right edge.
        QVERIFY(sendRect().right() <= m_window->width());
        // The size and the inspector go into the name so that the rows don't overwrite each
        // other's picture, as in "companion-1366x768-inspector".
        screenshot(QStringLiteral("companion-%1x%2%3")
                       .arg(size.width())
                       .arg(size.height())
                       .arg(inspector ? "-inspector" : ""));
        m_settings->setVoiceCompanionEnabled(false);
        QTRY_VERIFY(!visibleItem(QStringLiteral("voice-companion.toggle")));
        m_window->resize(1366, 768);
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
        // The theme is set on the preferences but read back from the settings, so this waits for
        // the change to arrive there.
        QTRY_COMPARE(m_settings->interfaceStyle(), theme);
        QCOMPARE(textOf(QStringLiteral("route.title")), QStringLiteral("Home"));
        // Flat chrome draws no chip dot.
        QTRY_COMPARE(visibleItem(QStringLiteral("header.statusDot")) == nullptr,
                     theme == QLatin1String("quiet-aperture"));
        screenshot(QStringLiteral("home-") + theme);
        browser()->loadRoute(TorvaneRoute::Agent);
        QTRY_VERIFY(visibleItem(QStringLiteral("workspace-inspector")));
        QTest::qWait(300);
        // Checked again after the route change and the pause, to catch a theme that is applied at
        // first and then replaced.
        QCOMPARE(m_settings->interfaceStyle(), theme);
        screenshot(QStringLiteral("agent-") + theme);
    }
};

// The class with Q_OBJECT is declared in this source file and not in a header, so its moc output
// has to be included after it, as the last line does.
KOV_TEST_MAIN(TestStudioSurface)
#include "tst_studiosurface.moc"
