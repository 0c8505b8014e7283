/*
 * Works out the payment screen's texts, tones and enabling rules at the moment they are read. A
 * change of store content, roster or authentication ends in the changed signal, after which
 * bindings call the getters again. The category list is the one derived thing that is kept, so it
 * is refilled before that signal whenever the store changes. With no store, draft() and account()
 * supply fixed values: the texts still have something to show, and the enabling getters return
 * false.
 */
#include "agentpaymentscreen.h"

#include "paymentrules.h"

// ---- Categories ------------------------------------------------------------------------------

PaymentCategoryModel::PaymentCategoryModel(QObject *parent)
    : KeyedListModel({"raw", "label", "symbol", "allowed"}, parent)
{
    // Empty braces make an empty set, so the list has a row for each category from the start, none
    // of them allowed.
    setAllowed({});
}

void PaymentCategoryModel::setAllowed(const AgentPaymentCategories &allowed)
{
    QList<Row> rows;
    // Disallowed categories get a row too, so that they can be offered. Key, label and symbol are
    // the same on every call, which leaves the allowed flag as the only value that can differ.
    for (const AgentPaymentCategory category : AgentPaymentCategory::allCases())
        rows.append(
            Row{category.raw(), {category.raw(), category.label(), category.symbol(), allowed.contains(category)}});
    setRows(rows);
}

// ---- Screen ----------------------------------------------------------------------------------

namespace {

const AgentPaymentPolicy &defaultPolicy()
{
    // Kept in a function-local static because draft() returns a reference; a policy built on each
    // call would be gone before the caller read it.
    static const AgentPaymentPolicy policy = AgentPaymentPolicy::draftDefault();
    return policy;
}

const AgentPaymentAccountSnapshot &placeholderAccount()
{
    // Static for the same reason, as account() also returns a reference.
    static const AgentPaymentAccountSnapshot account = AgentPaymentAccountSnapshot::unavailable();
    return account;
}

// Goes back to cents because usd() takes cents. The product is a multiple of 100, so nothing is
// rounded: 250 becomes 25000 and reads "$250" in US English.
QString dollars(qint64 wholeDollars)
{
    return AgentPaymentMoney::usd(wholeDollars * 100);
}

} // namespace

AgentPaymentScreen::AgentPaymentScreen(QObject *parent)
    : QObject(parent)
    , m_categories(new PaymentCategoryModel(this))
{
    // No store signal has run yet, so the list is matched here to the default policy that draft()
    // returns until a store is set.
    m_categories->setAllowed(defaultPolicy().allowedCategories);
}

void AgentPaymentScreen::setStore(AgentPaymentStore *store)
{
    if (m_store == store)
        return;
    // Cuts the old store's connections to this object, so its later changes no longer refresh a
    // screen that shows another store.
    if (m_store)
        disconnect(m_store, nullptr, this, nullptr);
    m_store = store;
    if (m_store)
        connect(m_store, &AgentPaymentStore::changed, this, &AgentPaymentScreen::storeDidChange);
    Q_EMIT storeChanged();
    // Called directly because a newly set store need not emit anything. It runs for a null store
    // as well, which takes the list and texts back to the defaults.
    storeDidChange();
}

void AgentPaymentScreen::setAgents(const QList<AgentProfile> &agents)
{
    // Compared by value, so passing an equal roster again triggers no re-reading.
    if (m_agents == agents)
        return;
    m_agents = agents;
    Q_EMIT changed();
}

void AgentPaymentScreen::setAuthenticated(bool authenticated)
{
    if (m_isAuthenticated == authenticated)
        return;
    m_isAuthenticated = authenticated;
    Q_EMIT changed();
}

void AgentPaymentScreen::storeDidChange()
{
    // Refilled before the signal, so a handler of changed finds the list already in step with the
    // draft.
    m_categories->setAllowed(draft().allowedCategories);
    Q_EMIT changed();
}

const AgentPaymentPolicy &AgentPaymentScreen::draft() const
{
    // The fallback lives here so that getters reading the draft need no null check of their own.
    return m_store ? m_store->draftPolicy() : defaultPolicy();
}

