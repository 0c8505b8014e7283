#include "connectors/workspacestore.h"
#include "foundation/torvanesettings.h"
#include "host/desktopbrowsermodel.h"
#include "shell/rootcontroller.h"
#include "standinservice.h"
#include "support/fakeplatform.h"
#include "support/fakewebview.h"
#include "support/standinclient.h"
#include "support/testmain.h"

#include <QMetaEnum>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Each call gives the same identity, so going from signedIn() to signedIn() is no change of
// account. Tests that need another account build one with the id "user-2".
WorkspaceSessionState signedIn()
{
    WorkspaceIdentity identity;
    identity.id = QStringLiteral("user-1");
    identity.email = QStringLiteral("ada@example.com");
    identity.authProvider = QStringLiteral("email");
    return WorkspaceSessionState::authenticated(identity);
}

// A route by the controller's name for its kind ("home", "browserWorkspace", ...).
TorvaneRoute routeNamed(const QString &name)
{
    // This kind needs a pack id besides its name, so it is built before the enum lookup, which
    // could supply the kind alone.
    if (name == QLatin1String("packWorkspace"))
        return TorvaneRoute::packWorkspace(QStringLiteral("pack-1"));
    // The names here start in lower case while the enum keys start with a capital:
    // "browserWorkspace" becomes "BrowserWorkspace" before the lookup. The name must not be empty,
    // because its first character is written without a check.
    QByteArray key = name.toLatin1();
    key[0] = char(QChar::toUpper(key[0]));
    bool ok = false;
    // keyToValue() returns -1 for an unknown key, so ok is what tells a mistyped route. The
    // program then stops instead of running the test on a kind that does not exist.
    const int kind = QMetaEnum::fromType<TorvaneRoute::Kind>().keyToValue(key.constData(), &ok);
    if (!ok)
        qFatal("No route is named %s", key.constData());
    return TorvaneRoute::Kind(kind);
}

// A real model over doubles that makes no call of its own, and the controller reading it.
struct Client
{
    // The settings stay the caller's: the test class deletes them in cleanup(), after the test
    // function has returned and its Client has gone.
    explicit Client(TorvaneSettings *settings)
        : model({settings, &views, &launcher, &microphone})
    {
        // The model checks the session once on its own; with no service to ask, that check
        // ends at once. It ends before the test sets the state, so that it overwrites none.
        const bool ended = QTest::qWaitFor(
            [this] {
                // Both conditions are needed. With nothing in flight the check may simply not have
                // begun, so the state must also have left Checking before the wait may end.
                return !model.isWorkspaceSessionRefreshInFlight()
                    && model.workspaceSessionState().kind() != WorkspaceSessionState::Checking;
            },
            5000);
        // A QVERIFY would merely return from this constructor and let the test go on with a model
        // whose late answer could overwrite the state under test.
        if (!ended)
            qFatal("The model's own session check did not end");
    }

    // The model's starting values, then the controller given the model as the shell context
    // gives it.
    void start(const WorkspaceSessionState &state, const QString &route = QStringLiteral("home"))
    {
        // State and route go in before the controller is given the model, so that it reads them as
        // starting values. Set after setModel(), they would be changes to react to, and the signal
        // counts in the tests would differ.
        model.setWorkspaceSessionState(state);
        model.setActiveRoute(routeNamed(route));
        root.setModel(&model);
    }
    // The controller reacts within this call: tests read its properties and spies on the next line
    // without running the event loop.
    void setState(const WorkspaceSessionState &state) { model.setWorkspaceSessionState(state); }
    void setRoute(const QString &route) { model.setActiveRoute(routeNamed(route)); }

    // The doubles are declared before the model, which is given their addresses. Members are built
    // in this order and destroyed in reverse, so the controller goes first, then the model, then
    // the doubles.
    FakeWebViewFactory views;
    FakeDesktopLauncher launcher;
    FakeMicrophoneAuthorization microphone;
    DesktopBrowserModel model;
    // Goes before the model it reads.
    RootController root;
};

} // namespace

// Each test function builds its own Client as a local, so model and controller are destroyed
// before cleanup() deletes the settings they use. Functions ending in _data supply the rows for
// the function of the same name.
class TestRootController : public QObject
{
    Q_OBJECT

    TorvaneSettings *m_settings = nullptr;
    std::unique_ptr<Standin::Service> m_service;
    std::unique_ptr<TestSupport::StandinClient> m_standin;

    // On the heap because the model and the controller hold addresses of members inside the
    // Client, which must therefore not move. It passes on m_settings, so it can be called once
    // init() has run.
    std::unique_ptr<Client> client() { return std::make_unique<Client>(m_settings); }

