/*
 * Converts agent payment data between JSON and typed values, and holds the defaults, limits and
 * checks of a spending policy. A reply arrives as bytes: an envelope decoder opens the body and
 * hands nested objects to the account, policy or top-up decoder, which reads its keys through a
 * reader and passes the filled value to finish. Request bodies go the other way through ordered
 * objects, so their keys keep the order of insertion. Two static tables tie the enum values to
 * their raw text for both directions. Amounts are integer cents, which the formatter at the end
 * rounds to whole dollars for display.
 */
#include "agentpaymentmodels.h"

#include "foundation/rawenum.h"

#include <QJsonArray>
#include <QUrl>

#include <limits>

// ---- Categories and setup states ---------------------------------------------------------

namespace {

// A category's wire text and its two display strings sit in one row, so a new enumerator needs a
// row here before label() and symbol() have anything to find.
struct CategoryRow
{
    AgentPaymentCategory::Value value;
    const char *raw;
    const char *label;
    const char *symbol;
};

// The raw strings are what a policy's allowedCategories carries, so renaming one changes the JSON
// format. Label and symbol are not written to JSON and can change without touching it.
constexpr CategoryRow kCategories[] = {
    {AgentPaymentCategory::Advertising, "advertising", "Advertising", "megaphone.fill"},
    {AgentPaymentCategory::Software, "software", "Software", "app.badge.fill"},
    {AgentPaymentCategory::Supplies, "supplies", "Supplies", "shippingbox.fill"},
    {AgentPaymentCategory::Travel, "travel", "Travel", "airplane"},
    {AgentPaymentCategory::Services, "services", "Services", "person.crop.circle.badge.checkmark"},
};

// These rows need no label, because the screen gets its wording for a setup state from
// PaymentRules. The raw strings are matched on reading and written back by the account snapshot.
constexpr RawEnum::Row<AgentPaymentSetupState::Value> kSetupStates[] = {
    {AgentPaymentSetupState::Unavailable, "unavailable"},
    {AgentPaymentSetupState::SetupRequired, "setup_required"},
    {AgentPaymentSetupState::OnboardingRequired, "onboarding_required"},
    {AgentPaymentSetupState::Ready, "ready"},
};

} // namespace

RawEnum::Lookups<AgentPaymentCategory::Value> AgentPaymentCategory::rawLookups()
{
    // The table goes in as a template argument, so it has to be an object with static storage; an
    // ordinary local array would not compile.
    return RawEnum::lookupsOf<kCategories>();
}
QString AgentPaymentCategory::label() const
{
    return QString::fromUtf8(RawEnum::rowOf(kCategories, value()).label);
}
QString AgentPaymentCategory::symbol() const
{
    return QString::fromUtf8(RawEnum::rowOf(kCategories, value()).symbol);
}

// Goes through insert, so a category listed twice sets the same bit twice. Advertising and
// Supplies, for example, give bits 1 and 4, which is 5.
AgentPaymentCategories::AgentPaymentCategories(std::initializer_list<AgentPaymentCategory::Value> values)
{
    for (const auto value : values)
        insert(value);
}

QList<AgentPaymentCategory> AgentPaymentCategories::values() const
{
    QList<AgentPaymentCategory> out;
    // Walks the cases and tests each one, so the result follows case order and not insertion
    // order: Travel added before Software still comes out as Software, Travel. An empty set gives
    // an empty list.
    for (const AgentPaymentCategory category : AgentPaymentCategory::allCases()) {
        if (contains(category))
            out.append(category);
    }
    return out;
}

RawEnum::Lookups<AgentPaymentSetupState::Value> AgentPaymentSetupState::rawLookups()
{
    return RawEnum::lookupsOf<kSetupStates>();
}

// ---- Policy ------------------------------------------------------------------------------

