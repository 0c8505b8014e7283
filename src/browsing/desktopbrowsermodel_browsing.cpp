// The in-app browser's tabs on the model: opening, loading, selecting, switching and closing
// tabs, the managed workflow tab, the current page and its hand-off to another browser.

#include "host/desktopbrowsermodel.h"

#include "browsing/browsinghooks.h"
#include "browsing/browsingrules.h"
#include "browsing/managedliveview.h"
#include "foundation/text.h"
#include "foundation/torvanelog.h"
#include "foundation/torvaneruntime.h"
#include "productconfig.h"

namespace {

// Reduces an address to its host for the log, which keeps paths and query text out of it.
QString hostForLog(const QUrl &url)
{
    return url.host().isEmpty() ? QStringLiteral("unknown") : url.host();
}

WebLoadOptions tabPageLoad()
{
    return WebLoadOptions{std::chrono::milliseconds(DesktopBrowserModel::browserPageTimeoutMs), false};
}

// The browser-control page must show the run as it is now, never a cached copy.
WebLoadOptions controlPageLoad()
{
    return WebLoadOptions{std::chrono::milliseconds(DesktopBrowserModel::browserPageTimeoutMs), true};
}

} // namespace

BrowserTabSnapshot BrowserTabSession::snapshot() const
{
    // Title, address and loading state are read from the live web view at each call, so the
    // session's view must still exist.
    return BrowsingRules::snapshot({id, webView->title(), fallbackTitle, managedWorkflowID.has_value(), webView->url(),
                                    requestedURL, webView->isLoading()});
}

BrowserTabSession *DesktopBrowserModel::selectedBrowserSession() const
{
    for (const auto &session : m_browserTabSessions) {
        if (m_selectedBrowserTabID && session->id == *m_selectedBrowserTabID)
            return session.get();
    }
    // A missing or stale selection falls back to the first tab, so callers use the result without
    // a null test. This holds only while the list has at least one session, which closeBrowserTab
    // sees to by replacing the last tab.
    return m_browserTabSessions.front().get();
}

void DesktopBrowserModel::refreshBrowserTabSnapshots()
{
    QList<BrowserTabSnapshot> snapshots;
    snapshots.reserve(qsizetype(m_browserTabSessions.size()));
    for (const auto &session : m_browserTabSessions)
        snapshots.append(session->snapshot());
    // Views redraw on every assignment, even an equal one.
    m_browserTabs = snapshots;
    Q_EMIT browserTabsChanged();
}

void DesktopBrowserModel::refreshBrowserTabSnapshot(WebViewHandle *webView)
{
    BrowserTabSession *session = sessionFor(webView);
    if (!session)
        return;
    const QUrl current = webView->url();
    // The session remembers where an ordinary tab has gone. A managed tab keeps its control
    // address, because that is the address tabAddress shows for it.
    if (!current.isEmpty() && !session->managedWorkflowID)
        session->requestedURL = current;
    // A blank title leaves the earlier one in place, so the pill does not lose its label while a
    // page has none.
    if (const auto title = BrowsingRules::reportedTitle(webView->title()))
        session->fallbackTitle = *title;
    refreshBrowserTabSnapshots();
}

std::unique_ptr<BrowserTabSession>
DesktopBrowserModel::makeBrowserSession(const QUrl &url, const std::optional<QString> &title,
                                        const std::optional<QString> &managedWorkflowID)
{
    // The session comes back unloaded and outside the list. The caller must add it, and either
    // start the load or leave it to the first time the tab is shown.
    WebViewHandle *view = makeBrowserWebView();
    auto session = std::make_unique<BrowserTabSession>(view, url, title.value_or(displayTitle(url)));
    session->managedWorkflowID = managedWorkflowID;
    return session;
}

