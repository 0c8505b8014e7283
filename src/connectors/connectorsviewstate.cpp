/*
 * Turns the store's connectors, the search text, the scope and the filter into the lists, state
 * panel and labels the screen draws, and turns its buttons into store or browser calls. A change
 * to any of these inputs ends in inputsChanged, which rebuilds the list models and then announces
 * the state area. Store and browser are set independently and may be null or destroyed, so the
 * actions check them before use. Session changes lead to a refresh between shown and hidden;
 * outside that time they are just recorded.
 */
#include "connectors/connectorsviewstate.h"

#include "foundation/text.h"

// The list models are children of this object and their pointers stay fixed for its lifetime, as
// the CONSTANT properties require; their contents are what changes.
ConnectorsViewState::ConnectorsViewState(QObject *parent)
    : QObject(parent)
    , m_installedList(new ConnectorListModel(this))
    , m_featuredList(new ConnectorListModel(this))
    , m_sectionList(new ConnectorSectionListModel(this))
    , m_availableList(new ConnectorListModel(this))
{ }

void ConnectorsViewState::setStore(WorkspaceStore *store)
{
    if (store == m_store)
        return;
    // Without this the previous store would go on driving this view. If it has been destroyed, the
    // QPointer is null and Qt has already dropped its connections.
    if (m_store)
        disconnect(m_store, nullptr, this, nullptr);
    m_store = store;
    // The copy is the baseline for storeConnectorsChanged, so it has to describe what the lists
    // are about to show.
    m_shownConnectors = store ? store->connectors() : QList<ConnectorItem>();
    if (store) {
        connect(store, &WorkspaceStore::connectorsChanged, this, &ConnectorsViewState::storeConnectorsChanged);
        connect(store, &WorkspaceStore::isRefreshingConnectorsChanged, this, &ConnectorsViewState::stateAreaChanged);
        connect(store, &WorkspaceStore::hasLoadedConnectorStateChanged, this, &ConnectorsViewState::stateAreaChanged);
    }
    Q_EMIT storeChanged();
    // Runs for a null store too, which empties the lists left by the previous one.
    inputsChanged();
}

void ConnectorsViewState::storeConnectorsChanged()
{
    // The store signals after each assignment, even of an equal list; this comparison keeps such a
    // refresh from rebuilding anything.
    if (m_store && m_store->connectors() == m_shownConnectors)
        return;
    m_shownConnectors = m_store ? m_store->connectors() : QList<ConnectorItem>();
    inputsChanged();
}

void ConnectorsViewState::inputsChanged()
{
    // The lists are rebuilt before the signal, so a handler that reads both sees them agree.
    refreshLists();
    Q_EMIT stateAreaChanged();
}

void ConnectorsViewState::refreshLists()
{
    const QList<ConnectorItem> visible = visibleConnectors();
    // Installed and available come from the store's full list, so search, scope and filter do not
    // narrow them; the featured and section lists are built from the visible connectors.
    m_installedList->setConnectors(installedConnectors());
    m_featuredList->setConnectors(ConnectorRules::featuredConnectors(visible));
    QList<ConnectorSectionListModel::Section> sections;
    for (const QString &name : ConnectorRules::sectionNames(visible))
        sections.append({name, ConnectorRules::sectionMembers(visible, name)});
    m_sectionList->setSections(sections);
    m_availableList->setConnectors(availableConnectors());
}

void ConnectorsViewState::setBrowser(DesktopBrowserModel *browser)
{
    if (browser == m_browser)
        return;
    if (m_browser)
        disconnect(m_browser, nullptr, this, nullptr);
    m_browser = browser;
    if (browser) {
        // Takes the present state as the baseline, so a later signal that carries the same state
        // starts no refresh.
        m_lastSessionState = browser->workspaceSessionState();
        connect(browser, &DesktopBrowserModel::workspaceSessionStateChanged, this,
                &ConnectorsViewState::sessionStateChanged);
    }
    Q_EMIT browserChanged();
}