AgentPaymentPolicy AgentPaymentPolicy::draftDefault()
{
    // The values have to pass validationIssues together: the threshold of 5000 lies within the
    // per-purchase 10000, which lies within the monthly 50000, and both an agent and some
    // categories are set. Change one and check it against the others.
    AgentPaymentPolicy policy;
    policy.agentID = QStringLiteral("main");
    policy.monthlyLimitCents = 50000;
    policy.perPurchaseLimitCents = 10000;
    policy.approvalThresholdCents = 5000;
    policy.allowedCategories
        = {AgentPaymentCategory::Advertising, AgentPaymentCategory::Software, AgentPaymentCategory::Supplies};
    policy.allowsAutomaticPurchases = false;
    policy.isPaused = true;
    return policy;
}

// Shared by the three whole-dollar setters, so they clamp alike: -5 is stored as 0 and 250 as
// 25000.
qint64 AgentPaymentPolicy::dollarsToCents(qint64 dollars)
{
    // A dollar figure large enough to overflow in cents is held at the largest whole-dollar amount.
    constexpr qint64 most = std::numeric_limits<qint64>::max() / 100;
    // The clamp has to come before the multiplication, because signed overflow is undefined. The
    // cap is 92233720368547758 dollars, and 9223372036854775800 cents still fits. The type on
    // std::max is spelled out because the literal 0 is an int and deduction would fail.
    return std::min(std::max<qint64>(0, dollars), most) * 100;
}

QStringList AgentPaymentPolicy::validationIssues() const
{
    // The checks do not stop at the first problem. A default-constructed policy gets four
    // messages: agent, monthly limit, per-purchase limit and categories. The order matters, since
    // the screen shows only the first entry.
    QStringList issues;
    if (agentID.trimmed().isEmpty())
        issues << QStringLiteral("Choose an agent for this budget.");
    if (monthlyLimitCents < 1)
        issues << QStringLiteral("Monthly limit must be greater than zero.");
    if (perPurchaseLimitCents < 1)
        issues << QStringLiteral("Per-purchase limit must be greater than zero.");
    // Equal limits are allowed, so one purchase may use up the whole month.
    if (monthlyLimitCents < perPurchaseLimitCents)
        issues << QStringLiteral("Per-purchase limit cannot exceed the monthly limit.");
    // Both ends are allowed, and the check applies even while automatic purchases are off.
    // Lowering the per-purchase limit from 10000 to 4000 under a threshold of 5000 therefore
    // raises this issue.
    if (approvalThresholdCents < 0 || approvalThresholdCents > perPurchaseLimitCents)
        issues << QStringLiteral("Approval threshold must be between zero and the per-purchase limit.");
    if (allowedCategories.isEmpty())
        issues << QStringLiteral("Allow at least one purchase category.");
    return issues;
}

Json::Decoded<AgentPaymentPolicy> AgentPaymentPolicy::fromJson(const QJsonValue &value)
{
    // Decoding checks keys and category names only. A policy whose limits contradict each other
    // still decodes, and validationIssues is what reports it.
    Json::Reader r(value, QStringLiteral("policy"));
    AgentPaymentPolicy policy;
    policy.agentID = r.string(QStringLiteral("agentId"));
    policy.monthlyLimitCents = r.integer(QStringLiteral("monthlyLimitCents"));
    policy.perPurchaseLimitCents = r.integer(QStringLiteral("perPurchaseLimitCents"));
    policy.approvalThresholdCents = r.integer(QStringLiteral("approvalThresholdCents"));
    const QStringList categories = r.stringList(QStringLiteral("allowedCategories"));
    for (const QString &raw : categories) {
        // An unknown name is reported as a failure, because skipping it would show a policy with
        // fewer categories than were sent. A repeated name only sets its bit again.
        if (const auto category = AgentPaymentCategory::fromRaw(raw))
            policy.allowedCategories.insert(*category);
        else
            r.fail(QStringLiteral("unknown value \"%1\" for key \"allowedCategories\"").arg(raw));
    }
    policy.allowsAutomaticPurchases = r.boolean(QStringLiteral("allowsAutomaticPurchases"));
    policy.isPaused = r.boolean(QStringLiteral("isPaused"));
    return r.finish(policy);
}

Json::OrderedObject AgentPaymentPolicy::toJson() const
{
    Json::OrderedArray categories;
    // Going through values() makes equal policies write the same array, whatever order their
    // categories were added in.
    for (const AgentPaymentCategory category : allowedCategories.values())
        categories.append(category.raw());
    Json::OrderedObject out;
    out.insert(QStringLiteral("agentId"), agentID)
        .insert(QStringLiteral("monthlyLimitCents"), monthlyLimitCents)
        .insert(QStringLiteral("perPurchaseLimitCents"), perPurchaseLimitCents)
        .insert(QStringLiteral("approvalThresholdCents"), approvalThresholdCents)
        .insert(QStringLiteral("allowedCategories"), categories)
        .insert(QStringLiteral("allowsAutomaticPurchases"), allowsAutomaticPurchases)
        .insert(QStringLiteral("isPaused"), isPaused);
    return out;
}

// ---- Snapshots ---------------------------------------------------------------------------

QString AgentPaymentTopupSnapshot::id() const
{
    // A creation time of 1700000000, 2500 cents and status "pending" give
    // "1700000000-2500-pending". The id changes with the status, and top-ups equal in all three
    // fields share one. The status is filled in last so that a percent sequence in it cannot be
    // taken for a place marker.
    return QStringLiteral("%1-%2-%3").arg(createdAt).arg(amountCents).arg(status);
}

Json::Decoded<AgentPaymentTopupSnapshot> AgentPaymentTopupSnapshot::fromJson(const QJsonValue &value)
{
    Json::Reader r(value, QStringLiteral("topup"));
    AgentPaymentTopupSnapshot topup;
    topup.amountCents = r.integer(QStringLiteral("amountCents"));
    topup.status = r.string(QStringLiteral("status"));
    topup.expectedAvailabilityAt = r.optionalInteger(QStringLiteral("expectedAvailabilityAt"));
    topup.createdAt = r.integer(QStringLiteral("createdAt"));
    return r.finish(topup);
}

Json::OrderedObject AgentPaymentTopupSnapshot::toJson() const
{
    Json::OrderedObject out;
    out.insert(QStringLiteral("amountCents"), amountCents).insert(QStringLiteral("status"), status);
    // Written between status and createdAt, so the output keeps field order whether or not the
    // time is set.
    out.insertIfPresent(QStringLiteral("expectedAvailabilityAt"), expectedAvailabilityAt);
    out.insert(QStringLiteral("createdAt"), createdAt);
    return out;
}

AgentPaymentAccountSnapshot AgentPaymentAccountSnapshot::unavailable()
{
    // Balances, card and lists keep their empty defaults. The policy is filled in because a
    // default-constructed one has zero limits and no agent, which validationIssues would report.
    AgentPaymentAccountSnapshot snapshot;
    snapshot.provider = QStringLiteral("stripe_issuing");
    snapshot.setupState = AgentPaymentSetupState::Unavailable;
    snapshot.currency = QStringLiteral("usd");
    snapshot.policy = AgentPaymentPolicy::draftDefault();
    return snapshot;
}

