#pragma once

class DesktopBrowserModel;

// The phone room's hook on the host: a change of account forgets the previous account's line.
void installPhoneRoomHooks(DesktopBrowserModel &model);