void DesktopBrowserModel::openInAppBrowserTab(const QUrl &url, const QString &title)
{
    // An empty title is passed as none so that makeBrowserSession takes the address's display
    // title; an empty text inside the optional would be kept as it is.
    auto session
        = makeBrowserSession(url, title.isEmpty() ? std::nullopt : std::optional<QString>(title), std::nullopt);
    // Taken before the move; the session stays at its heap address even when the vector grows.
    BrowserTabSession *tab = session.get();
    m_browserTabSessions.push_back(std::move(session));
    qCInfo(TorvaneLog::browser()).noquote()
        << QStringLiteral("Opened in-app tab host=%1 tabs=%2").arg(hostForLog(url)).arg(m_browserTabSessions.size());
    // The session is already in the list at this point. Selected earlier, its id would name no
    // tab, and selectedBrowserSession would answer with the first one.
    setSelectedBrowserTabID(tab->id);
    refreshBrowserTabSnapshots();
    setActiveRoute(TorvaneRoute::browserWorkspace());
    tab->webView->load(url, tabPageLoad());
    updateState(tab->webView);
}

void DesktopBrowserModel::openInAppBrowserTabBehind(const QUrl &url)
{
    // Selection and route stay as they are and nothing is loaded. The page is fetched by
    // loadSelectedTabIfUnloaded when the tab is first shown.
    m_browserTabSessions.push_back(makeBrowserSession(url, std::nullopt, std::nullopt));
    qCInfo(TorvaneLog::browser()).noquote() << QStringLiteral("Opened in-app tab behind host=%1 tabs=%2")
                                                   .arg(hostForLog(url))
                                                   .arg(m_browserTabSessions.size());
    refreshBrowserTabSnapshots();
}

void DesktopBrowserModel::loadCurrentBrowserTab(const QUrl &url, const QString &title)
{
    BrowserTabSession *session = selectedBrowserSession();
    setActiveRoute(TorvaneRoute::browserWorkspace());
    // These two fields are what the snapshot shows while the view reports no address or title of
    // its own, so they are set before the refresh.
    session->requestedURL = url;
    session->fallbackTitle = title.isEmpty() ? displayTitle(url) : title;
    setCurrentURLString(url.toString(QUrl::FullyEncoded));
    refreshBrowserTabSnapshots();
    session->webView->load(url, tabPageLoad());
    updateState(session->webView);
}

std::optional<QUrl> DesktopBrowserModel::browserURL(const QString &text)
{
    return BrowsingRules::browserURL(text, ProductConfig::searchHost());
}

void DesktopBrowserModel::loadBrowserAddress(const QString &text)
{
    // Blank text, or dotted text that forms no address, leaves the current page alone.
    if (const auto url = browserURL(text))
        loadCurrentBrowserTab(*url, QString());
}

void DesktopBrowserModel::selectBrowserTab(const QUuid &id)
{
    BrowserTabSession *found = nullptr;
    for (const auto &session : m_browserTabSessions) {
        if (session->id == id)
            found = session.get();
    }
    // An unknown id is dropped before anything changes, so the selection is not moved to a tab
    // that does not exist.
    if (!found)
        return;
    setSelectedBrowserTabID(id);
    setActiveRoute(TorvaneRoute::browserWorkspace());
    showSelectedBrowserTab();
}

bool DesktopBrowserModel::loadSelectedTabIfUnloaded()
{
    // A tab born unloaded (the first "Gmail" tab while the agent opened others) gets its page
    // when it is first shown, as the route loader does for the first tab.
    BrowserTabSession *session = selectedBrowserSession();
    // An empty address in the view is the mark of a tab that was never loaded.
    if (!session->webView->url().isEmpty())
        return false;
    // Both arguments refer to the session's own fields, which loadCurrentBrowserTab assigns again.
    // That is harmless as long as it does not clear either field before reading the argument.
    loadCurrentBrowserTab(session->requestedURL, session->fallbackTitle);
    return true;
}

void DesktopBrowserModel::showSelectedBrowserTab()
{
    // loadCurrentBrowserTab updates the state itself, so the call here is only for a tab that
    // already has its page.
    if (!loadSelectedTabIfUnloaded())
        updateState(selectedBrowserSession()->webView);
}

