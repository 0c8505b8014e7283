// The route model against the loopback stand-in: the refresh order (heartbeat before the
// request), the bytes on the wire, replies it refuses, rotation with and without success, a
// second refresh while one runs, an account switch while the route request is under way,
// and the hand-off to Messages.

#include "foundation/torvanesettings.h"
#include "host/cookiemirror.h"
#include "host/desktopbrowsermodel.h"
#include "messaging/imessagebridgemodel.h"
#include "messaging/messagingviewstate.h"
#include "messagingroutes.h"
#include "standinservice.h"
#include "support/fakeplatform.h"
#include "support/fakewebview.h"
#include "support/standinclient.h"
#include "support/testmain.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace MessagingRules;

namespace {

// The default account of these tests; account() returns its record unless told otherwise. The
// second address is there for the account switch.
const QString email = QStringLiteral("ada@example.com");
const QString otherEmail = QStringLiteral("grace@example.com");
const QString password = QStringLiteral("correct horse battery staple");
// The bridge's clock is fixed to this moment, so the age of a heartbeat does not depend on when
// the tests run.
const QDateTime now = QDateTime(QDate(2026, 1, 5), QTime(9, 15, 0), Qt::UTC);

} // namespace

// Each test gets its own service, client and bridge from init() and startClient(), and steers the
// service through scripted replies or by editing its account record. A refresh or rotation changes
// state at once, while its reply needs the event loop. Checks placed before settled() therefore
// see the state in between, and those after it see the outcome.
class TestIMessageBridge : public QObject
{
    Q_OBJECT

    std::unique_ptr<Standin::Service> service;
    // The client is built on the service, and the bridge works with the client's browser model.
    // Declared in this order, the members are destroyed in reverse, dependants first.
    std::unique_ptr<TestSupport::StandinClient> client;
    FakeApplicationLauncher applications;
    FakeClipboard clipboard;
    DesktopBrowserModel *model() const { return client->model.get(); }
    std::unique_ptr<IMessageBridgeModel> bridge;

