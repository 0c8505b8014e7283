#include "../probe/startupprobe.h"

#include <QFile>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QUrl>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include <cstdio>

// The floor: one window, one web view on a disk profile, showing either an address or an
// HTML file loaded with a base address (the way the client shows its chat page).
//   kov-startup-floor URL
//   kov-startup-floor HTML-FILE BASE-URL
int main(int argc, char *argv[])
{
    QtWebEngineQuick::initialize();
    QGuiApplication app(argc, argv);
    StartupProbe::installOn(&app);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: kov-startup-floor URL | HTML-FILE BASE-URL\n");
        return 2;
    }
    QString html;
    QUrl url;
    if (args.size() >= 3) {
        QFile file(args.at(1));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "kov-startup-floor: cannot read %s\n", qPrintable(args.at(1)));
            return 2;
        }
        html = QString::fromUtf8(file.readAll());
        url = QUrl(args.at(2));
    } else {
        url = QUrl(args.at(1));
    }
    QQmlApplicationEngine engine;
    engine.setInitialProperties({{QStringLiteral("html"), html}, {QStringLiteral("address"), url}});
    engine.load(QUrl(QStringLiteral("qrc:/Floor/Main.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;
    return app.exec();
}
