/*
 * Checks what a launch accepts, when the web engine sandbox blocks pages, and how the client quits
 * on a signal. The first tests call the argument parser and the sandbox check directly with
 * made-up input, so they need neither root nor a running client. The rest start the built client
 * as a child process in a temporary home, gather its output until it reports its first frame, and
 * then judge it by that output and its process state. Which of these process tests run depends on
 * the user: some are skipped as root, others without it.
 */
#include "shell/launcharguments.h"
#include "shell/websandbox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <unistd.h>

namespace {
// Found relative to the test binary, so the client must be built in the sibling src directory.
// applicationDirPath needs the application object that the test's main creates.
QString clientPath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../src/kov-desktop"));
}

// The real client in a home of its own, offscreen.
QProcessEnvironment clientEnvironment(const QTemporaryDir &home)
{
    // Starts from the caller's environment and overrides parts of it, so web engine variables set
    // outside still reach the client unless a test removes them.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    // The runtime directory must exist before its permissions can be set. It is limited to its
    // owner because Qt warns about a runtime directory with other permissions.
    QDir(home.path()).mkdir(QStringLiteral("run"));
    QFile::setPermissions(home.filePath(QStringLiteral("run")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("run")));
    return environment;
}
} // namespace

// What a launch lets through to Qt and the web engine, and when the sandbox blocks pages.
class TestLaunch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The ignored column counts dropped arguments without the program name.
    void onlyTheProgramNameReachesQt_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("urls");
        QTest::addColumn<int>("ignored");

        QTest::newRow("no arguments") << QStringList{QStringLiteral("/usr/bin/kov-desktop")} << QStringList() << 0;
        QTest::newRow("sign-in callback")
            << QStringList{QStringLiteral("kov-desktop"), QStringLiteral("kovai://auth/callback?code=abc")}
            << QStringList{QStringLiteral("kovai://auth/callback?code=abc")} << 0;
        QTest::newRow("chromium switches")
            << QStringList{QStringLiteral("kov-desktop"), QStringLiteral("--remote-debugging-port=9222"),
                           QStringLiteral("--webEngineArgs"), QStringLiteral("--no-sandbox")}
            << QStringList() << 3;
        // A Qt option's value is not paired with its option: xcb is counted by itself, which makes
        // three.
        QTest::newRow("qt options") << QStringList{QStringLiteral("kov-desktop"), QStringLiteral("-platform"),
                                                   QStringLiteral("xcb"), QStringLiteral("-qmljsdebugger=port:1234")}
                                    << QStringList() << 3;
        // A URL is kept even after --webEngineArgs; only the two switches around it are dropped.
        QTest::newRow("url mixed with switches")
            << QStringList{QStringLiteral("kov-desktop"), QStringLiteral("--webEngineArgs"),
                           QStringLiteral("https://example.com/x"), QStringLiteral("--remote-debugging-port=1")}
            << QStringList{QStringLiteral("https://example.com/x")} << 2;
        // Neither counts as a URL to open: the first has no scheme, the second has a space in its
        // host.
        QTest::newRow("relative path and spaces")
            << QStringList{QStringLiteral("kov-desktop"), QStringLiteral("notes.txt"), QStringLiteral("https://a b")}
            << QStringList() << 2;
        // The line break doesn't split the argument: it is dropped whole and counted once, so the
        // switch behind it gets nowhere.
        QTest::newRow("control characters")
            << QStringList{QStringLiteral("kov-desktop"), QStringLiteral("https://example.com/\n--no-sandbox")}
            << QStringList() << 1;
    }

    void onlyTheProgramNameReachesQt()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, urls);
        QFETCH(int, ignored);

        const LaunchArguments launch = LaunchArguments::parse(arguments);
        QCOMPARE(launch.applicationArguments.size(), 1);
        // Qt takes its arguments as bytes in the local encoding, so the name is compared in that
        // form.
        QCOMPARE(launch.applicationArguments.first(), arguments.first().toLocal8Bit());
        QStringList got;
        for (const QUrl &url : launch.urls)
            got.append(url.toString());
        QCOMPARE(got, urls);
        QCOMPARE(launch.ignoredCount, ignored);
    }

    void argvIsReadAsGiven()
    {
        // Writable arrays, since argv holds pointers to non-const char. The closing null matches
        // what main receives and is not part of the count of 3.
        char program[] = "kov-desktop";
        char option[] = "--remote-debugging-port=9222";
        char url[] = "kovai://auth/callback?code=1";
        char *argv[] = {program, option, url, nullptr};
        const LaunchArguments launch = LaunchArguments::parse(3, argv);
        QCOMPARE(launch.applicationArguments, QList<QByteArray>{QByteArray("kov-desktop")});
        QCOMPARE(launch.urls, QList<QUrl>{QUrl(QStringLiteral("kovai://auth/callback?code=1"))});
    }

    void rootWithTheSandboxOnBlocksPages_data()
    {
        QTest::addColumn<bool>("root");
        QTest::addColumn<bool>("disableVariable");
        QTest::addColumn<QString>("flags");
        QTest::addColumn<bool>("blocked");

        // Without root nothing is blocked, whatever the other two columns would say.
        QTest::newRow("regular user") << false << false << QString() << false;
        QTest::newRow("root, sandbox on") << true << false << QString() << true;
        QTest::newRow("root, unrelated flags") << true << false << QStringLiteral("--enable-logging --v=1") << true;
        QTest::newRow("root, variable set") << true << true << QString() << false;
        // Placed second, so the flag has to be found among others and not just at the start.
        QTest::newRow("root, no-sandbox flag")
            << true << false << QStringLiteral("--enable-logging --no-sandbox") << false;
        // Begins with the real flag's text, so a plain substring search would wrongly lift the
        // block; the whole flag has to match.
        QTest::newRow("root, look-alike flag") << true << false << QStringLiteral("--no-sandboxing") << true;
    }

    void rootWithTheSandboxOnBlocksPages()
    {
        QFETCH(bool, root);
        QFETCH(bool, disableVariable);
        QFETCH(QString, flags);
        QFETCH(bool, blocked);

        WebSandbox::Environment environment;
        environment.isRoot = root;
        environment.sandboxDisabledVariableSet = disableVariable;
        environment.chromiumFlags = flags;
        // The check reads the passed values instead of the process, so the root cases run as any
        // user. An empty string means pages may load.
        const QString problem = WebSandbox::blockingProblem(environment);
        QCOMPARE(!problem.isEmpty(), blocked);
        if (blocked)
            QVERIFY(problem.contains(QStringLiteral("root")));
    }

    // The real client, as root with the sandbox on: it stays up and shows why in a window,
    // where the web engine would have ended it before any window appeared.
    void rootWithTheSandboxOnShowsAWindow()
    {
        if (::geteuid() != 0)
            QSKIP("only root meets the sandbox refusal");
        const QString client = clientPath();
        QVERIFY(QFileInfo::exists(client));
        QTemporaryDir home;
        QProcessEnvironment environment = clientEnvironment(home);
        // Either variable could turn the sandbox off, as the table above shows, and then there
        // would be no refusal to display.
        environment.remove(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"));
        environment.remove(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"));
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(client, {});
        QVERIFY(process.waitForStarted());
        QByteArray output;
        // Each poll appends the new output and searches all of it, so a message split between two
        // reads is still found. An early exit also ends the wait, which is why the state is
        // checked afterwards.
        QTRY_VERIFY_WITH_TIMEOUT((output += process.readAll()).contains("drew its first frame")
                                     || process.state() == QProcess::NotRunning,
                                 20000);
        output += process.readAll();
        QVERIFY2(process.state() == QProcess::Running, output.constData());
        QVERIFY2(output.contains("running as the root user"), output.constData());
        // Chromium logs its own refusal to run as root from its zygote code, so this word would
        // mean the engine was started after all.
        QVERIFY2(!output.contains("zygote"), output.constData());
        // Quitting is not under test here, so the client is killed outright; waiting for its end
        // keeps it from using the home while that is removed.
        process.kill();
        process.waitForFinished();
    }

    // The session's log-out (SIGTERM) and a terminal's Ctrl+C quit the client the way its menu
    // does: through the event loop, closing the web engine, with a clean exit.
    void terminationQuitsThroughTheEventLoop_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("log-out") << SIGTERM << QByteArray("SIGTERM");
        QTest::newRow("Ctrl+C") << SIGINT << QByteArray("SIGINT");
    }

    void terminationQuitsThroughTheEventLoop()
    {
        QFETCH(int, signal);
        QFETCH(QByteArray, name);
        // An unset and an empty variable both count as empty. When it is set, the client inherits
        // it through the copied environment.
        if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
            QSKIP("as root the web engine needs its sandbox off");
        QTemporaryDir home;
        QProcessEnvironment environment = clientEnvironment(home);
        // Nothing answers there: the client stays on its sign-in gate.
        environment.insert(QStringLiteral("TORVANE_LOCAL_QA"), QStringLiteral("1"));
        environment.insert(QStringLiteral("TORVANE_API_BASE_URL"), QStringLiteral("http://127.0.0.1:9"));
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(clientPath(), {});
        QVERIFY(process.waitForStarted());
        QByteArray output;
        // The signal is held back until the first frame: one that arrived before the client had
        // its handling in place would end the process by default.
        QTRY_VERIFY_WITH_TIMEOUT((output += process.readAll()).contains("drew its first frame")
                                     || process.state() == QProcess::NotRunning,
                                 20000);
        QVERIFY2(process.state() == QProcess::Running, output.constData());
        // Sent through the system call because QProcess offers terminate for SIGTERM and kill for
        // SIGKILL, but nothing for SIGINT.
        QCOMPARE(::kill(pid_t(process.processId()), signal), 0);
        QVERIFY2(process.waitForFinished(20000), output.constData());
        // The quit message is written after the signal, so the rest of the output is read once the
        // process has ended.
        output += process.readAll();
        // A process ended by an unhandled signal is reported as CrashExit, so a normal exit shows
        // that the client caught it and left by itself.
        QVERIFY2(process.exitStatus() == QProcess::NormalExit, output.constData());
        QCOMPARE(process.exitCode(), 0);
        QVERIFY2(output.contains("Quitting on " + name), output.constData());
    }
};

// A core application is enough, as the windows belong to the child process, which draws offscreen.
QTEST_GUILESS_MAIN(TestLaunch)
#include "tst_launch.moc"
