// The two settings blocks of the payments room against the loopback stand-in: usage and plan
// (status, checkout and portal links, failures, session changes) and the Agentcard wallet
// (state, the strict authorization link, connect, refresh, failures).

#include "foundation/torvanesettings.h"
#include "host/cookiemirror.h"
#include "host/desktopbrowsermodel.h"
#include "paymentroutes.h"
#include "payments/agentcardsettings.h"
#include "payments/usageplansettings.h"
#include "standinservice.h"
#include "support/fakeplatform.h"
#include "support/fakewebview.h"
#include "support/standinclient.h"
#include "support/testmain.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;

namespace {

// The one account the tests share: initTestCase registers it with the service, the client signs in
// with it, and tests use it as the key when they change its billing or wallet data.
const QString email = QStringLiteral("ada@example.com");
const QString statusPath = QStringLiteral("/api/billing/status");
const QString checkoutPath = QStringLiteral("/api/billing/checkout");
const QString walletPath = QStringLiteral("/api/wallet/agentcard");
// An authorization link is accepted only when its host is the one handed to setAuthorizationHost,
// so tests that expect a tab to open must set this first.
const QString walletHost = QStringLiteral("auth.agentcard.test");

} // namespace

// All tests share one service, one signed-in client and one account, while each test builds its
// own settings objects. Changes to the account or the session therefore outlive a test, which is
// why tests that make them put the old values back at the end.
class TestBillingSettings : public QObject
{
    Q_OBJECT

private:
    // Declared before the client, which is built from a reference to it. Members are destroyed in
    // reverse order, so the service outlives its client.
    std::unique_ptr<Standin::Service> service;
    std::unique_ptr<TestSupport::StandinClient> client;
    // Borrowed from the client: valid from the client's construction in initTestCase until
    // cleanupTestCase resets it.
    DesktopBrowserModel *model() const { return client->model.get(); }

    int tabCount() const { return int(model()->browserTabs().size()); }
    // Needs at least one open tab, as last() may not be called on an empty list. Callers first
    // wait for the signal that a tab was opened.
    BrowserTabSnapshot lastTab() const { return model()->browserTabs().last(); }

private Q_SLOTS:
    // The order matters. The service must listen before its base URL is read, the environment is
    // set before the client is built, and the account and stored session must exist before the
    // client starts.
    void initTestCase()
    {
        // The expected texts depend on the locale: "2,000 turns" needs the comma as the group
        // separator, whatever the machine's own settings are.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        service = std::make_unique<Standin::Service>();
        QVERIFY(service->listen());
        service->addAccount(email, QStringLiteral("correct horse battery staple"), QStringLiteral("Ada Lovelace"));
        qputenv("TORVANE_LOCAL_QA", "1");
        qputenv("TORVANE_API_BASE_URL", service->baseUrl().toString().toUtf8());
        client = std::make_unique<TestSupport::StandinClient>(*service);
        client->storeSession(email);
        QVERIFY(client->start());
    }
    // Ends the client while the service it talks to still exists, instead of leaving this to the
    // destructor.
    void cleanupTestCase() { client.reset(); }
    // Runs before every test function and every data row. With old requests gone, first() and
    // last() on the request list speak of the current row, and a reply scripted but not used
    // cannot leak into the next one. Account data is not reset here.
    void init()
    {
        service->clearScripts();
        service->clearRequests();
    }

    // ---- Usage and plan ----

