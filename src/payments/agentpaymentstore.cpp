/*
 * Holds one account's payment state and carries out its service requests for status, setup, policy
 * and top-up. A request starts in beginRequest, which binds the browser model, catches up with the
 * session and takes a fence snapshot; send then drops a reply whose snapshot no longer matches,
 * and accepted turns an unusable envelope into an error message. The draft policy and the saved
 * policy are held apart, so comparing them shows whether there are unsaved edits. A change of
 * account resets both, together with the messages, the busy flags and the pending top-up key.
 * Views learn of new values through changed().
 */
#include "agentpaymentstore.h"

#include "billinglinks.h"

#include "foundation/torvanelog.h"
#include "foundation/torvanesettings.h"
#include "host/apiresponse.h"
#include "host/desktopbrowsermodel.h"
#include "paymentrules.h"

#include <QScopeGuard>

namespace {

const QString statusPath = QStringLiteral("/api/agent-payments/status");
const QString setupPath = QStringLiteral("/api/agent-payments/setup");
const QString policyPath = QStringLiteral("/api/agent-payments/policy");
const QString topupsPath = QStringLiteral("/api/agent-payments/topups");

bool isSuccessStatus(int status)
{
    return status >= 200 && status <= 299;
}

// The account a session state serves: its identity's id while authenticated.
std::optional<QString> accountKeyOf(const WorkspaceSessionState &state)
{
    if (state.isAuthenticated())
        return state.identity().id;
    return std::nullopt;
}

} // namespace

AgentPaymentStore::AgentPaymentStore(QObject *parent)
    : AgentPaymentStore(TorvaneSettings::shared(), parent)
{ }

