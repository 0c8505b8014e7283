#include "host/webviewhandle.h"

#include "host/pagebridge.h"

#include "foundation/torvanelog.h"
#include "host/webprofile.h"

#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWebEngineProfile>
#include <QQuickWindow>
#include <QTimer>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNavigationRequest>
#include <QWebEngineNewWindowRequest>

namespace {

QUrl webViewItemUrl()
{
    return QUrl(QStringLiteral("qrc:/qt-project.org/imports/Kov/Host/WebEngineViewItem.qml"));
}

// Chromium's own code for a load that was aborted (replaced, stopped or refused).
constexpr int abortedLoadCode = -3;

WebNavigationType navigationType(QWebEngineNavigationRequest::NavigationType type)
{
    switch (type) {
    case QWebEngineNavigationRequest::LinkClickedNavigation:
        return WebNavigationType::linkClicked;
    case QWebEngineNavigationRequest::TypedNavigation:
        return WebNavigationType::typed;
    case QWebEngineNavigationRequest::FormSubmittedNavigation:
        return WebNavigationType::formSubmitted;
    case QWebEngineNavigationRequest::BackForwardNavigation:
        return WebNavigationType::backForward;
    case QWebEngineNavigationRequest::ReloadNavigation:
        return WebNavigationType::reload;
    case QWebEngineNavigationRequest::RedirectNavigation:
        return WebNavigationType::redirect;
    case QWebEngineNavigationRequest::OtherNavigation:
        return WebNavigationType::other;
    }
    return WebNavigationType::other;
}

} // namespace

WebEngineViewHandle::WebEngineViewHandle(Role role, WebProfile *profile, QObject *parent)
    : WebViewHandle(parent)
    , m_role(role)
    , m_profile(profile)
{ }

WebEngineViewHandle::~WebEngineViewHandle()
{
    releaseItem();
}

void WebEngineViewHandle::releaseItem()
{
    if (m_loadTimeout)
        m_loadTimeout->stop();
    if (m_pageBridge)
        m_pageBridge->setHandler(nullptr);
    m_pageBridge = nullptr;
    if (!m_item)
        return;
    QQuickItem *item = m_item.data();
    m_item = nullptr;
    item->disconnect(this);
    // Once the engine is gone the item's QML-declared members no longer exist and touching
    // them would run QML code without an engine.
    if (m_engine) {
        item->setProperty("handle", QVariant::fromValue<QObject *>(nullptr));
        QMetaObject::invokeMethod(item, "stop");
    }
    m_engine = nullptr;
    item->setParentItem(nullptr);
    delete item;
    // What the view showed is kept so a later item (a new engine) starts where this one was.
    m_loading = false;
    m_committed = false;
    m_scriptCallbacks.clear();
}

QQuickItem *WebEngineViewHandle::materialize(QQmlEngine *engine)
{
    if (m_item || !engine || !m_profile)
        return m_item;
    QQmlComponent component(engine, webViewItemUrl());
    QObject *object = component.createWithInitialProperties(
        {
            {QStringLiteral("profile"), QVariant::fromValue<QObject *>(m_profile->quickProfile())},
            {QStringLiteral("mainView"), m_role == Role::main},
            {QStringLiteral("autoplay"), m_role != Role::browserTab},
            {QStringLiteral("backgroundColor"), m_backgroundColor},
            {QStringLiteral("handle"), QVariant::fromValue<QObject *>(this)},
        },
        engine->rootContext());
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item) {
        qCCritical(TorvaneLog::navigation()) << "Web view could not be created:" << component.errorString();
        delete object;
        return nullptr;
    }
    QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
    item->setParent(this);
    m_item = item;
    m_engine = engine;
    m_pageDiscarded = false;
    m_everShown = item->window() != nullptr;
    connect(item, &QQuickItem::windowChanged, this, [this](QQuickWindow *window) {
        if (window)
            m_everShown = true;
    });
    for (const WebUserScript &script : std::as_const(m_userScripts))
        QMetaObject::invokeMethod(item, "addUserScript", Q_ARG(QVariant, script.name), Q_ARG(QVariant, script.source),
                                  Q_ARG(QVariant, int(script.injectionPoint)), Q_ARG(QVariant, script.mainFrameOnly),
                                  Q_ARG(QVariant, script.worldId));
    // Before any queued load: the bridge's scripts apply only to loads made after them.
    if (m_bridgeHandler)
        m_pageBridge = PageBridge::install(item, m_bridgeHandler);
    Q_EMIT itemCreated(item);
    const auto waiting = std::exchange(m_waiting, {});
    for (const auto &call : waiting)
        call();
    Q_EMIT stateChanged();
    return m_item;
}

