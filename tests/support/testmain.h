#pragma once

#include <QJsonValue>
#include <QTest>

#include <memory>

class QGuiApplication;
class QQuickWindow;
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
// The main window shows its first frame before its root view, menus and the workspace's
// sidebar and header are built; this waits until all stand, as a person would before using them.
bool waitForMainWindowViews(QQuickWindow *window);

// The GUI application of a test, with the web engine initialised first (it must start before
// the application exists). Out of line so that no test compiles the engine's and the GUI
// application's headers just for its main().
class GuiTestApplication
{
public:
    GuiTestApplication(int &argc, char **argv);
    ~GuiTestApplication();
    GuiTestApplication(const GuiTestApplication &) = delete;
    GuiTestApplication &operator=(const GuiTestApplication &) = delete;

private:
    std::unique_ptr<QGuiApplication> m_app;
};

} // namespace TestSupport

// A QtTest main for tests that need a GUI application (and, optionally, the web engine).
#define KOV_TEST_MAIN(TestObject)                                                                                      \
    int main(int argc, char *argv[])                                                                                   \
    {                                                                                                                  \
        TestSupport::prepareEnvironment();                                                                             \
        TestSupport::GuiTestApplication app(argc, argv);                                                               \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }
