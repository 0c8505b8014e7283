/*
 * Turns the browser's state and the search text into what the Studio sidebar shows, and passes the
 * user's choices back to the browser. Browser signals and the local setters all lead to the
 * changed signal, whose first receiver rebuilds the two list models, so bindings made later find
 * fresh rows. Filtering and wording come from StudioRules, and the text getters compute their
 * result on each read instead of caching it. Without a browser the destinations are still listed,
 * while the history and the account menu stay empty and browser commands do nothing.
 */
#include "studio/studiosidebarmodel.h"

#include "host/desktopbrowsermodel.h"
#include "studio/studiorules.h"

#include <QVariantMap>

#include <algorithm>

StudioSidebarModel::StudioSidebarModel(QObject *parent)
    : QObject(parent)
    , m_destinations(new DestinationListModel(this))
    , m_threads(new ThreadListModel(this))
{
    // Every input of the lists (the history, the session, the route, the search) announces
    // itself through changed.
    connect(this, &StudioSidebarModel::changed, this, &StudioSidebarModel::refreshLists);
    // Nothing has emitted changed yet, so this call fills the destinations for a sidebar that has
    // neither a browser nor a search.
    refreshLists();
}

void StudioSidebarModel::setBrowser(DesktopBrowserModel *browser)
{
    if (m_browser == browser)
        return;
    // A replaced browser may live on; if it stayed connected, its signals would keep rebuilding
    // these lists.
    if (m_browser)
        disconnect(m_browser, nullptr, this, nullptr);
    m_browser = browser;
    if (browser) {
        // A braced list has one element type, so this loop works only for signals with the same
        // signature. A signal with other arguments needs its own connect call.
        for (auto signal :
             {&DesktopBrowserModel::activeRouteChanged, &DesktopBrowserModel::workspaceSessionStateChanged,
              &DesktopBrowserModel::nativeHistoryChanged, &DesktopBrowserModel::isAccountActionInFlightChanged})
            connect(browser, signal, this, &StudioSidebarModel::changed);
    }
    Q_EMIT browserChanged();
    // Runs refreshLists with m_browser already replaced, so the rows follow the new browser, or
    // lose their history when it is null.
    Q_EMIT changed();
}

void StudioSidebarModel::setMessagingPresented(bool presented)
{
    if (m_messagingPresented == presented)
        return;
    m_messagingPresented = presented;
    Q_EMIT changed();
}

void StudioSidebarModel::setSearchText(const QString &text)
{
    if (m_searchText == text)
        return;
    m_searchText = text;
    Q_EMIT changed();
}

QString StudioSidebarModel::searchToggleSymbol() const
{
    return m_searching ? QStringLiteral("xmark") : QStringLiteral("magnifyingglass");
}

QString StudioSidebarModel::searchToggleHelp() const
{
    return m_searching ? QStringLiteral("Close search") : QStringLiteral("Search Kov AI");
}

void StudioSidebarModel::toggleSearch()
{
    m_searching = !m_searching;
    // Clears the member directly, not through setSearchText, so closing emits changed once and
    // listeners see both values already settled.
    if (!m_searching)
        m_searchText.clear();
    Q_EMIT changed();
}

bool StudioSidebarModel::showsHistory() const
{
    // The result depends on the filtered threads, so a search that matches none gives false even
    // when conversations are saved. A true result also guarantees a non-null m_browser, which
    // refreshLists relies on.
    if (!m_browser || !m_browser->workspaceSessionState().isAuthenticated())
        return false;
    return !StudioRules::visibleThreads(m_browser->nativeHistory().threads, m_searchText).isEmpty();
}

QString StudioSidebarModel::historyLabel() const
{
    return StudioRules::historyLabel(m_searchText);
}

