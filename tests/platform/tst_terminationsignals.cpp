#include "platform/terminationsignals.h"

#include <QSignalSpy>
#include <QtTest>

#include <array>
#include <csignal>

namespace {
// The handler a signal has now (QtTest's own crash handler, outside the object).
void (*handlerOf(int signal))(int)
{
    struct sigaction current = {};
    sigaction(signal, nullptr, &current);
    return current.sa_handler;
}
} // namespace

// A termination signal reaches the event loop as a request; what the signal did before comes back
// after the first one and with the object's end.
class TestTerminationSignals : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aSignalBecomesARequestInTheEventLoop_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("log-out") << SIGTERM;
        QTest::newRow("Ctrl+C") << SIGINT;
        QTest::newRow("terminal closed") << SIGHUP;
    }

    void aSignalBecomesARequestInTheEventLoop()
    {
        QFETCH(int, signal);
        const auto before = handlerOf(signal);
        {
            TerminationSignals termination;
            QVERIFY(termination.isInstalled());
            QSignalSpy requested(&termination, &TerminationSignals::terminationRequested);
            QCOMPARE(::raise(signal), 0);
            // Nothing happens inside the handler itself: the request comes from the event loop.
            QCOMPARE(requested.count(), 0);
            QTRY_COMPARE(requested.count(), 1);
            QCOMPARE(requested.first().first().toInt(), signal);
            // Once one came, the next does what it did before, without asking the event loop.
            QVERIFY(handlerOf(signal) == before);
        }
        // A new object installs its handlers again, and its end gives every signal back.
        const auto others = std::array{handlerOf(SIGTERM), handlerOf(SIGINT), handlerOf(SIGHUP)};
        {
            TerminationSignals again;
            QVERIFY(again.isInstalled());
            QVERIFY(handlerOf(signal) != before);
        }
        QVERIFY((std::array{handlerOf(SIGTERM), handlerOf(SIGINT), handlerOf(SIGHUP)}) == others);
    }
};

QTEST_GUILESS_MAIN(TestTerminationSignals)
#include "tst_terminationsignals.moc"
