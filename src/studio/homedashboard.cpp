/*
 * Turns requests, approvals, activity and two counts into rows for the home screen's list models.
 * The data comes from the attached store or from the setters, and changed() ties it together:
 * data, clock, theme and browser changes emit it, and refreshLists() rebuilds three of the four
 * lists in answer. StudioRules supplies the greeting, metrics and progress values. Actions go the
 * other way, by row index, to the browser model, and do nothing without one.
 */
#include "studio/homedashboard.h"

#include "foundation/themeobject.h"
#include "foundation/torvanesettings.h"
#include "foundation/torvanetheme.h"
#include "host/desktopbrowsermodel.h"
#include "studio/studiorules.h"

#include <QVariantMap>

namespace {

// A function-local static is built on first use, so it does not depend on the order in which other
// statics are initialised. An empty clock means the system time.
HomeDashboard::Clock &defaultClock()
{
    static HomeDashboard::Clock clock;
    return clock;
}

struct SetupRow
{
    const char *symbol;
    const char *title;
    const char *detail;
    const char *actionTitle;
    TorvaneRoute::Kind route;
};

// The order matters: setupRows() pairs each row with a value by position and runSetup() takes the
// same index. Both use a fixed count of 3, so another row here needs changes there too. The titles
// are the list's keys and have to differ.
constexpr SetupRow setupTable[] = {
    {"point.3.connected.trianglepath.dotted", "Connectors",
     "Give Kov AI controlled access to the apps your work depends on.", "Manage", TorvaneRoute::Connectors},
    {"person.2", "Agent Team", "Choose specialist agents and focused workspaces for recurring jobs.", "Manage",
     TorvaneRoute::AgentPacks},
    {"lock.shield", "Trust controls", "Keep messages, spending, publishing, and account changes behind review.",
     "Review", TorvaneRoute::Support},
};

} // namespace

// Each list is told which map entry is its key, so these names must match the ones the row
// builders write. Activity is keyed by id, since two entries may well share a title.
HomeDashboard::HomeDashboard(QObject *parent)
    : QObject(parent)
    , m_metricList(new HomeRowListModel(QStringLiteral("label"), this))
    , m_setupList(new HomeRowListModel(QStringLiteral("title"), this))
    , m_quickActionList(new HomeRowListModel(QStringLiteral("title"), this))
    , m_activityList(new HomeRowListModel(QStringLiteral("id"), this))
    , m_clock(defaultClock())
{
    // Activity rows hold finished colours rather than tones, so they have to be rebuilt when the
    // theme changes.
    connect(ThemeObject::instance(), &ThemeObject::themeChanged, this, &HomeDashboard::changed);
    // Connected before anyone outside can connect to changed(), so the lists are already up to
    // date when direct connections made later run.
    connect(this, &HomeDashboard::changed, this, &HomeDashboard::refreshLists);
    // Quick actions are fixed text, so they are filled once and left out of refreshLists().
    m_quickActionList->setEntries(quickActions());
    refreshLists();
}

void HomeDashboard::refreshLists()
{
    m_metricList->setEntries(metrics());
    m_setupList->setEntries(setupRows());
    m_activityList->setEntries(activityRows());
}

// The constructor copies this clock, so only dashboards created afterwards get it; setClock()
// changes an existing one.
void HomeDashboard::setDefaultClock(Clock clock)
{
    defaultClock() = std::move(clock);
}

void HomeDashboard::setClock(Clock clock)
{
    m_clock = std::move(clock);
    Q_EMIT changed();
}

void HomeDashboard::setBrowser(DesktopBrowserModel *browser)
{
    if (m_browser == browser)
        return;
    // Without this the previous model would go on triggering changed().
    if (m_browser)
        disconnect(m_browser, nullptr, this, nullptr);
    m_browser = browser;
    if (browser)
        connect(browser, &DesktopBrowserModel::workspaceSessionStateChanged, this, &HomeDashboard::changed);
    Q_EMIT browserChanged();
    // The greeting and the panel radius depend on the browser model too, so its replacement counts
    // as a data change.
    Q_EMIT changed();
}

void HomeDashboard::setStore(WorkspaceStore *store)
{
    if (m_store == store)
        return;
    if (m_store)
        disconnect(m_store, nullptr, this, nullptr);
    m_store = store;
    if (store)
        connect(store, &WorkspaceStore::connectorsChanged, this, &HomeDashboard::takeFromStore);
    // The signal reports later changes only, so the current values are fetched at once.
    takeFromStore();
    Q_EMIT storeChanged();
}

void HomeDashboard::takeFromStore()
{
    // Detaching the store keeps the last values on screen and emits no changed().
    if (!m_store)
        return;
    m_requests = m_store->requests();
    m_approvals = m_store->approvals();
    m_activity = m_store->activity();
    m_agentCount = int(m_store->agents().size());
    m_connectedCount = m_store->connectedCount();
    Q_EMIT changed();
}

// While a store is attached, its next connectorsChanged() overwrites what this and the other data
// setters put in. The list setters emit changed() even for an equal list; the two counts are
// compared first.
void HomeDashboard::setRequests(const QList<RequestItem> &requests)
{
    m_requests = requests;
    Q_EMIT changed();
}

void HomeDashboard::setApprovals(const QList<ApprovalItem> &approvals)
{
    m_approvals = approvals;
    Q_EMIT changed();
}

void HomeDashboard::setActivity(const QList<ActivityItem> &activity)
{
    m_activity = activity;
    Q_EMIT changed();
}

void HomeDashboard::setAgentCount(int count)
{
    if (m_agentCount == count)
        return;
    m_agentCount = count;
    Q_EMIT changed();
}

void HomeDashboard::setConnectedCount(int count)
{
    if (m_connectedCount == count)
        return;
    m_connectedCount = count;
    Q_EMIT changed();
}

