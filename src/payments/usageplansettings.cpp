/*
 * Loads the account's billing status and starts checkout and portal visits, with one signal,
 * changed, announcing the results. Every call goes through request, where the newest request wins:
 * its id replaces the last one, and replies carrying an older id are dropped. A good status reply
 * fills m_state and the upgrade rows, while any other reply is read as a link to open or an error
 * to show. A change of session clears the state and loads it again.
 */
#include "usageplansettings.h"

#include "billinglinks.h"
#include "foundation/text.h"
#include "foundation/torvanelog.h"
#include "host/apiresponse.h"
#include "host/desktopbrowsermodel.h"
#include "platform/desktoplauncher.h"

#include <QScopeGuard>

// ---- Upgrade rows ----------------------------------------------------------------------------

UpgradePlanModel::UpgradePlanModel(QObject *parent)
    : KeyedListModel({"planID", "name", "detail", "buttonTitle", "isCurrent", "available"}, parent)
{ }

void UpgradePlanModel::setState(const std::optional<AccountPlan> &state)
{
    QList<Row> rows;
    if (state) {
        for (const AccountPlan::Plan &plan : state->plans) {
            if (plan.id == QLatin1String("free"))
                continue;
            // The first id is the row's key. The values after it must keep the order of the names
            // given in the constructor, which is also the order of Role.
            rows.append(
                Row{plan.id,
                    {plan.id, plan.name, BillingTexts::planDetail(plan),
                     BillingTexts::upgradeButtonTitle(plan, state->plan), plan.id == state->plan, plan.available}});
        }
    }
    setRows(rows);
}

// ---- Block -----------------------------------------------------------------------------------

namespace {
const QString unavailableText = QStringLiteral("Billing is temporarily unavailable. Please try again.");
}

UsagePlanSettings::UsagePlanSettings(QObject *parent)
    : QObject(parent)
    , m_allowedHosts(BillingLinks::billingHosts())
    , m_upgrades(new UpgradePlanModel(this))
{ }

void UsagePlanSettings::setBrowser(DesktopBrowserModel *browser)
{
    if (m_browser == browser)
        return;
    // Without this, session changes in the former browser would still clear and reload this block.
    if (m_browser)
        disconnect(m_browser, nullptr, this, nullptr);
    m_browser = browser;
    if (m_browser) {
        connect(m_browser, &DesktopBrowserModel::workspaceSessionStateChanged, this,
                &UsagePlanSettings::sessionStateChanged);
        // The request layer drops replies of an ended session epoch without calling back.
        connect(m_browser, &DesktopBrowserModel::sessionGenerationRenewed, this, [this] {
            if (!m_loading)
                return;
            m_loading = false;
            Q_EMIT changed();
        });
    }
    // Setting a browser loads nothing by itself; a load starts from loadStatus or from a later
    // change of session state.
    Q_EMIT browserChanged();
}

void UsagePlanSettings::setAllowedHosts(const QStringList &hosts)
{
    if (m_allowedHosts == hosts)
        return;
    m_allowedHosts = hosts;
    Q_EMIT changed();
}

void UsagePlanSettings::sessionStateChanged()
{
    // The old state goes first, so one session's plan is not shown while the next one loads. The
    // signal is sent here because request returns without one when there is no browser.
    m_state.reset();
    m_upgrades->setState(m_state);
    Q_EMIT changed();
    loadStatus();
}

