// The session state machine of the host model against the loopback stand-in of the service.

#include "account/sessionrules.h"
#include "foundation/text.h"
#include "foundation/torvanesettings.h"
#include "host/cookiemirror.h"
#include "host/desktopbrowsermodel.h"
#include "packs/packworkspacedriver.h"
#include "standinservice.h"
#include "support/fakeplatform.h"
#include "support/fakewebview.h"
#include "support/standinclient.h"
#include "support/testmain.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUuid>

#include <memory>

using namespace std::chrono_literals;

namespace {

// Runs the real browser model through launch, recheck, sign-in, sign-out and failing replies, and
// checks both the session state it reaches and what that state causes: page scripts, purges,
// history ownership and a renewed session generation. Each test builds a Client over the loopback
// service that init() started, waits with settlesAt(), then reads what the fakes and the service
// recorded. Building a Client already starts a session check, so accounts, stored cookies, the
// base address and replies meant for that first check must be in place beforehand. Replies for a
// later check are scripted just before the refresh that should meet them.
const QString accountTransitionHook = QStringLiteral("window.torvaneDesktopResetForAccountTransition?.()");
// The ?.() call makes a hook do nothing in a page that does not define it. The tests look these
// strings up in the recorded scripts, so the text must stay exactly what the model runs; the
// checks that a hook did not run depend on this too.
const QString signedOutHook = QStringLiteral("window.torvaneDesktopResetForSignedOutSession?.()");
const QString unavailableHook = QStringLiteral("window.torvaneDesktopResetForUnavailableSession?.()");
const QString invalidResponseText = QStringLiteral("Kov AI received an invalid response from the messaging service.");

using TestSupport::sessionCookie;

} // namespace

// One client over a fresh stand-in, with fake web views and its own cookie mirror and settings.
class Client
{
public:
    // The mirror is filled before the model gets it, so the first check can already carry the
    // stored cookies. The state connection comes last, so states holds changes only, without the
    // state the model was built with.
    explicit Client(Standin::Service &service, const QList<QNetworkCookie> &storedCookies = {})
        : m_service(service)
    {
        settings = TestSupport::freshSharedSettings(&m_owner);
        mirror = std::make_unique<SessionCookieMirror>(m_folder.path());
        if (!storedCookies.isEmpty())
            mirror->storeCookies(storedCookies);
        model = std::make_unique<DesktopBrowserModel>(
            DesktopBrowserModel::Collaborators{settings, &views, &launcher, &microphone});
        model->setSessionCookieMirror(mirror.get());
        // Records the base address and reports the result from a zero timer, so the completion
        // runs on a later turn of the event loop, after the driver has received the purger. The
        // purger is also the timer's context: if it is deleted first, the completion never runs.
        // It has no parent and is handed to the caller.
        model->packWorkspaceDriver()->setPurgeStarter([this](const QUrl &base, std::function<void(bool)> completion) {
            purgeBases.append(base);
            auto *purger = new QObject;
            // Copied when the purge starts, so changing purgeSucceeds afterwards affects later
            // purges only.
            const bool purged = purgeSucceeds;
            QTimer::singleShot(0, purger, [completion, purged] { completion(purged); });
            return purger;
        });
        QObject::connect(model.get(), &DesktopBrowserModel::workspaceSessionStateChanged, model.get(),
                         [this] { states.append(model->workspaceSessionState()); });
    }

    ~Client()
    {
        // The model must go while the settings, the mirror and the fakes it was given still exist.
        // The shared settings pointer is cleared after that, so that it does not outlive the
        // settings of this client.
        model.reset();
        TorvaneSettings::setShared(nullptr);
    }

