#pragma once

class DesktopBrowserModel;

// The voice room's hooks on the host: it opens the voice route, tells of a voice page that
// failed to load, listens to the recogniser, and stops a call, a start in flight and
// dictation when the account leaves or changes.
void installVoiceRoomHooks(DesktopBrowserModel &model);