Json::Decoded<AgentPaymentAccountSnapshot> AgentPaymentAccountSnapshot::fromJson(const QJsonValue &value)
{
    Json::Reader r(value, QStringLiteral("state"));
    AgentPaymentAccountSnapshot s;
    s.provider = r.string(QStringLiteral("provider"));
    // The enumeration read below takes a fallback, so absence is reported here explicitly; a reply
    // without the key must not pass for one that says Unavailable.
    if (!r.has(QStringLiteral("setupState")))
        r.fail(QStringLiteral("missing key \"setupState\""));
    s.setupState = r.enumeration<AgentPaymentSetupState>(QStringLiteral("setupState"), &AgentPaymentSetupState::fromRaw,
                                                         AgentPaymentSetupState::Unavailable);
    s.availableBalanceCents = r.integer(QStringLiteral("availableBalanceCents"));
    s.pendingBalanceCents = r.integer(QStringLiteral("pendingBalanceCents"));
    s.currency = r.string(QStringLiteral("currency"));
    // The test guards the dereference: when no policy comes back, the snapshot keeps its
    // default-constructed one.
    if (auto policy = r.record<AgentPaymentPolicy>(QStringLiteral("policy"), &AgentPaymentPolicy::fromJson, true))
        s.policy = *policy;
    s.cardLast4 = r.optionalString(QStringLiteral("cardLast4"));
    // The returned list serves this loop only, so each top-up is moved out of it.
    for (auto &topup : r.records<AgentPaymentTopupSnapshot>(QStringLiteral("recentTopups"),
                                                            &AgentPaymentTopupSnapshot::fromJson, true))
        s.recentTopups.append(std::move(topup));
    s.missingConfiguration = r.stringList(QStringLiteral("missingConfiguration"));
    return r.finish(s);
}

Json::OrderedObject AgentPaymentAccountSnapshot::toJson() const
{
    Json::OrderedArray topups;
    for (const auto &topup : recentTopups)
        topups.append(topup.toJson());
    Json::OrderedArray missing;
    for (const QString &item : missingConfiguration)
        missing.append(item);
    Json::OrderedObject out;
    out.insert(QStringLiteral("provider"), provider)
        .insert(QStringLiteral("setupState"), setupState.raw())
        .insert(QStringLiteral("availableBalanceCents"), availableBalanceCents)
        .insert(QStringLiteral("pendingBalanceCents"), pendingBalanceCents)
        .insert(QStringLiteral("currency"), currency)
        .insert(QStringLiteral("policy"), policy.toJson());
    // The chain is broken here so that cardLast4, when set, lands between policy and recentTopups.
    out.insertIfPresent(QStringLiteral("cardLast4"), cardLast4);
    out.insert(QStringLiteral("recentTopups"), topups).insert(QStringLiteral("missingConfiguration"), missing);
    return out;
}

// ---- Envelopes ---------------------------------------------------------------------------

Json::Decoded<AgentPaymentStatusEnvelope> AgentPaymentStatusEnvelope::fromJson(const QByteArray &body)
{
    // The three fields are read independently and nothing ties them together, so a caller must
    // test state itself and not infer it from ok.
    return Json::decodeObject<AgentPaymentStatusEnvelope>(body, [](Json::Reader &r, AgentPaymentStatusEnvelope &e) {
        e.ok = r.boolean(QStringLiteral("ok"));
        e.state = r.record<AgentPaymentAccountSnapshot>(QStringLiteral("state"), &AgentPaymentAccountSnapshot::fromJson,
                                                        false);
        e.error = r.optionalString(QStringLiteral("error"));
    });
}

Json::Decoded<AgentPaymentSetupEnvelope> AgentPaymentSetupEnvelope::fromJson(const QByteArray &body)
{
    return Json::decodeObject<AgentPaymentSetupEnvelope>(body, [](Json::Reader &r, AgentPaymentSetupEnvelope &e) {
        e.ok = r.boolean(QStringLiteral("ok"));
        // Unlike in the account snapshot, the key may be absent here. The guard leaves the field
        // unset, which keeps "not sent" distinct from Unavailable.
        if (r.has(QStringLiteral("setupState")))
            e.setupState = r.enumeration<AgentPaymentSetupState>(
                QStringLiteral("setupState"), &AgentPaymentSetupState::fromRaw, AgentPaymentSetupState::Unavailable);
        e.url = r.optionalString(QStringLiteral("url"));
        // Strict mode refuses malformed text that QUrl's default tolerant mode would try to
        // repair.
        if (e.url && !QUrl(*e.url, QUrl::StrictMode).isValid())
            r.fail(QStringLiteral("key \"url\" is not a URL"));
        e.error = r.optionalString(QStringLiteral("error"));
    });
}