    // Dereferenced without a check, so the factory must have made the main view before this is
    // called.
    FakeWebView &page() { return *views.mainView; }
    WorkspaceSessionState state() const { return model->workspaceSessionState(); }
    // Counted at the service, not in the model, and including the launch check: after a settled
    // launch, the first explicit refresh brings this to 2.
    int sessionRequests() const { return int(m_service.requests(SessionRules::sessionPath()).size()); }
    QList<WorkspaceSessionState::Kind> stateKinds() const
    {
        QList<WorkspaceSessionState::Kind> kinds;
        for (const WorkspaceSessionState &s : states)
            kinds.append(s.kind());
        return kinds;
    }
    // Waits until the state has this kind and no session check is running.
    bool settlesAt(WorkspaceSessionState::Kind kind)
    {
        // Both halves are needed. In a recheck the old state often has the wanted kind already,
        // and without the in-flight test the wait would end before the reply came. Gives false
        // after 10 seconds.
        return QTest::qWaitFor([&] { return state().kind() == kind && !model->isWorkspaceSessionRefreshInFlight(); },
                               10000);
    }

    // Declared first and so destroyed last, after the model and the mirror.
    QObject m_owner;
    QTemporaryDir m_folder;
    Standin::Service &m_service;
    TorvaneSettings *settings = nullptr;
    FakeWebViewFactory views;
    FakeDesktopLauncher launcher;
    FakeMicrophoneAuthorization microphone;
    std::unique_ptr<SessionCookieMirror> mirror;
    std::unique_ptr<DesktopBrowserModel> model;
    // One entry for each change signal, in order. Tests clear it to look at a single later check.
    QList<WorkspaceSessionState> states;
    QList<QUrl> purgeBases;
    bool purgeSucceeds = true;
};

// Qt Test runs the private slots, with init() before and cleanup() after each run of a test
// function, once per data row. A slot whose name ends in _data supplies the rows for the function
// it is named after.
class TestWorkspaceSession : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Standin::Service> service;
    // The host without its port, which is the form a cookie domain takes.
    QString host() const { return service->baseUrl().host(); }