const AgentPaymentAccountSnapshot &AgentPaymentScreen::account() const
{
    return m_store ? m_store->account() : placeholderAccount();
}

void AgentPaymentScreen::chooseAgent(int index)
{
    // An index outside the roster is ignored, including the -1 that agentIndex() returns. Nothing
    // is emitted here: the screen updates when the store signals its change.
    if (m_store && index >= 0 && index < m_agents.size())
        m_store->setDraftAgentID(m_agents.at(index).id);
}

bool AgentPaymentScreen::hasMessage() const
{
    return m_store && (m_store->errorMessage() || m_store->confirmationMessage());
}

bool AgentPaymentScreen::messageIsError() const
{
    return m_store && m_store->errorMessage();
}

QString AgentPaymentScreen::messageText() const
{
    if (!m_store)
        return {};
    // An error outranks a confirmation when both are set, in agreement with messageIsError(). With
    // neither, the text is empty.
    if (m_store->errorMessage())
        return *m_store->errorMessage();
    return m_store->confirmationMessage().value_or(QString());
}

QString AgentPaymentScreen::fundingStatusTitle() const
{
    return PaymentRules::fundingStatusTitle(account().setupState, m_store && m_store->isRefreshing());
}

AccentTone AgentPaymentScreen::fundingTone() const
{
    return PaymentRules::fundingTone(account().setupState);
}

QString AgentPaymentScreen::balanceText() const
{
    return AgentPaymentMoney::usd(account().availableBalanceCents);
}

QString AgentPaymentScreen::fundingDetail() const
{
    return PaymentRules::fundingDetail(account());
}

bool AgentPaymentScreen::isReady() const
{
    return account().setupState == AgentPaymentSetupState::Ready;
}

QString AgentPaymentScreen::topupAmountText() const
{
    return dollars(m_store ? m_store->topupAmountDollars() : AgentPaymentStore::DefaultTopupDollars);
}

bool AgentPaymentScreen::canIncreaseTopup() const
{
    // The increase and decrease getters share one stepper and differ only in the sign of the
    // second argument; the limit and threshold pairs below work the same way.
    return m_store && PaymentRules::topupStepper.canStep(m_store->topupAmountDollars(), 1);
}

bool AgentPaymentScreen::canDecreaseTopup() const
{
    return m_store && PaymentRules::topupStepper.canStep(m_store->topupAmountDollars(), -1);
}

bool AgentPaymentScreen::refreshEnabled() const
{
    return m_store && !m_store->isRefreshing();
}

QString AgentPaymentScreen::addCreditTitle() const
{
    return m_store && m_store->isAddingCredit() ? QStringLiteral("Adding Credit…") : QStringLiteral("Add Credit");
}

bool AgentPaymentScreen::addCreditEnabled() const
{
    return m_store && m_store->canAddCredit();
}

QString AgentPaymentScreen::setupTitle() const
{
    // Title and enabled state are decided from the same three inputs, so a change to any of them
    // has to be considered for both.
    return PaymentRules::setupButtonTitle(account().setupState, m_store && m_store->isSettingUp(), m_isAuthenticated);
}

bool AgentPaymentScreen::setupEnabled() const
{
    return m_store && PaymentRules::setupButtonEnabled(account().setupState, m_store->isSettingUp(), m_isAuthenticated);
}

QString AgentPaymentScreen::draftPillTitle() const
{
    return draft().isPaused ? QStringLiteral("PAUSED") : QStringLiteral("DRAFT");
}

AccentTone AgentPaymentScreen::draftPillTone() const
{
    return draft().isPaused ? AccentTone::Slate : AccentTone::Blue;
}

QString AgentPaymentScreen::summaryAgent() const
{
    return PaymentRules::agentName(m_agents, draft().agentID);
}

QString AgentPaymentScreen::summaryMonthly() const
{
    return AgentPaymentMoney::usd(draft().monthlyLimitCents);
}

