/*
 * Drives both alternative surfaces by clicking and typing on items found by object name, then
 * checks the active route, what is visible and what was saved. The slots form one long session
 * that runs in declaration order: window, history, route and chosen style carry over from one slot
 * to the next, so moving a slot or running it alone can break it. Setup seeds nine threads and
 * signs in, the first slot switches to Monochrome, a later one moves to Unified through the theme
 * menu, and the last ends on Studio. The interface updates through the event loop, so a QTRY_ wait
 * usually comes before the plain checks that depend on it.
 */
#include "agentroutes.h"
#include "foundation/torvanesettings.h"
#include "host/desktopbrowsermodel.h"
#include "shell/rootcontroller.h"
#include "shell/shellcontext.h"
#include "support/signedinrootview.h"
#include "support/testmain.h"
#include "surfaces/notestore.h"

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

namespace {

const QString Email = QStringLiteral("ada@example.com");

// Walks the item tree depth first and appends the web views marked as main. The class name is
// matched in part because QML can add a suffix to the names of types it generates. The walk
// follows visual children and not object ownership, so a living view that is placed nowhere in the
// window is not found. The list is appended to and not cleared, so a caller that reuses it must
// clear it first.
void collectMainViews(QQuickItem *item, QList<QQuickItem *> &found)
{
    if (!item)
        return;
    if (QByteArray(item->metaObject()->className()).contains("WebEngineView") && item->property("mainView").toBool())
        found.append(item);
    for (QQuickItem *child : item->childItems())
        collectMainViews(child, found);
}

// Starts at the parent, so an item's own name does not count. A null item gives false, which means
// a negated check also passes when the item is gone; callers that care must check separately that
// it still exists.
bool hasAncestorNamed(QQuickItem *item, const QString &name)
{
    for (QQuickItem *p = item ? item->parentItem() : nullptr; p; p = p->parentItem()) {
        if (p->objectName() == name)
            return true;
    }
    return false;
}

} // namespace

// Both alternative surfaces in the real root view, offscreen, against the stand-in with saved
// conversations: where a person starts, searches, hands over, opens tools, keeps notes and
// switches themes, and where the one main web view goes. Pictures land beside the binary.
class TestSurfaceScreens : public SignedInRootViewTest
{
    Q_OBJECT

public:
    TestSurfaceScreens()
        : SignedInRootViewTest(QStringLiteral("surfaces"))
    { }

private Q_SLOTS:
    void initTestCase()
    {
        // The number is also the last digit of the day, so thread-9 is the newest and the recent
        // lists can be checked by number. The fixed leading zero in that text makes the pattern
        // fit one-digit numbers, hence no more than nine threads.
        for (int i = 1; i <= 9; ++i) {
            // The message says "topic" where the title says "Saved task", so the later search for
            // "topic 7" can match through the message text alone.
            m_service.agent().threads(Email).append(
                {QStringLiteral("thread-%1").arg(i), QStringLiteral("Saved task %1").arg(i),
                 QJsonArray{QJsonObject{{QStringLiteral("role"), QStringLiteral("user")},
                                        {QStringLiteral("content"), QStringLiteral("Notes about topic %1").arg(i)}}},
                 QStringLiteral("2026-03-0%1").arg(i)});
        }
        startSignedIn();
        // The client's default height: every sidebar item fits without scrolling.
        m_window->resize(1366, 900);
    }
    void cleanupTestCase() { stop(); }

