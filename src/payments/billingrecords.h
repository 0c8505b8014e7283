#pragma once

#include "foundation/json.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>

#include <optional>

// The account's plan and monthly usage ("GET /api/billing/status").
struct AccountPlan
{
    struct Service
    {
        bool available = false;
        std::optional<QString> message;
        // Milliseconds since 1970-01-01 UTC.
        std::optional<double> resetsAt;
        static Json::Decoded<Service> fromJson(const QJsonValue &value);
    };
    struct Plan
    {
        QString id;
        QString name;
        qint64 monthlyPrice = 0; // whole dollars
        qint64 turns = 0;
        bool available = false;
        static Json::Decoded<Plan> fromJson(const QJsonValue &value);
    };

    std::optional<Service> service;
    QString plan;
    QString planSource;
    qint64 turnsUsed = 0;
    std::optional<qint64> turnsLimit;
    std::optional<qint64> turnsRemaining;
    bool testingAccess = false;
    bool billingPortalAvailable = false;
    bool purchasesEnabled = false;
    QList<Plan> plans;

    static Json::Decoded<AccountPlan> fromJson(const QByteArray &body);
};

// A checkout or portal reply, and what a status reply that was not accepted is read as.
struct BillingDestination
{
    std::optional<QString> url;
    std::optional<QString> error;
    static Json::Decoded<BillingDestination> fromJson(const QByteArray &body);
};

// The Agentcard wallet as the service reports it ("/api/wallet/agentcard").
struct AgentCardConnection
{
    struct Card
    {
        std::optional<QString> last4;
        std::optional<QString> status;
        QString mode;
        static Json::Decoded<Card> fromJson(const QJsonValue &value);
    };
    struct Wallet
    {
        std::optional<QString> email;
        std::optional<QString> plan;
        QList<Card> cards;
        static Json::Decoded<Wallet> fromJson(const QJsonValue &value);
    };

    bool ok = false;
    std::optional<bool> configured;
    std::optional<bool> connected;
    std::optional<Wallet> wallet;
    std::optional<QString> redirectUrl;
    std::optional<QString> error;

    static Json::Decoded<AgentCardConnection> fromJson(const QByteArray &body);
};

// Texts of the usage and wallet blocks.
namespace BillingTexts {
// "Internal testing access" / "No monthly turn limit" without a limit; with one,
// "<remaining> of <limit, grouped> turns remaining this month".
QString usageLine(const AccountPlan &plan, const QLocale &locale = QLocale());
// The progress bar: value min(used, limit) over max(limit, 1); none without a limit.
double usageFraction(const AccountPlan &plan);
// "$<price>/month · <turns, grouped> turns".
QString planDetail(const AccountPlan::Plan &plan, const QLocale &locale = QLocale());
QString upgradeButtonTitle(const AccountPlan::Plan &plan, const QString &currentPlan);
// "Next budget reset: <numeric date, short time>"; empty without a reset time.
QString resetLine(const AccountPlan::Service &service, const QLocale &locale = QLocale());
bool showsAppStoreLink(const QString &planSource);

// "No cards in your wallet yet." or "<n> cards in your wallet".
QString cardCountText(qsizetype count);
// "•••• <last4>" with an em dash when absent.
QString cardNumberText(const AgentCardConnection::Card &card);
// "<Mode, capitalised> · <status>" with "Unknown" when absent.
QString cardModeText(const AgentCardConnection::Card &card);
} // namespace BillingTexts
