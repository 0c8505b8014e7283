#include "chat/chatpagehooks.h"

#include "chat/chatpage.h"
#include "chat/localopenaiservice.h"
#include "host/desktopbrowsermodel.h"

#include <QCryptographicHash>

#include <utility>

ChatPageHooks::ChatPageHooks(DesktopBrowserModel *model, QObject *parent)
    : QObject(parent)
    , m_model(model)
{ }

bool ChatPageHooks::letsMainFrameThrough(const WebNavigationAction &action)
{
    const bool loadExpected = std::exchange(m_loadExpected, false);
    const QUrl &url = action.url;
    // Whatever navigates the main view after the page loaded ahead (another page, the page's
    // own navigation) leaves it no longer the page that was loaded.
    if (!loadExpected)
        m_preload.reset();
    if (url.scheme().toLower() != QLatin1String("data"))
        return false;
    // The page's address is its whole content (~400 KB): BLAKE2b digests it in a fifth of
    // SHA-256's time, on the path of the page's first load.
    const QByteArray digest = QCryptographicHash::hash(url.toEncoded(), QCryptographicHash::Blake2b_256);
    if (loadExpected && (action.type == WebNavigationType::typed || action.type == WebNavigationType::other)) {
        if (!m_historyDigests.contains(digest)) {
            m_historyDigests.append(digest);
            // The view's history is bounded too; older entries cannot come back.
            if (m_historyDigests.size() > 64)
                m_historyDigests.removeFirst();
        }
        return true;
    }
    // Back or forward to the chat page's own entry shows the chat page again, with the state
    // loadDesktopChat gives it (its address, the bridge's chat rule).
    if (action.type != WebNavigationType::backForward || !m_historyDigests.contains(digest))
        return false;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!m_model)
                return;
            m_model->setShowingDesktopChat(true);
            if (!m_model->activeRoute().isPackWorkspace())
                m_model->setActiveRoute(TorvaneRoute::agent());
            m_model->updateState(m_model->webView());
        },
        Qt::QueuedConnection);
    return true;
}

void ChatPageHooks::runWhenReady(const QString &hookName, const QString &script)
{
    if (!m_model)
        return;
    if (m_model->isShowingDesktopChat() && !m_ready) {
        m_pending.removeIf([&](const auto &entry) { return entry.first == hookName; });
        m_pending.append({hookName, script});
        return;
    }
    QPointer<ChatPageHooks> self(this);
    m_model->webView()->runJavaScript(script, [self, hookName, script](const QVariant &result) {
        if (!self || result.toString() != QLatin1String("missing"))
            return;
        // The page has not installed its hooks yet; it reports ready once it has.
        self->m_pending.removeIf([&](const auto &entry) { return entry.first == hookName; });
        self->m_pending.append({hookName, script});
    });
}

void ChatPageHooks::pageReportedReady()
{
    m_ready = true;
    const auto pending = std::exchange(m_pending, {});
    if (!m_model || !m_model->isShowingDesktopChat())
        return;
    reapplyCornerClearance();
    for (const auto &[hookName, script] : pending)
        m_model->webView()->runJavaScript(script);
}

bool ChatPageHooks::takePreload(const QString &signedInAccountID, const QUrl &baseURL, const QUrl &viewURL)
{
    const bool taken = ChatPagePreloadRules::mayTake(m_preload, signedInAccountID, baseURL, viewURL);
    m_preload.reset();
    return taken;
}

void ChatPageHooks::dropPreload()
{
    if (!std::exchange(m_preload, std::nullopt) || !m_model)
        return;
    m_ready = false;
    m_loadExpected = false;
    m_pending.clear();
    m_model->webView()->forgetUnshownPage();
}

void ChatPageHooks::pageWasShown()
{
    // Before it was shown the page ran nothing kept for it (there was nothing to keep), and
    // the corner clearance it knew may be another one's.
    if (m_ready)
        reapplyCornerClearance();
}

void ChatPageHooks::dropPending()
{
    m_pending.clear();
}

void ChatPageHooks::setMainViewSceneRect(const QRectF &rect)
{
    m_mainViewSceneRect = rect;
    updateCornerClearance();
}

void ChatPageHooks::setCompanionFootprint(const QRectF &rect)
{
    m_companionFootprint = rect;
    updateCornerClearance();
}

void ChatPageHooks::updateCornerClearance()
{
    const int clearance = ChatPage::cornerClearance(m_mainViewSceneRect, m_companionFootprint);
    if (clearance == m_cornerClearance)
        return;
    m_cornerClearance = clearance;
    runWhenReady(ChatPage::cornerClearanceHook(), ChatPage::cornerClearanceScript(clearance));
}

void ChatPageHooks::reapplyCornerClearance()
{
    // A freshly loaded page starts without it.
    if (m_cornerClearance > 0 && m_model)
        m_model->webView()->runJavaScript(ChatPage::cornerClearanceScript(m_cornerClearance));
}

LocalOpenAIService *ChatPageHooks::localOpenAI()
{
    if (!m_localOpenAI)
        m_localOpenAI = new LocalOpenAIService(this);
    return m_localOpenAI;
}

LocalOpenAIService *ChatPageHooks::existingLocalOpenAI() const
{
    return m_localOpenAI;
}
