// The built-in chat page of the agent route: its load, and the page hooks the model runs once
// the page reports ready.

#include "host/desktopbrowsermodel.h"

#include "chat/chathooks.h"
#include "chat/chatpage.h"
#include "chat/chatpagehooks.h"
#include "chat/conversationrules.h"
#include "foundation/torvanelog.h"
#include "foundation/torvaneruntime.h"
#include "host/webviewhandle.h"

#include <QPointer>
#include <QTimer>

namespace {

// Qt refuses loadHtml content whose data: URL exceeds 2 MB.
constexpr qsizetype chatPageURLLimit = 2 * 1024 * 1024;

} // namespace

QString DesktopBrowserModel::desktopChatHTML()
{
    return ChatPage::html();
}

void DesktopBrowserModel::loadDesktopChat()
{
    setActiveRoute(TorvaneRoute::agent());
    setSelectedPackHelperID(std::nullopt);
    dropPendingPackWorkspacePrompt();
    m_isShowingDesktopChat = true;
    setCurrentURLString(WorkspaceAddresses::productionAgentPage().toString(QUrl::FullyEncoded));
    const QUrl current = m_webView->url();
    const QUrl base = workspaceAPIBaseURL(TorvaneRuntime::apiBaseOverride(),
                                          current.isEmpty() ? std::nullopt : std::optional<QUrl>(current));
    if (m_chatPage && m_chatPage->takePreload(signedInAccountID().value_or(QString()), base, current)) {
        qCInfo(TorvaneLog::navigation()) << "Showing the chat page loaded ahead";
        m_chatPage->pageWasShown();
        applyNavigationState();
        return;
    }
    loadChatPage(base);
}

void DesktopBrowserModel::preloadDesktopChat()
{
    // Only into an empty main view behind a native screen, whose renderer runs: a view that
    // already has a page (the route opened one, a launch address loaded one) keeps it, and a
    // view that cannot be built yet would only queue the page for whatever it shows first.
    m_webView->warmUp();
    if (!m_chatPage || !m_workspaceSessionState.isAuthenticated() || !m_isShowingNativeScreen
        || !m_webView->url().isEmpty() || m_webView->isLoading() || !m_webView->hasRenderer())
        return;
    const QUrl base = workspaceAPIBaseURL(TorvaneRuntime::apiBaseOverride(), std::nullopt);
    if (loadChatPage(base))
        m_chatPage->pageWillPreload({signedInAccountID().value_or(QString()), base});
}

void DesktopBrowserModel::assembleDesktopChatAhead()
{
    ChatPage::assembleAhead();
}

void DesktopBrowserModel::dropDesktopChatAhead()
{
    ChatPage::dropAhead();
}

bool DesktopBrowserModel::loadChatPage(const QUrl &baseURL)
{
    const QString html = desktopChatHTML();
    const QByteArray utf8 = html.toUtf8();
    const qsizetype prefix = QByteArrayLiteral("data:text/html;charset=UTF-8,").size();
    // A byte takes at most three in the address: only a page that may come near the limit
    // is encoded to measure it.
    if (prefix + 3 * utf8.size() > chatPageURLLimit && prefix + utf8.toPercentEncoding().size() > chatPageURLLimit) {
        qCCritical(TorvaneLog::navigation()) << "The chat page exceeds the web engine's 2 MB limit";
        return false;
    }
    if (m_chatPage)
        m_chatPage->pageWillLoad();
    m_webView->loadHtml(html, baseURL);
    return true;
}

void DesktopBrowserModel::startNewChat()
{
    // The page runs the hook script exactly as specified; the wrapper only tells whether the
    // hook existed, so that a page still starting gets the call once it reports ready.
    static const QString newThreadScript = ConversationRules::reportingHookScript(
        QStringLiteral("torvaneDesktopNewThread"), ConversationRules::newThreadScript());

    if (!m_activeRoute.isPackWorkspace()) {
        setActiveRoute(TorvaneRoute::agent());
        if (!m_isShowingDesktopChat) {
            load(TorvaneRoute::agent());
            QTimer::singleShot(900, this, [this] { startNewChat(); });
            return;
        }
        runPageHookWhenReady(QStringLiteral("torvaneDesktopNewThread"), newThreadScript);
        return;
    }

    if (!m_isShowingDesktopChat)
        return;
    if (m_webView->isLoading()) {
        const TorvaneRoute route = m_activeRoute;
        QTimer::singleShot(500, this, [this, route] {
            if (m_activeRoute == route)
                startNewChat();
        });
        return;
    }
    runPageHookWhenReady(QStringLiteral("torvaneDesktopNewThread"), newThreadScript);
}

