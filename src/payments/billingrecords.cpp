/*
 * Turns the billing and wallet replies into typed records and words those records for display. A
 * reply body enters through a fromJson that fills one record field by field, and nested objects
 * and lists are decoded by the fromJson handed to record or records. Optional fields stay optional
 * through decoding, so the text functions below choose what an absent value looks like. Those
 * functions keep no state and work only from their arguments, with the locale passed in wherever
 * numbers are grouped or dates are written.
 */
#include "billingrecords.h"

#include "foundation/text.h"

#include <cmath>

Json::Decoded<AccountPlan::Service> AccountPlan::Service::fromJson(const QJsonValue &value)
{
    Json::Reader r(value, QStringLiteral("service"));
    Service s;
    s.available = r.boolean(QStringLiteral("available"));
    s.message = r.optionalString(QStringLiteral("message"));
    s.resetsAt = r.optionalNumber(QStringLiteral("resetsAt"));
    // finish makes the decoded result from the reader and the filled record, so it comes after the
    // last field is read.
    return r.finish(s);
}

Json::Decoded<AccountPlan::Plan> AccountPlan::Plan::fromJson(const QJsonValue &value)
{
    Json::Reader r(value, QStringLiteral("plan"));
    Plan p;
    p.id = r.string(QStringLiteral("id"));
    p.name = r.string(QStringLiteral("name"));
    p.monthlyPrice = r.integer(QStringLiteral("monthlyPrice"));
    p.turns = r.integer(QStringLiteral("turns"));
    p.available = r.boolean(QStringLiteral("available"));
    return r.finish(p);
}

Json::Decoded<AccountPlan> AccountPlan::fromJson(const QByteArray &body)
{
    return Json::decodeObject<AccountPlan>(body, [](Json::Reader &r, AccountPlan &a) {
        a.service = r.record<Service>(QStringLiteral("service"), &Service::fromJson, false);
        a.plan = r.string(QStringLiteral("plan"));
        a.planSource = r.string(QStringLiteral("planSource"));
        a.turnsUsed = r.integer(QStringLiteral("turnsUsed"));
        // An absent limit means no limit to usageLine and usageFraction, while 0 is a real limit.
        // A default of 0 here would merge the two cases.
        a.turnsLimit = r.optionalInteger(QStringLiteral("turnsLimit"));
        a.turnsRemaining = r.optionalInteger(QStringLiteral("turnsRemaining"));
        a.testingAccess = r.boolean(QStringLiteral("testingAccess"));
        a.billingPortalAvailable = r.boolean(QStringLiteral("billingPortalAvailable"));
        a.purchasesEnabled = r.boolean(QStringLiteral("purchasesEnabled"));
        for (auto &plan : r.records<Plan>(QStringLiteral("plans"), &Plan::fromJson, true))
            a.plans.append(std::move(plan));
    });
}

Json::Decoded<BillingDestination> BillingDestination::fromJson(const QByteArray &body)
{
    return Json::decodeObject<BillingDestination>(body, [](Json::Reader &r, BillingDestination &d) {
        // Either field may be absent. UsagePlanSettings::request opens url only on status 200 and
        // otherwise falls back to error.
        d.url = r.optionalString(QStringLiteral("url"));
        d.error = r.optionalString(QStringLiteral("error"));
    });
}

Json::Decoded<AgentCardConnection::Card> AgentCardConnection::Card::fromJson(const QJsonValue &value)
{
    Json::Reader r(value, QStringLiteral("card"));
    Card c;
    c.last4 = r.optionalString(QStringLiteral("last4"));
    c.status = r.optionalString(QStringLiteral("status"));
    c.mode = r.string(QStringLiteral("mode"));
    return r.finish(c);
}

Json::Decoded<AgentCardConnection::Wallet> AgentCardConnection::Wallet::fromJson(const QJsonValue &value)
{
    Json::Reader r(value, QStringLiteral("wallet"));
    Wallet w;
    w.email = r.optionalString(QStringLiteral("email"));
    w.plan = r.optionalString(QStringLiteral("plan"));
    for (auto &card : r.records<Card>(QStringLiteral("cards"), &Card::fromJson, true))
        w.cards.append(std::move(card));
    return r.finish(w);
}