Json::Decoded<AgentPaymentPolicyEnvelope> AgentPaymentPolicyEnvelope::fromJson(const QByteArray &body)
{
    return Json::decodeObject<AgentPaymentPolicyEnvelope>(body, [](Json::Reader &r, AgentPaymentPolicyEnvelope &e) {
        e.ok = r.boolean(QStringLiteral("ok"));
        // Uses the same decoder as the policy inside an account snapshot, so both replies accept
        // the same keys and category names.
        e.policy = r.record<AgentPaymentPolicy>(QStringLiteral("policy"), &AgentPaymentPolicy::fromJson, false);
        e.version = r.optionalInteger(QStringLiteral("version"));
        e.error = r.optionalString(QStringLiteral("error"));
    });
}

Json::Decoded<AgentPaymentTopupEnvelope::Topup> AgentPaymentTopupEnvelope::Topup::fromJson(const QJsonValue &value)
{
    // Close to a recent top-up but a different shape: this one has a currency and no createdAt, so
    // the two decoders cannot replace each other.
    Json::Reader r(value, QStringLiteral("topup"));
    Topup t;
    t.amountCents = r.integer(QStringLiteral("amountCents"));
    t.currency = r.string(QStringLiteral("currency"));
    t.status = r.string(QStringLiteral("status"));
    t.expectedAvailabilityAt = r.optionalInteger(QStringLiteral("expectedAvailabilityAt"));
    return r.finish(t);
}

Json::Decoded<AgentPaymentTopupEnvelope> AgentPaymentTopupEnvelope::fromJson(const QByteArray &body)
{
    return Json::decodeObject<AgentPaymentTopupEnvelope>(body, [](Json::Reader &r, AgentPaymentTopupEnvelope &e) {
        e.ok = r.boolean(QStringLiteral("ok"));
        e.topup = r.record<Topup>(QStringLiteral("topup"), &Topup::fromJson, false);
        e.error = r.optionalString(QStringLiteral("error"));
    });
}

QByteArray AgentPaymentRequests::policyBody(const AgentPaymentPolicy &policy)
{
    return Json::OrderedObject().insert(QStringLiteral("policy"), policy.toJson()).toJson();
}

// An idempotency key lets a server recognise a repeated request, so a caller retrying the same
// top-up has to pass the same key again. None is made here, and the amount is written as given.
QByteArray AgentPaymentRequests::topupBody(qint64 amountCents, const QString &idempotencyKey)
{
    return Json::OrderedObject()
        .insert(QStringLiteral("amountCents"), amountCents)
        .insert(QStringLiteral("idempotencyKey"), idempotencyKey)
        .toJson();
}

// ---- Money -------------------------------------------------------------------------------

QString AgentPaymentMoney::usd(qint64 cents, const QLocale &locale)
{
    // Integer rounding, half away from zero: a double would lose cents on large amounts.
    qint64 dollars = cents / 100;
    const qint64 remainder = cents % 100;
    // Division truncates toward zero and the remainder takes the sign of cents, so each sign needs
    // its own branch: 1250 gives 12 and 50, hence 13; -1250 gives -12 and -50, hence -13; 1249
    // stays at 12.
    if (remainder >= 50)
        ++dollars;
    else if (remainder <= -50)
        --dollars;
    // The C locale is no choice of locale at all (LANG unset): it has no currency format of
    // its own and would write "500US$", so it reads as US English.
    const QLocale format = locale.language() == QLocale::C ? QLocale(QLocale::English, QLocale::UnitedStates) : locale;
    // Compares the ISO code and not the symbol, because other currencies also use "$". A Canadian
    // locale therefore gets "US$".
    const bool localeUsesDollars = format.currencySymbol(QLocale::CurrencyIsoCode) == QLatin1String("USD");
    const QString symbol = localeUsesDollars ? format.currencySymbol(QLocale::CurrencySymbol) : QStringLiteral("US$");
    // The integer overload writes no decimal places, while the locale still decides grouping and
    // where the symbol goes.
    return format.toCurrencyString(qlonglong(dollars), symbol);
}