void UsagePlanSettings::request(const QString &path, const std::optional<QString> &plan)
{
    if (!m_browser)
        return;
    // The reply is compared with this copy and ignored if the session state has changed by then.
    const WorkspaceSessionState snapshot = m_browser->workspaceSessionState();
    const QUuid id = QUuid::createUuid();
    // From here on, replies to earlier requests no longer count. If a checkout starts while the
    // status is loading, the status reply is dropped when it arrives.
    m_requestID = id;
    m_loading = true;
    m_message.clear();
    Q_EMIT changed();

    const bool isStatus = path == StatusPath;
    std::optional<QByteArray> body;
    if (!isStatus) {
        Json::OrderedObject object;
        // Checkout names its plan; the portal request posts an object without one.
        if (plan)
            object.insert(QStringLiteral("plan"), *plan);
        body = object.toJson();
    }
    // The reply may arrive after this object is gone, and the callback can tell through the
    // QPointer.
    QPointer<UsagePlanSettings> self(this);
    m_browser->performAuthenticatedAPIRequest(
        path, isStatus ? QStringLiteral("GET") : QStringLiteral("POST"), body, {},
        [self, id, snapshot, isStatus](const DesktopAPIResult &result) {
            // self is tested first because the other tests read through it. A stale reply leaves
            // m_loading alone, since the flag belongs to the newer request.
            if (!self || !self->m_browser || self->m_requestID != id
                || !(self->m_browser->workspaceSessionState() == snapshot))
                return;
            self->m_loading = false;
            // Emits changed once on whichever return follows, after the members have been set.
            const auto finish = qScopeGuard([&] { Q_EMIT self->changed(); });
            if (!result.isSuccess()) {
                self->m_message = QStringLiteral("Could not connect. Please try again.");
                return;
            }
            const DesktopAPIResponse &response = result.response();
            // A 200 reply that does not decode as a plan falls through and is read for an error
            // text. A failed load leaves the earlier m_state in place.
            if (isStatus && response.statusCode == 200) {
                if (auto decoded = AccountPlan::fromJson(response.data)) {
                    self->m_state = std::move(decoded).value();
                    self->m_upgrades->setState(self->m_state);
                    return;
                }
            }
            // Read whatever the status code, because a refusal can carry its own error text.
            const auto destination = BillingDestination::fromJson(response.data);
            if (!destination) {
                self->m_message = unavailableText;
                return;
            }
            if (response.statusCode == 200 && destination->url) {
                // The link must pass the host check before it opens. One that fails it ends at the
                // message below, like a reply with no link.
                if (const auto link = BillingLinks::billingLink(*destination->url, self->m_allowedHosts)) {
                    self->m_browser->openInAppBrowserTab(*link, QStringLiteral("Kov AI billing"));
                    Q_EMIT self->billingOpened();
                    return;
                }
            }
            self->m_message = destination->error.value_or(unavailableText);
        });
}

void UsagePlanSettings::openAppStore()
{
    // This page opens through the desktop launcher, not in an in-app tab, and its address comes
    // from BillingLinks, not from a reply.
    if (m_browser && m_browser->launcher())
        m_browser->launcher()->openUrl(BillingLinks::appStoreSubscriptionsURL());
}

bool UsagePlanSettings::showsPauseBanner() const
{
    // A reply without a service record shows no banner; only a record that says unavailable does.
    return m_state && m_state->service && !m_state->service->available;
}

QString UsagePlanSettings::pauseMessage() const
{
    if (!showsPauseBanner())
        return {};
    // showsPauseBanner has established that both m_state and its service are present, so the
    // dereference holds. resetText relies on the same test.
    return m_state->service->message.value_or(QStringLiteral("Replies are temporarily unavailable."));
}

QString UsagePlanSettings::resetText() const
{
    return showsPauseBanner() ? BillingTexts::resetLine(*m_state->service) : QString();
}

QString UsagePlanSettings::planTitle() const
{
    // This is the plan's id, the text compared with plan.id in the upgrade rows, not its display
    // name.
    return m_state ? Text::capitalized(m_state->plan) : QString();
}

bool UsagePlanSettings::hasTurnLimit() const
{
    return m_state && m_state->turnsLimit.has_value();
}

double UsagePlanSettings::usageFraction() const
{
    // The result is 0 both before a load and without a limit; hasTurnLimit tells a real 0 apart.
    return m_state ? BillingTexts::usageFraction(*m_state) : 0;
}

QString UsagePlanSettings::usageLine() const
{
    return m_state ? BillingTexts::usageLine(*m_state) : QString();
}

bool UsagePlanSettings::purchasesEnabled() const
{
    // False until a status has loaded, so purchases are not offered on a guess.
    return m_state && m_state->purchasesEnabled;
}

bool UsagePlanSettings::billingPortalAvailable() const
{
    return m_state && m_state->billingPortalAvailable;
}

bool UsagePlanSettings::showsAppStoreLink() const
{
    return m_state && BillingTexts::showsAppStoreLink(m_state->planSource);
}
