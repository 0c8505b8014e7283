#pragma once

#include "chat/chatpagepreload.h"
#include "host/webviewhandle.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QString>

#include <optional>
#include <utility>

class DesktopBrowserModel;
class LocalOpenAIService;

// The built-in chat page's state on the client side, for one model: whether the page shown
// has reported that its hooks exist, the hook scripts kept until it does, the corner it keeps
// clear of the voice companion, and the direct OpenAI requests it asked for. The model's chat
// operations forward here; the chat room's hook installer gives every model one.
class ChatPageHooks : public QObject
{
    Q_OBJECT

public:
    explicit ChatPageHooks(DesktopBrowserModel *model, QObject *parent = nullptr);

    // A new chat page loads: until it reports ready, a hook script could still reach the page
    // being replaced, so scripts are kept.
    // It reaches the navigation policy as one data: address, which is let through once.
    void pageWillLoad()
    {
        m_ready = false;
        m_loadExpected = true;
        m_preload.reset();
    }
    // The page that just started to load is loaded ahead of the agent route, for this account
    // and API base, while another screen shows (call after pageWillLoad).
    void pageWillPreload(const ChatPagePreload &preload) { m_preload = preload; }
    // Whether the agent route may show the page loaded ahead as it is (ChatPagePreloadRules);
    // either way the preload is spent: a page once shown is the route's like any other.
    bool takePreload(const QString &signedInAccountID, const QUrl &baseURL, const QUrl &viewURL);
    // The page loaded ahead will not be shown: another page replaces it (the record goes),
    // or its account is gone (dropPreload: the page goes too, with its renderer).
    void forgetPreload() { m_preload.reset(); }
    void dropPreload();
    bool hasPreload() const { return m_preload.has_value(); }
    // A page reported ready while it was not shown (loaded ahead): what a shown page gets at
    // its ready report it gets now.
    void pageWasShown();
    // Whether a main-frame navigation of the main view is the chat page's: the load just
    // asked for (the next main-frame navigation spends that permission, whatever it is), or
    // going back or forward to a chat page loaded before, which shows the chat page again.
    bool letsMainFrameThrough(const WebNavigationAction &action);
    // Runs a page hook now, or keeps it (one per hook name, the latest) until the chat page
    // reports ready. The script must evaluate to "missing" when the hook is absent.
    void runWhenReady(const QString &hookName, const QString &script);
    // The page's hooks exist: what was kept for it runs now.
    void pageReportedReady();
    void dropPending();
    bool hasPending() const { return !m_pending.isEmpty(); }

    void setMainViewSceneRect(const QRectF &rect);
    void setCompanionFootprint(const QRectF &rect);

    // The direct OpenAI requests, made on first use.
    LocalOpenAIService *localOpenAI();
    // The same, or none when no request was ever made.
    LocalOpenAIService *existingLocalOpenAI() const;

private:
    void updateCornerClearance();
    void reapplyCornerClearance();

    QPointer<DesktopBrowserModel> m_model;
    // Page hooks waiting for the chat page to report ready, by hook name.
    QList<std::pair<QString, QString>> m_pending;
    // The chat page shown now has reported that its hooks exist.
    bool m_ready = false;
    // Set by a load of the chat page; the next main-frame navigation of the main view spends it.
    bool m_loadExpected = false;
    // Digests of the chat page addresses the main view loaded, so that going back or forward
    // to one of those history entries passes (and no other data: address).
    QList<QByteArray> m_historyDigests;
    // The page loaded ahead of the agent route, untouched since; none once it was shown or
    // anything else reached the main view.
    std::optional<ChatPagePreload> m_preload;
    QRectF m_mainViewSceneRect;
    QRectF m_companionFootprint;
    int m_cornerClearance = 0;
    QPointer<LocalOpenAIService> m_localOpenAI;
};
