/*
 * Answers payment, billing and wallet requests from account state held in memory. route picks the
 * area by path, refuses requests without a signed-in account, and hands the rest to a handler that
 * reads or changes the PaymentAccount found by account() and replies in JSON. Setup and wallet
 * connect only begin a change: completeOnboarding and markWalletConnected finish it, called
 * directly or by the timer that later() sets. Top-ups depend on that order, since they are refused
 * until the account is "ready".
 */
#include "paymentroutes.h"

#include "standinservice.h"

#include <QJsonDocument>
#include <QPointer>
#include <QTimer>

namespace Standin {

namespace {

PaymentRoutes::Reply json(int status, const QJsonObject &body)
{
    return {status, {{"Content-Type", "application/json"}}, QJsonDocument(body).toJson(QJsonDocument::Compact)};
}

// Errors carry "ok": false with a message. The billing replies have no "ok" on success, so for
// them the HTTP status is what tells the two apart.
PaymentRoutes::Reply failure(int status, const QString &error)
{
    return json(status, {{QStringLiteral("ok"), false}, {QStringLiteral("error"), error}});
}

// Gives nothing for malformed JSON and also for valid JSON of another kind, such as an array. An
// empty object {} does come back as a value, so callers still have to check the fields they need.
std::optional<QJsonObject> objectBody(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// Looks at types, not ranges. A missing key reads as an undefined value, which fails its type
// test, so each of these fields is required; extra keys pass and are stored and echoed with the
// rest.
bool isPolicy(const QJsonObject &policy)
{
    return policy.value(QStringLiteral("agentId")).isString()
        && policy.value(QStringLiteral("monthlyLimitCents")).isDouble()
        && policy.value(QStringLiteral("perPurchaseLimitCents")).isDouble()
        && policy.value(QStringLiteral("approvalThresholdCents")).isDouble()
        && policy.value(QStringLiteral("allowedCategories")).isArray()
        && policy.value(QStringLiteral("allowsAutomaticPurchases")).isBool()
        && policy.value(QStringLiteral("isPaused")).isBool();
}

// The two prefixes end in a slash because something must follow them. The wallet path has none,
// since the bare path is itself an endpoint.
const QString paymentsPrefix = QStringLiteral("/api/agent-payments/");
const QString billingPrefix = QStringLiteral("/api/billing/");
const QString walletPath = QStringLiteral("/api/wallet/agentcard");

} // namespace

// Amounts are in cents, so 50000 is a monthly limit of 500.00. Built anew on each call and not
// stored in the account: paymentStatus sends it while the saved policy is empty.
QJsonObject PaymentRoutes::defaultPolicy()
{
    return {{QStringLiteral("agentId"), QStringLiteral("main")},
            {QStringLiteral("monthlyLimitCents"), 50000},
            {QStringLiteral("perPurchaseLimitCents"), 10000},
            {QStringLiteral("approvalThresholdCents"), 5000},
            {QStringLiteral("allowedCategories"),
             QJsonArray{QStringLiteral("advertising"), QStringLiteral("software"), QStringLiteral("supplies")}},
            {QStringLiteral("allowsAutomaticPurchases"), false},
            {QStringLiteral("isPaused"), true}};
}

// Finds the account or creates it, so even a status request leaves an entry behind. The reference
// points into the hash and may not survive the insertion of another account; use it at once and
// look it up again later.
PaymentAccount &PaymentRoutes::account(const QString &email)
{
    const QString key = email.trimmed().toLower();
    auto it = m_accounts.find(key);
    if (it == m_accounts.end()) {
        PaymentAccount fresh;
        fresh.walletEmail = key;
        it = m_accounts.insert(key, fresh);
    }
    return *it;
}

// Makes the account ready from whatever state it is in; setup need not have run. The card digits
// appear in the payment status from here on.
void PaymentRoutes::completeOnboarding(const QString &email)
{
    PaymentAccount &state = account(email);
    state.setupState = QStringLiteral("ready");
    state.cardLast4 = QStringLiteral("4242");
}

// Replaces the card list rather than adding to it, so a second call gives the same two cards. The
// second card has only a mode, so readers of the list can't count on "last4" or "status".
void PaymentRoutes::markWalletConnected(const QString &email)
{
    PaymentAccount &state = account(email);
    state.walletConnected = true;
    state.walletCards = QJsonArray{
        QJsonObject{{QStringLiteral("last4"), QStringLiteral("1881")},
                    {QStringLiteral("status"), QStringLiteral("active")},
                    {QStringLiteral("mode"), QStringLiteral("single use")}},
        QJsonObject{{QStringLiteral("mode"), QStringLiteral("RECURRING")}},
    };
}

// With a delay of zero, the default, the action is dropped rather than run at once, and the
// account waits for a direct call. Otherwise it runs from the event loop, after the current
// handler has returned.
void PaymentRoutes::later(const std::function<void()> &action)
{
    if (m_confirmationDelay.count() <= 0)
        return;
    QPointer<PaymentRoutes> self(this);
    // Passing this as the timer's context cancels the call when the object is destroyed; the
    // QPointer check guards the same case, as the actions use this object.
    QTimer::singleShot(m_confirmationDelay, this, [self, action] {
        if (self)
            action();
    });
}

// No value means the path belongs to another set of routes. Once the path matches, an answer is
// certain: 401 without an account, even for an unknown action, and 404 for an unknown action or a
// wrong method.
std::optional<PaymentRoutes::Reply> PaymentRoutes::route(const RecordedRequest &request, const QString &accountEmail)
{
    const QString &path = request.path;
    const bool payments = path.startsWith(paymentsPrefix);
    const bool billing = path.startsWith(billingPrefix);
    // Requires the exact path or a slash after it, so a longer name that merely starts the same
    // way is not taken for the wallet.
    const bool walletRoute = path == walletPath || path.startsWith(walletPath + QLatin1Char('/'));
    if (!payments && !billing && !walletRoute)
        return std::nullopt;
    if (accountEmail.isEmpty())
        return failure(401, QStringLiteral("Sign in to continue."));
    const QByteArray &method = request.method;

    if (payments) {
        // What follows the prefix is compared whole: "topups" matches, "topups/" ends in the 404
        // below.
        const QString action = path.mid(paymentsPrefix.size());
        if (action == QLatin1String("status") && method == "GET")
            return paymentStatus(accountEmail);
        if (action == QLatin1String("setup") && method == "POST")
            return setup(accountEmail);
        if (action == QLatin1String("policy") && method == "PUT")
            return savePolicy(accountEmail, request.body);
        if (action == QLatin1String("topups") && method == "POST")
            return topup(accountEmail, request.body);
        return failure(404, QStringLiteral("Not found."));
    }
    if (billing) {
        const QString action = path.mid(billingPrefix.size());
        if (action == QLatin1String("status") && method == "GET")
            return billingStatus(accountEmail);
        if (action == QLatin1String("checkout") && method == "POST") {
            const auto body = objectBody(request.body);
            // A broken body, a missing plan and a plan that isn't a string all become an empty
            // string and are refused together with "free". Other values are appended to the link,
            // so "plus" ends it in "standin-plus". The account's plan is left as it was.
            const QString plan = body ? body->value(QStringLiteral("plan")).toString() : QString();
            if (plan.isEmpty() || plan == QLatin1String("free"))
                return failure(400, QStringLiteral("Choose a paid plan."));
            return json(200,
                        {{QStringLiteral("url"), QStringLiteral("https://checkout.stripe.com/c/pay/standin-") + plan}});
        }
        if (action == QLatin1String("portal") && method == "POST")
            return json(200, {{QStringLiteral("url"), QStringLiteral("https://billing.stripe.com/p/session/standin")}});
        return failure(404, QStringLiteral("Not found."));
    }
    // Unlike the actions above, this one keeps its leading slash, and it is empty for the bare
    // path.
    const QString action = path.mid(walletPath.size());
    if (action.isEmpty() && method == "GET")
        return wallet(accountEmail);
    if (action == QLatin1String("/connect") && method == "POST") {
        if (!account(accountEmail).walletConfigured)
            return failure(503, QStringLiteral("Agentcard is not configured."));
        // The email is captured by value because the timer fires after this request is gone, and
        // the account is looked up again then. The reply says "connected": false; a client learns
        // of the connection by asking for the wallet again.
        later([this, accountEmail] { markWalletConnected(accountEmail); });
        return json(200,
                    {{QStringLiteral("ok"), true},
                     {QStringLiteral("configured"), true},
                     {QStringLiteral("connected"), false},
                     {QStringLiteral("redirectUrl"), m_walletLink}});
    }
    // Refresh changes nothing and answers just as GET does.
    if (action == QLatin1String("/refresh") && method == "POST")
        return wallet(accountEmail);
    return failure(404, QStringLiteral("Not found."));
}

PaymentRoutes::Reply PaymentRoutes::paymentStatus(const QString &email)
{
    // Checked before the lookup, so the unavailable mode covers every account without creating
    // one.
    if (m_paymentsUnavailable)
        return failure(404, QStringLiteral("Agent Payment is not enabled."));
    const PaymentAccount &state = account(email);
    QJsonArray topups;
    // Newest first, as topup prepends. The idempotency key is left out of what the client sees.
    for (const auto &t : state.topups)
        topups.append(QJsonObject{{QStringLiteral("amountCents"), t.amountCents},
                                  {QStringLiteral("status"), t.status},
                                  {QStringLiteral("createdAt"), t.createdAt}});
    QJsonObject snapshot{{QStringLiteral("provider"), QStringLiteral("stripe_issuing")},
                         {QStringLiteral("setupState"), state.setupState},
                         {QStringLiteral("availableBalanceCents"), state.availableBalanceCents},
                         {QStringLiteral("pendingBalanceCents"), state.pendingBalanceCents},
                         {QStringLiteral("currency"), QStringLiteral("usd")},
                         {QStringLiteral("policy"), state.policy.isEmpty() ? defaultPolicy() : state.policy},
                         {QStringLiteral("recentTopups"), topups},
                         {QStringLiteral("missingConfiguration"), QJsonArray()}};
    // The key is absent, not null, until onboarding has set a card.
    if (state.cardLast4)
        snapshot.insert(QStringLiteral("cardLast4"), *state.cardLast4);
    return json(200, {{QStringLiteral("ok"), true}, {QStringLiteral("state"), snapshot}});
}

// A ready account gets its state back without a link. From the other allowed states each call
// gives the link again, so a client can restart onboarding it left halfway.
PaymentRoutes::Reply PaymentRoutes::setup(const QString &email)
{
    PaymentAccount &state = account(email);
    // Two switches lead here: the mode for all accounts and the state of this one.
    if (m_paymentsUnavailable || state.setupState == QLatin1String("unavailable"))
        return failure(409, QStringLiteral("Stripe Issuing is not enabled here."));
    if (state.setupState == QLatin1String("ready"))
        return json(200, {{QStringLiteral("ok"), true}, {QStringLiteral("setupState"), state.setupState}});
    state.setupState = QStringLiteral("onboarding_required");
    // later() doesn't run the action within this call, so the reply below still reports
    // "onboarding_required".
    later([this, email] { completeOnboarding(email); });
    return json(200,
                {{QStringLiteral("ok"), true},
                 {QStringLiteral("setupState"), state.setupState},
                 {QStringLiteral("url"), m_onboardingLink}});
}

PaymentRoutes::Reply PaymentRoutes::savePolicy(const QString &email, const QByteArray &body)
{
    const auto object = objectBody(body);
    // The policy sits under its own "policy" key. If that is missing or not an object, this is an
    // empty object, which isPolicy refuses.
    const QJsonObject policy = object ? object->value(QStringLiteral("policy")).toObject() : QJsonObject();
    if (!isPolicy(policy))
        return failure(400, QStringLiteral("The policy is incomplete."));
    PaymentAccount &state = account(email);
    // Replaces the whole policy, with no merging of old fields. The version rises even when
    // nothing differs: the first save answers 1, the same policy again 2. A refused policy changes
    // neither.
    state.policy = policy;
    ++state.policyVersion;
    return json(200,
                {{QStringLiteral("ok"), true},
                 {QStringLiteral("policy"), policy},
                 {QStringLiteral("version"), state.policyVersion}});
}

PaymentRoutes::Reply PaymentRoutes::topup(const QString &email, const QByteArray &body)
{
    const auto object = objectBody(body);
    if (!object || !object->value(QStringLiteral("amountCents")).isDouble()
        || object->value(QStringLiteral("idempotencyKey")).toString().isEmpty())
        return failure(400, QStringLiteral("The top-up is incomplete."));
    // Cut to whole cents before any comparison, so 2500.9 counts as 2500.
    const qint64 amount = qint64(object->value(QStringLiteral("amountCents")).toDouble());
    const QString key = object->value(QStringLiteral("idempotencyKey")).toString();
    PaymentAccount &state = account(email);
    // Comes before the key lookup, so a repeated key is refused too while the account isn't ready.
    if (state.setupState != QLatin1String("ready"))
        return failure(409, QStringLiteral("Finish Stripe onboarding first."));
    // New and repeated top-ups share this form, so the client can't tell a replay from a first
    // success.
    const auto reply = [](const PaymentAccount::Topup &t) {
        return json(200,
                    {{QStringLiteral("ok"), true},
                     {QStringLiteral("topup"),
                      QJsonObject{{QStringLiteral("amountCents"), t.amountCents},
                                  {QStringLiteral("currency"), QStringLiteral("usd")},
                                  {QStringLiteral("status"), t.status}}}});
    };
    // The lookup must precede any change, or a retry would count the money twice. After key "a"
    // with 2500, "a" with 2500 returns the first top-up and pending stays 2500; "a" with 3000 gets
    // 409. Keys are compared within one account.
    for (const auto &existing : state.topups) {
        if (existing.idempotencyKey == key) {
            if (existing.amountCents != amount)
                return failure(409, QStringLiteral("This top-up key was already used for another amount."));
            return reply(existing);
        }
    }
    // In cents: 999 is refused, 1000 accepted. A refused amount is not recorded, so its key can be
    // used again.
    if (amount < 1000)
        return failure(400, QStringLiteral("Top-ups start at $10."));
    // The clock is a counter shared by all accounts and moved by one per top-up, so creation times
    // are distinct, in order and independent of the real time.
    PaymentAccount::Topup fresh{key, amount, QStringLiteral("pending"), ++m_clock};
    state.topups.prepend(fresh);
    // Only the pending balance grows; the available one stays as it was.
    state.pendingBalanceCents += amount;
    return reply(fresh);
}

PaymentRoutes::Reply PaymentRoutes::billingStatus(const QString &email)
{
    const PaymentAccount &state = account(email);
    // Id and display name differ: "plus" is shown as "Starter". Checkout works with the id.
    const auto plan = [](const char *id, const char *name, int price, int turns) {
        return QJsonObject{{QStringLiteral("id"), QString::fromLatin1(id)},
                           {QStringLiteral("name"), QString::fromLatin1(name)},
                           {QStringLiteral("monthlyPrice"), price},
                           {QStringLiteral("turns"), turns},
                           {QStringLiteral("available"), true}};
    };
    QJsonObject body{{QStringLiteral("plan"), state.plan},
                     {QStringLiteral("planSource"), state.planSource},
                     {QStringLiteral("turnsUsed"), state.turnsUsed},
                     {QStringLiteral("testingAccess"), false},
                     {QStringLiteral("billingPortalAvailable"), true},
                     {QStringLiteral("purchasesEnabled"), true},
                     {QStringLiteral("plans"),
                      QJsonArray{plan("free", "Free", 0, 20), plan("plus", "Starter", 20, 2000),
                                 plan("pro", "Operator", 200, 20000), plan("business", "Managed", 1500, 200000)}}};
    // Without a limit both keys are left out. With the defaults, 20 allowed and 12 used leave 8;
    // 25 used would give 0 rather than -5.
    if (state.turnsLimit) {
        body.insert(QStringLiteral("turnsLimit"), *state.turnsLimit);
        body.insert(QStringLiteral("turnsRemaining"), std::max<qint64>(0, *state.turnsLimit - state.turnsUsed));
    }
    QJsonObject service{{QStringLiteral("available"), state.serviceAvailable}};
    if (state.serviceMessage)
        service.insert(QStringLiteral("message"), *state.serviceMessage);
    body.insert(QStringLiteral("service"), service);
    return json(200, body);
}

// The "wallet" object is present only when connected, so clients must test "connected" before
// reading cards.
PaymentRoutes::Reply PaymentRoutes::wallet(const QString &email)
{
    const PaymentAccount &state = account(email);
    QJsonObject body{{QStringLiteral("ok"), true},
                     {QStringLiteral("configured"), state.walletConfigured},
                     {QStringLiteral("connected"), state.walletConnected}};
    if (state.walletConnected)
        body.insert(QStringLiteral("wallet"),
                    QJsonObject{{QStringLiteral("email"), state.walletEmail},
                                {QStringLiteral("plan"), QStringLiteral("starter")},
                                {QStringLiteral("cards"), state.walletCards}});
    return json(200, body);
}

} // namespace Standin
