/*
 * Checks how the Monochrome and Unified surfaces turn model state into titles, lists and layout
 * areas, and how their actions come back to the model as routes, pending prompts and saved notes.
 * Apart from the sky banner test, which only creates a QML component, the tests start with their
 * own Fixture: a real DesktopBrowserModel over fakes, plus settings. A surface is then attached to
 * that model, the test acts on either side, and reads the result from the other. What is set
 * before appear() tests the appearance path; what is set after it tests the reaction to a change.
 */
#include "foundation/torvanesettings.h"
#include "host/desktopbrowsermodel.h"
#include "support/fakeplatform.h"
#include "support/fakewebview.h"
#include "support/modelsignallog.h"
#include "support/testmain.h"
#include "surfaces/monochromesurface.h"
#include "surfaces/notestore.h"
#include "surfaces/surfacerules.h"
#include "surfaces/unifiedsurface.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

namespace {

// Members are destroyed in reverse order of declaration, so the model, declared last, goes before
// the fakes whose addresses it was given. Keep it last when adding a collaborator. Tests declare
// the fixture before the surface for the same reason: the surface is handed a plain pointer to the
// model.
struct Fixture
{
    // Without given settings the fixture asks for fresh shared ones, so a test starts without the
    // notes or theme of the one before. Only a test that needs special settings, such as ones that
    // cannot be written, passes its own.
    explicit Fixture(QObject *owner, TorvaneSettings *givenSettings = nullptr)
    {
        settings = givenSettings ? givenSettings : TestSupport::freshSharedSettings(owner);
        // The model receives the addresses of this object's own members, so a fixture has to stay
        // where it was built and must not be moved.
        DesktopBrowserModel::Collaborators c{settings, &views, &launcher, &microphone};
        c.applications = &applications;
        model = std::make_unique<DesktopBrowserModel>(c);
    }
    TorvaneSettings *settings = nullptr;
    FakeWebViewFactory views;
    FakeDesktopLauncher launcher;
    FakeMicrophoneAuthorization microphone;
    FakeApplicationLauncher applications;
    std::unique_ptr<DesktopBrowserModel> model;
};

// Email and provider are the same for whatever id is passed, so two sessions made here differ only
// by id and name. That lets a test switch accounts by changing the id.
WorkspaceSessionState signedInAs(const QString &id, const QString &name = QStringLiteral("Ada Lovelace"))
{
    WorkspaceIdentity identity;
    identity.id = id;
    identity.name = name;
    identity.email = QStringLiteral("ada@example.com");
    identity.authProvider = QStringLiteral("email");
    return WorkspaceSessionState::authenticated(identity);
}

// Builds ids t1, t2 and so on up to count, in that order. The default active id matches none of
// them, so no thread counts as active unless the caller names one, for example t2.
DesktopConversationHistory threads(int count, const QString &active = QStringLiteral("default"))
{
    DesktopConversationHistory history;
    for (int i = 1; i <= count; ++i) {
        DesktopConversationThread t;
        t.id = QStringLiteral("t%1").arg(i);
        t.title = QStringLiteral("Task %1").arg(i);
        // Odd threads get a preview and even ones an empty string, so one list covers both cases:
        // thread 1 has "Preview 1", thread 2 has none. Search and detail text tests count on this
        // pattern.
        t.preview = i % 2 ? QStringLiteral("Preview %1").arg(i) : QString();
        history.threads.append(t);
    }
    history.activeThreadID = active;
    return history;
}

// Reads one role from all rows as text, finding the role number by its name. A bool comes out as
// "true" or "false". A name the model lacks gives key 0, which is Qt::DisplayRole, so a misspelt
// role shows up as wrong values and not as an error.
QStringList column(const QAbstractItemModel *model, const QByteArray &role)
{
    const int r = model->roleNames().key(role);
    QStringList out;
    for (int row = 0; row < model->rowCount(); ++row)
        out.append(model->data(model->index(row, 0), r).toString());
    return out;
}

// A Monochrome surface over the fixture's model, appeared as the shell's view makes it.
std::unique_ptr<MonochromeSurface> monochrome(Fixture &f, qint64 now = 978307200000LL + 1000)
{
    auto surface = std::make_unique<MonochromeSurface>();
    // The time is captured by value and stands still for this surface. A test that needs time to
    // pass replaces the clock with one of its own.
    surface->setClock([now] { return now; });
    int next = 0;
    // Ids count up from 1 in the last group, padded to twelve digits: the first ends in
    // 000000000001, the second in 000000000002. The lambda is mutable because it keeps the counter
    // itself, so each surface starts again at 1.
    surface->setIdSource([next]() mutable {
        return QUuid::fromString(QStringLiteral("00000000-0000-4000-8000-%1").arg(++next, 12, 10, QLatin1Char('0')));
    });
    // Clock and id source are in place before this, so attaching the model and appearing already
    // work with the fixed values.
    surface->setBrowser(f.model.get());
    // Wide enough for the two-pane layouts, which start at 1200 (see widthsAndSplit). Tests about
    // narrower windows set the width again afterwards.
    surface->setWindowWidth(1480);
    surface->appear();
    return surface;
}

} // namespace