    // Starts a connector's sign-in in the browser over the stand-in, so that the store waits
    // for it.
    void awaitConnectorSignIn(WorkspaceStore &store)
    {
        const QString email = QStringLiteral("ada@example.com");
        m_service = std::make_unique<Standin::Service>();
        // A QVERIFY that fails in this helper records the failure but returns from the helper
        // alone; the calling test function carries on after it.
        QVERIFY(m_service->listen());
        m_service->addAccount(email, QStringLiteral("correct horse battery staple"), QStringLiteral("Ada"));
        qputenv("TORVANE_API_BASE_URL", m_service->baseUrl().toString().toUtf8());
        qputenv("TORVANE_LOCAL_QA", "1");
        m_standin = std::make_unique<TestSupport::StandinClient>(*m_service);
        // The session is stored for the account added above, under the same email, before the
        // client starts.
        m_standin->storeSession(email);
        QVERIFY(m_standin->start(true));
        DesktopBrowserModel *model = m_standin->model.get();
        store.refreshConnectors(model, true);
        // Loaded state by itself could stand while another refresh is running, so the wait also
        // asks that none is under way before the list is read.
        QVERIFY(
            QTest::qWaitFor([&] { return store.hasLoadedConnectorState() && !store.isRefreshingConnectors(); }, 10000));
        // Kept in a local so that begin, end and the iterator found all belong to one list, which
        // lives until the authorization has been started from its element.
        const QList<ConnectorItem> connectors = store.connectors();
        const auto slack = std::find_if(connectors.begin(), connectors.end(),
                                        [](const ConnectorItem &item) { return item.id == QLatin1String("slack"); });
        // Must come before the iterator is dereferenced below.
        QVERIFY(slack != connectors.end());
        store.beginConnectorAuthorization(*slack, model);
        // The helper ends while the sign-in is still pending. Nothing here completes it, and that
        // pending state is what the controller must notice on activation.
        QVERIFY(QTest::qWaitFor([&] { return store.isAwaitingConnectorSignIn(); }, 10000));
    }

private Q_SLOTS:
    void initTestCase() { TestSupport::prepareEnvironment(); }
    // Qt Test calls init() and cleanup() around each data row, not just around each function, so a
    // theme or inspector setting made by one row is made on an object the next row does not use.
    void init() { m_settings = TestSupport::freshSharedSettings(this); }
    void cleanup()
    {
        m_standin.reset();
        m_service.reset();
        qunsetenv("TORVANE_API_BASE_URL");
        qunsetenv("TORVANE_LOCAL_QA");
        delete m_settings;
        m_settings = nullptr;
    }

    // Gates travel through the table as int and the comparison casts the controller's value. The
    // unavailable state is the one row with a message, so the other rows also check that the
    // message is empty.
    void gatePerState_data()
    {
        QTest::addColumn<WorkspaceSessionState>("state");
        QTest::addColumn<int>("gate");
        QTest::addColumn<QString>("message");
        QTest::newRow("checking") << WorkspaceSessionState::checking() << int(RootController::CheckingGate)
                                  << QString();
        QTest::newRow("signed out") << WorkspaceSessionState::signedOut() << int(RootController::SignedOutGate)
                                    << QString();
        QTest::newRow("unavailable") << WorkspaceSessionState::unavailable(QStringLiteral("Service down"))
                                     << int(RootController::UnavailableGate) << QStringLiteral("Service down");
        QTest::newRow("authenticated") << signedIn() << int(RootController::AuthenticatedGate) << QString();
    }

    // The gate is read once before a model is given, when it is Checking, and again after start().
    void gatePerState()
    {
        QFETCH(WorkspaceSessionState, state);
        QFETCH(int, gate);
        QFETCH(QString, message);
        const auto c = client();
        RootController &root = c->root;
        QCOMPARE(root.gate(), RootController::CheckingGate);
        // Made before start() so that the change caused by setModel() itself is counted.
        QSignalSpy gateChanges(&root, &RootController::gateChanged);
        c->start(state);
        QCOMPARE(int(root.gate()), gate);
        QCOMPARE(root.unavailableMessage(), message);
        // The checking row gives 0, because the gate already stood at Checking without a model.
        // Signed out goes from Checking to SignedOut and gives 1.
        QCOMPARE(gateChanges.size(), gate == RootController::CheckingGate ? 0 : 1);
    }

