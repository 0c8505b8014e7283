#pragma once

#include "foundation/sessionmodels.h"
#include "host/torvaneroute.h"
#include "host/webviewhandle.h"

#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// How the host reaches the rooms above it without knowing them: each room that owns a route,
// cares about the account, or owns some web addresses registers a small object here, and the
// host's own code (route loading, the navigation policy, the session state machine) asks the
// registry instead of calling the room. The composition root registers every room's hooks.

// Shows one kind of route in the main surface. A room registers one opener per route kind
// it owns; the host shows its native routes itself.
class RouteOpener
{
public:
    virtual ~RouteOpener() = default;
    virtual void openRoute(const TorvaneRoute &route) = 0;
    // Reloads the route shown now; false when the room leaves it to the visible web view.
    virtual bool reloadRoute(const TorvaneRoute &route)
    {
        Q_UNUSED(route);
        return false;
    }
    // Every opener hears of every change of the main surface before it happens, so that it
    // drops what belonged to its route: the next route, or none for a hosted page.
    virtual void surfaceWillChange(const std::optional<TorvaneRoute> &next) { Q_UNUSED(next); }
};

// What a session listener hears: the state before and after, and whether the account changed
// (signing in, signing out, another account, the service becoming unreachable).
struct SessionChange
{
    WorkspaceSessionState previous;
    WorkspaceSessionState current;
    bool changesAccount = false;
};

// Told of every change of the session state, before views hear of it: a room drops what
// belonged to the previous account and stops what it started for it.
class SessionListener
{
public:
    virtual ~SessionListener() = default;
    virtual void sessionDidChange(const SessionChange &change) = 0;
    // The model reset the chat page's account state for `state`: the service is unreachable,
    // signed out, or another account is being checked. Not every change of state resets, and
    // a reset may come without a change (a second signed-out reply).
    virtual void accountStateDidReset(const WorkspaceSessionState &state) { Q_UNUSED(state); }
};

// A navigation as the registry sees it.
struct NavigationRequest
{
    QUrl url;
    // The main web view (the service's pages), or another one (an in-app tab, a companion).
    bool isMainView = false;
    bool isMainFrame = false;
};

// A room's hold on web addresses and on the main view's loads.
class NavigationHook
{
public:
    virtual ~NavigationHook() = default;
    // Whether the address is the room's own: the navigation is then refused and handed to
    // handle() on a later turn of the loop. Asked for every main-frame navigation of every
    // web view but the main one.
    virtual bool claims(const NavigationRequest &request) const
    {
        Q_UNUSED(request);
        return false;
    }
    virtual void handle(const NavigationRequest &request) { Q_UNUSED(request); }
    // Asked for every main-frame navigation of the main web view before the trust table: true
    // lets it through whatever the table says (the chat page's own data: address). Every hook
    // hears every such navigation, since one may spend a one-shot permission on it.
    virtual bool letsMainFrameThrough(const WebNavigationAction &action)
    {
        Q_UNUSED(action);
        return false;
    }
    // The main web view finished a page, or failed to load one.
    virtual void mainViewDidFinish() { }
    virtual void mainViewDidFail(const WebLoadError &error) { Q_UNUSED(error); }
};

// The registry the model owns. Hooks are owned by it once registered; the order of
// registration is the order in which they are asked.
class RoomHooks
{
public:
    RoomHooks() = default;
    RoomHooks(const RoomHooks &) = delete;
    RoomHooks &operator=(const RoomHooks &) = delete;

    // A later opener for the same kind replaces the earlier one.
    RouteOpener *addRouteOpener(TorvaneRoute::Kind kind, std::unique_ptr<RouteOpener> opener);
    SessionListener *addSessionListener(std::unique_ptr<SessionListener> listener);
    NavigationHook *addNavigationHook(std::unique_ptr<NavigationHook> hook);
    // Takes a hook out (and deletes it); a hook that was never registered is ignored.
    void removeNavigationHook(NavigationHook *hook);

    RouteOpener *routeOpener(TorvaneRoute::Kind kind) const;
    // False when no room opens the route.
    bool openRoute(const TorvaneRoute &route) const;
    bool reloadRoute(const TorvaneRoute &route) const;
    void surfaceWillChange(const std::optional<TorvaneRoute> &next) const;

    void sessionDidChange(const SessionChange &change) const;
    void accountStateDidReset(const WorkspaceSessionState &state) const;

    // The first hook that claims the navigation; none for the main view, for a subframe,
    // or when no room claims the address.
    NavigationHook *claimant(const NavigationRequest &request) const;
    // Whether a hook lets the main view's main-frame navigation through; every hook is asked.
    bool letsMainFrameThrough(const WebNavigationAction &action) const;
    void mainViewDidFinish() const;
    void mainViewDidFail(const WebLoadError &error) const;

private:
    std::vector<std::pair<TorvaneRoute::Kind, std::unique_ptr<RouteOpener>>> m_openers;
    std::vector<std::unique_ptr<SessionListener>> m_listeners;
    std::vector<std::unique_ptr<NavigationHook>> m_navigationHooks;
};
