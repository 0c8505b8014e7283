#include "support/testmain.h"

#include "foundation/torvanelog.h"

class TestLog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void categoriesUnderSubsystem()
    {
        QCOMPARE(QString::fromUtf8(TorvaneLog::lifecycle().categoryName()), TorvaneLog::subsystem() + ".Lifecycle");
        QCOMPARE(QString::fromUtf8(TorvaneLog::windowing().categoryName()), TorvaneLog::subsystem() + ".Windowing");
        QCOMPARE(QString::fromUtf8(TorvaneLog::navigation().categoryName()), TorvaneLog::subsystem() + ".Navigation");
        QCOMPARE(QString::fromUtf8(TorvaneLog::browser().categoryName()), TorvaneLog::subsystem() + ".Browser");
        QCOMPARE(QString::fromUtf8(TorvaneLog::voice().categoryName()), TorvaneLog::subsystem() + ".Voice");
        QVERIFY(TorvaneLog::subsystem().startsWith(QLatin1String("com.torvane.desktop")));
    }

    void privateValuesAreHashed()
    {
        const QString secret = QStringLiteral("wf_12345_secret");
        const QString hashed = TorvaneLog::privateHash(secret);
        QVERIFY(!hashed.contains(secret));
        QVERIFY(!hashed.contains(QLatin1String("12345")));
        QCOMPARE(hashed, TorvaneLog::privateHash(secret));
        QVERIFY(hashed != TorvaneLog::privateHash(secret + QLatin1Char('x')));
    }

    void qmlMessagesGoUnderTheSubsystem()
    {
        QMessageLogContext context("Main.qml", 1, "", "qml");
        const QString line = TorvaneLog::formatMessage(QtWarningMsg, context, QStringLiteral("hello"));
        QVERIFY(line.contains(TorvaneLog::subsystem() + ".QML"));
        QVERIFY(line.endsWith(QLatin1String("hello")));
    }
};

QTEST_GUILESS_MAIN(TestLog)
#include "tst_log.moc"
