#pragma once

#include "agentpaymentmodels.h"
#include "connectors/connectorsessionfence.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

#include "host/desktopbrowsermodel.h"
class DesktopAPIRequestError;
struct DesktopAPIResponse;
class TorvaneSettings;

// The agent payment feature for the signed-in account: the funding status and enforced policy
// from the service, Stripe setup, the drafted policy with its unsaved edits, top-ups, and the
// last confirmed policy per account in the user defaults. The shell owns one for the window's
// life. Limits are enforced by the service; nothing here decides about money.
//
// Which account's data it holds follows the model's session: a sign-out, or an authenticated
// account other than the one held, resets it. A check of the same account (checking, or an
// unavailable answer) keeps the draft and sends nothing until the account is back.
class AgentPaymentStore : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    // Setting the model binds the store to its session; the request operations bind it too.
    Q_PROPERTY(DesktopBrowserModel *browser READ browser WRITE bind NOTIFY browserChanged)
    Q_PROPERTY(bool isRefreshing READ isRefreshing NOTIFY changed)
    Q_PROPERTY(bool isSaving READ isSaving NOTIFY changed)
    Q_PROPERTY(bool isSettingUp READ isSettingUp NOTIFY changed)
    Q_PROPERTY(bool isAddingCredit READ isAddingCredit NOTIFY changed)
    Q_PROPERTY(bool canSave READ canSave NOTIFY changed)
    Q_PROPERTY(bool canAddCredit READ canAddCredit NOTIFY changed)
    Q_PROPERTY(int topupAmountDollars READ topupAmountDollars NOTIFY changed)

public:
    static constexpr const char *DraftPolicyKeyPrefix = "Torvane.agentPayment.draftPolicy.";
    // Left by earlier versions; removed when a store is created.
    static constexpr const char *LegacyDraftPolicyKey = "Torvane.agentPayment.draftPolicy";
    static constexpr int DefaultTopupDollars = 250;
    static constexpr int MinimumTopupDollars = 10;
    static constexpr int MaximumTopupDollars = 10000;
    static constexpr int TopupStepDollars = 25;

    // Over the shared user defaults.
    explicit AgentPaymentStore(QObject *parent = nullptr);
    explicit AgentPaymentStore(TorvaneSettings *defaults, QObject *parent = nullptr);
    ~AgentPaymentStore() override;

    // "Torvane.agentPayment.draftPolicy." + Base64 of the normalised account key's UTF-8.
    static QString draftPolicyKey(const QString &accountKey);
    // The policy stored under key: none when absent, not a data value, or not a policy.
    static std::optional<AgentPaymentPolicy> restorePolicy(const TorvaneSettings &defaults, const QString &key);
    static QString message(const DesktopAPIRequestError &error);

    DesktopBrowserModel *browser() const { return m_browser; }
    // Follows the first model bound; later calls do nothing.
    void bind(DesktopBrowserModel *browser);
    // Resets the store when the account differs from the one held (keys are normalised).
    void synchronizeAccount(const std::optional<QString> &accountKey);

    Q_INVOKABLE void refresh(DesktopBrowserModel *browser);
    // Opens an accepted onboarding link in a new in-app tab, "Stripe Agent Payment".
    Q_INVOKABLE void startSetup(DesktopBrowserModel *browser);
    void startSetup(DesktopBrowserModel *browser, std::function<void(const QUrl &)> open);
    Q_INVOKABLE void savePolicy(DesktopBrowserModel *browser);
    Q_INVOKABLE void addCredit(DesktopBrowserModel *browser);
    Q_INVOKABLE void discardChanges();
    // Clears both the error and the notice (the banner's close button).
    Q_INVOKABLE void dismissMessages();

    // Draft edits.
    void setDraftPolicy(const AgentPaymentPolicy &policy);
    void toggleCategory(AgentPaymentCategory category);
    Q_INVOKABLE void toggleCategory(const QString &raw);
    Q_INVOKABLE void setDraftAgentID(const QString &agentID);
    Q_INVOKABLE void setDraftAllowsAutomaticPurchases(bool allows);
    Q_INVOKABLE void setDraftPaused(bool paused);
    // One stepper step up (direction > 0) or down; see PaymentRules::steppedAmount.
    Q_INVOKABLE void stepMonthlyLimit(int direction);
    Q_INVOKABLE void stepPerPurchaseLimit(int direction);
    Q_INVOKABLE void stepApprovalThreshold(int direction);
    Q_INVOKABLE void stepTopupAmount(int direction);
    void setTopupAmountDollars(int dollars);

    const AgentPaymentPolicy &draftPolicy() const { return m_draftPolicy; }
    const AgentPaymentPolicy &savedPolicy() const { return m_savedPolicy; }
    const AgentPaymentAccountSnapshot &account() const { return m_account; }
    int topupAmountDollars() const { return m_topupAmountDollars; }
    const std::optional<QDateTime> &lastSavedAt() const { return m_lastSavedAt; }
    bool isRefreshing() const { return m_isRefreshing; }
    bool isSaving() const { return m_isSaving; }
    bool isSettingUp() const { return m_isSettingUp; }
    bool isAddingCredit() const { return m_isAddingCredit; }
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    const std::optional<QString> &confirmationMessage() const { return m_confirmationMessage; }
    bool canSave() const;
    bool canAddCredit() const;
    bool hasLoadedRemoteState() const { return m_hasLoadedRemoteState; }
    const std::optional<QUuid> &pendingTopupAttemptID() const { return m_pendingTopupAttemptID; }
    const ConnectorSessionFence &accountFence() const { return m_accountFence; }