void DesktopBrowserModel::runPageHookWhenReady(const QString &hookName, const QString &script)
{
    if (m_chatPage)
        m_chatPage->runWhenReady(hookName, script);
}

void DesktopBrowserModel::pageReportedReady()
{
    if (m_chatPage)
        m_chatPage->pageReportedReady();
}

void DesktopBrowserModel::dropPendingPageHooks()
{
    if (m_chatPage)
        m_chatPage->dropPending();
}

void DesktopBrowserModel::setMainViewSceneRect(const QRectF &rect)
{
    if (m_chatPage)
        m_chatPage->setMainViewSceneRect(rect);
}

void DesktopBrowserModel::setCompanionFootprint(const QRectF &rect)
{
    if (m_chatPage)
        m_chatPage->setCompanionFootprint(rect);
}

namespace {

class ChatRouteOpener final : public RouteOpener
{
public:
    explicit ChatRouteOpener(DesktopBrowserModel &model)
        : m_model(model)
    { }
    void openRoute(const TorvaneRoute &) override { m_model.loadDesktopChat(); }
    bool reloadRoute(const TorvaneRoute &) override
    {
        if (!m_model.isShowingDesktopChat())
            return false;
        m_model.loadDesktopChat();
        return true;
    }
    void surfaceWillChange(const std::optional<TorvaneRoute> &next) override
    {
        // A pack's workspace is the chat page too: its hooks stay for it.
        if (!next || (next->kind() != TorvaneRoute::Agent && !next->isPackWorkspace()))
            m_model.dropPendingPageHooks();
        // The page loaded ahead waits behind native screens and the browser, which leave the
        // main view alone; every other surface loads its own page into it.
        const bool leavesMainViewAlone = next
            && (next->kind() == TorvaneRoute::Agent || next->kind() == TorvaneRoute::BrowserWorkspace
                || !next->nativeAddress().isEmpty());
        if (!leavesMainViewAlone && m_model.chatPageHooks())
            m_model.chatPageHooks()->forgetPreload();
    }

private:
    DesktopBrowserModel &m_model;
};

// The chat page's own loads and history entries, which the trust table would refuse as data:
// addresses.
class ChatPageNavigation final : public NavigationHook
{
public:
    explicit ChatPageNavigation(ChatPageHooks *page)
        : m_page(page)
    { }
    bool letsMainFrameThrough(const WebNavigationAction &action) override
    {
        return m_page && m_page->letsMainFrameThrough(action);
    }
    // A page loaded ahead that failed is loaded again when asked for.
    void mainViewDidFail(const WebLoadError &) override
    {
        if (m_page)
            m_page->forgetPreload();
    }

private:
    QPointer<ChatPageHooks> m_page;
};

// The page loaded ahead belongs to the account it was loaded for: signing out, another account
// or the service becoming unreachable drops it (and its renderer) before anyone can see it.
class ChatPagePreloadSession final : public SessionListener
{
public:
    explicit ChatPagePreloadSession(ChatPageHooks *page)
        : m_page(page)
    { }
    void sessionDidChange(const SessionChange &change) override
    {
        if (change.changesAccount && m_page)
            m_page->dropPreload();
    }

private:
    QPointer<ChatPageHooks> m_page;
};

} // namespace

void installChatRoomHooks(DesktopBrowserModel &model)
{
    auto *page = new ChatPageHooks(&model, &model);
    model.setChatPageHooks(page);
    model.roomHooks().addRouteOpener(TorvaneRoute::Agent, std::make_unique<ChatRouteOpener>(model));
    model.roomHooks().addNavigationHook(std::make_unique<ChatPageNavigation>(page));
    model.roomHooks().addSessionListener(std::make_unique<ChatPagePreloadSession>(page));
}
