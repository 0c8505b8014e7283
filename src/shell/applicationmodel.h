#pragma once

class DesktopBrowserModel;
class QObject;

// The model of the running application, built over the real collaborators: the shared
// settings, the persistent web profile with its web views and session cookie mirror, the
// desktop launcher, the system's microphone rule, the offline speech recogniser and the
// stored-pack purge. The composition root chooses these; tests build models over doubles.
DesktopBrowserModel *makeApplicationModel(QObject *parent);

// Registers every room's hooks on a model: the route openers of the chat, voice, browsing and
// packs rooms, the session listeners of the phone and voice rooms, and the main view's
// watchers. Every model of the process gets them as it is built
// (DesktopBrowserModel::setRoomHookInstaller); makeApplicationModel installs it.
void installRoomHooks(DesktopBrowserModel &model);
