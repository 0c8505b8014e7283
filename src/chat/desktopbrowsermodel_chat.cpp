// The built-in chat page of the agent route: its load, and the page hooks the model runs once
// the page reports ready.

#include "host/desktopbrowsermodel.h"

#include "chat/chatpage.h"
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
    m_pendingPackWorkspacePrompt.reset();
    m_isShowingDesktopChat = true;
    setCurrentURLString(WorkspaceAddresses::productionAgentPage().toString(QUrl::FullyEncoded));
    const QUrl current = m_webView->url();
    loadChatPage(workspaceAPIBaseURL(TorvaneRuntime::apiBaseOverride(),
                                     current.isEmpty() ? std::nullopt : std::optional<QUrl>(current)));
}

void DesktopBrowserModel::loadChatPage(const QUrl &baseURL)
{
    const QString html = desktopChatHTML();
    const QByteArray utf8 = html.toUtf8();
    const qsizetype prefix = QByteArrayLiteral("data:text/html;charset=UTF-8,").size();
    // A byte takes at most three in the address: only a page that may come near the limit
    // is encoded to measure it.
    if (prefix + 3 * utf8.size() > chatPageURLLimit && prefix + utf8.toPercentEncoding().size() > chatPageURLLimit) {
        qCCritical(TorvaneLog::navigation()) << "The chat page exceeds the web engine's 2 MB limit";
        return;
    }
    m_chatPageLoadExpected = true;
    // Until the new page reports ready, a hook script could still reach the page being replaced.
    m_chatPageReady = false;
    m_webView->loadHtml(html, baseURL);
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
    if (m_isShowingDesktopChat && !m_chatPageReady) {
        m_pendingPageHooks.removeIf([&](const auto &entry) { return entry.first == hookName; });
        m_pendingPageHooks.append({hookName, script});
        return;
    }
    QPointer<DesktopBrowserModel> self(this);
    m_webView->runJavaScript(script, [self, hookName, script](const QVariant &result) {
        if (!self || result.toString() != QLatin1String("missing"))
            return;
        // The page has not installed its hooks yet; it reports ready once it has.
        self->m_pendingPageHooks.removeIf([&](const auto &entry) { return entry.first == hookName; });
        self->m_pendingPageHooks.append({hookName, script});
    });
}

void DesktopBrowserModel::pageReportedReady()
{
    m_chatPageReady = true;
    const auto pending = std::exchange(m_pendingPageHooks, {});
    if (!m_isShowingDesktopChat)
        return;
    reapplyChatCornerClearance();
    for (const auto &[hookName, script] : pending)
        m_webView->runJavaScript(script);
}

void DesktopBrowserModel::dropPendingPageHooks()
{
    m_pendingPageHooks.clear();
}

void DesktopBrowserModel::setMainViewSceneRect(const QRectF &rect)
{
    m_mainViewSceneRect = rect;
    updateChatCornerClearance();
}

void DesktopBrowserModel::setCompanionFootprint(const QRectF &rect)
{
    m_companionFootprint = rect;
    updateChatCornerClearance();
}

void DesktopBrowserModel::updateChatCornerClearance()
{
    const int clearance = ChatPage::cornerClearance(m_mainViewSceneRect, m_companionFootprint);
    if (clearance == m_chatCornerClearance)
        return;
    m_chatCornerClearance = clearance;
    runPageHookWhenReady(ChatPage::cornerClearanceHook(), ChatPage::cornerClearanceScript(clearance));
}

void DesktopBrowserModel::reapplyChatCornerClearance()
{
    // A freshly loaded page starts without it.
    if (m_chatCornerClearance > 0)
        m_webView->runJavaScript(ChatPage::cornerClearanceScript(m_chatCornerClearance));
}
