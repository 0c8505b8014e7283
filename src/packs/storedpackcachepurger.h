#pragma once

// Removes the pack conversations the chat page keeps in local storage ("torvane.pack.thread."
// and "torvane.pack.conversation." keys of every account) from the persistent web profile.
// Local storage belongs to the profile and the origin, so the purge runs in a hidden page of
// its own on the main view's profile, at the workspace base address.

#include "host/webviewhandle.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <functional>

class QQmlEngine;
class WebProfile;

class StoredPackCachePurger : public QObject, public WebViewDelegate
{
    Q_OBJECT

public:
    // The purge's page, built on demand: tests pass a fake, the application a hidden view on
    // the persistent profile.
    using ViewMaker = std::function<WebViewHandle *(QObject *owner)>;

    explicit StoredPackCachePurger(ViewMaker makeView, QObject *parent = nullptr);
    ~StoredPackCachePurger() override;

    // Starts the purge; the completion runs once, on a later turn, true only when the page
    // answered that the keys are gone.
    void purge(const QUrl &baseURL, std::function<void(bool purged)> completion);
    // Ends the purge; the completion runs at most once.
    void finish(bool purged);

    // The one-line page and the wrapped script whose answer tells success from failure.
    static QString purgeDocument();
    static QString purgeScript();
    // A page that never answers (a hung or crashed renderer) ends the purge as failed.
    static constexpr int purgeTimeLimitMs = 15000;

    // The starter the host model runs on a signed-out reset, over the application's profile.
    static std::function<QObject *(const QUrl &, std::function<void(bool)>)> starter(WebProfile *profile);

    // WebViewDelegate
    bool decidePolicyForNavigationAction(WebViewHandle *webView, const WebNavigationAction &action) override;
    void createWebViewWith(WebViewHandle *, const WebNewWindowAction &) override { }
    void didStartProvisionalNavigation(WebViewHandle *) override { }
    void didCommitNavigation(WebViewHandle *) override { }
    void didFinishNavigation(WebViewHandle *webView) override;
    void didFailNavigation(WebViewHandle *webView, const WebLoadError &error, bool provisional) override;
    void requestMediaCapturePermission(WebViewHandle *, const QUrl &, WebMediaCaptureType,
                                       std::function<void(bool grant)> decisionHandler) override
    {
        decisionHandler(false);
    }

private:
    ViewMaker m_makeView;
    QPointer<WebViewHandle> m_webView;
    std::function<void(bool)> m_completion;
    QTimer m_timeLimit;
    bool m_loadExpected = false;
};
