#pragma once

#include <QColor>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <chrono>
#include <functional>
#include <optional>

class QQmlEngine;
class QTimer;

class BridgeHandler;
class PageBridge;
class QWebEngineCookieStore;
class WebProfile;

// How a navigation started, as far as the policy cares.
enum class WebNavigationType { linkClicked, typed, formSubmitted, backForward, reload, redirect, other };

// One navigation a web view asks about.
struct WebNavigationAction
{
    QUrl url;
    // The frame that navigates: true for the main frame, false for an embedded frame,
    // none when the page asks for a new window.
    std::optional<bool> targetFrameIsMainFrame;
    WebNavigationType type = WebNavigationType::other;
};

// A page asks for a new window (a link with a target, window.open).
struct WebNewWindowAction
{
    QUrl url;
    bool userInitiated = false;
};

// A load that did not finish.
struct WebLoadError
{
    QUrl url;
    QString description;
    int code = 0;
    // The load was stopped or replaced by another one (WebKit's "cancelled").
    bool cancelled = false;
};

enum class WebMediaCaptureType { microphone, camera, cameraAndMicrophone };

// How one page load is made.
struct WebLoadOptions
{
    // Stops the load when its navigation has not committed by then, as a request time-out
    // would; a page that has begun to arrive is never cut off.
    std::optional<std::chrono::milliseconds> timeout;
    // Fetches this one main-frame request from the network, not from the engine's cache.
    bool bypassCache = false;
};

// Chromium's code for a load that timed out (net::ERR_TIMED_OUT).
constexpr int webLoadTimedOutCode = -7;

// A script to run in every page load of one web view.
struct WebUserScript
{
    enum class InjectionPoint { documentCreation, documentReady, deferred };
    QString name;
    QString source;
    InjectionPoint injectionPoint = InjectionPoint::documentReady;
    bool mainFrameOnly = true;
    // 0 is the page's own world; other numbers are isolated worlds.
    int worldId = 0;
};

class WebViewHandle;

// Answers every question a web view asks. The answers must come synchronously except the
// media decision, which may come later but exactly once.
class WebViewDelegate
{
public:
    virtual ~WebViewDelegate() = default;
    virtual bool decidePolicyForNavigationAction(WebViewHandle *webView, const WebNavigationAction &action) = 0;
    virtual void createWebViewWith(WebViewHandle *webView, const WebNewWindowAction &action) = 0;
    virtual void didStartProvisionalNavigation(WebViewHandle *webView) = 0;
    virtual void didCommitNavigation(WebViewHandle *webView) = 0;
    virtual void didFinishNavigation(WebViewHandle *webView) = 0;
    virtual void didFailNavigation(WebViewHandle *webView, const WebLoadError &error, bool provisional) = 0;
    virtual void requestMediaCapturePermission(WebViewHandle *webView, const QUrl &securityOrigin,
                                               WebMediaCaptureType type,
                                               std::function<void(bool grant)> decisionHandler)
        = 0;
};

// One web view as the model sees it. The engine's view is a QML item that may not exist
// yet; every call made before it exists is kept and replayed in order.
class WebViewHandle : public QObject
{
    Q_OBJECT

public:
    using ScriptCallback = std::function<void(const QVariant &result)>;

    explicit WebViewHandle(QObject *parent = nullptr)
        : QObject(parent)
    { }

    void setDelegate(WebViewDelegate *delegate) { m_delegate = delegate; }
    WebViewDelegate *delegate() const { return m_delegate; }

    // Empty while nothing has been loaded.
    virtual QUrl url() const = 0;
    // None while the page has no title element; an empty title is still a title.
    virtual std::optional<QString> title() const = 0;
    virtual bool isLoading() const = 0;
    virtual bool canGoBack() const = 0;
    virtual bool canGoForward() const = 0;

