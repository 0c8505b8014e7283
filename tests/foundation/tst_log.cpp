/*
 * Checks the logging helpers: category names under a common subsystem prefix, hashes standing in
 * for private values, the line built for a QML message, and the filter that recognises certain Qt
 * warnings. The tests call the helpers directly and compare what they return, so nothing has to be
 * written to a log. The filter's expected results depend on the Qt version the test is built with.
 */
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

    // The hash must hide the text and its recognisable middle part, yet stay the same for equal
    // input, so that two lines about the same value can be matched. One added character must
    // change it.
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
        // The last argument is the category. A message in "qml" has to come out under the
        // subsystem's ".QML" name.
        QMessageLogContext context("Main.qml", 1, "", "qml");
        const QString line = TorvaneLog::formatMessage(QtWarningMsg, context, QStringLiteral("hello"));
        QVERIFY(line.contains(TorvaneLog::subsystem() + ".QML"));
        QVERIFY(line.endsWith(QLatin1String("hello")));
    }

    // The first three rows are the warnings to drop. The others each miss in one way, by type
    // name, trailing text, severity or wording, and must be kept, so a filter that matched too
    // loosely would fail here.
    void onlyTheWebEngineRegistrationNoiseIsDropped_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("dropped");
        const QString tail = QStringLiteral(
            " is neither a QObject, nor default- and copy-constructible. You should not use it as a QML type.");
        // Decided when the test is compiled. When built with Qt 6.5.0 or later this is false, and
        // then even the three registration warnings are expected to be kept.
        const bool qt64 = QT_VERSION < QT_VERSION_CHECK(6, 5, 0);
        QTest::newRow("certificate error")
            << int(QtWarningMsg) << QStringLiteral("QWebEngineCertificateError") + tail << qt64;
        QTest::newRow("full screen request")
            << int(QtWarningMsg) << QStringLiteral("QWebEngineFullScreenRequest") + tail << qt64;
        QTest::newRow("loading info") << int(QtWarningMsg) << QStringLiteral("QWebEngineLoadingInfo") + tail << qt64;
        QTest::newRow("a type of ours") << int(QtWarningMsg) << QStringLiteral("WorkspaceIdentity") + tail << false;
        QTest::newRow("with more after it")
            << int(QtWarningMsg) << QStringLiteral("QWebEngineLoadingInfo") + tail + QStringLiteral(" x") << false;
        QTest::newRow("as an error") << int(QtCriticalMsg) << QStringLiteral("QWebEngineLoadingInfo") + tail << false;
        QTest::newRow("a QML warning") << int(QtWarningMsg)
                                       << QStringLiteral(
                                              "qrc:/qt-project.org/imports/Kov/Host/WebEngineViewItem.qml:6:1: QML "
                                              "WebEngineViewItem: Cannot find member data")
                                       << false;
    }

    void onlyTheWebEngineRegistrationNoiseIsDropped()
    {
        // The message type travels through the data table as an int and is cast back for the call.
        QFETCH(int, type);
        QFETCH(QString, message);
        QFETCH(bool, dropped);
        QCOMPARE(TorvaneLog::isKnownQtRegistrationNoise(QtMsgType(type), message), dropped);
    }
};

QTEST_GUILESS_MAIN(TestLog)
#include "tst_log.moc"