void StudioSidebarModel::refreshLists()
{
    const auto &all = StudioRules::sidebarItems();
    QList<DestinationListModel::Destination> destinations;
    for (const StudioRules::SidebarItem &item : StudioRules::visibleItems(m_searchText)) {
        // Rows carry their position in the full list, because activate looks them up there. If a
        // search leaves only the third destination, its row is number 0 but its index stays 2. The
        // lookup goes by title, so titles must be unique.
        const int index = int(std::find_if(all.cbegin(), all.cend(),
                                           [&](const StudioRules::SidebarItem &i) { return i.title == item.title; })
                              - all.cbegin());
        destinations.append(
            {index, item.title, item.subtitle, item.symbol, m_browser && m_browser->activeRoute() == item.route});
    }
    m_destinations->setDestinations(destinations);

    // Also covers signing out: the rows of the account are removed instead of staying behind.
    if (!showsHistory()) {
        m_threads->setThreads({}, QString());
        return;
    }
    const DesktopConversationHistory history = m_browser->nativeHistory();
    // On routes other than Agent the same threads are listed, but the empty ID means none is
    // passed as active.
    const bool onAgent = m_browser->activeRoute().kind() == TorvaneRoute::Agent;
    m_threads->setThreads(StudioRules::visibleThreads(history.threads, m_searchText),
                          onAgent ? history.activeThreadID : QString());
}

bool StudioSidebarModel::authenticated() const
{
    return m_browser && m_browser->workspaceSessionState().isAuthenticated();
}

QString StudioSidebarModel::statusTooltip() const
{
    return m_browser ? StudioRules::statusDotTooltip(m_browser->workspaceSessionState()) : QString();
}

QString StudioSidebarModel::initials() const
{
    // With no browser, a default-constructed session state goes through the same rules, so the
    // footer needs no separate placeholder text here. The name and detail lines do likewise.
    return StudioRules::footerInitials(m_browser ? m_browser->workspaceSessionState() : WorkspaceSessionState());
}

QString StudioSidebarModel::nameLine() const
{
    return StudioRules::footerName(m_browser ? m_browser->workspaceSessionState() : WorkspaceSessionState());
}

QString StudioSidebarModel::detailLine() const
{
    return StudioRules::footerDetail(m_browser ? m_browser->workspaceSessionState() : WorkspaceSessionState());
}

QVariantList StudioSidebarModel::accountMenu() const
{
    QVariantList list;
    if (!m_browser)
        return list;
    for (const auto &entry :
         StudioRules::accountMenu(m_browser->workspaceSessionState(), m_browser->isAccountActionInFlight())) {
        // The view compares strings, so these must match the kinds named at the accountMenu
        // property. A kind added to the enum would arrive as "action" until it gets its own case.
        const char *kind = entry.kind == StudioRules::AccountMenuEntry::Text ? "text"
            : entry.kind == StudioRules::AccountMenuEntry::Separator         ? "separator"
                                                                             : "action";
        list.append(QVariantMap{{QStringLiteral("kind"), QString::fromLatin1(kind)},
                                {QStringLiteral("title"), entry.title},
                                {QStringLiteral("action"), entry.action},
                                {QStringLiteral("enabled"), entry.enabled},
                                {QStringLiteral("destructive"), entry.destructive}});
    }
    return list;
}

void StudioSidebarModel::activate(int index)
{
    // The index counts in the full list, not in the rows left by a search. The range check also
    // rejects the past-the-end index that refreshLists yields when no title matches.
    const auto &all = StudioRules::sidebarItems();
    if (!m_browser || index < 0 || index >= all.size())
        return;
    m_browser->load(all.at(index).route);
}

void StudioSidebarModel::newChat()
{
    if (m_browser)
        m_browser->startNewChat();
}

void StudioSidebarModel::openThread(const QString &threadID)
{
    if (m_browser)
        m_browser->openConversationThread(threadID);
}

void StudioSidebarModel::triggerAccountAction(const QString &action)
{
    if (!m_browser)
        return;
    // Disabled entries cannot be chosen in the menu; the check here keeps a stale view from
    // starting a second account action.
    const bool busy = m_browser->isAccountActionInFlight();
    // Only the two sign-out actions wait for a running account action; the others go through while
    // busy. An unknown name, or a sign-out while busy, has no effect.
    if (action == QLatin1String("settings"))
        m_browser->requestSettings();
    else if (action == QLatin1String("switchAccount") && !busy)
        m_browser->signOutWorkspace(true);
    else if (action == QLatin1String("signOut") && !busy)
        m_browser->signOutWorkspace(false);
    else if (action == QLatin1String("retry"))
        m_browser->refreshWorkspaceSession();
    else if (action == QLatin1String("signIn"))
        m_browser->presentAuthentication(DesktopAuthIntent::SignIn);
    else if (action == QLatin1String("createAccount"))
        m_browser->presentAuthentication(DesktopAuthIntent::SignUp);
}
