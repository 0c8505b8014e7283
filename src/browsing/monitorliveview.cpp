/*
 * Loads a managed browser page into a web engine item and holds its navigations and requests to
 * the permitted addresses. The controller gathers the item, address, runner base and domain; a
 * change to one of them runs apply(), which sets the interceptor's rules, seeds the session cookie
 * and then has the coordinator load through the item handle. That order matters, because the first
 * request needs both rules and cookie. The coordinator's loaded address is the shared record of
 * what the view was last told to show. A session change seeds the cookie again without reloading
 * the page.
 */
#include "browsing/monitorliveview.h"

#include "account/sessionrules.h"
#include "browsing/managedliveview.h"
#include "host/cookiemirror.h"
#include "host/desktopbrowsermodel.h"

#include <QMutexLocker>
#include <QNetworkCookie>
#include <QQmlEngine>
#include <QQuickWebEngineProfile>
#include <QWebEngineCookieStore>
#include <QWebEngineUrlRequestInfo>

namespace {

const QUrl blankPage(QStringLiteral("about:blank"));

// The controller keeps an empty QUrl for "no address", while the coordinator and the interceptor
// take an empty optional.
std::optional<QUrl> optionalURL(const QUrl &url)
{
    return url.isEmpty() ? std::nullopt : std::optional<QUrl>(url);
}

// Scheme (web sockets count as their page scheme), host and port of an address.
struct Origin
{
    QString scheme;
    QString host;
    int port = -1;
    friend bool operator==(const Origin &, const Origin &) = default;
};

Origin originOf(const QUrl &url)
{
    QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("ws"))
        scheme = QStringLiteral("http");
    else if (scheme == QLatin1String("wss"))
        scheme = QStringLiteral("https");
    return {scheme, url.host().toLower(), url.port(scheme == QLatin1String("https") ? 443 : 80)};
}

// Wider than the page rule in one way: "wss" passes too, because this judges what a provider page
// requests and not the page itself.
bool isUnderProviderDomain(const QUrl &url, const QString &providerDomain)
{
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("https") && scheme != QLatin1String("wss"))
        return false;
    const QString host = url.host().toLower();
    const QString domain = providerDomain.trimmed().toLower();
    return !domain.isEmpty() && (host == domain || host.endsWith(QLatin1Char('.') + domain));
}

} // namespace

// ---- Coordinator ------------------------------------------------------------------------------

LiveViewCoordinator::LiveViewCoordinator(WebViewHandle *view, const std::optional<QUrl> &browserRunnerBase,
                                         const QString &browserbaseDomain, QObject *parent)
    : QObject(parent)
    , m_view(view)
    , m_browserRunnerBase(browserRunnerBase)
    , m_browserbaseDomain(browserbaseDomain)
{
    if (view)
        view->setDelegate(this);
}

LiveViewCoordinator::~LiveViewCoordinator()
{
    // Harmless after an earlier dismantle(): the view is already null then, and only the address
    // is reset again.
    dismantle();
}

bool LiveViewCoordinator::allowsNavigation(const QUrl &url, const std::optional<QUrl> &browserRunnerBase,
                                           const QString &browserbaseDomain)
{
    if (url.isEmpty())
        return false;
    // update() loads this page to clear the view, so it has to pass here. The whole text is
    // compared, so "about:blank#x" doesn't match.
    if (url.toString(QUrl::FullyEncoded) == QLatin1String("about:blank"))
        return true;
    return ManagedLiveViewURLValidator::isAllowed(url, browserRunnerBase, browserbaseDomain);
}

// Brings the view to the wanted address. No address clears it, a refused one leaves the present
// page and its record alone, and the one already recorded isn't loaded again, so repeated calls
// with the same input are harmless.
void LiveViewCoordinator::update(const std::optional<QUrl> &url, const std::optional<QUrl> &browserRunnerBase)
{
    m_browserRunnerBase = browserRunnerBase;
    if (!m_view)
        return;
    if (!url) {
        // Nothing was loaded, or the view was cleared before, so the blank page isn't loaded
        // again.
        if (!m_loadedURL)
            return;
        m_loadedURL.reset();
        m_view->stop();
        // Not an empty HTML string: the engine shows that as a data: address, which the
        // navigation rule refuses.
        m_view->load(blankPage);
        return;
    }
    if (!ManagedLiveViewURLValidator::isAllowed(*url, m_browserRunnerBase, m_browserbaseDomain))
        return;
    if (m_loadedURL == url)
        return;
    // Stopping also ends the handle's timer, so the previous load's deadline can't cut this one
    // short.
    m_view->stop();
    // Recorded when the load is requested, not when it succeeds: after a timeout the same address
    // still counts as loaded.
    m_loadedURL = url;
    WebLoadOptions options;
    options.timeout = loadTimeout;
    options.bypassCache = true;
    m_view->load(*url, options);
}

