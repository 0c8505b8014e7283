// The built-in chat page of the agent route.

#include "host/desktopbrowsermodel.h"

#include "chat/chatpage.h"

QString DesktopBrowserModel::desktopChatHTML()
{
    return ChatPage::html();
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
