// The agent payment store against the loopback stand-in: account switches and the stored
// policy, status replies and edits, setup links, saves with edits made meanwhile, idempotent
// top-ups across failures, and replies that arrive after the session moved on.

#include "foundation/torvanesettings.h"
#include "host/cookiemirror.h"
#include "host/desktopbrowsermodel.h"
#include "paymentroutes.h"
#include "payments/agentpaymentscreen.h"
#include "payments/agentpaymentstore.h"
#include "standinservice.h"
#include "support/fakeplatform.h"
#include "support/fakewebview.h"
#include "support/standinclient.h"
#include "support/testmain.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;

namespace {

// The account that init() registers with the service and startClient() signs in. The service's
// payment records are looked up by it too, so a test that changes service-side state must use this
// same address.
const QString email = QStringLiteral("ada@example.com");
const QString statusPath = QStringLiteral("/api/agent-payments/status");
const QString setupPath = QStringLiteral("/api/agent-payments/setup");
const QString policyPath = QStringLiteral("/api/agent-payments/policy");
const QString topupsPath = QStringLiteral("/api/agent-payments/topups");

// A body that is not a JSON object gives an empty object rather than an error, so a missing field
// reads as that getter's default. Checks on the result therefore pick defaults that differ from
// the expected value.
QJsonObject bodyOf(const Standin::RecordedRequest &request)
{
    return QJsonDocument::fromJson(request.body).object();
}

} // namespace

// Every test function gets a new service, client and settings from init(), then decides for itself
// when to call startClient() and makeStore(). Keeping the two apart lets a test plant settings or
// service state before the store first reads them.
class TestAgentPaymentStore : public QObject
{
    Q_OBJECT

private:
    // Ownership runs downwards: the client is built on the service, and the store works with the
    // client's settings and model. Whatever depends on another must go first, which is the order
    // cleanup() keeps.
    std::unique_ptr<Standin::Service> service;
    std::unique_ptr<TestSupport::StandinClient> client;
    // Borrowed from the client and set again by each init(). It must not be used once the client
    // has been reset.
    TorvaneSettings *settings = nullptr;
    DesktopBrowserModel *model() const { return client->model.get(); }
    std::unique_ptr<AgentPaymentStore> store;

    // The session is stored before start() so that the client finds it when it comes up signed in.
    // The request log is emptied last, which means the counts in a test leave out the traffic of
    // signing in.
    void startClient(bool signedIn)
    {
        if (signedIn)
            client->storeSession(email);
        QVERIFY(client->start(signedIn));
        service->clearRequests();
    }
    // Call this after startClient(), since bind() hands the store the model whose session it
    // follows. Anything the store should find in the settings has to be written earlier.
    void makeStore()
    {
        store = std::make_unique<AgentPaymentStore>(settings);
        store->bind(model());
    }
    QString accountID() const { return model()->workspaceSessionState().identity().id; }
    // Builds the settings key from the trimmed, lower-case account id, the same form the session
    // fence uses for its account key. It depends on the current session, so it only names the
    // right entry after startClient(true).
    QString storedKey() const { return AgentPaymentStore::draftPolicyKey(accountID().trimmed().toLower()); }
    // Runs the event loop until all four busy flags are down, for at most ten seconds, and returns
    // false on a timeout. With nothing under way it returns at once, so start the request first.
    // It says nothing about success: a failed request settles as well.
    bool settled() const
    {
        return QTest::qWaitFor(
            [&] {
                return !store->isRefreshing() && !store->isSaving() && !store->isSettingUp()
                    && !store->isAddingCredit();
            },
            10000);
    }
    // One complete status round trip. A reply that reports a failure also passes here, so tests
    // that care look at errorMessage() afterwards.
    void refreshed()
    {
        store->refresh(model());
        QVERIFY(settled());
    }
    int requestsTo(const QString &path) const { return int(service->requests(path).size()); }

private Q_SLOTS:
    // Amounts such as "$10,000" are compared as text further down, so the number format must not
    // depend on the machine running the test.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    // Runs before each test function, and before each row of the data-driven ones, so no top-up,
    // policy or scripted reply is carried from one case into the next.
    void init()
    {
        service = std::make_unique<Standin::Service>();
        QVERIFY(service->listen());
        service->addAccount(email, QStringLiteral("correct horse battery staple"), QStringLiteral("Ada Lovelace"));
        qputenv("TORVANE_LOCAL_QA", "1");
        // The address comes from the service that has just started listening, so this line has to
        // follow listen() and come before the client is created.
        qputenv("TORVANE_API_BASE_URL", service->baseUrl().toString().toUtf8());
        client = std::make_unique<TestSupport::StandinClient>(*service);
        settings = client->settings;
    }
    // Takes things down in the reverse order of creation: the store uses the client's model and
    // settings, and the client was built with a reference to the service.
    void cleanup()
    {
        store.reset();
        client.reset();
        service.reset();
    }

