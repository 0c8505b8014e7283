// The payments room's rules without a store: the policy and its validation, the wire formats,
// money, the link checks, the steppers, the screen's texts and the settings blocks' texts.

#include "foundation/torvanetheme.h"
#include "payments/agentpaymentmodels.h"
#include "payments/agentpaymentscreen.h"
#include "payments/billinglinks.h"
#include "payments/billingrecords.h"
#include "payments/billingviewstate.h"
#include "payments/paymentrules.h"
#include "support/testmain.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

namespace {

// Turns a JSON literal into a policy for tests that need a decoded one. A literal that does not
// decode ends the whole run through qFatal with the decoder's message, because a broken fixture
// says nothing about the rules under test.
AgentPaymentPolicy policyFrom(const char *json)
{
    const auto decoded = AgentPaymentPolicy::fromJson(TestSupport::json(json));
    if (!decoded)
        qFatal("fixture policy does not decode: %s", qPrintable(decoded.error()));
    return decoded.value();
}

// Base text for the policyDecoding rows, which derive their variants by replacing substrings.
// QByteArray::replace leaves the text unchanged when the substring is not found, so changing a
// spelling or a figure here can quietly turn a refusal row into a copy of the valid one. It also
// replaces each occurrence, so "50000", "software" and "{" must keep appearing just once.
const char *validPolicy = "{\"agentId\":\"main\",\"monthlyLimitCents\":50000,\"perPurchaseLimitCents\":10000,"
                          "\"approvalThresholdCents\":5000,\"allowedCategories\":[\"software\",\"advertising\"],"
                          "\"allowsAutomaticPurchases\":false,\"isPaused\":true}";

// Builds a status reply whose state is complete except for what the caller adds. The added members
// land inside the state object, after recentTopups, so a non-empty argument must start with a
// comma. The closing "}}" ends the state and then the envelope. With an empty argument the JSON is
// still well formed but has no missingConfiguration.
QByteArray statusWith(const QByteArray &stateMembers)
{
    return R"({"ok":true,"state":{"provider":"stripe_issuing","setupState":"ready","availableBalanceCents":100,)"
           R"("pendingBalanceCents":0,"currency":"usd","policy":)"
        + AgentPaymentPolicy::draftDefault().toJson().toJson() + R"(,"recentTopups":[])" + stateMembers + "}}";
}

} // namespace