void LiveViewCoordinator::dismantle()
{
    if (m_view) {
        m_view->stop();
        // Another object may have become the delegate since; its registration is left in place.
        if (m_view->delegate() == this)
            m_view->setDelegate(nullptr);
    }
    m_view = nullptr;
    m_loadedURL.reset();
}

bool LiveViewCoordinator::decidePolicyForNavigationAction(WebViewHandle *, const WebNavigationAction &action)
{
    // No value means the navigation has no target frame, and it is refused whatever its address.
    // The value itself isn't used: main frame and subframes follow the same rule.
    if (!action.targetFrameIsMainFrame.has_value())
        return false;
    return allowsNavigation(action.url, m_browserRunnerBase, m_browserbaseDomain);
}

// ---- Request interceptor ----------------------------------------------------------------------

void LiveViewRequestInterceptor::setRules(const std::optional<QUrl> &pageURL,
                                          const std::optional<QUrl> &browserRunnerBase,
                                          const QString &browserbaseDomain)
{
    // The three values change under one lock, so a request can't be judged by a new page together
    // with an old runner base.
    QMutexLocker lock(&m_mutex);
    m_pageURL = pageURL;
    m_browserRunnerBase = browserRunnerBase;
    m_browserbaseDomain = browserbaseDomain;
}

bool LiveViewRequestInterceptor::allows(Kind kind, const QUrl &url, const std::optional<QUrl> &pageURL,
                                        const std::optional<QUrl> &browserRunnerBase, const QString &browserbaseDomain)
{
    switch (kind) {
    case Kind::page:
        return LiveViewCoordinator::allowsNavigation(url, browserRunnerBase, browserbaseDomain);
    // Unlike a page, a frame gets no exception for "about:blank" here.
    case Kind::frame:
        return ManagedLiveViewURLValidator::isAllowed(url, browserRunnerBase, browserbaseDomain);
    case Kind::subresource: {
        // These two schemes carry no host to compare, so they are decided before the page is
        // looked at and pass even when none is set.
        const QString scheme = url.scheme().toLower();
        if (scheme == QLatin1String("data") || scheme == QLatin1String("blob"))
            return true;
        if (!pageURL)
            return false;
        if (ManagedLiveViewURLValidator::browserbaseURL(pageURL->toString(QUrl::FullyEncoded), browserbaseDomain))
            return isUnderProviderDomain(url, browserbaseDomain);
        const Origin page = originOf(*pageURL);
        const Origin target = originOf(url);
        return (target.scheme == QLatin1String("http") || target.scheme == QLatin1String("https")) && page == target;
    }
    }
    return false;
}

void LiveViewRequestInterceptor::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    std::optional<QUrl> page;
    std::optional<QUrl> base;
    QString domain;
    {
        // The rules are copied out, so the lock isn't held while the address is judged.
        QMutexLocker lock(&m_mutex);
        page = m_pageURL;
        base = m_browserRunnerBase;
        domain = m_browserbaseDomain;
    }
    // Whatever is neither a main frame nor a subframe, such as a script, an image or a socket, is
    // judged as a subresource.
    Kind kind = Kind::subresource;
    if (info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame)
        kind = Kind::page;
    else if (info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeSubFrame)
        kind = Kind::frame;
    if (!allows(kind, info.requestUrl(), page, base, domain)) {
        info.block(true);
        return;
    }
    if (kind == Kind::page)
        info.setHttpHeader("Cache-Control", "no-store");
}

// ---- The engine item behind the handle --------------------------------------------------------

void LiveViewItemHandle::setItem(QQuickItem *item)
{
    m_item = item;
}

// The item is reached by property and method names at run time, so the compiler can't catch a
// misspelt one; an unknown property reads as an empty value.
QUrl LiveViewItemHandle::url() const
{
    return m_item ? m_item->property("url").toUrl() : QUrl();
}

std::optional<QString> LiveViewItemHandle::title() const
{
    if (!m_item)
        return std::nullopt;
    return m_item->property("title").toString();
}

bool LiveViewItemHandle::isLoading() const
{
    return m_item && m_item->property("loading").toBool();
}

void LiveViewItemHandle::load(const QUrl &url)
{
    load(url, {});
}

void LiveViewItemHandle::load(const QUrl &url, const WebLoadOptions &options)
{
    if (!m_item)
        return;
    // The profile keeps no cache, so every load comes from the network.
    m_item->setProperty("url", url);
    // The timer is made on first need and restarted by each load that has a timeout. A load
    // without one leaves it running, which is why the coordinator calls stop() before its loads.
    if (options.timeout) {
        if (!m_timeout) {
            m_timeout = new QTimer(this);
            m_timeout->setSingleShot(true);
            connect(m_timeout, &QTimer::timeout, this, &LiveViewItemHandle::stop);
        }
        m_timeout->start(*options.timeout);
    }
}