void DesktopBrowserModel::closeBrowserTab(const QUuid &id)
{
    const auto it = std::find_if(m_browserTabSessions.begin(), m_browserTabSessions.end(),
                                 [&](const auto &session) { return session->id == id; });
    if (it == m_browserTabSessions.end())
        return;
    const int index = int(it - m_browserTabSessions.begin());

    // Retire the page: nothing of it may call back, and its memory goes with the tab.
    WebViewHandle *retired = (*it)->webView;
    retired->stop();
    // The delegate is removed before the blank page is loaded, so the events of that load do not
    // reach the model.
    retired->setDelegate(nullptr);
    retired->loadHtml(QString(), QUrl());
    // Deletion waits for the event loop, so a close that began in a callback of this view can
    // still return through it.
    retired->deleteLater();

    // The last tab is replaced, not just removed, because selectedBrowserSession needs a first
    // element. The replacement stays unloaded, and the user is taken to the agent page. The list
    // is empty while makeBrowserSession runs, so nothing called from there may ask for the
    // selected session.
    if (m_browserTabSessions.size() == 1) {
        m_browserTabSessions.clear();
        m_browserTabSessions.push_back(
            makeBrowserSession(WorkspaceAddresses::gmailInbox(), QStringLiteral("Gmail"), std::nullopt));
        setSelectedBrowserTabID(m_browserTabSessions.front()->id);
        refreshBrowserTabSnapshots();
        load(TorvaneRoute::agent());
        return;
    }

    // Decided before the erase: closeSelectedInAppBrowserTab passes a reference to the session's
    // own id, which dies with the session. The id must not be read after that.
    const bool wasSelected = m_selectedBrowserTabID && *m_selectedBrowserTabID == id;
    m_browserTabSessions.erase(it);
    if (!wasSelected) {
        refreshBrowserTabSnapshots();
        return;
    }
    // The size is read after the erase, so it is the number of tabs left. Closing the last of
    // three gives min(2, 1) = 1, the tab to its left.
    const int next = BrowsingRules::selectionAfterClose(index, int(m_browserTabSessions.size()));
    BrowserTabSession *neighbour = m_browserTabSessions.at(std::size_t(next)).get();
    setSelectedBrowserTabID(neighbour->id);
    setActiveRoute(TorvaneRoute::browserWorkspace());
    showSelectedBrowserTab();
    // When the neighbour already has its page, showSelectedBrowserTab publishes no list, so this
    // refresh is what removes the closed tab from the strip.
    refreshBrowserTabSnapshots();
}

void DesktopBrowserModel::openNewBrowserTab()
{
    openInAppBrowserTab(BrowsingRules::searchHomeURL(ProductConfig::searchHost()), QStringLiteral("New tab"));
}

void DesktopBrowserModel::openWebMailInSelectedTab()
{
    loadCurrentBrowserTab(WorkspaceAddresses::gmailInbox(), QStringLiteral("Gmail"));
}

QString DesktopBrowserModel::tabPillSymbol(const QString &urlString) const
{
    return BrowsingRules::pillSymbol(urlString, WorkspaceAddresses::gmailWebHost(),
                                     WorkspaceAddresses::googleDriveWebHost());
}

QUrl DesktopBrowserModel::managedBrowserBaseURL() const
{
    const QUrl current = m_webView->url();
    // A view without a page is passed on as no address, not as an empty URL.
    return workspaceAPIBaseURL(TorvaneRuntime::apiBaseOverride(),
                               current.isEmpty() ? std::nullopt : std::optional<QUrl>(current));
}

// ---- The agent's tab operations ---------------------------------------------------------------

