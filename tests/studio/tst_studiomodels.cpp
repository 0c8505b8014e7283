/*
 * Drives the sidebar, workspace frame, agent team and home dashboard objects over a real
 * DesktopBrowserModel that is given fake web views, launchers and microphone access. Test
 * functions build their own Fixture, pass its model to the object under test with setBrowser(),
 * then act on one side and check the other: an action must reach the model, the settings or a
 * fake, and a change there must show in the bound object. Several lists are checked by their exact
 * row signals as well as their content, so a signal log is attached only once the starting state
 * is in place. Functions with a _data partner run once for each row it adds.
 */
#include "foundation/torvanesettings.h"
#include "host/desktopbrowsermodel.h"
#include "studio/homedashboard.h"
#include "studio/studioagentteam.h"
#include "studio/studiorules.h"
#include "studio/studiosidebarmodel.h"
#include "studio/studioworkspace.h"
#include "support/fakeplatform.h"
#include "support/fakewebview.h"
#include "support/modelsignallog.h"
#include "support/testmain.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUuid>

#include <cmath>

namespace {

// Holds the browser model together with everything it is given by pointer. The members must stay
// at a fixed address while the model lives, so a Fixture is built in place in each test and not
// copied.
struct Fixture
{
    // The owner is passed on to freshSharedSettings(); the Fixture itself keeps only a plain
    // pointer to the settings and does not delete them.
    explicit Fixture(QObject *owner)
    {
        settings = TestSupport::freshSharedSettings(owner);
        // The braces fill the first collaborators by position, so their order must match the
        // struct. The application launcher is set by name afterwards.
        DesktopBrowserModel::Collaborators c{settings, &views, &launcher, &microphone};
        c.applications = &applications;
        // The model comes last in the constructor, when the settings pointer is set and the fakes
        // whose addresses it receives already exist.
        model = std::make_unique<DesktopBrowserModel>(c);
    }
    TorvaneSettings *settings = nullptr;
    FakeWebViewFactory views;
    FakeDesktopLauncher launcher;
    FakeMicrophoneAuthorization microphone;
    FakeApplicationLauncher applications;
    // Declared last so that it is destroyed first: members go in reverse order, and the model must
    // not outlive the fakes it was given pointers to.
    std::unique_ptr<DesktopBrowserModel> model;
};

// Builds the same identity on each call, so a test can compare the model's session with a fresh
// signedIn() to show that nothing changed. The name also feeds other expectations: "AL" as
// initials and "Ada" in the greeting.
WorkspaceSessionState signedIn()
{
    WorkspaceIdentity identity;
    identity.id = QStringLiteral("user-1");
    identity.name = QStringLiteral("Ada Lovelace");
    identity.email = QStringLiteral("ada@example.com");
    identity.authProvider = QStringLiteral("email");
    return WorkspaceSessionState::authenticated(identity);
}

// The message count is fixed at 3, which the thread list is later expected to show as the text
// "3".
DesktopConversationThread savedThread(const QString &id, const QString &title, const QString &preview)
{
    DesktopConversationThread t;
    t.id = id;
    t.title = title;
    t.preview = preview;
    t.messageCount = 3;
    return t;
}

// Reads one key from each map as text, in list order. An entry without the key gives an empty
// string instead of being skipped, so positions still match the rows. Booleans come out as "true"
// and "false".
QStringList field(const QVariantList &list, const char *key)
{
    QStringList values;
    for (const QVariant &entry : list)
        values.append(entry.toMap().value(QLatin1String(key)).toString());
    return values;
}

// Looks for the fragment anywhere in any script the main view has recorded so far. An earlier
// script in the same test counts too, so choose a fragment that only the action under test would
// send.
bool mainViewRan(const Fixture &f, const QString &fragment)
{
    for (const QString &script : std::as_const(f.views.mainView->scripts)) {
        if (script.contains(fragment))
            return true;
    }
    return false;
}

} // namespace

