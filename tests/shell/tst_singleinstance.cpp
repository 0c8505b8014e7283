/*
 * Checks how launches of one program share a socket name: the running SingleInstance listens, a
 * later one connects, hands over its URLs and is answered, and the running one reports them
 * through urlReceived and activationRequested. The listening side lives on the test's own thread
 * and needs its event loop, so the connecting side goes through runConcurrently(). Tests that open
 * a socket take their path from freshName(), which keeps them independent of each other. Two tests
 * write raw bytes through QLocalSocket instead, to send messages that sendToRunningInstance() is
 * not asked to produce.
 */
#include "shell/singleinstance.h"

#include <QElapsedTimer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>

// A second launch blocks while it hands over, so it runs on a thread of its own here, as it
// would in a process of its own.
class TestSingleInstance : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Raised before use, so the first path ends in instance-1 and no path is handed out twice in a
    // run.
    int m_counter = 0;

    QString freshName() { return m_dir.filePath(QStringLiteral("instance-%1").arg(++m_counter)); }

    // Runs `send` on another thread while this one's event loop serves the running instance.
    template<typename Send> static bool runConcurrently(Send send)
    {
        // -1 means the worker has not finished; it then stores 1 for success or 0 for failure.
        // Atomic, because this thread polls it while the worker writes.
        std::atomic<int> result{-1};
        std::unique_ptr<QThread> thread(QThread::create([&] { result = send() ? 1 : 0; }));
        thread->start();
        QElapsedTimer timer;
        timer.start();
        // Polling with qWait keeps this thread's event loop turning, which the listening instance
        // needs to accept and read. Blocking in wait() straight away would leave the sender
        // without an answer.
        while (result == -1 && timer.elapsed() < 10000)
            QTest::qWait(10);
        // The worker holds references to locals of this function and of the caller, so it must
        // have ended before either returns. The ten seconds above limit only how long events are
        // served, not this wait.
        thread->wait();
        return result == 1;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void laterLaunchHandsItsURLsToTheRunningOne()
    {
        const QString name = freshName();
        SingleInstance running(name);
        QVERIFY(running.listen());
        QSignalSpy activations(&running, &SingleInstance::activationRequested);
        QSignalSpy urls(&running, &SingleInstance::urlReceived);

        // The escaped space in the second URL and the query in the first would show any change
        // made to the text on the way.
        const QList<QUrl> handed{QUrl(QStringLiteral("kovai://auth/callback?code=abc&state=xyz")),
                                 QUrl(QStringLiteral("https://example.com/a%20b"))};
        const bool taken = runConcurrently([&] {
            SingleInstance later(name);
            return later.sendToRunningInstance(handed);
        });
        QVERIFY(taken);
        QTRY_COMPARE(activations.size(), 1);
        // Compared without waiting: both URLs must have been reported by the time the activation
        // is seen.
        QCOMPARE(urls.size(), 2);
        QCOMPARE(urls.at(0).at(0).toUrl(), handed.at(0));
        QCOMPARE(urls.at(1).at(0).toUrl(), handed.at(1));
    }

    void laterLaunchWithoutArgumentsStillActivates()
    {
        const QString name = freshName();
        SingleInstance running(name);
        QVERIFY(running.listen());
        QSignalSpy activations(&running, &SingleInstance::activationRequested);
        QSignalSpy urls(&running, &SingleInstance::urlReceived);
        // An empty list is still a message: it has to succeed and activate while reporting no URL.
        QVERIFY(runConcurrently([&] { return SingleInstance(name).sendToRunningInstance({}); }));
        QTRY_COMPARE(activations.size(), 1);
        QCOMPARE(urls.size(), 0);
    }

    void secondServerCannotClaimALiveName()
    {
        const QString name = freshName();
        SingleInstance first(name);
        QVERIFY(first.listen());
        // The probe connection of the second one must be accepted by the first's loop.
        const bool claimed = runConcurrently([&] { return SingleInstance(name).listen(); });
        // Refusing the second is half of the rule; the first must also survive the probe and keep
        // listening.
        QVERIFY(!claimed);
        QVERIFY(first.isListening());
    }

    void nobodyRunning()
    {
        // No server exists for this name, so no event loop has to be served and the call can run
        // on this thread.
        SingleInstance alone(freshName());
        QVERIFY(!alone.sendToRunningInstance({QUrl(QStringLiteral("https://example.com"))}, 300));
    }

    void socketLeftByACrashIsReplaced()
    {
        const QString name = freshName();
        // A bound socket file whose owner is gone: connecting to it is refused.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(fd >= 0);
        // Zero-filled, so the path copied below without its terminator still ends in a zero byte.
        // The strict length check keeps room for that byte.
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = name.toLocal8Bit();
        QVERIFY(size_t(path.size()) < sizeof(address.sun_path));
        memcpy(address.sun_path, path.constData(), size_t(path.size()));
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
        ::close(fd);
        // Closing a bound Unix socket does not remove its file, which is what leaves the stale
        // path behind.
        QVERIFY(QFile::exists(name));

        SingleInstance instance(name);
        // The order matters: first the dead socket must not pass for a running instance, then
        // listen() has to take over the same path. The later handover shows that the new socket
        // really accepts connections.
        QVERIFY(!instance.sendToRunningInstance({}, 300));
        QVERIFY(instance.listen());
        QSignalSpy activations(&instance, &SingleInstance::activationRequested);
        QVERIFY(runConcurrently([&] { return SingleInstance(name).sendToRunningInstance({}); }));
        QTRY_COMPARE(activations.size(), 1);
    }

    void handedArgumentsAreDataNotOptions()
    {
        const QString name = freshName();
        SingleInstance running(name);
        QVERIFY(running.listen());
        QSignalSpy activations(&running, &SingleInstance::activationRequested);
        QSignalSpy urls(&running, &SingleInstance::urlReceived);

        // A greeting line, one entry per line, then an empty line. Of the five entries, two look
        // like command-line options, one is a relative path and one has no colon after its first
        // word; only the last may come out as a URL.
        const QByteArray message = "KOV1\n--remote-debugging-port=9222\n--webEngineArgs\nrelative/path\n"
                                   "javascript alert(1)\nkovai://auth/callback?code=1\n\n";
        const bool answered = runConcurrently([&] {
            QLocalSocket socket;
            socket.connectToServer(name);
            if (!socket.waitForConnected(2000))
                return false;
            socket.write(message);
            socket.waitForBytesWritten(2000);
            // Dropped entries do not spoil the message: the sender still gets the plain
            // acknowledgement.
            return socket.waitForReadyRead(2000) && socket.readAll() == "OK\n";
        });
        QVERIFY(answered);
        QTRY_COMPARE(activations.size(), 1);
        QCOMPARE(urls.size(), 1);
        QCOMPARE(urls.first().first().toUrl(), QUrl(QStringLiteral("kovai://auth/callback?code=1")));
    }

    void malformedOrOversizedMessagesAreDropped_data()
    {
        QTest::addColumn<QByteArray>("message");
        // Complete apart from its first line, with a valid URL, so the greeting alone has to cause
        // the rejection.
        QTest::newRow("wrong greeting") << QByteArray("HELLO\nhttps://example.com\n\n");
        // The greeting adds 5 bytes to the MaxMessageBytes + 10 that follow, so the message is 15
        // bytes over the limit. It also has no closing empty line.
        QTest::newRow("too large") << QByteArray("KOV1\n") + QByteArray(SingleInstance::MaxMessageBytes + 10, 'a');
    }

    void malformedOrOversizedMessagesAreDropped()
    {
        QFETCH(QByteArray, message);
        const QString name = freshName();
        SingleInstance running(name);
        QVERIFY(running.listen());
        QSignalSpy activations(&running, &SingleInstance::activationRequested);
        const bool answered = runConcurrently([&] {
            QLocalSocket socket;
            socket.connectToServer(name);
            if (!socket.waitForConnected(2000))
                return false;
            socket.write(message);
            socket.waitForBytesWritten(2000);
            return socket.waitForReadyRead(1000) && socket.readAll().startsWith("OK");
        });
        QVERIFY(!answered);
        // Leaves time for a late activation to arrive before its absence is checked.
        QTest::qWait(100);
        QCOMPARE(activations.size(), 0);
    }

    void atMostSixteenURLsAreTaken()
    {
        const QString name = freshName();
        SingleInstance running(name);
        QVERIFY(running.listen());
        QSignalSpy urls(&running, &SingleInstance::urlReceived);
        QList<QUrl> many;
        for (int i = 0; i < 40; ++i)
            many.append(QUrl(QStringLiteral("https://example.com/%1").arg(i)));
        QVERIFY(runConcurrently([&] { return SingleInstance(name).sendToRunningInstance(many); }));
        // The sender succeeds with 40 URLs although only the first MaxURLs are reported, in order.
        // With a limit of 16 the last one seen would end in /15.
        QTRY_COMPARE(urls.size(), SingleInstance::MaxURLs);
        QCOMPARE(urls.last().first().toUrl(), many.at(SingleInstance::MaxURLs - 1));
    }

    void defaultNameIsPerUser()
    {
        const QString name = SingleInstance::defaultServerName();
        // The user id in the name keeps two users of one machine from reaching each other's
        // instance.
        QVERIFY(name.contains(QString::number(::getuid())));
        QVERIFY(name.endsWith(QStringLiteral(".instance")));
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