void WebEngineViewHandle::whenReady(std::function<void()> call)
{
    if (m_item)
        call();
    else
        m_waiting.append(std::move(call));
}

void WebEngineViewHandle::whenPageReady(std::function<void()> call)
{
    if (m_item) {
        call();
        return;
    }
    m_waiting.append(std::move(call));
    // A renderer starts only for a view that has a page to show: a script for a view that
    // never loaded one, or whose unshown page was discarded, waits like any other call.
    if (m_buildEngine && m_lastNavigation && !m_pageDiscarded)
        materialize(m_buildEngine);
}

void WebEngineViewHandle::navigate(const QUrl &url, std::function<void()> call)
{
    if (!m_item)
        m_pendingUrl = url;
    m_lastNavigation = call;
    m_pageDiscarded = false;
    whenPageReady(std::move(call));
}

void WebEngineViewHandle::setBuildEngine(QQmlEngine *engine)
{
    m_buildEngine = engine;
    if (!engine || m_item)
        return;
    // A view with a page waiting builds it now; a view with nothing to show stays unbuilt.
    if (m_lastNavigation && !m_pageDiscarded)
        materialize(engine);
}

void WebEngineViewHandle::discardUnshownPage()
{
    if (!m_item || m_everShown)
        return;
    const std::function<void()> last = m_lastNavigation;
    const QUrl pending = url();
    releaseItem();
    // Scripts meant for the discarded page would find a fresh one; only its load is made again.
    m_waiting.clear();
    if (last)
        m_waiting.append(last);
    // A view warmed up with nothing in it has no address to come back to.
    m_pendingUrl = last ? pending : QUrl();
    m_pageDiscarded = true;
    Q_EMIT stateChanged();
}

void WebEngineViewHandle::forgetUnshownPage()
{
    if (m_everShown)
        return;
    if (m_item)
        releaseItem();
    m_waiting.clear();
    m_scriptCallbacks.clear();
    m_lastNavigation = nullptr;
    m_pendingUrl = QUrl();
    m_pageDiscarded = false;
    Q_EMIT stateChanged();
}

bool WebEngineViewHandle::isShown() const
{
    // An item's visibility includes its ancestors': a view placed in a hidden screen is not shown.
    return m_item && m_item->window() && m_item->isVisible();
}

void WebEngineViewHandle::warmUp()
{
    if (m_item || !m_buildEngine)
        return;
    materialize(m_buildEngine);
}

void WebEngineViewHandle::coolDown()
{
    if (!m_item || m_everShown || m_lastNavigation)
        return;
    releaseItem();
    m_waiting.clear();
    Q_EMIT stateChanged();
}

void WebEngineViewHandle::invokeOnItem(const char *method, const QVariantList &arguments)
{
    whenReady([this, method, arguments] {
        QGenericArgument args[5];
        for (int i = 0; i < arguments.size() && i < 5; ++i)
            args[i] = Q_ARG(QVariant, arguments.at(i));
        QMetaObject::invokeMethod(m_item, method, args[0], args[1], args[2], args[3], args[4]);
    });
}

QUrl WebEngineViewHandle::url() const
{
    return m_item ? m_item->property("url").toUrl() : m_pendingUrl;
}

std::optional<QString> WebEngineViewHandle::title() const
{
    if (!m_item)
        return std::nullopt;
    const QString title = m_item->property("title").toString();
    // The engine shows the address as the title of a page that has none.
    const QUrl current = url();
    if (title.isEmpty() && current.isEmpty())
        return std::nullopt;
    if (!title.isEmpty()
        && (title == current.toString() || title == current.toDisplayString()
            || title == current.toString(QUrl::RemoveScheme).mid(2)
            || title == current.toDisplayString(QUrl::RemoveScheme).mid(2)))
        return std::nullopt;
    return title;
}

bool WebEngineViewHandle::isLoading() const
{
    return m_item ? m_item->property("loading").toBool() : !m_pendingUrl.isEmpty();
}