    virtual void load(const QUrl &url) = 0;
    // A load with a time-out or a cache bypass; a time-out reports a failed navigation that
    // is not a cancellation, with webLoadTimedOutCode.
    virtual void load(const QUrl &url, const WebLoadOptions &options) = 0;
    virtual void loadHtml(const QString &html, const QUrl &baseUrl) = 0;
    // The callback, when given, receives the script's result (an invalid QVariant on error).
    virtual void runJavaScript(const QString &script, ScriptCallback callback = {}) = 0;
    // The same in an isolated script world of the main frame (a WebUserScript's worldId),
    // where the page's own scripts cannot reach. Views without an engine answer with an
    // invalid QVariant.
    virtual void runJavaScriptInWorld(const QString &script, int worldId, ScriptCallback callback)
    {
        Q_UNUSED(script)
        Q_UNUSED(worldId)
        if (callback)
            callback(QVariant());
    }
    virtual void goBack() = 0;
    virtual void goForward() = 0;
    virtual void reload() = 0;
    virtual void stop() = 0;
    virtual void setBackgroundColor(const QColor &color) = 0;
    virtual void addUserScript(const WebUserScript &script) = 0;
    // Gives the view the page bridge (the main web view only): pages then reach the handler
    // through window.webkit.messageHandlers. Views without an engine ignore it.
    virtual void enablePageBridge(BridgeHandler *handler) { Q_UNUSED(handler) }
    // A page loaded ahead of being shown that will not be shown after all (the account is
    // signed out) goes with its renderer; its last load waits for the view to be shown.
    virtual void discardUnshownPage() { }
    // A page loaded ahead of being shown that belongs to an account now gone: the view goes
    // with its renderer and forgets the page, as if it had never been given one. A view that
    // was ever on screen is left as it is.
    virtual void forgetUnshownPage() { }
    // Whether the view is placed in a shown part of its window. Views without an engine
    // count as shown.
    virtual bool isShown() const { return true; }
    // Forgets every history entry but the current page: back and forward lead nowhere.
    virtual void clearHistory() { }
    // Starts the view's renderer ahead of its first page: the view is built off screen with
    // nothing in it, so that the first load only loads. A view that has an item already, or
    // no engine to build one with, is left as it is.
    virtual void warmUp() { }
    // Lets go of a warmed view that never got a page and was never on screen; any other view
    // is left as it is.
    virtual void coolDown() { }
    // Whether the view's renderer runs (its item is built), so that a load starts now rather
    // than waiting for the view to be built. Views without an engine count as running.
    virtual bool hasRenderer() const { return true; }

Q_SIGNALS:
    // URL, title, loading flag or history changed.
    void stateChanged();

private:
    WebViewDelegate *m_delegate = nullptr;
};

// Makes the web views of the model: the main one and those of in-app tabs.
class WebViewFactory
{
public:
    virtual ~WebViewFactory() = default;
    virtual WebViewHandle *makeMainWebView(QObject *parent) = 0;
    virtual WebViewHandle *makeBrowserWebView(QObject *parent) = 0;
    // The voice companion's own view: the shared profile, no page bridge, media that may play
    // without a click. Factories without an engine give a tab's kind of view.
    virtual WebViewHandle *makeCompanionWebView(QObject *parent) { return makeBrowserWebView(parent); }
    // The cookie store every view shares; null when there is no engine (tests).
    virtual QWebEngineCookieStore *cookieStore() const = 0;
    // Lets views appear: the QML engine to build them with. Views made earlier are built now.
    virtual void setQmlEngine(QQmlEngine *engine) = 0;
    // The engine's item of a view (built on demand once an engine is known), or null.
    virtual QQuickItem *itemFor(WebViewHandle *handle) = 0;
    // The QML engine is about to go: every view's item is stopped and deleted while the engine
    // still exists. The handles stay usable; their calls wait for the next engine.
    virtual void releaseViews() { }
};

// A Qt WebEngine view behind the handle: a WebEngineView item built from
// qrc:/qt-project.org/imports/Kov/Host/WebEngineViewItem.qml on the shared profile.
class WebEngineViewHandle final : public WebViewHandle
{
    Q_OBJECT

public:
    enum class Role { main, browserTab, companion };

    WebEngineViewHandle(Role role, WebProfile *profile, QObject *parent = nullptr);
    ~WebEngineViewHandle() override;

    Role role() const { return m_role; }
    // Builds the item with this engine unless it exists; replays the waiting calls.
    QQuickItem *materialize(QQmlEngine *engine);
    QQuickItem *item() const { return m_item; }
    // Stops the item's load, detaches the page bridge and deletes the item; later calls wait
    // for an item as they did before the first one.
    void releaseItem();
    // The engine to build the item with once a load or a script needs it (or it is shown);
    // null while no engine may build views.
    void setBuildEngine(QQmlEngine *engine);
    void discardUnshownPage() override;
    void forgetUnshownPage() override;
    bool isShown() const override;
    void clearHistory() override;
    void warmUp() override;
    void coolDown() override;
    bool hasRenderer() const override { return m_item != nullptr; }

