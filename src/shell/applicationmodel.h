#pragma once

class DesktopBrowserModel;
class QObject;

// The model of the running application, built over the real collaborators: the shared
// settings, the persistent web profile with its web views and session cookie mirror, the
// desktop launcher, the system's microphone rule, the offline speech recogniser and the
// stored-pack purge. The composition root chooses these; tests build models over doubles.
DesktopBrowserModel *makeApplicationModel(QObject *parent);
