#pragma once

#include "foundation/json.h"
#include "foundation/rawenum.h"

#include <QByteArray>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// A kind of purchase a spending policy can allow. The raw text is the JSON form; allCases()
// is the order the screen offers them in.
class AgentPaymentCategory : public RawEnum::Enumeration<AgentPaymentCategory>
{
public:
    enum Value { Advertising, Software, Supplies, Travel, Services };

    using Enumeration::Enumeration;
    static RawEnum::Lookups<Value> rawLookups();
    QString label() const;
    QString symbol() const;
};

// A set of categories. Equality is set equality: the order in which they were added does not
// count, and a category held twice on the wire is held once.
class AgentPaymentCategories
{
public:
    AgentPaymentCategories() = default;
    AgentPaymentCategories(std::initializer_list<AgentPaymentCategory::Value> values);

    bool contains(AgentPaymentCategory category) const { return m_bits & bit(category); }
    void insert(AgentPaymentCategory category) { m_bits |= bit(category); }
    void remove(AgentPaymentCategory category) { m_bits &= ~bit(category); }
    bool isEmpty() const { return m_bits == 0; }
    // In case order.
    QList<AgentPaymentCategory> values() const;

    friend bool operator==(AgentPaymentCategories, AgentPaymentCategories) = default;

private:
    static constexpr unsigned bit(AgentPaymentCategory category) { return 1u << unsigned(category.value()); }
    unsigned m_bits = 0;
};

// How far the account's Stripe funding setup has come.
class AgentPaymentSetupState : public RawEnum::Enumeration<AgentPaymentSetupState>
{
public:
    enum Value { Unavailable, SetupRequired, OnboardingRequired, Ready };

    using Enumeration::Enumeration;
    static RawEnum::Lookups<Value> rawLookups();
};

// One agent's spending policy. Money is in US cents; the screens edit whole dollars.
struct AgentPaymentPolicy
{
    QString agentID;
    qint64 monthlyLimitCents = 0;
    qint64 perPurchaseLimitCents = 0;
    qint64 approvalThresholdCents = 0;
    AgentPaymentCategories allowedCategories;
    bool allowsAutomaticPurchases = false;
    bool isPaused = false;

    // Paused, approval for every purchase, $500 a month, $100 a purchase, $50 threshold.
    static AgentPaymentPolicy draftDefault();

    // Whole dollars, the remainder dropped; writing stores max(0, dollars) x 100 cents.
    qint64 monthlyLimitDollars() const { return monthlyLimitCents / 100; }
    qint64 perPurchaseLimitDollars() const { return perPurchaseLimitCents / 100; }
    qint64 approvalThresholdDollars() const { return approvalThresholdCents / 100; }
    void setMonthlyLimitDollars(qint64 dollars) { monthlyLimitCents = dollarsToCents(dollars); }
    void setPerPurchaseLimitDollars(qint64 dollars) { perPurchaseLimitCents = dollarsToCents(dollars); }
    void setApprovalThresholdDollars(qint64 dollars) { approvalThresholdCents = dollarsToCents(dollars); }

    // Every problem that keeps the policy from being saved, in a fixed order; empty when none.
    QStringList validationIssues() const;

    static Json::Decoded<AgentPaymentPolicy> fromJson(const QJsonValue &value);
    // Keys in field order, categories in case order.
    Json::OrderedObject toJson() const;

    friend bool operator==(const AgentPaymentPolicy &, const AgentPaymentPolicy &) = default;

private:
    static qint64 dollarsToCents(qint64 dollars);
};

// One recent top-up as the service reports it.
struct AgentPaymentTopupSnapshot
{
    qint64 amountCents = 0;
    QString status;
    std::optional<qint64> expectedAvailabilityAt;
    qint64 createdAt = 0;

    // "<createdAt>-<amountCents>-<status>".
    QString id() const;

    static Json::Decoded<AgentPaymentTopupSnapshot> fromJson(const QJsonValue &value);
    Json::OrderedObject toJson() const;

    friend bool operator==(const AgentPaymentTopupSnapshot &, const AgentPaymentTopupSnapshot &) = default;
};

// The account's funding as the service reports it.
struct AgentPaymentAccountSnapshot
{
    QString provider;
    AgentPaymentSetupState setupState;
    qint64 availableBalanceCents = 0;
    qint64 pendingBalanceCents = 0;
    QString currency;
    AgentPaymentPolicy policy;
    std::optional<QString> cardLast4;
    QList<AgentPaymentTopupSnapshot> recentTopups;
    QStringList missingConfiguration;

    // Shown before the service has answered and whenever it has no payment provider.
    static AgentPaymentAccountSnapshot unavailable();

    static Json::Decoded<AgentPaymentAccountSnapshot> fromJson(const QJsonValue &value);
    Json::OrderedObject toJson() const;

    friend bool operator==(const AgentPaymentAccountSnapshot &a, const AgentPaymentAccountSnapshot &b)
    {
        return a.provider == b.provider && a.setupState.value() == b.setupState.value()
            && a.availableBalanceCents == b.availableBalanceCents && a.pendingBalanceCents == b.pendingBalanceCents
            && a.currency == b.currency && a.policy == b.policy && a.cardLast4 == b.cardLast4
            && a.recentTopups == b.recentTopups && a.missingConfiguration == b.missingConfiguration;
    }
};

// Replies and request bodies of the four agent payment requests.
struct AgentPaymentStatusEnvelope
{
    bool ok = false;
    std::optional<AgentPaymentAccountSnapshot> state;
    std::optional<QString> error;
    static Json::Decoded<AgentPaymentStatusEnvelope> fromJson(const QByteArray &body);
};

struct AgentPaymentSetupEnvelope
{
    bool ok = false;
    std::optional<AgentPaymentSetupState> setupState;
    // As received: whether it may be opened is the store's decision.
    std::optional<QString> url;
    std::optional<QString> error;
    static Json::Decoded<AgentPaymentSetupEnvelope> fromJson(const QByteArray &body);
};

struct AgentPaymentPolicyEnvelope
{
    bool ok = false;
    std::optional<AgentPaymentPolicy> policy;
    std::optional<qint64> version;
    std::optional<QString> error;
    static Json::Decoded<AgentPaymentPolicyEnvelope> fromJson(const QByteArray &body);
};

struct AgentPaymentTopupEnvelope
{
    struct Topup
    {
        qint64 amountCents = 0;
        QString currency;
        QString status;
        std::optional<qint64> expectedAvailabilityAt;
        static Json::Decoded<Topup> fromJson(const QJsonValue &value);
    };

    bool ok = false;
    std::optional<Topup> topup;
    std::optional<QString> error;
    static Json::Decoded<AgentPaymentTopupEnvelope> fromJson(const QByteArray &body);
};

namespace AgentPaymentRequests {
// {"policy":{...}}
QByteArray policyBody(const AgentPaymentPolicy &policy);
// {"amountCents":N,"idempotencyKey":"..."}
QByteArray topupBody(qint64 amountCents, const QString &idempotencyKey);
} // namespace AgentPaymentRequests

namespace AgentPaymentMoney {
// Whole US dollars in the locale's currency format: the locale's own symbol when its currency
// is the US dollar, "US$" otherwise; the C locale (none chosen) formats as US English. Cents
// round half away from zero, in integers.
QString usd(qint64 cents, const QLocale &locale = QLocale());
} // namespace AgentPaymentMoney
