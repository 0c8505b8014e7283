/*
 * Exercises a settings object backed by an INI file: its defaults, the exact keys it writes, when
 * it signals, and how it reads values of the wrong type. Each test works on its own file in a
 * temporary directory, so nothing carries over between tests. The directory is declared first and
 * so outlives the settings object that uses it.
 */
#include "support/testmain.h"

#include "foundation/torvanesettings.h"

#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

class TestSettings : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void defaults()
    {
        QTemporaryDir dir;
        TorvaneSettings s(dir.filePath(QStringLiteral("s.ini")));
        QCOMPARE(s.interfaceStyle(), QStringLiteral("studio"));
        QCOMPARE(s.modelProvider(), QStringLiteral("auto"));
        QVERIFY(s.showInspector());
        QVERIFY(s.useOpenAIFallback());
        QVERIFY(!s.voiceCompanionEnabled());
    }

    void persistsUnderExactKeys()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("s.ini"));
        {
            // The inner block ends the writer's life before the file is opened again, so the later
            // checks cannot be served from this object's memory.
            TorvaneSettings s(path);
            s.setShowInspector(false);
            s.setInterfaceStyle(QStringLiteral("glass"));
            s.sync();
        }
        TorvaneSettings again(path);
        QVERIFY(!again.showInspector());
        QCOMPARE(again.interfaceStyle(), QStringLiteral("glass"));
        // Reading through plain QSettings pins the key spelling; a key renamed in both getter and
        // setter would still round-trip above.
        QSettings raw(path, QSettings::IniFormat);
        QVERIFY(raw.contains(QStringLiteral("Torvane.showInspector")));
        QVERIFY(raw.contains(QStringLiteral("Torvane.interfaceStyle")));
    }

    void changeSignals()
    {
        QTemporaryDir dir;
        TorvaneSettings s(dir.filePath(QStringLiteral("s.ini")));
        QSignalSpy any(&s, &TorvaneSettings::valueChanged);
        QSignalSpy inspector(&s, &TorvaneSettings::showInspectorChanged);
        QSignalSpy style(&s, &TorvaneSettings::interfaceStyleChanged);
        s.setShowInspector(false);
        s.setShowInspector(false); // unchanged: no second signal
        QCOMPARE(inspector.size(), 1);
        QCOMPARE(style.size(), 0);
        s.setValue(QStringLiteral("Torvane.someOther"), 3);
        // One from the first setShowInspector(false), one from someOther.
        QCOMPARE(any.size(), 2);
        QCOMPARE(any.last().first().toString(), QStringLiteral("Torvane.someOther"));
        s.remove(QStringLiteral("Torvane.showInspector"));
        // Removal counts as a change because the value read goes from false back to the default
        // true.
        QCOMPARE(inspector.size(), 2);
        QVERIFY(s.showInspector());
    }

    void corruptValuesReadAsDefaults()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("s.ini"));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // QSettings reads an unquoted comma as a list separator.
            f.write("[General]\nTorvane.showInspector=banana\nTorvane.useOpenAIFallback=false\n"
                    "Torvane.interfaceStyle=glass, studio\n");
        }
        TorvaneSettings s(path);
        QVERIFY(s.showInspector()); // not a Boolean: default
        QVERIFY(!s.useOpenAIFallback()); // a real stored false
        QCOMPARE(s.interfaceStyle(), QStringLiteral("studio")); // a list, not text: default
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