    void signedOutSendsNothingAndDropsTheLegacyKey()
    {
        // Planted before the store exists, since the check below expects creating and binding the
        // store to remove the entry, even with nobody signed in.
        settings->setValue(QLatin1String(AgentPaymentStore::LegacyDraftPolicyKey), QByteArray("{}"));
        startClient(false);
        makeStore();
        QVERIFY(!settings->contains(QLatin1String(AgentPaymentStore::LegacyDraftPolicyKey)));
        store->refresh(model());
        // The callback would be handed a link to open. It should never run here, as no setup
        // request may leave without a session.
        store->startSetup(model(), [](const QUrl &) { QFAIL("nothing may open"); });
        // Gives savePolicy() a changed draft. Without this edit the missing request could just as
        // well be explained by there being nothing to save.
        store->setDraftPaused(false);
        store->savePolicy(model());
        store->addCredit(model());
        // Gives a request sent by mistake time to reach the service; checking the log straight
        // away could miss it. The flags are checked too, because a refused action must not leave
        // the store looking busy.
        QTest::qWait(100);
        QVERIFY(service->requests().isEmpty());
        QVERIFY(!store->isRefreshing() && !store->isSaving() && !store->isSettingUp() && !store->isAddingCredit());
        QCOMPARE(store->account(), AgentPaymentAccountSnapshot::unavailable());
        QVERIFY(!store->errorMessage() && !store->confirmationMessage());
    }

    void accountKeysAreNormalised()
    {
        // Pins the exact key text. If the way an id is turned into a key changed, policies already
        // stored under the old key would no longer be found.
        QCOMPARE(AgentPaymentStore::draftPolicyKey(QStringLiteral("user-1")),
                 QStringLiteral("Torvane.agentPayment.draftPolicy.dXNlci0x"));
        ConnectorSessionFence a;
        ConnectorSessionFence b;
        // Surrounding spaces, the line break and the capital letter all disappear: "  User-1\n"
        // and "user-1" must count as one account, or the same person would look like an account
        // switch.
        a.transition(QStringLiteral("  User-1\n"));
        b.transition(QStringLiteral("user-1"));
        QCOMPARE(a.accountKey, b.accountKey);
    }

