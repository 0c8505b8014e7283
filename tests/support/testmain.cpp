#include "support/testmain.h"

#include "foundation/json.h"
#include "foundation/torvanesettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include <algorithm>

namespace TestSupport {

void prepareEnvironment()
{
    // Each test process gets a home of its own, so that tests running side by side (and the
    // same test in two builds at once) never share a web profile, cookie file, NSS database or
    // the standard paths' test folders under ~/.qttest. Programs a test starts inherit it.
    static const QTemporaryDir home(QDir::tempPath() + QStringLiteral("/kov-test-home-XXXXXX"));
    if (home.isValid() && qgetenv("HOME") != QFile::encodeName(home.path()))
        qputenv("HOME", QFile::encodeName(home.path()));
    QStandardPaths::setTestModeEnabled(true);
    // Tests must never see a developer's overrides.
    qunsetenv("TORVANE_API_BASE_URL");
    qunsetenv("TORVANE_LOCAL_QA");
    qunsetenv("TORVANE_REALTIME_AGENT_URL");
    qunsetenv("OPENAI_API_KEY");
    // The engine's features are set before main by support/engineflags.cpp, in the tests that
    // link the host.
    // Every model a test builds gets the rooms' hooks through support/roomhooks.cpp, linked
    // into the tests that link the whole client.
}

TorvaneSettings *freshSharedSettings(QObject *parent)
{
    auto *dir = new QTemporaryDir();
    auto *settings = new TorvaneSettings(dir->filePath(QStringLiteral("settings.ini")), parent);
    QObject::connect(settings, &QObject::destroyed, [dir] { delete dir; });
    TorvaneSettings::setShared(settings);
    return settings;
}

QString dataPath(const QString &relative)
{
    return QStringLiteral(KOV_TEST_DATA_DIR "/") + relative;
}

QByteArray readData(const QString &relative)
{
    QFile file(dataPath(relative));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing test fixture %s", qPrintable(relative));
    return file.readAll();
}

QJsonValue jsonData(const QString &relative)
{
    QString error;
    const auto value = Json::parseValue(readData(relative), &error);
    if (!value)
        qFatal("fixture %s is not JSON: %s", qPrintable(relative), qPrintable(error));
    return *value;
}

QJsonValue json(const char *text)
{
    QString error;
    const auto value = Json::parseValue(QByteArray(text), &error);
    if (!value)
        qFatal("inline JSON does not parse: %s", qPrintable(error));
    return *value;
}

GuiTestApplication::GuiTestApplication(int &argc, char **argv)
{
    QtWebEngineQuick::initialize();
    m_app = std::make_unique<QGuiApplication>(argc, argv);
    QCoreApplication::setAttribute(Qt::AA_Use96Dpi, true);
}

GuiTestApplication::~GuiTestApplication() = default;

bool waitForMainWindowViews(QQuickWindow *window)
{
    const auto built = [window](const char *loader) {
        const QObject *found = window ? window->findChild<QObject *>(QLatin1String(loader)) : nullptr;
        return found && found->property("item").value<QObject *>() != nullptr;
    };
    // Views the launch builds later come in slices: none may still be loading.
    const auto settled = [window] {
        const auto loaders = window->findChildren<QObject *>();
        return std::none_of(loaders.cbegin(), loaders.cend(), [](const QObject *object) {
            return object->inherits("QQuickLoader") && object->property("status").toInt() == 2 /* Loading */;
        });
    };
    return QTest::qWaitFor([&] { return built("rootViewLoader") && built("menuBarLoader") && settled(); }, 15000);
}

} // namespace TestSupport
