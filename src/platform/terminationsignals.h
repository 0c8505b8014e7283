#pragma once

#include <QObject>

class QSocketNotifier;

// The requests to end the program that come as signals (SIGTERM from the session at log-out or
// shutdown, SIGINT from a terminal's Ctrl+C, SIGHUP when that terminal closes), delivered in the
// event loop instead. Left to their default, they end the process on the spot: the web profile
// never writes its last cookies and stored page data, and nothing closes as it does when the
// user quits from the menu.
//
// Once one has come, the signals do again what they did before the object (in the client, end
// the process at once), so a quit that hangs can still be ended; the object's end restores them
// too. One object per process; the web engine must have started before it is made, since the
// engine resets these signals to their defaults as it starts.
class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

    // False when the handlers could not be installed (the signals keep their defaults).
    bool isInstalled() const { return m_notifier != nullptr; }

    // "SIGTERM", "SIGINT", "SIGHUP".
    static QString nameOf(int signal);

signals:
    void terminationRequested(int signal);

private:
    void readPending();

    QSocketNotifier *m_notifier = nullptr;
};