    void statusStoresTheConfirmedPolicyAndKeepsLaterEdits()
    {
        startClient(true);
        // A policy confirmed in an earlier session shows at once.
        AgentPaymentPolicy earlier = AgentPaymentPolicy::draftDefault();
        // Chosen to differ from the default limit, so that the comparisons after makeStore() can
        // only hold if the stored policy was really read.
        earlier.monthlyLimitCents = 70000;
        // Written as JSON bytes under the account's key. It must be there before makeStore(),
        // because the store shows it before any request is made.
        settings->setValue(storedKey(), earlier.toJson().toJson());
        makeStore();
        QCOMPARE(store->draftPolicy(), earlier);
        QCOMPARE(store->savedPolicy(), earlier);

        // The first status reply replaces even an edited draft with the service's policy.
        store->setDraftPaused(false);
        refreshed();
        QCOMPARE(store->account().setupState, AgentPaymentSetupState::SetupRequired);
        QCOMPARE(store->draftPolicy(), AgentPaymentPolicy::draftDefault());
        QCOMPARE(store->savedPolicy(), AgentPaymentPolicy::draftDefault());
        // The confirmed policy is also written to the settings and replaces the 70000 planted
        // above, so the next start shows what the service last said.
        QCOMPARE(AgentPaymentStore::restorePolicy(*settings, storedKey()), AgentPaymentPolicy::draftDefault());

        // Later replies keep the edits and the saved policy.
        store->stepMonthlyLimit(1);
        refreshed();
        // 55000 is one step above the default monthly limit. The service still reports the
        // default, so this value surviving the refresh shows that the draft was left alone while
        // the saved policy stayed as confirmed.
        QCOMPARE(store->draftPolicy().monthlyLimitCents, 55000);
        QCOMPARE(store->savedPolicy(), AgentPaymentPolicy::draftDefault());
        QVERIFY(store->canSave());

        // Discarding brings back the saved values.
        store->discardChanges();
        // Discarding goes back to the saved policy, not to built-in defaults; with draft and saved
        // equal again there is nothing left to send.
        QCOMPARE(store->draftPolicy(), store->savedPolicy());
        QVERIFY(!store->canSave());
    }

    void aPolicyStoredAsTextReadsAsNone()
    {
        startClient(true);
        // The JSON is complete and right, but it is stored as a string. restorePolicy() accepts
        // the entry only as a byte array, so the type of the stored value matters as well as its
        // content.
        settings->setValue(storedKey(), QString::fromUtf8(AgentPaymentPolicy::draftDefault().toJson().toJson()));
        QVERIFY(!AgentPaymentStore::restorePolicy(*settings, storedKey()));
        // The right type this time, and readable JSON, but not a whole policy. It reads as no
        // policy at all instead of being filled up with defaults.
        settings->setValue(storedKey(), QByteArray("{\"agentId\":1}"));
        QVERIFY(!AgentPaymentStore::restorePolicy(*settings, storedKey()));
    }