bool WebEngineViewHandle::canGoBack() const
{
    return m_item && m_item->property("canGoBack").toBool();
}

bool WebEngineViewHandle::canGoForward() const
{
    return m_item && m_item->property("canGoForward").toBool();
}

void WebEngineViewHandle::load(const QUrl &url)
{
    navigate(url, [this, url] { m_item->setProperty("url", url); });
}

void WebEngineViewHandle::load(const QUrl &url, const WebLoadOptions &options)
{
    navigate(url, [this, url, options] {
        if (options.bypassCache && m_profile)
            m_profile->bypassCacheOnce(url);
        m_item->setProperty("url", url);
        if (options.timeout)
            armLoadTimeout(url, *options.timeout);
        else if (m_loadTimeout)
            m_loadTimeout->stop();
    });
}

void WebEngineViewHandle::armLoadTimeout(const QUrl &url, std::chrono::milliseconds timeout)
{
    if (!m_loadTimeout) {
        m_loadTimeout = new QTimer(this);
        m_loadTimeout->setSingleShot(true);
        connect(m_loadTimeout, &QTimer::timeout, this, &WebEngineViewHandle::loadTimeoutFired);
        // The load's own end (success, failure, stop) disarms the timer.
        connect(this, &WebViewHandle::stateChanged, this, [this] {
            if (!m_loadTimeout->isActive())
                return;
            if (m_loading)
                m_timedLoadStarted = true;
            else if (m_timedLoadStarted)
                m_loadTimeout->stop();
        });
    }
    m_timedLoadURL = url;
    m_timedLoadStarted = false;
    m_loadTimeout->start(timeout);
}

void WebEngineViewHandle::loadTimeoutFired()
{
    // A page that has begun to arrive is not cut off. The engine reports no commit of a load
    // whose address was set up front, but its progress leaves zero once the response is in.
    const bool arriving = m_committed || (m_item && m_item->property("loadProgress").toInt() > 0);
    if (arriving || (m_timedLoadStarted && !m_loading))
        return;
    const QUrl url = m_timedLoadURL;
    qCWarning(TorvaneLog::navigation()).noquote() << QStringLiteral("Page load timed out host=")
            + (url.host().isEmpty() ? QStringLiteral("unknown") : url.host());
    QMetaObject::invokeMethod(m_item, "stop");
    if (delegate())
        delegate()->didFailNavigation(
            this, WebLoadError{url, QStringLiteral("The request timed out."), webLoadTimedOutCode, false}, true);
}

void WebEngineViewHandle::loadHtml(const QString &html, const QUrl &baseUrl)
{
    navigate(baseUrl, [this, html, baseUrl] {
        QMetaObject::invokeMethod(m_item, "loadHtml", Q_ARG(QString, html), Q_ARG(QUrl, baseUrl));
    });
}

void WebEngineViewHandle::runJavaScript(const QString &script, ScriptCallback callback)
{
    int id = 0;
    if (callback) {
        id = m_nextScriptCallback++;
        m_scriptCallbacks.insert(id, std::move(callback));
    }
    whenPageReady([this, script, id] {
        QMetaObject::invokeMethod(m_item, "runScript", Q_ARG(QVariant, script), Q_ARG(QVariant, id));
    });
}

void WebEngineViewHandle::runJavaScriptInWorld(const QString &script, int worldId, ScriptCallback callback)
{
    int id = 0;
    if (callback) {
        id = m_nextScriptCallback++;
        m_scriptCallbacks.insert(id, std::move(callback));
    }
    whenPageReady([this, script, worldId, id] {
        QMetaObject::invokeMethod(m_item, "runScriptInWorld", Q_ARG(QVariant, script), Q_ARG(QVariant, worldId),
                                  Q_ARG(QVariant, id));
    });
}

void WebEngineViewHandle::handleScriptResult(int callbackId, const QVariant &result)
{
    if (const auto callback = m_scriptCallbacks.take(callbackId))
        callback(result);
}

void WebEngineViewHandle::goBack()
{
    whenPageReady([this] { QMetaObject::invokeMethod(m_item, "goBack"); });
}

void WebEngineViewHandle::goForward()
{
    whenPageReady([this] { QMetaObject::invokeMethod(m_item, "goForward"); });
}

void WebEngineViewHandle::reload()
{
    whenPageReady([this] { QMetaObject::invokeMethod(m_item, "reload"); });
}

