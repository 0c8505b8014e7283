#include "platform/sandboxedhelper.h"

#include "foundation/torvanelog.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>

#include <algorithm>
#include <csignal>
#include <linux/close_range.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Runs in the child between fork and exec: only async-signal-safe calls.
void applyLimit(int resource, rlim_t value)
{
    const rlimit limit{value, value};
    setrlimit(resource, &limit);
}

} // namespace

QString SandboxedHelper::path(const QString &name)
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../lib/kov/") + name;
}

const char *SandboxedHelper::failureName(Failure failure)
{
    switch (failure) {
    case Failure::Missing:
        return "did not start";
    case Failure::Crashed:
        return "crashed or reached a limit";
    case Failure::DeadlinePassed:
        return "ran past its deadline";
    case Failure::OutputTooLarge:
        return "wrote too much";
    case Failure::ExitedWithError:
        return "failed";
    case Failure::ClientClosing:
        return "was stopped as the client quit";
    }
    return "failed";
}

SandboxedHelper::Result SandboxedHelper::run(const QString &program, const QStringList &arguments, const Limits &limits)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    const auto memory = rlim_t(limits.memoryBytes);
    const auto cpu = rlim_t(limits.cpuSeconds);
    const pid_t client = getpid();
    process.setChildProcessModifier([memory, cpu, client] {
        // Writable mappings, not address space: the PDF engine reserves large inaccessible
        // regions up front, which cost nothing and would trip RLIMIT_AS.
        applyLimit(RLIMIT_DATA, memory);
        // The soft limit's SIGXCPU ends it; the hard one a second later is SIGKILL's.
        const rlimit cpuLimit{cpu, cpu + 1};
        setrlimit(RLIMIT_CPU, &cpuLimit);
        applyLimit(RLIMIT_CORE, 0);
        applyLimit(RLIMIT_FSIZE, 0);
        // Descriptors the client opened without close-on-exec (a library's, a socket) are not
        // the helper's to see: all above standard error close at exec. Failing (an older
        // kernel), they stay open, and the limit below still bounds what the helper opens.
        syscall(SYS_close_range, 3u, ~0u, CLOSE_RANGE_CLOEXEC);
        applyLimit(RLIMIT_NOFILE, 64);
        // It must not outlive the client, whatever the client dies of. The signal follows the
        // forking thread, which waits for the helper to its end; a client already gone before
        // it was asked for leaves the helper with another parent.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != client)
            _exit(127);
        prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
    });

    process.start();
    if (!process.waitForStarted(limits.wallMilliseconds)) {
        qCWarning(TorvaneLog::browser()) << "A helper did not start:" << program << process.errorString();
        return Failure::Missing;
    }

    const QDeadlineTimer deadline(limits.wallMilliseconds);
    QByteArray output;
    auto stop = [&process](Failure failure) -> Result {
        process.kill();
        process.waitForFinished(-1);
        return failure;
    };
    while (process.state() != QProcess::NotRunning) {
        if (deadline.hasExpired())
            return stop(Failure::DeadlinePassed);
        // A quitting client waits for its worker threads: it does not wait for the helper.
        if (QCoreApplication::closingDown())
            return stop(Failure::ClientClosing);
        // Reading as it comes keeps what the helper writes bounded in this process.
        const int remaining = int(std::clamp<qint64>(deadline.remainingTime(), 1, 200));
        if (!process.waitForReadyRead(remaining) && process.state() != QProcess::NotRunning && !deadline.hasExpired())
            process.waitForFinished(remaining); // its output is closed: nothing more to read
        output += process.readAllStandardOutput();
        if (output.size() > limits.outputBytes)
            return stop(Failure::OutputTooLarge);
    }
    output += process.readAllStandardOutput();
    if (output.size() > limits.outputBytes)
        return Failure::OutputTooLarge;
    if (process.exitStatus() != QProcess::NormalExit)
        return Failure::Crashed;
    if (process.exitCode() != 0)
        return Failure::ExitedWithError;
    return output;
}