    // Each row is one reply to the status request. An empty error column means that some message
    // must appear but its wording is not fixed.
    void statusFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        QTest::newRow("500 with the service's text")
            << 500 << QByteArray(R"({"ok":false,"error":"Stripe is down."})") << "Stripe is down.";
        QTest::newRow("200, ok false, no text")
            << 200 << QByteArray(R"({"ok":false})") << "Agent Payment status is unavailable.";
        // "ok" alone is not enough: without a setup state the reply counts as a failure and gets
        // the store's own wording.
        QTest::newRow("200, ok, no state")
            << 200 << QByteArray(R"({"ok":true})") << "Agent Payment status is unavailable.";
        QTest::newRow("not JSON") << 200 << QByteArray("<html>") << "";
    }
    void statusFailures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        startClient(true);
        makeStore();
        store->setDraftPaused(false);
        // A copy taken before the request, to be compared with the draft after the reply has
        // failed.
        const AgentPaymentPolicy edited = store->draftPolicy();
        // The last argument is how many requests get this reply. After that one the service
        // answers by itself again.
        service->script("GET", statusPath, Standin::ScriptedReply::json(status, body), 1);
        refreshed();
        QVERIFY(store->errorMessage());
        if (!error.isEmpty())
            QCOMPARE(*store->errorMessage(), error);
        else
            QVERIFY(!store->errorMessage()->isEmpty());
        // A successful first reply would have replaced this edit with the service's policy. A
        // failed one must not touch it, nor may it leave a half-filled account snapshot.
        QCOMPARE(store->draftPolicy(), edited);
        QCOMPARE(store->account(), AgentPaymentAccountSnapshot::unavailable());
    }

    void notFoundShowsThePlaceholderWithoutError()
    {
        startClient(true);
        makeStore();
        // A normal reply comes first so that the account holds real data; otherwise the later
        // comparison with unavailable() would hold without the store doing anything.
        refreshed();
        QCOMPARE(store->account().setupState, AgentPaymentSetupState::SetupRequired);
        store->setDraftPaused(false);
        // With payments switched off at the service the account falls back to the placeholder, as
        // it does for a failed status, but no error is shown and the user's unsaved edit stays.
        service->payments().setPaymentsUnavailable(true);
        refreshed();
        QCOMPARE(store->account(), AgentPaymentAccountSnapshot::unavailable());
        QVERIFY(!store->errorMessage());
        QVERIFY(!store->draftPolicy().isPaused);
    }

    // An empty reply column leaves the service to give its own answer; the other rows script one.
    // The last column counts the status requests that should follow the setup call.
    void setupOpensOnlyOnboardingLinks_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<int>("refreshes");
        QTest::newRow("onboarding link") << QByteArray() << "https://connect.stripe.com/setup/s/standin"
                                         << ""
                                         << "Continue in Stripe's secure onboarding page, then return here and refresh."
                                         << 0;
        QTest::newRow("http") << QByteArray("{\"ok\":true,\"url\":\"http://connect.stripe.com/setup\"}") << ""
                              << "Stripe returned a setup link that Kov AI cannot open."
                              << "" << 0;
        // The host begins with the permitted name but goes on after it. A check on the start of
        // the address would let it through, so the host has to be compared as a whole.
        QTest::newRow("foreign host") << QByteArray(
            "{\"ok\":true,\"url\":\"https://connect.stripe.com.evil.test/setup\"}")
                                      << ""
                                      << "Stripe returned a setup link that Kov AI cannot open."
                                      << "" << 0;
        // A success without a link means there is nothing to open. The store says that setup is
        // ready and fetches the status once, hence the 1 in the last column.
        QTest::newRow("no link") << QByteArray(R"({"ok":true,"setupState":"ready"})") << ""
                                 << ""
                                 << "Stripe Agent Payment setup is ready." << 1;
        QTest::newRow("refused") << QByteArray(R"({"ok":false})") << ""
                                 << "Stripe setup could not be started."
                                 << "" << 0;
    }
    void setupOpensOnlyOnboardingLinks()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, opened);
        QFETCH(QString, error);
        QFETCH(QString, notice);
        QFETCH(int, refreshes);
        startClient(true);
        makeStore();
        if (!reply.isEmpty())
            service->script("POST", setupPath, Standin::ScriptedReply::json(200, reply), 1);
        QList<QUrl> opens;
        // Collects the links instead of opening them, so the test can count them as well as
        // compare the address.
        store->startSetup(model(), [&](const QUrl &url) { opens.append(url); });
        // The flag goes up inside startSetup() itself, before any reply. settled() relies on that,
        // as it would otherwise return before the request had begun.
        QVERIFY(store->isSettingUp());
        QVERIFY(settled());
        QCOMPARE(opens.size(), opened.isEmpty() ? 0 : 1);
        if (!opened.isEmpty())
            QCOMPARE(opens.first(), QUrl(opened));
        QCOMPARE(store->errorMessage().value_or(QString()), error);
        QCOMPARE(store->confirmationMessage().value_or(QString()), notice);
        QCOMPARE(requestsTo(statusPath), refreshes);
        QCOMPARE(service->requests(setupPath).first().body, QByteArray("{}"));
    }

    void aSaveTakesTheReplyAndKeepsEditsMadeMeanwhile()
    {
        startClient(true);
        makeStore();
        refreshed();
        store->setDraftPaused(false);
        // A copy of the draft as it stands when sent. Later steps change the store's draft but not
        // this value, which is what the service confirms.
        AgentPaymentPolicy sent = store->draftPolicy();
        // The reply arrives after the user edited on.
        service->script(
            "PUT", policyPath,
            Standin::ScriptedReply::json(200, R"({"ok":true,"policy":)" + sent.toJson().toJson() + R"(,"version":2})")
                .delayed(400ms),
            1);
        store->savePolicy(model());
        QVERIFY(store->isSaving());
        QVERIFY(!store->canSave());
        // An edit made while the save is out. canSave() is false during that time, but the
        // steppers still work.
        store->stepPerPurchaseLimit(1);
        QVERIFY(settled());
        // The reply settles only what was sent: the saved policy and the settings entry take it,
        // while the draft keeps the newer 10500. Copying the reply into the draft as well would
        // undo the user's last step.
        QCOMPARE(store->savedPolicy(), sent);
        QCOMPARE(store->draftPolicy().perPurchaseLimitCents, 10500);
        QVERIFY(store->lastSavedAt());
        QCOMPARE(AgentPaymentStore::restorePolicy(*settings, storedKey()), sent);
        QCOMPARE(store->confirmationMessage().value_or(QString()),
                 QStringLiteral("Policy saved and synchronized with Stripe spending controls."));
        const QJsonObject body = bodyOf(service->requests(policyPath).first());
        // The default is true while false is expected, so a body without the field fails here
        // instead of passing by accident.
        QCOMPARE(body.value(QStringLiteral("policy")).toObject().value(QStringLiteral("isPaused")).toBool(true), false);

        // Without edits in between the draft takes the reply, and the stand-in echoes it.
        store->discardChanges();
        store->setDraftAllowsAutomaticPurchases(true);
        store->savePolicy(model());
        QVERIFY(settled());
        QCOMPARE(store->draftPolicy(), store->savedPolicy());
        QVERIFY(store->savedPolicy().allowsAutomaticPurchases);
    }

    void anInvalidOrUnchangedDraftIsNotSent()
    {
        startClient(true);
        makeStore();
        refreshed();
        // The draft has just been confirmed by the service, so there is no change and this call
        // must send nothing.
        store->savePolicy(model());
        // The default draft allows exactly these three categories; switching each one off leaves
        // none. The draft is now changed but invalid, which is the second reason for not sending.
        store->toggleCategory(AgentPaymentCategory::Advertising);
        store->toggleCategory(AgentPaymentCategory::Software);
        store->toggleCategory(AgentPaymentCategory::Supplies);
        QCOMPARE(store->draftPolicy().validationIssues(),
                 QStringList{QStringLiteral("Allow at least one purchase category.")});
        store->savePolicy(model());
        // Time for a request sent by mistake to show up in the log before it is counted.
        QTest::qWait(50);
        QCOMPARE(requestsTo(policyPath), 0);
    }

    void topupsAreIdempotentAcrossFailures()
    {
        startClient(true);
        // Must come before the refresh: the store learns from the status reply that the account is
        // ready, and only then allows credit to be added.
        service->payments().completeOnboarding(email);
        makeStore();
        refreshed();
        QVERIFY(store->canAddCredit());
        // A failure, then a retry at the same amount: one key, one top-up.
        service->script("POST", topupsPath, Standin::ScriptedReply::json(503, R"({"ok":false})"), 1);
        store->addCredit(model());
        QVERIFY(settled());
        QCOMPARE(store->errorMessage().value_or(QString()), QStringLiteral("Stripe did not create the top-up."));
        // The attempt id outlives the failure. A client that gets an error cannot tell whether the
        // money moved, so the retry has to carry the same id for the service to recognise it.
        QVERIFY(store->pendingTopupAttemptID());
        store->addCredit(model());
        QVERIFY(settled());
        QCOMPARE(
            store->confirmationMessage().value_or(QString()),
            QStringLiteral("Stripe accepted the bank top-up. Funds remain pending until Stripe marks them available."));
        const auto sent = service->requests(topupsPath);
        QCOMPARE(sent.size(), 2);
        const QString key = bodyOf(sent.at(0)).value(QStringLiteral("idempotencyKey")).toString();
        QCOMPARE(bodyOf(sent.at(1)).value(QStringLiteral("idempotencyKey")).toString(), key);
        // The key is 36 lower-case characters, the length of a UUID written with hyphens and
        // without braces.
        QCOMPARE(key, key.toLower());
        QCOMPARE(key.size(), 36);
        QCOMPARE(bodyOf(sent.at(0)).value(QStringLiteral("amountCents")).toInteger(), 25000);
        // Two presses and two requests, but a single top-up of 25000 cents at the service. Once it
        // is confirmed the attempt id is cleared, so it cannot be used for a later purchase.
        QCOMPARE(service->payments().account(email).topups.size(), 1);
        QCOMPARE(store->account().pendingBalanceCents, 25000);
        QVERIFY(!store->pendingTopupAttemptID());

        // After a confirmed top-up, the next press is a new one.
        store->addCredit(model());
        QVERIFY(settled());
        QVERIFY(bodyOf(service->requests(topupsPath).last()).value(QStringLiteral("idempotencyKey")).toString() != key);

        // A failure, then another amount: a new key.
        service->script("POST", topupsPath, Standin::ScriptedReply::json(503, R"({"ok":false})"), 1);
        store->addCredit(model());
        QVERIFY(settled());
        const QString failedKey
            = bodyOf(service->requests(topupsPath).last()).value(QStringLiteral("idempotencyKey")).toString();
        // Moves the amount from 25000 to 27500 cents. The failed key belongs to the old amount, so
        // the next press must use a new one; sending the old key with a new amount would be
        // refused.
        store->stepTopupAmount(1);
        store->addCredit(model());
        QVERIFY(settled());
        const QJsonObject last = bodyOf(service->requests(topupsPath).last());
        QVERIFY(last.value(QStringLiteral("idempotencyKey")).toString() != failedKey);
        QCOMPARE(last.value(QStringLiteral("amountCents")).toInteger(), 27500);
    }

    void theStandInRefusesAReusedKeyForAnotherAmount()
    {
        startClient(true);
        service->payments().completeOnboarding(email);
        makeStore();
        refreshed();
        // The scripted failure makes the store hold on to its key, which the test then reads from
        // the recorded request.
        service->script("POST", topupsPath, Standin::ScriptedReply::json(503, R"({"ok":false})"), 1);
        store->addCredit(model());
        QVERIFY(settled());
        const QString key
            = bodyOf(service->requests(topupsPath).last()).value(QStringLiteral("idempotencyKey")).toString();
        // The service already holds that key for another amount.
        service->payments().account(email).topups.append({key, 1234, QStringLiteral("pending"), 1});
        store->addCredit(model());
        QVERIFY(settled());
        QCOMPARE(store->errorMessage().value_or(QString()),
                 QStringLiteral("This top-up key was already used for another amount."));
        // The one entry is the one planted above; the refused retry added nothing. The attempt id
        // also stays pending, as no top-up was confirmed.
        QCOMPARE(service->payments().account(email).topups.size(), 1);
        QVERIFY(store->pendingTopupAttemptID());
    }

    void aSuccessfulTopupWordsItsStatusExactly_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("notice");
        QTest::newRow("succeeded") << "succeeded"
                                   << "Credit is available for Agent Payment.";
        // The status is compared with its case: "Succeeded" is not "succeeded", so it gets the
        // cautious wording that funds are still pending instead of a promise that credit is
        // available.
        QTest::newRow("Succeeded")
            << "Succeeded"
            << "Stripe accepted the bank top-up. Funds remain pending until Stripe marks them available.";
    }
    void aSuccessfulTopupWordsItsStatusExactly()
    {
        QFETCH(QString, status);
        startClient(true);
        service->payments().completeOnboarding(email);
        makeStore();
        refreshed();
        service->script(
            "POST", topupsPath,
            Standin::ScriptedReply::json(
                200,
                QStringLiteral(R"({"ok":true,"topup":{"amountCents":25000,"currency":"usd","status":"%1"}})")
                    .arg(status)
                    .toUtf8()),
            1);
        store->addCredit(model());
        QVERIFY(settled());
        // QTEST fetches the "notice" column by itself and compares it, which is why that column
        // has no QFETCH above.
        QTEST(store->confirmationMessage().value_or(QString()), "notice");
    }

    void aSwitchMidRequestDropsTheReply()
    {
        startClient(true);
        makeStore();
        // This reply has no setup state, so handling it would set an error message. That makes the
        // empty error at the end a real sign that the reply was dropped.
        service->script("GET", statusPath, Standin::ScriptedReply::json(200, R"({"ok":true})").delayed(300ms), 1);
        store->refresh(model());
        QVERIFY(store->isRefreshing());
        // The request has to have reached the service before the account changes, otherwise no
        // reply would be on its way to arrive late.
        QTRY_COMPARE(requestsTo(statusPath), 1);
        WorkspaceIdentity other;
        other.id = QStringLiteral("user-99");
        other.name = QStringLiteral("Grace");
        model()->setWorkspaceSessionState(WorkspaceSessionState::authenticated(other));
        // The switch itself clears the flag; the late reply changes nothing.
        QVERIFY(!store->isRefreshing());
        QCOMPARE(store->accountFence().accountKey, std::optional<QString>(QStringLiteral("user-99")));
        // Twice the 300 ms delay, so the late reply has had time to come in before its effect is
        // ruled out.
        QTest::qWait(600);
        QVERIFY(!store->errorMessage());
        QCOMPARE(store->account(), AgentPaymentAccountSnapshot::unavailable());
    }

    void aRenewedSessionClearsTheBusyFlags()
    {
        startClient(true);
        makeStore();
        // No answer ever comes, so only the invalidation below can bring the flag down.
        service->script("GET", statusPath, Standin::ScriptedReply::hang(), 1);
        store->refresh(model());
        QVERIFY(store->isRefreshing());
        QTRY_COMPARE(requestsTo(statusPath), 1);
        // Account and identity stay the same here; the pending requests alone are declared void.
        // The store must react to that too, or it would stay busy for good.
        model()->invalidatePendingSessionRequests();
        QVERIFY(!store->isRefreshing());
    }

    void aRecheckOfTheSameAccountKeepsTheEdits()
    {
        startClient(true);
        makeStore();
        refreshed();
        // Kept so that the very same identity can come back after the interruption; another id
        // would count as a switch and drop the draft.
        const WorkspaceSessionState signedIn = model()->workspaceSessionState();
        store->stepMonthlyLimit(1);
        const AgentPaymentPolicy edited = store->draftPolicy();
        service->clearRequests();

        model()->setWorkspaceSessionState(WorkspaceSessionState::checking());
        // Neither a session being checked nor an unavailable one permits a request, so both
        // refresh() calls pass without effect. The edited draft survives, because not knowing the
        // session is not the same as being signed out.
        store->refresh(model());
        model()->setWorkspaceSessionState(WorkspaceSessionState::unavailable(QStringLiteral("Offline")));
        store->refresh(model());
        QCOMPARE(requestsTo(statusPath), 0);
        QCOMPARE(store->draftPolicy(), edited);

        model()->setWorkspaceSessionState(signedIn);
        QCOMPARE(store->draftPolicy(), edited);
        // The snapshot from before the interruption is still there, without a new status request
        // having been made.
        QCOMPARE(store->account().setupState, AgentPaymentSetupState::SetupRequired);

        // Signing out drops it all.
        model()->setWorkspaceSessionState(WorkspaceSessionState::signedOut());
        QCOMPARE(store->draftPolicy(), AgentPaymentPolicy::draftDefault());
        QCOMPARE(store->account(), AgentPaymentAccountSnapshot::unavailable());
        QVERIFY(!store->accountFence().accountKey);
    }

    // The screen object over a live store: what the controls say and allow.
    void theScreenFollowsTheStore()
    {
        startClient(true);
        service->payments().completeOnboarding(email);
        makeStore();
        AgentPaymentScreen screen;
        // The screen gets a plain pointer while the test keeps ownership. Being a local object,
        // the screen is gone before cleanup() deletes the store.
        screen.setStore(store.get());
        AgentProfile main;
        main.id = QStringLiteral("main");
        main.name = QStringLiteral("Main Agent");
        screen.setAgents({main});

        // Signed out as far as the screen knows: no setup, no save, even with a valid edit.
        screen.setAuthenticated(false);
        store->setDraftPaused(false);
        // The store itself would permit the save, so the disabled button that follows comes from
        // the screen's own sign-in state.
        QVERIFY(store->canSave());
        QVERIFY(!screen.saveEnabled());
        QCOMPARE(screen.setupTitle(), QStringLiteral("Sign In to Set Up Funds"));
        QVERIFY(!screen.setupEnabled());
        screen.setAuthenticated(true);
        QVERIFY(screen.saveEnabled());
        QCOMPARE(screen.draftPillTitle(), QStringLiteral("DRAFT"));
        QCOMPARE(screen.summaryAgent(), QStringLiteral("Main Agent"));
        QCOMPARE(screen.agentIndex(), 0);

        // While the status is out the pill says so and Refresh waits.
        service->script("GET", statusPath, Standin::ScriptedReply::json(200, R"({"ok":true})").delayed(200ms), 1);
        store->refresh(model());
        QCOMPARE(screen.fundingStatusTitle(), QStringLiteral("CHECKING"));
        QVERIFY(!screen.refreshEnabled());
        QVERIFY(settled());
        // The delayed reply above had no setup state and so counted as a failure. This second
        // refresh gets the service's own answer, which reports the finished onboarding.
        refreshed();
        QCOMPARE(screen.fundingStatusTitle(), QStringLiteral("STRIPE READY"));
        QVERIFY(screen.isReady());

        // The top-up stepper stops at $10,000 and Add Credit stays enabled there.
        store->setTopupAmountDollars(10000);
        // This setter takes dollars, whereas the request carries cents. At the limit only the way
        // up closes; another step leaves the amount at 10000.
        QVERIFY(!screen.canIncreaseTopup());
        QVERIFY(screen.addCreditEnabled());
        store->stepTopupAmount(1);
        QCOMPARE(store->topupAmountDollars(), 10000);
        QCOMPARE(screen.topupAmountText(), QStringLiteral("$10,000"));

        // Automatic purchases off: the threshold is not editable, and keeps its value.
        store->setDraftAllowsAutomaticPurchases(true);
        store->stepApprovalThreshold(1);
        // The threshold was moved while automatic purchases were on. Switching them off must not
        // reset it, so "$55" is still shown.
        store->setDraftAllowsAutomaticPurchases(false);
        QVERIFY(!screen.allowsAutomaticPurchases());
        QCOMPARE(screen.approvalThresholdText(), QStringLiteral("$55"));

        // An agent the roster does not know.
        store->setDraftAgentID(QStringLiteral("ghost"));
        QCOMPARE(screen.summaryAgent(), QStringLiteral("Choose agent"));
        // An id missing from the roster gives index -1 and a prompt in place of a name, while the
        // draft still holds the id. chooseAgent() then takes a position in the list given to
        // setAgents().
        QCOMPARE(screen.agentIndex(), -1);
        screen.chooseAgent(0);
        QCOMPARE(store->draftPolicy().agentID, QStringLiteral("main"));

        // The banner: errors first; closing it clears both.
        service->script("POST", setupPath, Standin::ScriptedReply::json(500, R"({"ok":false,"error":"No."})"), 1);
        store->startSetup(model(), [](const QUrl &) {});
        QVERIFY(settled());
        QVERIFY(screen.hasMessage());
        QVERIFY(screen.messageIsError());
        QCOMPARE(screen.messageText(), QStringLiteral("No."));
        store->dismissMessages();
        QVERIFY(!screen.hasMessage());
    }
};

KOV_TEST_MAIN(TestAgentPaymentStore)
#include "tst_agentpaymentstore.moc"