AgentPaymentStore::AgentPaymentStore(TorvaneSettings *defaults, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
{
    // The old key names no account, so a policy under it could not be matched to whoever signs in.
    // Null defaults are allowed: the store then works without restoring or storing a policy.
    if (m_defaults)
        m_defaults->remove(QLatin1String(LegacyDraftPolicyKey));
}

AgentPaymentStore::~AgentPaymentStore() = default;

QString AgentPaymentStore::draftPolicyKey(const QString &accountKey)
{
    // The account key "abc" gives the suffix "YWJj". A different encoding here would leave the
    // policies already stored out of reach.
    return QLatin1String(DraftPolicyKeyPrefix) + QString::fromLatin1(accountKey.toUtf8().toBase64());
}

std::optional<AgentPaymentPolicy> AgentPaymentStore::restorePolicy(const TorvaneSettings &defaults, const QString &key)
{
    const QVariant stored = defaults.value(key);
    // Only a data value: the same bytes stored as text are something else's.
    if (stored.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    // Unreadable JSON and JSON that is not a policy both end as no value, which synchronizeAccount
    // replaces with the default draft.
    const auto value = Json::parseValue(stored.toByteArray());
    if (!value)
        return std::nullopt;
    return AgentPaymentPolicy::fromJson(*value).toOptional();
}

QString AgentPaymentStore::message(const DesktopAPIRequestError &error)
{
    return error.description();
}

// ---- Session ---------------------------------------------------------------------------------

void AgentPaymentStore::bind(DesktopBrowserModel *browser)
{
    // m_browser is a QPointer and turns null when its model is destroyed, so a new model can be
    // bound after that. While the first one lives, a second is ignored.
    if (m_browser || !browser)
        return;
    m_browser = browser;
    m_sessionConnection
        = connect(browser, &DesktopBrowserModel::workspaceSessionStateChanged, this, &AgentPaymentStore::followSession);
    // The request layer drops the replies of an ended session epoch without calling back.
    m_generationConnection = connect(browser, &DesktopBrowserModel::sessionGenerationRenewed, this,
                                     &AgentPaymentStore::sessionGenerationRenewed);
    // The signal reports only later changes, so a session that is already signed in has to be
    // picked up here. Doing it before browserChanged lets listeners find the account in place.
    followSession();
    Q_EMIT browserChanged();
}

void AgentPaymentStore::followSession()
{
    if (!m_browser)
        return;
    const WorkspaceSessionState state = m_browser->workspaceSessionState();
    // A re-check of the account (checking) and a failed check (unavailable) say nothing about
    // who is signed in: the draft stays until the account is known again.
    if (state.isAuthenticated())
        synchronizeAccount(accountKeyOf(state));
    else if (state.kind() == WorkspaceSessionState::SignedOut)
        synchronizeAccount(std::nullopt);
}

void AgentPaymentStore::sessionGenerationRenewed()
{
    // With its reply dropped, a request's flag would stay set and its guard would refuse that
    // request until the account changed. The draft, the messages and the pending top-up key are
    // kept, so a retried top-up can still carry its key.
    if (!m_isRefreshing && !m_isSaving && !m_isSettingUp && !m_isAddingCredit)
        return;
    m_isRefreshing = m_isSaving = m_isSettingUp = m_isAddingCredit = false;
    Q_EMIT changed();
}

void AgentPaymentStore::synchronizeAccount(const std::optional<QString> &accountKey)
{
    // This runs on session signals and before every request, so an unchanged account has to stop
    // here. Otherwise a plain refresh would wipe the unsaved draft.
    if (!m_accountFence.transition(accountKey))
        return;
    m_account = AgentPaymentAccountSnapshot::unavailable();
    std::optional<AgentPaymentPolicy> restored;
    // Reads under the fence's key rather than the argument, because storeConfirmedPolicy writes
    // under the fence's key and the two must agree.
    if (m_accountFence.accountKey && m_defaults)
        restored = restorePolicy(*m_defaults, draftPolicyKey(*m_accountFence.accountKey));
    m_draftPolicy = restored.value_or(AgentPaymentPolicy::draftDefault());
    // Starting with equal policies means a new account has no unsaved changes, and canSave stays
    // false until an edit.
    m_savedPolicy = m_draftPolicy;
    m_lastSavedAt.reset();
    m_topupAmountDollars = DefaultTopupDollars;
    // While this is false, the first status reply replaces the draft even if it was edited, since
    // the restored policy is only a stand-by for the service's own.
    m_hasLoadedRemoteState = false;
    // A key made for one account must not go out with a top-up for another.
    m_pendingTopupAttemptID.reset();
    m_pendingTopupAmountCents.reset();
    // Replies for the earlier account are dropped in send before they reach their flag, so nothing
    // else would clear these.
    m_isRefreshing = m_isSaving = m_isSettingUp = m_isAddingCredit = false;
    m_errorMessage.reset();
    m_confirmationMessage.reset();
    Q_EMIT changed();
}

std::optional<ConnectorSessionFence::Snapshot> AgentPaymentStore::beginRequest(DesktopBrowserModel *browser)
{
    if (!browser)
        return std::nullopt;
    bind(browser);
    // bind keeps the first model, so a call through another one is refused here instead of mixing
    // two sessions.
    if (browser != m_browser)
        return std::nullopt;
    // This may reset the draft and the busy flags. Callers therefore test canSave, canAddCredit or
    // their own flag after beginRequest, and the snapshot is taken last so that it belongs to the
    // current account.
    followSession();
    // The fence keeps its account key while the account is being checked or is unavailable, so the
    // key alone does not prove that a request may be sent.
    if (!m_browser->workspaceSessionState().isAuthenticated() || !m_accountFence.accountKey)
        return std::nullopt;
    return m_accountFence.snapshot();
}

bool AgentPaymentStore::replyApplies(const ConnectorSessionFence::Snapshot &snapshot) const
{
    return m_accountFence.matches(snapshot);
}

void AgentPaymentStore::storeConfirmedPolicy(const AgentPaymentPolicy &policy)
{
    if (!m_accountFence.accountKey || !m_defaults)
        return;
    // Called only with policies taken from service replies, never with a draft, so unsaved edits
    // are not restored at the next sign-in. restorePolicy accepts nothing but a byte array, so a
    // value written as text would be ignored.
    m_defaults->setValue(draftPolicyKey(*m_accountFence.accountKey), policy.toJson().toJson());
}

// ---- Requests --------------------------------------------------------------------------------

template<typename OnReply>
void AgentPaymentStore::send(const ConnectorSessionFence::Snapshot &snapshot, bool AgentPaymentStore::*busy,
                             const QString &path, const QString &method, const std::optional<QByteArray> &body,
                             OnReply onReply)
{
    // The reply can arrive after the store is gone, so the callback holds a guarded pointer
    // instead of this.
    QPointer<AgentPaymentStore> self(this);
    m_browser->performAuthenticatedAPIRequest(
        path, method, body, {}, [self, busy, snapshot, onReply = std::move(onReply)](const DesktopAPIResult &result) {
            // Has to come before any write: by now the flag may belong to a request of the newer
            // account.
            if (!self || !self->replyApplies(snapshot))
                return;
            // The caller sets the flag before send; it is cleared here for failed and successful
            // replies alike.
            self->*busy = false;
            // The guard emits on both the error path and the normal one, and only after onReply
            // has finished, so listeners see the complete result.
            const auto finish = qScopeGuard([&] { Q_EMIT self->changed(); });
            if (!result.isSuccess()) {
                self->m_errorMessage = message(result.error());
                return;
            }
            onReply(*self, result.response());
        });
}

template<typename Envelope, typename Complete>
std::optional<Envelope> AgentPaymentStore::accepted(const DesktopAPIResponse &response, const QString &failure,
                                                    Complete complete)
{
    // Parsed before the status is looked at, so that a refused request can still show the
    // service's own error text. If parsing fails, the parse error becomes the message.
    auto envelope = Envelope::fromJson(response.data);
    if (!envelope) {
        m_errorMessage = envelope.error();
        return std::nullopt;
    }
    // A 400 whose envelope has an error shows that error; a 200 with ok set but the needed part
    // absent and no error shows `failure`. Past this point `complete` has held, which is why
    // callers may dereference the optional they asked about.
    if (!isSuccessStatus(response.statusCode) || !envelope->ok || !complete(*envelope)) {
        m_errorMessage = envelope->error.value_or(failure);
        return std::nullopt;
    }
    return std::move(*envelope);
}

void AgentPaymentStore::refresh(DesktopBrowserModel *browser)
{
    const auto snapshot = beginRequest(browser);
    if (!snapshot || m_isRefreshing)
        return;
    m_isRefreshing = true;
    m_errorMessage.reset();
    Q_EMIT changed();

    send(*snapshot, &AgentPaymentStore::m_isRefreshing, statusPath, QStringLiteral("GET"), std::nullopt,
         [](AgentPaymentStore &store, const DesktopAPIResponse &response) {
             // Handled ahead of accepted, which would turn this status into an error. The draft,
             // the saved policy and m_hasLoadedRemoteState stay as they are.
             if (response.statusCode == 404) {
                 // The service has no payment provider here.
                 store.m_account = AgentPaymentAccountSnapshot::unavailable();
                 return;
             }
             const auto envelope = store.accepted<AgentPaymentStatusEnvelope>(
                 response, QStringLiteral("Agent Payment status is unavailable."),
                 [](const auto &e) { return bool(e.state); });
             if (!envelope)
                 return;
             store.m_account = *envelope->state;
             // On the first load the draft is replaced whatever it holds. Later, a draft that
             // differs from the saved policy is kept, and m_savedPolicy and the stored copy are
             // left alone too; only m_account then shows the newly fetched policy.
             const bool keepsEdits = store.m_hasLoadedRemoteState && store.m_draftPolicy != store.m_savedPolicy;
             if (!keepsEdits) {
                 store.m_draftPolicy = envelope->state->policy;
                 store.m_savedPolicy = envelope->state->policy;
                 store.storeConfirmedPolicy(envelope->state->policy);
             }
             store.m_hasLoadedRemoteState = true;
         });
}

void AgentPaymentStore::startSetup(DesktopBrowserModel *browser)
{
    // The link is opened only when the reply arrives; if the model has been destroyed by then,
    // nothing is opened.
    QPointer<DesktopBrowserModel> model(browser);
    startSetup(browser, [model](const QUrl &url) {
        if (model)
            model->openInAppBrowserTab(url, QStringLiteral("Stripe Agent Payment"));
    });
}

void AgentPaymentStore::startSetup(DesktopBrowserModel *browser, std::function<void(const QUrl &)> open)
{
    const auto snapshot = beginRequest(browser);
    if (!snapshot || m_isSettingUp)
        return;
    m_isSettingUp = true;
    m_errorMessage.reset();
    m_confirmationMessage.reset();
    Q_EMIT changed();

    QPointer<DesktopBrowserModel> model(browser);
    send(*snapshot, &AgentPaymentStore::m_isSettingUp, setupPath, QStringLiteral("POST"), QByteArray("{}"),
         [model, open = std::move(open)](AgentPaymentStore &store, const DesktopAPIResponse &response) {
             const auto envelope = store.accepted<AgentPaymentSetupEnvelope>(
                 response, QStringLiteral("Stripe setup could not be started."), [](const auto &) { return true; });
             if (!envelope)
                 return;
             // A URL means the user still has onboarding to do. Without one the setup counts as
             // ready, and a refresh fetches the new account state.
             if (envelope->url) {
                 // Only the processor's own onboarding pages, https as sent.
                 const auto link = BillingLinks::onboardingLink(*envelope->url);
                 if (!link) {
                     // Only the host is logged, and through privateHash; the link's path and query
                     // stay out of the log.
                     qCWarning(TorvaneLog::browser)
                         << "Refused a setup link host=" << TorvaneLog::privateHash(QUrl(*envelope->url).host());
                     store.m_errorMessage = QStringLiteral("Stripe returned a setup link that Kov AI cannot open.");
                     return;
                 }
                 store.m_confirmationMessage
                     = QStringLiteral("Continue in Stripe's secure onboarding page, then return here and refresh.");
                 // An empty callback is allowed; the notice to continue in Stripe is shown either
                 // way.
                 if (open)
                     open(*link);
                 return;
             }
             store.m_confirmationMessage = QStringLiteral("Stripe Agent Payment setup is ready.");
             if (model)
                 store.refresh(model);
         });
}

void AgentPaymentStore::savePolicy(DesktopBrowserModel *browser)
{
    const auto snapshot = beginRequest(browser);
    if (!snapshot || !canSave())
        return;
    // The reply handler compares this copy with the draft to tell whether the user went on editing
    // during the save.
    const AgentPaymentPolicy sent = m_draftPolicy;
    const QByteArray body = AgentPaymentRequests::policyBody(sent);
    m_isSaving = true;
    m_errorMessage.reset();
    m_confirmationMessage.reset();
    Q_EMIT changed();

    QPointer<DesktopBrowserModel> model(browser);
    send(*snapshot, &AgentPaymentStore::m_isSaving, policyPath, QStringLiteral("PUT"), body,
         [model, sent](AgentPaymentStore &store, const DesktopAPIResponse &response) {
             const auto envelope = store.accepted<AgentPaymentPolicyEnvelope>(
                 response, QStringLiteral("The server policy was not changed."),
                 [](const auto &e) { return bool(e.policy); });
             if (!envelope)
                 return;
             // Say a limit of 100 is sent and changed to 125 before the reply: the saved policy
             // becomes 100, the draft stays 125, and the two differ again. An untouched draft
             // takes the service's version, which may not equal what was sent.
             store.m_savedPolicy = *envelope->policy;
             // Edits made while the save was out stay unsaved changes.
             if (store.m_draftPolicy == sent)
                 store.m_draftPolicy = *envelope->policy;
             store.m_lastSavedAt = QDateTime::currentDateTimeUtc();
             store.storeConfirmedPolicy(*envelope->policy);
             store.m_confirmationMessage
                 = QStringLiteral("Policy saved and synchronized with Stripe spending controls.");
             if (model)
                 store.refresh(model);
         });
}

void AgentPaymentStore::addCredit(DesktopBrowserModel *browser)
{
    const auto snapshot = beginRequest(browser);
    if (!snapshot || !canAddCredit())
        return;
    // 250 dollars become 25000 cents; canAddCredit has already limited the amount, so the product
    // lies between 1000 and 1000000.
    const qint64 amountCents = qint64(m_topupAmountDollars) * 100;
    // A retry of the same amount carries the same key, so the service can tell it from a
    // second top-up.
    if (!m_pendingTopupAttemptID || m_pendingTopupAmountCents != amountCents) {
        // After a failed 250, sending 250 again reuses the key, while sending 275 makes a new one.
        // Only sending replaces it: stepping to 275 and back to 250 in between keeps the key.
        m_pendingTopupAttemptID = QUuid::createUuid();
        m_pendingTopupAmountCents = amountCents;
    }
    const QByteArray body
        = AgentPaymentRequests::topupBody(amountCents, m_pendingTopupAttemptID->toString(QUuid::WithoutBraces));
    m_isAddingCredit = true;
    m_errorMessage.reset();
    m_confirmationMessage.reset();
    Q_EMIT changed();

    QPointer<DesktopBrowserModel> model(browser);
    send(*snapshot, &AgentPaymentStore::m_isAddingCredit, topupsPath, QStringLiteral("POST"), body,
         [model](AgentPaymentStore &store, const DesktopAPIResponse &response) {
             const auto envelope = store.accepted<AgentPaymentTopupEnvelope>(
                 response, QStringLiteral("Stripe did not create the top-up."),
                 [](const auto &e) { return bool(e.topup); });
             if (!envelope)
                 return;
             // Forgotten only once the service has accepted the top-up, so the next one for the
             // same amount counts as new. On failure the handler has returned above and the key
             // survives for a retry.
             store.m_pendingTopupAttemptID.reset();
             store.m_pendingTopupAmountCents.reset();
             // Any other accepted status gets the pending wording, so credit is not announced too
             // early.
             store.m_confirmationMessage = envelope->topup->status == QLatin1String("succeeded")
                 ? QStringLiteral("Credit is available for Agent Payment.")
                 : QStringLiteral(
                     "Stripe accepted the bank top-up. Funds remain pending until Stripe marks them available.");
             if (model)
                 store.refresh(model);
         });
}

// ---- Local edits -------------------------------------------------------------------------------

bool AgentPaymentStore::canSave() const
{
    // m_isSaving keeps a second PUT from overlapping the first, and an unchanged draft is not sent
    // at all.
    return m_draftPolicy.validationIssues().isEmpty() && m_draftPolicy != m_savedPolicy && !m_isSaving;
}

bool AgentPaymentStore::canAddCredit() const
{
    // The amount's range is enforced here, both ends included: 10 and 10000 pass, 9 and 10001 do
    // not.
    return m_account.setupState == AgentPaymentSetupState::Ready && m_topupAmountDollars >= MinimumTopupDollars
        && m_topupAmountDollars <= MaximumTopupDollars && !m_isAddingCredit;
}

void AgentPaymentStore::discardChanges()
{
    // Returns to the last policy taken over from the service, or to the restored or default one
    // before any load. A confirmation message is left standing.
    m_draftPolicy = m_savedPolicy;
    m_errorMessage.reset();
    Q_EMIT changed();
}

void AgentPaymentStore::dismissMessages()
{
    if (!m_errorMessage && !m_confirmationMessage)
        return;
    m_errorMessage.reset();
    m_confirmationMessage.reset();
    Q_EMIT changed();
}

void AgentPaymentStore::editDraft(const std::function<void(AgentPaymentPolicy &)> &edit)
{
    // Editing a copy lets the result be compared with the draft, so an edit that changes nothing,
    // such as pausing a paused policy, emits no signal.
    AgentPaymentPolicy next = m_draftPolicy;
    edit(next);
    if (next == m_draftPolicy)
        return;
    m_draftPolicy = next;
    Q_EMIT changed();
}

void AgentPaymentStore::setDraftPolicy(const AgentPaymentPolicy &policy)
{
    editDraft([&](AgentPaymentPolicy &draft) { draft = policy; });
}

void AgentPaymentStore::toggleCategory(AgentPaymentCategory category)
{
    editDraft([&](AgentPaymentPolicy &draft) {
        if (draft.allowedCategories.contains(category))
            draft.allowedCategories.remove(category);
        else
            draft.allowedCategories.insert(category);
    });
}

void AgentPaymentStore::toggleCategory(const QString &raw)
{
    // A raw value that matches no category is ignored and leaves the draft as it is.
    if (const auto category = AgentPaymentCategory::fromRaw(raw))
        toggleCategory(*category);
}

void AgentPaymentStore::setDraftAgentID(const QString &agentID)
{
    editDraft([&](AgentPaymentPolicy &draft) { draft.agentID = agentID; });
}

void AgentPaymentStore::setDraftAllowsAutomaticPurchases(bool allows)
{
    editDraft([&](AgentPaymentPolicy &draft) { draft.allowsAutomaticPurchases = allows; });
}

void AgentPaymentStore::setDraftPaused(bool paused)
{
    editDraft([&](AgentPaymentPolicy &draft) { draft.isPaused = paused; });
}

void AgentPaymentStore::stepMonthlyLimit(int direction)
{
    editDraft([&](AgentPaymentPolicy &draft) {
        draft.setMonthlyLimitDollars(PaymentRules::monthlyLimitStepper.stepped(draft.monthlyLimitDollars(), direction));
    });
}

void AgentPaymentStore::stepPerPurchaseLimit(int direction)
{
    editDraft([&](AgentPaymentPolicy &draft) {
        draft.setPerPurchaseLimitDollars(
            PaymentRules::perPurchaseLimitStepper.stepped(draft.perPurchaseLimitDollars(), direction));
    });
}

void AgentPaymentStore::stepApprovalThreshold(int direction)
{
    // The limits are not compared with each other here. A draft with validation issues can be held
    // and edited further, but canSave keeps it from being sent.
    editDraft([&](AgentPaymentPolicy &draft) {
        draft.setApprovalThresholdDollars(
            PaymentRules::approvalThresholdStepper.stepped(draft.approvalThresholdDollars(), direction));
    });
}

void AgentPaymentStore::stepTopupAmount(int direction)
{
    // Going through the setter means a step that leaves the amount as it was emits nothing.
    setTopupAmountDollars(int(PaymentRules::topupStepper.stepped(m_topupAmountDollars, direction)));
}

void AgentPaymentStore::setTopupAmountDollars(int dollars)
{
    if (dollars == m_topupAmountDollars)
        return;
    // Neither checks the range nor touches the pending key: canAddCredit does the first, and
    // addCredit compares the amounts when it sends.
    m_topupAmountDollars = dollars;
    Q_EMIT changed();
}