Json::Decoded<AgentCardConnection> AgentCardConnection::fromJson(const QByteArray &body)
{
    return Json::decodeObject<AgentCardConnection>(body, [](Json::Reader &r, AgentCardConnection &c) {
        c.ok = r.boolean(QStringLiteral("ok"));
        c.configured = r.optionalBool(QStringLiteral("configured"));
        c.connected = r.optionalBool(QStringLiteral("connected"));
        c.wallet = r.record<Wallet>(QStringLiteral("wallet"), &Wallet::fromJson, false);
        c.redirectUrl = r.optionalString(QStringLiteral("redirectUrl"));
        c.error = r.optionalString(QStringLiteral("error"));
    });
}

namespace BillingTexts {

QString usageLine(const AccountPlan &plan, const QLocale &locale)
{
    if (!plan.turnsLimit)
        return plan.testingAccess ? QStringLiteral("Internal testing access") : QStringLiteral("No monthly turn limit");
    // The two-argument arg() fills both places in one pass, so the first text is never searched
    // for "%2". An absent remaining count reads as 0. In a US English locale, 1200 left of 1500
    // gives "1200 of 1,500 turns remaining this month", as only the limit is grouped.
    return QStringLiteral("%1 of %2 turns remaining this month")
        .arg(QString::number(plan.turnsRemaining.value_or(0)), locale.toString(qlonglong(*plan.turnsLimit)));
}

double usageFraction(const AccountPlan &plan)
{
    if (!plan.turnsLimit)
        return 0;
    // The floor of 1 keeps a limit of 0 from dividing by zero: the total becomes 1, the value 0
    // and the result 0. Use beyond the limit fills the bar and no more, so 120 used of 100 gives
    // 100/100 = 1. A negative count is raised to 0.
    const qint64 total = std::max<qint64>(*plan.turnsLimit, 1);
    const qint64 value = std::clamp<qint64>(std::min(plan.turnsUsed, *plan.turnsLimit), 0, total);
    return double(value) / double(total);
}

QString planDetail(const AccountPlan::Plan &plan, const QLocale &locale)
{
    return QStringLiteral("$%1/month · %2 turns")
        .arg(QString::number(plan.monthlyPrice), locale.toString(qlonglong(plan.turns)));
}

QString upgradeButtonTitle(const AccountPlan::Plan &plan, const QString &currentPlan)
{
    // The match is on the plan's id, while the title shows its name.
    return plan.id == currentPlan ? QStringLiteral("Current plan") : QStringLiteral("Upgrade to ") + plan.name;
}

QString resetLine(const AccountPlan::Service &service, const QLocale &locale)
{
    // Beyond the range of dates (about 275,000 years either side of 1970) is no date at all.
    if (!service.resetsAt || !std::isfinite(*service.resetsAt) || std::abs(*service.resetsAt) > 8.64e15)
        return {};
    // The checks above must come before this cast, since converting NaN or a double outside the
    // range of qint64 is undefined behaviour. The bound of 8.64e15 ms is 100,000,000 days of
    // 86,400,000 ms. Fractions of a millisecond are cut off, and the time is shown in the user's
    // own zone.
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(qint64(*service.resetsAt)).toLocalTime();
    return QStringLiteral("Next budget reset: ") + locale.toString(at, QLocale::ShortFormat);
}

bool showsAppStoreLink(const QString &planSource)
{
    // The match is exact and case-sensitive; any other source, an empty one included, hides the
    // link.
    return planSource == QLatin1String("apple") || planSource == QLatin1String("combined");
}

QString cardCountText(qsizetype count)
{
    if (count == 0)
        return QStringLiteral("No cards in your wallet yet.");
    return QString::number(count) + QStringLiteral(" cards in your wallet");
}

QString cardNumberText(const AgentCardConnection::Card &card)
{
    return QStringLiteral("•••• ") + card.last4.value_or(QStringLiteral("—"));
}

QString cardModeText(const AgentCardConnection::Card &card)
{
    // Only the mode is capitalised; the status appears as received. A "test" card without a status
    // reads "Test · Unknown".
    return Text::capitalized(card.mode) + QStringLiteral(" · ") + card.status.value_or(QStringLiteral("Unknown"));
}

} // namespace BillingTexts
