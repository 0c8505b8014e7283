#pragma once

class DesktopBrowserModel;
class NavigationHook;
class WorkspaceStore;

// Claims a connector's sign-in callback page for the connectors room: a tab about to land on
// it is stopped, the connectors route opens, and the store refreshes its connected apps at
// once. Registered on the model (which owns it) by whoever owns the store; returns the hook
// so that it can be taken out again.
NavigationHook *installConnectorCallback(DesktopBrowserModel &model, WorkspaceStore *store);