bool DesktopBrowserModel::openManagedBrowserWorkflow(const QString &workflowID, const QString &title)
{
    // The identifier and its control address are both checked before any state changes, so a false
    // result leaves tabs, selection and route untouched.
    const auto reference = ManagedBrowserWorkflowReference::make(workflowID);
    if (!reference)
        return false;
    const auto control = reference->controlURL(managedBrowserBaseURL());
    if (!control)
        return false;
    setRequestedMonitoredWorkflowID(reference->id());
    QString tabTitle = Text::trimmed(title);
    if (tabTitle.isEmpty())
        tabTitle = QStringLiteral("Managed browser");

    for (const auto &session : m_browserTabSessions) {
        // A workflow that already has a tab gets it back, so asking twice does not open two. The
        // page is loaded again so that it shows the run's present state. Ordinary tabs hold no
        // workflow id and cannot match.
        if (session->managedWorkflowID == reference->id()) {
            session->requestedURL = *control;
            session->fallbackTitle = tabTitle;
            setSelectedBrowserTabID(session->id);
            setActiveRoute(TorvaneRoute::browserWorkspace());
            session->webView->load(*control, controlPageLoad());
            refreshBrowserTabSnapshots();
            updateState(session->webView);
            return true;
        }
    }

    BrowserTabSession *tab = nullptr;
    BrowserTabSession *only = m_browserTabSessions.size() == 1 ? m_browserTabSessions.front().get() : nullptr;
    // A single tab that never loaded and belongs to no workflow is taken over, so no unused
    // starting tab is left beside the managed one. In other cases a new session is added.
    if (only && only->webView->url().isEmpty() && !only->managedWorkflowID) {
        only->requestedURL = *control;
        only->fallbackTitle = tabTitle;
        only->managedWorkflowID = reference->id();
        tab = only;
    } else {
        m_browserTabSessions.push_back(makeBrowserSession(*control, tabTitle, reference->id()));
        tab = m_browserTabSessions.back().get();
    }
    // The workflow's identifier goes to the log as a hash only.
    qCInfo(TorvaneLog::browser()).noquote()
        << QStringLiteral("Opened managed browser workflow=") + TorvaneLog::privateHash(reference->id());
    setSelectedBrowserTabID(tab->id);
    setActiveRoute(TorvaneRoute::browserWorkspace());
    refreshBrowserTabSnapshots();
    tab->webView->load(*control, controlPageLoad());
    updateState(tab->webView);
    return true;
}

DesktopActionResult DesktopBrowserModel::closeSelectedInAppBrowserTab()
{
    // "No tab selected": no selection, or one that names no tab.
    BrowserTabSession *selected = nullptr;
    // Searched by hand because selectedBrowserSession would fall back to the first tab, and a
    // stale selection would then close a tab that nobody chose.
    for (const auto &session : m_browserTabSessions) {
        if (m_selectedBrowserTabID && session->id == *m_selectedBrowserTabID)
            selected = session.get();
    }
    if (selected && m_browserTabSessions.size() > 1) {
        closeBrowserTab(selected->id);
        return DesktopActionResult::success(QStringLiteral("Closed the active Kov AI browser tab."));
    }
    // Leaves the workspace without closing a tab: a sole tab keeps its session and page for the
    // next visit.
    load(TorvaneRoute::agent());
    return DesktopActionResult::success(QStringLiteral("Closed Kov AI's in-app browser workspace."));
}

DesktopActionResult DesktopBrowserModel::switchInAppBrowserTab(const QString &direction)
{
    const int count = int(m_browserTabSessions.size());
    // This also keeps a zero count away from the modulo in switchedIndex.
    if (count <= 1)
        return DesktopActionResult::failure(
            QStringLiteral("Kov AI has one browser tab open. Open another page first, then I can switch tabs."));
    // Stays -1 when the selection names no tab; switchedIndex then counts from 0, so with three
    // tabs next gives 1 and previous gives 2.
    int position = -1;
    for (int i = 0; i < count; ++i) {
        if (m_selectedBrowserTabID && m_browserTabSessions.at(std::size_t(i))->id == *m_selectedBrowserTabID)
            position = i;
    }
    const bool previous = direction == QLatin1String("previous");
    const int next = BrowsingRules::switchedIndex(position, count, previous);
    selectBrowserTab(m_browserTabSessions.at(std::size_t(next))->id);
    return DesktopActionResult::success(QStringLiteral("Switched to the %1 Kov AI browser tab.")
                                            .arg(previous ? QStringLiteral("previous") : QStringLiteral("next")));
}

