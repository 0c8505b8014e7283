// The workspace store against the loopback stand-in: refresh spacing, back-off, watchdog,
// account changes, connect through the browser with the confirmation poll, disconnect,
// and the roster half. "Now" is a hand-moved clock and timers are fired by the test.

#include "connectorroutes.h"
#include "connectors/workspacestore.h"
#include "foundation/torvanesettings.h"
#include "host/cookiemirror.h"
#include "host/desktopbrowsermodel.h"
#include "standinservice.h"
#include "support/fakeplatform.h"
#include "support/fakewebview.h"
#include "support/standinclient.h"
#include "support/testmain.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace std::chrono_literals;

namespace {

// Tests compare request counts on exactly this path, so a POST or DELETE to a single connector
// does not add to the list count.
const QString listPath = QStringLiteral("/api/connectors");
const QString email = QStringLiteral("ada@example.com");

// Time stands still until a test calls advance(), so spacing and back-off limits can be checked to
// the second without waiting. Real timers and network delays still run on real time; the two are
// independent.
class ManualClock : public ConnectorClock
{
public:
    QDateTime now() const override { return current; }
    void advance(int seconds) { current = current.addSecs(seconds); }
    QDateTime current = QDateTime(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC);
};

// Fires a timer as if its interval had passed.
void fire(QTimer *timer)
{
    // A null timer ends the helper here, before invokeMethod is reached. Tests rely on the store
    // handing out a null timer once a poll or refresh is over.
    QVERIFY(timer);
    // The timeout signal is private to QTimer and cannot be emitted from outside, so it is invoked
    // by name through the meta-object. This runs the connected slots but leaves the timer's own
    // countdown as it was.
    QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
}

// What reached the connector routes, whatever else the model asked meanwhile.
QList<Standin::RecordedRequest> connectorRequests(const Standin::Service &service)
{
    // Matches by prefix on the raw path, so it covers the list as well as the routes of single
    // connectors, and percent-encoding stays visible to the caller.
    QList<Standin::RecordedRequest> out;
    for (const auto &request : service.requests()) {
        if (request.rawPath.startsWith(QLatin1String("/api/connectors")))
            out.append(request);
    }
    return out;
}

// Returns a copy, which stays valid when a refresh replaces the store's list. An id that is not in
// the list gives a default item with an empty id rather than a failure.
ConnectorItem itemOf(const WorkspaceStore &store, const QString &id)
{
    for (const ConnectorItem &item : store.connectors()) {
        if (item.id == id)
            return item;
    }
    return {};
}

} // namespace

// Service, client and clock are renewed by init() for each test. The store is built by
// startClient(), so a test has to call that before it touches the store; rosterAndPlans() makes
// its own stores instead.
class TestWorkspaceStore : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Standin::Service> service;
    std::unique_ptr<TestSupport::StandinClient> client;
    // The pointer is borrowed from the client and is valid until cleanup() resets it.
    DesktopBrowserModel *model() const { return client->model.get(); }
    // The store gets the address of this clock, so the clock is declared before the store and
    // outlives it.
    ManualClock clock;
    std::unique_ptr<WorkspaceStore> store;

    // Builds the client first and the store second. Clearing the recorded requests comes last, so
    // that whatever start() sent does not count in a test's request totals.
    void startClient(bool signedIn)
    {
        if (signedIn)
            client->storeSession(email);
        QVERIFY(client->start(signedIn));
        store = std::make_unique<WorkspaceStore>(&clock);
        service->clearRequests();
    }
    // Returns true at once if no refresh is running, so it does not prove that one took place.
    // Tests that care check isRefreshingConnectors() beforehand or the request count afterwards.
    bool refreshed()
    {
        return QTest::qWaitFor([&] { return !store->isRefreshingConnectors(); }, 10000);
    }
    int listRequests() const { return int(service->requests(listPath).size()); }
    // Leaves the store with a loaded list and the request count at zero. It also starts the
    // spacing at the clock's current time: an unforced refresh right afterwards is held back until
    // the test advances the clock.
    void loadList()
    {
        store->refreshConnectors(model(), true);
        QVERIFY(refreshed());
        QVERIFY(store->hasLoadedConnectorState());
        service->clearRequests();
    }
    // Connects Slack through to the open browser sign-in.
    void connectSlack()
    {
        // Needs startClient(true) first. The list supplies the Slack item, and since loadList()
        // clears the requests, a test that continues from here counts poll requests from zero.
        loadList();
        store->beginConnectorAuthorization(itemOf(*store, "slack"), model());
        QVERIFY(QTest::qWaitFor([&] { return store->isAwaitingConnectorSignIn(); }, 10000));
        QVERIFY(store->connectorAuthorizationTimer());
    }

