#pragma once

#include <QJsonValue>
#include <QtTest>

class TorvaneSettings;

namespace TestSupport {

// Isolates every test process from the user's files (QStandardPaths test mode).
void prepareEnvironment();
// A fresh settings object over a temporary file, installed as the shared instance.
TorvaneSettings *freshSharedSettings(QObject *parent);
QString dataPath(const QString &relative);
QByteArray readData(const QString &relative);
// A fixture that must hold JSON (any value); a broken fixture stops the test run.
QJsonValue jsonData(const QString &relative);
// JSON written inline in a test; it must parse.
QJsonValue json(const char *text);

} // namespace TestSupport

// A QtTest main for tests that need a GUI application (and, optionally, the web engine,
// which must start before the application exists).
#define KOV_TEST_MAIN(TestObject)                                                                  \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        TestSupport::prepareEnvironment();                                                         \
        QtWebEngineQuick::initialize();                                                            \
        QGuiApplication app(argc, argv);                                                           \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                   \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }

#include <QGuiApplication>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>
