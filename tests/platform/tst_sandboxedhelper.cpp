#include "platform/sandboxedhelper.h"
#include "support/testmain.h"

#include <fcntl.h>
#include <unistd.h>

// The runner of the client's helper programs, over the shell: every way a helper can end.
class TestSandboxedHelper : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { TestSupport::prepareEnvironment(); }

    void endings_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("cpuSeconds");
        QTest::addColumn<QByteArray>("output"); // when it answers
        QTest::addColumn<int>("failure"); // -1: none
        using F = SandboxedHelper::Failure;
        QTest::newRow("answers") << "printf 'Tok'" << 5 << QByteArray("Tok") << -1;
        QTest::newRow("exits with an error") << "exit 3" << 5 << QByteArray() << int(F::ExitedWithError);
        QTest::newRow("crashes") << "kill -SEGV $$" << 5 << QByteArray() << int(F::Crashed);
        QTest::newRow("hangs") << "sleep 30" << 5 << QByteArray() << int(F::DeadlinePassed);
        QTest::newRow("hangs with its output closed")
            << "exec >&-; sleep 30" << 5 << QByteArray() << int(F::DeadlinePassed);
        QTest::newRow("spins past its CPU time") << "while :; do :; done" << 1 << QByteArray() << int(F::Crashed);
        QTest::newRow("writes without end") << "exec cat /dev/zero" << 5 << QByteArray() << int(F::OutputTooLarge);
        // The shell cannot map 256 MiB under a 64 MiB limit: it fails instead of growing.
        QTest::newRow("maps more than its memory")
            << "exec dd if=/dev/zero of=/dev/null bs=256M count=1" << 5 << QByteArray() << int(F::ExitedWithError);
    }
    void endings()
    {
        QFETCH(QString, script);
        QFETCH(int, cpuSeconds);
        QFETCH(QByteArray, output);
        QFETCH(int, failure);
        SandboxedHelper::Limits limits;
        limits.memoryBytes = 64 * 1024 * 1024;
        limits.cpuSeconds = cpuSeconds;
        // Sleeping takes no CPU time: the deadline ends it. Spinning reaches a second of CPU
        // time well before the deadline, even on a busy machine.
        limits.wallMilliseconds = script.startsWith(QLatin1String("while")) ? 8000 : 1500;
        limits.outputBytes = 64 * 1024;
        const auto result = SandboxedHelper::run(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script}, limits);
        if (failure < 0) {
            QCOMPARE(std::get<QByteArray>(result), output);
        } else {
            QVERIFY(std::holds_alternative<SandboxedHelper::Failure>(result));
            QCOMPARE(int(std::get<SandboxedHelper::Failure>(result)), failure);
        }
    }

    void inheritsNoDescriptors()
    {
        // Opened without close-on-exec, as a library might.
        const int leaked = ::open("/dev/null", O_RDONLY);
        QVERIFY(leaked > 2);
        SandboxedHelper::Limits limits{64 * 1024 * 1024, 5, 4000, 1024};
        const auto result = SandboxedHelper::run(
            QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"), QStringLiteral("[ -e /dev/fd/%1 ] && echo open || echo closed").arg(leaked)},
            limits);
        ::close(leaked);
        QCOMPARE(std::get<QByteArray>(result), QByteArray("closed\n"));
    }

    void aMissingProgramIsAFailure()
    {
        SandboxedHelper::Limits limits{64 * 1024 * 1024, 1, 2000, 1024};
        const auto result = SandboxedHelper::run(SandboxedHelper::path(QStringLiteral("no-such-helper")), {}, limits);
        QCOMPARE(std::get<SandboxedHelper::Failure>(result), SandboxedHelper::Failure::Missing);
    }
};

KOV_TEST_MAIN(TestSandboxedHelper)
#include "tst_sandboxedhelper.moc"
