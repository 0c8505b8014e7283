/*
 * Maps a route to the symbol and title that navigation chrome shows. Most kinds have fixed
 * strings; a pack workspace takes its own from the pack, found through the browser model when
 * there is one and in the built-in catalog otherwise. The static functions do the work on a typed
 * model, and the invokable ones cast the QObject that QML passes and forward to them.
 */
#include "host/routechrome.h"

#include "host/desktopbrowsermodel.h"

RouteChrome *RouteChrome::create(QQmlEngine *, QJSEngine *)
{
    // Made without a parent, because the QML engine takes ownership of a singleton that its
    // factory function returns.
    return new RouteChrome;
}

namespace {

std::optional<AgentUseCasePack> packFor(const TorvaneRoute &route, const DesktopBrowserModel *browser)
{
    // With a model, its answer is final: an empty result is not looked up again in the catalog
    // here.
    return browser ? browser->pack(route.packID()) : AgentPackCatalog::pack(route.packID());
}

} // namespace

QString RouteChrome::symbol(const TorvaneRoute &route, const DesktopBrowserModel *browser)
{
    // The switch has no default label, so a compiler can warn when a new kind lacks a case; the
    // return after it covers a value that matches none.
    switch (route.kind()) {
    case TorvaneRoute::Home:
        return QStringLiteral("house");
    case TorvaneRoute::Agent:
        return QStringLiteral("message");
    case TorvaneRoute::Messaging:
        return QStringLiteral("bubble.left.and.bubble.right");
    case TorvaneRoute::AgentPacks:
        return QStringLiteral("square.stack.3d.up.fill");
    case TorvaneRoute::Connectors:
        return QStringLiteral("point.3.connected.trianglepath.dotted");
    case TorvaneRoute::Skills:
        return QStringLiteral("wand.and.stars");
    case TorvaneRoute::BrowserWorkspace:
        return QStringLiteral("safari");
    case TorvaneRoute::Voice:
        return QStringLiteral("phone");
    case TorvaneRoute::Pricing:
        return QStringLiteral("creditcard");
    case TorvaneRoute::Support:
        return QStringLiteral("questionmark.circle");
    case TorvaneRoute::PackWorkspace:
        // An unknown pack gets the same stacked-squares symbol as the Agent Packs route, so the
        // result is not empty for lack of a pack.
        if (const auto pack = packFor(route, browser))
            return pack->symbol;
        return QStringLiteral("square.stack.3d.up.fill");
    }
    return QStringLiteral("house");
}

QString RouteChrome::navigationTitle(const TorvaneRoute &route, const DesktopBrowserModel *browser)
{
    switch (route.kind()) {
    case TorvaneRoute::Home:
        return QStringLiteral("Home");
    case TorvaneRoute::Agent:
        return QStringLiteral("Kov AI Agent");
    case TorvaneRoute::Messaging:
        return QStringLiteral("Messaging");
    case TorvaneRoute::AgentPacks:
        return QStringLiteral("Agent Packs");
    case TorvaneRoute::Connectors:
        return QStringLiteral("Connectors");
    case TorvaneRoute::Skills:
        return QStringLiteral("Skills");
    case TorvaneRoute::BrowserWorkspace:
        return QStringLiteral("Browser");
    case TorvaneRoute::Voice:
        return QStringLiteral("Voice");
    case TorvaneRoute::Pricing:
        return QStringLiteral("Billing");
    case TorvaneRoute::Support:
        return QStringLiteral("Support");
    case TorvaneRoute::PackWorkspace:
        if (const auto pack = packFor(route, browser))
            return pack->title + QStringLiteral(" Workspace");
        return QStringLiteral("Pack Workspace");
    }
    return QStringLiteral("Home");
}

QString RouteChrome::symbolOf(const TorvaneRoute &route, QObject *browser) const
{
    // The cast gives null for a null object and for one of another type, so both end in the
    // built-in catalog lookup rather than an error.
    return symbol(route, qobject_cast<const DesktopBrowserModel *>(browser));
}

QString RouteChrome::titleOf(const TorvaneRoute &route, QObject *browser) const
{
    return navigationTitle(route, qobject_cast<const DesktopBrowserModel *>(browser));
}

bool RouteChrome::isCatalogPackWorkspace(const TorvaneRoute &route, QObject *browser) const
{
    return route.isPackWorkspace() && packFor(route, qobject_cast<const DesktopBrowserModel *>(browser)).has_value();
}

QString RouteChrome::switcherSubtitle(const DesktopBrowserModel *browser)
{
    // Without a model there is no active route to ask about, so the built-in catalog is not
    // consulted here, unlike in the title lookup.
    if (browser && browser->activeRoute().isPackWorkspace()) {
        if (const auto pack = browser->pack(browser->activeRoute().packID()))
            return pack->title;
    }
    return QStringLiteral("Choose your business");
}

QString RouteChrome::switcherSubtitle(QObject *browser) const
{
    // The cast also picks the overload: its typed pointer selects the static function, whereas
    // passing `browser` itself would call this one again without end.
    return switcherSubtitle(qobject_cast<const DesktopBrowserModel *>(browser));
}

#include "moc_routechrome.cpp"