void WebEngineViewHandle::clearHistory()
{
    whenReady([this] { QMetaObject::invokeMethod(m_item, "clearHistory"); });
}

void WebEngineViewHandle::stop()
{
    whenReady([this] { QMetaObject::invokeMethod(m_item, "stop"); });
}

void WebEngineViewHandle::setBackgroundColor(const QColor &color)
{
    m_backgroundColor = color;
    if (m_item)
        m_item->setProperty("backgroundColor", color);
}

void WebEngineViewHandle::addUserScript(const WebUserScript &script)
{
    m_userScripts.append(script);
    if (m_item)
        invokeOnItem("addUserScript",
                     {script.name, script.source, int(script.injectionPoint), script.mainFrameOnly, script.worldId});
}

void WebEngineViewHandle::handleNavigationRequest(QObject *object)
{
    auto *request = qobject_cast<QWebEngineNavigationRequest *>(object);
    if (!request)
        return;
    const WebNavigationAction action{request->url(), request->isMainFrame(), navigationType(request->navigationType())};
    if (delegate() && delegate()->decidePolicyForNavigationAction(this, action))
        request->accept();
    else
        request->reject();
}

void WebEngineViewHandle::handleNewWindowRequest(QObject *object)
{
    auto *request = qobject_cast<QWebEngineNewWindowRequest *>(object);
    if (!request || !delegate())
        return;
    // The request is never opened: the model decides where the address goes.
    delegate()->createWebViewWith(this, WebNewWindowAction{request->requestedUrl(), request->isUserInitiated()});
}

void WebEngineViewHandle::handleLoadingChanged(const QUrl &url, int status, const QString &errorString, int errorCode,
                                               int errorDomain)
{
    const auto domain = static_cast<QWebEngineLoadingInfo::ErrorDomain>(errorDomain);
    // The engine reports a page served with an HTTP error status (401, 500, ...) as a failed
    // load, yet that page committed and rendered: it is a finished navigation like any other.
    if (status == QWebEngineLoadingInfo::LoadFailedStatus && domain == QWebEngineLoadingInfo::HttpStatusCodeDomain)
        status = QWebEngineLoadingInfo::LoadSucceededStatus;
    switch (static_cast<QWebEngineLoadingInfo::LoadStatus>(status)) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        if (m_profile)
            m_profile->notePageLoadStarted();
        m_loading = true;
        m_committed = false;
        Q_EMIT stateChanged();
        if (delegate())
            delegate()->didStartProvisionalNavigation(this);
        return;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
        m_loading = false;
        Q_EMIT stateChanged();
        if (delegate())
            delegate()->didFinishNavigation(this);
        return;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
    case QWebEngineLoadingInfo::LoadFailedStatus: {
        m_loading = false;
        const bool cancelled = status == QWebEngineLoadingInfo::LoadStoppedStatus || errorCode == abortedLoadCode;
        // A network failure never commits the page it asked for (what shows is the engine's
        // own error page); the engine's address change at the start says nothing about that.
        const bool networkFailure = domain == QWebEngineLoadingInfo::ConnectionErrorDomain
            || domain == QWebEngineLoadingInfo::CertificateErrorDomain
            || domain == QWebEngineLoadingInfo::DnsErrorDomain || domain == QWebEngineLoadingInfo::HttpErrorDomain
            || domain == QWebEngineLoadingInfo::FtpErrorDomain;
        Q_EMIT stateChanged();
        if (delegate())
            delegate()->didFailNavigation(this, WebLoadError{url, errorString, errorCode, cancelled},
                                          networkFailure || !m_committed);
        return;
    }
    }
}

void WebEngineViewHandle::handleUrlChanged()
{
    Q_EMIT stateChanged();
    if (m_loading && !m_committed) {
        m_committed = true;
        if (delegate())
            delegate()->didCommitNavigation(this);
    }
}

