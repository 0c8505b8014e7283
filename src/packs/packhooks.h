#pragma once

class DesktopBrowserModel;

// The packs room's hooks on the host: it opens and reloads a pack's workspace, and once the
// main view finished a page it hands the workspace its payload or the composer its prompt.
void installPackRoomHooks(DesktopBrowserModel &model);