    // Stores a session before starting, so the client comes up with the default account. The fakes
    // have to be handed over while it starts, as collaborators of the browser model. The bridge
    // gets its clock and browser but is not started; each test chooses between start() and
    // refresh().
    void startClient()
    {
        client->storeSession(email);
        QVERIFY(client->start(true, [this](DesktopBrowserModel::Collaborators &collaborators) {
            collaborators.applications = &applications;
            collaborators.clipboard = &clipboard;
        }));
        bridge = std::make_unique<IMessageBridgeModel>();
        bridge->setClock([] { return now; });
        bridge->setBrowser(model());
        // Requests made while the session was starting are dropped, so later counts cover only
        // what the test causes.
        service->clearRequests();
    }
    // Needs the client, whose folder holds the file. The file is closed when this returns, so the
    // content is on disk before a refresh reads it. The variable is set after startClient() in the
    // relay test, so the path has to be looked up at refresh time.
    void writeHeartbeat(const QByteArray &content)
    {
        const QString path = client->folder.filePath(QStringLiteral("relay.json"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        qputenv("TORVANE_RELAY_HEARTBEAT_FILE", path.toUtf8());
    }
    void writeFreshHeartbeat()
    {
        // 20 seconds before the fixed clock's 09:15:00, which the relay check still takes as
        // running.
        writeHeartbeat(R"({"status":"watching","online":true,"lastHeartbeatAt":"2026-01-05T09:14:40Z"})");
    }
    // Session and sign-in traffic is left out, so the counts stay exact even when an account
    // switch adds requests of its own.
    QList<Standin::RecordedRequest> routeRequests() const
    {
        QList<Standin::RecordedRequest> out;
        for (const auto &request : service->requests()) {
            if (request.path.startsWith(QLatin1String("/api/messaging/")))
                out.append(request);
        }
        return out;
    }
    // Both flags are needed, because a rotation shows up in isBusy() and not in isRefreshing(). It
    // returns at once when nothing runs, so call it after the action; that works because the flags
    // are raised before the call returns. After 10 seconds it gives up and returns false.
    bool settled()
    {
        return QTest::qWaitFor([&] { return !bridge->isRefreshing() && !bridge->isBusy(); }, 10000);
    }
    // Returns the service's own record by reference. Writing to it changes the next reply, and
    // reading it gives the code the bridge should show.
    Standin::MessagingAccount &account(const QString &who = email) { return service->messaging().account(who); }

private Q_SLOTS:
    // The environment is set before startClient() builds the browser model. No heartbeat file is
    // configured at first, so a test that wants a relay has to write one.
    void init()
    {
        service = std::make_unique<Standin::Service>();
        QVERIFY(service->listen());
        service->addAccount(email, password, QStringLiteral("Ada Lovelace"));
        service->addAccount(otherEmail, password, QStringLiteral("Grace Hopper"));
        client = std::make_unique<TestSupport::StandinClient>(*service);
        qputenv("TORVANE_API_BASE_URL", service->baseUrl().toString().toUtf8());
        qputenv("TORVANE_LOCAL_QA", "1");
        qunsetenv("TORVANE_RELAY_HEARTBEAT_FILE");
        // The application and clipboard fakes are members that outlive a single test, so what an
        // earlier test left in them is reset here.
        client->launcher.opened.clear();
        client->launcher.accepts = true;
        applications.handlers = {{QStringLiteral("sms"), QStringLiteral("org.example.Messages.desktop")}};
        clipboard = FakeClipboard();
    }

    // Torn down from the dependants inward: the bridge uses the client's model, and the client
    // uses the service. The variables are removed because they would otherwise stay for the whole
    // process.
    void cleanup()
    {
        bridge.reset();
        client.reset();
        service.reset();
        qunsetenv("TORVANE_API_BASE_URL");
        qunsetenv("TORVANE_LOCAL_QA");
        qunsetenv("TORVANE_RELAY_HEARTBEAT_FILE");
    }

    void refreshReadsTheRelayThenFetchesTheRoute()
    {
        startClient();
        writeFreshHeartbeat();
        QCOMPARE(bridge->channelState(), ChannelState::checking);
        QVERIFY(!bridge->qrPayload()); // loading from the start
        QSignalSpy signals_(model(), &DesktopBrowserModel::messagingSignalChanged);
        // Set to another value first, so that Connecting further down can only have come from
        // start().
        model()->setMessagingSignal(DesktopSurfaceSignal::Offline);
        bridge->start();
        // The relay card already has its verdict while the request runs.
        QCOMPARE(bridge->channelState(), ChannelState::running);
        QCOMPARE(bridge->routeState().kind, RouteStateKind::loading);
        QVERIFY(bridge->isRefreshing());
        QVERIFY(bridge->probeRefreshComplete());
        QVERIFY(!bridge->routeRefreshComplete());
        // The relay is already known to run, yet the signal stays at Connecting until the route
        // has arrived too.
        QCOMPARE(model()->messagingSignal(), DesktopSurfaceSignal::Connecting);
        QCOMPARE(bridge->recoveryMessage(), QStringLiteral("Checking your private route and the iMessage relay."));
        QCOMPARE(bridge->routeValue(), QStringLiteral("Issuing route"));
        QCOMPARE(bridge->routeDetail(), QStringLiteral("Loading your private agent code"));
        QVERIFY(!bridge->qrPayload());

        bridge->start(); // once per model
        bridge->refresh(); // ignored while one runs
        QVERIFY(settled());
        // One request in all: the second start() and the overlapping refresh() sent nothing.
        QCOMPARE(routeRequests().size(), 1);
        const Standin::RecordedRequest get = routeRequests().first();
        QCOMPARE(get.method, QByteArray("GET"));
        QCOMPARE(get.path, QStringLiteral("/api/messaging/route"));
        QVERIFY(get.body.isEmpty());
        QVERIFY(!get.hasHeader("Content-Type"));
        QCOMPARE(get.header("Accept"), QByteArray("application/json"));

        QVERIFY(bridge->routeRefreshComplete());
        QCOMPARE(bridge->routeState().kind, RouteStateKind::ready);
        QCOMPARE(model()->messagingSignal(), DesktopSurfaceSignal::Live);
        QVERIFY(bridge->isLive());
        QVERIFY(bridge->isBlueRelayReady());
        QVERIFY(bridge->isMessagingRouteComplete());
        QCOMPARE(bridge->routeCode(), account().code);
        QCOMPARE(bridge->recipient(), QStringLiteral("+1 (415) 555-0101"));
        // Only the last four digits stay readable.
        QCOMPARE(bridge->maskedRecipient(), QString::fromUtf8("••• ••• 0101"));
        QCOMPARE(bridge->agentName(), QStringLiteral("Kov"));
        const QString link = service->baseUrl().toString() + QStringLiteral("/messaging/connect/") + account().code;
        QCOMPARE(bridge->qrPayload(), link);
        QCOMPARE(bridge->scanTitle(), QStringLiteral("Scan to text this agent"));
        QCOMPARE(bridge->qrNote(), QString());
        // Connecting from start(), then whatever each state change gave, ending live.
        QCOMPARE(signals_.count() >= 2, true);
    }

    // The reply succeeds but its recipient is not a phone number. The state becomes an error while
    // the issued route is kept, so the code can still be shown, scanned and rotated; only opening
    // Messages is barred.
    void routeWithoutUsableAddressStaysHeld()
    {
        startClient();
        account().recipient = QStringLiteral("front-desk");
        bridge->refresh();
        QVERIFY(settled());
        QCOMPARE(bridge->routeState().kind, RouteStateKind::error);
        QCOMPARE(bridge->routeState().error, QStringLiteral("Configure the shared iMessage relay address"));
        // An error state does not mean that there is no route, so callers have to check the two
        // separately.
        QVERIFY(bridge->route());
        QVERIFY(!bridge->recipient());
        QCOMPARE(bridge->maskedRecipient(), QStringLiteral("Not configured"));
        QCOMPARE(bridge->routeCode(), account().code);
        QVERIFY(bridge->hasPrivateRouteQRCode());
        QVERIFY(!bridge->isMessagingRouteComplete());
        QCOMPARE(bridge->scanTitle(), QStringLiteral("Scan this agent route"));
        QCOMPARE(bridge->qrNote(), QString::fromUtf8("Private route issued — relay setup incomplete"));
        QVERIFY(!bridge->canOpenMessages());
        QVERIFY(bridge->canRotate());
        QCOMPARE(bridge->channelState(), ChannelState::unavailable); // no heartbeat variable
        QCOMPARE(bridge->relayValue(), QStringLiteral("Not configured"));
        QCOMPARE(model()->messagingSignal(), DesktopSurfaceSignal::SetupRequired);

        // The service's own display form is taken as it comes.
        account().maskedDestination = QStringLiteral(" desk ");
        bridge->refresh();
        QVERIFY(settled());
        QCOMPARE(bridge->maskedRecipient(), QStringLiteral(" desk "));
    }

    void unauthorizedAsksToSignIn()
    {
        startClient();
        // The reply is scripted for a single request; after that the service answers from its
        // account record again.
        service->script("GET", QStringLiteral("/api/messaging/route"),
                        Standin::ScriptedReply::json(401, R"({"ok":false})"), 1);
        bridge->start();
        QVERIFY(settled());
        QCOMPARE(bridge->routeState().error, QStringLiteral("Sign in from the Agent workspace first"));
        QVERIFY(bridge->requiresSignIn());
        QCOMPARE(model()->messagingSignal(), DesktopSurfaceSignal::SignInRequired);
        QCOMPARE(bridge->recoveryMessage(), QStringLiteral("Sign in from the Agent workspace first"));
        QVERIFY(!bridge->route());
        QVERIFY(!bridge->routeCode());
        QVERIFY(!bridge->canRotate());
        // Without a route the QR shows the hosted setup status page of the same service.
        QCOMPARE(bridge->qrPayload(),
                 service->baseUrl().toString() + QStringLiteral("/agent.html?source=mac_app&surface=messaging"));
        QCOMPARE(bridge->scanTitle(), QStringLiteral("Scan to view Messaging setup status"));
    }

    void rotationRetiresTheCode()
    {
        startClient();
        bridge->refresh();
        QVERIFY(settled());
        // Copied out before the rotation, since the bridge drops or replaces its own code while
        // the test still needs the old one.
        const QString first = *bridge->routeCode();
        service->clearRequests();
        bridge->rotateCode();
        // The state changes inside the call, and the QR code disappears with it, so a code about
        // to be retired is not offered for scanning.
        QCOMPARE(bridge->routeState().kind, RouteStateKind::rotating);
        QVERIFY(!bridge->qrPayload());
        QCOMPARE(bridge->routeDetail(), QStringLiteral("Invalidating the previous QR"));
        QVERIFY(!bridge->canRotate());
        bridge->rotateCode(); // ignored while rotating
        QVERIFY(settled());
        QCOMPARE(routeRequests().size(), 1);
        const Standin::RecordedRequest post = routeRequests().first();
        QCOMPARE(post.method, QByteArray("POST"));
        QCOMPARE(post.path, QStringLiteral("/api/messaging/route/rotate"));
        // The rotation has nothing to say but still sends an empty JSON object with its content
        // type, unlike the GET, which has neither.
        QCOMPARE(post.body, QByteArray("{}"));
        QCOMPARE(post.header("Content-Type"), QByteArray("application/json"));
        QVERIFY(bridge->routeCode() != first);
        QCOMPARE(bridge->routeCode(), account().code);
        // Checked on the service's side as well: the old code is recorded as retired, not merely
        // replaced on screen.
        QVERIFY(account().retiredCodes.contains(first));
        QCOMPARE(bridge->routeState().kind, RouteStateKind::ready);
    }

    // A failed rotation leaves open which code is valid, so the bridge fetches the route again by
    // itself. The error is only a passing state: the kinds run through rotating, error, loading
    // and ready.
    void failedRotationFetchesTheRouteAgain()
    {
        startClient();
        bridge->refresh();
        QVERIFY(settled());
        service->script("POST", QStringLiteral("/api/messaging/route/rotate"),
                        Standin::ScriptedReply::json(500, R"({"ok":false,"error":"Rotation failed upstream."})"), 1);
        QList<RouteStateKind> seen;
        connect(bridge.get(), &IMessageBridgeModel::changed, this, [&] {
            // The changed signal can fire more than once within a state, so only a kind that
            // differs from the last one is noted.
            if (seen.isEmpty() || seen.last() != bridge->routeState().kind)
                seen.append(bridge->routeState().kind);
        });
        service->clearRequests();
        bridge->rotateCode();
        // Waiting for the second request as well keeps the check from ending after the failed
        // POST, before the follow-up GET has been made.
        QVERIFY(QTest::qWaitFor([&] { return routeRequests().size() == 2 && !bridge->isBusy(); }, 10000));
        QCOMPARE(seen,
                 (QList<RouteStateKind>{RouteStateKind::rotating, RouteStateKind::error, RouteStateKind::loading,
                                        RouteStateKind::ready}));
        QCOMPARE(routeRequests().at(1).method, QByteArray("GET"));
        QVERIFY(!bridge->isRefreshing()); // a rotation never touches it
        // The scripted failure rotated nothing on the service, so the fetched code is still the
        // account's current one.
        QCOMPARE(bridge->routeCode(), account().code);
    }

    // The first request is left hanging for good, so the refresh can only finish if the bridge
    // gives it up when the account changes and fetches again. The script covers one request, which
    // leaves the second account's fetch to be answered normally.
    void accountSwitchMidRequestRefreshesForTheNewAccount()
    {
        startClient();
        // The first account's route request never answers.
        service->script("GET", QStringLiteral("/api/messaging/route"), Standin::ScriptedReply::hang(), 1);
        bridge->start();
        // Waits until the request has reached the service, so the switch really falls in the
        // middle of it.
        QVERIFY(QTest::qWaitFor([&] { return routeRequests().size() == 1; }, 10000));
        QVERIFY(bridge->isRefreshing());

        model()->submitPasswordAuthentication(DesktopAuthIntent::SignIn, {}, otherEmail, password, {});
        QVERIFY(QTest::qWaitFor(
            [&] {
                // All three conditions are needed: during the switch the old identity may still be
                // in place, or the new fetch may still be running.
                const auto state = model()->workspaceSessionState();
                return state.kind() == WorkspaceSessionState::Authenticated && state.identity().email == otherEmail
                    && !bridge->isRefreshing();
            },
            10000));
        QVERIFY(settled());
        QCOMPARE(bridge->routeState().kind, RouteStateKind::ready);
        QCOMPARE(bridge->routeCode(), account(otherEmail).code);
        // The two accounts have different codes, so the comparison above could not have passed
        // with the first account's route.
        QVERIFY(bridge->routeCode() != account(email).code);
    }

    // The bridge is refreshed but never started here. That is the difference from the account
    // switch above, where a started bridge fetched a new route by itself.
    void renewalDropsTheRouteAndClearsTheFlags()
    {
        startClient();
        bridge->refresh();
        QVERIFY(settled());
        QVERIFY(bridge->route());
        // Not started: the route goes, and nothing is fetched.
        service->clearRequests();
        model()->invalidatePendingSessionRequests();
        QVERIFY(!bridge->route());
        QVERIFY(!bridge->isRefreshing());
        QVERIFY(!bridge->routeRefreshComplete());
        QVERIFY(!bridge->probeRefreshComplete());
        // Gives the event loop time to send a stray request, so the empty list means something.
        QTest::qWait(50);
        QVERIFY(routeRequests().isEmpty());
    }

    // The browser model outlives the bridge and holds the messaging signal. A late reply that
    // still reached the old bridge's handler would move that signal away from Connecting.
    void replyAfterTheModelIsGoneIsDropped()
    {
        startClient();
        service->script("GET", QStringLiteral("/api/messaging/route"),
                        Standin::ScriptedReply::json(200, "{}").delayed(std::chrono::milliseconds(100)), 1);
        bridge->refresh();
        QCOMPARE(model()->messagingSignal(), DesktopSurfaceSignal::Connecting);
        bridge.reset();
        // The reply is due after 100 ms, so by the end of this wait it has arrived with no bridge
        // to take it.
        QTest::qWait(300);
        QCOMPARE(model()->messagingSignal(), DesktopSurfaceSignal::Connecting);
    }

    void openMessagesCopiesTheCodeAndOpensTheAddress()
    {
        startClient();
        bridge->refresh();
        QVERIFY(settled());
        MessagingWorkspaceState view;
        // The view is local and so is gone before cleanup() destroys the bridge it points to.
        view.setBridge(bridge.get());
        view.setClearDelay(80);
        QSignalSpy marks(&view, &MessagingWorkspaceState::copiedValueChanged);

        view.copyRecipient();
        QCOMPARE(clipboard.text, QStringLiteral("+1 (415) 555-0101"));
        QCOMPARE(view.copiedValue(), MessagingWorkspaceState::Recipient);
        // Half the clear delay passes, so the second copy falls while the first one's clearing is
        // still pending.
        QTest::qWait(40);
        // The first clearing comes 80 ms after the first copy, about 40 ms from here. A clearing
        // of this copy's own would take the full 80 ms, so the limit of 70 ms below tells the two
        // apart.
        view.copyCode();
        QCOMPARE(clipboard.text, account().code);
        QCOMPARE(view.copiedValue(), MessagingWorkspaceState::Code);
        // The first copy's clearing also clears the second mark, early.
        QTRY_COMPARE_WITH_TIMEOUT(view.copiedValue(), MessagingWorkspaceState::None, 70);

        clipboard.events.clear();
        view.openMessages();
        // The clipboard is emptied before the code is set, and the order of the events is part of
        // the check.
        QCOMPARE(clipboard.events, (QStringList{QStringLiteral("clear"), QStringLiteral("set:") + account().code}));
        // The recipient goes into the link in its display form: spaces become %20, while the
        // parentheses and the dash stay.
        QCOMPARE(client->launcher.opened, (QList<QUrl>{QUrl(QStringLiteral("sms:+1%20(415)%20555-0101"))}));
        QCOMPARE(view.copiedValue(), MessagingWorkspaceState::Code);
        QCOMPARE(bridge->messagesHandlerNote(), QString());

        // Without a handler for text messages the code is still copied, and nothing is handed over.
        applications.handlers.clear();
        // The address opened earlier has to be cleared, or the check for no hand-off would see it.
        client->launcher.opened.clear();
        view.openMessages();
        QVERIFY(client->launcher.opened.isEmpty());
        QCOMPARE(clipboard.text, account().code);
        QCOMPARE(bridge->messagesHandlerNote(),
                 QStringLiteral("No application on this computer handles text-message links."));

        // The QR opens its own link.
        bridge->openQRLink();
        // The handler list is still empty at this point, so opening the QR link does not depend on
        // an application for text messages.
        QCOMPARE(client->launcher.opened.size(), 1);
        QCOMPARE(client->launcher.opened.first().toString(), *bridge->qrPayload());
    }
};

KOV_TEST_MAIN(TestIMessageBridge)
#include "tst_imessagebridge.moc"