void WebEngineViewHandle::handleFeaturePermissionRequested(const QUrl &securityOrigin, const QString &kind,
                                                           const QVariant &feature)
{
    WebMediaCaptureType type = WebMediaCaptureType::cameraAndMicrophone;
    if (kind == QLatin1String("microphone"))
        type = WebMediaCaptureType::microphone;
    else if (kind == QLatin1String("camera"))
        type = WebMediaCaptureType::camera;
    QPointer<QQuickItem> item = m_item;
    auto answer = [item, securityOrigin, feature](bool grant) {
        if (item)
            QMetaObject::invokeMethod(item, "answerFeature", Q_ARG(QVariant, securityOrigin), Q_ARG(QVariant, feature),
                                      Q_ARG(QVariant, grant));
    };
    if (!delegate()) {
        answer(false);
        return;
    }
    delegate()->requestMediaCapturePermission(this, securityOrigin, type, std::move(answer));
}

WebEngineViewFactory::WebEngineViewFactory(WebProfile *profile)
    : m_profile(profile)
{ }

WebEngineViewHandle *WebEngineViewFactory::track(WebEngineViewHandle *handle)
{
    m_handles.removeAll(nullptr);
    m_handles.append(handle);
    handle->setBuildEngine(m_engine);
    return handle;
}

WebViewHandle *WebEngineViewFactory::makeMainWebView(QObject *parent)
{
    return track(new WebEngineViewHandle(WebEngineViewHandle::Role::main, m_profile, parent));
}

WebViewHandle *WebEngineViewFactory::makeBrowserWebView(QObject *parent)
{
    return track(new WebEngineViewHandle(WebEngineViewHandle::Role::browserTab, m_profile, parent));
}

WebViewHandle *WebEngineViewFactory::makeCompanionWebView(QObject *parent)
{
    return track(new WebEngineViewHandle(WebEngineViewHandle::Role::companion, m_profile, parent));
}

QWebEngineCookieStore *WebEngineViewFactory::cookieStore() const
{
    return m_profile ? m_profile->cookieStore() : nullptr;
}

void WebEngineViewFactory::setQmlEngine(QQmlEngine *engine)
{
    if (!engine || m_engine == engine || m_retiredEngine == engine)
        return;
    if (m_engine)
        releaseViews();
    m_engine = engine;
    // A QML application engine deletes its root objects first in its own destructor, while the
    // engine still stands: the last moment the views can be torn down safely. The engine's
    // own destroyed() comes too late for that and only keeps the items from lingering on.
    if (auto *application = qobject_cast<QQmlApplicationEngine *>(engine)) {
        for (QObject *root : application->rootObjects())
            watchRootObject(root);
        QObject::connect(application, &QQmlApplicationEngine::objectCreated, &m_watches,
                         [this](QObject *root, const QUrl &) { watchRootObject(root); });
    }
    QObject::connect(engine, &QObject::destroyed, &m_watches, [this, engine] {
        if (m_engine == engine || !m_engine)
            releaseViews();
    });
    // The view's type is compiled on the QML loader thread, which serves one load at a time.
    // Asked for first, it is ready (or nearly) when the first view is built, instead of
    // queueing behind whatever else the window loads meanwhile.
    new QQmlComponent(engine, webViewItemUrl(), QQmlComponent::Asynchronous, engine);
    m_handles.removeAll(nullptr);
    const auto handles = m_handles;
    for (const auto &handle : handles) {
        if (handle)
            handle->setBuildEngine(engine);
    }
}

void WebEngineViewFactory::watchRootObject(QObject *root)
{
    if (!root)
        return;
    QPointer<QQmlEngine> engine = m_engine;
    QObject::connect(root, &QObject::destroyed, &m_watches, [this, engine] {
        if (engine && m_engine == engine)
            releaseViews();
    });
}

void WebEngineViewFactory::releaseViews()
{
    if (m_engine)
        m_retiredEngine = m_engine;
    m_engine = nullptr;
    m_handles.removeAll(nullptr);
    const auto handles = m_handles;
    for (const auto &handle : handles) {
        if (handle) {
            handle->setBuildEngine(nullptr);
            handle->releaseItem();
        }
    }
}

QQuickItem *WebEngineViewFactory::itemFor(WebViewHandle *handle)
{
    for (const auto &tracked : std::as_const(m_handles)) {
        if (tracked == handle)
            return tracked->materialize(m_engine);
    }
    return nullptr;
}

void WebEngineViewHandle::enablePageBridge(BridgeHandler *handler)
{
    m_bridgeHandler = handler;
    if (m_pageBridge)
        m_pageBridge->setHandler(handler);
    else if (m_item && handler)
        m_pageBridge = PageBridge::install(m_item, handler);
}

#include "moc_webviewhandle.cpp"