Q_SIGNALS:
    void browserChanged();
    // Any published value changed.
    void changed();

private:
    void followSession();
    void sessionGenerationRenewed();
    // The common start of a request: bound, synchronised, signed in. Empty: send nothing.
    std::optional<ConnectorSessionFence::Snapshot> beginRequest(DesktopBrowserModel *browser);
    bool replyApplies(const ConnectorSessionFence::Snapshot &snapshot) const;
    // Sends one of the account's requests with `busy` set until its reply. A reply for an
    // earlier account is dropped; a failed request leaves its message; any other reply goes to
    // onReply(store, response), followed by changed().
    template<typename OnReply>
    void send(const ConnectorSessionFence::Snapshot &snapshot, bool AgentPaymentStore::*busy, const QString &path,
              const QString &method, const std::optional<QByteArray> &body, OnReply onReply);
    // The reply's envelope when the service accepted the request and sent what `complete`
    // needs; otherwise none, with the envelope's error (or `failure`) as the message.
    template<typename Envelope, typename Complete>
    std::optional<Envelope> accepted(const DesktopAPIResponse &response, const QString &failure, Complete complete);
    void storeConfirmedPolicy(const AgentPaymentPolicy &policy);
    void editDraft(const std::function<void(AgentPaymentPolicy &)> &edit);

    TorvaneSettings *m_defaults = nullptr;
    QPointer<DesktopBrowserModel> m_browser;
    QMetaObject::Connection m_sessionConnection;
    QMetaObject::Connection m_generationConnection;

    AgentPaymentPolicy m_draftPolicy = AgentPaymentPolicy::draftDefault();
    AgentPaymentPolicy m_savedPolicy = AgentPaymentPolicy::draftDefault();
    AgentPaymentAccountSnapshot m_account = AgentPaymentAccountSnapshot::unavailable();
    int m_topupAmountDollars = DefaultTopupDollars;
    std::optional<QDateTime> m_lastSavedAt;
    bool m_isRefreshing = false;
    bool m_isSaving = false;
    bool m_isSettingUp = false;
    bool m_isAddingCredit = false;
    std::optional<QString> m_errorMessage;
    std::optional<QString> m_confirmationMessage;

    bool m_hasLoadedRemoteState = false;
    std::optional<QUuid> m_pendingTopupAttemptID;
    std::optional<qint64> m_pendingTopupAmountCents;
    ConnectorSessionFence m_accountFence;
};