QString AgentPaymentScreen::summaryPerPurchase() const
{
    return AgentPaymentMoney::usd(draft().perPurchaseLimitCents);
}

QString AgentPaymentScreen::summaryAutomatic() const
{
    return draft().allowsAutomaticPurchases ? QStringLiteral("Below approval threshold") : QStringLiteral("Off");
}

QString AgentPaymentScreen::saveStateText() const
{
    // The default policy is compared with itself and has no save time, so nothing counts as
    // edited.
    if (!m_store)
        return PaymentRules::saveStateText(defaultPolicy(), defaultPolicy(), std::nullopt);
    return PaymentRules::saveStateText(m_store->draftPolicy(), m_store->savedPolicy(), m_store->lastSavedAt());
}

QString AgentPaymentScreen::monthlyLimitText() const
{
    // Uses the same whole-dollar figure that the stepper getters test, so the text and the buttons
    // agree.
    return dollars(draft().monthlyLimitDollars());
}

bool AgentPaymentScreen::canIncreaseMonthly() const
{
    return m_store && PaymentRules::monthlyLimitStepper.canStep(draft().monthlyLimitDollars(), 1);
}

bool AgentPaymentScreen::canDecreaseMonthly() const
{
    return m_store && PaymentRules::monthlyLimitStepper.canStep(draft().monthlyLimitDollars(), -1);
}

QString AgentPaymentScreen::perPurchaseLimitText() const
{
    return dollars(draft().perPurchaseLimitDollars());
}

bool AgentPaymentScreen::canIncreasePerPurchase() const
{
    return m_store && PaymentRules::perPurchaseLimitStepper.canStep(draft().perPurchaseLimitDollars(), 1);
}

bool AgentPaymentScreen::canDecreasePerPurchase() const
{
    return m_store && PaymentRules::perPurchaseLimitStepper.canStep(draft().perPurchaseLimitDollars(), -1);
}

QString AgentPaymentScreen::approvalThresholdText() const
{
    return dollars(draft().approvalThresholdDollars());
}

bool AgentPaymentScreen::canIncreaseThreshold() const
{
    return m_store && PaymentRules::approvalThresholdStepper.canStep(draft().approvalThresholdDollars(), 1);
}

bool AgentPaymentScreen::canDecreaseThreshold() const
{
    return m_store && PaymentRules::approvalThresholdStepper.canStep(draft().approvalThresholdDollars(), -1);
}

QString AgentPaymentScreen::firstValidationIssue() const
{
    // The order of checks in validationIssues() decides which message is shown; fixing that one
    // brings up the next.
    const QStringList issues = draft().validationIssues();
    return issues.isEmpty() ? QString() : issues.first();
}

bool AgentPaymentScreen::discardEnabled() const
{
    // Compares whole policies by value, so stepping a limit up and back down disables discarding
    // again.
    return m_store && m_store->draftPolicy() != m_store->savedPolicy();
}

QString AgentPaymentScreen::saveTitle() const
{
    return m_store && m_store->isSaving() ? QStringLiteral("Saving…") : QStringLiteral("Save Server Policy");
}

bool AgentPaymentScreen::saveEnabled() const
{
    // The store's own condition is not enough: authentication is held by this object, so it is
    // added here.
    return m_store && m_store->canSave() && m_isAuthenticated;
}

QStringList AgentPaymentScreen::agentNames() const
{
    QStringList names;
    for (const AgentProfile &agent : m_agents)
        names << agent.name;
    return names;
}

int AgentPaymentScreen::agentIndex() const
{
    // Searches by id, and the position found matches agentNames(), which keeps roster order. The
    // result is -1 when the draft's agent is not in the roster.
    for (int i = 0; i < m_agents.size(); ++i) {
        if (m_agents.at(i).id == draft().agentID)
            return i;
    }
    return -1;
}

bool AgentPaymentScreen::allowsAutomaticPurchases() const
{
    return draft().allowsAutomaticPurchases;
}

bool AgentPaymentScreen::isPaused() const
{
    return draft().isPaused;
}