QString HomeDashboard::greeting() const
{
    const QDateTime now = m_clock ? m_clock() : QDateTime::currentDateTime();
    // Without a browser model the greeting is made for a default session state.
    const WorkspaceSessionState state = m_browser ? m_browser->workspaceSessionState() : WorkspaceSessionState();
    return StudioRules::greeting(now.time().hour(), state);
}

QVariantList HomeDashboard::metrics() const
{
    QVariantList list;
    for (const auto &metric : StudioRules::statusMetrics(m_requests, m_approvals, m_connectedCount)) {
        list.append(QVariantMap{{QStringLiteral("value"), metric.value},
                                {QStringLiteral("label"), metric.label},
                                {QStringLiteral("symbol"), metric.symbol}});
    }
    return list;
}

bool HomeDashboard::hasActiveRequest() const
{
    return StudioRules::activeRequest(m_requests).has_value();
}

QVariantMap HomeDashboard::activeRequestMap() const
{
    const auto request = StudioRules::activeRequest(m_requests);
    // An empty map stands for no active request; hasActiveRequest() asks the same rule, so the two
    // agree.
    if (!request)
        return {};
    return {{QStringLiteral("title"), request->title},
            {QStringLiteral("source"), request->source},
            {QStringLiteral("agent"), request->agent},
            {QStringLiteral("lastUpdated"), request->lastUpdated},
            {QStringLiteral("progress"), StudioRules::progressFraction(request->progress)},
            {QStringLiteral("percent"), StudioRules::progressPercentText(request->progress)}};
}

QVariantList HomeDashboard::setupRows() const
{
    // In the order of setupTable: with 2 connected apps and 5 agents the values are "2 connected",
    // "5 agents" and "Approval-first".
    const QString values[]
        = {QString::number(m_connectedCount) + QStringLiteral(" connected"),
           QString::number(m_agentCount) + QStringLiteral(" agents"), QStringLiteral("Approval-first")};
    QVariantList list;
    for (int i = 0; i < 3; ++i) {
        const SetupRow &row = setupTable[i];
        list.append(QVariantMap{{QStringLiteral("symbol"), QString::fromUtf8(row.symbol)},
                                {QStringLiteral("title"), QString::fromUtf8(row.title)},
                                {QStringLiteral("detail"), QString::fromUtf8(row.detail)},
                                {QStringLiteral("value"), values[i]},
                                {QStringLiteral("actionTitle"), QString::fromUtf8(row.actionTitle)}});
    }
    return list;
}

// The position of each entry is the index that runQuickAction() switches on, so reordering them
// means renumbering its cases.
QVariantList HomeDashboard::quickActions() const
{
    return {
        QVariantMap{{QStringLiteral("symbol"), QStringLiteral("plus")},
                    {QStringLiteral("title"), QStringLiteral("New request")},
                    {QStringLiteral("detail"), QStringLiteral("Start a request with the main agent")}},
        QVariantMap{{QStringLiteral("symbol"), QStringLiteral("checkmark.seal")},
                    {QStringLiteral("title"), QStringLiteral("Review approvals")},
                    {QStringLiteral("detail"), QStringLiteral("See the items waiting for your decision")}},
        QVariantMap{{QStringLiteral("symbol"), QStringLiteral("safari")},
                    {QStringLiteral("title"), QStringLiteral("Open browser")},
                    {QStringLiteral("detail"), QStringLiteral("Work with live page context in Kov AI")}},
    };
}

QVariantList HomeDashboard::activityRows() const
{
    const int shown = StudioRules::visibleActivityCount(int(m_activity.size()));
    QVariantList list;
    for (int i = 0; i < shown; ++i) {
        const ActivityItem &item = m_activity.at(i);
        // The divider goes under every row but the last shown: with 3 rows, rows 0 and 1 have one
        // and row 2 does not; a single row has none.
        list.append(QVariantMap{{QStringLiteral("id"), item.id},
                                {QStringLiteral("title"), item.title},
                                {QStringLiteral("detail"), item.detail},
                                {QStringLiteral("timestamp"), item.timestamp},
                                {QStringLiteral("symbol"), StudioRules::activityToneSymbol(item.tone)},
                                {QStringLiteral("color"), item.tone.color()},
                                {QStringLiteral("divider"), i < shown - 1}});
    }
    return list;
}

int HomeDashboard::panelRadius() const
{
    // The browser model's own settings win; the shared ones serve when there is no model or it has
    // none.
    TorvaneSettings *settings = m_browser && m_browser->settings() ? m_browser->settings() : TorvaneSettings::shared();
    return StudioRules::panelRadius(TorvaneTheme::current(*settings));
}

void HomeDashboard::resume()
{
    // Looked up again at the press, so the prompt is built from the current requests; if none is
    // active any more, nothing happens.
    const auto request = StudioRules::activeRequest(m_requests);
    if (m_browser && request)
        m_browser->prepareAgentPrompt(StudioRules::continuePrompt(*request), request->agent);
}

void HomeDashboard::runSetup(int index)
{
    // The index comes from outside and reads an array, so anything but 0 to 2 is ignored.
    if (m_browser && index >= 0 && index < 3)
        m_browser->load(TorvaneRoute(setupTable[index].route));
}

void HomeDashboard::runQuickAction(int index)
{
    if (!m_browser)
        return;
    switch (index) {
    case 0:
        m_browser->startNewChat();
        break;
    case 1:
        // No agent is named here, whereas resume() passes on the agent of its request.
        m_browser->prepareAgentPrompt(QString::fromUtf8(reviewApprovalsPrompt));
        break;
    case 2:
        m_browser->load(TorvaneRoute::browserWorkspace());
        break;
    default:
        break;
    }
}