void ConnectorsViewState::sessionStateChanged()
{
    if (!m_browser)
        return;
    const WorkspaceSessionState state = m_browser->workspaceSessionState();
    if (state == m_lastSessionState)
        return;
    // Recorded even while hidden. The change is not lost: the refresh in shown checks the account
    // again.
    m_lastSessionState = state;
    if (!m_isShown || !m_store)
        return;
    // Clears the previous account's connectors at once. The refresh repeats this check, which by
    // then changes nothing, and sends no request when nobody is signed in.
    m_store->updateConnectorSession(m_browser);
    m_store->refreshConnectors(m_browser, false);
}

void ConnectorsViewState::setSearchText(const QString &text)
{
    if (text == m_searchText)
        return;
    m_searchText = text;
    Q_EMIT searchTextChanged();
    inputsChanged();
}

void ConnectorsViewState::setSelectedScope(const QString &raw)
{
    // A raw value that does not resolve to a scope is ignored and the present one stays selected.
    const auto scope = ConnectorScope::fromRaw(raw);
    if (!scope || *scope == m_scope)
        return;
    m_scope = *scope;
    Q_EMIT selectedScopeChanged();
    inputsChanged();
}

void ConnectorsViewState::setSelectedFilter(const QString &raw)
{
    const auto filter = ConnectorFilter::fromRaw(raw);
    if (!filter || *filter == m_filter)
        return;
    m_filter = *filter;
    Q_EMIT selectedFilterChanged();
    inputsChanged();
}

void ConnectorsViewState::setAddingConnector(bool adding)
{
    if (adding == m_isAddingConnector)
        return;
    m_isAddingConnector = adding;
    Q_EMIT isAddingConnectorChanged();
}

void ConnectorsViewState::setSelectedConnector(const std::optional<ConnectorItem> &connector)
{
    if (connector == m_selectedConnector)
        return;
    m_selectedConnector = connector;
    Q_EMIT selectedConnectorChanged();
}

void ConnectorsViewState::setConfirmingDisconnect(const std::optional<ConnectorItem> &connector)
{
    if (connector == m_confirmingDisconnect)
        return;
    m_confirmingDisconnect = connector;
    Q_EMIT confirmingDisconnectChanged();
}

QString ConnectorsViewState::disconnectButtonTitle() const
{
    return m_confirmingDisconnect ? QStringLiteral("Disconnect ") + m_confirmingDisconnect->name : QString();
}

QVariantList ConnectorsViewState::scopes()
{
    QVariantList out;
    for (ConnectorScope scope : ConnectorScope::allCases())
        out.append(QVariantMap{{QStringLiteral("raw"), scope.raw()}, {QStringLiteral("title"), scope.title()}});
    return out;
}

QVariantList ConnectorsViewState::filters()
{
    QVariantList out;
    for (ConnectorFilter filter : ConnectorFilter::allCases())
        out.append(QVariantMap{{QStringLiteral("raw"), filter.raw()}, {QStringLiteral("title"), filter.title()}});
    return out;
}

QList<ConnectorItem> ConnectorsViewState::visibleConnectors() const
{
    if (!m_store)
        return {};
    return ConnectorRules::visibleConnectors(m_store->connectors(), m_searchText, m_scope, m_filter);
}

QList<ConnectorItem> ConnectorsViewState::installedConnectors() const
{
    return m_store ? ConnectorRules::installedConnectors(m_store->connectors()) : QList<ConnectorItem>();
}

QList<ConnectorItem> ConnectorsViewState::availableConnectors() const
{
    return m_store ? ConnectorRules::availableConnectors(m_store->connectors()) : QList<ConnectorItem>();
}

ConnectorsViewState::StateArea ConnectorsViewState::stateArea() const
{
    // The order decides the panel. Loading wins just while there are no connectors, so refreshing
    // an existing list keeps its rows on screen. A store that is idle and has not loaded yet gives
    // LoadFailurePanel. With five loaded connectors and a search that matches none, the result is
    // EmptyResultsPanel, even during a refresh.
    if (!m_store)
        return NoStatePanel;
    if (m_store->connectors().isEmpty() && m_store->isRefreshingConnectors())
        return LoadingPanel;
    if (!m_store->hasLoadedConnectorState())
        return LoadFailurePanel;
    if (visibleConnectors().isEmpty())
        return EmptyResultsPanel;
    return NoStatePanel;
}

