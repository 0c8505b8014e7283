// The live monitor store against the loopback stand-in: what it asks, when, and what it shows.

#include "browsing/monitorstore.h"
#include "foundation/sessionmodels.h"
#include "foundation/torvanesettings.h"
#include "host/cookiemirror.h"
#include "host/desktopbrowsermodel.h"
#include "monitorroutes.h"
#include "standinservice.h"
#include "support/fakeplatform.h"
#include "support/fakewebview.h"
#include "support/standinclient.h"
#include "support/testmain.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// The account that init registers and signs in. The tests hand it to setRuns as well, so the lists
// they prepare belong to the account that asks.
const QString email = QStringLiteral("ada@example.com");

// Builds one run as the service lists it. The default date is the same for each run, so a test
// that cares about order has to pass its own.
QJsonObject run(const QString &id, const QJsonObject &session,
                const QString &updatedAt = QStringLiteral("2026-01-01T00:00:00Z"))
{
    QJsonObject out{{QStringLiteral("id"), id}, {QStringLiteral("updatedAt"), updatedAt}};
    // An empty session leaves the key out altogether, which is how a run without a live session
    // looks in the list.
    if (!session.isEmpty())
        out.insert(QStringLiteral("liveSession"), session);
    return out;
}

} // namespace

// Each test gets a fresh loopback service, a signed-in client and a store that polls every 5 ms. A
// test prepares the service's answers through routes() or script(), sets the store going, waits on
// the event loop and then checks two sides: the requests the service recorded and what the store
// shows. Since nothing survives from one test to the next, the request counts start without
// platform calls of an earlier test. Waiting must go through qWaitFor or qWait, because service
// and store share the test's thread and a plain sleep would stop both.
class TestMonitorStore : public QObject
{
    Q_OBJECT

    std::unique_ptr<Standin::Service> service;
    // Owns the browser model the store is attached to, so it has to live longer than the store.
    std::unique_ptr<TestSupport::StandinClient> client;
    DesktopBrowserModel *model() const { return client->model.get(); }
    std::unique_ptr<DaytonaMonitorStore> store;

    Standin::MonitorRoutes &routes() { return service->monitor(); }
    // Counts by decoded path, so an id with a slash is looked up as a/b; the form that was sent is
    // in rawPath.
    int count(const QString &path) const { return int(service->requests(path).size()); }
    // A poll of the runs begins with this query, which makes its count a measure of how many polls
    // have gone out.
    int runLists() const { return count(QStringLiteral("/api/platform/query")); }
    // Runs the event loop until no request is out and no action is under way, for at most 10
    // seconds. It returns at once if nothing has begun, so it belongs after a call that marks the
    // store as busy or in flight before returning.
    bool settles()
    {
        return QTest::qWaitFor([this] { return !store->isRequestInFlight() && !store->isBusy(); }, 10000);
    }

private Q_SLOTS:
    // The order matters: the service must listen before its address can be put in the environment,
    // and the address must be there before the client is built. The session is stored before the
    // client starts, so that it starts signed in.
    void init()
    {
        TestSupport::prepareEnvironment();
        service = std::make_unique<Standin::Service>();
        QVERIFY(service->listen());
        qputenv("TORVANE_API_BASE_URL", service->baseUrl().toString().toUtf8());
        service->addAccount(email, QStringLiteral("pw"), QStringLiteral("Ada"));
        client = std::make_unique<TestSupport::StandinClient>(*service);
        client->storeSession(email);
        // The account settles first: its arrival renews the session generation, which
        // ends whatever the store had out.
        QVERIFY(client->start());
        store = std::make_unique<DaytonaMonitorStore>();
        store->setBrowser(model());
        // Short enough that waits of 100 or 150 ms cover dozens of polls.
        store->setPollInterval(5ms);
        // The addresses the tests serve are on this domain; without it the store would refuse them
        // as viewing addresses.
        store->setLiveViewDomain(QStringLiteral("viewer.test"));
    }

    // Takes things down in reverse: the store uses the client's model, and the client talks to the
    // service. Qt Test runs this after a failed test too, so the variable doesn't leak into the
    // next one.
    void cleanup()
    {
        store.reset();
        client.reset();
        qunsetenv("TORVANE_API_BASE_URL");
        service.reset();
    }