    // Each row holds what is stored, the surface it leads to and the theme id then in force. An
    // unrecognised value gives both the studio surface and the studio id, while "washi-ember"
    // keeps its own id on the same surface.
    void surfacePerTheme_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("surface");
        QTest::addColumn<QString>("themeInForce");
        QTest::newRow("nothing stored") << QVariant() << int(RootController::StudioSurface) << QStringLiteral("studio");
        QTest::newRow("studio") << QVariant(QStringLiteral("studio")) << int(RootController::StudioSurface)
                                << QStringLiteral("studio");
        QTest::newRow("washi ember") << QVariant(QStringLiteral("washi-ember")) << int(RootController::StudioSurface)
                                     << QStringLiteral("washi-ember");
        QTest::newRow("porcelain air") << QVariant(QStringLiteral("cinematic")) << int(RootController::StudioSurface)
                                       << QStringLiteral("cinematic");
        QTest::newRow("tea house") << QVariant(QStringLiteral("tea-house-sand")) << int(RootController::StudioSurface)
                                   << QStringLiteral("tea-house-sand");
        QTest::newRow("quiet aperture") << QVariant(QStringLiteral("quiet-aperture"))
                                        << int(RootController::StudioSurface) << QStringLiteral("quiet-aperture");
        QTest::newRow("unified") << QVariant(QStringLiteral("unified-workspace")) << int(RootController::UnifiedSurface)
                                 << QStringLiteral("unified-workspace");
        QTest::newRow("glass") << QVariant(QStringLiteral("glass")) << int(RootController::UnifiedSurface)
                               << QStringLiteral("glass");
        QTest::newRow("monochrome") << QVariant(QStringLiteral("dovi-monochrome"))
                                    << int(RootController::MonochromeSurface) << QStringLiteral("dovi-monochrome");
        // Ids are matched exactly: "Glass" is not "glass", so it falls back to studio instead of
        // reaching the unified surface.
        QTest::newRow("capitalised") << QVariant(QStringLiteral("Glass")) << int(RootController::StudioSurface)
                                     << QStringLiteral("studio");
        QTest::newRow("display name") << QVariant(QStringLiteral("Kov AI Monochrome"))
                                      << int(RootController::StudioSurface) << QStringLiteral("studio");
        // A stored number must fall back to studio like an unknown name does.
        QTest::newRow("wrong type") << QVariant(42) << int(RootController::StudioSurface) << QStringLiteral("studio");
    }

    // No model is involved: a bare controller follows the shared settings that init() put in
    // place.
    void surfacePerTheme()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, surface);
        QFETCH(QString, themeInForce);
        RootController root;
        QSignalSpy themeChanges(&root, &RootController::themeChanged);
        // An invalid QVariant stands for nothing stored, so no write is made. The raw key is
        // written instead of calling setInterfaceStyle(), which lets the rows store a value of the
        // wrong type.
        if (stored.isValid())
            m_settings->setValue(QLatin1String(TorvaneSettings::InterfaceStyleKey), stored);
        QCOMPARE(int(root.surface()), surface);
        QCOMPARE(root.themeId(), themeInForce);
        // The controller starts at studio, so a signal is due when the id in force differs from
        // it. "washi-ember" gives 1 although the surface stays the same; "Glass" ends at studio
        // again and gives 0.
        QCOMPARE(themeChanges.size(), themeInForce == QLatin1String("studio") ? 0 : 1);
    }

    // A settings request must work as an event and not as a flag that turns true: asking twice in
    // a row has to have its effect both times.
    void everySettingsRequestOpensTheSettings()
    {
        const auto c = client();
        RootController &root = c->root;
        c->start(signedIn());
        QVERIFY(!root.settingsPresented());

        // With messaging up first, the request has two effects to show: settings appear and
        // messaging goes.
        root.setMessagingPresented(true);
        c->model.requestSettings();
        QVERIFY(root.settingsPresented());
        QVERIFY(!root.messagingPresented());

        // Closed by its back button, then asked again; and asked while already showing.
        root.setSettingsPresented(false);
        c->model.requestSettings();
        QVERIFY(root.settingsPresented());
        // Settings are already showing here, so their own value does not change, yet the request
        // must still close messaging.
        root.setMessagingPresented(true);
        c->model.requestSettings();
        QVERIFY(root.settingsPresented());
        QVERIFY(!root.messagingPresented());
    }

    // A settings request made before the controller has the model is not replayed when it gets it.
    // A monitored run is treated differently: monitoredWorkflowIsFollowedByTheWorkspace expects
    // one already asked for to be followed at start.
    void startingValuesCauseNoReaction()
    {
        const auto c = client();
        RootController &root = c->root;
        // Made before start() so that a reaction to the starting signed-out state would be caught.
        QSignalSpy connectorSessions(&root, &RootController::updateConnectorSessionRequested);
        c->model.requestSettings();
        c->start(WorkspaceSessionState::signedOut());
        QVERIFY(!root.settingsPresented());
        QCOMPARE(connectorSessions.size(), 0);
    }

    void leavingTheSignedInStateClosesBothOverlays_data()
    {
        QTest::addColumn<WorkspaceSessionState>("next");
        QTest::addColumn<bool>("closes");
        QTest::newRow("signed out") << WorkspaceSessionState::signedOut() << true;
        QTest::newRow("checking") << WorkspaceSessionState::checking() << true;
        QTest::newRow("unavailable") << WorkspaceSessionState::unavailable(QStringLiteral("x")) << true;
        WorkspaceIdentity other;
        other.id = QStringLiteral("user-2");
        // Moving from user-1 to user-2 is a change of state but stays within the signed-in gate,
        // so both overlays remain.
        QTest::newRow("another account") << WorkspaceSessionState::authenticated(other) << false;
    }

    void leavingTheSignedInStateClosesBothOverlays()
    {
        QFETCH(WorkspaceSessionState, next);
        QFETCH(bool, closes);
        const auto c = client();
        RootController &root = c->root;
        c->start(signedIn());
        // Settings first, messaging second: the request closes messaging, so in the reverse order
        // only one overlay would be up when the state changes.
        c->model.requestSettings();
        root.setMessagingPresented(true);
        QSignalSpy connectorSessions(&root, &RootController::updateConnectorSessionRequested);

        c->setState(next);
        // The connector session is updated in all four rows, the change of account included,
        // whether or not the overlays close.
        QCOMPARE(connectorSessions.size(), 1);
        QCOMPARE(root.settingsPresented(), !closes);
        QCOMPARE(root.messagingPresented(), !closes);
    }

    // Counts cover both start() and the later change. Signed in at launch loads once, and the same
    // account set again adds nothing; user-1 followed by user-2 gives 1 + 1 = 2.
    void aSignedInAccountLoadsItsConnectedApps_data()
    {
        QTest::addColumn<WorkspaceSessionState>("first");
        QTest::addColumn<WorkspaceSessionState>("next");
        QTest::addColumn<int>("refreshes");
        WorkspaceIdentity other;
        other.id = QStringLiteral("user-2");
        QTest::newRow("signed in at launch") << signedIn() << signedIn() << 1;
        QTest::newRow("checked, then signed in") << WorkspaceSessionState::checking() << signedIn() << 1;
        QTest::newRow("another account") << signedIn() << WorkspaceSessionState::authenticated(other) << 2;
        QTest::newRow("signed out") << WorkspaceSessionState::checking() << WorkspaceSessionState::signedOut() << 0;
    }

    void aSignedInAccountLoadsItsConnectedApps()
    {
        QFETCH(WorkspaceSessionState, first);
        QFETCH(WorkspaceSessionState, next);
        QFETCH(int, refreshes);
        const auto c = client();
        RootController &root = c->root;
        // Made before start(), because an account already signed in is loaded while setModel()
        // runs.
        QSignalSpy connectors(&root, &RootController::refreshConnectorsRequested);
        c->start(first);
        c->setState(next);
        QCOMPARE(connectors.size(), refreshes);
        // Loading for an account passes false, unlike the refresh on activation, which passes
        // true.
        for (const QList<QVariant> &call : connectors)
            QCOMPARE(call.first().toBool(), false);
    }

    // The sheet needs two things at once: the model's request to present authentication and a
    // signed-in state. Either one alone leaves it hidden without a change signal.
    void signInSheetOnlyWhileSignedIn()
    {
        const auto c = client();
        RootController &root = c->root;
        c->start(WorkspaceSessionState::signedOut());
        QSignalSpy sheet(&root, &RootController::authenticationSheetPresentedChanged);
        c->model.setAuthenticationPresented(true);
        QVERIFY(!root.authenticationSheetPresented());
        QCOMPARE(sheet.size(), 0);

        // The request set while signed out is still held by the model, so signing in is enough to
        // bring the sheet up.
        c->setState(signedIn());
        QVERIFY(root.authenticationSheetPresented());
        QCOMPARE(sheet.size(), 1);

        // The setter asks for the change through a signal carrying the wanted value, here false,
        // and the spy checks that it is sent once.
        QSignalSpy writes(&root, &RootController::authenticationPresentedWriteRequested);
        root.setAuthenticationSheetPresented(false);
        QCOMPARE(writes.size(), 1);
        QCOMPARE(writes.first().first().toBool(), false);

        c->setState(WorkspaceSessionState::signedOut());
        QVERIFY(!root.authenticationSheetPresented());
        // Two changes in all: the sheet appeared on sign-in and is gone after sign-out.
        QCOMPARE(sheet.size(), 2);
    }

    // The three refreshes have separate conditions. History needs a signed-in account, payments
    // need that and the pricing route, and connectors need a pending connector sign-in whatever
    // the session state, as the last row shows with 1, 0 and 0.
    void activation_data()
    {
        QTest::addColumn<WorkspaceSessionState>("state");
        QTest::addColumn<QString>("route");
        QTest::addColumn<bool>("awaitingConnector");
        QTest::addColumn<int>("connectorRefreshes");
        QTest::addColumn<int>("historyRefreshes");
        QTest::addColumn<int>("paymentRefreshes");
        QTest::newRow("signed in, home") << signedIn() << QStringLiteral("home") << false << 0 << 1 << 0;
        QTest::newRow("signed in, pricing") << signedIn() << QStringLiteral("pricing") << false << 0 << 1 << 1;
        QTest::newRow("signed in, awaiting connector")
            << signedIn() << QStringLiteral("connectors") << true << 1 << 1 << 0;
        QTest::newRow("signed out, pricing")
            << WorkspaceSessionState::signedOut() << QStringLiteral("pricing") << false << 0 << 0 << 0;
        QTest::newRow("signed out, awaiting connector")
            << WorkspaceSessionState::signedOut() << QStringLiteral("home") << true << 1 << 0 << 0;
    }

    // Coming back to the application is simulated by one call to applicationActivated(), after
    // which each refresh signal is counted.
    void activation()
    {
        QFETCH(WorkspaceSessionState, state);
        QFETCH(QString, route);
        QFETCH(bool, awaitingConnector);
        QFETCH(int, connectorRefreshes);
        QFETCH(int, historyRefreshes);
        QFETCH(int, paymentRefreshes);
        const auto c = client();
        RootController &root = c->root;
        c->start(state, route);
        WorkspaceStore store;
        // The helper sets the service address now, after client() has returned, so the Client's
        // model has already ended its own check with no service to ask. The other rows use a store
        // with no sign-in begun.
        if (awaitingConnector)
            awaitConnectorSignIn(store);
        root.setWorkspaceStore(&store);
        // These spies come after start(), so the connector load that a signed-in start causes is
        // not mixed into the counts for activation.
        QSignalSpy connectors(&root, &RootController::refreshConnectorsRequested);
        QSignalSpy history(&root, &RootController::refreshConversationHistoryRequested);
        QSignalSpy payments(&root, &RootController::refreshPaymentsRequested);
        root.applicationActivated();
        QCOMPARE(connectors.size(), connectorRefreshes);
        // Guarded because first() must not be called on an empty spy, which is what the rows
        // expecting 0 leave.
        if (connectorRefreshes)
            QCOMPARE(connectors.first().first().toBool(), true);
        QCOMPARE(history.size(), historyRefreshes);
        QCOMPARE(payments.size(), paymentRefreshes);
    }

    void liveDemoOpensTheInspector()
    {
        // Closed beforehand, so that finding it open later shows that the controller opened it.
        m_settings->setShowInspector(false);
        const auto c = client();
        RootController &root = c->root;
        c->start(signedIn());
        QSignalSpy demos(&root, &RootController::runGuestDemoRequested);

        // A monitor has to be reported before the demo is asked for; the next test leaves this out
        // and gets a notice in place of the run.
        root.setLiveMonitorAvailable(true);
        root.runLiveBrowserDemo();
        QVERIFY(m_settings->showInspector());
        QCOMPARE(demos.size(), 1);
        QVERIFY(root.liveDemoNotice().isEmpty());
    }

    // The inspector opens even though the demo cannot run. The notice belongs to the signed-in
    // workspace and is cleared when the account signs out.
    void liveDemoWithoutAMonitorShowsANotice()
    {
        m_settings->setShowInspector(false);
        const auto c = client();
        RootController &root = c->root;
        c->start(signedIn());
        QSignalSpy demos(&root, &RootController::runGuestDemoRequested);
        root.runLiveBrowserDemo();
        QVERIFY(m_settings->showInspector());
        QCOMPARE(demos.size(), 0);
        QVERIFY(!root.liveDemoNotice().isEmpty());
        c->setState(WorkspaceSessionState::signedOut());
        QVERIFY(root.liveDemoNotice().isEmpty());
    }

    void liveDemoNeedsTheSignedInWorkspace()
    {
        m_settings->setShowInspector(false);
        const auto c = client();
        RootController &root = c->root;
        c->start(WorkspaceSessionState::signedOut());
        // The monitor is available here, so the missing account is the one thing that can hold the
        // demo back.
        root.setLiveMonitorAvailable(true);
        QSignalSpy demos(&root, &RootController::runGuestDemoRequested);
        root.runLiveBrowserDemo();
        QCOMPARE(demos.size(), 0);
        QVERIFY(!m_settings->showInspector());
    }

    // A run asked for before an account is known belongs to no account: the model drops it
    // when one signs in, and the workspace that appears does not follow it.
    void aRunAskedForBeforeSignInIsNotFollowed()
    {
        m_settings->setShowInspector(false);
        const auto c = client();
        RootController &root = c->root;
        c->start(WorkspaceSessionState::checking());
        QSignalSpy follows(&root, &RootController::followWorkflowRequested);

        c->model.setRequestedMonitoredWorkflowID(QStringLiteral("wf-1"));
        QCOMPARE(follows.size(), 0);
        c->setState(signedIn());
        QCOMPARE(follows.size(), 0);
        // Opening the inspector goes with following a run, so it must stay closed when none is
        // followed.
        QVERIFY(!m_settings->showInspector());
    }

    void monitoredWorkflowIsFollowedByTheWorkspace()
    {
        m_settings->setShowInspector(false);
        const auto c = client();
        RootController &root = c->root;
        QSignalSpy follows(&root, &RootController::followWorkflowRequested);
        // The signed-in model already asks for a run when the controller is given it.
        c->model.setWorkspaceSessionState(signedIn());
        // The run is requested after signing in, since a sign-in drops one asked for earlier. The
        // controller has no model yet, hence no signal at this point.
        c->model.setRequestedMonitoredWorkflowID(QStringLiteral("wf-1"));
        QCOMPARE(follows.size(), 0);
        // Setting the same account again is no new sign-in, so the pending run survives start()
        // and is followed once the controller reads the model.
        c->start(signedIn());
        QCOMPARE(follows.size(), 1);
        QCOMPARE(follows.last().first().toString(), QStringLiteral("wf-1"));
        QVERIFY(m_settings->showInspector());

        // Clearing the request is a change but names no run, so the count stays at 1 until "wf-2"
        // makes it 2.
        c->model.setRequestedMonitoredWorkflowID(std::nullopt);
        QCOMPARE(follows.size(), 1);
        c->model.setRequestedMonitoredWorkflowID(QStringLiteral("wf-2"));
        QCOMPARE(follows.size(), 2);
        QCOMPARE(follows.last().first().toString(), QStringLiteral("wf-2"));
    }

    // The application builds one model; a model given in place of another (or taken away)
    // is a change of every value the controller reads, but never a settings request.
    void aModelInPlaceOfAnotherIsAChange()
    {
        m_settings->setShowInspector(false);
        const auto c = client();
        RootController &root = c->root;
        c->start(signedIn(), QStringLiteral("support"));
        QCOMPARE(root.selectedSection(), QStringLiteral("security"));
        root.setMessagingPresented(true);

        // Only the model of this second Client is used. Its own controller is not given one,
        // because start() is not called on it.
        Client other(m_settings);
        other.model.setWorkspaceSessionState(signedIn());
        other.model.setActiveRoute(TorvaneRoute::connectors());
        other.model.setRequestedMonitoredWorkflowID(QStringLiteral("wf-9"));
        QSignalSpy connectorSessions(&root, &RootController::updateConnectorSessionRequested);
        QSignalSpy gateChanges(&root, &RootController::gateChanged);
        QSignalSpy follows(&root, &RootController::followWorkflowRequested);
        // The same account: nothing to react to but the route and the run.
        root.setModel(&other.model);
        // Both models hold user-1, so the swap changes neither the session nor the gate and
        // messaging stays up. The route moves the section from "security" to "connectors", and the
        // run "wf-9" is followed.
        QCOMPARE(connectorSessions.size(), 0);
        QCOMPARE(gateChanges.size(), 0);
        QCOMPARE(root.selectedSection(), QStringLiteral("connectors"));
        QCOMPARE(follows.size(), 1);
        QVERIFY(root.messagingPresented());
        QVERIFY(!root.settingsPresented());

        // Another model's changes reach the controller; the first one's no longer do.
        c->model.requestSettings();
        QVERIFY(!root.settingsPresented());
        other.model.setWorkspaceSessionState(WorkspaceSessionState::signedOut());
        QCOMPARE(connectorSessions.size(), 1);
        QCOMPARE(root.gate(), RootController::SignedOutGate);
        QVERIFY(!root.messagingPresented());

        // Without a model the controller reads a model just built: still checking.
        root.setModel(nullptr);
        QCOMPARE(root.gate(), RootController::CheckingGate);
        // The two changes are Authenticated to SignedOut, from the second model, and SignedOut to
        // Checking, from taking the model away. The swap between the two models added none.
        QCOMPARE(gateChanges.size(), 2);
        QVERIFY(!root.settingsPresented());
    }

    // The companion shows when it is enabled, the theme is not monochrome, an account is signed
    // in, settings are closed and the route is not voice. Each hidden row breaks one of these; the
    // glass row shows that the unified surface does not hide it.
    void voiceCompanion_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("theme");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("settings");
        QTest::addColumn<QString>("route");
        QTest::addColumn<bool>("visible");
        QTest::newRow("all hold") << true << QStringLiteral("studio") << true << false << QStringLiteral("home")
                                  << true;
        QTest::newRow("not enabled") << false << QStringLiteral("studio") << true << false << QStringLiteral("home")
                                     << false;
        QTest::newRow("monochrome") << true << QStringLiteral("dovi-monochrome") << true << false
                                    << QStringLiteral("home") << false;
        QTest::newRow("glass") << true << QStringLiteral("glass") << true << false << QStringLiteral("home") << true;
        QTest::newRow("signed out") << true << QStringLiteral("studio") << false << false << QStringLiteral("home")
                                    << false;
        QTest::newRow("settings up") << true << QStringLiteral("studio") << true << true << QStringLiteral("home")
                                     << false;
        QTest::newRow("voice route") << true << QStringLiteral("studio") << true << false << QStringLiteral("voice")
                                     << false;
    }

    void voiceCompanion()
    {
        QFETCH(bool, enabled);
        QFETCH(QString, theme);
        QFETCH(bool, signedIn);
        QFETCH(bool, settings);
        QFETCH(QString, route);
        QFETCH(bool, visible);
        // Written before the Client exists, so that the controller meets them as stored values.
        // Changes made while it runs are covered by voiceCompanionFollowsTheSettings.
        m_settings->setVoiceCompanionEnabled(enabled);
        m_settings->setInterfaceStyle(theme);
        const auto c = client();
        RootController &root = c->root;
        // The fetched bool named signedIn hides the function of that name, so the call needs the
        // leading :: to reach it.
        c->start(signedIn ? ::signedIn() : WorkspaceSessionState::signedOut(), route);
        root.setSettingsPresented(settings);
        QCOMPARE(root.voiceCompanionVisible(), visible);
    }

    void voiceCompanionFollowsTheSettings()
    {
        m_settings->setVoiceCompanionEnabled(true);
        const auto c = client();
        RootController &root = c->root;
        c->start(signedIn());
        QVERIFY(root.voiceCompanionVisible());
        QSignalSpy changes(&root, &RootController::voiceCompanionVisibleChanged);
        m_settings->setInterfaceStyle(QStringLiteral("dovi-monochrome"));
        QVERIFY(!root.voiceCompanionVisible());
        // The companion is already hidden by the theme. The voice route adds a second reason, so
        // restoring studio on the next line must not bring it back.
        c->setRoute(QStringLiteral("voice"));
        m_settings->setInterfaceStyle(QStringLiteral("studio"));
        QVERIFY(!root.voiceCompanionVisible());
        c->setRoute(QStringLiteral("home"));
        QVERIFY(root.voiceCompanionVisible());
        // Hidden by the monochrome theme is one change, shown again on the home route is the
        // other. The two steps between them leave the value at false and must send nothing.
        QCOMPARE(changes.size(), 2);
    }

    // Several routes share a section: home, agent and messaging give "overview", while agent
    // packs, skills, voice and a pack workspace give "agents". Support is the one whose section
    // has a different name, "security".
    void sectionFollowsTheRoute_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("section");
        QTest::newRow("home") << QStringLiteral("home") << QStringLiteral("overview");
        QTest::newRow("agent") << QStringLiteral("agent") << QStringLiteral("overview");
        QTest::newRow("messaging") << QStringLiteral("messaging") << QStringLiteral("overview");
        QTest::newRow("connectors") << QStringLiteral("connectors") << QStringLiteral("connectors");
        QTest::newRow("browser") << QStringLiteral("browserWorkspace") << QStringLiteral("browser");
        QTest::newRow("pricing") << QStringLiteral("pricing") << QStringLiteral("pricing");
        QTest::newRow("support") << QStringLiteral("support") << QStringLiteral("security");
        QTest::newRow("agent packs") << QStringLiteral("agentPacks") << QStringLiteral("agents");
        QTest::newRow("skills") << QStringLiteral("skills") << QStringLiteral("agents");
        QTest::newRow("voice") << QStringLiteral("voice") << QStringLiteral("agents");
        QTest::newRow("pack workspace") << QStringLiteral("packWorkspace") << QStringLiteral("agents");
    }

    void sectionFollowsTheRoute()
    {
        QFETCH(QString, route);
        QFETCH(QString, section);
        const auto c = client();
        RootController &root = c->root;
        // Starts signed in on home, so the section under test comes from a route change and not
        // from the starting values.
        c->start(signedIn(), QStringLiteral("home"));
        c->setRoute(route);
        QCOMPARE(root.selectedSection(), section);
    }

    // While the session is still being checked the support route leaves the section at "overview".
    // It is applied on sign-in, with no further route change to trigger it.
    void sectionIsSetWhenTheWorkspaceAppears()
    {
        const auto c = client();
        RootController &root = c->root;
        c->start(WorkspaceSessionState::checking(), QStringLiteral("support"));
        QCOMPARE(root.selectedSection(), QStringLiteral("overview"));
        c->setState(signedIn());
        QCOMPARE(root.selectedSection(), QStringLiteral("security"));
    }

    // "Try again" keeps the unavailable screen up while the check runs, and at least long
    // enough to be seen when the refusal comes back at once; an account or a sign-in form
    // shows as soon as the answer says so.
    void retryFromTheUnavailableScreen_data()
    {
        // The last column tells whether the retry state must outlast the answer. That holds for a
        // renewed refusal alone, where the screen would otherwise look as if nothing had been
        // tried.
        QTest::addColumn<WorkspaceSessionState>("answer");
        QTest::addColumn<int>("gateAfter");
        QTest::addColumn<bool>("waitsForTheHold");
        QTest::newRow("refused again") << WorkspaceSessionState::unavailable(QStringLiteral("Still down"))
                                       << int(RootController::UnavailableGate) << true;
        QTest::newRow("signed in") << signedIn() << int(RootController::AuthenticatedGate) << false;
        QTest::newRow("signed out") << WorkspaceSessionState::signedOut() << int(RootController::SignedOutGate)
                                    << false;
    }

    void retryFromTheUnavailableScreen()
    {
        QFETCH(WorkspaceSessionState, answer);
        QFETCH(int, gateAfter);
        QFETCH(bool, waitsForTheHold);
        const auto c = client();
        RootController &root = c->root;
        c->start(WorkspaceSessionState::unavailable(QStringLiteral("Connection refused")));
        QSignalSpy requests(&root, &RootController::refreshSessionRequested);
        QSignalSpy gateChanges(&root, &RootController::gateChanged);
        // The model starts the check when asked.
        connect(&root, &RootController::refreshSessionRequested, &root,
                [&c] { c->setState(WorkspaceSessionState::checking()); });

        // The slot connected above runs inside this call, so the model is already at Checking when
        // it returns. The gate and the old message must not follow it there.
        root.retryUnavailable();
        QCOMPARE(requests.size(), 1);
        QVERIFY(root.retryingUnavailable());
        QCOMPARE(root.gate(), RootController::UnavailableGate);
        QCOMPARE(root.unavailableMessage(), QStringLiteral("Connection refused"));

        c->setState(answer);
        if (waitsForTheHold) {
            // The refusal has arrived, but the minimum showing time has not passed, so the retry
            // state still stands.
            QVERIFY(root.retryingUnavailable());
            QCOMPARE(root.gate(), RootController::UnavailableGate);
            QTRY_VERIFY(!root.retryingUnavailable());
            // The new message is read after the hold has ended; until then the screen belongs to
            // the running attempt.
            QCOMPARE(root.unavailableMessage(), QStringLiteral("Still down"));
        } else {
            QVERIFY(!root.retryingUnavailable());
        }
        QCOMPARE(int(root.gate()), gateAfter);
        // The screen never passed through the checking screen.
        QCOMPARE(gateChanges.size(), gateAfter == RootController::UnavailableGate ? 0 : 1);
    }

    // From another gate the call must do nothing: no session request goes out and no retry state
    // begins.
    void retryOnlyFromTheUnavailableScreen()
    {
        const auto c = client();
        RootController &root = c->root;
        c->start(WorkspaceSessionState::signedOut());
        QSignalSpy requests(&root, &RootController::refreshSessionRequested);
        root.retryUnavailable();
        QCOMPARE(requests.size(), 0);
        QVERIFY(!root.retryingUnavailable());
    }

    void unavailableHintNamesTheService_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("hint");
        QTest::newRow("local QA") << QStringLiteral("127.0.0.1:8787")
                                  << QStringLiteral(
                                         "Kov AI checks your account with its account service at 127.0.0.1:8787. "
                                         "Check this computer's network connection, then try again.");
        // With an empty host the words "at" and the address drop out together, so the sentence
        // still ends cleanly after "account service".
        QTest::newRow("unknown") << QString()
                                 << QStringLiteral("Kov AI checks your account with its account service. "
                                                   "Check this computer's network connection, then try again.");
    }

    void unavailableHintNamesTheService()
    {
        QFETCH(QString, host);
        QFETCH(QString, hint);
        RootController root;
        root.setAccountServiceHost(host);
        QCOMPARE(root.unavailableHint(), hint);
    }

    // Signed out and unavailable settle at once, and checking does not settle. Signed in needs
    // both the workspace shown and its page finished, so the loading flag matters at that gate
    // alone.
    void launchSettles_data()
    {
        QTest::addColumn<int>("gate");
        QTest::addColumn<bool>("workspaceShown");
        QTest::addColumn<bool>("pageLoading");
        QTest::addColumn<bool>("settles");
        QTest::newRow("checking") << int(RootController::CheckingGate) << false << false << false;
        QTest::newRow("checking, a page loading") << int(RootController::CheckingGate) << false << true << false;
        QTest::newRow("signed out") << int(RootController::SignedOutGate) << false << false << true;
        // The page being loaded belongs to a workspace that will not be shown, so it must not hold
        // the launch back.
        QTest::newRow("signed out, the discarded page loading")
            << int(RootController::SignedOutGate) << false << true << true;
        QTest::newRow("unavailable") << int(RootController::UnavailableGate) << false << false << true;
        QTest::newRow("signed in, workspace not built")
            << int(RootController::AuthenticatedGate) << false << false << false;
        QTest::newRow("signed in, its page loading") << int(RootController::AuthenticatedGate) << true << true << false;
        QTest::newRow("signed in, its page loaded") << int(RootController::AuthenticatedGate) << true << false << true;
    }

    void launchSettles()
    {
        QFETCH(int, gate);
        QFETCH(bool, workspaceShown);
        QFETCH(bool, pageLoading);
        QFETCH(bool, settles);
        // The rule is a static function of three values, which lets each combination be tried
        // without a model, a page or a timer.
        QCOMPARE(RootController::launchSettles(RootController::Gate(gate), workspaceShown, pageLoading), settles);
    }

    // The chat page loads while the workspace is built; the launch settles when it has loaded
    // and stays settled whatever comes later.
    void launchSettlesOnceThePageHasLoaded()
    {
        const auto c = client();
        RootController &root = c->root;
        QSignalSpy settled(&root, &RootController::launchSettledChanged);
        // Set before start() so that the controller finds the page already loading; otherwise
        // showing the workspace could settle the launch at once.
        c->model.setIsLoading(true);
        c->start(signedIn(), QStringLiteral("agent"));
        QVERIFY(!root.launchSettled());
        root.workspaceShown();
        QVERIFY(!root.launchSettled());
        c->model.setIsLoading(false);
        QVERIFY(root.launchSettled());
        // Each of these three steps would prevent settling if it were judged afresh. The launch
        // must stay settled through all of them, with the one signal sent before.
        c->model.setIsLoading(true);
        c->setState(WorkspaceSessionState::signedOut());
        c->setState(WorkspaceSessionState::checking());
        QVERIFY(root.launchSettled());
        QCOMPARE(settled.size(), 1);
    }

    // A menu opened before the launch settles tells that the first screen is in use; after
    // the launch has settled there is nothing left waiting for it.
    void aMenuReachedEarlyTellsTheFirstScreenIsInUse()
    {
        const auto c = client();
        RootController &root = c->root;
        QSignalSpy inUse(&root, &RootController::firstScreenInUse);
        c->model.setIsLoading(true);
        c->start(signedIn(), QStringLiteral("home"));
        // The page is loading and the workspace has not been shown, so the launch is unsettled and
        // the report must go out. It does not settle the launch by itself.
        root.menuReachedEarly();
        QCOMPARE(inUse.size(), 1);
        QVERIFY(!root.launchSettled());
        root.workspaceShown();
        c->model.setIsLoading(false);
        QVERIFY(root.launchSettled());
        root.menuReachedEarly();
        // Still 1: the call made after settling added nothing.
        QCOMPARE(inUse.size(), 1);
    }

    // A page that never ends loading keeps nothing away for long.
    void launchSettlesWhenThePageKeepsLoading()
    {
        const auto c = client();
        RootController &root = c->root;
        c->model.setIsLoading(true);
        c->start(signedIn(), QStringLiteral("agent"));
        root.workspaceShown();
        QVERIFY(!root.launchSettled());
        // The controller's own time limit has to end the wait. Five times that limit leaves room
        // for a slow machine without making a normal run longer, since the wait ends as soon as
        // the condition holds.
        QTRY_VERIFY_WITH_TIMEOUT(root.launchSettled(), 5 * RootController::launchSettleLimitMs);
        // Shows that the limit settled the launch and not a page that happened to finish.
        QVERIFY(c->model.isLoading());
    }

    // The wording depends on the kind of link. A web page names the browser and the full address,
    // mail names just the recipient without the subject, and everything else quotes the link as it
    // is.
    void handOffFailureNotice_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<QString>("notice");
        QTest::newRow("web page") << QUrl(QStringLiteral("https://kov.example/agent.html"))
                                  << QStringLiteral(
                                         "No web browser could open https://kov.example/agent.html. Choose a "
                                         "default web browser in this computer's settings, then try again.");
        QTest::newRow("mail") << QUrl(QStringLiteral("mailto:ada@example.com?subject=Kov%20AI%20Desktop%20Support"))
                              << QStringLiteral("No email application on this computer could start a message to "
                                                "ada@example.com. Write to that address from your email account, or "
                                                "choose a default email application in this computer's settings.");
        // With no recipient there is no address to write to, so the general wording is used
        // although the scheme is mailto.
        QTest::newRow("mail without an address") << QUrl(QStringLiteral("mailto:?subject=Hello"))
                                                 << QStringLiteral("No application on this computer could open "
                                                                   "mailto:?subject=Hello.");
        QTest::newRow("phone") << QUrl(QStringLiteral("tel:+14155550101"))
                               << QStringLiteral("No application on this computer could open tel:+14155550101.");
    }

    void handOffFailureNotice()
    {
        QFETCH(QUrl, url);
        QFETCH(QString, notice);
        RootController root;
        QSignalSpy changes(&root, &RootController::handOffNoticeChanged);
        root.desktopHandOffFailed(url);
        QCOMPARE(root.handOffNotice(), notice);
        // The same failure again leaves the same notice in place, so the change signal is counted
        // once for two calls. The count is taken before the dismissal, which clears the text.
        root.desktopHandOffFailed(url);
        QCOMPARE(changes.size(), 1);
        root.dismissHandOffNotice();
        QVERIFY(root.handOffNotice().isEmpty());
    }
};

// No window or GUI application is needed, because web views, launcher and microphone are doubles;
// the application object still provides the event loop that the waits run. The moc include has to
// follow because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestRootController)
#include "tst_rootcontroller.moc"