// The objects the Studio views bind to, over the real model with recording web views.
class TestStudioModels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this once, before the first test function, so the environment is ready before
    // any Fixture creates settings.
    void initTestCase() { TestSupport::prepareEnvironment(); }

    // Activates the nine destinations in turn and checks three things after each: the model's
    // route, the selected column and the row signals.
    void sidebarDestinationsLoadTheirRoutes()
    {
        Fixture f(this);
        StudioSidebarModel sidebar;
        sidebar.setBrowser(f.model.get());
        DestinationListModel *items = sidebar.destinationList();
        // Watches the list for as long as the test runs and turns any inconsistent row signal or
        // index into a test failure, beside the explicit checks below.
        QAbstractItemModelTester tester(items, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(items->rowCount(), 9);
        // The order is the order of the sidebar rows: entry i is the route that row i must open.
        const QList<TorvaneRoute> routes{
            TorvaneRoute::home(),       TorvaneRoute::agent(),   TorvaneRoute::messaging(),
            TorvaneRoute::connectors(), TorvaneRoute::skills(),  TorvaneRoute::browserWorkspace(),
            TorvaneRoute::voice(),      TorvaneRoute::pricing(), TorvaneRoute::support()};
        TestSupport::ModelSignalLog log(sidebar.destinationList());
        for (int i = 0; i < 9; ++i) {
            // Read before the activation, because afterwards the old selection is gone. It is -1
            // when no row was selected.
            const int previous = int(TestSupport::column(items, "selected").indexOf(QStringLiteral("true")));
            sidebar.activate(TestSupport::column(items, "destinationIndex").at(i).toInt());
            QCOMPARE(f.model->activeRoute(), routes.at(i));
            // Exactly the active destination is selected, and only the rows that changed say so.
            for (int j = 0; j < 9; ++j)
                QCOMPARE(TestSupport::column(items, "selected").at(j), QLatin1String(i == j ? "true" : "false"));
            // Activating the row that is already selected must signal nothing. Otherwise the old
            // and new rows are expected in ascending order: going from row 0 to row 1 gives
            // "change 0-0 selected" and "change 1-1 selected". A previous value of -1 is dropped
            // by the row >= 0 check.
            QStringList expected;
            if (previous != i) {
                for (int row : {std::min(previous, i), std::max(previous, i)}) {
                    // arg() replaces both %1 marks with the same number, so row 3 becomes "change
                    // 3-3 selected".
                    if (row >= 0)
                        expected.append(QStringLiteral("change %1-%1 selected").arg(row));
                }
            }
            // Each pass compares the signals of its own activation only, so the log has to be
            // taken on every pass, also when nothing is expected.
            QCOMPARE(log.take(), expected);
        }
        // A pack workspace selects no destination.
        f.model->setActiveRoute(TorvaneRoute::packWorkspace(QStringLiteral("business-saas")));
        QVERIFY(!TestSupport::column(items, "selected").contains(QStringLiteral("true")));
        // The valid indexes are 0 to 8. One below and one above must both be ignored, leaving the
        // pack workspace as the active route.
        sidebar.activate(-1);
        sidebar.activate(9);
        QCOMPARE(f.model->activeRoute(), TorvaneRoute::packWorkspace(QStringLiteral("business-saas")));
    }

    // Covers the two ways to empty the search text: clearSearch() keeps the search open, while
    // toggling it off closes it and drops the text as well.
    void searchFiltersAndClosingForgetsTheText()
    {
        Fixture f(this);
        StudioSidebarModel sidebar;
        sidebar.setBrowser(f.model.get());
        QSignalSpy changed(&sidebar, &StudioSidebarModel::changed);
        sidebar.toggleSearch();
        QVERIFY(sidebar.searching());
        QCOMPARE(sidebar.searchToggleSymbol(), QStringLiteral("xmark"));
        QCOMPARE(sidebar.searchToggleHelp(), QStringLiteral("Close search"));
        const DestinationListModel *items = sidebar.destinationList();
        // The spaces and capitals are deliberate: the filter has to trim the text and ignore case
        // to find "Billing" from it.
        sidebar.setSearchText(QStringLiteral(" BILL "));
        QCOMPARE(TestSupport::column(items, "title"), QStringList{QStringLiteral("Billing")});
        // The index still names the destination in the full list.
        QCOMPARE(TestSupport::column(items, "destinationIndex"), QStringList{QStringLiteral("7")});
        sidebar.clearSearch();
        QVERIFY(sidebar.searching());
        QCOMPARE(items->rowCount(), 9);
        // Text that matches nothing gives an empty list. It is left in place so that closing the
        // search below has something to forget.
        sidebar.setSearchText(QStringLiteral("zzz"));
        QCOMPARE(items->rowCount(), 0);
        sidebar.toggleSearch();
        QVERIFY(!sidebar.searching());
        QVERIFY(sidebar.searchText().isEmpty());
        QCOMPARE(sidebar.searchToggleHelp(), QStringLiteral("Search Kov AI"));
        // Only a lower bound: five calls above alter the search, and the test does not fix how
        // many signals each of them sends.
        QVERIFY(changed.count() >= 4);
    }

    // Each row gives the session state, the loading flag, the error text, the number of threads in
    // the history and whether the sidebar should show it. For a signed-in account only the number
    // of threads decides; loading and error do not hide a list that has entries.
    void savedConversationsFromTheNativeHistory_data()
    {
        QTest::addColumn<WorkspaceSessionState>("state");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("threads");
        QTest::addColumn<bool>("shown");
        QTest::newRow("empty") << signedIn() << false << QString() << 0 << false;
        QTest::newRow("loading, nothing yet") << signedIn() << true << QString() << 0 << false;
        QTest::newRow("error, nothing kept") << signedIn() << false << QStringLiteral("History failed.") << 0 << false;
        // A failed refresh keeps the list the account already had.
        QTest::newRow("error, list kept") << signedIn() << false << QStringLiteral("History failed.") << 2 << true;
        QTest::newRow("loading, list kept") << signedIn() << true << QString() << 2 << true;
        QTest::newRow("listed") << signedIn() << false << QString() << 2 << true;
        // The two threads are still in the history here. They must stay hidden because the session
        // is not an authenticated one, and the same goes for the checking state.
        QTest::newRow("signed out") << WorkspaceSessionState::signedOut() << false << QString() << 2 << false;
        QTest::newRow("checking") << WorkspaceSessionState::checking() << false << QString() << 2 << false;
    }

    // Sets the session first and the history second, then compares what the sidebar shows. The
    // checks after the early return need two threads, which every row with shown set to true has.
    void savedConversationsFromTheNativeHistory()
    {
        QFETCH(WorkspaceSessionState, state);
        QFETCH(bool, loading);
        QFETCH(QString, error);
        QFETCH(int, threads);
        QFETCH(bool, shown);
        Fixture f(this);
        StudioSidebarModel sidebar;
        sidebar.setBrowser(f.model.get());
        f.model->setWorkspaceSessionState(state);
        // Starts from a copy of the model's own history, so fields this test does not set keep
        // their values. Nothing reaches the model until setNativeHistory() is called.
        DesktopConversationHistory history = f.model->nativeHistory();
        history.loading = loading;
        // An empty text in the data row stands for no error at all and becomes an empty optional,
        // not an error with an empty message.
        history.error = error.isEmpty() ? std::nullopt : std::optional<QString>(error);
        history.threads.clear();
        for (int i = 0; i < threads; ++i)
            history.threads.append(savedThread(QStringLiteral("t%1").arg(i), QStringLiteral("Chat %1").arg(i),
                                               QStringLiteral("Start a fresh conversation")));
        history.activeThreadID = QStringLiteral("t1");
        // Attached after the session change, so the count covers the history update alone. The
        // signal is required even in the rows where the list stays hidden.
        QSignalSpy changed(&sidebar, &StudioSidebarModel::changed);
        f.model->setNativeHistory(history);
        QVERIFY(changed.count() >= 1);
        QCOMPARE(sidebar.showsHistory(), shown);
        const ThreadListModel *list = sidebar.threadList();
        QCOMPARE(list->rowCount(), shown ? threads : 0);
        if (!shown)
            return;
        QCOMPARE(sidebar.historyLabel(), QStringLiteral("Recent chats"));
        // The threads were saved with the preview "Start a fresh conversation", which the list
        // must show as an empty preview.
        QCOMPARE(TestSupport::column(list, "preview").at(1), QString());
        QCOMPARE(TestSupport::column(list, "count").at(1), QStringLiteral("3"));
        // The active thread is selected only on the agent route.
        QCOMPARE(TestSupport::column(list, "selected"), (QStringList{"false", "false"}));
        // Only the route changes here. The active thread t1 is row 1, so its selected value turns
        // true without a new history being set.
        f.model->setActiveRoute(TorvaneRoute::agent());
        QCOMPARE(TestSupport::column(list, "selected"), (QStringList{"false", "true"}));
        sidebar.toggleSearch();
        // Matches the title "Chat 0" although the case differs, and leaves out "Chat 1". The label
        // changes with the search as well.
        sidebar.setSearchText(QStringLiteral("chat 0"));
        QCOMPARE(TestSupport::column(list, "threadId"), QStringList{QStringLiteral("t0")});
        QCOMPARE(sidebar.historyLabel(), QStringLiteral("Chat results"));
        sidebar.setSearchText(QStringLiteral("zzz"));
        // The history still holds both threads, but a search without a match hides the whole
        // section.
        QVERIFY(!sidebar.showsHistory());
    }

    // The sidebar's rows follow the history row by row: only the rows that changed are
    // signalled, never the whole list.
    void threadListSignalsOnlyWhatChanged_data()
    {
        // The before and after columns are short list specs that the test function parses, and
        // activeAfter is the thread active in the second list. The first list is always set with
        // "a" active.
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("activeAfter");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("the same list again") << "a b c"
                                             << "a b c"
                                             << "a" << QStringList();
        QTest::newRow("a new thread on top") << "a b"
                                             << "n a b"
                                             << "a" << QStringList{"insert 0-0"};
        QTest::newRow("two new at the end") << "a"
                                            << "a b c"
                                            << "a" << QStringList{"insert 1-2"};
        QTest::newRow("a title changes") << "a b c"
                                         << "a b=Renamed c"
                                         << "a" << QStringList{"change 1-1 title"};
        QTest::newRow("a thread goes") << "a b c"
                                       << "a c"
                                       << "a" << QStringList{"remove 1-1"};
        QTest::newRow("the last two go") << "a b c"
                                         << "a"
                                         << "a" << QStringList{"remove 1-2"};
        // A reordered thread must be reported as one move, not as a removal and an insertion. Here
        // c goes from row 2 to row 0.
        QTest::newRow("the latest moves to the top") << "a b c"
                                                     << "c a b"
                                                     << "a" << QStringList{"move 2 to 0"};
        // Only the active thread differs: a in row 0 loses the selection and c in row 2 gains it,
        // while b stays silent.
        QTest::newRow("another thread is opened") << "a b c"
                                                  << "a b c"
                                                  << "c" << QStringList{"change 0-0 selected", "change 2-2 selected"};
        // Row numbers refer to the list as it stands after the step before. Removing b from row 1
        // leaves "a c", inserting n at row 0 gives "n a c", and a is by then in row 1, where its
        // title changes.
        QTest::newRow("gone, new and renamed at once")
            << "a b c"
            << "n a=Renamed c"
            << "a" << QStringList{"remove 1-1", "insert 0-0", "change 1-1 title"};
    }

    // Sets the first history, attaches the log, sets the second history and compares the signals.
    // Without the agent route no thread would be selected, and the rows that expect a selection
    // change would see none.
    void threadListSignalsOnlyWhatChanged()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QString, activeAfter);
        QFETCH(QStringList, expected);
        // "id" or "id=Title", separated by spaces.
        const auto history = [](const QString &spec, const QString &active) {
            DesktopConversationHistory h;
            for (const QString &entry : spec.split(u' ', Qt::SkipEmptyParts)) {
                // "b=Renamed" gives the id b and the title Renamed. A plain "b" has no second
                // part, so value() falls back to "Chat b".
                const QStringList parts = entry.split(u'=');
                h.threads.append(
                    savedThread(parts.at(0), parts.value(1, QStringLiteral("Chat ") + parts.at(0)), QString()));
            }
            h.activeThreadID = active;
            return h;
        };
        Fixture f(this);
        StudioSidebarModel sidebar;
        sidebar.setBrowser(f.model.get());
        QAbstractItemModelTester tester(sidebar.threadList(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        f.model->setWorkspaceSessionState(signedIn());
        f.model->setActiveRoute(TorvaneRoute::agent());
        f.model->setNativeHistory(history(before, QStringLiteral("a")));
        TestSupport::ModelSignalLog log(sidebar.threadList());
        f.model->setNativeHistory(history(after, activeAfter));
        QCOMPARE(log.take(), expected);
        // Stripping each "=Title" from the spec leaves the ids in order: "a b=Renamed c" is
        // compared as "a b c". The copy is needed because remove() edits the string in place.
        QCOMPARE(TestSupport::column(sidebar.threadList(), "threadId").join(u' '),
                 QString(after).remove(QRegularExpression(QStringLiteral("=\\w+"))));
        // Signing out empties the list in one removal.
        const int rows = sidebar.threadList()->rowCount();
        // The row count is read before signing out, since the list is empty afterwards. Three rows
        // give "remove 0-2", one row gives "remove 0-0".
        f.model->setWorkspaceSessionState(WorkspaceSessionState::signedOut());
        QCOMPARE(log.take(), QStringList{QStringLiteral("remove 0-%1").arg(rows - 1)});
        QCOMPARE(sidebar.threadList()->rowCount(), 0);
    }

    // Goes through the account actions in order, switching the session between them, because
    // createAccount is tried from the signed-out state and the others from the signed-in one.
    void accountMenuActionsReachTheModel()
    {
        Fixture f(this);
        StudioSidebarModel sidebar;
        sidebar.setBrowser(f.model.get());
        f.model->setWorkspaceSessionState(signedIn());
        QCOMPARE(sidebar.nameLine(), QStringLiteral("Ada Lovelace"));
        QCOMPARE(sidebar.initials(), QStringLiteral("AL"));
        // A request to open the settings shows as a new ID, so the test compares it with the one
        // before instead of expecting a certain value.
        const QUuid before = f.model->settingsRequestID();
        sidebar.triggerAccountAction(QStringLiteral("settings"));
        QVERIFY(f.model->settingsRequestID() != before);
        // A busy account action blocks a second one even from a stale menu.
        f.model->setAccountActionInFlight(true);
        // The entry is picked by its position in the signed-in menu, so adding or moving entries
        // above it means changing this index.
        QVERIFY(!sidebar.accountMenu().at(6).toMap().value(QStringLiteral("enabled")).toBool());
        // Calls the action directly, as a menu opened before the flag was set could. The session
        // must still equal signedIn() afterwards.
        sidebar.triggerAccountAction(QStringLiteral("signOut"));
        QCOMPARE(f.model->workspaceSessionState(), signedIn());
        // The flag has to be cleared again, or the next account action would be tried while
        // another one still counts as running.
        f.model->setAccountActionInFlight(false);
        f.model->setWorkspaceSessionState(WorkspaceSessionState::signedOut());
        sidebar.triggerAccountAction(QStringLiteral("createAccount"));
        QVERIFY(f.model->isAuthenticationPresented());
        QCOMPARE(f.model->authenticationIntent(), DesktopAuthIntent(DesktopAuthIntent::SignUp));
    }

    // Follows one choice of provider to each place it must reach: the model, the stored setting, a
    // script in the main view and the labels of the picker.
    void modelPickerWritesThroughTheModel()
    {
        Fixture f(this);
        StudioWorkspace studio;
        studio.setBrowser(f.model.get());
        f.model->setActiveRoute(TorvaneRoute::agent());
        QVERIFY(studio.showsModelPicker());
        QCOMPARE(studio.providerLabel(), QStringLiteral("Auto"));
        // Both spies are created after the route change, so they count only what the choice of
        // provider causes.
        QSignalSpy selected(f.model.get(), &DesktopBrowserModel::selectedModelProviderChanged);
        QSignalSpy changed(&studio, &StudioWorkspace::changed);
        studio.chooseProvider(QStringLiteral("cursor"));
        QCOMPARE(selected.count(), 1);
        QCOMPARE(f.model->selectedModelProvider(), TorvaneModelProvider(TorvaneModelProvider::Cursor));
        QCOMPARE(f.settings->modelProvider(), QStringLiteral("cursor"));
        QVERIFY(mainViewRan(f, QStringLiteral("cursor")));
        QVERIFY(changed.count() >= 1);
        QCOMPARE(studio.providerLabel(), QStringLiteral("Cursor Composer"));
        QCOMPARE(studio.providerSymbol(), QStringLiteral("terminal"));
        QCOMPARE(studio.modelValue(), QStringLiteral("Cursor Composer"));
        QCOMPARE(studio.providerID(), QStringLiteral("cursor"));
        // The same choice again, and an unknown one, change nothing.
        studio.chooseProvider(QStringLiteral("cursor"));
        studio.chooseProvider(QStringLiteral("gpt-9"));
        // Still 1 after three calls: only the first one changed the provider.
        QCOMPARE(selected.count(), 1);
        // The hosted model settings open in the main view and leave the choice alone.
        // They live on the workspace host in use, so they open in the main view, never in a tab.
        studio.openModelSettings();
        // section() with index 1 returns what follows the first question mark, so this compares
        // the query part alone.
        QCOMPARE(f.model->currentURLString().section(QLatin1Char('?'), 1), QStringLiteral("settings=models"));
        QVERIFY(f.model->currentURLString().contains(QStringLiteral("/workspace")));
        QCOMPARE(QUrl(f.model->currentURLString()).host(), f.model->managedBrowserBaseURL().host());
        QCOMPARE(f.model->activeRoute().kind(), TorvaneRoute::Agent);
        QVERIFY(f.model->browserTabs().size() <= 1);
        QVERIFY(!f.views.mainView->loads.isEmpty());
        QCOMPARE(f.views.mainView->loads.last().host(), f.model->managedBrowserBaseURL().host());
        QCOMPARE(f.model->selectedModelProvider(), TorvaneModelProvider(TorvaneModelProvider::Cursor));
        // The value shown depends on the route: on the voice route it names the realtime model,
        // although Cursor is still the chosen provider.
        f.model->setActiveRoute(TorvaneRoute::voice());
        QCOMPARE(studio.modelValue(), QStringLiteral("Realtime 2.1"));
    }

    // The inspector is shown only when the setting is on, the route has one, the window leaves
    // enough room and messaging is not presented. The steps below switch these conditions one
    // after another, so their order matters.
    void frameFollowsSettingsWidthAndRoute()
    {
        Fixture f(this);
        StudioWorkspace studio;
        studio.setBrowser(f.model.get());
        studio.setWindowWidth(1366);
        QVERIFY(studio.sidebarVisible());
        QVERIFY(studio.inspectorRequested());
        QCOMPARE(studio.sidebarWidth(), 246);
        // The setting asks for the inspector, but the home route, where the model starts, does not
        // show it.
        QVERIFY(!studio.inspectorShown()); // home
        f.model->setActiveRoute(TorvaneRoute::agent());
        QVERIFY(studio.inspectorShown());
        QCOMPARE(studio.inspectorToggleHelp(), QStringLiteral("Hide context"));
        studio.toggleInspector();
        QVERIFY(!f.settings->showInspector());
        QVERIFY(!studio.inspectorShown());
        QCOMPARE(studio.inspectorToggleHelp(), QStringLiteral("Show context"));
        studio.toggleInspector();
        // At 1366 the 246 wide sidebar leaves 1120 and the inspector is shown. At 1100 it leaves
        // 854 and the inspector is hidden.
        studio.setWindowWidth(1100);
        // Too narrow: hidden, but the setting stays on.
        QVERIFY(!studio.inspectorShown());
        QVERIFY(f.settings->showInspector());
        studio.toggleSidebar();
        QVERIFY(!f.settings->sidebarVisible());
        QCOMPARE(studio.sidebarToggleHelp(), QStringLiteral("Show sidebar"));
        // With the sidebar gone the full 1100 is free, so the inspector comes back without its
        // setting being touched.
        QVERIFY(studio.inspectorShown());
        studio.setMessagingPresented(true);
        QVERIFY(!studio.inspectorShown());
        // A theme with flat chrome narrows the sidebar.
        f.settings->setInterfaceStyle(QStringLiteral("quiet-aperture"));
        // The sidebar is still hidden from the toggle above; its width is reported all the same.
        QCOMPARE(studio.sidebarWidth(), 224);
    }

    void themePickerGoesThroughThePreferences()
    {
        Fixture f(this);
        StudioWorkspace studio;
        studio.setBrowser(f.model.get());
        QCOMPARE(studio.themeList()->count(), 8);
        QCOMPARE(studio.themeList()->keyAt(0), QStringLiteral("studio"));
        studio.chooseTheme(QStringLiteral("washi-ember"));
        QCOMPARE(f.model->desktopPreferences().interfaceStyle, QStringLiteral("washi-ember"));
        QCOMPARE(f.settings->interfaceStyle(), QStringLiteral("washi-ember"));
        QCOMPARE(studio.themeList()->chosenTitle(), QStringLiteral("Washi Ember"));
        // "sepia" is not one of the eight themes, so the choice is ignored and the earlier theme
        // stays.
        studio.chooseTheme(QStringLiteral("sepia"));
        QCOMPARE(f.model->desktopPreferences().interfaceStyle, QStringLiteral("washi-ember"));
    }

    // Covers which targets the menu lists, which address each target receives and how a failed
    // start is reported. The installed applications and the launch error are set on the fake
    // launcher between the steps.
    void openInHandsOverABrowsableAddress()
    {
        Fixture f(this);
        StudioWorkspace studio;
        studio.setBrowser(f.model.get());
        OpenInTargetListModel *openIn = studio.openInList();
        QAbstractItemModelTester tester(openIn, QAbstractItemModelTester::FailureReportingMode::QtTest);
        openIn->refresh();
        QCOMPARE(TestSupport::column(openIn, "title"), (QStringList{"Kov AI Browser", "Default browser"}));
        QCOMPARE(TestSupport::column(openIn, "targetId"), (QStringList{"inApp", "default"}));

        // Only Chromium installed: the menu sees it when it opens next.
        f.applications.installed = {QStringLiteral("chromium.desktop")};
        // The list must not change by itself when an application appears; it is read again on
        // refresh().
        QCOMPARE(openIn->rowCount(), 2);
        openIn->refresh();
        QCOMPARE(TestSupport::column(openIn, "title"), (QStringList{"Kov AI Browser", "Default browser", "Chromium"}));
        QCOMPARE(TestSupport::column(openIn, "symbol"), (QStringList{"safari", "globe", "globe"}));
        // Google Chrome wins when both are there.
        f.applications.installed.append(QStringLiteral("google-chrome.desktop"));
        openIn->refresh();
        QCOMPARE(TestSupport::column(openIn, "title").last(), QStringLiteral("Google Chrome"));

        // A pack workspace publishes a display address; the browser gets its hosted page.
        f.model->setActiveRoute(TorvaneRoute::packWorkspace(QStringLiteral("business-saas")));
        f.model->setCurrentURLString(QStringLiteral("torvane://workspace/business-saas"));
        studio.openIn(QStringLiteral("chrome"));
        QCOMPARE(f.applications.launches.size(), 1);
        // The expected address is the route's own one, not the torvane address set as the current
        // URL above.
        const QUrl hosted = TorvaneRoute::packWorkspace(QStringLiteral("business-saas")).url();
        QCOMPARE(f.applications.launches.first().first, QStringLiteral("google-chrome.desktop"));
        QCOMPARE(f.applications.launches.first().second, QList<QUrl>{hosted});
        // Runs the event loop once so that a result delivered later can arrive before the error
        // text is checked.
        QTest::qWait(0);
        QVERIFY(studio.handOffError().isEmpty());

        f.model->setActiveRoute(TorvaneRoute::agent());
        f.model->setCurrentURLString(QStringLiteral("https://kov.example/agent.html"));
        // The default browser goes through the desktop launcher, not the application launcher, and
        // an ordinary web address is handed over unchanged.
        studio.openIn(QStringLiteral("default"));
        QCOMPARE(f.launcher.opened, QList<QUrl>{QUrl(QStringLiteral("https://kov.example/agent.html"))});

        // A browser that does not start says so.
        f.applications.launchError = QStringLiteral("Failed to execute child process");
        f.model->setTitle(QStringLiteral("Agent"));
        studio.openIn(QStringLiteral("chrome"));
        // The result comes in through the event loop, so the check is repeated until the text
        // appears. The message is made from the target's name and the title set above.
        QTRY_COMPARE(studio.handOffError(), QStringLiteral("Google Chrome could not open Agent."));
        // A failure that answers after a later hand-off began does not speak for it.
        studio.openIn(QStringLiteral("chrome"));
        // The error is removed between two hand-offs with no event loop run in between, so the
        // first can still be unanswered when the second begins. The message left from the earlier
        // failure must be gone too.
        f.applications.launchError.reset();
        studio.openIn(QStringLiteral("chrome"));
        QTest::qWait(20);
        QVERIFY(studio.handOffError().isEmpty());

        // None installed: nothing starts, and the menu's name for it says why.
        f.applications.installed.clear();
        const auto launched = f.applications.launches.size();
        studio.openIn(QStringLiteral("chrome"));
        QCOMPARE(f.applications.launches.size(), launched);
        // Checked without waiting: with nothing to start, the error is set before openIn()
        // returns.
        QCOMPARE(studio.handOffError(), QStringLiteral("Google Chrome could not open Agent."));

        // The in-app browser gets a tab of its own.
        const auto tabs = f.model->browserTabSessions().size();
        studio.openIn(QStringLiteral("inApp"));
        QCOMPARE(f.model->browserTabSessions().size(), tabs + 1);
        QCOMPARE(f.model->activeRoute(), TorvaneRoute::browserWorkspace());
    }

    // Walks through the add form with a blank title, a title that matches a built-in agent and a
    // new one, then chooses an existing agent. Later steps build on the selection left by earlier
    // ones.
    void agentTeamAddsAndHandsOver()
    {
        Fixture f(this);
        StudioAgentTeam team;
        team.setBrowser(f.model.get());
        QCOMPARE(team.selectedTitle(), QStringLiteral("Architect"));
        QAbstractItemModelTester tester(team.entryList(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(TestSupport::column(team.entryList(), "code"),
                 (QStringList{"ARC", "ADS", "DEV", "INT", "SEO", "TES"}));
        QCOMPARE(team.packRowLabel(), QStringLiteral("Browse agent packs"));

        team.setCreating(true);
        // A title of spaces counts as empty: addAgent() leaves the form open and the draft as
        // typed.
        team.setDraftTitle(QStringLiteral("  "));
        team.addAgent();
        QVERIFY(team.creating());
        QCOMPARE(team.draftTitle(), QStringLiteral("  "));

        // Trimmed and compared without case, this is the built-in Architect, so nothing is stored.
        // The selection and the prompt still take the title as typed, without the spaces.
        team.setDraftTitle(QStringLiteral(" architect "));
        team.addAgent();
        QVERIFY(f.settings->customSubagentTitles().isEmpty());
        QCOMPARE(team.selectedTitle(), QStringLiteral("architect"));
        QVERIFY(!team.creating());
        QVERIFY(team.draftTitle().isEmpty());
        QCOMPARE(f.model->pendingAgentPrompt()->subagent().value_or(QString()), QStringLiteral("architect"));
        QCOMPARE(f.model->activeRoute(), TorvaneRoute::agent());
        // The case differs, so no chip is highlighted.
        QVERIFY(!TestSupport::column(team.entryList(), "selected").contains(QStringLiteral("true")));

        // Custom titles are stored one per line. The empty lines at the end are dropped when the
        // next title is added, giving "QA" and "Growth Lead" with a single break between them.
        f.settings->setCustomSubagentTitles(QStringLiteral("QA\n\n"));
        team.setDraftTitle(QStringLiteral("Growth Lead"));
        // The six built-in agents are rows 0 to 5 and QA is row 6, so the new agent becomes row 7.
        // No row was selected before, so no other row reports a change.
        TestSupport::ModelSignalLog log(team.entryList());
        team.addAgent();
        QCOMPARE(f.settings->customSubagentTitles(), QStringLiteral("QA\nGrowth Lead"));
        // The new agent is one more row, then the chosen one; the others stay as they are.
        QCOMPARE(log.take(), (QStringList{QStringLiteral("insert 7-7"), QStringLiteral("change 7-7 selected")}));
        // A title of two words gives its initials as the code, where the built-in titles above
        // have three letters.
        QCOMPARE(TestSupport::column(team.entryList(), "code").last(), QStringLiteral("GL"));
        QCOMPARE(TestSupport::column(team.entryList(), "selected").last(), QStringLiteral("true"));

        // SEO is row 4 and gains the selection that Growth Lead in row 7 loses.
        team.choose(QStringLiteral("SEO"));
        QCOMPARE(log.take(),
                 (QStringList{QStringLiteral("change 4-4 selected"), QStringLiteral("change 7-7 selected")}));
        QCOMPARE(team.selectedTitle(), QStringLiteral("SEO"));
        QCOMPARE(
            f.model->pendingAgentPrompt()->prompt(),
            QStringLiteral("Act as the SEO helper. Start by defining your role, the inputs you need, the decisions "
                           "you can make, and what needs owner approval."));
        team.browsePacks();
        QCOMPARE(f.model->activeRoute(), TorvaneRoute::agentPacks());
    }

    // On the route of a known pack the team lists that pack's helpers instead of the default
    // agents, and choosing one selects the helper in the model.
    void agentTeamInsideAPackListsItsHelpers()
    {
        Fixture f(this);
        AgentUseCasePack pack;
        pack.id = QStringLiteral("pack-1");
        pack.title = QStringLiteral("Ecommerce");
        pack.approvalDetail = QStringLiteral("Ask before refunds.");
        for (const char *name : {"Ada", "Bea", "Cy"}) {
            AgentPackHelper helper;
            helper.id = QStringLiteral("h-") + QLatin1String(name);
            helper.name = QLatin1String(name);
            pack.helpers.append(helper);
        }
        f.model->setAgentPackCatalog({pack});
        StudioAgentTeam team;
        team.setBrowser(f.model.get());
        // The route's id must equal the pack's id for the helpers to be found.
        f.model->setActiveRoute(TorvaneRoute::packWorkspace(QStringLiteral("pack-1")));
        QCOMPARE(team.titles(), (QStringList{"Ada", "Bea", "Cy"}));
        QCOMPARE(team.packRowLabel(), QStringLiteral("Ecommerce Workspace"));
        // The name is matched without regard to case, and the model receives the helper's id,
        // "h-Bea", not the typed name.
        team.choose(QStringLiteral("bea"));
        // The helper goes to its pack workspace, not to a plain sub-agent prompt.
        QCOMPARE(f.model->selectedPackHelperID().value_or(QString()), QStringLiteral("h-Bea"));
        QVERIFY(!f.model->pendingAgentPrompt());
        // No pack in the catalog has this id, so the team falls back to the default agents and the
        // general label.
        f.model->setActiveRoute(TorvaneRoute::packWorkspace(QStringLiteral("gone")));
        QCOMPARE(team.titles(), StudioRules::defaultAgents());
        QCOMPARE(team.packRowLabel(), QStringLiteral("Browse agent packs"));
    }

    // The clock is replaced by functions that return a fixed time, so the greeting does not depend
    // on when the test runs.
    void homeDashboardWithAFixedClock()
    {
        Fixture f(this);
        HomeDashboard home;
        home.setBrowser(f.model.get());
        home.setClock([] { return QDateTime(QDate(2026, 3, 2), QTime(9, 30)); });
        QCOMPARE(home.greeting(), QStringLiteral("Good morning."));
        f.model->setWorkspaceSessionState(signedIn());
        // Only the first name of "Ada Lovelace" is used, and signing in is enough to change the
        // greeting.
        QCOMPARE(home.greeting(), QStringLiteral("Good morning, Ada."));
        home.setClock([] { return QDateTime(QDate(2026, 3, 2), QTime(20, 0)); });
        QCOMPARE(home.greeting(), QStringLiteral("Good evening, Ada."));

        // The usual case: empty lists.
        QCOMPARE(field(home.metrics(), "label"), QStringList{QStringLiteral("Connected tools")});
        QVERIFY(!home.hasActiveRequest());
        QVERIFY(home.activityRows().isEmpty());
        QCOMPARE(field(home.setupRows(), "value"), (QStringList{"0 connected", "8 agents", "Approval-first"}));
        QAbstractItemModelTester setupTester(home.setupList(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(TestSupport::column(home.metricList(), "rowKey"), QStringList{QStringLiteral("Connected tools")});
        QCOMPARE(home.quickActionList()->rowCount(), int(home.quickActions().size()));
        // Attached before the count changes. The one call below must update the first row in each
        // of the two lists, and no other row.
        TestSupport::ModelSignalLog setup(home.setupList());
        TestSupport::ModelSignalLog metrics(home.metricList());
        home.setConnectedCount(1);
        QCOMPARE(field(home.setupRows(), "value").first(), QStringLiteral("1 connected"));
        // Only the rows whose text changed are signalled.
        QCOMPARE(setup.take(), QStringList{QStringLiteral("change 0-0 entry")});
        QCOMPARE(metrics.take(), QStringList{QStringLiteral("change 0-0 entry")});

        RequestItem broken;
        broken.title = QStringLiteral("Launch");
        broken.agent = QStringLiteral("Ads");
        broken.summary = QStringLiteral("Drafts ready");
        broken.status = RequestStatus::Drafting;
        // NaN compares false with everything, so a plain range check can let it through. The
        // expected result is a progress of 0 with a dash in place of the percentage.
        broken.progress = std::nan("");
        home.setRequests({broken});
        QVERIFY(home.hasActiveRequest());
        const QVariantMap request = home.activeRequestMap();
        QCOMPARE(request.value(QStringLiteral("progress")).toDouble(), 0.0);
        QCOMPARE(request.value(QStringLiteral("percent")).toString(), QStringLiteral("—"));
        // The prompt is built from the title and summary of the request, and the request's agent
        // becomes the sub-agent.
        home.resume();
        QCOMPARE(f.model->pendingAgentPrompt()->prompt(),
                 QStringLiteral("Continue the open request titled \"Launch\". Current summary: Drafts ready"));
        QCOMPARE(f.model->pendingAgentPrompt()->subagent().value_or(QString()), QStringLiteral("Ads"));

        QList<ActivityItem> activity;
        // Seven items are more than the dashboard shows: it keeps five, and each of them but the
        // last has a divider.
        for (int i = 0; i < 7; ++i) {
            ActivityItem item;
            item.id = QString::number(i);
            item.tone = AccentTone::Green;
            activity.append(item);
        }
        home.setActivity(activity);
        QCOMPARE(home.activityRows().size(), 5);
        QCOMPARE(field(home.activityRows(), "divider"), (QStringList{"true", "true", "true", "true", "false"}));

        // The indexes follow the order of the setup rows: connected tools, agents, approvals.
        home.runSetup(0);
        QCOMPARE(f.model->activeRoute(), TorvaneRoute::connectors());
        home.runSetup(1);
        QCOMPARE(f.model->activeRoute(), TorvaneRoute::agentPacks());
        home.runSetup(2);
        QCOMPARE(f.model->activeRoute(), TorvaneRoute::support());
        home.runQuickAction(2);
        QCOMPARE(f.model->activeRoute(), TorvaneRoute::browserWorkspace());
        home.runQuickAction(1);
        QCOMPARE(f.model->pendingAgentPrompt()->prompt(), QString::fromUtf8(HomeDashboard::reviewApprovalsPrompt));
        // The prompt replaces the one left by resume(), and the sub-agent "Ads" must not carry
        // over to it.
        QVERIFY(!f.model->pendingAgentPrompt()->subagent());
    }

    // The custom titles are one stored value behind the typed setter and the plain key, and an
    // open agent team must pick up a change made by someone else.
    void customAgentSettingIsShared()
    {
        Fixture f(this);
        QSignalSpy changed(f.settings, &TorvaneSettings::customSubagentTitlesChanged);
        f.settings->setCustomSubagentTitles(QStringLiteral("QA"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(f.settings->stringValue(QStringLiteral("torvane.desktop.customSubagentTitles")), QStringLiteral("QA"));
        StudioAgentTeam team;
        team.setBrowser(f.model.get());
        // Attached after setBrowser(), so the single expected signal can only come from the
        // settings change below.
        QSignalSpy teamChanged(&team, &StudioAgentTeam::changed);
        // The packs browser writes the same key; the team follows it.
        f.settings->setCustomSubagentTitles(QStringLiteral("QA\nOps"));
        QCOMPARE(teamChanged.count(), 1);
        // mid(6) skips the six built-in agents and leaves the custom ones in stored order.
        QCOMPARE(team.titles().mid(6), (QStringList{"QA", "Ops"}));
    }
};

// The class with Q_OBJECT is defined in this source file, so the generated .moc file has to be
// included after it.
KOV_TEST_MAIN(TestStudioModels)
#include "tst_studiomodels.moc"
