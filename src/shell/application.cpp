#include "shell/application.h"

#include "foundation/torvanelog.h"
#include "productconfig.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QUrl>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

namespace Application {

int run(int argc, char *argv[])
{
    // The web engine must set up its shared GL context before the application exists.
    QtWebEngineQuick::initialize();
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(ProductConfig::bundleIdentifier());
    QGuiApplication::setApplicationDisplayName(ProductConfig::productName());
    QGuiApplication::setApplicationVersion(ProductConfig::version());
    QGuiApplication::setDesktopFileName(ProductConfig::bundleIdentifier());
    TorvaneLog::installMessageHandler();
    QQuickStyle::setStyle(QStringLiteral("Basic"));

    QQmlApplicationEngine engine;
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreationFailed, &app,
                     [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    engine.load(QUrl(QStringLiteral("qrc:/Kov/shell/Main.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;
    return app.exec();
}

} // namespace Application