// QtTest runs the private slots in order. A slot with a matching _data function runs once for each
// row of that table, and its QFETCH and QTEST calls find columns by name, so a renamed column must
// be renamed in both functions. QTEST compares its first argument with the expected value in the
// named column.
class TestPaymentRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the other slots. It fixes what a default-constructed QLocale means, so
    // number grouping such as 20,000 does not depend on the machine's regional settings.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // ---- Policy ----

    void defaultPolicyIsValid()
    {
        // The draft a new budget starts from must pass its own validation while spending nothing
        // by itself: it is paused and automatic purchases are off. The 500 dollars correspond to
        // the 50000 cents that requestBodies expects in the encoded form.
        const AgentPaymentPolicy policy = AgentPaymentPolicy::draftDefault();
        QVERIFY(policy.validationIssues().isEmpty());
        QCOMPARE(policy.monthlyLimitDollars(), 500);
        QVERIFY(policy.isPaused);
        QVERIFY(!policy.allowsAutomaticPurchases);
    }

    void validation_data()
    {
        QTest::addColumn<QString>("agentID");
        QTest::addColumn<qint64>("monthly");
        QTest::addColumn<qint64>("perPurchase");
        QTest::addColumn<qint64>("threshold");
        QTest::addColumn<bool>("noCategories");
        // The expected list is compared as a whole, so the order of the texts counts as well as
        // their presence.
        QTest::addColumn<QStringList>("issues");
        const QString agent = QStringLiteral("Choose an agent for this budget.");
        const QString monthly = QStringLiteral("Monthly limit must be greater than zero.");
        const QString perPurchase = QStringLiteral("Per-purchase limit must be greater than zero.");
        const QString exceeds = QStringLiteral("Per-purchase limit cannot exceed the monthly limit.");
        const QString threshold = QStringLiteral("Approval threshold must be between zero and the per-purchase limit.");
        const QString category = QStringLiteral("Allow at least one purchase category.");
        // Whitespace alone counts as no agent. With all amounts at zero only the two "greater than
        // zero" texts appear: 0 does not exceed a monthly limit of 0, and a threshold of 0 still
        // lies between 0 and 0. That leaves four of the six texts.
        QTest::newRow("blank, zero, no category: four texts in order")
            << " \n\t " << qint64(0) << qint64(0) << qint64(0) << true
            << QStringList{agent, monthly, perPurchase, category};
        QTest::newRow("per purchase above monthly")
            << "main" << qint64(10000) << qint64(20000) << qint64(0) << false << QStringList{exceeds};
        // One cent above the per-purchase limit is enough to be refused; the row with three equal
        // amounts below shows that the limit itself is still allowed.
        QTest::newRow("threshold above per purchase")
            << "main" << qint64(50000) << qint64(10000) << qint64(10001) << false << QStringList{threshold};
        QTest::newRow("negative threshold")
            << "main" << qint64(50000) << qint64(10000) << qint64(-1) << false << QStringList{threshold};
        // Both upper bounds are inclusive: per purchase may equal monthly, and the threshold may
        // equal per purchase.
        QTest::newRow("edges are valid") << "main" << qint64(10000) << qint64(10000) << qint64(10000) << false
                                         << QStringList();
        QTest::newRow("zero threshold is valid")
            << "main" << qint64(10000) << qint64(100) << qint64(0) << false << QStringList();
    }
    void validation()
    {
        QFETCH(QString, agentID);
        QFETCH(qint64, monthly);
        QFETCH(qint64, perPurchase);
        QFETCH(qint64, threshold);
        QFETCH(bool, noCategories);
        AgentPaymentPolicy policy = AgentPaymentPolicy::draftDefault();
        policy.agentID = agentID;
        policy.monthlyLimitCents = monthly;
        policy.perPurchaseLimitCents = perPurchase;
        policy.approvalThresholdCents = threshold;
        // The draft default already allows some categories, so a row that leaves this flag false
        // keeps them and tests the amounts alone.
        if (noCategories)
            policy.allowedCategories = {};
        QTEST(policy.validationIssues(), "issues");
    }

    void dollarAccessors()
    {
        AgentPaymentPolicy policy;
        // Negative dollars are stored as zero cents instead of a negative limit. Validation then
        // reports that zero, as the first validation row shows.
        policy.setMonthlyLimitDollars(-5);
        QCOMPARE(policy.monthlyLimitCents, 0);
        policy.perPurchaseLimitCents = 199;
        // Reading dollars drops the remainder: 199 cents read as 1 dollar, not 2.
        QCOMPARE(policy.perPurchaseLimitDollars(), 1);
        policy.setApprovalThresholdDollars(25);
        QCOMPARE(policy.approvalThresholdCents, 2500);
        // A figure that would overflow in cents stays the largest whole-dollar amount.
        policy.setMonthlyLimitDollars(std::numeric_limits<qint64>::max());
        // The largest qint64 times 100 does not fit in 64 bits; a product that wrapped around
        // would come out as -100. Checking the sign is therefore enough to catch a multiplication
        // without a bound.
        QVERIFY(policy.monthlyLimitCents > 0);
    }

    void categoriesCompareAsSets()
    {
        AgentPaymentPolicy a = AgentPaymentPolicy::draftDefault();
        AgentPaymentPolicy b = a;
        // The two policies receive the same categories in opposite order and by different means,
        // an initialiser list and single inserts. Equality must not depend on either.
        a.allowedCategories = {AgentPaymentCategory::Travel, AgentPaymentCategory::Software};
        b.allowedCategories = {};
        b.allowedCategories.insert(AgentPaymentCategory::Software);
        b.allowedCategories.insert(AgentPaymentCategory::Travel);
        QCOMPARE(a, b);
        // A category sent twice is held once, and the policy encodes in case order.
        const AgentPaymentPolicy twice = policyFrom(
            R"({"agentId":"main","monthlyLimitCents":1,"perPurchaseLimitCents":1,"approvalThresholdCents":0,)"
            R"("allowedCategories":["travel","software","travel"],"allowsAutomaticPurchases":true,"isPaused":false})");
        // The input lists travel, software, travel; what remains must equal the two-element set
        // built above.
        QCOMPARE(twice.allowedCategories, a.allowedCategories);
        // Comparing raw bytes pins the order of the keys as well as that of the categories, so the
        // same policy gives the same text however its categories arrived.
        QCOMPARE(twice.toJson().toJson(),
                 QByteArray(
                     R"({"agentId":"main","monthlyLimitCents":1,"perPurchaseLimitCents":1,"approvalThresholdCents":0,)"
                     R"("allowedCategories":["software","travel"],"allowsAutomaticPurchases":true,"isPaused":false})"));
    }

    // ---- Wire formats ----

    void decoding_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("decodes");
        // The state is optional in the envelope, while ok is not: the next row lacks it and is
        // refused.
        QTest::newRow("status: ok alone") << QByteArray(R"({"ok":true})") << true;
        QTest::newRow("status: no ok") << QByteArray(R"({"error":"x"})") << false;
        QTest::newRow("status: full state") << statusWith(R"(,"missingConfiguration":[])") << true;
        // An explicit null counts as an absent value, not as a type error. The test body checks
        // that the optional is then empty.
        QTest::newRow("status: card digits null")
            << statusWith(R"(,"cardLast4":null,"missingConfiguration":[])") << true;
        // An absent list is refused even though an empty one is accepted in the rows above, so the
        // decoder does not fill in a default for this member.
        QTest::newRow("status: no missingConfiguration") << statusWith("") << false;
        // The quotes are part of the searched text, so only the setup state's value changes. An
        // unknown state refuses the whole reply instead of falling back to a known one.
        QTest::newRow("status: unknown setup state")
            << statusWith(R"(,"missingConfiguration":[])").replace("\"ready\"", "\"paused\"") << false;
        QTest::newRow("status: not JSON") << QByteArray("<html>") << false;
        // This is valid JSON, but the top level has to be an object.
        QTest::newRow("status: an array") << QByteArray("[]") << false;
    }
    void decoding()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, decodes);
        const auto envelope = AgentPaymentStatusEnvelope::fromJson(body);
        QCOMPARE(envelope.ok(), decodes);
        // The body check matters for the row with ok alone: it decodes too but carries no state,
        // so reading the card digits there would dereference an empty optional.
        if (decodes && body.contains("cardLast4"))
            QVERIFY(!envelope->state->cardLast4);
    }

    void policyDecoding_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("decodes");
        QTest::newRow("valid") << QByteArray(validPolicy) << true;
        QTest::newRow("unknown category") << QByteArray(validPolicy).replace("software", "groceries") << false;
        // The leading comma is removed with the member so that the text stays valid JSON and the
        // refusal comes from the missing key, not from the parser.
        QTest::newRow("no isPaused") << QByteArray(validPolicy).replace(",\"isPaused\":true", "") << false;
        // The monthly limit becomes 500.5. Cents are whole numbers, and a fraction is refused
        // rather than rounded.
        QTest::newRow("fractional cents") << QByteArray(validPolicy).replace("50000", "500.5") << false;
        // The extra member goes in right after the opening brace. Unknown keys are ignored, in
        // contrast to unknown category names, which refuse the policy.
        QTest::newRow("unknown key skipped") << QByteArray(validPolicy).replace("{", R"({"note":"x",)") << true;
    }
    void policyDecoding()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, decodes);
        // Parsing is checked separately from decoding. Otherwise a row with broken JSON would pass
        // as a refused policy without reaching the policy's decoder.
        const auto value = Json::parseValue(json);
        QVERIFY(value);
        QCOMPARE(AgentPaymentPolicy::fromJson(*value).ok(), decodes);
    }

    void otherEnvelopes()
    {
        // As in the status reply, a setup state outside the known set refuses the envelope.
        QVERIFY(!AgentPaymentSetupEnvelope::fromJson(R"({"ok":true,"setupState":"done"})"));
        QVERIFY(AgentPaymentSetupEnvelope::fromJson(
            "{\"ok\":true,\"setupState\":\"onboarding_required\",\"url\":\"https://x.test/a\"}"));
        // The link has a space in its host and a broken percent escape, so it is no valid URL. The
        // envelope is refused as a whole instead of being returned without its link.
        QVERIFY(!AgentPaymentSetupEnvelope::fromJson("{\"ok\":true,\"url\":\"http://exa mple.com/%zz\"}"));
        // The version arrives as a string here, and digits in quotes are not converted to a
        // number.
        QVERIFY(!AgentPaymentPolicyEnvelope::fromJson(R"({"ok":true,"version":"3"})"));
        QVERIFY(AgentPaymentTopupEnvelope::fromJson(
            R"({"ok":true,"topup":{"amountCents":500,"currency":"usd","status":"pending"}})"));
        // This differs from the accepted reply above only by the missing currency, so the
        // envelope's top-up requires one. The snapshot decoded further down has no currency and is
        // still accepted; the two shapes have separate rules.
        QVERIFY(!AgentPaymentTopupEnvelope::fromJson(R"({"ok":true,"topup":{"amountCents":500,"status":"pending"}})"));
        QVERIFY(!AgentPaymentTopupEnvelope::fromJson(
            R"({"ok":true,"topup":{"amountCents":500,"currency":"usd","status":"pending","expectedAvailabilityAt":"soon"}})"));

        const auto topup = AgentPaymentTopupSnapshot::fromJson(
            TestSupport::json(R"({"amountCents":500,"status":"pending","createdAt":17})"));
        QVERIFY(topup);
        // The snapshot has no id of its own on the wire. The id is joined from createdAt,
        // amountCents and status, so two top-ups that agree in all three share one id.
        QCOMPARE(topup->id(), QStringLiteral("17-500-pending"));
        // Without createdAt the snapshot is refused, and so no id is ever built from a missing
        // time.
        QVERIFY(!AgentPaymentTopupSnapshot::fromJson(TestSupport::json(R"({"amountCents":500,"status":"pending"})")));
    }

    void requestBodies()
    {
        // The body is compared byte for byte, which fixes the key order and shows that the
        // idempotency key is passed on exactly as given.
        QCOMPARE(AgentPaymentRequests::topupBody(25000, QStringLiteral("0d0c6f2e-7a9b-4f3e-9a51-1a2b3c4d5e6f")),
                 QByteArray(R"({"amountCents":25000,"idempotencyKey":"0d0c6f2e-7a9b-4f3e-9a51-1a2b3c4d5e6f"})"));
        // The policy is wrapped in a "policy" member. Only the start is compared, so the rest of
        // the draft's encoding can change without touching this line.
        QVERIFY(AgentPaymentRequests::policyBody(AgentPaymentPolicy::draftDefault())
                    .startsWith(R"({"policy":{"agentId":"main","monthlyLimitCents":50000,)"));
        // A snapshot round-trips through its own encoding.
        AgentPaymentAccountSnapshot snapshot = AgentPaymentAccountSnapshot::unavailable();
        snapshot.cardLast4 = QStringLiteral("4242");
        // The third value is left empty on purpose: the round trip then also covers an optional
        // that is not set, next to cardLast4, which is.
        snapshot.recentTopups = {{500, QStringLiteral("pending"), std::nullopt, 17}};
        const auto value = Json::parseValue(snapshot.toJson().toJson());
        QVERIFY(value);
        const auto back = AgentPaymentAccountSnapshot::fromJson(*value);
        QVERIFY(back);
        QCOMPARE(back.value(), snapshot);
    }

    // ---- Money ----

    void usd_data()
    {
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("text");
        const QLocale us(QLocale::English, QLocale::UnitedStates);
        QTest::newRow("500") << qint64(50000) << us << "$500";
        // Amounts are shown in whole dollars: 123456 cents are 1234.56 dollars, which round to
        // 1,235.
        QTest::newRow("rounds up") << qint64(123456) << us << "$1,235";
        QTest::newRow("zero") << qint64(0) << us << "$0";
        // 150 cents are exactly one and a half dollars and go up to $2, while 149 in the next row
        // go down to $1.
        QTest::newRow("half rounds away") << qint64(150) << us << "$2";
        QTest::newRow("below half") << qint64(149) << us << "$1";
        // The exact value is 92,233,720,368,547,758.07 dollars. At that size neighbouring doubles
        // lie 16 apart and cannot hold this figure, and adding 50 cents before dividing would
        // overflow qint64, so both shortcuts would fail this row.
        QTest::newRow("largest") << std::numeric_limits<qint64>::max() << us << "$92,233,720,368,547,758";
        // The C locale stands for no regional choice and must give the same text as the US locale,
        // including the grouping comma.
        QTest::newRow("no locale chosen") << qint64(123456) << QLocale::c() << "$1,235";
        // The locale decides placement and symbol, but the amount stays in US dollars: the figure
        // comes first, then a no-break space, then US$.
        QTest::newRow("other currency") << qint64(50000) << QLocale(QLocale::German, QLocale::Germany)
                                        << QStringLiteral("500\u00A0US$");
    }
    void usd()
    {
        QFETCH(qint64, cents);
        QFETCH(QLocale, locale);
        QTEST(AgentPaymentMoney::usd(cents, locale), "text");
    }

    // ---- Links ----

    void billingLinks_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("checkout") << "https://checkout.stripe.com/c/pay/cs_1" << true;
        QTest::newRow("portal with query") << "https://billing.stripe.com/p/session/x?locale=en" << true;
        QTest::newRow("http") << "http://checkout.stripe.com/c/pay" << false;
        // QUrl lowercases the scheme while parsing, so this refusal has to come from the text as
        // received. The host is treated differently: capitals there are accepted in the next row.
        QTest::newRow("HTTPS in capitals") << "HTTPS://checkout.stripe.com/c/pay" << false;
        QTest::newRow("host in capitals") << "https://Checkout.Stripe.com/c/pay" << true;
        // The allowed host is only the beginning of this one. Hosts must match in full, so neither
        // a longer name nor the subdomain in the next row is accepted.
        QTest::newRow("foreign host") << "https://checkout.stripe.com.evil.test/c" << false;
        QTest::newRow("subdomain") << "https://x.checkout.stripe.com/c" << false;
        QTest::newRow("not a URL") << "https://exa mple.com/%zz" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
    }
    void billingLinks()
    {
        QFETCH(QString, link);
        QFETCH(bool, accepted);
        // The allowed hosts are passed in by the caller, and a refused link comes back as an empty
        // optional.
        QCOMPARE(BillingLinks::billingLink(
                     link, {QStringLiteral("checkout.stripe.com"), QStringLiteral("billing.stripe.com")})
                     .has_value(),
                 accepted);
    }

    void walletLinks_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("valid") << "https://auth.agentcard.test/authorize" << true;
        // Only what comes before the query is restricted; state, other parameters and a fragment
        // do not affect the result.
        QTest::newRow("with query and fragment") << "https://auth.agentcard.test/authorize?state=a&x=1#f" << true;
        // %61 is the letter a, so the path is compared after decoding and equals /authorize.
        QTest::newRow("encoded path") << "https://auth.agentcard.test/%61uthorize" << true;
        QTest::newRow("http") << "http://auth.agentcard.test/authorize" << false;
        QTest::newRow("HTTPS in capitals") << "HTTPS://auth.agentcard.test/authorize" << false;
        QTest::newRow("another host") << "https://agentcard.test/authorize" << false;
        QTest::newRow("below authorize") << "https://auth.agentcard.test/authorize/x" << false;
        // The path has to equal /authorize exactly. A trailing slash is refused just like a longer
        // path.
        QTest::newRow("trailing slash") << "https://auth.agentcard.test/authorize/" << false;
        // 443 is the port https uses anyway, yet naming it is refused: the link may not carry a
        // port even when it would lead to the same place.
        QTest::newRow("standard port") << "https://auth.agentcard.test:443/authorize" << false;
        QTest::newRow("user name") << "https://me@auth.agentcard.test/authorize" << false;
        // The user name is empty here and only a password is given, so a check of the user name
        // alone would let this row through.
        QTest::newRow("password") << "https://:pw@auth.agentcard.test/authorize" << false;
    }
    void walletLinks()
    {
        QFETCH(QString, link);
        QFETCH(bool, accepted);
        QCOMPARE(BillingLinks::walletAuthorizationLink(link, QStringLiteral("auth.agentcard.test")).has_value(),
                 accepted);
    }

    void unknownWalletHostFailsClosed()
    {
        // The link is the one accepted as "valid" above. Only the expected host is empty, which
        // shows that a missing host setting refuses links instead of skipping the comparison.
        QVERIFY(
            !BillingLinks::walletAuthorizationLink(QStringLiteral("https://auth.agentcard.test/authorize"), QString()));
        QCOMPARE(BillingLinks::appStoreSubscriptionsURL(),
                 QUrl(QStringLiteral("https://apps.apple.com/account/subscriptions")));
    }

    // ---- Steppers and screen texts ----

    void stepper_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<int>("direction");
        // "offered" is the answer of canStep and "result" that of stepped. In the rows where a
        // step is not offered, stepped returns the value unchanged.
        QTest::addColumn<bool>("offered");
        QTest::addColumn<qint64>("result");
        // The monthly stepper: 50 to 100000 in steps of 50.
        QTest::newRow("up") << qint64(500) << 1 << true << qint64(550);
        QTest::newRow("down") << qint64(500) << -1 << true << qint64(450);
        QTest::newRow("at the top") << qint64(100000) << 1 << false << qint64(100000);
        QTest::newRow("at the bottom") << qint64(50) << -1 << false << qint64(50);
        // The step is added to the value as it stands: 20 + 50 = 70. The result is not pulled to
        // the minimum of 50 or to a multiple of 50.
        QTest::newRow("below the range, up enters it") << qint64(20) << 1 << true << qint64(70);
        // The value stays at 20 and is not raised to the minimum, so a stored limit outside the
        // range does not change when no step is taken.
        QTest::newRow("below the range, down not offered") << qint64(20) << -1 << false << qint64(20);
        // 200000 - 50 = 199950 is still above the range, so the result is cut to the maximum of
        // 100000. One press brings the value back into range.
        QTest::newRow("above the range, down clamps") << qint64(200000) << -1 << true << qint64(100000);
        // 99990 + 50 = 100040 is cut to 100000. The step is offered because the value still moves,
        // if only by 10.
        QTest::newRow("near the top clamps") << qint64(99990) << 1 << true << qint64(100000);
    }
    void stepper()
    {
        QFETCH(qint64, value);
        QFETCH(int, direction);
        QTEST(PaymentRules::monthlyLimitStepper.canStep(value, direction), "offered");
        QTEST(PaymentRules::monthlyLimitStepper.stepped(value, direction), "result");
    }

    void fundingTexts_data()
    {
        // The state travels through the table as an int, and the test turns it back into the enum
        // value.
        QTest::addColumn<int>("state");
        QTest::addColumn<qint64>("pending");
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("detail");
        // Fixes the order of the parts: the pending amount, then the card, then the sentence on
        // subscriptions. 2500 cents appear as $25.
        QTest::newRow("ready, pending, card")
            << int(AgentPaymentSetupState::Ready) << qint64(2500) << "4242"
            << "$25 is pending bank settlement. Virtual card •••• 4242. Subscription billing remains separate.";
        // With nothing pending the first sentence names the available balance instead, and without
        // a card the middle part disappears without leaving a gap.
        QTest::newRow("ready, nothing pending, no card")
            << int(AgentPaymentSetupState::Ready) << qint64(0) << ""
            << "Available in the Stripe Issuing balance. Subscription billing remains separate.";
        QTest::newRow("unavailable")
            << int(AgentPaymentSetupState::Unavailable) << qint64(0) << ""
            << "Stripe Issuing is not enabled for this Kov AI environment. No spendable balance is being reported.";
        QTest::newRow("onboarding")
            << int(AgentPaymentSetupState::OnboardingRequired) << qint64(0) << ""
            << "Finish Stripe identity and funding-bank verification before credit can be added or spent.";
    }
    void fundingTexts()
    {
        QFETCH(int, state);
        QFETCH(qint64, pending);
        QFETCH(QString, card);
        AgentPaymentAccountSnapshot account = AgentPaymentAccountSnapshot::unavailable();
        account.setupState = AgentPaymentSetupState::Value(state);
        account.pendingBalanceCents = pending;
        // An empty cell means the card is not set at all, which differs from setting it to an
        // empty text.
        if (!card.isEmpty())
            account.cardLast4 = card;
        QTEST(PaymentRules::fundingDetail(account, QLocale(QLocale::English, QLocale::UnitedStates)), "detail");
    }

    void setupButton_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("settingUp");
        QTest::addColumn<bool>("authenticated");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("enabled");
        // Being signed out comes before the setup state: the same state offers "Set Up with
        // Stripe" once authenticated.
        QTest::newRow("signed out") << int(AgentPaymentSetupState::SetupRequired) << false << false
                                    << "Sign In to Set Up Funds" << false;
        QTest::newRow("unavailable") << int(AgentPaymentSetupState::Unavailable) << false << true
                                     << "Stripe Setup Unavailable" << false;
        QTest::newRow("setup") << int(AgentPaymentSetupState::SetupRequired) << false << true << "Set Up with Stripe"
                               << true;
        QTest::newRow("onboarding") << int(AgentPaymentSetupState::OnboardingRequired) << false << true
                                    << "Continue Stripe Onboarding" << true;
        // A setup in progress also comes before the state. The button is disabled meanwhile, so it
        // cannot be pressed a second time while Stripe is opening.
        QTest::newRow("opening") << int(AgentPaymentSetupState::SetupRequired) << true << true << "Opening Stripe…"
                                 << false;
    }
    void setupButton()
    {
        QFETCH(int, state);
        QFETCH(bool, settingUp);
        QFETCH(bool, authenticated);
        const auto s = AgentPaymentSetupState::Value(state);
        QTEST(PaymentRules::setupButtonTitle(s, settingUp, authenticated), "title");
        QTEST(PaymentRules::setupButtonEnabled(s, settingUp, authenticated), "enabled");
    }

    void statusPill()
    {
        // A second argument of true replaces the state's own title, even for an account that is
        // ready.
        QCOMPARE(PaymentRules::fundingStatusTitle(AgentPaymentSetupState::Ready, true), QStringLiteral("CHECKING"));
        QCOMPARE(PaymentRules::fundingStatusTitle(AgentPaymentSetupState::SetupRequired, false),
                 QStringLiteral("SETUP REQUIRED"));
        QCOMPARE(PaymentRules::fundingTone(AgentPaymentSetupState::Unavailable), AccentTone(AccentTone::Slate));
        QCOMPARE(PaymentRules::fundingTone(AgentPaymentSetupState::OnboardingRequired), AccentTone(AccentTone::Gold));
    }

    void summaryTexts()
    {
        AgentProfile main;
        main.id = QStringLiteral("main");
        main.name = QStringLiteral("Main agent");
        // The agent is looked up by its exact id. "Main" with a capital finds nothing, and both an
        // unknown id and an empty list lead to the placeholder text.
        QCOMPARE(PaymentRules::agentName({main}, QStringLiteral("main")), QStringLiteral("Main agent"));
        QCOMPARE(PaymentRules::agentName({main}, QStringLiteral("Main")), QStringLiteral("Choose agent"));
        QCOMPARE(PaymentRules::agentName({}, QStringLiteral("main")), QStringLiteral("Choose agent"));

        const AgentPaymentPolicy saved = AgentPaymentPolicy::draftDefault();
        AgentPaymentPolicy edited = saved;
        edited.isPaused = false;
        // A difference between the edited and the saved policy decides first. Only when they are
        // equal does the optional time choose between the introductory text and the synchronized
        // one.
        QVERIFY(
            PaymentRules::saveStateText(edited, saved, std::nullopt).startsWith(QStringLiteral("Unsaved changes.")));
        QVERIFY(PaymentRules::saveStateText(saved, saved, std::nullopt).startsWith(QStringLiteral("Configure limits")));
        QVERIFY(PaymentRules::saveStateText(saved, saved, QDateTime::currentDateTimeUtc())
                    .startsWith(QStringLiteral("Policy is synchronized")));
    }

    void categoryModel()
    {
        AgentPaymentScreen screen;
        PaymentCategoryModel *model = screen.categories();
        // The tester stays attached until the end of the slot, so it also checks the signals that
        // setAllowed sends later. In this mode it reports a violation as a test failure.
        QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The checks below address categories by row number, so a new or reordered category needs
        // new indexes here.
        QCOMPARE(model->rowCount(), 5);
        QCOMPARE(model->index(4).data(PaymentCategoryModel::SymbolRole).toString(),
                 QStringLiteral("person.crop.circle.badge.checkmark"));
        QVERIFY(model->index(0).data(PaymentCategoryModel::AllowedRole).toBool());
        QVERIFY(!model->index(3).data(PaymentCategoryModel::AllowedRole).toBool());
        // The spy is created after the initial checks, so it counts only what setAllowed causes.
        // The model sends one dataChanged for each row whose state flips: three going out and one
        // coming in make four, and the fifth row stays silent.
        QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
        model->setAllowed({AgentPaymentCategory::Travel});
        // Advertising, software and supplies went out; travel came in.
        QCOMPARE(changed.size(), 4);
    }

    // ---- Billing surface ----

    void billingSection_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("raw");
        QTest::newRow("agent payment") << "agentPayment"
                                       << "agentPayment";
        QTest::newRow("plans") << "plans"
                               << "plans";
        QTest::newRow("capitalised") << "Plans"
                                     << "plans";
        QTest::newRow("empty") << ""
                               << "plans";
        // The comparison is case-sensitive. Only the exact text "agentPayment" opens that section;
        // the empty and the differently written values in this table end at plans, so an unusable
        // stored value still gives a valid section.
        QTest::newRow("other case") << "AgentPayment"
                                    << "plans";
    }
    void billingSection()
    {
        QFETCH(QString, stored);
        QTEST(BillingViewState::sectionRaw(stored), "raw");
    }

    void planButtons()
    {
        // The free plan has two titles, chosen by the last argument. The plus row shows that the
        // title uses the display name, Starter, and not the id.
        QCOMPARE(BillingViewState::planButtonTitle(QStringLiteral("free"), QStringLiteral("Free"), false),
                 QStringLiteral("Review Free Plan"));
        QCOMPARE(BillingViewState::planButtonTitle(QStringLiteral("free"), QStringLiteral("Free"), true),
                 QStringLiteral("Choose Free"));
        QCOMPARE(BillingViewState::planButtonTitle(QStringLiteral("plus"), QStringLiteral("Starter"), true),
                 QStringLiteral("Choose Starter"));
    }

    void cornerRadiusByTheme()
    {
        // The radii belong to the themes by position in TorvaneTheme::all(), so adding or moving a
        // theme means changing this list in the same place.
        const QList<int> expected{4, 4, 8, 4, 6, 10, 10, 10};
        const QList<TorvaneTheme> themes = TorvaneTheme::all();
        // QCOMPARE leaves the slot when it fails, so the loop below cannot read past the end of
        // the shorter list.
        QCOMPARE(themes.size(), expected.size());
        for (int i = 0; i < themes.size(); ++i)
            QCOMPARE(themes.at(i).cardCornerRadius(), expected.at(i));
    }

    // ---- Usage and wallet texts ----

    void usageTexts_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("line");
        QTest::addColumn<double>("fraction");
        // The object is deliberately left open: each row adds its own limit members, if it has
        // some, and the closing brace.
        const QByteArray base = R"({"plan":"plus","planSource":"stripe","turnsUsed":5,"testingAccess":false,)"
                                R"("billingPortalAvailable":true,"purchasesEnabled":true,"plans":[])";
        // Five turns are used against a limit of zero. The fraction must be 0 here instead of the
        // result of a division by zero.
        QTest::newRow("limit zero") << base + R"(,"turnsLimit":0,"turnsRemaining":0})"
                                    << "0 of 0 turns remaining this month" << 0.0;
        // 5 / 1 would be 5, so the fraction is capped at 1. The reply has no turnsRemaining, and
        // the line then shows 0.
        QTest::newRow("over the limit is a full bar") << base + R"(,"turnsLimit":1})"
                                                      << "0 of 1 turns remaining this month" << 1.0;
        // The fraction comes from the turns used, 5 / 20000 = 0.00025, and not from the remaining
        // 1500. In the text only the limit is grouped; the remaining count is printed without a
        // comma.
        QTest::newRow("grouped limit") << base + R"(,"turnsLimit":20000,"turnsRemaining":1500})"
                                       << "1500 of 20,000 turns remaining this month" << 0.00025;
        QTest::newRow("no limit") << base + "}"
                                  << "No monthly turn limit" << 0.0;
        // The reply has no limit either, so the testing text takes precedence over "No monthly
        // turn limit".
        QTest::newRow("testing") << QByteArray(base).replace(R"("testingAccess":false)", R"("testingAccess":true)")
                + "}"
                                 << "Internal testing access" << 0.0;
    }
    void usageTexts()
    {
        QFETCH(QByteArray, body);
        QFETCH(double, fraction);
        const auto plan = AccountPlan::fromJson(body);
        QVERIFY2(plan, qPrintable(plan.error()));
        QTEST(BillingTexts::usageLine(*plan, QLocale(QLocale::English, QLocale::UnitedStates)), "line");
        QCOMPARE(BillingTexts::usageFraction(*plan), fraction);
    }

    void planDetails()
    {
        const AccountPlan::Plan plan{QStringLiteral("pro"), QStringLiteral("Operator"), 200, 20000, false};
        QCOMPARE(BillingTexts::planDetail(plan, QLocale(QLocale::English, QLocale::UnitedStates)),
                 QStringLiteral("$200/month · 20,000 turns"));
        // The second argument is the id of the current plan. It is compared with the plan's id,
        // pro, while the title for another plan uses the name, Operator.
        QCOMPARE(BillingTexts::upgradeButtonTitle(plan, QStringLiteral("pro")), QStringLiteral("Current plan"));
        QCOMPARE(BillingTexts::upgradeButtonTitle(plan, QStringLiteral("plus")), QStringLiteral("Upgrade to Operator"));
        QVERIFY(BillingTexts::showsAppStoreLink(QStringLiteral("combined")));
        QVERIFY(!BillingTexts::showsAppStoreLink(QStringLiteral("Apple")));
        AccountPlan::Service service;
        // This number is far beyond what a 64-bit integer can hold, so it has to be caught before
        // it is converted to a time. The line is then empty instead of showing an invalid date.
        service.resetsAt = 1.0e300;
        QVERIFY(BillingTexts::resetLine(service).isEmpty());
        service.resetsAt = 1767225600000.0;
        // Only the fixed beginning is compared; how the date after it is written stays open.
        QVERIFY(BillingTexts::resetLine(service).startsWith(QStringLiteral("Next budget reset: ")));
    }

    void walletTexts()
    {
        // The card carries nothing but a mode, so the texts below show what stands in for absent
        // details.
        const auto connection = AgentCardConnection::fromJson(
            R"({"ok":true,"connected":true,"wallet":{"email":"a@b.test","cards":[{"mode":"single USE"}]}})");
        QVERIFY2(connection, qPrintable(connection.error()));
        // The reference points into connection, which has to stay alive as long as card is used.
        const auto &card = connection->wallet->cards.first();
        QCOMPARE(BillingTexts::cardNumberText(card), QStringLiteral("•••• —"));
        // The words of the mode are capitalised one by one and the rest is lowercased, so "single
        // USE" becomes "Single Use". The part after the dot falls back to Unknown.
        QCOMPARE(BillingTexts::cardModeText(card), QStringLiteral("Single Use · Unknown"));
        // The wording is the same for one card as for several; only zero has a sentence of its
        // own.
        QCOMPARE(BillingTexts::cardCountText(1), QStringLiteral("1 cards in your wallet"));
        QCOMPARE(BillingTexts::cardCountText(0), QStringLiteral("No cards in your wallet yet."));
        QVERIFY(!AgentCardConnection::fromJson(R"({"ok":true,"wallet":{"cards":[{"last4":"1"}]}})"));
        // As with the status reply, a body without ok is refused, even though connected is
        // present.
        QVERIFY(!AgentCardConnection::fromJson(R"({"connected":true})"));
    }
};

// The test class is declared with Q_OBJECT in a .cpp file, so its generated moc code has to be
// included after the class; without it the meta-object is undefined and the test does not link.
KOV_TEST_MAIN(TestPaymentRules)
#include "tst_paymentrules.moc"
