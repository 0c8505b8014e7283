#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <variant>

// Runs one of the client's own helper programs over input it must not trust (a document from
// anywhere), so that whatever the input does to the parser happens in another process: the
// helper starts with limits on memory, CPU time and open files, and is killed at a deadline.
// A crash, a limit or a deadline is an answer like any other; the client's memory sees at
// most `outputBytes` of the helper's output.
class SandboxedHelper
{
public:
    struct Limits
    {
        qint64 memoryBytes = 0; // writable memory the helper may map (RLIMIT_DATA)
        int cpuSeconds = 0; // RLIMIT_CPU
        int wallMilliseconds = 0; // killed after this long, whatever it does
        qint64 outputBytes = 0; // killed when it writes more to its standard output
    };
    enum class Failure {
        Missing, // the program is not beside the client or did not start
        Crashed, // a signal, including a limit's (memory, CPU)
        DeadlinePassed, // still running at the deadline
        OutputTooLarge,
        ExitedWithError, // a non-zero exit status
        ClientClosing, // stopped because the client is quitting
    };
    // The helper's standard output when it exits with status 0.
    using Result = std::variant<QByteArray, Failure>;

    // A helper program built with the client, by target name: in lib/kov, a sibling of the
    // executable's folder, like the client modules.
    static QString path(const QString &name);

    // Runs the program with the arguments (data, never parsed by a shell) and waits for it.
    // Blocks the calling thread; safe on any thread.
    static Result run(const QString &program, const QStringList &arguments, const Limits &limits);

    static const char *failureName(Failure failure);
};