void LiveViewItemHandle::loadHtml(const QString &html, const QUrl &baseUrl)
{
    if (m_item)
        QMetaObject::invokeMethod(m_item, "loadHtml", Q_ARG(QString, html), Q_ARG(QUrl, baseUrl));
}

void LiveViewItemHandle::stop()
{
    if (m_timeout)
        m_timeout->stop();
    if (m_item)
        QMetaObject::invokeMethod(m_item, "stop");
}

// Has to be called when a load finishes; otherwise the timer would run out and call stop() on a
// page that is already there.
void LiveViewItemHandle::loadEnded()
{
    if (m_timeout)
        m_timeout->stop();
}

// ---- Controller -------------------------------------------------------------------------------

LiveViewController::LiveViewController(QObject *parent)
    : QObject(parent)
    , m_profile(new QQuickWebEngineProfile(this))
    , m_interceptor(new LiveViewRequestInterceptor(this))
    , m_handle(new LiveViewItemHandle(this))
    , m_coordinator(new LiveViewCoordinator(m_handle, std::nullopt,
                                            ManagedLiveViewURLValidator::productBrowserbaseDomain(), this))
    , m_liveViewDomain(ManagedLiveViewURLValidator::productBrowserbaseDomain())
{
    // Nothing of a live view outlives it: no disk storage, no cache, no downloads.
    m_profile->setOffTheRecord(true);
    m_profile->setHttpCacheType(QQuickWebEngineProfile::NoCache);
    m_profile->setPersistentCookiesPolicy(QQuickWebEngineProfile::NoPersistentCookies);
    m_profile->setUrlRequestInterceptor(m_interceptor);
}

// Only counts and announces; nothing is cancelled here.
void LiveViewController::downloadCancelled()
{
    ++m_cancelledDownloads;
    Q_EMIT cancelledDownloadsChanged();
}

LiveViewController::~LiveViewController()
{
    // Taken down by hand while the handle still exists, and the profile lets go of the interceptor
    // before QObject deletes both as children.
    m_coordinator->dismantle();
    if (m_profile)
        m_profile->setUrlRequestInterceptor(nullptr);
}

QObject *LiveViewController::profileObject() const
{
    return m_profile;
}

void LiveViewController::setView(QQuickItem *view)
{
    if (m_view == view)
        return;
    m_view = view;
    // The handle needs the item before apply() runs, because the load goes through it.
    m_handle->setItem(view);
    Q_EMIT viewChanged();
    apply();
}

DesktopBrowserModel *LiveViewController::browser() const
{
    return m_browser;
}

void LiveViewController::setBrowser(DesktopBrowserModel *browser)
{
    if (m_browser == browser)
        return;
    // The connections are kept one by one so that exactly these are cut; otherwise the former
    // browser would go on triggering cookie updates here.
    for (const auto &connection : std::as_const(m_browserConnections))
        disconnect(connection);
    m_browserConnections.clear();
    m_browser = browser;
    if (browser) {
        m_browserConnections.append(connect(browser, &DesktopBrowserModel::workspaceSessionStateChanged, this,
                                            &LiveViewController::reseedSessionCookie));
        if (SessionCookieMirror *mirror = browser->sessionCookieMirror())
            m_browserConnections.append(
                connect(mirror, &SessionCookieMirror::cookiesChanged, this, &LiveViewController::reseedSessionCookie));
    }
    Q_EMIT inputsChanged();
    // The browser affects only the cookie, not the address, so this doesn't go through apply().
    reseedSessionCookie();
}

void LiveViewController::setLiveViewURL(const QUrl &url)
{
    if (m_liveViewURL == url)
        return;
    m_liveViewURL = url;
    Q_EMIT inputsChanged();
    apply();
}

void LiveViewController::setBrowserRunnerBase(const QUrl &base)
{
    if (m_browserRunnerBase == base)
        return;
    m_browserRunnerBase = base;
    Q_EMIT inputsChanged();
    // An address refused under the former base may be permitted under the new one, so it is tried
    // again.
    apply();
}

void LiveViewController::setLiveViewDomain(const QString &domain)
{
    if (m_liveViewDomain == domain)
        return;
    m_liveViewDomain = domain;
    Q_EMIT inputsChanged();
    apply();
}

QUrl LiveViewController::loadedURLValue() const
{
    return m_coordinator->loadedURL().value_or(QUrl());
}