    void monochromeTodayStartsATask()
    {
        // As the theme picker does: through the preferences, so the account's answers keep it.
        browser()->updateDesktopPreferences(
            [](DesktopAccountPreferences &p) { p.interfaceStyle = QStringLiteral("dovi-monochrome"); });
        QTRY_VERIFY(visibleItem(QStringLiteral("dovi-monochrome-workspace")));
        QTRY_VERIFY(visibleItem(QStringLiteral("monochrome.today")));
        // The surface refreshed the history: the newest seven are in the sidebar, four on Today.
        QTRY_VERIFY(visibleItem(QStringLiteral("monochrome.recent.thread-9")));
        // Seven of nine threads means 9 down to 3, so 3 and 2 lie on either side of the cut. Four
        // on Today means 9 down to 6, which makes 5 the first one left out.
        QVERIFY(visibleItem(QStringLiteral("monochrome.recent.thread-3")));
        QVERIFY(!visibleItem(QStringLiteral("monochrome.recent.thread-2")));
        QTRY_VERIFY(visibleItem(QStringLiteral("monochrome.today-thread.thread-6")));
        QVERIFY(!visibleItem(QStringLiteral("monochrome.today-thread.thread-5")));
        QCOMPARE(textOf(QStringLiteral("monochrome.account")), QStringLiteral("Ada Lovelace"));
        QCOMPARE(textOf(QStringLiteral("monochrome.title")), QStringLiteral("Today"));
        screenshot(QStringLiteral("monochrome-today"));

        // Held across the typing so that the same button is seen going from disabled, with an
        // empty composer, to enabled.
        QQuickItem *continueButton = visibleItem(QStringLiteral("monochrome.continue"));
        QVERIFY(!continueButton->isEnabled());
        clickNamed(QStringLiteral("monochrome.composer"));
        // Typed keys go to whichever item has the focus, so typing before the composer has it
        // could lose the text or send it elsewhere.
        QTRY_VERIFY(visibleItem(QStringLiteral("monochrome.composer"))->hasActiveFocus());
        typeText(QStringLiteral("Plan the launch"));
        QTRY_VERIFY(continueButton->isEnabled());
        click(continueButton);
        // The route in the model and the screen that shows it are waited for one after the other,
        // since the screen may appear a moment later.
        QTRY_COMPARE(browser()->activeRoute(), TorvaneRoute::agent());
        QTRY_VERIFY(visibleItem(QStringLiteral("route.agent")));
        QVERIFY(visibleItem(QStringLiteral("monochrome.open-voice")));
        screenshot(QStringLiteral("monochrome-agent"));
    }

    void monochromeOpensARecentTask()
    {
        clickNamed(QStringLiteral("monochrome.today-nav"));
        // The previous slot already left the route on the agent, so the route check at the end
        // would pass without a click. Going to Today first takes the agent screen away, and its
        // return shows that the recent task really opened.
        QTRY_VERIFY(visibleItem(QStringLiteral("monochrome.today")));
        clickNamed(QStringLiteral("monochrome.recent.thread-8"));
        QTRY_VERIFY(visibleItem(QStringLiteral("route.agent")));
        QCOMPARE(browser()->activeRoute(), TorvaneRoute::agent());
    }

    void monochromeTasksSearch()
    {
        clickNamed(QStringLiteral("monochrome.tasks-nav"));
        QTRY_VERIFY(visibleItem(QStringLiteral("monochrome.tasks")));
        QTRY_VERIFY(visibleItem(QStringLiteral("monochrome.task.thread-1")));
        clickNamed(QStringLiteral("monochrome.search"));
        QTRY_VERIFY(visibleItem(QStringLiteral("monochrome.search"))->hasActiveFocus());
        typeText(QStringLiteral("topic 7"));
        QTRY_VERIFY(!visibleItem(QStringLiteral("monochrome.task.thread-1")));
        QVERIFY(visibleItem(QStringLiteral("monochrome.task.thread-7")));
        screenshot(QStringLiteral("monochrome-tasks"));
        // The extra letter makes "topic 7x", which no seeded thread contains, so the list goes
        // from one row to the empty placeholder.
        typeText(QStringLiteral("x"));
        // The search keeps the keyboard while the rows change under it.
        QVERIFY(visibleItem(QStringLiteral("monochrome.search"))->hasActiveFocus());
        QTRY_COMPARE(textOf(QStringLiteral("monochrome.search")), QStringLiteral("topic 7x"));
        QTRY_VERIFY(!visibleItem(QStringLiteral("monochrome.task.thread-7")));
        screenshot(QStringLiteral("monochrome-tasks-none"));
        QTRY_VERIFY(visibleItem(QStringLiteral("monochrome.tasks-empty")));
    }

