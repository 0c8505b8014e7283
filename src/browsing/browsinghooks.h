#pragma once

class DesktopBrowserModel;

// The browsing room's hooks on the host: it opens the browser route (the selected tab, loaded
// when it never was) and reloads a tab that never loaded.
void installBrowsingRoomHooks(DesktopBrowserModel &model);