private Q_SLOTS:
    void init()
    {
        // Qt Test uses one object for the whole run and calls init() before each test function and
        // each data row. The service must be listening before its address goes into the
        // environment, and the environment is set before the client is built. The clock is put
        // back to its start because the member outlives the tests.
        TestSupport::prepareEnvironment();
        service = std::make_unique<Standin::Service>();
        QVERIFY(service->listen());
        service->addAccount(email, QStringLiteral("correct horse battery staple"), QStringLiteral("Ada Lovelace"));
        qputenv("TORVANE_API_BASE_URL", service->baseUrl().toString().toUtf8());
        qputenv("TORVANE_LOCAL_QA", "1");
        client = std::make_unique<TestSupport::StandinClient>(*service);
        clock = ManualClock();
    }

    void cleanup()
    {
        // Torn down in reverse order of use: the store works with the client's model, and the
        // client talks to the service. The variables are removed so that the next test does not
        // see the address of a service that is gone.
        store.reset();
        client.reset();
        service.reset();
        qunsetenv("TORVANE_API_BASE_URL");
        qunsetenv("TORVANE_LOCAL_QA");
    }

    // ---- Roster half

    void rosterAndPlans()
    {
        // Neither a clock nor a model is passed, so the roster and plans are there without a
        // session or a request.
        WorkspaceStore first;
        QCOMPARE(first.agents().size(), 8);
        QStringList agentIDs;
        for (const AgentProfile &agent : first.agents())
            agentIDs.append(agent.id);
        QCOMPARE(agentIDs,
                 (QStringList{"main", "architect", "ads", "developer", "integration", "seo", "testing", "voice"}));
        QStringList planIDs;
        int featured = 0;
        for (const PricingPlan &plan : first.plans()) {
            planIDs.append(plan.id);
            // The sum counts featured plans. Together with the check on index 1 it fixes "plus" as
            // the single featured plan.
            featured += plan.isFeatured ? 1 : 0;
        }
        QCOMPARE(planIDs, (QStringList{"free", "plus", "pro", "business"}));
        QCOMPARE(featured, 1);
        QVERIFY(first.plans().at(1).isFeatured);
        QCOMPARE(first.pendingApprovalCount(), 0);
        QCOMPARE(first.activeRequestCount(), 0);
        WorkspaceStore second;
        // Two separate stores must offer equal plans, so the plan data may not depend on the
        // instance.
        QCOMPARE(second.plans(), first.plans());
        QCOMPARE(first.selectedSection(), WorkspaceSection(WorkspaceSection::Overview));
        QCOMPARE(first.connectorServiceDetail(), QString::fromUtf8("Checking connected apps\u2026"));
    }

    // ---- Refresh

    void listLoadsRowsWithTheServiceCount()
    {
        startClient(true);
        // An unforced refresh goes out here because this store has not loaded anything yet, so no
        // spacing is running.
        store->refreshConnectors(model(), false);
        QVERIFY(store->isRefreshingConnectors());
        QCOMPARE(store->connectorServiceDetail(), QString::fromUtf8("Checking connected apps\u2026"));
        QVERIFY(refreshed());
        QCOMPARE(store->connectors().size(), Standin::ConnectorRoutes::defaultCatalog().size());
        QVERIFY(store->hasLoadedConnectorState());
        QCOMPARE(store->connectedCount(), 2);
        QCOMPARE(store->connectorServiceDetail(), QStringLiteral("2 of 14 accounts connected."));
        const ConnectorItem github = itemOf(*store, "github");
        // For a connector that is still to be set up, lastSync carries a prompt for the next step
        // and not a time.
        QCOMPARE(github.lastSync, QString::fromUtf8("Continue \u00B7 Choose repositories"));
        QCOMPARE(itemOf(*store, "drive").symbol, QStringLiteral("folder.fill"));
    }

    // A call made while a request is in flight is not sent but remembered, and is made up for by
    // one refresh after the reply. Two calls therefore give two requests in a row, not two at
    // once.
    void unforcedRefreshesCollapseIntoOneForcedFollowUp()
    {
        startClient(true);
        store->refreshConnectors(model(), false);
        store->refreshConnectors(model(), false);
        QVERIFY(refreshed());
        // The follow-up went out at once although the spacing would stop an unforced refresh.
        QVERIFY(QTest::qWaitFor([&] { return listRequests() == 2 && !store->isRefreshingConnectors(); }, 10000));
        // Gives a third request time to show up, so that the count of 2 is known to be final.
        QTest::qWait(50);
        QCOMPARE(listRequests(), 2);

        // The clock has not moved since the last reply, so the spacing swallows this call: no
        // request and no refreshing state. After 121 seconds the same call goes through as the
        // third request.
        store->refreshConnectors(model(), false);
        QCOMPARE(listRequests(), 2);
        QVERIFY(!store->isRefreshingConnectors());
        clock.advance(121);
        store->refreshConnectors(model(), false);
        QVERIFY(store->isRefreshingConnectors());
        QVERIFY(refreshed());
        QCOMPARE(listRequests(), 3);
    }

    // Each row pairs a reply with the status line it must produce. The replies cover HTTP errors,
    // a body that does not decode, and a decoded body that says ok is false.
    void failedListRepliesKeepTheList_data()
    {
        QTest::addColumn<int>("status");
        // The rows spell out QByteArray because QTestData stores a bare string literal as QString,
        // which would not match this column's type.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("line");
        QTest::newRow("401") << 401 << QByteArray(R"({"ok":false})")
                             << "Sign in to Kov AI to manage connected accounts.";
        QTest::newRow("503")
            << 503 << QByteArray(R"({"ok":false})")
            << "Connected apps are temporarily unavailable. Your saved connections are unchanged. Try refreshing.";
        // The HTTP status is 200, so it is the decoding of the body that has to fail.
        QTest::newRow("undecodable") << 200 << QByteArray("<html>oops</html>")
                                     << "Kov AI returned an invalid connector response.";
        // With ok false the service's own error text is shown word for word. The next row leaves
        // the error out and gets the general line instead.
        QTest::newRow("not ok, error")
            << 200
            << QByteArray(
                   R"({"ok":false,"configured":true,"available":true,"connectedCount":0,"connectors":[],"error":"Provider down."})")
            << "Provider down.";
        QTest::newRow("not ok, no error")
            << 200
            << QByteArray(R"({"ok":false,"configured":true,"available":true,"connectedCount":0,"connectors":[]})")
            << "Connected apps could not be refreshed.";
    }
    void failedListRepliesKeepTheList()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, line);
        startClient(true);
        // A good list has to be in place first, otherwise "unchanged" would just mean "still
        // empty".
        loadList();
        const QList<ConnectorItem> before = store->connectors();
        service->script("GET", listPath, Standin::ScriptedReply::json(status, body), 1);
        store->refreshConnectors(model(), true);
        QVERIFY(refreshed());
        QCOMPARE(store->connectorServiceDetail(), line);
        QCOMPARE(store->connectors(), before);
        QVERIFY(store->hasLoadedConnectorState());
    }

    // Brackets the pause from both sides. At 119 seconds even a forced refresh, which normally
    // passes the spacing, is refused and the count stays at 1. Two seconds more make 121, and the
    // second request goes out.
    void rateLimitPausesEveryRefreshForTwoMinutes()
    {
        startClient(true);
        service->script("GET", listPath, Standin::ScriptedReply::json(429, R"({"ok":false})"), 1);
        store->refreshConnectors(model(), true);
        QVERIFY(refreshed());
        QCOMPARE(store->connectorServiceDetail(),
                 QStringLiteral("Connection checks are temporarily paused. Your apps have not been disconnected. Try "
                                "refreshing in a few minutes."));
        // A refused first request does not count as a load, so the store must not present its
        // empty list as the real state.
        QVERIFY(!store->hasLoadedConnectorState());
        clock.advance(119);
        store->refreshConnectors(model(), true);
        QVERIFY(!store->isRefreshingConnectors());
        QCOMPARE(listRequests(), 1);
        clock.advance(2);
        store->refreshConnectors(model(), true);
        QVERIFY(refreshed());
        QCOMPARE(listRequests(), 2);
        QVERIFY(store->hasLoadedConnectorState());
    }

    // The watchdog is fired by hand long before its 25 seconds, while the reply is held back for
    // 300 ms. That reply carries one connected item, so a late reply that got through would show
    // in both the list and the status line.
    void replyAfterTheWatchdogIsDropped()
    {
        startClient(true);
        service->script(
            "GET", listPath,
            Standin::ScriptedReply::json(
                200,
                R"({"ok":true,"configured":true,"available":true,"connectedCount":0,"connectors":[{"slug":"x","name":"X","category":"c","status":"connected"}]})")
                .delayed(300ms),
            1);
        store->refreshConnectors(model(), false);
        QVERIFY(store->connectorWatchdog());
        QCOMPARE(store->connectorWatchdog()->interval(), 25000);
        fire(store->connectorWatchdog());
        const QString timedOut = QStringLiteral("Loading took too long. Try again to reconnect to your apps.");
        QCOMPARE(store->connectorServiceDetail(), timedOut);
        QVERIFY(!store->isRefreshingConnectors());
        // Confirms that the request did reach the service although the store had already given up
        // on it; without this the late reply might not exist at all.
        QVERIFY(QTest::qWaitFor([&] { return listRequests() == 1; }, 5000));
        // Twice the scripted delay, so the reply has come in before the checks that nothing
        // changed.
        QTest::qWait(600);
        QCOMPARE(store->connectorServiceDetail(), timedOut);
        QVERIFY(store->connectors().isEmpty());
        // The gate is open again: the next refresh goes out.
        store->refreshConnectors(model(), false);
        QVERIFY(store->isRefreshingConnectors());
        QVERIFY(refreshed());
    }

    // The late reply has an empty list of its own, so an empty list after the wait proves little.
    // It is the unchanged sign-in line that shows the reply was dropped.
    void signingOutMidFlightClearsAtOnceAndDropsTheReply()
    {
        startClient(true);
        loadList();
        service->script("GET", listPath,
                        Standin::ScriptedReply::json(
                            200, R"({"ok":true,"configured":true,"available":true,"connectedCount":0,"connectors":[]})")
                            .delayed(400ms),
                        1);
        store->refreshConnectors(model(), true);
        QVERIFY(store->isRefreshingConnectors());
        // Signing out finishes asynchronously, so the test waits for the SignedOut state before it
        // tells the store. The store's checks then follow without a wait, because
        // updateConnectorSession() has to clear within the call.
        model()->signOutWorkspace();
        QVERIFY(QTest::qWaitFor(
            [&] { return model()->workspaceSessionState().kind() == WorkspaceSessionState::SignedOut; }, 10000));
        // What the root controller does on every session change.
        store->updateConnectorSession(model());
        QVERIFY(store->connectors().isEmpty());
        QVERIFY(!store->isRefreshingConnectors());
        QVERIFY(!store->hasLoadedConnectorState());
        const QString signIn = QStringLiteral("Sign in to Kov AI to manage connected accounts.");
        QCOMPARE(store->connectorServiceDetail(), signIn);
        // Longer than the 400 ms by which the reply is delayed.
        QTest::qWait(700);
        QVERIFY(store->connectors().isEmpty());
        QCOMPARE(store->connectorServiceDetail(), signIn);
    }

    // Renewing the generation must end the request within the call: the checks after it run
    // without an event loop in between.
    void generationRenewalEndsAListRequest()
    {
        startClient(true);
        service->script("GET", listPath, Standin::ScriptedReply::hang(), 1);
        store->refreshConnectors(model(), true);
        QVERIFY(store->isRefreshingConnectors());
        // The hanging reply is scripted for one request. Waiting until it has been used up makes
        // sure that the next refresh gets a normal answer.
        QVERIFY(QTest::qWaitFor([&] { return listRequests() == 1; }, 5000));
        model()->invalidatePendingSessionRequests();
        QVERIFY(!store->isRefreshingConnectors());
        // A watchdog left running could later report a timeout for a request that has already
        // ended.
        QVERIFY(!store->connectorWatchdog());
        store->refreshConnectors(model(), true);
        QVERIFY(refreshed());
        QVERIFY(store->hasLoadedConnectorState());
    }

    // ---- Connect

    void connectOnAStatusThatCannotConnectSendsNothing_data()
    {
        QTest::addColumn<QString>("status");
        QTest::newRow("setup_required") << "setup_required";
        QTest::newRow("unavailable") << "unavailable";
    }
    // The client is signed out on purpose. Since the line speaks of workspace setup and not of
    // signing in, the connector's status is checked before the account.
    void connectOnAStatusThatCannotConnectSendsNothing()
    {
        QFETCH(QString, status);
        startClient(false);
        ConnectorItem item;
        item.id = QStringLiteral("quickbooks");
        item.name = QStringLiteral("QuickBooks");
        item.connectionStatus = status;
        store->beginConnectorAuthorization(item, model());
        QCOMPARE(store->connectorServiceDetail(),
                 QStringLiteral("This connection needs workspace setup before it can be used."));
        // Requests leave through the event loop, so it has to run for a moment before an empty
        // request list means anything.
        QTest::qWait(50);
        QVERIFY(connectorRequests(*service).isEmpty());
    }

    void connectAndDisconnectNeedAnAccount()
    {
        startClient(false);
        // Built by hand because a signed-out store has no loaded list to take the item from.
        ConnectorItem slack;
        slack.id = QStringLiteral("slack");
        slack.name = QStringLiteral("Slack");
        slack.connectionStatus = QStringLiteral("disconnected");
        store->beginConnectorAuthorization(slack, model());
        QCOMPARE(store->connectorServiceDetail(), QStringLiteral("Sign in to Kov AI before connecting an account."));
        // The item is marked connected so that disconnecting is a plausible action and the missing
        // account is what stops it.
        slack.isConnected = true;
        store->disconnectConnector(slack, model());
        QCOMPARE(store->connectorServiceDetail(), QStringLiteral("Sign in to Kov AI before disconnecting an account."));
        QVERIFY(service->requests(QStringLiteral("/api/connectors/slack")).isEmpty());
    }

    // The hanging POST keeps Slack pending for the whole test. A second connect and a disconnect
    // of other connectors must be ignored silently: the line still names Slack and neither route
    // is called.
    void oneConnectorActionAtATime()
    {
        startClient(true);
        loadList();
        service->script("POST", QStringLiteral("/api/connectors/slack"), Standin::ScriptedReply::hang(), 1);
        store->beginConnectorAuthorization(itemOf(*store, "slack"), model());
        const QString opening = QString::fromUtf8("Opening Slack authorization\u2026");
        QCOMPARE(store->connectorServiceDetail(), opening);
        // pendingConnectorID() is an optional; value_or() turns an unset one into a readable
        // mismatch where dereferencing it would be undefined.
        QCOMPARE(store->pendingConnectorID().value_or(QString()), QStringLiteral("slack"));
        store->beginConnectorAuthorization(itemOf(*store, "notion"), model());
        store->disconnectConnector(itemOf(*store, "gmail"), model());
        QCOMPARE(store->connectorServiceDetail(), opening);
        QTest::qWait(100);
        QVERIFY(service->requests(QStringLiteral("/api/connectors/notion")).isEmpty());
        QVERIFY(service->requests(QStringLiteral("/api/connectors/gmail")).isEmpty());
    }

    // The counterpart for connects of the list test above. The Slack request never gets an answer,
    // so if its pending id were not cleared by the renewal, the rule of one action at a time would
    // block Notion.
    void generationRenewalDuringAConnectFreesTheNextConnect()
    {
        startClient(true);
        loadList();
        service->script("POST", QStringLiteral("/api/connectors/slack"), Standin::ScriptedReply::hang(), 1);
        store->beginConnectorAuthorization(itemOf(*store, "slack"), model());
        QVERIFY(QTest::qWaitFor([&] { return !service->requests(QStringLiteral("/api/connectors/slack")).isEmpty(); },
                                5000));
        model()->invalidatePendingSessionRequests();
        QVERIFY(!store->pendingConnectorID());
        store->beginConnectorAuthorization(itemOf(*store, "notion"), model());
        QVERIFY(QTest::qWaitFor([&] { return store->isAwaitingConnectorSignIn(); }, 10000));
        QCOMPARE(store->pendingConnectorID().value_or(QString()), QStringLiteral("notion"));
    }

    // The account is connected on the service after the list was loaded, so the store still holds
    // Slack as disconnected and sends the connect. The answer leads to a list refresh, after which
    // 2 connected accounts have become 3.
    void alreadyConnectedRefreshesInsteadOfOpeningTheBrowser()
    {
        startClient(true);
        loadList();
        QVERIFY(service->connectors().markConnected(email, QStringLiteral("slack")));
        store->beginConnectorAuthorization(itemOf(*store, "slack"), model());
        QVERIFY(QTest::qWaitFor([&] { return listRequests() == 1 && !store->isRefreshingConnectors(); }, 10000));
        QVERIFY(client->launcher.opened.isEmpty());
        QVERIFY(itemOf(*store, "slack").isConnected);
        QCOMPARE(store->connectorServiceDetail(), QStringLiteral("3 of 14 accounts connected."));
    }

    // The rows fall into two groups with different lines. A link that is not https or carries a
    // user name is rejected as an invalid URL; a well-formed link to another host fails at the
    // step of opening the browser. The host has to match exactly: connect.composio.dev opens in
    // theAwaitedConnectorEndsThePoll(), a sub-domain of it does not.
    void unacceptableLinks_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("line");
        QTest::newRow("http") << "http://connect.composio.dev/link/%1"
                              << "Composio returned an invalid authorization URL.";
        QTest::newRow("user name") << "https://someone@connect.composio.dev/link/%1"
                                   << "Composio returned an invalid authorization URL.";
        QTest::newRow("foreign host") << "https://login.example.net/link/%1"
                                      << "Could not open your browser. Try Connect again.";
        QTest::newRow("provider sub-domain") << "https://x.connect.composio.dev/link/%1"
                                             << "Could not open your browser. Try Connect again.";
    }
    void unacceptableLinks()
    {
        QFETCH(QString, link);
        QFETCH(QString, line);
        startClient(true);
        loadList();
        service->connectors().setAuthorizationLink(link);
        store->beginConnectorAuthorization(itemOf(*store, "slack"), model());
        // A cleared pending id marks the end of a failed connect. On success the id stays set
        // while the sign-in is awaited, so this wait would run out.
        QVERIFY(QTest::qWaitFor([&] { return !store->pendingConnectorID(); }, 10000));
        QCOMPARE(store->connectorServiceDetail(), line);
        QVERIFY(client->launcher.opened.isEmpty());
        QVERIFY(!store->isAwaitingConnectorSignIn());
        // Without an opened browser there is nothing to confirm, so no poll may have been started.
        QVERIFY(!store->connectorAuthorizationTimer());
    }

    // Two refusals in a row. The first brings an error text, which is shown as it is; the second
    // is valid JSON with status 200 but an array instead of an object, so the store falls back to
    // its own line with the connector's name. The second try also shows that the first one
    // released the pending id.
    void refusedConnectShowsTheServiceError()
    {
        startClient(true);
        loadList();
        service->script("POST", QStringLiteral("/api/connectors/slack"),
                        Standin::ScriptedReply::json(502, R"({"ok":false,"error":"Provider refused."})"), 1);
        store->beginConnectorAuthorization(itemOf(*store, "slack"), model());
        QVERIFY(QTest::qWaitFor([&] { return !store->pendingConnectorID(); }, 10000));
        QCOMPARE(store->connectorServiceDetail(), QStringLiteral("Provider refused."));
        service->script("POST", QStringLiteral("/api/connectors/slack"), Standin::ScriptedReply::json(200, "[]"), 1);
        store->beginConnectorAuthorization(itemOf(*store, "slack"), model());
        QVERIFY(QTest::qWaitFor([&] { return !store->pendingConnectorID(); }, 10000));
        QCOMPARE(store->connectorServiceDetail(), QStringLiteral("Could not start Slack authorization."));
    }

    // As a path segment ".." means the parent directory, so a URL built with it would point above
    // the connector routes. The store refuses before anything becomes pending, which is why the
    // checks can follow each call directly.
    void anIdThatIsNoPathSegmentSendsNothing()
    {
        startClient(true);
        ConnectorItem odd;
        odd.id = QStringLiteral("..");
        odd.name = QStringLiteral("Odd");
        odd.connectionStatus = QStringLiteral("disconnected");
        store->beginConnectorAuthorization(odd, model());
        QCOMPARE(store->connectorServiceDetail(), QStringLiteral("Could not start Odd authorization."));
        QVERIFY(!store->pendingConnectorID());
        odd.isConnected = true;
        store->disconnectConnector(odd, model());
        QCOMPARE(store->connectorServiceDetail(), QStringLiteral("Could not disconnect Odd."));
        QTest::qWait(50);
        QVERIFY(connectorRequests(*service).isEmpty());
    }

    // Unlike a bare "..", this id can be sent, provided the slash is encoded. Unencoded,
    // "../gmail" could resolve to a different route; as "..%2Fgmail" it remains one segment, which
    // the service does not know.
    void anIdWithASlashStaysOneSegment()
    {
        startClient(true);
        ConnectorItem odd;
        odd.id = QStringLiteral("../gmail");
        odd.name = QStringLiteral("Odd");
        odd.connectionStatus = QStringLiteral("disconnected");
        store->beginConnectorAuthorization(odd, model());
        QVERIFY(QTest::qWaitFor([&] { return !store->pendingConnectorID(); }, 10000));
        const auto sent = connectorRequests(*service);
        // The size is checked before first(), which must not be called on an empty list.
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().rawPath, QStringLiteral("/api/connectors/..%2Fgmail"));
        QCOMPARE(store->connectorServiceDetail(), QStringLiteral("Unknown connector."));
    }

    // Follows a connect from the opened browser to confirmation. The timer repeats at 15 seconds
    // and each tick refreshes the list; the poll ends when the awaited connector itself turns up
    // as connected.
    void theAwaitedConnectorEndsThePoll()
    {
        startClient(true);
        connectSlack();
        QCOMPARE(client->launcher.opened.size(), 1);
        QCOMPARE(client->launcher.opened.first(), QUrl("https://connect.composio.dev/link/slack"));
        QCOMPARE(store->connectorServiceDetail(),
                 QString::fromUtf8("Finish Slack sign-in in your browser. Waiting for confirmation\u2026"));
        QCOMPARE(store->connectorAuthorizationTimer()->interval(), 15000);
        QVERIFY(!store->connectorAuthorizationTimer()->isSingleShot());

        // A tick before the provider confirms: the spacing does not hold the poll back.
        fire(store->connectorAuthorizationTimer());
        QVERIFY(refreshed());
        QCOMPARE(listRequests(), 1);
        QCOMPARE(store->connectorServiceDetail(),
                 QStringLiteral(
                     "Finish sign-in in your browser, including choosing the pages or permissions to share. Kov AI "
                     "will confirm when the connection is ready."));

        // Stands for the user finishing the sign-in. The store learns of it from the next tick's
        // list and not before.
        QVERIFY(service->connectors().markConnected(email, QStringLiteral("slack")));
        fire(store->connectorAuthorizationTimer());
        QVERIFY(refreshed());
        QCOMPARE(store->connectorServiceDetail(),
                 QStringLiteral("Slack is connected. You can use it with Kov AI now."));
        QVERIFY(!store->isAwaitingConnectorSignIn());
        QVERIFY(!store->pendingConnectorID());
        // With the timer gone, no further tick can overwrite the success line.
        QVERIFY(!store->connectorAuthorizationTimer());
        QCOMPARE(store->connectedCount(), 3);
    }

    // Twelve ticks each send one list request; the thirteenth finds the limit reached, sends
    // nothing and ends the wait. At 15 seconds a tick that is 12 x 15 = 180 seconds of checking,
    // with the end at 195.
    void theThirteenthTickGivesUp()
    {
        startClient(true);
        connectSlack();
        for (int tick = 1; tick <= 12; ++tick) {
            fire(store->connectorAuthorizationTimer());
            // Each refresh has to finish before the next tick, otherwise ticks would meet a
            // request in flight and the requests would no longer match the ticks one to one.
            QVERIFY(refreshed());
            QCOMPARE(store->connectorAuthorizationChecks(), tick);
        }
        QCOMPARE(listRequests(), 12);
        fire(store->connectorAuthorizationTimer());
        QCOMPARE(store->connectorServiceDetail(),
                 QStringLiteral("Sign-in has not been confirmed yet. Finish in your browser, then select Refresh. No "
                                "connection has been claimed."));
        QVERIFY(!store->isAwaitingConnectorSignIn());
        QVERIFY(!store->pendingConnectorID());
        QVERIFY(!store->connectorAuthorizationTimer());
        QCOMPARE(listRequests(), 12);
    }

    // The first tick meets a 429 and starts the back-off. The clock stands still, so the second
    // tick sends nothing, yet the check count rises from 1 to 2. A poll that is held back thus
    // still runs towards its limit instead of waiting without end.
    void aPollTickInTheRateLimitWindowStillCounts()
    {
        startClient(true);
        connectSlack();
        service->script("GET", listPath, Standin::ScriptedReply::json(429, R"({"ok":false})"), 1);
        fire(store->connectorAuthorizationTimer());
        QVERIFY(refreshed());
        QCOMPARE(store->connectorAuthorizationChecks(), 1);
        fire(store->connectorAuthorizationTimer());
        QCOMPARE(store->connectorAuthorizationChecks(), 2);
        QVERIFY(!store->isRefreshingConnectors());
        QCOMPARE(listRequests(), 1);
        QVERIFY(store->isAwaitingConnectorSignIn());
    }

    void accountChangeStopsThePoll()
    {
        startClient(true);
        connectSlack();
        model()->signOutWorkspace();
        QVERIFY(QTest::qWaitFor(
            [&] { return model()->workspaceSessionState().kind() == WorkspaceSessionState::SignedOut; }, 10000));
        // Dropping the awaited sign-in together with the timer matters because a later tick would
        // otherwise ask for the list on behalf of an account that is gone.
        store->updateConnectorSession(model());
        QVERIFY(!store->isAwaitingConnectorSignIn());
        QVERIFY(!store->pendingConnectorID());
        QVERIFY(!store->connectorAuthorizationTimer());
    }

    void connectOnAConnectedConnectorOnlyReportsIt()
    {
        startClient(true);
        loadList();
        // Gmail is one of the two accounts connected by default. loadList() ran at the same clock
        // time, so neither a connect nor a list request is due.
        store->beginConnectorAuthorization(itemOf(*store, "gmail"), model());
        QCOMPARE(store->connectorServiceDetail(),
                 QStringLiteral("Gmail is connected and ready for authorized chat reads."));
        QVERIFY(!store->isRefreshingConnectors()); // the spacing holds an unforced refresh
        QVERIFY(service->requests(QStringLiteral("/api/connectors/gmail")).isEmpty());
    }

    // ---- Disconnect

    void disconnectRefreshesTheList()
    {
        startClient(true);
        loadList();
        // Created after loadList(), so it counts just the changes caused by the disconnect. The
        // later check is a lower bound and leaves room for further changes of the line.
        QSignalSpy details(store.get(), &WorkspaceStore::connectorServiceDetailChanged);
        store->disconnectConnector(itemOf(*store, "gmail"), model());
        QCOMPARE(store->connectorServiceDetail(), QString::fromUtf8("Disconnecting Gmail\u2026"));
        QVERIFY(QTest::qWaitFor([&] { return listRequests() == 1 && !store->isRefreshingConnectors(); }, 10000));
        QVERIFY(!itemOf(*store, "gmail").isConnected);
        QCOMPARE(store->connectedCount(), 1);
        const auto sent = service->requests(QStringLiteral("/api/connectors/gmail"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().method, QByteArray("DELETE"));
        // The DELETE carries an empty JSON object as its body, not an empty body.
        QCOMPARE(sent.first().body, QByteArray("{}"));
        QVERIFY(details.count() >= 3);
    }

    // A failed disconnect must neither change the item nor ask for a new list. The first reply has
    // a readable error, which is shown; the second is not JSON, so the store uses its own line.
    void failedDisconnectKeepsTheList()
    {
        startClient(true);
        loadList();
        service->script("DELETE", QStringLiteral("/api/connectors/gmail"),
                        Standin::ScriptedReply::json(500, R"({"ok":false,"error":"Provider said no."})"), 1);
        store->disconnectConnector(itemOf(*store, "gmail"), model());
        QVERIFY(QTest::qWaitFor([&] { return !store->pendingConnectorID(); }, 10000));
        QCOMPARE(store->connectorServiceDetail(), QStringLiteral("Provider said no."));
        QVERIFY(itemOf(*store, "gmail").isConnected);
        QTest::qWait(50);
        QCOMPARE(listRequests(), 0);

        service->script("DELETE", QStringLiteral("/api/connectors/gmail"), Standin::ScriptedReply::json(500, "oops"),
                        1);
        // Possible because the item is still connected and the first failure has cleared the
        // pending id.
        store->disconnectConnector(itemOf(*store, "gmail"), model());
        QVERIFY(QTest::qWaitFor([&] { return !store->pendingConnectorID(); }, 10000));
        QCOMPARE(store->connectorServiceDetail(), QStringLiteral("Could not disconnect Gmail."));
    }
};

// The test class is defined in this source file, so its moc output has to be included after it for
// the meta-object code to be built.
KOV_TEST_MAIN(TestWorkspaceStore)
#include "tst_workspacestore.moc"