    QUrl url() const override;
    std::optional<QString> title() const override;
    bool isLoading() const override;
    bool canGoBack() const override;
    bool canGoForward() const override;

    void load(const QUrl &url) override;
    void load(const QUrl &url, const WebLoadOptions &options) override;
    void loadHtml(const QString &html, const QUrl &baseUrl) override;
    void runJavaScript(const QString &script, ScriptCallback callback = {}) override;
    void runJavaScriptInWorld(const QString &script, int worldId, ScriptCallback callback) override;
    void goBack() override;
    void goForward() override;
    void reload() override;
    void stop() override;
    void setBackgroundColor(const QColor &color) override;
    void addUserScript(const WebUserScript &script) override;
    void enablePageBridge(BridgeHandler *handler) override;

    // Called by the item's QML; not for other callers.
    Q_INVOKABLE void handleNavigationRequest(QObject *request);
    Q_INVOKABLE void handleNewWindowRequest(QObject *request);
    Q_INVOKABLE void handleLoadingChanged(const QUrl &url, int status, const QString &errorString, int errorCode,
                                          int errorDomain);
    Q_INVOKABLE void handleUrlChanged();
    Q_INVOKABLE void handleFeaturePermissionRequested(const QUrl &securityOrigin, const QString &kind,
                                                      const QVariant &feature);
    Q_INVOKABLE void handleScriptResult(int callbackId, const QVariant &result);

Q_SIGNALS:
    // The engine's item exists now; the bridge adds its channel here.
    void itemCreated(QQuickItem *item);

private:
    void whenReady(std::function<void()> call);
    // Like whenReady, for calls that need a page: they build the item when an engine is known.
    void whenPageReady(std::function<void()> call);
    void navigate(const QUrl &url, std::function<void()> call);
    void invokeOnItem(const char *method, const QVariantList &arguments);
    // Load time-out: armed when the load reaches the engine, ended by the load's end.
    void armLoadTimeout(const QUrl &url, std::chrono::milliseconds timeout);
    void loadTimeoutFired();
    QTimer *m_loadTimeout = nullptr;
    QUrl m_timedLoadURL;
    bool m_timedLoadStarted = false;

    Role m_role;
    QPointer<WebProfile> m_profile;
    QPointer<QQuickItem> m_item;
    // The engine that built the item: once it is gone, the item's QML-declared properties
    // no longer exist and nothing of its QML code can run.
    QPointer<QQmlEngine> m_engine;
    BridgeHandler *m_bridgeHandler = nullptr;
    QPointer<PageBridge> m_pageBridge;
    QList<std::function<void()>> m_waiting;
    QPointer<QQmlEngine> m_buildEngine;
    // Given to every item this handle builds, before its first load.
    QList<WebUserScript> m_userScripts;
    // The last load, kept to be made again when an unshown page is discarded.
    std::function<void()> m_lastNavigation;
    bool m_everShown = false;
    bool m_pageDiscarded = false;
    // What the view will show, known before the item exists.
    QUrl m_pendingUrl;
    bool m_committed = false;
    bool m_loading = false;
    QColor m_backgroundColor = Qt::white;
    QHash<int, ScriptCallback> m_scriptCallbacks;
    int m_nextScriptCallback = 1;
};

// The real factory over one web profile.
class WebEngineViewFactory final : public WebViewFactory
{
public:
    explicit WebEngineViewFactory(WebProfile *profile);

    WebViewHandle *makeMainWebView(QObject *parent) override;
    WebViewHandle *makeBrowserWebView(QObject *parent) override;
    WebViewHandle *makeCompanionWebView(QObject *parent) override;
    QWebEngineCookieStore *cookieStore() const override;
    void setQmlEngine(QQmlEngine *engine) override;
    QQuickItem *itemFor(WebViewHandle *handle) override;
    void releaseViews() override;

private:
    WebEngineViewHandle *track(WebEngineViewHandle *handle);
    void watchRootObject(QObject *root);

    QPointer<WebProfile> m_profile;
    QPointer<QQmlEngine> m_engine;
    // An engine whose views were released is going: views are never built in it again, even
    // when a binding asks for them while it is torn down.
    QPointer<QQmlEngine> m_retiredEngine;
    QList<QPointer<WebEngineViewHandle>> m_handles;
    // Context of the engine watches, so none outlives the factory.
    QObject m_watches;
};
