/*
 * Decides from the user id and two web engine variables whether pages can load, and words the
 * reason when they cannot. Reading the process is kept apart from the decision, so the decision
 * can be run on any Environment.
 */
#include "shell/websandbox.h"

#include <QStringList>
#include <QtGlobal>

#include <unistd.h>

namespace WebSandbox {

Environment currentEnvironment()
{
    Environment environment;
    environment.isRoot = ::geteuid() == 0;
    environment.sandboxDisabledVariableSet = qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX");
    environment.chromiumFlags = qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS");
    return environment;
}

QString blockingProblem(const Environment &environment)
{
    if (!environment.isRoot || environment.sandboxDisabledVariableSet)
        return {};
    const QStringList flags = environment.chromiumFlags.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Flags are compared whole: "--no-sandbox" counts, "--no-sandbox=1" does not.
    if (flags.contains(QLatin1String("--no-sandbox")))
        return {};
    return QStringLiteral("Kov AI is running as the root user, where the web engine's sandbox cannot start, "
                          "so Kov AI cannot load its web pages. Run Kov AI as a regular user.");
}

QString blockingProblem()
{
    return blockingProblem(currentEnvironment());
}

} // namespace WebSandbox
