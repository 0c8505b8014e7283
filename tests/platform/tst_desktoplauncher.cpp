/*
 * Runs SystemDesktopLauncher::openUrl against a shell script named xdg-open in a temporary folder
 * put at the front of PATH. For each data row the script is rewritten with another exit code; it
 * records its arguments in a file beside itself, which the test polls to learn what was passed. A
 * spy on the shared notifier then tells whether a failure was reported. PATH is replaced once for
 * the whole run and put back at the end.
 */
#include "foundation/appnotifier.h"
#include "platform/desktoplauncher.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// The desktop hand-off through a stand-in xdg-open on PATH: what it is given, and a refusal
// that comes only when it has looked for an application.
class TestDesktopLauncher : public QObject
{
    Q_OBJECT

    QTemporaryDir m_bin;
    QByteArray m_path;

    void writeOpener(int exitCode)
    {
        QFile script(m_bin.filePath(QStringLiteral("xdg-open")));
        QVERIFY(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Prints one line per argument, so a URL split in two would come back as two lines and
        // fail the comparison.
        script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/given\"\nexit "
                     + QByteArray::number(exitCode) + "\n");
        script.close();
        QVERIFY(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    }

    QString given() const
    {
        QFile file(m_bin.filePath(QStringLiteral("given")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(m_bin.path()) + ":/usr/bin:/bin");
    }

    void cleanupTestCase() { qputenv("PATH", m_path); }

    void handOffAndRefusal_data()
    {
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("reported");
        QTest::newRow("an application took it") << 0 << false;
        QTest::newRow("no application found") << 3 << true;
        QTest::newRow("the application failed") << 4 << true;
    }

    void handOffAndRefusal()
    {
        QFETCH(int, exitCode);
        QFETCH(bool, reported);
        writeOpener(exitCode);
        // Each row opens the same URL, so a file left by the row before would satisfy the wait at
        // once.
        QFile::remove(m_bin.filePath(QStringLiteral("given")));
        SystemDesktopLauncher launcher;
        QSignalSpy failed(AppNotifier::instance(), &AppNotifier::desktopHandOffFailed);
        const QUrl url(QStringLiteral("https://kov.example/agent.html?source=mac_app&x=a%20b"));
        QVERIFY(launcher.openUrl(url));
        // The URL goes as one argument, encoded, never through a shell.
        QTRY_COMPARE(given(), url.toString(QUrl::FullyEncoded));
        if (reported) {
            QTRY_COMPARE(failed.size(), 1);
            QCOMPARE(failed.first().first().toUrl(), url);
        } else {
            // A signal that must not come cannot be polled for: a late one gets 200 ms to show up.
            QTest::qWait(200);
            QCOMPARE(failed.size(), 0);
        }
    }
};

QTEST_GUILESS_MAIN(TestDesktopLauncher)
#include "tst_desktoplauncher.moc"