QString ConnectorsViewState::emptyResultsDescription() const
{
    return ConnectorRules::emptyResultsDescription(m_searchText);
}

QString ConnectorsViewState::emptyResultsButtonTitle() const
{
    return ConnectorRules::emptyResultsButtonTitle(m_searchText);
}

// ---- Actions -------------------------------------------------------------------------------

void ConnectorsViewState::shown()
{
    m_isShown = true;
    // Brings the baseline up to date, so a signal for a change made while hidden does not repeat
    // the refresh below.
    if (m_browser)
        m_lastSessionState = m_browser->workspaceSessionState();
    if (m_store && m_browser)
        m_store->refreshConnectors(m_browser, false);
}

void ConnectorsViewState::hidden()
{
    m_isShown = false;
}

void ConnectorsViewState::refresh()
{
    // Forcing skips the spacing between refreshes but not the store's wait after a rate limit.
    if (m_store && m_browser)
        m_store->refreshConnectors(m_browser, true);
}

void ConnectorsViewState::openSettings()
{
    if (m_browser)
        m_browser->requestSettings();
}

void ConnectorsViewState::use(const ConnectorItem &connector)
{
    if (m_store && m_browser)
        m_store->beginConnectorAuthorization(connector, m_browser);
}

void ConnectorsViewState::showDetails(const ConnectorItem &connector)
{
    setSelectedConnector(connector);
}

void ConnectorsViewState::closeDetails()
{
    setSelectedConnector(std::nullopt);
}

void ConnectorsViewState::toggleSelected()
{
    if (!m_selectedConnector)
        return;
    // Works on a copy, because the calls below emit signals whose handlers may clear the
    // selection.
    const ConnectorItem connector = *m_selectedConnector;
    // A connected app is not disconnected here; it moves to the confirmation, and
    // confirmDisconnect sends the request.
    if (connector.isConnected)
        setConfirmingDisconnect(connector);
    else
        use(connector);
    setSelectedConnector(std::nullopt);
}

void ConnectorsViewState::confirmDisconnect()
{
    if (m_confirmingDisconnect && m_store && m_browser)
        m_store->disconnectConnector(*m_confirmingDisconnect, m_browser);
    // The confirmation closes even if the store or browser is missing or the store declines
    // because another action is pending.
    setConfirmingDisconnect(std::nullopt);
}

void ConnectorsViewState::cancelDisconnect()
{
    setConfirmingDisconnect(std::nullopt);
}

void ConnectorsViewState::resetSearchAndFilter()
{
    // The scope is kept. Each setter rebuilds the lists by itself when its value really changes.
    setSearchText(QString());
    setSelectedFilter(ConnectorFilter(ConnectorFilter::All).raw());
}

void ConnectorsViewState::connectFromAddSheet(const ConnectorItem &connector)
{
    use(connector);
    // The sheet closes whatever the store did with the request; the outcome is told through its
    // service detail text.
    setAddingConnector(false);
}

// ---- Presentation --------------------------------------------------------------------------

QVariantMap ConnectorPresentation::logo(const QString &connectorID)
{
    const ConnectorLogoChoice choice = ConnectorRules::logoChoice(connectorID);
    return {{QStringLiteral("kind"), choice.kind},
            {QStringLiteral("text"), choice.text},
            {QStringLiteral("color"), choice.color}};
}

QString ConnectorPresentation::capabilityText(const ConnectorItem &connector)
{
    return ConnectorRules::metadata(connector).text;
}

QString ConnectorPresentation::blockedLabel(const ConnectorItem &connector)
{
    // Being connected outweighs the status: a connected app marked "unavailable" gets no label. A
    // status that blocks connecting and is neither of the two named below ends as "Needs setup".
    if (connector.isConnected || ConnectorRules::statusAllowsConnecting(connector.connectionStatus))
        return {};
    if (connector.connectionStatus == QLatin1String("setup_required"))
        return QStringLiteral("Coming soon");
    if (connector.connectionStatus == QLatin1String("unavailable"))
        return QStringLiteral("Unavailable");
    return QStringLiteral("Needs setup");
}

int ConnectorPresentation::detailsCornerRadius(const QString &themeId)
{
    return ConnectorRules::detailsPanelCornerRadius(themeId);
}
