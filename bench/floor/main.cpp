#include "../probe/startupprobe.h"

#include <QFile>
#include <QGuiApplication>
#include <QNetworkCookie>
#include <QQmlApplicationEngine>
#include <QTimer>
#include <QUrl>
#include <QWebEngineCookieStore>
#include <QtWebEngineQuick/QQuickWebEngineProfile>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include <cstdio>

// The floor: one window, one web view on a disk profile, showing either an address or an
// HTML file loaded with a base address (the way the client shows its chat page).
//   kov-startup-floor URL
//   kov-startup-floor HTML-FILE BASE-URL
//   kov-startup-floor --store-cookie SET-COOKIE URL   signs the floor's profile in, once, so its
//                                                     page runs with the same session as the client's
namespace {
// The cookie goes into Main.qml's own profile once its view exists (the store takes cookies only
// then), and the program quits cleanly so the store writes it to disk.
int storeCookie(QGuiApplication &app, QQmlApplicationEngine &engine, const QByteArray &setCookie, const QUrl &origin)
{
    QList<QNetworkCookie> cookies = QNetworkCookie::parseCookies(setCookie);
    auto *profile = engine.rootObjects().constFirst()->findChild<QQuickWebEngineProfile *>();
    if (cookies.isEmpty() || !profile)
        return 1;
    int pending = int(cookies.size());
    QObject::connect(profile->cookieStore(), &QWebEngineCookieStore::cookieAdded, &app, [&pending, &app] {
        if (--pending == 0)
            QCoreApplication::quit();
    });
    for (QNetworkCookie &cookie : cookies) {
        cookie.normalize(origin);
        profile->cookieStore()->setCookie(cookie, origin);
    }
    QTimer::singleShot(10000, &app, [&app] { app.exit(1); });
    return app.exec();
}
} // namespace

int main(int argc, char *argv[])
{
    QtWebEngineQuick::initialize();
    QGuiApplication app(argc, argv);
    const bool storing = argc > 3 && qstrcmp(argv[1], "--store-cookie") == 0;
    if (!storing)
        StartupProbe::installOn(&app);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: kov-startup-floor URL | HTML-FILE BASE-URL\n");
        return 2;
    }
    QString html;
    QUrl url;
    if (storing) {
        url = QUrl(QStringLiteral("about:blank"));
    } else if (args.size() >= 3) {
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
    if (storing)
        return storeCookie(app, engine, QByteArray(argv[2]), QUrl(QString::fromUtf8(argv[3])));
    return app.exec();
}