// Gives the coordinator's navigation rule for callers that have only an address and a flag, with
// false standing for a navigation without a target frame.
bool LiveViewController::allowsNavigation(const QUrl &url, bool hasTargetFrame) const
{
    if (!hasTargetFrame)
        return false;
    return LiveViewCoordinator::allowsNavigation(url, optionalURL(m_browserRunnerBase), m_liveViewDomain);
}

void LiveViewController::loadEnded()
{
    m_handle->loadEnded();
}

void LiveViewController::apply()
{
    if (!m_view)
        return;
    // Kept to tell afterwards whether update() changed anything.
    const auto before = m_coordinator->loadedURL();
    const auto url = optionalURL(m_liveViewURL);
    const auto base = optionalURL(m_browserRunnerBase);
    // The interceptor must know the page before the engine asks about it.
    const bool willLoad = url && url != before && ManagedLiveViewURLValidator::isAllowed(*url, base, m_liveViewDomain);
    // Three cases: a page about to load becomes the interceptor's page; an address that is refused
    // or already loaded keeps the present page; no address leaves none, after which only "data"
    // and "blob" subresources pass.
    m_interceptor->setRules(willLoad ? url : (url ? before : std::nullopt), base, m_liveViewDomain);
    // Requested ahead of the load, so that the runner page's first request can already carry the
    // session.
    if (willLoad)
        seedSessionCookie(*url);
    // update() judges the address by the coordinator's own domain, so that must be current first,
    // or its answer could differ from willLoad.
    m_coordinator->setBrowserbaseDomain(m_liveViewDomain);
    m_coordinator->update(url, base);
    // Clearing the view is announced as well, but only a new address adds to the count.
    if (m_coordinator->loadedURL() != before) {
        if (m_coordinator->loadedURL())
            ++m_loadCount;
        Q_EMIT loadedURLChanged();
    }
}

// Does nothing while no page is loaded; apply() seeds the cookie when one is.
void LiveViewController::reseedSessionCookie()
{
    if (const auto loaded = m_coordinator->loadedURL())
        seedSessionCookie(*loaded);
}

void LiveViewController::seedSessionCookie(const QUrl &page)
{
    // A runner page is the service's own and signs in with the account's session; a
    // provider page never sees it. The cookie goes in host-only, for the runner's origin.
    if (!m_browser || !m_browser->sessionCookieMirror())
        return;
    // Checked against the present base each time, because a reseed passes a page that may have
    // been loaded under an earlier one.
    if (!ManagedLiveViewURLValidator::browserRunnerURL(page.toString(QUrl::FullyEncoded), m_browserRunnerBase))
        return;
    // Reduced to scheme, host and port: it serves the cookie store as the cookie's origin and is
    // compared with the origin of the last seeding.
    QUrl origin;
    origin.setScheme(page.scheme());
    origin.setHost(page.host());
    origin.setPort(page.port());
    const QString host = page.host().toLower();
    std::optional<QNetworkCookie> current;
    // The first cookie that matches by name and domain wins; later ones are passed over.
    m_browser->sessionCookieMirror()->forEachCookie([&](const QNetworkCookie &cookie) {
        if (current || QString::fromUtf8(cookie.name()) != SessionRules::sessionCookieName())
            return;
        const QString domain = SessionCookieMirror::bareDomain(cookie.domain());
        // A cookie for "example.com" covers the host "runner.example.com" but not
        // "notexample.com", because of the added dot.
        if (domain == host || host.endsWith(QLatin1Char('.') + domain))
            current = cookie;
    });
    const QByteArray name = SessionRules::sessionCookieName().toUtf8();
    if (!current) {
        // Signed out, or the session went: the view keeps no session of its own.
        if (m_seededCookie && m_seededCookie->origin == origin) {
            // The same name, path and origin as in the seeding below, so that the deletion meets
            // that very cookie.
            QNetworkCookie seeded(name);
            seeded.setPath(QStringLiteral("/"));
            m_profile->cookieStore()->deleteCookie(seeded, origin);
            m_seededCookie.reset();
        }
        return;
    }
    // The signals also arrive for changes that leave this cookie as it was; the same value for the
    // same origin isn't written twice.
    if (m_seededCookie && m_seededCookie->origin == origin && m_seededCookie->value == current->value())
        return;
    // Built anew instead of copied: without a domain it stays with the one host, and without an
    // expiry date it is a session cookie. HttpOnly is set whatever the source says, which keeps it
    // from page scripts, while Secure follows the source.
    QNetworkCookie hostOnly(current->name(), current->value());
    hostOnly.setPath(QStringLiteral("/"));
    hostOnly.setHttpOnly(true);
    hostOnly.setSecure(current->isSecure());
    m_profile->cookieStore()->setCookie(hostOnly, origin);
    m_seededCookie = SeededCookie{origin, current->value()};
}
