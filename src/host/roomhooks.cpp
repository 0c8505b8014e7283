/*
 * Holds the registered hook objects and passes host events on to them. Openers are found by route
 * kind, so one opener at most answers for a kind, while session listeners and navigation hooks are
 * walked in the order they were added. The add functions take ownership and return a raw pointer
 * that is good until the entry is replaced or removed, or the registry goes. The walks run over
 * the live vectors, so a hook must not add or remove hooks of its own sort while it is being
 * called.
 */
#include "host/roomhooks.h"

#include <algorithm>

RouteOpener *RoomHooks::addRouteOpener(TorvaneRoute::Kind kind, std::unique_ptr<RouteOpener> opener)
{
    // Taken before the moves below, which leave `opener` null.
    RouteOpener *added = opener.get();
    const auto found
        = std::find_if(m_openers.begin(), m_openers.end(), [kind](const auto &entry) { return entry.first == kind; });
    // Replacing in place destroys the earlier opener, so pointers handed out for it dangle from
    // here on.
    if (found != m_openers.end())
        found->second = std::move(opener);
    else
        m_openers.emplace_back(kind, std::move(opener));
    return added;
}

SessionListener *RoomHooks::addSessionListener(std::unique_ptr<SessionListener> listener)
{
    m_listeners.push_back(std::move(listener));
    return m_listeners.back().get();
}

NavigationHook *RoomHooks::addNavigationHook(std::unique_ptr<NavigationHook> hook)
{
    m_navigationHooks.push_back(std::move(hook));
    return m_navigationHooks.back().get();
}

void RoomHooks::removeNavigationHook(NavigationHook *hook)
{
    std::erase_if(m_navigationHooks, [hook](const auto &entry) { return entry.get() == hook; });
}

RouteOpener *RoomHooks::routeOpener(TorvaneRoute::Kind kind) const
{
    for (const auto &[openerKind, opener] : m_openers) {
        if (openerKind == kind)
            return opener.get();
    }
    return nullptr;
}

bool RoomHooks::openRoute(const TorvaneRoute &route) const
{
    RouteOpener *opener = routeOpener(route.kind());
    if (!opener)
        return false;
    opener->openRoute(route);
    return true;
}

bool RoomHooks::reloadRoute(const TorvaneRoute &route) const
{
    RouteOpener *opener = routeOpener(route.kind());
    // False stands both for a kind without an opener and for an opener that declines the reload.
    return opener && opener->reloadRoute(route);
}

void RoomHooks::surfaceWillChange(const std::optional<TorvaneRoute> &next) const
{
    for (const auto &entry : m_openers)
        entry.second->surfaceWillChange(next);
}

void RoomHooks::sessionDidChange(const SessionChange &change) const
{
    for (const auto &listener : m_listeners)
        listener->sessionDidChange(change);
}

void RoomHooks::accountStateDidReset(const WorkspaceSessionState &state) const
{
    for (const auto &listener : m_listeners)
        listener->accountStateDidReset(state);
}

NavigationHook *RoomHooks::claimant(const NavigationRequest &request) const
{
    // The main view shows the service's own pages, which load there like any trusted page.
    if (request.isMainView || !request.isMainFrame || request.url.isEmpty())
        return nullptr;
    // The first claim ends the search, so registration order decides when two hooks claim the same
    // address.
    for (const auto &hook : m_navigationHooks) {
        if (hook->claims(request))
            return hook.get();
    }
    return nullptr;
}

bool RoomHooks::letsMainFrameThrough(const WebNavigationAction &action) const
{
    bool through = false;
    // The call stands left of `||` so that short-circuiting cannot skip it: were the operands
    // swapped, one hook answering true would leave the later ones unasked.
    for (const auto &hook : m_navigationHooks)
        through = hook->letsMainFrameThrough(action) || through;
    return through;
}

void RoomHooks::mainViewDidFinish() const
{
    for (const auto &hook : m_navigationHooks)
        hook->mainViewDidFinish();
}

void RoomHooks::mainViewDidFail(const WebLoadError &error) const
{
    for (const auto &hook : m_navigationHooks)
        hook->mainViewDidFail(error);
}