// ---- The current page and its hand-off --------------------------------------------------------

QUrl DesktopBrowserModel::currentPageURL() const
{
    // The workspace comes first, then the desktop chat, then the main web view. The chat answers
    // with the agent page's fixed address and does not consult the view.
    if (m_activeRoute.kind() == TorvaneRoute::BrowserWorkspace) {
        const BrowserTabSession *tab = selectedBrowserSession();
        return BrowsingRules::tabAddress(tab->managedWorkflowID.has_value(), tab->webView->url(), tab->requestedURL);
    }
    if (m_isShowingDesktopChat)
        return WorkspaceAddresses::productionAgentPage();
    const QUrl current = m_webView->url();
    // Until the main view has an address, the active route's own one stands in.
    return current.isEmpty() ? m_activeRoute.url() : current;
}

void DesktopBrowserModel::openCurrentInTorvaneBrowser()
{
    const QUrl url = currentPageURL();
    // Inside the workspace the page is loaded again in its own tab; from elsewhere it gets a new
    // tab, so no open page is replaced.
    if (m_activeRoute.kind() == TorvaneRoute::BrowserWorkspace)
        loadCurrentBrowserTab(url, m_title);
    else
        openInAppBrowserTab(url, m_title);
}

void DesktopBrowserModel::openCurrentInChrome()
{
    const QUrl url = currentPageURL();
    const QString label = Text::isBlank(m_title) ? displayTitle(url) : m_title;
    qCInfo(TorvaneLog::browser()).noquote() << QStringLiteral("Chrome handoff host=") + hostForLog(url);
    // The empty callback drops the outcome of the hand-off; nothing here reacts to it.
    openURL(url, QStringLiteral("com.google.Chrome"), QStringLiteral("Google Chrome"), label,
            [](const DesktopActionResult &) {});
}

void DesktopBrowserModel::openCurrentInSafari()
{
    const QUrl url = currentPageURL();
    const QString label = Text::isBlank(m_title) ? displayTitle(url) : m_title;
    qCInfo(TorvaneLog::browser()).noquote() << QStringLiteral("Safari handoff host=") + hostForLog(url);
    openURL(url, QStringLiteral("com.apple.Safari"), QStringLiteral("Safari"), label,
            [](const DesktopActionResult &) {});
}

namespace {

// Answers for the browser workspace route on the model's behalf. It keeps no state of its own and
// works on whichever tab is selected when it is called.
class BrowserRouteOpener final : public RouteOpener
{
public:
    explicit BrowserRouteOpener(DesktopBrowserModel &model)
        : m_model(model)
    { }
    void openRoute(const TorvaneRoute &) override
    {
        BrowserTabSession *session = m_model.selectedBrowserSession();
        // A tab that has a page is not loaded again when the route opens; the model only takes
        // over its state.
        if (session->webView->url().isEmpty())
            m_model.loadCurrentBrowserTab(WorkspaceAddresses::gmailInbox(), QStringLiteral("Gmail"));
        else
            m_model.updateState(session->webView);
    }
    // A tab that never loaded has nothing to reload: it loads its address instead.
    bool reloadRoute(const TorvaneRoute &) override { return m_model.loadSelectedTabIfUnloaded(); }

private:
    // A plain reference, so the model must outlive the opener.
    DesktopBrowserModel &m_model;
};

} // namespace

void installBrowsingRoomHooks(DesktopBrowserModel &model)
{
    // The hooks take ownership of the opener. Until this has run, the workspace route has no
    // opener from this room.
    model.roomHooks().addRouteOpener(TorvaneRoute::BrowserWorkspace, std::make_unique<BrowserRouteOpener>(model));
}