    // Polling a live view whose session is unchanged asks for it once; a new session
    // identifier in the list asks again. Every call says it is cloud-run traffic.
    void unchangedBrowserbaseSessionIsAskedForOnce()
    {
        routes().setRuns(email,
                         {run(QStringLiteral("bb"),
                              {{QStringLiteral("provider"), QStringLiteral("browserbase")},
                               {QStringLiteral("sessionId"), QStringLiteral("s1")}})});
        // Carries the same session identifier as the list, so the store can tell on later polls
        // that it already has this session's address.
        routes().setLiveContent(QStringLiteral("bb"),
                                {{QStringLiteral("ok"), true},
                                 {QStringLiteral("sessionId"), QStringLiteral("s1")},
                                 {QStringLiteral("liveViewUrl"), QStringLiteral("https://live.viewer.test/v/1")}});
        // Attached before monitoring starts, so the first publication is counted as well.
        QSignalSpy urlChanges(store.get(), &DaytonaMonitorStore::liveViewURLChanged);
        store->startMonitoring();
        // Four lists mean that several polls have ended since the address arrived, and still it
        // was asked for once.
        QVERIFY(QTest::qWaitFor([this] { return runLists() >= 4; }));
        const QString live = QStringLiteral("/api/platform/workflows/bb/browser-live");
        QCOMPARE(count(live), 1);
        QCOMPARE(store->connectionState(), DaytonaMonitorStore::Live);
        QCOMPARE(store->liveViewURLValue(), QUrl(QStringLiteral("https://live.viewer.test/v/1")));
        QCOMPARE(urlChanges.size(), 1);

        // Just the list's identifier changes, from s1 to s2. The live content stays as it was, so
        // the second question brings back the same address.
        routes().setRuns(email,
                         {run(QStringLiteral("bb"),
                              {{QStringLiteral("provider"), QStringLiteral("browserbase")},
                               {QStringLiteral("sessionId"), QStringLiteral("s2")}})});
        QVERIFY(QTest::qWaitFor([&] { return count(live) == 2; }));
        // Same address again: not published again.
        QCOMPARE(urlChanges.size(), 1);
        // Looks at each recorded platform call, lists and live content alike. Account requests
        // have other paths and are passed over.
        for (const auto &request : service->requests()) {
            if (request.path.startsWith(QLatin1String("/api/platform/")))
                QCOMPARE(request.header("X-Dovi-Workspace"), QByteArray("cloud-runs"));
        }
    }

    // Screenshot runs use the snapshot path on every poll; pausing sends nothing until resumed.
    void screenshotRunPollsAndPauses()
    {
        // The slash in the id and the capital in the provider are deliberate: one tests the path,
        // the other the folding of case.
        routes().setRuns(email,
                         {run(QStringLiteral("a/b"), {{QStringLiteral("provider"), QStringLiteral("Daytona")}})});
        store->startMonitoring();
        const QString snapshot = QStringLiteral("/api/platform/workflows/a/b/browser-snapshot");
        // Three fetches show that a picture is asked for again on each poll, unlike the address of
        // a live view.
        QVERIFY(QTest::qWaitFor([&] { return count(snapshot) >= 3; }));
        // The identifier stayed one segment on the wire.
        QCOMPARE(service->requests(snapshot).first().rawPath,
                 QStringLiteral("/api/platform/workflows/a%2Fb/browser-snapshot"));
        QCOMPARE(count(QStringLiteral("/api/platform/workflows/a/b/browser-live")), 0);
        QVERIFY(store->hasFrame());
        QVERIFY(store->canPause());

        store->toggleWatching();
        QCOMPARE(store->connectionState(), DaytonaMonitorStore::Paused);
        // Pausing can leave a request out. It has to end before the count is taken, or it would
        // look like traffic sent while paused.
        QVERIFY(settles());
        // Counts each call under the platform path and not just snapshots, so a list sent while
        // paused would be noticed too.
        const auto monitorCalls = [this] {
            int calls = 0;
            for (const auto &request : service->requests())
                calls += request.path.startsWith(QLatin1String("/api/platform/")) ? 1 : 0;
            return calls;
        };
        const int before = monitorCalls();
        // 150 ms is thirty poll intervals of 5 ms, ample time for a timer that was left running to
        // show itself.
        QTest::qWait(150);
        QCOMPARE(monitorCalls(), before);
        // The last picture stays on show while paused.
        QVERIFY(store->hasFrame());

        store->toggleWatching();
        // Read after resuming but before the event loop runs again, so the wait below needs a
        // snapshot that came after the resume.
        const int snapshots = count(snapshot);
        QVERIFY(QTest::qWaitFor([&] { return count(snapshot) > snapshots; }));
        QCOMPARE(store->connectionState(), DaytonaMonitorStore::Live);
    }

