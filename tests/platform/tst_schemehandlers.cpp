// The desktop's default application for a URL scheme, read through GIO from a private XDG
// tree: a registered scheme names its desktop entry, an unregistered one and a malformed
// scheme name none.
#include "platform/applicationlauncher.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestSchemeHandlers : public QObject
{
    Q_OBJECT

    QTemporaryDir m_root;

    void write(const QString &path, const QByteArray &text)
    {
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        // Set before GIO is first opened in this process: it reads the folders once.
        qputenv("XDG_DATA_HOME", m_root.filePath(QStringLiteral("data")).toUtf8());
        qputenv("XDG_DATA_DIRS", m_root.filePath(QStringLiteral("system")).toUtf8());
        qputenv("XDG_CONFIG_HOME", m_root.filePath(QStringLiteral("config")).toUtf8());
        qputenv("XDG_CONFIG_DIRS", m_root.filePath(QStringLiteral("system-config")).toUtf8());
        write(m_root.filePath(QStringLiteral("data/applications/kov-texts.desktop")),
              "[Desktop Entry]\nType=Application\nName=Texts\nExec=/bin/true %u\nMimeType=x-scheme-handler/sms;\n");
        write(m_root.filePath(QStringLiteral("config/mimeapps.list")),
              "[Default Applications]\nx-scheme-handler/sms=kov-texts.desktop\n");
    }

    void defaultHandlers_data()
    {
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<QString>("handler");
        QTest::newRow("registered") << "sms"
                                    << "kov-texts.desktop";
        QTest::newRow("scheme case") << "SMS"
                                     << "kov-texts.desktop";
        QTest::newRow("unregistered") << "whatsapp"
                                      << "";
        QTest::newRow("not a scheme") << "sms/../x"
                                      << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void defaultHandlers()
    {
        QFETCH(QString, scheme);
        QFETCH(QString, handler);
        GioApplicationLauncher launcher;
        QCOMPARE(launcher.defaultHandler(scheme).value_or(QString()), handler);
    }
};

QTEST_GUILESS_MAIN(TestSchemeHandlers)
#include "tst_schemehandlers.moc"