// The surfaces' view objects over the real model with recording web views: route sync,
// the sequences that load the chat page, the hand-offs and the notes.
class TestSurfaceModels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Signed-in surfaces refresh the history on appearing: keep those requests on this machine,
    // at a port where nothing listens.
    void initTestCase() { qputenv("TORVANE_API_BASE_URL", "http://127.0.0.1:9/"); }

    // ---- Monochrome frame ----------------------------------------------------------------
    void appearsOnHomeWithTodayAndRefreshesHistory()
    {
        Fixture f(this);
        // Session and route are set before the surface exists, because a refresh on appearing is
        // what is tested. The checks follow straight after, without going back to the event loop,
        // while the request is still under way.
        f.model->setWorkspaceSessionState(signedInAs(QStringLiteral("user-1")));
        f.model->setActiveRoute(TorvaneRoute::home());
        auto s = monochrome(f);
        QCOMPARE(s->section(), QStringLiteral("Today"));
        QCOMPARE(s->title(), QStringLiteral("Today"));
        // With no pack selected the workspace title falls back to this general text.
        QCOMPARE(s->workspaceTitle(), QStringLiteral("Your workspace"));
        QCOMPARE(s->accountLine(), QStringLiteral("Ada Lovelace"));
        QCOMPARE(s->area(), MonochromeSurface::Area::Today);
        // The refresh the surface asked for is under way.
        QVERIFY(f.model->nativeHistory().loading);
        // There are no threads to show yet, so loading takes the whole block. With threads present
        // the list stays, as loadingAndErrorShowAboveTheList checks.
        QCOMPARE(s->historyBlock(), MonochromeSurface::HistoryBlock::Loading);
    }

    void unknownPackOnAppearanceVersusOnARouteChange()
    {
        Fixture f(this);
        // The same unknown id is treated in two ways. Present on appearing, it is dropped and the
        // selection stays empty; arriving later as a route change, it is taken over as it stands.
        f.model->setActiveRoute(TorvaneRoute::packWorkspace(QStringLiteral("no-such-pack")));
        auto s = monochrome(f);
        QCOMPARE(s->section(), QStringLiteral("Workspace"));
        QCOMPARE(s->selectedWorkspaceID(), QString());
        // Kept for comparison: this is the note scope with no workspace selected.
        const QString generalScope = s->noteScope();
        // The step through the agent route makes the next line a real change of route, since the
        // unknown pack is already the active one.
        f.model->setActiveRoute(TorvaneRoute::agent());
        f.model->setActiveRoute(TorvaneRoute::packWorkspace(QStringLiteral("no-such-pack")));
        QCOMPARE(s->selectedWorkspaceID(), QStringLiteral("no-such-pack"));
        // The id is selected, but no pack has it, so the title still falls back to the general
        // text.
        QCOMPARE(s->workspaceTitle(), QStringLiteral("Your workspace"));
        QVERIFY(s->noteScope() != generalScope);
        // The workspace id goes into the scope as Base64 at its end, so notes written under an
        // unknown id are kept apart from the general ones.
        QVERIFY(s->noteScope().endsWith(QString::fromLatin1(QByteArray("no-such-pack").toBase64())));
    }

    void knownLegacyPackIsMappedOnAppearance()
    {
        Fixture f(this);
        // This older id is not dropped like an unknown one: appearing translates it to
        // business-saas, and the titles come from that pack.
        f.model->setActiveRoute(TorvaneRoute::packWorkspace(QStringLiteral("business-software")));
        auto s = monochrome(f);
        QCOMPARE(s->selectedWorkspaceID(), QStringLiteral("business-saas"));
        QCOMPARE(s->workspaceTitle(), f.model->pack(QStringLiteral("business-saas"))->title);
        QCOMPARE(s->composerLabel(), s->workspaceTitle());
    }

    void homeKeepsTheWorkspace()
    {
        // Going home changes the section only; the selected workspace survives. newTask relies on
        // this to get a selected pack while the route is not a pack route.
        Fixture f(this);
        auto s = monochrome(f);
        f.model->setActiveRoute(TorvaneRoute::packWorkspace(QStringLiteral("business-saas")));
        QCOMPARE(s->section(), QStringLiteral("Workspace"));
        f.model->setActiveRoute(TorvaneRoute::home());
        QCOMPARE(s->section(), QStringLiteral("Today"));
        QCOMPARE(s->selectedWorkspaceID(), QStringLiteral("business-saas"));
    }

    void sevenRecentRowsOutOfEightAndFourOnToday()
    {
        Fixture f(this);
        auto s = monochrome(f);
        // The testers are attached before the first rows arrive, so they check the signals and
        // indexes of each later change, not just the final contents.
        QAbstractItemModelTester recentTester(s->recentThreads());
        QAbstractItemModelTester todayTester(s->todayThreads());
        QAbstractItemModelTester tasksTester(s->taskThreads());
        // Eight threads are one more than the recent list takes and four more than Today takes, so
        // both limits show. The task list has no such limit and holds all eight.
        f.model->setNativeHistory(threads(8));
        QCOMPARE(column(s->recentThreads(), "threadID"), (QStringList{"t1", "t2", "t3", "t4", "t5", "t6", "t7"}));
        QCOMPARE(column(s->todayThreads(), "threadID"), (QStringList{"t1", "t2", "t3", "t4"}));
        QCOMPARE(s->taskThreads()->count(), 8);
        // An empty preview reads "Open conversation".
        QCOMPARE(column(s->todayThreads(), "detail"),
                 (QStringList{"Preview 1", "Open conversation", "Preview 3", "Open conversation"}));
        // Shrinking to three rows shows that a short history is not padded, and prepares the
        // insert that follows.
        f.model->setNativeHistory(threads(3));
        QCOMPARE(s->todayThreads()->count(), 3);

        // Rows follow the history one by one: more conversations are inserted below, and a
        // new one on top pushes the last recent row out.
        TestSupport::ModelSignalLog recent(s->recentThreads());
        f.model->setNativeHistory(threads(8));
        // Rows 0 to 2 stay and only 3 to 6 are new. The eighth thread is beyond the limit of seven
        // and causes no signal.
        QCOMPARE(recent.take(), QStringList{"insert 3-6"});
        DesktopConversationHistory newer = threads(8);
        DesktopConversationThread fresh;
        fresh.id = QStringLiteral("t0");
        fresh.title = QStringLiteral("Task 0");
        newer.threads.prepend(fresh);
        f.model->setNativeHistory(newer);
        // The last row, t7 at index 6, leaves before t0 enters at index 0, so the list does not
        // grow past seven in between.
        QCOMPARE(recent.take(), (QStringList{"remove 6-6", "insert 0-0"}));
        newer.activeThreadID = QStringLiteral("t2");
        f.model->setNativeHistory(newer);
        // t2 sits at row 2 because t0 and t1 are above it. Only its active role changes; no row
        // had been active before, so there is none to clear.
        QCOMPARE(recent.take(), QStringList{"change 2-2 active"});
    }

    void titleFollowsTheActiveThread()
    {
        Fixture f(this);
        auto s = monochrome(f);
        // On the agent route the title comes from the active thread. The history has no matching
        // thread yet, hence "New task"; once t2 is active it reads "Task 2".
        f.model->setActiveRoute(TorvaneRoute::agent());
        QCOMPARE(s->title(), QStringLiteral("New task"));
        f.model->setNativeHistory(threads(3, QStringLiteral("t2")));
        QCOMPARE(s->title(), QStringLiteral("Task 2"));
        QVERIFY(s->showsOpenVoice());
        // Outside the Workspace section the section's own name wins over the thread title, and the
        // voice button goes away, though route and active thread are unchanged.
        s->setSection(QStringLiteral("Notes"));
        QCOMPARE(s->title(), QStringLiteral("Notes"));
        QVERIFY(!s->showsOpenVoice());
    }

    void widthsAndSplit_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("sidebar");
        QTest::addColumn<bool>("split");
        // The rows sit on both sides of two limits: at 1000 the sidebar grows from 208 to 236, and
        // at 1200 the task pane fits beside the browser. From 1000 to 1199 there is the wide
        // sidebar but no split.
        QTest::newRow("999") << 999.0 << 208 << false;
        QTest::newRow("1000") << 1000.0 << 236 << false;
        QTest::newRow("1199") << 1199.0 << 236 << false;
        QTest::newRow("1200") << 1200.0 << 236 << true;
    }
    void widthsAndSplit()
    {
        QFETCH(double, width);
        QFETCH(int, sidebar);
        QFETCH(bool, split);
        Fixture f(this);
        // The split is tested on the browser route, where the task pane stands beside the route's
        // own page.
        f.model->setActiveRoute(TorvaneRoute::browserWorkspace());
        auto s = monochrome(f);
        s->setWindowWidth(width);
        QCOMPARE(s->sidebarWidth(), sidebar);
        // Compared as a yes or no, so the narrow rows check only that there is no split, not which
        // area replaces it.
        QCOMPARE(s->area() == MonochromeSurface::Area::TaskPaneBesideRoute, split);
    }

    // The header's Browser / "Back to task" sequences against the model's chat flag.
    void browserButtonSequences_data()
    {
        // Each row gives the starting route, whether the chat page is already loaded, the route
        // expected after the press, and how many HTML loads the press may cause. Loading twice or
        // not at all both fail.
        QTest::addColumn<int>("start");
        QTest::addColumn<bool>("chatShowing");
        QTest::addColumn<int>("end");
        QTest::addColumn<int>("chatLoads");
        QTest::newRow("Browser from home loads the chat first")
            << int(TorvaneRoute::Home) << false << int(TorvaneRoute::BrowserWorkspace) << 1;
        QTest::newRow("Browser with the chat showing")
            << int(TorvaneRoute::Agent) << true << int(TorvaneRoute::BrowserWorkspace) << 0;
        QTest::newRow("Back with the chat showing only switches")
            << int(TorvaneRoute::BrowserWorkspace) << true << int(TorvaneRoute::Agent) << 0;
        QTest::newRow("Back without the chat loads it")
            << int(TorvaneRoute::BrowserWorkspace) << false << int(TorvaneRoute::Agent) << 1;
    }
    void browserButtonSequences()
    {
        QFETCH(int, start);
        QFETCH(bool, chatShowing);
        QFETCH(int, end);
        QFETCH(int, chatLoads);
        // Both surfaces run through the same row, each with a fresh fixture, so the first cannot
        // leave a loaded chat behind for the second.
        for (int surfaceKind = 0; surfaceKind < 2; ++surfaceKind) {
            Fixture f(this);
            if (chatShowing)
                f.model->loadDesktopChat();
            // Set after the chat load, so this is the route the press starts from, whatever the
            // load did to it.
            f.model->setActiveRoute(TorvaneRoute(TorvaneRoute::Kind(start)));
            // Checks the starting condition: without it a row could pass with the chat in the
            // wrong state.
            QCOMPARE(f.model->isShowingDesktopChat(), chatShowing);
            // Taken after the setup, so the load made for chatShowing is not counted. It comes
            // before the surface is created, so a load caused by its appearing would count too.
            const qsizetype loads = f.views.mainView->htmlLoads.size();
            QSignalSpy routes(f.model.get(), &DesktopBrowserModel::activeRouteChanged);
            if (surfaceKind == 0) {
                auto s = monochrome(f);
                // Starts away from the Workspace section, so the check after the press shows that
                // the button itself switched back to it.
                s->setSection(QStringLiteral("Tasks"));
                QCOMPARE(s->browserButtonGoesBack(), start == TorvaneRoute::BrowserWorkspace);
                s->pressBrowserButton();
                QCOMPARE(s->section(), QStringLiteral("Workspace"));
            } else {
                // This surface is attached but not told to appear. On the browser route appear()
                // brings up the chat by itself, so "Back without the chat" would no longer test
                // the button's own load.
                UnifiedSurface u;
                u.setBrowser(f.model.get());
                u.setWindowWidth(1480);
                // Unified has one call per direction, so the test picks it from the starting
                // route. Monochrome's single button chooses by itself.
                if (start == TorvaneRoute::BrowserWorkspace)
                    u.backToTask();
                else
                    u.openBrowser();
            }
            QCOMPARE(int(f.model->activeRoute().kind()), end);
            QCOMPARE(f.views.mainView->htmlLoads.size() - loads, chatLoads);
            QVERIFY(f.model->isShowingDesktopChat());
        }
    }

    void newTask_data()
    {
        QTest::addColumn<QString>("pack");
        QTest::addColumn<QStringList>("routes");
        // The expected list holds each route change in order, so an extra step on the way fails
        // just as a wrong target does.
        QTest::newRow("no workspace") << QString() << QStringList{"agent"};
        // The model starts the new chat inside the pack's workspace, which stays the route.
        QTest::newRow("with a workspace") << "business-saas" << QStringList{"pack"};
        // The id stays selected on the surface, but starting a task goes to the plain agent route
        // because no pack carries it.
        QTest::newRow("unknown workspace skips the pack") << "no-such-pack" << QStringList{"agent"};
    }
    void newTask()
    {
        QFETCH(QString, pack);
        QFETCH(QStringList, routes);
        Fixture f(this);
        auto s = monochrome(f);
        if (!pack.isEmpty()) {
            // Opening the pack and going home leaves it selected while the route is home, so a
            // return to the pack's route is a change that the recorder can see.
            f.model->setActiveRoute(TorvaneRoute::packWorkspace(pack));
            f.model->setActiveRoute(TorvaneRoute::home());
        }
        QStringList seen;
        // Connected after the setup, so only changes made by newTask() are recorded. The pointer
        // to the model is the sender, so the connection ends with the fixture's model.
        connect(f.model.get(), &DesktopBrowserModel::activeRouteChanged, this, [&] {
            seen.append(f.model->activeRoute().isPackWorkspace()                   ? QStringLiteral("pack")
                            : f.model->activeRoute().kind() == TorvaneRoute::Agent ? QStringLiteral("agent")
                                                                                   : QStringLiteral("other"));
        });
        s->newTask();
        QCOMPARE(seen, routes);
        QCOMPARE(s->section(), QStringLiteral("Workspace"));
    }

    void notesToggleOnTheVoiceRoute()
    {
        Fixture f(this);
        auto s = monochrome(f);
        QVERIFY(!s->showsNotesToggle());
        // The notes toggle is offered on the voice route and is hidden before it. The editor
        // starts closed, so the route has the whole area until the first toggle.
        s->openRoute(TorvaneRoute::Voice);
        QVERIFY(s->talkSelected());
        QVERIFY(s->showsNotesToggle());
        QCOMPARE(s->area(), MonochromeSurface::Area::Route);
        s->toggleNotes();
        QCOMPARE(s->area(), MonochromeSurface::Area::NotesBesideRoute);
        s->toggleNotes();
        QCOMPARE(s->area(), MonochromeSurface::Area::Route);
        // "Talk it through" opens voice without the editor; the card opens it with.
        s->setSection(QStringLiteral("Today"));
        // The route is still voice and the editor was closed above, so what is tested is that this
        // call leaves Today and opens the editor.
        s->openVoiceWithNotes();
        QVERIFY(s->showsNotes());
        QCOMPARE(s->area(), MonochromeSurface::Area::NotesBesideRoute);
    }

    // ---- Today -----------------------------------------------------------------------------
    void continueHandsTheTextOnAsTyped()
    {
        Fixture f(this);
        auto s = monochrome(f);
        // Text of spaces and line breaks counts as empty. continueComposer() checks this itself
        // and hands nothing over, so it does not depend on the button being disabled.
        s->setPrompt(QStringLiteral(" \n "));
        QVERIFY(!s->canContinue());
        s->continueComposer();
        QVERIFY(!f.model->pendingAgentPrompt());
        s->setPrompt(QStringLiteral("  Plan the launch  "));
        QVERIFY(s->canContinue());
        s->continueComposer();
        QCOMPARE(s->prompt(), QString());
        QCOMPARE(s->section(), QStringLiteral("Workspace"));
        // The spaces at both ends are gone by the time the prompt is read back, while the composer
        // has been cleared for the next text.
        QCOMPARE(f.model->pendingAgentPrompt()->prompt(), QStringLiteral("Plan the launch"));
        QCOMPARE(f.model->activeRoute(), TorvaneRoute::agent());
    }

    void continueWithAPackOpensItsWorkspace()
    {
        Fixture f(this);
        auto s = monochrome(f);
        // A selected pack changes the destination: the text waits as the pack's prompt and the
        // route stays on its workspace.
        f.model->setActiveRoute(TorvaneRoute::packWorkspace(QStringLiteral("business-saas")));
        s->setPrompt(QStringLiteral("Draft the churn report"));
        s->continueComposer();
        QCOMPARE(f.model->activeRoute(), TorvaneRoute::packWorkspace(QStringLiteral("business-saas")));
        // value_or turns a missing prompt into an empty string, so the test fails with a readable
        // comparison and does not read an empty optional.
        QCOMPARE(f.model->pendingPackWorkspacePrompt().value_or(QString()), QStringLiteral("Draft the churn report"));
        // The text goes to one place only; set in both, it could be used twice.
        QVERIFY(!f.model->pendingAgentPrompt());
    }

    void approvalsAndWorkflowsHandOverTheirPrompts()
    {
        Fixture f(this);
        auto s = monochrome(f);
        s->setSection(QStringLiteral("Approvals"));
        s->prepareApprovalReview();
        QCOMPARE(s->section(), QStringLiteral("Workspace"));
        QCOMPARE(f.model->pendingAgentPrompt()->prompt(), SurfaceRules::approvalReviewPrompt());
        // The approval prompt is still pending here, so this also checks that a later hand-over
        // replaces an earlier one.
        s->reviewWorkflows();
        QCOMPARE(f.model->pendingAgentPrompt()->prompt(), SurfaceRules::workflowsPrompt());
        s->openRoute(TorvaneRoute::Pricing);
        QCOMPARE(f.model->activeRoute(), TorvaneRoute::pricing());
    }

    // ---- Tasks -----------------------------------------------------------------------------
    void searchFiltersTheTaskList()
    {
        Fixture f(this);
        auto s = monochrome(f);
        f.model->setNativeHistory(threads(12));
        // The search ignores case and looks in the previews. "Preview 1" is also part of "Preview
        // 11", while threads 10 and 12 are even and have no preview, so only t1 and t11 remain.
        s->setSearch(QStringLiteral("PREVIEW 1"));
        QCOMPARE(column(s->taskThreads(), "threadID"), (QStringList{"t1", "t11"}));
        // A search of blanks filters nothing, so all twelve rows come back.
        s->setSearch(QStringLiteral(" "));
        QCOMPARE(s->taskThreads()->count(), 12);
        s->setSearch(QStringLiteral("zebra"));
        QCOMPARE(s->taskThreads()->count(), 0);
        QVERIFY(s->tasksShowsPlaceholder());
        // The search stays with the surface while sections change.
        s->setSection(QStringLiteral("Today"));
        QCOMPARE(s->search(), QStringLiteral("zebra"));
    }

    void loadingAndErrorShowAboveTheList()
    {
        Fixture f(this);
        auto s = monochrome(f);
        DesktopConversationHistory h = threads(2);
        // A refresh with threads already present: the rows stay, the loading flag is reported
        // separately and the block remains Threads.
        h.loading = true;
        f.model->setNativeHistory(h);
        QVERIFY(s->historyLoading());
        QCOMPARE(s->taskThreads()->count(), 2);
        QCOMPARE(s->historyBlock(), MonochromeSurface::HistoryBlock::Threads);
        h.loading = false;
        h.error = QStringLiteral("Task history could not be refreshed. Try again.");
        f.model->setNativeHistory(h);
        QCOMPARE(s->historyError(), QStringLiteral("Task history could not be refreshed. Try again."));
        QCOMPARE(s->taskThreads()->count(), 2);
        // An error takes over the block even though both threads are kept in the list. The
        // placeholder stays hidden because there are rows.
        QCOMPARE(s->historyBlock(), MonochromeSurface::HistoryBlock::Error);
        QVERIFY(!s->tasksShowsPlaceholder());
    }

    void openingAThreadLeavesForTheWorkspace()
    {
        Fixture f(this);
        auto s = monochrome(f);
        s->setSection(QStringLiteral("Tasks"));
        // No history has been set, so t1 is in no list: opening works from the id alone and still
        // leads to the agent route.
        s->openThread(QStringLiteral("t1"));
        QCOMPARE(s->section(), QStringLiteral("Workspace"));
        QCOMPARE(f.model->activeRoute(), TorvaneRoute::agent());
    }

    // One keystroke in the search: the filter and the list's reset, over 2,000 threads.
    void benchmarkSearchKeystroke()
    {
        Fixture f(this);
        auto s = monochrome(f);
        f.model->setNativeHistory(threads(2000));
        // The four texts take turns, so each measured call really changes the search. All of them
        // match "Preview", which leaves at least the 1,000 odd threads in the result.
        const QStringList typed{QStringLiteral("p"), QStringLiteral("pr"), QStringLiteral("pre"),
                                QStringLiteral("prev")};
        int next = 0;
        QBENCHMARK
        {
            s->setSearch(typed.at(next++ % typed.size()));
        }
    }

    // ---- Library and editor ------------------------------------------------------------------
    void savingTwiceKeepsOneNoteAtTheFront()
    {
        Fixture f(this);
        f.model->setWorkspaceSessionState(signedInAs(QStringLiteral("user-1")));
        qint64 now = 978307200000LL + 1500;
        auto s = monochrome(f);
        // Replaces the fixed clock with one that reads the local variable, so the test can move
        // time on. The variable is declared before the surface and so outlives it.
        s->setClock([&now] { return now; });
        QAbstractItemModelTester tester(s->savedNotes());
        s->newNote();
        QCOMPARE(s->section(), QStringLiteral("Notes"));
        QCOMPARE(s->noteTitle(), QStringLiteral("Untitled note"));
        QVERIFY(s->showsNotes());
        s->setNotes(QStringLiteral("first"));
        s->saveNote();
        QCOMPARE(s->savedMessage(), QStringLiteral("Saved to Library on this computer."));
        // Time moves on between the saves, so the saved time shows whether the second one was
        // recorded.
        now += 2250;
        s->setNotes(QStringLiteral("first, edited"));
        s->saveNote();
        // The first save makes the note the one being edited, so the second replaces it and adds
        // no row.
        QCOMPARE(s->savedNotes()->count(), 1);
        const MonochromeNote saved = s->savedNotes()->notes().first();
        QCOMPARE(saved.body, QStringLiteral("first, edited"));
        // The time is kept in seconds counted from 978307200000 ms: 1500 ms at the start plus 2250
        // ms later makes 3750 ms, or 3.75.
        QCOMPARE(saved.savedAt, 3.75);
        // Stored under the scope, and read back the same.
        QCOMPARE(MonochromeNoteStore::load(s->noteScope(), *f.settings, now).notes, s->savedNotes()->notes());
    }

    void reopeningTheThirdMovesItToTheFront()
    {
        Fixture f(this);
        auto s = monochrome(f);
        for (const QString &body : {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")}) {
            // Starting a new note each time ends the editing of the last one; otherwise the three
            // saves would overwrite a single note. The newest goes to the front, so the order is
            // three, two, one.
            s->newNote();
            s->setNoteTitle(body);
            s->setNotes(body);
            s->saveNote();
        }
        QCOMPARE(column(s->savedNotes(), "title"), (QStringList{"three", "two", "one"}));
        s->setSection(QStringLiteral("Library"));
        // The editor is closed on purpose, so the check below can show that opening a note does
        // not turn it on again.
        s->setShowsNotes(false);
        // Row 2 is the oldest note, "one". Opening it loads its text and clears the message left
        // by the last save, but does not reorder the list.
        s->openNote(2);
        QCOMPARE(s->section(), QStringLiteral("Notes"));
        QCOMPARE(s->notes(), QStringLiteral("one"));
        QCOMPARE(s->savedMessage(), QString());
        QVERIFY(!s->showsNotes());
        // Saving without an edit is enough to move the note from row 2 to the front; the other two
        // keep their order.
        s->saveNote();
        QCOMPARE(column(s->savedNotes(), "title"), (QStringList{"one", "three", "two"}));
    }

    void titlesAreStoredAsTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        // Only a truly empty title gets the fallback. The next row shows that two spaces count as
        // a title and are stored untrimmed.
        QTest::newRow("empty") << ""
                               << "Untitled note";
        QTest::newRow("two spaces") << "  "
                                    << "  ";
        QTest::newRow("plain") << "Standup"
                               << "Standup";
    }
    void titlesAreStoredAsTyped()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        Fixture f(this);
        auto s = monochrome(f);
        s->setNoteTitle(typed);
        s->setNotes(QStringLiteral("body"));
        s->saveNote();
        QCOMPARE(s->savedNotes()->notes().first().title, stored);
        // The fallback goes into the stored note only; the title field still shows what was typed.
        QCOMPARE(s->noteTitle(), typed);
    }

    void newNoteAfterAnEditAddsANote()
    {
        Fixture f(this);
        auto s = monochrome(f);
        s->setNotes(QStringLiteral("first"));
        s->saveNote();
        s->newNote();
        QCOMPARE(s->notes(), QString());
        // With no note being edited the next save has nothing to replace, so it adds a second one.
        QCOMPARE(s->editingNoteID(), std::nullopt);
        s->setNotes(QStringLiteral("second"));
        s->saveNote();
        QCOMPARE(s->savedNotes()->count(), 2);
    }

    void whitespaceNotesCanBeUsedButNotSaved()
    {
        Fixture f(this);
        auto s = monochrome(f);
        s->setNotes(QStringLiteral("   "));
        // Saving asks for more than blanks, use in a task does not. saveNote() applies the rule
        // itself, so calling it directly stores nothing either.
        QVERIFY(!s->canSaveNote());
        QVERIFY(s->canUseNoteInTask());
        s->saveNote();
        QCOMPARE(s->savedNotes()->count(), 0);
    }

    void useInATaskHandsOverTheExactText()
    {
        Fixture f(this);
        auto s = monochrome(f);
        s->setSection(QStringLiteral("Notes"));
        // An empty title is not replaced here. It leaves its own empty line in the prompt, hence
        // three line breaks between the introduction and the text.
        s->setNoteTitle(QString());
        s->setNotes(QStringLiteral("Decisions:\n- ship"));
        s->useNoteInTask();
        QCOMPARE(f.model->pendingAgentPrompt()->prompt(),
                 QStringLiteral("Help me work through these notes:\n\n\nDecisions:\n- ship"));
        QCOMPARE(s->section(), QStringLiteral("Workspace"));
        // The editor keeps its text.
        QCOMPARE(s->notes(), QStringLiteral("Decisions:\n- ship"));
    }

    void eachAccountAndWorkspaceHasItsOwnNotes()
    {
        Fixture f(this);
        f.model->setWorkspaceSessionState(signedInAs(QStringLiteral("user-1")));
        auto s = monochrome(f);
        s->setNotes(QStringLiteral("ada's"));
        s->saveNote();
        // Kept before the account changes, so the first account's stored note can be looked up at
        // the end.
        const QString adaScope = s->noteScope();
        // Text, title, prompt and search are all filled in, so each check after the switch proves
        // that its field was reset.
        s->setNotes(QStringLiteral("unsaved"));
        s->setNoteTitle(QStringLiteral("Ada's standup"));
        s->setPrompt(QStringLiteral("ada's draft"));
        s->setSearch(QStringLiteral("ada"));
        f.model->setWorkspaceSessionState(signedInAs(QStringLiteral("user-2"), QStringLiteral("Grace")));
        // Another account: nothing the previous one typed or saved is left on screen.
        QCOMPARE(s->notes(), QString());
        QCOMPARE(s->savedMessage(), QString());
        QCOMPARE(s->savedNotes()->count(), 0);
        QCOMPARE(s->prompt(), QString());
        QCOMPARE(s->search(), QString());
        // The editor falls back to its starting title, which differs from the "Untitled note" that
        // newNote() sets.
        QCOMPARE(s->noteTitle(), QStringLiteral("Meeting notes"));
        // A workspace change within the account drops the unsaved text and keeps the title.
        s->setNoteTitle(QStringLiteral("Grace's notes"));
        s->setNotes(QStringLiteral("grace's unsaved"));
        f.model->setActiveRoute(TorvaneRoute::packWorkspace(QStringLiteral("business-saas")));
        QCOMPARE(s->notes(), QString());
        QCOMPARE(s->noteTitle(), QStringLiteral("Grace's notes"));
        QCOMPARE(s->savedNotes()->count(), 0);
        // Back on the first account, but the pack is still selected. Scope is account and
        // workspace together, and nothing was saved under this pair, so the list is empty.
        f.model->setWorkspaceSessionState(signedInAs(QStringLiteral("user-1")));
        QCOMPARE(s->savedNotes()->count(), 0);
        f.model->setActiveRoute(TorvaneRoute::home());
        // Going home keeps the pack selected, so the surface would not list this note. It is read
        // from the store by its first scope, which shows that the switches did not delete it.
        QCOMPARE(MonochromeNoteStore::load(adaScope, *f.settings, 0).notes.size(), 1);
    }

    void unreadableNotesAreKeptAsideAndSaid()
    {
        Fixture f(this);
        // The scope of a signed-out session with no workspace, the one the surface uses in this
        // test. The bad value has to be stored before the surface appears and reads it.
        const QString scope = MonochromeNoteStore::scopeKey(WorkspaceSessionState(), QString());
        f.settings->setValue(scope, QStringLiteral("not data"));
        auto s = monochrome(f);
        QCOMPARE(
            s->noteError(),
            QStringLiteral(
                "Saved notes for this workspace could not be read. They were kept aside and a new list was started."));
        // Visiting the Library reads the new, empty list; the notice stays until a save.
        s->chooseLibrary();
        QVERIFY(!s->noteError().isEmpty());
        s->setNotes(QStringLiteral("fresh"));
        s->saveNote();
        QCOMPARE(s->noteError(), QString());
    }

    void aFailedSaveSaysSoAndKeepsTheNote()
    {
        QTemporaryDir dir;
        // An ordinary file stands where the settings path needs a folder, so the settings file
        // cannot be created below it. This does not depend on folder permissions.
        QFile blocker(dir.filePath(QStringLiteral("file")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        auto *settings = new TorvaneSettings(blocker.fileName() + QStringLiteral("/settings.ini"), this);
        Fixture f(this, settings);
        auto s = monochrome(f);
        s->setNotes(QStringLiteral("keep me"));
        s->saveNote();
        QCOMPARE(s->noteError(), QStringLiteral("The note could not be saved on this computer. Try again."));
        QCOMPARE(s->savedMessage(), QString());
        // After the failed save the note is still in the list and in the editor, so the user can
        // try again. The error takes the place of the success message.
        QCOMPARE(s->savedNotes()->count(), 1);
        QCOMPARE(s->notes(), QStringLiteral("keep me"));
        delete settings;
    }

    // ---- Theme menu ------------------------------------------------------------------------
    void themeChoiceGoesThroughThePreferences()
    {
        Fixture f(this);
        // Starts from a theme other than glass, so the first choice is a real change and the spy
        // has one signal to count.
        f.settings->setInterfaceStyle(QStringLiteral("dovi-monochrome"));
        auto s = monochrome(f);
        QSignalSpy styles(f.settings, &TorvaneSettings::interfaceStyleChanged);
        s->chooseTheme(QStringLiteral("glass"));
        QCOMPARE(f.settings->interfaceStyle(), QStringLiteral("glass"));
        QCOMPARE(styles.size(), 1);
        // Choosing the current one again changes nothing.
        s->chooseTheme(QStringLiteral("glass"));
        QCOMPARE(styles.size(), 1);
        s->chooseTheme(QStringLiteral("studio"));
        QCOMPARE(f.settings->interfaceStyle(), QStringLiteral("studio"));
    }

    // An open theme menu repeats the theme list: other changes must not touch it, and a new
    // theme moves only the check.
    void themeListChangesOnlyForATheme()
    {
        Fixture f(this);
        auto s = monochrome(f);
        UnifiedSurface u;
        u.setBrowser(f.model.get());
        QSignalSpy mono(s.get(), &MonochromeSurface::interfaceStyleChanged);
        QSignalSpy unified(&u, &UnifiedSurface::interfaceStyleChanged);
        QAbstractItemModelTester monoTester(s->themeList(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        TestSupport::ModelSignalLog monoLog(s->themeList());
        TestSupport::ModelSignalLog unifiedLog(u.themeList());
        // Five changes that have nothing to do with the theme: history, route, account, section
        // and the tools grid. Neither surface may signal a style change or touch its theme rows
        // for them.
        f.model->setNativeHistory(threads(3));
        f.model->setActiveRoute(TorvaneRoute::skills());
        f.model->setWorkspaceSessionState(signedInAs(QStringLiteral("user-1")));
        s->setSection(QStringLiteral("Tasks"));
        u.toggleTools();
        QCOMPARE(mono.size(), 0);
        QCOMPARE(unified.size(), 0);
        QVERIFY(monoLog.take().isEmpty());
        QVERIFY(unifiedLog.take().isEmpty());
        const QString before = s->themeList()->chosenTitle();
        f.settings->setInterfaceStyle(QStringLiteral("glass"));
        QCOMPARE(mono.size(), 1);
        QCOMPARE(unified.size(), 1);
        // The row is looked up by key, so the test does not break when the themes are put in
        // another order.
        const int glass = s->themeList()->indexOfKey(QStringLiteral("glass"));
        const QString glassChecked = QStringLiteral("change %1-%1 chosen").arg(glass);
        const QStringList monoChanges = monoLog.take();
        // At most two rows may change: the one that loses the check and the one that gains it.
        // More would mean that the list was refreshed as a whole.
        QVERIFY(monoChanges.contains(glassChecked) && monoChanges.size() <= 2);
        QVERIFY(unifiedLog.take().contains(glassChecked));
        QCOMPARE(u.themeList()->chosenTitle(), QStringLiteral("Glass"));
        // Makes sure the test did not start on Glass already, in which case moving the check would
        // prove nothing.
        QVERIFY(before != QStringLiteral("Glass"));
    }

    // ---- Sky banner --------------------------------------------------------------------------
    void skyBannerTakesNoSpaceWithoutAReadableImage_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<qreal>("height");
        // An empty source means that the property is not set at all, so the banner keeps its
        // built-in picture and its height of 150. The other two rows fail at different points: no
        // file, and data that is not an image.
        QTest::newRow("our artwork") << QString() << qreal(150);
        QTest::newRow("missing") << "qrc:/no-such-sky.png" << qreal(0);
        QTest::newRow("not an image") << "data:image/png;base64,bm90IGEgcGljdHVyZQ==" << qreal(0);
    }
    void skyBannerTakesNoSpaceWithoutAReadableImage()
    {
        QFETCH(QString, source);
        QFETCH(qreal, height);
        QQmlEngine engine;
        QQmlComponent component(&engine);
        // The property is written only when there is a value; source: "" would override the
        // default picture.
        const QString setSource = source.isEmpty() ? QString() : QStringLiteral("source: \"%1\"; ").arg(source);
        component.setData(
            QStringLiteral("import Kov.Surfaces\nMonochromeSkyBanner { width: 800; %1}").arg(setSource).toUtf8(),
            QUrl());
        // create() gives the object to the caller, so it is held here. It is declared after the
        // engine and is therefore destroyed before it.
        std::unique_ptr<QObject> banner(component.create());
        QVERIFY2(banner, qPrintable(component.errorString()));
        auto *item = qobject_cast<QQuickItem *>(banner.get());
        // Settled: the picture loaded (Ready) or failed (Error).
        QObject *image = nullptr;
        // The image inside the banner has no name to ask for, so it is recognised by having both a
        // status and a fillMode property.
        for (QQuickItem *child : item->childItems()) {
            if (child->property("status").isValid() && child->property("fillMode").isValid())
                image = child;
        }
        QVERIFY(image);
        // Loading may finish later, so this runs the event loop until the status settles.
        // Accepting failure as well as success keeps the bad sources from waiting for the time
        // limit.
        QTRY_VERIFY(image->property("status").toInt() == 1 || image->property("status").toInt() == 3);
        // The implicit height is what a layout goes by, so it has to drop to 0 along with the
        // visibility or a gap would remain.
        QCOMPARE(item->implicitHeight(), height);
        QCOMPARE(item->isVisible(), height > 0);
    }

    // ---- Unified ---------------------------------------------------------------------------
    void showsToolsTransitions()
    {
        Fixture f(this);
        f.model->setActiveRoute(TorvaneRoute::home());
        UnifiedSurface u;
        u.setBrowser(f.model.get());
        u.setWindowWidth(1480);
        u.appear();
        QCOMPARE(u.area(), UnifiedSurface::Area::StartComposer);
        QVERIFY(u.tasksHighlighted());
        // Opening the grid covers the start composer and takes over the header and the highlight;
        // the route does not change.
        u.toggleTools();
        QCOMPARE(u.area(), UnifiedSurface::Area::Tools);
        QCOMPARE(u.headerTitle(), QStringLiteral("Tools"));
        QVERIFY(!u.tasksHighlighted());
        // Approvals moves to the agent route, and the route change hides the grid.
        u.chooseApprovals();
        QVERIFY(!u.showsTools());
        QCOMPARE(f.model->pendingAgentPrompt()->prompt(), SurfaceRules::unifiedApprovalsPrompt());
        // On the agent route already, Approvals leaves the grid alone.
        u.toggleTools();
        u.chooseApprovals();
        QVERIFY(u.showsTools());
        // The row of the route that is already active still hides the grid.
        f.model->setActiveRoute(TorvaneRoute::connectors());
        u.toggleTools();
        // Row 0 is the tool of the connectors route. No route change can hide the grid here, so
        // useTool() has to do it itself.
        u.useTool(0);
        QVERIFY(!u.showsTools());
        QCOMPARE(f.model->activeRoute(), TorvaneRoute::connectors());
        u.toggleTools();
        // Row 3 hands a prompt to the agent and opens no page of its own; the grid closes in this
        // case too.
        u.useTool(3);
        QCOMPARE(f.model->pendingAgentPrompt()->prompt(), SurfaceRules::automationsPrompt());
        QVERIFY(!u.showsTools());
        u.toggleTools();
        u.toggleTools();
        QVERIFY(!u.showsTools());
    }

    void unifiedAppearsWithTheBrowserPaneOnTheBrowserRoute()
    {
        Fixture f(this);
        f.model->setActiveRoute(TorvaneRoute::browserWorkspace());
        // The chat must not be loaded beforehand, or the check after appear() would not show who
        // loaded it.
        QVERIFY(!f.model->isShowingDesktopChat());
        UnifiedSurface u;
        u.setBrowser(f.model.get());
        u.setWindowWidth(1200);
        u.appear();
        // Appearing loads the chat for the task pane but must leave the browser route active.
        QVERIFY(f.model->isShowingDesktopChat());
        QCOMPARE(f.model->activeRoute(), TorvaneRoute::browserWorkspace());
        // 1200 is the narrowest width with both panes; one less and the route has the area to
        // itself.
        QCOMPARE(u.area(), UnifiedSurface::Area::TaskPaneBesideRoute);
        u.setWindowWidth(1199);
        QCOMPARE(u.area(), UnifiedSurface::Area::Route);
    }

    void unifiedSidebarTexts()
    {
        Fixture f(this);
        UnifiedSurface u;
        u.setBrowser(f.model.get());
        QAbstractItemModelTester tester(u.recentThreads());
        // Attaching the model is enough for these texts. Signed out, the line shows a general
        // label, and it follows the session without a call to appear().
        QCOMPARE(u.accountLine(), QStringLiteral("Your account"));
        f.model->setWorkspaceSessionState(signedInAs(QStringLiteral("user-1")));
        QCOMPARE(u.accountLine(), QStringLiteral("Ada Lovelace"));
        f.model->setNativeHistory(threads(9, QStringLiteral("t3")));
        // Every thread, no limit; the active one marked.
        QCOMPARE(u.recentThreads()->count(), 9);
        // The column helper turns the flag into text, so the active row is counted as "true".
        // Exactly one may be marked.
        QCOMPARE(column(u.recentThreads(), "active").count(QStringLiteral("true")), 1);
        QCOMPARE(u.headerTitle(), QStringLiteral("Task 3"));
        u.openThread(QStringLiteral("t3"));
        QCOMPARE(f.model->activeRoute(), TorvaneRoute::agent());
    }

    void unifiedPressStyleFollowsThemeAndReduceMotion()
    {
        Fixture f(this);
        UnifiedSurface u;
        u.setBrowser(f.model.get());
        f.settings->setInterfaceStyle(QStringLiteral("glass"));
        QCOMPARE(u.pressedScale(), 0.98);
        QCOMPARE(u.pressAnimationMs(), 120);
        // Reduced motion removes both the shrinking and its animation, but the pressed opacity of
        // 0.8 remains, so a press can still be seen.
        u.setReduceMotion(true);
        QCOMPARE(u.pressedScale(), 1.0);
        QCOMPARE(u.pressAnimationMs(), 0);
        QCOMPARE(u.pressedOpacity(), 0.8);
        // Motion is allowed again before the theme changes, so the scale of 1.0 below comes from
        // the theme and not from this setting.
        u.setReduceMotion(false);
        f.settings->setInterfaceStyle(QStringLiteral("unified-workspace"));
        QCOMPARE(u.pressedScale(), 1.0);
    }
};

// The class is defined in this source file, so its moc output is included right after. Without it
// the meta-object, through which Qt Test finds the slots to run, would be undefined.
KOV_TEST_MAIN(TestSurfaceModels)
#include "tst_surfacemodels.moc"
