/*
 * Tests GioApplicationLauncher against desktop entries written into a temporary tree, so the
 * browsers installed on the machine play no part. initTestCase() points GIO's data folders into
 * that tree and writes a small recording script. Each test then writes the entries it needs and
 * asks the launcher for the first usable one or for a launch. What a launched program received
 * comes back through the record file. init() empties both data folders and the record before each
 * test, so no test sees another's entries.
 */
#include "platform/applicationlauncher.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Writes a desktop entry whose program is `program`.
void writeEntry(const QString &dir, const QString &id, const QString &exec, bool hidden = false,
                const QByteArray &extra = {})
{
    // init() removes the whole data folder, so the path is made anew here. GIO looks for entries
    // in the applications folder below each data folder.
    QDir().mkpath(dir + QStringLiteral("/applications"));
    QFile file(dir + QStringLiteral("/applications/") + id);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Desktop Entry]\nType=Application\nName=Browser\nExec=" + exec.toUtf8() + "\n");
    // In the desktop entry format Hidden=true means the entry counts as deleted, even though its
    // file is there.
    if (hidden)
        file.write("Hidden=true\n");
    file.write(extra);
}

void writeScript(const QString &path, const QByteArray &text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
    // Closing writes the buffered text out and leaves no handle open for writing; Linux refuses to
    // run a file that is still open for writing.
    file.close();
    QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

} // namespace

// GIO's desktop entries: which browser counts as installed, and a real launch without a shell.
class TestApplicationLauncher : public QObject
{
    Q_OBJECT

    QTemporaryDir m_root;
    QString m_home;
    QString m_system;
    QString m_recorder;
    QString m_record;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        m_home = m_root.filePath(QStringLiteral("home"));
        m_system = m_root.filePath(QStringLiteral("system"));
        m_record = m_root.filePath(QStringLiteral("record.txt"));
        m_recorder = m_root.filePath(QStringLiteral("recorder"));
        // Appends one line per argument it receives, so an argument split on the way would show as
        // an extra line.
        writeScript(m_recorder,
                    "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> \"" + m_record.toUtf8() + "\"; done\n");
        // GLib reads these variables once and keeps the result, so they are set before the first
        // launcher exists. The tests change what the folders hold, not their paths.
        qputenv("XDG_DATA_HOME", m_home.toUtf8());
        qputenv("XDG_DATA_DIRS", m_system.toUtf8());
    }

    void init()
    {
        QDir(m_home).removeRecursively();
        QDir(m_system).removeRecursively();
        QFile::remove(m_record);
    }

    void installedEntries_data()
    {
        QTest::addColumn<QStringList>("systemEntries");
        QTest::addColumn<QStringList>("homeEntries");
        QTest::addColumn<QString>("expected");
        const QStringList chrome{"google-chrome.desktop", "com.google.Chrome.desktop", "chromium.desktop"};
        // The order of the ids passed to firstInstalled() decides, not the order of writing:
        // Chromium's entry is written first here and Chrome is still expected.
        QTest::newRow("Chrome first") << QStringList{"chromium.desktop", "google-chrome.desktop"} << QStringList{}
                                      << "google-chrome.desktop";
        QTest::newRow("only Chromium") << QStringList{"chromium.desktop"} << QStringList{} << "chromium.desktop";
        QTest::newRow("home folder counts")
            << QStringList{} << QStringList{"com.google.Chrome.desktop"} << "com.google.Chrome.desktop";
        QTest::newRow("neither") << QStringList{"firefox.desktop"} << QStringList{} << "";
    }
    void installedEntries()
    {
        QFETCH(QStringList, systemEntries);
        QFETCH(QStringList, homeEntries);
        QFETCH(QString, expected);
        for (const QString &id : systemEntries)
            writeEntry(m_system, id, m_recorder + QStringLiteral(" %u"));
        for (const QString &id : homeEntries)
            writeEntry(m_home, id, m_recorder + QStringLiteral(" %u"));
        GioApplicationLauncher launcher;
        const auto found = launcher.firstInstalled({QStringLiteral("google-chrome.desktop"),
                                                    QStringLiteral("com.google.Chrome.desktop"),
                                                    QStringLiteral("chromium.desktop")});
        QCOMPARE(found.value_or(QString()), expected);
    }

    void unusableEntriesDoNotCount()
    {
        writeEntry(m_system, QStringLiteral("google-chrome.desktop"), m_recorder, true);
        writeEntry(m_system, QStringLiteral("chromium.desktop"), QStringLiteral("/nonexistent/chromium %u"));
        GioApplicationLauncher launcher;
        QVERIFY(
            !launcher.firstInstalled({QStringLiteral("google-chrome.desktop"), QStringLiteral("chromium.desktop")}));
        QVERIFY(!launcher.firstInstalled({QStringLiteral("../applications/chromium.desktop")}));
    }

    void launchPassesTheURLAsOneArgument()
    {
        writeEntry(m_system, QStringLiteral("chromium.desktop"), m_recorder + QStringLiteral(" --new-window %u"));
        GioApplicationLauncher launcher;
        // Characters a shell would act on travel as data.
        const QUrl url(QStringLiteral("https://a.test/x?q=1&r=$(touch%20/tmp/no);b"));
        // The outer optional tells whether the callback has run, the inner one holds its error. A
        // success leaves the outer one set and the inner one empty.
        std::optional<std::optional<QString>> result;
        launcher.launch(QStringLiteral("chromium.desktop"), {url}, this,
                        [&](const std::optional<QString> &error) { result = error; });
        QTRY_VERIFY(result.has_value());
        QVERIFY2(!result->has_value(), qPrintable(result->value_or(QString())));
        // The file does not exist until the script has written to it, so a failed open reads as
        // empty text and the comparison below keeps trying.
        auto recorded = [this] {
            QFile record(m_record);
            return record.open(QIODevice::ReadOnly) ? QString::fromUtf8(record.readAll()) : QString();
        };
        QTRY_COMPARE(recorded(),
                     QStringLiteral("--new-window\n") + url.toString(QUrl::FullyEncoded) + QLatin1Char('\n'));
    }

    void launchFailureReportsTheSystemsError()
    {
        // The entry's working folder is gone: the spawn itself fails (a program that fails
        // after it started is not reported by GIO, whose launch helper did start).
        writeEntry(m_system, QStringLiteral("chromium.desktop"), m_recorder + QStringLiteral(" %u"), false,
                   "Path=" + m_root.filePath(QStringLiteral("gone")).toUtf8() + "\n");
        GioApplicationLauncher launcher;
        // The entry still counts as installed, so the error below comes from the launch and not
        // from the lookup.
        QVERIFY(launcher.firstInstalled({QStringLiteral("chromium.desktop")}));
        std::optional<std::optional<QString>> result;
        launcher.launch(QStringLiteral("chromium.desktop"), {QUrl(QStringLiteral("https://a.test/"))}, this,
                        [&](const std::optional<QString> &error) { result = error; });
        QTRY_VERIFY(result.has_value());
        QVERIFY(result->has_value());
        QVERIFY2(result->value().contains(QStringLiteral("No such file or directory")), qPrintable(result->value()));
    }
};

QTEST_GUILESS_MAIN(TestApplicationLauncher)
#include "tst_applicationlauncher.moc"
