/*
 * Presents the payment store to QML as ready-made texts, tones and flags. QML sets three inputs
 * (store, agents and isAuthenticated), and the remaining properties are read-only. Apart from the
 * store and the category list, the properties share one changed signal, so a single emission
 * refreshes them together and a new property needs no signal of its own. The category list is a
 * constant pointer to a model that announces its own row changes. Both types are QML elements, but
 * only the screen can be created from QML.
 */
#pragma once

#include "agentpaymentstore.h"
#include "foundation/keyedlistmodel.h"
#include "foundation/workspacemodels.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// The purchase categories of the policy's draft, in case order, with whether each is allowed;
// keyed by raw value.
class PaymentCategoryModel : public KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The payment screen makes its category list.")

public:
    // The order follows the role names passed to KeyedListModel in the constructor and the values
    // in each row, so a new role goes in the same position in all three.
    enum Role { RawRole = Qt::UserRole + 1, LabelRole, SymbolRole, AllowedRole };

    explicit PaymentCategoryModel(QObject *parent = nullptr);

    // Reports the rows whose allowed state changed.
    void setAllowed(const AgentPaymentCategories &allowed);
};

// What the agent payment screen shows, derived from the payment store, the agent roster and
// whether the session is authenticated. The screen has no state of its own: every control calls
// one store operation, and every text and enabling rule is read here.
class AgentPaymentScreen : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(AgentPaymentStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(QList<AgentProfile> agents READ agents WRITE setAgents NOTIFY changed)
    Q_PROPERTY(bool isAuthenticated READ isAuthenticated WRITE setAuthenticated NOTIFY changed)

    Q_PROPERTY(bool hasMessage READ hasMessage NOTIFY changed)
    Q_PROPERTY(bool messageIsError READ messageIsError NOTIFY changed)
    Q_PROPERTY(QString messageText READ messageText NOTIFY changed)

    Q_PROPERTY(QString fundingStatusTitle READ fundingStatusTitle NOTIFY changed)
    Q_PROPERTY(AccentTone fundingTone READ fundingTone NOTIFY changed)
    Q_PROPERTY(QString balanceText READ balanceText NOTIFY changed)
    Q_PROPERTY(QString fundingDetail READ fundingDetail NOTIFY changed)
    Q_PROPERTY(bool isReady READ isReady NOTIFY changed)
    Q_PROPERTY(QString topupAmountText READ topupAmountText NOTIFY changed)
    Q_PROPERTY(bool canIncreaseTopup READ canIncreaseTopup NOTIFY changed)
    Q_PROPERTY(bool canDecreaseTopup READ canDecreaseTopup NOTIFY changed)
    Q_PROPERTY(bool refreshEnabled READ refreshEnabled NOTIFY changed)
    Q_PROPERTY(QString addCreditTitle READ addCreditTitle NOTIFY changed)
    Q_PROPERTY(bool addCreditEnabled READ addCreditEnabled NOTIFY changed)
    Q_PROPERTY(QString setupTitle READ setupTitle NOTIFY changed)
    Q_PROPERTY(bool setupEnabled READ setupEnabled NOTIFY changed)

    Q_PROPERTY(QString draftPillTitle READ draftPillTitle NOTIFY changed)
    Q_PROPERTY(AccentTone draftPillTone READ draftPillTone NOTIFY changed)
    Q_PROPERTY(QString summaryAgent READ summaryAgent NOTIFY changed)
    Q_PROPERTY(QString summaryMonthly READ summaryMonthly NOTIFY changed)
    Q_PROPERTY(QString summaryPerPurchase READ summaryPerPurchase NOTIFY changed)
    Q_PROPERTY(QString summaryAutomatic READ summaryAutomatic NOTIFY changed)
    Q_PROPERTY(QString saveStateText READ saveStateText NOTIFY changed)

    Q_PROPERTY(QString monthlyLimitText READ monthlyLimitText NOTIFY changed)
    Q_PROPERTY(bool canIncreaseMonthly READ canIncreaseMonthly NOTIFY changed)
    Q_PROPERTY(bool canDecreaseMonthly READ canDecreaseMonthly NOTIFY changed)
    Q_PROPERTY(QString perPurchaseLimitText READ perPurchaseLimitText NOTIFY changed)
    Q_PROPERTY(bool canIncreasePerPurchase READ canIncreasePerPurchase NOTIFY changed)
    Q_PROPERTY(bool canDecreasePerPurchase READ canDecreasePerPurchase NOTIFY changed)
    Q_PROPERTY(QString approvalThresholdText READ approvalThresholdText NOTIFY changed)
    Q_PROPERTY(bool canIncreaseThreshold READ canIncreaseThreshold NOTIFY changed)
    Q_PROPERTY(bool canDecreaseThreshold READ canDecreaseThreshold NOTIFY changed)
    Q_PROPERTY(bool thresholdEnabled READ allowsAutomaticPurchases NOTIFY changed)
    Q_PROPERTY(QString firstValidationIssue READ firstValidationIssue NOTIFY changed)
    Q_PROPERTY(bool discardEnabled READ discardEnabled NOTIFY changed)
    Q_PROPERTY(QString saveTitle READ saveTitle NOTIFY changed)
    Q_PROPERTY(bool saveEnabled READ saveEnabled NOTIFY changed)

    Q_PROPERTY(QStringList agentNames READ agentNames NOTIFY changed)
    Q_PROPERTY(int agentIndex READ agentIndex NOTIFY changed)
    Q_PROPERTY(bool allowsAutomaticPurchases READ allowsAutomaticPurchases NOTIFY changed)
    Q_PROPERTY(bool isPaused READ isPaused NOTIFY changed)
    Q_PROPERTY(PaymentCategoryModel *categories READ categories CONSTANT)

public:
    // Makes the category model as a child of the screen, so categories() is usable before a store
    // is set.
    explicit AgentPaymentScreen(QObject *parent = nullptr);

    // Null when no store was set, and also once the store has been destroyed.
    AgentPaymentStore *store() const { return m_store; }
    // Does not take ownership. A different store brings storeChanged first and changed after it;
    // setting the same one does nothing.
    void setStore(AgentPaymentStore *store);
    // Refers to the member itself, so the contents change with the next setAgents().
    const QList<AgentProfile> &agents() const { return m_agents; }
    void setAgents(const QList<AgentProfile> &agents);
    bool isAuthenticated() const { return m_isAuthenticated; }
    // Affects the setup button's title and state and whether saving is enabled; the other getters
    // do not read it.
    void setAuthenticated(bool authenticated);

    // Picks the agent at index of the roster.
    Q_INVOKABLE void chooseAgent(int index);

    bool hasMessage() const;
    // False both for a confirmation and for no message at all, so read it together with
    // hasMessage().
    bool messageIsError() const;
    QString messageText() const;
    QString fundingStatusTitle() const;
    AccentTone fundingTone() const;
    // Covers the available balance only; the pending balance is not added in.
    QString balanceText() const;
    QString fundingDetail() const;
    bool isReady() const;
    // Shows the store's default top-up amount while no store is set.
    QString topupAmountText() const;
    bool canIncreaseTopup() const;
    bool canDecreaseTopup() const;
    bool refreshEnabled() const;
    QString addCreditTitle() const;
    bool addCreditEnabled() const;
    QString setupTitle() const;
    bool setupEnabled() const;
    QString draftPillTitle() const;
    AccentTone draftPillTone() const;
    QString summaryAgent() const;
    // Formatted from the stored cents, which rounds to the nearest dollar.
    QString summaryMonthly() const;
    QString summaryPerPurchase() const;
    QString summaryAutomatic() const;
    QString saveStateText() const;
    // Formatted from whole dollars with any cents dropped, as the per-purchase and threshold texts
    // are too.
    QString monthlyLimitText() const;
    bool canIncreaseMonthly() const;
    bool canDecreaseMonthly() const;
    QString perPurchaseLimitText() const;
    bool canIncreasePerPurchase() const;
    bool canDecreasePerPurchase() const;
    QString approvalThresholdText() const;
    bool canIncreaseThreshold() const;
    bool canDecreaseThreshold() const;
    // Empty when the draft has no issues, so it also serves as a test for whether to show a
    // message.
    QString firstValidationIssue() const;
    bool discardEnabled() const;
    QString saveTitle() const;
    bool saveEnabled() const;
    QStringList agentNames() const;
    // Position in agents() and agentNames(), or -1 when the roster lacks the draft's agent, as
    // with an empty roster.
    int agentIndex() const;
    // Read by two properties: thresholdEnabled uses it too, so the threshold control is enabled
    // only while automatic purchases are allowed.
    bool allowsAutomaticPurchases() const;
    bool isPaused() const;
    // The pointer stays the same for the screen's lifetime, which is what lets the property be
    // CONSTANT; only the rows change.
    PaymentCategoryModel *categories() const { return m_categories; }

Q_SIGNALS:
    // Emitted when the store object is replaced, not when its contents change.
    void storeChanged();
    // Must follow any change that a getter can see, since bindings are not read again without it.
    void changed();

private:
    // Runs on the store's changed signal and once from setStore().
    void storeDidChange();
    // Returns a reference that is meant to be read at once, not kept across a change of store.
    const AgentPaymentPolicy &draft() const;
    const AgentPaymentAccountSnapshot &account() const;

    // A QPointer turns null when the store is destroyed elsewhere, so the getters fall back to
    // their defaults and do not follow a dangling pointer.
    QPointer<AgentPaymentStore> m_store;
    QList<AgentProfile> m_agents;
    // Starts false, so saving stays disabled until the session is reported as authenticated.
    bool m_isAuthenticated = false;
    // Owned through the Qt parent relation and deleted with the screen.
    PaymentCategoryModel *m_categories = nullptr;
};
