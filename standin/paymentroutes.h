#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace Standin {

struct RecordedRequest;

// The agent payments, billing and wallet of one account as the stand-in keeps them.
struct PaymentAccount
{
    // Agent payments.
    QString setupState
        = QStringLiteral("setup_required"); // "unavailable", "setup_required", "onboarding_required", "ready"
    qint64 availableBalanceCents = 0;
    qint64 pendingBalanceCents = 0;
    std::optional<QString> cardLast4;
    QJsonObject policy; // as last saved; empty: the default
    qint64 policyVersion = 0;
    struct Topup
    {
        QString idempotencyKey;
        qint64 amountCents = 0;
        QString status;
        qint64 createdAt = 0;
    };
    QList<Topup> topups;
    // Billing.
    QString plan = QStringLiteral("free");
    QString planSource = QStringLiteral("stripe");
    qint64 turnsUsed = 12;
    std::optional<qint64> turnsLimit = 20;
    bool serviceAvailable = true;
    std::optional<QString> serviceMessage;
    // The Agentcard wallet.
    bool walletConfigured = true;
    bool walletConnected = false;
    QString walletEmail;
    QJsonArray walletCards;
};

// "/api/agent-payments/status" (GET), "/setup" (POST), "/policy" (PUT) and "/topups" (POST);
// "/api/billing/status" (GET), "/checkout" and "/portal" (POST); "/api/wallet/agentcard"
// (GET) with "/connect" and "/refresh" (POST); per signed-in account.
//  - Setup moves setup_required to onboarding_required with an onboarding link; the account
//    becomes ready when a test calls completeOnboarding (or, in local QA, after a delay).
//  - A saved policy is echoed with a version that counts saves.
//  - Top-ups are idempotent by key: the same key and amount return the first top-up; the same
//    key with another amount is refused (409).
//  - Unavailable mode: the status answers 404, as a service without a payment provider does.
//  - Checkout and portal answer links on the processor's checkout and portal hosts.
//  - Wallet connect answers an authorization link; markWalletConnected (or, in local QA, a
//    delay) connects the wallet with cards.
class PaymentRoutes : public QObject
{
    Q_OBJECT

public:
    struct Reply
    {
        int status = 200;
        QList<std::pair<QByteArray, QByteArray>> headers;
        QByteArray body;
    };

    using QObject::QObject;

    PaymentAccount &account(const QString &email);
    // Test controls.
    void completeOnboarding(const QString &email);
    void markWalletConnected(const QString &email);
    void setPaymentsUnavailable(bool unavailable) { m_paymentsUnavailable = unavailable; }
    void setOnboardingLink(const QString &link) { m_onboardingLink = link; }
    void setWalletAuthorizationLink(const QString &link) { m_walletLink = link; }
    // Local QA: onboarding and wallet authorization complete this long after they start.
    void setConfirmationDelay(std::chrono::milliseconds delay) { m_confirmationDelay = delay; }
    // The default spending policy the service starts an account with.
    static QJsonObject defaultPolicy();

    std::optional<Reply> route(const RecordedRequest &request, const QString &accountEmail);

private:
    Reply paymentStatus(const QString &email);
    Reply setup(const QString &email);
    Reply savePolicy(const QString &email, const QByteArray &body);
    Reply topup(const QString &email, const QByteArray &body);
    Reply billingStatus(const QString &email);
    Reply wallet(const QString &email);
    void later(const std::function<void()> &action);

    QHash<QString, PaymentAccount> m_accounts;
    bool m_paymentsUnavailable = false;
    QString m_onboardingLink = QStringLiteral("https://connect.stripe.com/setup/s/standin");
    QString m_walletLink = QStringLiteral("https://auth.agentcard.test/authorize?client=kov&state=standin");
    std::chrono::milliseconds m_confirmationDelay{0};
    qint64 m_clock = 1767225600;
};

} // namespace Standin
