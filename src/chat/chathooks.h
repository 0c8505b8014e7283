#pragma once

class DesktopBrowserModel;

// The chat room's hooks on the host: it opens the agent route (the built-in chat page),
// reloads it, and drops the page hooks kept for the page when the surface leaves it.
void installChatRoomHooks(DesktopBrowserModel &model);