private Q_SLOTS:
    void init()
    {
        TestSupport::prepareEnvironment();
        service = std::make_unique<Standin::Service>();
        // The address is published only once the service listens. If this check fails, init()
        // returns early and Qt Test does not run the test function.
        QVERIFY(service->listen());
        qputenv("TORVANE_API_BASE_URL", service->baseUrl().toString().toUtf8());
    }

    void cleanup()
    {
        // Clients are locals of the test functions, so their models are gone by the time the
        // address is withdrawn and the service destroyed.
        qunsetenv("TORVANE_API_BASE_URL");
        service.reset();
    }

    void launchWithStoredSessionEndsAuthenticatedWithoutSignedOut()
    {
        Standin::Account &account
            = service->addAccount(QStringLiteral("ada@example.com"), QStringLiteral("pw"), QStringLiteral("Ada"));
        const QString token = service->startSession(account.email);
        Client client(*service, {sessionCookie(token, host())});

        QVERIFY(client.settlesAt(WorkspaceSessionState::Authenticated));
        // Comparing the whole list shows that Authenticated was the only change: a passing
        // SignedOut or Checking would have added an entry.
        QCOMPARE(client.stateKinds(), QList<WorkspaceSessionState::Kind>{WorkspaceSessionState::Authenticated});
        const WorkspaceIdentity identity = client.state().identity();
        QCOMPARE(identity.id, account.id);
        QCOMPARE(identity.name, QStringLiteral("Ada"));
        QCOMPARE(identity.email, QStringLiteral("ada@example.com"));

        // The first session request carried the stored cookie.
        const auto requests = service->requests(SessionRules::sessionPath());
        QCOMPARE(requests.size(), 1);
        QVERIFY(requests.first().header("Cookie").contains(token.toUtf8()));
        // A new account: the page is reset for the transition, the history belongs to it and
        // the phone line is asked for.
        QCOMPARE(client.page().scripts.count(accountTransitionHook), 1);
        QVERIFY(!client.page().scripts.contains(signedOutHook));
        QCOMPARE(client.model->nativeHistory().accountID, std::optional<QString>(account.id));
        // The phone request is not covered by the in-flight flag that settlesAt() watches, so it
        // needs a wait of its own.
        QVERIFY(QTest::qWaitFor([&] { return !service->requests(QStringLiteral("/api/account/phone")).isEmpty(); }));
        QVERIFY(client.purgeBases.isEmpty());
    }

    void recheckOfTheSameAccountIsSilent()
    {
        Standin::Account &account
            = service->addAccount(QStringLiteral("ada@example.com"), QStringLiteral("pw"), QStringLiteral("Ada"));
        account.desktopPreferences = QJsonObject{{QStringLiteral("interfaceStyle"), QStringLiteral("tea-house-sand")}};
        Client client(*service, {sessionCookie(service->startSession(account.email), host())});
        QVERIFY(client.settlesAt(WorkspaceSessionState::Authenticated));
        QCOMPARE(client.model->desktopPreferences().interfaceStyle, QStringLiteral("tea-house-sand"));
        const QUuid generation = client.model->sessionGeneration();

        // The user picks another style here; the account still says tea-house-sand.
        DesktopAccountPreferences local = client.model->desktopPreferences();
        local.interfaceStyle = QStringLiteral("porcelain-air");
        client.model->applyDesktopPreferences(local);
        // Drops what the launch recorded, including its transition script, so the checks below see
        // the recheck alone.
        client.states.clear();
        client.page().scripts.clear();

        client.model->refreshWorkspaceSession();
        // The launch check was request 1. Waiting for request 2 proves that the recheck reached
        // the service and did not merely leave the old state standing.
        QVERIFY(QTest::qWaitFor(
            [&] { return client.sessionRequests() == 2 && !client.model->isWorkspaceSessionRefreshInFlight(); }));
        QVERIFY(!client.stateKinds().contains(WorkspaceSessionState::Checking));
        QCOMPARE(client.state().kind(), WorkspaceSessionState::Authenticated);
        QVERIFY(!client.page().scripts.contains(accountTransitionHook));
        // An unchanged generation means that the recheck was not treated as an account change.
        QCOMPARE(client.model->sessionGeneration(), generation);
        // Applying the account's preferences again would have brought back tea-house-sand, so the
        // local choice survives only if a recheck of the same account leaves preferences alone.
        QCOMPARE(client.model->desktopPreferences().interfaceStyle, QStringLiteral("porcelain-air"));
    }

    void signedOutReplies_data()
    {
        QTest::addColumn<QByteArray>("scriptedBody");
        // An empty body means that no reply is scripted: the service itself answers a client that
        // has no cookie.
        QTest::newRow("no session") << QByteArray();
        // This row and the two below all say authenticated, so the decision has to come from the
        // rest: a guest mark on the reply, a guest mark on the user, or an id made only of spaces.
        QTest::newRow("guest reply") << QByteArray(R"({"authenticated":true,"guest":true,"user":{"id":"g1"}})");
        QTest::newRow("guest user") << QByteArray(R"({"authenticated":true,"user":{"id":"g1","guest":true}})");
        QTest::newRow("blank id") << QByteArray(R"({"authenticated":true,"user":{"id":"   ","name":"Ada"}})");
    }

    void signedOutReplies()
    {
        QFETCH(QByteArray, scriptedBody);
        if (!scriptedBody.isEmpty())
            service->script("GET", SessionRules::sessionPath(), Standin::ScriptedReply::json(200, scriptedBody));
        Client client(*service);

        QVERIFY(client.settlesAt(WorkspaceSessionState::SignedOut));
        QCOMPARE(client.stateKinds(), QList<WorkspaceSessionState::Kind>{WorkspaceSessionState::SignedOut});
        QCOMPARE(client.page().scripts.count(signedOutHook), 1);
        QVERIFY(client.model->agentInstructionProfiles().isEmpty());
        QCOMPARE(client.model->nativeHistory().accountID, std::nullopt);

        // The first signed-out reset of the process purges stored pack conversations, at the
        // workspace base; a second one does not.
        QCOMPARE(client.purgeBases.size(), 1);
        QCOMPARE(client.purgeBases.first(), service->baseUrl());
        // The state settles before the purge has ended. The driver keeps its purger until the
        // completion arrives from the timer, hence the wait on the next line.
        QVERIFY(client.model->packWorkspaceDriver()->purger());
        QTRY_VERIFY(!client.model->packWorkspaceDriver()->purger());

        client.model->refreshWorkspaceSession();
        QVERIFY(QTest::qWaitFor([&] { return client.sessionRequests() == 2; }));
        QVERIFY(client.settlesAt(WorkspaceSessionState::SignedOut));
        // The kind stays SignedOut, yet the reset runs again: the hook count goes from 1 to 2. The
        // purge count stays at 1, because the first purge succeeded and no account was signed in
        // since.
        QCOMPARE(client.page().scripts.count(signedOutHook), 2);
        QCOMPARE(client.purgeBases.size(), 1);
    }

    void signedOutAfterAnAccountPurgesAgain()
    {
        Standin::Account &account
            = service->addAccount(QStringLiteral("ada@example.com"), QStringLiteral("pw"), QStringLiteral("Ada"));
        // The last argument limits this reply to one request. The launch check is told there is no
        // session although the cookie is valid, and the next check gets the service's own answer
        // and signs in.
        service->script("GET", SessionRules::sessionPath(),
                        Standin::ScriptedReply::json(200, R"({"authenticated":false})"), 1);
        Client client(*service, {sessionCookie(service->startSession(account.email), host())});
        QVERIFY(client.settlesAt(WorkspaceSessionState::SignedOut));
        QCOMPARE(client.purgeBases.size(), 1);

        client.model->refreshWorkspaceSession();
        QVERIFY(client.settlesAt(WorkspaceSessionState::Authenticated));
        // Signed in by now, so this single reply causes a real departure from an account. That is
        // what raises the purge count from 1 to 2, unlike a repeated signed-out check.
        service->script("GET", SessionRules::sessionPath(),
                        Standin::ScriptedReply::json(200, R"({"authenticated":false})"), 1);
        client.model->refreshWorkspaceSession();
        QVERIFY(client.settlesAt(WorkspaceSessionState::SignedOut));
        QCOMPARE(client.purgeBases.size(), 2);
    }

    // Launch signed out, sign in through the sheet, use a pack, open Voice, sign out: the
    // sign-in sets the account itself and every later check sees the same account, so only
    // entering the signed-in state can arm the purge for that sign-out.
    void signingOutAfterASheetSignInPurgesAgain()
    {
        service->addAccount(QStringLiteral("ada@example.com"), QStringLiteral("pw"), QStringLiteral("Ada"));
        Client client(*service);
        QVERIFY(client.settlesAt(WorkspaceSessionState::SignedOut));
        QCOMPARE(client.purgeBases.size(), 1);
        // Lets the launch purge finish first, so that the sign-out at the end has to start a new
        // one.
        QTRY_VERIFY(!client.model->packWorkspaceDriver()->purger());

        client.model->presentAuthentication(DesktopAuthIntent::SignIn);
        client.model->submitPasswordAuthentication(DesktopAuthIntent::SignIn, {}, QStringLiteral("ada@example.com"),
                                                   QStringLiteral("pw"), {});
        QVERIFY(client.settlesAt(WorkspaceSessionState::Authenticated));
        client.model->openPackWorkspace(*client.model->pack(QStringLiteral("business-commerce")), std::nullopt,
                                        std::nullopt);
        QVERIFY(client.model->isPackWorkspaceActive());
        client.model->load(TorvaneRoute::voice());
        QVERIFY(client.settlesAt(WorkspaceSessionState::Authenticated));
        QVERIFY(!client.page().scripts.contains(accountTransitionHook)); // the same account all along

        client.model->signOutWorkspace();
        QVERIFY(client.settlesAt(WorkspaceSessionState::SignedOut));
        // Polled, since the purge may start only after the state has settled.
        QTRY_COMPARE(client.purgeBases.size(), 2);
        QCOMPARE(client.purgeBases.last(), service->baseUrl());
    }

    void aFailedPurgeIsTriedAgainOnTheNextSignedOutReset()
    {
        Client client(*service);
        // Set before the event loop has brought in the launch reply, so the first purge already
        // reads it and reports failure.
        client.purgeSucceeds = false;
        QVERIFY(client.settlesAt(WorkspaceSessionState::SignedOut));
        QCOMPARE(client.purgeBases.size(), 1);
        QTRY_VERIFY(!client.model->packWorkspaceDriver()->purger());
        // A failed purge stays armed, so the next signed-out reset starts another even though no
        // account came between. The successful second purge disarms it.
        QVERIFY(client.model->packWorkspaceDriver()->isPurgeArmed());

        client.purgeSucceeds = true;
        client.model->refreshWorkspaceSession();
        QVERIFY(QTest::qWaitFor([&] { return client.sessionRequests() == 2; }));
        QVERIFY(client.settlesAt(WorkspaceSessionState::SignedOut));
        QCOMPARE(client.purgeBases.size(), 2);
        QTRY_VERIFY(!client.model->packWorkspaceDriver()->isPurgeArmed());
    }

    void unavailableReplies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("html");
        // An empty message means that the exact text is left open and only has to be non-blank.
        QTest::addColumn<QString>("message");

        QTest::newRow("server error") << 500 << QByteArray(R"({"error":"boom"})") << false << invalidResponseText;
        QTest::newRow("html error page") << 502 << QByteArray("<html><body>Bad gateway</body></html>") << true
                                         << invalidResponseText;
        QTest::newRow("html with success status")
            << 200 << QByteArray("<html><body>Maintenance</body></html>") << true << QString();
        // The string "yes" is not a boolean, so the reply counts as neither signed in nor signed
        // out.
        QTest::newRow("wrong type") << 200 << QByteArray(R"({"authenticated":"yes"})") << false << QString();
    }

    void unavailableReplies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, html);
        QFETCH(QString, message);

        // Signed in first, so that the failure shows what it clears and what it keeps.
        Standin::Account &account
            = service->addAccount(QStringLiteral("ada@example.com"), QStringLiteral("pw"), QStringLiteral("Ada"));
        account.desktopPreferences = QJsonObject{{QStringLiteral("interfaceStyle"), QStringLiteral("tea-house-sand")}};
        account.agentInstructions = Standin::Service::defaultAgentInstructions();
        Client client(*service, {sessionCookie(service->startSession(account.email), host())});
        QVERIFY(client.settlesAt(WorkspaceSessionState::Authenticated));
        QVERIFY(!client.model->agentInstructionProfiles().isEmpty());
        const DesktopAccountPreferences preferences = client.model->desktopPreferences();
        // The served catalog arrives after the account does.
        QTRY_VERIFY(client.model->agentPackCatalogVersion() != QLatin1String("bundled"));
        // Copied only after the served catalog has replaced the bundled one; otherwise its late
        // arrival would look like a change made by the failure.
        const QList<AgentUseCasePack> catalog = client.model->agentPackCatalog();
        const QUuid generation = client.model->sessionGeneration();

        // Scripted after the launch has settled, so the first check still signs in and only the
        // refresh meets the failure.
        service->script("GET", SessionRules::sessionPath(),
                        html ? Standin::ScriptedReply::html(status, body) : Standin::ScriptedReply::json(status, body));
        client.model->refreshWorkspaceSession();
        QVERIFY(client.settlesAt(WorkspaceSessionState::Unavailable));

        if (!message.isEmpty())
            QCOMPARE(client.state().message(), message);
        else
            QVERIFY(!client.state().message().trimmed().isEmpty());
        QCOMPARE(client.page().scripts.count(unavailableHook), 1);
        // What belongs to the account is cleared, here the instruction profiles and the history
        // owner, while the preferences and the catalog must come through unchanged.
        QVERIFY(client.model->agentInstructionProfiles().isEmpty());
        QCOMPARE(client.model->nativeHistory().accountID, std::nullopt);
        QCOMPARE(client.model->desktopPreferences(), preferences);
        QCOMPARE(client.model->agentPackCatalog(), catalog);
        // Leaving the account renews the epoch; no purge runs for an unavailable state.
        QVERIFY(client.model->sessionGeneration() != generation);
        QVERIFY(client.purgeBases.isEmpty());
    }

    void transportFailureIsUnavailableWithItsDescription()
    {
        // Nothing listens on port 1 of the loopback address.
        qputenv("TORVANE_API_BASE_URL", "http://127.0.0.1:1");
        Client client(*service);
        QVERIFY(client.settlesAt(WorkspaceSessionState::Unavailable));
        const QString message = client.state().message();
        QVERIFY(!message.isEmpty());
        // No reply was received at all, so the text for an invalid reply would be misleading here.
        QVERIFY(message != invalidResponseText);
        // The limit counts graphemes, the characters a reader sees, so an accented letter made of
        // two code points counts once.
        QVERIFY(Text::graphemeCount(message) <= 120);
    }

    void twoRefreshesSendOneRequest()
    {
        Client client(*service);
        // The model's own first check is already under way (the legacy copy comes first).
        client.model->refreshWorkspaceSession();
        client.model->refreshWorkspaceSession();
        QVERIFY(client.settlesAt(WorkspaceSessionState::SignedOut));
        QCOMPARE(client.sessionRequests(), 1);

        // The delay holds the first request open while refresh is called a second time, so the
        // second call has a running check to join.
        service->script("GET", SessionRules::sessionPath(),
                        Standin::ScriptedReply::json(200, R"({"authenticated":false})").delayed(200ms));
        client.model->refreshWorkspaceSession();
        client.model->refreshWorkspaceSession();
        QVERIFY(QTest::qWaitFor([&] { return client.sessionRequests() == 2; }));
        QVERIFY(client.settlesAt(WorkspaceSessionState::SignedOut));
        // Time for a surplus request to show up. The expected total of 2 is one from the launch
        // and one for the pair of refreshes.
        QTest::qWait(100);
        QCOMPARE(client.sessionRequests(), 2);
    }

    void legacySessionCookieIsCarriedOverOnce()
    {
        const QString legacy = SessionRules::legacyServiceDomains().first();
        const QString production = SessionRules::productionServiceHost();
        // The leading dot makes this a cookie for the legacy domain and its subdomains. It does
        // not match the loopback host, so the check itself still ends signed out.
        Client client(*service, {sessionCookie(QStringLiteral("legacy-token"), QLatin1Char('.') + legacy)});
        QVERIFY(client.settlesAt(WorkspaceSessionState::SignedOut));
        QVERIFY(client.model->didMigrateLegacySessionCookie());

        int onProduction = 0;
        for (const QNetworkCookie &cookie : client.mirror->allCookies()) {
            // The domain is compared without a leading dot, so only a copy bound to the production
            // host itself counts. Counting the matches, not stopping at the first, also catches a
            // duplicate.
            if (cookie.domain() == production && cookie.name() == "torvane_session") {
                ++onProduction;
                QCOMPARE(cookie.value(), QByteArray("legacy-token"));
                QCOMPARE(cookie.path(), QStringLiteral("/"));
            }
        }
        QCOMPARE(onProduction, 1);
        // The check itself still went out.
        QCOMPARE(client.sessionRequests(), 1);
    }

    void legacyCopyEndingLateLeavesANewerCheckAlone()
    {
        Client client(*service);
        // The first check waits for the legacy copy; an account change drops that check and
        // a new one starts before the copy has finished.
        QVERIFY(client.model->isWorkspaceSessionRefreshInFlight());
        client.model->invalidatePendingSessionRequests();
        client.model->refreshWorkspaceSession();
        QVERIFY(client.model->isWorkspaceSessionRefreshInFlight());
        QVERIFY(client.settlesAt(WorkspaceSessionState::SignedOut));
        // Gives the abandoned copy time to finish. A total of 1 then shows that the dropped check
        // sent nothing and that the new one was sent once.
        QTest::qWait(200);
        QCOMPARE(client.sessionRequests(), 1);
    }

    void signOutDuringRefreshDropsTheReply()
    {
        Standin::Account &account
            = service->addAccount(QStringLiteral("ada@example.com"), QStringLiteral("pw"), QStringLiteral("Ada"));
        Client client(*service, {sessionCookie(service->startSession(account.email), host())});
        QVERIFY(client.settlesAt(WorkspaceSessionState::Authenticated));

        // The 400 ms delay opens the window in which the account ends. The reply is used up by
        // this one request, so the third check at the end does not meet it.
        service->script(
            "GET", SessionRules::sessionPath(),
            Standin::ScriptedReply::json(200, R"({"authenticated":true,"user":{"id":"someone-else"}})").delayed(400ms),
            1);
        client.model->refreshWorkspaceSession();
        // Waits until the request is at the service. A sign-out before that would not test a reply
        // already on its way.
        QVERIFY(QTest::qWaitFor([&] { return client.sessionRequests() == 2; }));
        QVERIFY(client.model->isWorkspaceSessionRefreshInFlight());

        // Sign-out ends the account while the check is outstanding.
        const QUuid generation = client.model->sessionGeneration();
        client.model->setWorkspaceSessionState(WorkspaceSessionState::signedOut());
        QVERIFY(client.model->sessionGeneration() != generation);
        QVERIFY(!client.model->isWorkspaceSessionRefreshInFlight());

        // The late reply names another account; it must not sign anyone in.
        QTest::qWait(700);
        QCOMPARE(client.state().kind(), WorkspaceSessionState::SignedOut);

        // Nothing blocks the next check.
        client.model->refreshWorkspaceSession();
        QVERIFY(QTest::qWaitFor([&] { return client.sessionRequests() == 3; }));
    }

    void invalidationClearsTheBusyFlags()
    {
        Client client(*service);
        QVERIFY(client.settlesAt(WorkspaceSessionState::SignedOut));
        DesktopBrowserModel &model = *client.model;

        // A sign-in and a sign-out whose replies will be dropped, a phone request and a history load.
        model.setAuthenticationActionInFlight(true);
        model.setAccountActionInFlight(true);
        model.setAgentPhoneActionInFlight(true);
        DesktopConversationHistory history = model.nativeHistory();
        history.loading = true;
        model.setNativeHistory(history);
        // The spies are created after the flags were set, so the expected count of 1 is the
        // clearing alone.
        QSignalSpy authenticationSpy(&model, &DesktopBrowserModel::isAuthenticationActionInFlightChanged);
        QSignalSpy accountSpy(&model, &DesktopBrowserModel::isAccountActionInFlightChanged);
        QSignalSpy renewedSpy(&model, &DesktopBrowserModel::sessionGenerationRenewed);
        const QUuid generation = model.sessionGeneration();

        model.invalidatePendingSessionRequests();

        QVERIFY(model.sessionGeneration() != generation);
        QCOMPARE(renewedSpy.size(), 1);
        QVERIFY(!model.isAuthenticationActionInFlight());
        QVERIFY(!model.isAccountActionInFlight());
        QVERIFY(!model.isAgentPhoneActionInFlight());
        QVERIFY(!model.nativeHistory().loading);
        QVERIFY(!model.isWorkspaceSessionRefreshInFlight());
        QCOMPARE(authenticationSpy.size(), 1);
        QCOMPARE(accountSpy.size(), 1);
    }

    void accountChangeClearsAStuckSignIn()
    {
        Standin::Account &account
            = service->addAccount(QStringLiteral("ada@example.com"), QStringLiteral("pw"), QStringLiteral("Ada"));
        Client client(*service, {sessionCookie(service->startSession(account.email), host())});
        // A sign-in whose reply was dropped leaves its flag set ...
        client.model->setAuthenticationActionInFlight(true);
        // ... until the account changes.
        QVERIFY(client.settlesAt(WorkspaceSessionState::Authenticated));
        QVERIFY(!client.model->isAuthenticationActionInFlight());
    }
};

// The test class carries Q_OBJECT inside a source file, so the generated moc file has to be
// included below it.
KOV_TEST_MAIN(TestWorkspaceSession)
#include "tst_workspacesession.moc"