    // A run identifier from the service reaches the wire as exactly one path segment, and
    // one that cannot be a segment sends nothing: the refresh fails and take-over opens no tab.
    void runIdentifierIsOneSegmentOrNothing_data()
    {
        // The same ids as in the path rule's own test, this time followed through the store to the
        // request and to the address of the opened tab.
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("rawPath"); // empty: nothing may be sent
        QTest::newRow("slash") << "a/b"
                               << "/api/platform/workflows/a%2Fb/browser-snapshot";
        QTest::newRow("climb") << "../x"
                               << "/api/platform/workflows/..%2Fx/browser-snapshot";
        QTest::newRow("space") << "a b"
                               << "/api/platform/workflows/a%20b/browser-snapshot";
        QTest::newRow("dot") << "."
                             << "";
        QTest::newRow("dot dot") << ".."
                                 << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void runIdentifierIsOneSegmentOrNothing()
    {
        QFETCH(QString, id);
        QFETCH(QString, rawPath);
        routes().setRuns(email, {run(id, {{QStringLiteral("provider"), QStringLiteral("daytona")}})});
        store->refresh(false);
        QVERIFY(settles());
        // Collected from the raw path: in the decoded one a%2Fb and a/b would look the same and
        // the test couldn't tell one segment from two.
        QStringList workflowCalls;
        for (const auto &request : service->requests()) {
            if (request.rawPath.startsWith(QLatin1String("/api/platform/workflows/")))
                workflowCalls << request.rawPath;
        }
        const int tabs = int(model()->browserTabs().size());
        // Called in both cases: with an id that can't be a segment, taking control must do nothing
        // and not open a tab on a broken address.
        store->takeControl();
        if (rawPath.isEmpty()) {
            QCOMPARE(workflowCalls, QStringList());
            // The list itself arrived, but a chosen run whose path can't be built fails the
            // refresh, with the same message as a list that can't be loaded.
            QCOMPARE(store->connectionState(), DaytonaMonitorStore::Failed);
            QCOMPARE(store->failureMessage(), QStringLiteral("Could not load browser runs."));
            QCOMPARE(int(model()->browserTabs().size()), tabs);
        } else {
            QCOMPARE(workflowCalls, QStringList{rawPath});
            QCOMPARE(store->connectionState(), DaytonaMonitorStore::Live);
            QCOMPARE(int(model()->browserTabs().size()), tabs + 1);
            // The control page differs from the snapshot in its last part alone:
            // .../a%2Fb/browser-snapshot becomes .../a%2Fb/browser-control, with the id encoded in
            // the same way.
            QString control = rawPath;
            control.replace(QLatin1String("/browser-snapshot"), QLatin1String("/browser-control"));
            // The first load of the newest view; value(0) gives an empty address if nothing was
            // loaded, so the comparison fails and the test doesn't crash.
            QCOMPARE(client->views.browserViews.last()->loads.value(0).toString(QUrl::FullyEncoded),
                     service->baseUrl().toString() + control);
        }
    }

    // A 401 walls the monitor off; the next list the service answers takes the wall down.
    void signInRequiredEndsWithALaterList()
    {
        routes().setRuns(email, {});
        // The last argument limits the script to one reply. The first query gets the 401, and the
        // second is answered from the empty list set above.
        service->script("POST", QStringLiteral("/api/platform/query"),
                        Standin::ScriptedReply::json(401, R"({"ok":false})"), 1);
        store->refresh(false);
        QVERIFY(settles());
        QCOMPARE(store->connectionState(), DaytonaMonitorStore::SignInRequired);
        // Needing a sign-in is a state of its own and not a failure, so no error text may remain
        // beside it.
        QVERIFY(store->failureMessage().isEmpty());
        store->refresh(false);
        QVERIFY(settles());
        // An answered list without runs means waiting, which shows that the wall is down although
        // there is nothing to watch.
        QCOMPARE(store->connectionState(), DaytonaMonitorStore::Waiting);
    }

    // A change of session state (signing out and in again) also lifts the wall: the card
    // recovers without a restart.
    void signInRequiredEndsWithASessionChange()
    {
        routes().setRuns(email, {});
        service->script("POST", QStringLiteral("/api/platform/query"),
                        Standin::ScriptedReply::json(401, R"({"ok":false})"), 1);
        store->refresh(false);
        QVERIFY(settles());
        QCOMPARE(store->connectionState(), DaytonaMonitorStore::SignInRequired);
        model()->setWorkspaceSessionState(WorkspaceSessionState::signedOut());
        // Checked without running the event loop: the store reacts to the change of session itself
        // and not to a later reply.
        QCOMPARE(store->connectionState(), DaytonaMonitorStore::Discovering);
        // Brings the stored account back. That takes requests of its own, so the final state is
        // waited for and not checked at once.
        model()->refreshWorkspaceSession();
        store->startMonitoring();
        QVERIFY(QTest::qWaitFor([this] { return store->connectionState() == DaytonaMonitorStore::Waiting; }, 10000));
    }

    // Three sources of the message: the HTTP status when it isn't a success, a fixed text when the
    // body refuses without a reason, and the service's own words when it gives one.
    void runListFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("failure");
        QTest::newRow("403") << 403 << QByteArray("{}") << "Live browser returned HTTP 403.";
        QTest::newRow("ok false") << 200 << QByteArray(R"({"ok":false})") << "Could not load browser runs.";
        QTest::newRow("service error") << 200 << QByteArray(R"({"ok":false,"error":"Quota."})") << "Quota.";
    }
    void runListFailures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, failure);
        // Scripted without a limit, so a repeated query would meet the same failure and couldn't
        // recover unnoticed.
        service->script("POST", QStringLiteral("/api/platform/query"), Standin::ScriptedReply::json(status, body));
        store->refresh(false);
        QVERIFY(settles());
        QCOMPARE(store->connectionState(), DaytonaMonitorStore::Failed);
        QCOMPARE(store->failureMessage(), failure);
    }

    // The account changes while the list is out: the request layer drops its reply, the
    // refresh ends anyway, and the next poll asks again.
    void accountSwitchMidRefreshLetsTheNextPollSend()
    {
        routes().setRuns(email, {});
        // One query is left without an answer, so the refresh can't end by itself and the change
        // of account falls in the middle of it.
        service->script("POST", QStringLiteral("/api/platform/query"), Standin::ScriptedReply::hang(), 1);
        store->refresh(false);
        // Waits until the service has the query. Without this the change could come before
        // anything was sent, which is a different case.
        QVERIFY(QTest::qWaitFor([this] { return runLists() == 1; }));
        QVERIFY(store->isRequestInFlight());
        model()->invalidatePendingSessionRequests();
        // The flag must fall at once. If it stayed up, waiting for a reply that was dropped, the
        // store would take itself to be busy and no poll would send again.
        QVERIFY(!store->isRequestInFlight());
        store->startMonitoring();
        // The script was used up by the first query, so the second gets the empty list.
        QVERIFY(QTest::qWaitFor([this] { return runLists() >= 2; }));
        QVERIFY(settles());
        QCOMPARE(store->connectionState(), DaytonaMonitorStore::Waiting);
    }

    // The next account sees nothing of the previous one's run, even when its own list fails:
    // no picture, no title, no demo, no followed run, and the model forgets the run the old
    // account's agent asked for.
    void anAccountChangeForgetsThePreviousAccountsRun_data()
    {
        // The store can hold a picture in two ways, by following a run or by showing a demo; both
        // must be forgotten.
        QTest::addColumn<bool>("demo");
        QTest::newRow("followed run") << false;
        QTest::newRow("guest demo") << true;
    }
    void anAccountChangeForgetsThePreviousAccountsRun()
    {
        QFETCH(bool, demo);
        if (demo) {
            store->runGuestDemo();
            QVERIFY(QTest::qWaitFor([this] { return store->hasFrame(); }));
            QVERIFY(store->isDemoActive());
        } else {
            // The objective becomes the run's title, so a leak would show as text as well as
            // picture.
            QJsonObject secret
                = run(QStringLiteral("ada-run"), {{QStringLiteral("provider"), QStringLiteral("daytona")}});
            secret.insert(QStringLiteral("input"),
                          QJsonObject{{QStringLiteral("objective"), QStringLiteral("Ada's secret plan")}});
            routes().setRuns(email, {secret});
            // Both the model and the store are told about the run, as each keeps its own note of
            // it and both are checked after the switch.
            model()->setRequestedMonitoredWorkflowID(QStringLiteral("ada-run"));
            store->followWorkflow(QStringLiteral("ada-run"));
            // Waits for the picture first, because the checks after the switch would pass
            // trivially if there had never been one.
            QVERIFY(QTest::qWaitFor([this] { return store->hasFrame(); }));
            QCOMPARE(store->runTitle(), QStringLiteral("Ada's secret plan"));
        }
        QVERIFY(settles());
        // From here on each list fails, so nothing Bob's account receives can replace or hide what
        // is left over from Ada.
        service->script("POST", QStringLiteral("/api/platform/query"),
                        Standin::ScriptedReply::json(500, R"({"ok":false})"));

        // Exists in the model alone and isn't registered with the service. A different id is
        // enough to make it another account.
        WorkspaceIdentity bob;
        bob.id = QStringLiteral("user-bob");
        bob.name = QStringLiteral("Bob");
        bob.email = QStringLiteral("bob@example.com");
        bob.authProvider = QStringLiteral("email");
        model()->setWorkspaceSessionState(WorkspaceSessionState::authenticated(bob));
        // These checks run before the event loop does, so the old account's data must go with the
        // switch itself and not with the first reply for the new one.
        QVERIFY(!store->hasFrame());
        QVERIFY(!store->hasSelectedRun());
        QVERIFY(!store->isDemoActive());
        QCOMPARE(store->liveViewURLValue(), QUrl());
        QCOMPARE(store->runTitle(), MonitorText::defaultRunTitle());
        QCOMPARE(model()->requestedMonitoredWorkflowID(), std::nullopt);
        // Bob's own list fails: still nothing of Ada's.
        store->startMonitoring();
        // The second round covers the failure path: failing must not bring back the earlier
        // picture or title.
        QVERIFY(QTest::qWaitFor([this] { return store->connectionState() == DaytonaMonitorStore::Failed; }));
        QVERIFY(!store->hasFrame());
        QCOMPARE(store->runTitle(), MonitorText::defaultRunTitle());
        service->clearScripts();
    }

    // The first column is the reply to the start, the next two the reply to the first look at the
    // demo. A status of 0 means that the demo is refused before any look, so nothing is scripted
    // for it.
    void demoStartFailures_data()
    {
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<int>("liveStatus");
        QTest::addColumn<QByteArray>("liveBody");
        QTest::addColumn<QString>("failure");
        const QByteArray good = R"({"ok":true,"demoId":"d1","provider":"browserbase"})";
        // An empty demoId that is present counts as the answer; the usable sessionId beside it
        // isn't taken instead.
        QTest::newRow("empty demoId beats sessionId") << QByteArray(R"({"ok":true,"demoId":"","sessionId":"s"})") << 0
                                                      << QByteArray() << "Could not start the browser demo.";
        // The id would become a path segment, and two dots can't be one, so the start fails before
        // a request is made from it.
        QTest::newRow("dot-dot demo id") << QByteArray(R"({"ok":true,"demoId":".."})") << 0 << QByteArray()
                                         << "Could not start the browser demo.";
        QTest::newRow("service refuses") << QByteArray(R"({"ok":false,"error":"Busy."})") << 0 << QByteArray()
                                         << "Busy.";
        // The body of a 500 is read when it describes a failed demo, and its error text goes
        // before the status message.
        QTest::newRow("failed demo with error")
            << good << 500 << QByteArray(R"({"ok":false,"status":"failed","error":"Tabs lost."})") << "Tabs lost.";
        // The status is recognised with a capital too, and a failed demo without a reason gets its
        // own fixed text.
        QTest::newRow("failed demo without error") << good << 500 << QByteArray(R"({"ok":false,"status":"Failed"})")
                                                   << "The browser demo could not open its tabs.";
        // A body that can't be read leaves just the HTTP status to report.
        QTest::newRow("500 not JSON") << good << 500 << QByteArray("<html>oops</html>")
                                      << "Live browser returned HTTP 500.";
    }
    void demoStartFailures()
    {
        QFETCH(QByteArray, start);
        QFETCH(int, liveStatus);
        QFETCH(QByteArray, liveBody);
        QFETCH(QString, failure);
        service->script("POST", QStringLiteral("/api/browser/demo"), Standin::ScriptedReply::json(200, start));
        if (liveStatus)
            service->script("GET", QStringLiteral("/api/browser/demo/d1/live"),
                            Standin::ScriptedReply::json(liveStatus, liveBody));
        store->runGuestDemo();
        // Busy is set before the reply comes, which is what lets the second call below be turned
        // away.
        QVERIFY(store->isBusy());
        store->runGuestDemo(); // ignored while the start is out
        QVERIFY(settles());
        // The start is counted by its exact path, so looks at the demo under d1 don't add to it;
        // one means the second call sent nothing.
        QCOMPARE(count(QStringLiteral("/api/browser/demo")), 1);
        QCOMPARE(store->connectionState(), DaytonaMonitorStore::Failed);
        QCOMPARE(store->failureMessage(), failure);
        // A demo that failed to start leaves no timer running to ask for it again.
        QVERIFY(!store->isPolling());
    }

    // A demo watched through screenshots: its snapshot path, its route as the title, and
    // no further request once it is ready while only polls come.
    void demoShowsScreenshots()
    {
        store->runGuestDemo();
        QVERIFY(QTest::qWaitFor([this] { return store->hasFrame(); }));
        QVERIFY(settles());
        QCOMPARE(count(QStringLiteral("/api/browser/demo/demo-1/snapshot")), 1);
        QCOMPARE(store->runTitle(), QStringLiteral("Gmail \u2192 LinkedIn \u2192 apple.com (closed) \u2192 Linear"));
        QCOMPARE(store->pageLabel(), QStringLiteral("Guest browser demo \u00b7 no login"));
        store->startMonitoring();
        QVERIFY(QTest::qWaitFor([this] { return store->isPolling(); }));
        // Twenty poll intervals of 5 ms. Polling is on, yet the ready demo is neither fetched
        // again nor replaced by a list of runs.
        QTest::qWait(100);
        QCOMPARE(count(QStringLiteral("/api/browser/demo/demo-1/snapshot")), 1);
        QCOMPARE(runLists(), 0);
    }

    // Take-over of a screenshot run opens its control page in a tab; with a live view it does nothing.
    void takeControlOpensALiveBrowserTab()
    {
        // The space in the id checks that the control address is encoded like the other paths: r 1
        // becomes r%201.
        routes().setRuns(email,
                         {run(QStringLiteral("r 1"), {{QStringLiteral("provider"), QStringLiteral("daytona")}})});
        store->refresh(false);
        QVERIFY(settles());
        QVERIFY(store->canTakeControl());
        // Counted beforehand because the model may already have tabs; the test relies on the
        // difference and on the new tab being the last.
        const int tabs = int(model()->browserTabs().size());
        store->takeControl();
        QCOMPARE(int(model()->browserTabs().size()), tabs + 1);
        const BrowserTabSnapshot tab = model()->browserTabs().last();
        QCOMPARE(tab.title, QStringLiteral("Live browser"));
        QCOMPARE(client->views.browserViews.last()->loads.value(0).toString(QUrl::FullyEncoded),
                 service->baseUrl().toString() + QStringLiteral("/api/platform/workflows/r%201/browser-control"));
    }

    // Starting the desktop asks the service and then refreshes; a refusal is a failure.
    void startDesktop()
    {
        // A provider that can't be watched, on a cloud-agent run: the run is still selected but
        // has no picture, which is the state in which a desktop can be started.
        QJsonObject idle = run(QStringLiteral("idle"), {{QStringLiteral("provider"), QStringLiteral("unknown")}});
        idle.insert(QStringLiteral("definition"), QStringLiteral("cloud-agent"));
        routes().setRuns(email, {idle});
        store->refresh(false);
        QVERIFY(settles());
        QCOMPARE(store->connectionState(), DaytonaMonitorStore::Waiting);
        QVERIFY(store->hasSelectedRun());
        // The first refresh has already asked for lists, so the one that follows the start is
        // recognised by a higher count.
        const int lists = runLists();
        store->startDesktop();
        QVERIFY(store->isBusy());
        QVERIFY(QTest::qWaitFor([&] { return runLists() > lists; }));
        // Exactly one start, for the selected run, had reached the service by the time the next
        // list was asked for.
        QCOMPARE(routes().startedRuns(), QStringList{QStringLiteral("idle")});
        // Scripted after the first start has been recorded, so just the second one meets the
        // refusal.
        service->script("POST", QStringLiteral("/api/platform/workflows/idle/browser-session"),
                        Standin::ScriptedReply::json(503, "{}"));
        // The refresh that follows the first start must end before the second is tried, so that
        // the store isn't still busy with it.
        QVERIFY(settles());
        store->startDesktop();
        QVERIFY(settles());
        QCOMPARE(store->failureMessage(), QStringLiteral("Live browser returned HTTP 503."));
    }
};

KOV_TEST_MAIN(TestMonitorStore)
#include "tst_monitorstore.moc"
