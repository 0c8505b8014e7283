#pragma once

#include <QString>

// Chromium's sandbox cannot start for the root user, and the client never turns it off by
// itself. This says why pages will not load when that is the case; such a run never starts
// the engine, which would end the process at once.
namespace WebSandbox {

struct Environment
{
    bool isRoot = false;
    // QTWEBENGINE_DISABLE_SANDBOX is set (the web engine honours it whatever its value).
    bool sandboxDisabledVariableSet = false;
    QString chromiumFlags; // QTWEBENGINE_CHROMIUM_FLAGS
};

Environment currentEnvironment();

// Empty when pages can load; otherwise a sentence for the user and the log.
QString blockingProblem(const Environment &environment);
QString blockingProblem();

} // namespace WebSandbox