    // Thousands of saved conversations: the task list builds the rows on screen, not all.
    void monochromeTasksBuildOnlyTheRowsOnScreen()
    {
        // Kept so that the seeded history can be put back at the end: later slots click or look
        // for those threads by ID.
        const DesktopConversationHistory before = browser()->nativeHistory();
        // Starting from a copy keeps the active ID, the loading flag and the error as they were,
        // so the threads are the one difference.
        DesktopConversationHistory many = before;
        many.threads.clear();
        for (int i = 0; i < 2000; ++i) {
            DesktopConversationThread thread;
            thread.id = QStringLiteral("bulk-%1").arg(i);
            thread.title = QStringLiteral("Bulk task %1").arg(i);
            many.threads.append(thread);
        }
        browser()->setNativeHistory(many);
        // Clear the search the previous test typed.
        clickNamed(QStringLiteral("monochrome.search"));
        QTRY_VERIFY(visibleItem(QStringLiteral("monochrome.search"))->hasActiveFocus());
        // Selecting everything and deleting it empties the field. Left in place, "topic 7x" would
        // match none of the bulk titles and no row would ever appear.
        QTest::keyClick(m_window, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(m_window, Qt::Key_Backspace);
        QTRY_VERIFY(visibleItem(QStringLiteral("monochrome.task.bulk-0")));
        int built = 0;
        // A lambda that calls itself needs a name it can capture, hence std::function and the
        // capture by reference. The walk does not ask whether a row is visible, so rows built
        // outside the viewport are counted too.
        const std::function<void(QQuickItem *)> count = [&](QQuickItem *item) {
            if (item->objectName().startsWith(QLatin1String("monochrome.task.bulk-")))
                ++built;
            for (QQuickItem *child : item->childItems())
                count(child);
        };
        count(m_window->contentItem());
        // The lower bound guards against a walk that found nothing. The upper one leaves room for
        // a screenful and some rows kept ready around it, yet stays far below the 2000 that
        // building the whole list would give. The count is printed on failure.
        QVERIFY2(built > 0 && built < 60, qPrintable(QString::number(built)));
        browser()->setNativeHistory(before);
        QTRY_VERIFY(visibleItem(QStringLiteral("monochrome.task.thread-1"))
                    || visibleItem(QStringLiteral("monochrome.tasks-empty")));
    }

    void monochromeApprovalsHandsOverThePrompt()
    {
        clickNamed(QStringLiteral("monochrome.approvals-nav"));
        QTRY_VERIFY(visibleItem(QStringLiteral("monochrome.approvals")));
        screenshot(QStringLiteral("monochrome-approvals"));
        clickNamed(QStringLiteral("monochrome.prepare-approval-review"));
        // The click leaves the approvals page for the agent route, and that change is what shows
        // the hand-over here.
        QTRY_COMPARE(browser()->activeRoute(), TorvaneRoute::agent());
        QTRY_VERIFY(visibleItem(QStringLiteral("route.agent")));
    }

    void monochromeToolsOpenEachScreen_data()
    {
        QTest::addColumn<QString>("tool");
        // Holds the kind of the expected route as an int, so a row compares kinds and not whole
        // routes.
        QTest::addColumn<int>("kind");
        QTest::newRow("agents") << "agents" << int(TorvaneRoute::AgentPacks);
        QTest::newRow("skills") << "skills" << int(TorvaneRoute::Skills);
        QTest::newRow("connected apps") << "connected-apps" << int(TorvaneRoute::Connectors);
        // Workflows leads to the agent route, while the other rows each expect a route kind of
        // their own.
        QTest::newRow("workflows") << "workflows" << int(TorvaneRoute::Agent);
        // "Voice & meetings" is left to the meeting-notes test below: the stand-in's voice page
        // opens itself in a browser tab a moment later, which would move the later rows.
        QTest::newRow("messaging") << "messaging" << int(TorvaneRoute::Messaging);
        QTest::newRow("billing") << "billing" << int(TorvaneRoute::Pricing);
        QTest::newRow("support") << "support" << int(TorvaneRoute::Support);
    }
    void monochromeToolsOpenEachScreen()
    {
        QFETCH(QString, tool);
        QFETCH(int, kind);
        // A row of the table ends on a route's screen, so the next one has to return to the tools
        // page before it can find its tool.
        clickNamed(QStringLiteral("monochrome.tools-nav"));
        QTRY_VERIFY(visibleItem(QStringLiteral("monochrome.tools")));
        QQuickItem *row = nullptr;
        // The assignment sits inside the macro so that the lookup is repeated on each try. A
        // pointer fetched once beforehand could stay null however long the wait lasted.
        QTRY_VERIFY((row = visibleItem(QStringLiteral("monochrome.tool.") + tool)) != nullptr);
        click(row);
        QTRY_COMPARE(int(browser()->activeRoute().kind()), kind);
        QTRY_VERIFY(visibleItem(QStringLiteral("monochrome.route")));
        QVERIFY(!visibleItem(QStringLiteral("monochrome.tools")));
    }

    void monochromeMeetingNotesBesideTheVoicePage()
    {
        // The route alone, without loading the voice page (which this stand-in opens in a tab).
        browser()->setActiveRoute(TorvaneRoute::voice());
        QTRY_VERIFY(visibleItem(QStringLiteral("monochrome.notes-toggle")));
        // The pane may be open or closed at this point, and the toggle's label tells which.
        // Closing an open one first gives the checks below a known start.
        if (textOf(QStringLiteral("monochrome.notes-toggle")) == QLatin1String("Hide notes")) {
            clickNamed(QStringLiteral("monochrome.notes-toggle"));
            QTRY_VERIFY(!visibleItem(QStringLiteral("monochrome.note-editor")));
        }
        QCOMPARE(textOf(QStringLiteral("monochrome.notes-toggle")), QStringLiteral("Meeting notes"));
        clickNamed(QStringLiteral("monochrome.notes-toggle"));
        QTRY_VERIFY(visibleItem(QStringLiteral("monochrome.note-editor")));
        QVERIFY(visibleItem(QStringLiteral("monochrome.notes-pane")));
        QVERIFY(visibleItem(QStringLiteral("monochrome.route")));
        QCOMPARE(textOf(QStringLiteral("monochrome.notes-toggle")), QStringLiteral("Hide notes"));
        QVERIFY(visibleItem(QStringLiteral("monochrome.notes-pane"))->width() >= 230);
        screenshot(QStringLiteral("monochrome-voice-notes"));
        clickNamed(QStringLiteral("monochrome.notes-toggle"));
        QTRY_VERIFY(!visibleItem(QStringLiteral("monochrome.note-editor")));
    }

    void monochromeNotesSurviveARestart()
    {
        clickNamed(QStringLiteral("monochrome.library-nav"));
        QTRY_VERIFY(visibleItem(QStringLiteral("monochrome.library")));
        // No earlier slot saves a note, so the library must be empty here. The count of exactly
        // one at the end relies on this as well.
        QVERIFY(visibleItem(QStringLiteral("monochrome.library-empty")));
        clickNamed(QStringLiteral("monochrome.new-note"));
        QTRY_VERIFY(visibleItem(QStringLiteral("monochrome.note-editor")));
        clickNamed(QStringLiteral("monochrome.note-editor"));
        QTRY_VERIFY(visibleItem(QStringLiteral("monochrome.note-editor"))->hasActiveFocus());
        typeText(QStringLiteral("Ship on Friday"));
        clickNamed(QStringLiteral("monochrome.save-note"));
        // Waiting for the message means the save has gone through before the settings are read
        // back below.
        QTRY_COMPARE(textOf(QStringLiteral("monochrome.saved-message")),
                     QStringLiteral("Saved to Library on this computer."));
        screenshot(QStringLiteral("monochrome-note"));
        clickNamed(QStringLiteral("monochrome.library-nav"));
        QTRY_VERIFY(visibleItem(QStringLiteral("monochrome.note.0")));
        screenshot(QStringLiteral("monochrome-library"));

        // What a later launch reads: the settings file itself.
        const QString scope = MonochromeNoteStore::scopeKey(browser()->workspaceSessionState(), QString());
        // A separate settings object on the same file name plays the part of the later launch.
        // Notes are stored by scope, so the key comes from the session that is signed in; another
        // key would look for another person's notes.
        TorvaneSettings reopened(m_settings->fileName());
        const auto loaded = MonochromeNoteStore::load(scope, reopened, 0);
        QCOMPARE(loaded.notes.size(), 1);
        // No title was typed, so the saved one is the text that savedNoteTitle gives for an empty
        // title.
        QCOMPARE(loaded.notes.first().title, QStringLiteral("Untitled note"));
        QCOMPARE(loaded.notes.first().body, QStringLiteral("Ship on Friday"));
    }

    void monochromePreferencesOpenTheSettings()
    {
        clickNamed(QStringLiteral("monochrome.tasks-nav"));
        QTRY_VERIFY(visibleItem(QStringLiteral("monochrome.tasks")));
        clickNamed(QStringLiteral("monochrome.preferences"));
        QTRY_VERIFY(visibleItem(QStringLiteral("settings-workspace")));
        QVERIFY(ShellContext::instance()->root()->settingsPresented());
        // Emits the button's signal by name without going through the mouse. invokeMethod returns
        // false when it finds no such signal, so QVERIFY catches a renamed one.
        QVERIFY(QMetaObject::invokeMethod(visibleItem(QStringLiteral("settings.back")), "clicked"));
        QTRY_VERIFY(!visibleItem(QStringLiteral("settings-workspace")));
        // The surface was under the settings all along: its page is where it was.
        QVERIFY(visibleItem(QStringLiteral("monochrome.tasks")));
    }

    // The one main web view moves between the route's screen and the split's task pane,
    // is never doubled, and outlives every wrapper that placed it.
    void oneMainWebViewAcrossLayoutsAndRoutes()
    {
        browser()->loadDesktopChat();
        QTRY_VERIFY(visibleItem(QStringLiteral("route.agent")));
        QList<QQuickItem *> views;
        collectMainViews(m_window->contentItem(), views);
        QCOMPARE(views.size(), 1);
        // A QPointer becomes null when its item is destroyed. The later checks of this pointer
        // therefore show that the very same view is still alive, and not a new one that took its
        // place.
        const QPointer<QQuickItem> main = views.first();
        QVERIFY(main->isVisible());
        QVERIFY(hasAncestorNamed(main, QStringLiteral("route.agent")));

        // Split: the task pane holds it beside the browser.
        clickNamed(QStringLiteral("monochrome.browser"));
        QTRY_COMPARE(browser()->activeRoute(), TorvaneRoute::browserWorkspace());
        QTRY_VERIFY(hasAncestorNamed(main, QStringLiteral("monochrome.task-pane")));
        QVERIFY(main->isVisible());
        QTRY_VERIFY(visibleItem(QStringLiteral("route.browser")));
        views.clear();
        collectMainViews(m_window->contentItem(), views);
        // Comparing the whole list with the first pointer proves two things at once: there is
        // exactly one main view, and it is the one found at the start.
        QCOMPARE(views, QList<QQuickItem *>{main.data()});
        screenshot(QStringLiteral("monochrome-browser-split"));

        // Single layout: a window narrower than 1200 shows the browser alone.
        const QSize size = m_window->size();
        m_window->resize(1100, 768);
        QTRY_VERIFY(!hasAncestorNamed(main, QStringLiteral("monochrome.task-pane")));
        // The check above would also pass for a destroyed view, so its survival is checked on its
        // own.
        QVERIFY(main);
        views.clear();
        collectMainViews(m_window->contentItem(), views);
        // The view is alive but no wrapper holds it, so it is not in the window's item tree and
        // the walk comes back empty.
        QVERIFY(views.isEmpty());
        m_window->resize(size);
        QTRY_VERIFY(hasAncestorNamed(main, QStringLiteral("monochrome.task-pane")));

        // Back to the task: the route's screen takes it again, unreloaded.
        clickNamed(QStringLiteral("monochrome.browser"));
        // The same button works in both directions: from the agent it opens the browser split, and
        // from the browser it leads back to the agent.
        QTRY_COMPARE(browser()->activeRoute(), TorvaneRoute::agent());
        QTRY_VERIFY(hasAncestorNamed(main, QStringLiteral("route.agent")));
        QVERIFY(main->isVisible());

        // A page of the surface destroys every wrapper; the view lives on, unplaced.
        clickNamed(QStringLiteral("monochrome.today-nav"));
        QTRY_VERIFY(visibleItem(QStringLiteral("monochrome.today")));
        // Either state counts as unplaced: the view has no parent item, or it still has one but is
        // hidden.
        QTRY_VERIFY(!main->parentItem() || !main->isVisible());
        QVERIFY(main);
        clickNamed(QStringLiteral("monochrome.recent.thread-9"));
        QTRY_VERIFY(hasAncestorNamed(main, QStringLiteral("route.agent")));
        // Asking the model for the main view must return the item it already has, and not create a
        // second one.
        QCOMPARE(browser()->mainWebViewItem(m_window->contentItem()), main.data());
    }

    void unifiedToolsAndBrowserSplit()
    {
        clickNamed(QStringLiteral("monochrome.theme"));
        QQuickItem *glass = nullptr;
        // The menu opens after the click, so its row is looked up again on each try until it
        // exists.
        QTRY_VERIFY((glass = menuRow(QStringLiteral("monochrome.theme.menu"), QStringLiteral("theme.glass")))
                    != nullptr);
        screenshot(QStringLiteral("monochrome-theme-menu"));
        click(glass);
        QTRY_VERIFY(visibleItem(QStringLiteral("unified-workspace")));
        // The style named "glass" brings up the Unified surface, and the choice has to reach the
        // settings as well as the screen.
        QCOMPARE(m_settings->interfaceStyle(), QStringLiteral("glass"));
        QVERIFY(!visibleItem(QStringLiteral("dovi-monochrome-workspace")));
        QCOMPARE(textOf(QStringLiteral("unified.account")), QStringLiteral("Ada Lovelace"));
        // The oldest thread is listed here, although Monochrome's sidebar stops at seven and
        // leaves it out.
        QTRY_VERIFY(visibleItem(QStringLiteral("unified.recent.thread-1")));
        screenshot(QStringLiteral("unified-agent"));

        clickNamed(QStringLiteral("unified.tools"));
        QTRY_VERIFY(visibleItem(QStringLiteral("unified.tools-grid")));
        QCOMPARE(textOf(QStringLiteral("unified.title")), QStringLiteral("Tools"));
        screenshot(QStringLiteral("unified-tools"));
        // Unified tools are named by their position from zero, and position 2 is the skills row.
        // Reordering the rows would make this click open another tool.
        clickNamed(QStringLiteral("unified.tool.2"));
        QTRY_COMPARE(browser()->activeRoute(), TorvaneRoute::skills());
        QTRY_VERIFY(!visibleItem(QStringLiteral("unified.tools-grid")));

        clickNamed(QStringLiteral("unified.open-browser"));
        QTRY_COMPARE(browser()->activeRoute(), TorvaneRoute::browserWorkspace());
        QTRY_VERIFY(visibleItem(QStringLiteral("unified.task-pane")));
        // Fetched once and then followed through both wrappers: first the task pane beside the
        // browser, then the agent screen after going back.
        QQuickItem *main = browser()->mainWebViewItem(m_window->contentItem());
        QTRY_VERIFY(hasAncestorNamed(main, QStringLiteral("unified.task-pane")));
        QTRY_VERIFY(visibleItem(QStringLiteral("route.browser")));
        screenshot(QStringLiteral("unified-browser-split"));
        clickNamed(QStringLiteral("unified.back-to-task"));
        QTRY_COMPARE(browser()->activeRoute(), TorvaneRoute::agent());
        QTRY_VERIFY(hasAncestorNamed(main, QStringLiteral("route.agent")));

        // Home is loaded through the model, since no control is clicked for it here. On that route
        // Unified shows its start composer.
        browser()->load(TorvaneRoute::home());
        QTRY_VERIFY(visibleItem(QStringLiteral("unified.start")));
        screenshot(QStringLiteral("unified-home"));
    }

    // Needs the Unified surface that the previous slot left open, and ends on Studio. A new slot
    // that uses either alternative surface has to come before this one or switch the style back
    // first.
    void themeMenuTakesThemBackToStudio()
    {
        clickNamed(QStringLiteral("unified.theme"));
        QQuickItem *studio = nullptr;
        QTRY_VERIFY((studio = menuRow(QStringLiteral("unified.theme.menu"), QStringLiteral("theme.studio")))
                    != nullptr);
        // The check mark must follow the style in force, which is still glass at this point, so
        // both rows are read before the click changes it.
        QVERIFY(!studio->property("checked").toBool());
        QVERIFY(
            menuRow(QStringLiteral("unified.theme.menu"), QStringLiteral("theme.glass"))->property("checked").toBool());
        click(studio);
        QTRY_VERIFY(visibleItem(QStringLiteral("StudioWorkspaceView")));
        QCOMPARE(m_settings->interfaceStyle(), QStringLiteral("studio"));
    }
};

KOV_TEST_MAIN(TestSurfaceScreens)
#include "tst_surfacescreens.moc"