    void theStatusFillsTheBlock()
    {
        UsagePlanSettings usage;
        usage.setBrowser(model());
        // Attached while the list is still empty, so the insertion of the rows by the first status
        // is checked too.
        QAbstractItemModelTester tester(usage.upgrades(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        usage.loadStatus();
        // The flag must be up as soon as loadStatus returns. The waits on !loading() throughout
        // these tests depend on it: were it raised later, they would pass at once, before the
        // reply.
        QVERIFY(usage.loading());
        QTRY_VERIFY_WITH_TIMEOUT(!usage.loading(), 10000);
        QVERIFY(usage.hasState());
        QCOMPARE(usage.planTitle(), QStringLiteral("Free"));
        QCOMPARE(usage.usageLine(), QStringLiteral("8 of 20 turns remaining this month"));
        // 8 of 20 turns remain, so 12 are used and 12 / 20 = 0.6. The fraction measures use,
        // although the line of text counts what is left.
        QCOMPARE(usage.usageFraction(), 0.6);
        QVERIFY(!usage.showsPauseBanner());
        QVERIFY(usage.billingPortalAvailable());
        QVERIFY(!usage.showsAppStoreLink());
        QCOMPARE(usage.upgrades()->rowCount(), 3);
        const QModelIndex first = usage.upgrades()->index(0);
        QCOMPARE(first.data(UpgradePlanModel::ButtonTitleRole).toString(), QStringLiteral("Upgrade to Starter"));
        QCOMPARE(first.data(UpgradePlanModel::DetailRole).toString(), QStringLiteral("$20/month · 2,000 turns"));
        QVERIFY(usage.message().isEmpty());
    }

    void theAppStoreLinkGoesToTheDesktop()
    {
        // The link to the store depends on where the plan was bought; this source makes it show.
        // It is set before loadStatus because the block learns it from the reply.
        service->payments().account(email).planSource = QStringLiteral("combined");
        UsagePlanSettings usage;
        usage.setBrowser(model());
        usage.loadStatus();
        QTRY_VERIFY_WITH_TIMEOUT(usage.hasState(), 10000);
        QVERIFY(usage.showsAppStoreLink());
        // The launcher keeps a list of what it was asked to open. Emptying it makes the comparison
        // below cover this call alone.
        client->launcher.opened.clear();
        usage.openAppStore();
        QCOMPARE(client->launcher.opened,
                 QList<QUrl>{QUrl(QStringLiteral("https://apps.apple.com/account/subscriptions"))});
        service->payments().account(email).planSource = QStringLiteral("stripe");

        // The wallet's web app has no address in this build: nothing goes to the desktop.
        AgentCardSettings wallet;
        wallet.setBrowser(model());
        QVERIFY(!wallet.showsWebAppLink());
        wallet.openWebApp();
        // The single entry is still the store page opened above; openWebApp added nothing.
        QCOMPARE(client->launcher.opened.size(), 1);
    }

    void thePauseBanner()
    {
        service->payments().account(email).serviceAvailable = false;
        // This is a message that is present and empty, which differs from reset() further down,
        // where there is no message. Only the second case gives the fallback text.
        service->payments().account(email).serviceMessage = QString();
        UsagePlanSettings usage;
        usage.setBrowser(model());
        usage.loadStatus();
        QTRY_VERIFY_WITH_TIMEOUT(usage.hasState(), 10000);
        QVERIFY(usage.showsPauseBanner());
        // A present but empty message is shown as it is, not as the fallback.
        QCOMPARE(usage.pauseMessage(), QString());
        service->payments().account(email).serviceMessage.reset();
        usage.loadStatus();
        // hasState() is already true from the first load, so waiting for it would return at once
        // with the old message. The end of loading marks the second reply.
        QTRY_VERIFY_WITH_TIMEOUT(!usage.loading(), 10000);
        QCOMPARE(usage.pauseMessage(), QStringLiteral("Replies are temporarily unavailable."));
        service->payments().account(email).serviceAvailable = true;
    }

    // The first column chooses the action and, with it, the request path and body expected in the
    // test; the second is the address the new tab must show.
    void checkoutAndPortalOpenInATab_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("url");
        QTest::newRow("checkout") << "checkout"
                                  << "https://checkout.stripe.com/c/pay/standin-pro";
        QTest::newRow("portal") << "portal"
                                << "https://billing.stripe.com/p/session/standin";
    }
    void checkoutAndPortalOpenInATab()
    {
        QFETCH(QString, which);
        QFETCH(QString, url);
        UsagePlanSettings usage;
        usage.setBrowser(model());
        QSignalSpy opened(&usage, &UsagePlanSettings::billingOpened);
        // Counted beforehand because the model is shared and tabs opened by earlier rows may still
        // be there. Only the difference is meaningful.
        const int tabs = tabCount();
        if (which == QLatin1String("checkout"))
            usage.checkout(QStringLiteral("pro"));
        else
            usage.openPortal();
        // The signal is the point to wait for: once it has come, the tab, the route and the
        // recorded request are checked without further waiting.
        QTRY_COMPARE_WITH_TIMEOUT(opened.size(), 1, 10000);
        QCOMPARE(tabCount(), tabs + 1);
        QCOMPARE(lastTab().urlString, url);
        // Opening the page also has to bring the browser workspace to the front, or the user would
        // stay in the settings with the tab out of sight.
        QCOMPARE(model()->activeRoute(), TorvaneRoute::browserWorkspace());
        QVERIFY(usage.message().isEmpty());
        const auto sent
            = service
                  ->requests(which == QLatin1String("checkout") ? checkoutPath : QStringLiteral("/api/billing/portal"))
                  .last();
        QCOMPARE(sent.method, QByteArray("POST"));
        // Compared byte for byte. Checkout names the plan, while the portal needs no argument and
        // still sends an empty JSON object.
        QCOMPARE(sent.body, which == QLatin1String("checkout") ? QByteArray(R"({"plan":"pro"})") : QByteArray("{}"));
    }

    void unusableLinksShowAMessage_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        // Shown when the reply carries no error text of its own. Where a row has such text, as in
        // "foreign host" with "x", that text wins, even with status 200.
        const QString fallback = QStringLiteral("Billing is temporarily unavailable. Please try again.");
        QTest::newRow("http") << 200 << QByteArray("{\"url\":\"http://checkout.stripe.com/c\"}") << fallback;
        QTest::newRow("foreign host") << 200 << QByteArray("{\"url\":\"https://checkout.evil.test/c\",\"error\":\"x\"}")
                                      << "x";
        QTest::newRow("not a URL") << 200 << QByteArray("{\"url\":\"https://exa mple.com/%zz\"}") << fallback;
        QTest::newRow("no url, service text")
            << 409 << QByteArray(R"({"error":"Already subscribed."})") << "Already subscribed.";
        // The link itself would do with status 200, so this row shows that the status alone is
        // enough to refuse it.
        QTest::newRow("201 with a link") << 201 << QByteArray("{\"url\":\"https://checkout.stripe.com/c\"}")
                                         << fallback;
        // Valid JSON of the wrong shape must end in the message as well, here an array at the top
        // and, in the next row, a number where the link should be.
        QTest::newRow("not an object") << 200 << QByteArray("[1]") << fallback;
        QTest::newRow("url of the wrong type") << 200 << QByteArray(R"({"url":5})") << fallback;
    }
    void unusableLinksShowAMessage()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        UsagePlanSettings usage;
        usage.setBrowser(model());
        QSignalSpy opened(&usage, &UsagePlanSettings::billingOpened);
        // The last argument limits the script to one request; later ones get the service's normal
        // answer. aNewerRequestSupersedesAnOlderOne relies on this to give two equal requests
        // different replies.
        service->script("POST", checkoutPath, Standin::ScriptedReply::json(status, body), 1);
        const int tabs = tabCount();
        usage.checkout(QStringLiteral("plus"));
        // Waits for loading to end, not for billingOpened, since that signal must not come at all
        // here.
        QTRY_VERIFY_WITH_TIMEOUT(!usage.loading(), 10000);
        QTEST(usage.message(), "message");
        QCOMPARE(opened.size(), 0);
        QCOMPARE(tabCount(), tabs);
    }

    void aStatusNot200KeepsTheEarlierState()
    {
        // A good status has to be loaded first, so that there is an earlier state for the bad
        // replies to leave untouched.
        UsagePlanSettings usage;
        usage.setBrowser(model());
        usage.loadStatus();
        QTRY_VERIFY_WITH_TIMEOUT(usage.hasState(), 10000);
        // A valid body with 201 is read as a link reply.
        service->script(
            "GET", statusPath,
            Standin::ScriptedReply::json(201,
                                         R"({"plan":"pro","planSource":"apple","turnsUsed":1,"testingAccess":false,)"
                                         R"("billingPortalAvailable":false,"purchasesEnabled":false,"plans":[]})"),
            1);
        usage.loadStatus();
        QTRY_VERIFY_WITH_TIMEOUT(!usage.loading(), 10000);
        QCOMPARE(usage.message(), QStringLiteral("Billing is temporarily unavailable. Please try again."));
        // The 201 body names the plan "pro", so a title of "Free" proves that nothing was taken
        // from it.
        QCOMPARE(usage.planTitle(), QStringLiteral("Free"));
        // No reply at all.
        service->script("GET", statusPath, Standin::ScriptedReply::json(200, "").withoutContentLength(), 1);
        usage.loadStatus();
        QTRY_VERIFY_WITH_TIMEOUT(!usage.loading(), 10000);
        // Only the presence of a message is checked, because its wording for a broken transfer is
        // not fixed by this test.
        QVERIFY(!usage.message().isEmpty());
    }

    void aNewerRequestSupersedesAnOlderOne()
    {
        UsagePlanSettings usage;
        usage.setBrowser(model());
        // The first request gets an error after 300 ms and the second a normal status at once, so
        // the replies arrive in the reverse order of the calls.
        service->script("GET", statusPath, Standin::ScriptedReply::json(500, R"({"error":"old"})").delayed(300ms), 1);
        usage.loadStatus();
        usage.loadStatus();
        QTRY_VERIFY_WITH_TIMEOUT(!usage.loading(), 10000);
        // Loading ends with the newer reply. The wait of 500 ms outlasts the 300 ms delay, so the
        // older error has time to arrive and would show as "old" if it were still accepted.
        QTest::qWait(500);
        QVERIFY(usage.message().isEmpty());
        QVERIFY(usage.hasState());
    }

    void aSessionChangeMidRequestLeavesNoBusyFlag()
    {
        // Kept so that the real account can be put back at the end; later tests depend on it.
        const WorkspaceSessionState signedIn = model()->workspaceSessionState();
        UsagePlanSettings usage;
        usage.setBrowser(model());
        AgentCardSettings wallet;
        wallet.setBrowser(model());
        usage.loadStatus();
        QTRY_VERIFY_WITH_TIMEOUT(usage.hasState(), 10000);

        service->script("GET", statusPath, Standin::ScriptedReply::json(500, R"({"error":"late"})").delayed(800ms), 1);
        service->script("GET", walletPath, Standin::ScriptedReply::json(500, R"({"error":"late"})").delayed(800ms), 1);
        // Drops the record of the first status request. Otherwise the count awaited below would
        // reach 2 with one of the two new requests still unsent.
        service->clearRequests();
        usage.loadStatus();
        // An empty action reads the wallet's state with GET, whereas "connect" posts to the path
        // of that name.
        wallet.request(QString());
        QVERIFY(usage.loading() && wallet.busy());
        // Both requests must have reached the service before the session is invalidated, so that
        // their replies are truly under way when they are dropped.
        QTRY_COMPARE(service->requests(statusPath).size() + service->requests(walletPath).size(), 2);
        // A new session epoch drops the replies under way without calling back.
        model()->invalidatePendingSessionRequests();
        // Checked without returning to the event loop: since no callback will come to lower the
        // flags, the session change itself must do it.
        QVERIFY(!usage.loading());
        QVERIFY(!wallet.busy());
        // Longer than the 800 ms delay, so a late error would have arrived by now and set a
        // message.
        QTest::qWait(1200);
        QVERIFY(usage.message().isEmpty());
        QVERIFY(wallet.error().isEmpty());

        // A change of account clears the card at once and loads the new account's status.
        WorkspaceIdentity other;
        other.id = QStringLiteral("user-99");
        model()->setWorkspaceSessionState(WorkspaceSessionState::authenticated(other));
        QVERIFY(!usage.hasState());
        QVERIFY(usage.loading());
        // Waiting for hasState() as well makes sure the reload for the new account succeeded and
        // did not merely end in a failure.
        QTRY_VERIFY_WITH_TIMEOUT(!usage.loading() && !wallet.busy() && usage.hasState(), 10000);
        // Going back is a change of account too and may start new requests, so the test waits for
        // quiet before its objects are destroyed.
        model()->setWorkspaceSessionState(signedIn);
        QTRY_VERIFY_WITH_TIMEOUT(!usage.loading() && !wallet.busy(), 10000);
    }

    // ---- Agentcard wallet ----

    void connectOpensTheCheckedTabAndCardsShowOnceConnected()
    {
        AgentCardSettings wallet;
        wallet.setBrowser(model());
        wallet.setAuthorizationHost(walletHost);
        QAbstractItemModelTester tester(wallet.cards(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        wallet.request(QString());
        // Read straight after the call, while the request is still running; the event loop has not
        // yet had a chance to deliver a reply.
        QCOMPARE(wallet.statusText(), QStringLiteral("Checking…"));
        QTRY_VERIFY_WITH_TIMEOUT(!wallet.busy(), 10000);
        QCOMPARE(wallet.statusText(), QStringLiteral("Not connected"));
        QVERIFY(wallet.showsConnect());
        QVERIFY(wallet.connectEnabled());
        QVERIFY(!wallet.showsWallet());

        QSignalSpy opened(&wallet, &AgentCardSettings::authorizationOpened);
        wallet.request(QStringLiteral("connect"));
        QTRY_COMPARE_WITH_TIMEOUT(opened.size(), 1, 10000);
        QCOMPARE(lastTab().title, QStringLiteral("Connect Agentcard"));
        QCOMPARE(lastTab().urlString, QStringLiteral("https://auth.agentcard.test/authorize?client=kov&state=standin"));
        QCOMPARE(service->requests(walletPath + QStringLiteral("/connect")).first().body, QByteArray("{}"));
        // Opening the authorization page connects nothing by itself. The status changes only when
        // the wallet is read again.
        QCOMPARE(wallet.statusText(), QStringLiteral("Not connected"));

        // Plays the part of the user finishing the authorization in the tab. The settings object
        // is not told, so it needs the refresh below to find out.
        service->payments().markWalletConnected(email);
        // Not connected yet: "Refresh wallet" loads the state.
        wallet.refreshWallet();
        QTRY_VERIFY_WITH_TIMEOUT(!wallet.busy(), 10000);
        // Method and path show which of its two requests refreshWallet chose: a GET while not
        // connected, a POST to the refresh path once connected.
        QCOMPARE(service->requests().last().method, QByteArray("GET"));
        QCOMPARE(wallet.statusText(), QStringLiteral("Connected"));
        QVERIFY(!wallet.showsConnect());
        QCOMPARE(wallet.walletEmail(), email);
        QCOMPARE(wallet.cardCountText(), QStringLiteral("2 cards in your wallet"));
        QCOMPARE(wallet.cards()->index(0).data(WalletCardModel::NumberRole).toString(), QStringLiteral("•••• 1881"));
        QCOMPARE(wallet.cards()->index(0).data(WalletCardModel::ModeRole).toString(),
                 QStringLiteral("Single Use · active"));
        // The second card comes without a status, and the row says "Unknown" in its place.
        QCOMPARE(wallet.cards()->index(1).data(WalletCardModel::ModeRole).toString(),
                 QStringLiteral("Recurring · Unknown"));

        // Connected: it asks the service to re-read the wallet.
        wallet.refreshWallet();
        QTRY_VERIFY_WITH_TIMEOUT(!wallet.busy(), 10000);
        QCOMPARE(service->requests().last().path, walletPath + QStringLiteral("/refresh"));
        QCOMPARE(service->requests().last().method, QByteArray("POST"));
        service->payments().account(email).walletConnected = false;
    }

    void refusedLinksAndFailures_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        const QString invalid = QStringLiteral("Invalid wallet connection link.");
        // The link in this row is the very one a configured host would allow. With an empty host
        // no link is accepted.
        QTest::newRow("no host configured")
            << "" << 200 << QByteArray("{\"ok\":true,\"redirectUrl\":\"https://auth.agentcard.test/authorize\"}")
            << invalid;
        // 443 is the default port of https, so the link leads to the same place, yet a port
        // written out is refused.
        QTest::newRow("port") << walletHost << 200
                              << QByteArray(
                                     "{\"ok\":true,\"redirectUrl\":\"https://auth.agentcard.test:443/authorize\"}")
                              << invalid;
        // The path has to match as a whole; starting with the allowed path is not enough.
        QTest::newRow("below authorize")
            << walletHost << 200
            << QByteArray("{\"ok\":true,\"redirectUrl\":\"https://auth.agentcard.test/authorize/x\"}") << invalid;
        QTest::newRow("201 with ok") << walletHost << 201 << QByteArray(R"({"ok":true})")
                                     << "Wallet connection is unavailable.";
        QTest::newRow("ok false with text")
            << walletHost << 200 << QByteArray(R"({"ok":false,"error":"Try later."})") << "Try later.";
        // The reply lacks "ok", so it is not read as a wallet answer at all and gets a different
        // message from a refused link.
        QTest::newRow("not a connection") << walletHost << 200 << QByteArray(R"({"connected":true})")
                                          << "Could not check your wallet. Please try again.";
    }
    void refusedLinksAndFailures()
    {
        QFETCH(QString, host);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        AgentCardSettings wallet;
        wallet.setBrowser(model());
        wallet.setAuthorizationHost(host);
        QSignalSpy opened(&wallet, &AgentCardSettings::authorizationOpened);
        const int tabs = tabCount();
        service->script("POST", walletPath + QStringLiteral("/connect"), Standin::ScriptedReply::json(status, body), 1);
        wallet.request(QStringLiteral("connect"));
        QTRY_VERIFY_WITH_TIMEOUT(!wallet.busy(), 10000);
        QTEST(wallet.error(), "error");
        QCOMPARE(opened.size(), 0);
        QCOMPARE(tabCount(), tabs);
        // This object has never read a wallet state, and a failed connect must not leave one
        // behind.
        QVERIFY(!wallet.connection());
    }

    void notConfiguredDisablesConnect()
    {
        service->payments().account(email).walletConfigured = false;
        AgentCardSettings wallet;
        wallet.setBrowser(model());
        wallet.request(QString());
        QTRY_VERIFY_WITH_TIMEOUT(!wallet.busy(), 10000);
        // An unconfigured wallet keeps its connect button in view but disabled, so the two
        // properties have to be checked separately.
        QVERIFY(wallet.showsConnect());
        QVERIFY(!wallet.connectEnabled());
        service->payments().account(email).walletConfigured = true;
        // A connected reply without a wallet says the authorization is saved.
        service->script("GET", walletPath, Standin::ScriptedReply::json(200, R"({"ok":true,"connected":true})"), 1);
        wallet.request(QString());
        QTRY_VERIFY_WITH_TIMEOUT(!wallet.busy(), 10000);
        QVERIFY(wallet.showsAuthorizationSaved());
        // This reply says nothing about configuration, and the button is enabled again: the
        // earlier "not configured" answer does not stick.
        QVERIFY(wallet.connectEnabled());
    }
};

KOV_TEST_MAIN(TestBillingSettings)
#include "tst_billingsettings.moc"
