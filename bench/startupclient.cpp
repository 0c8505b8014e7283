#include "probe/startupprobe.h"

#include "host/cookiemirror.h"
#include "host/desktopbrowsermodel.h"
#include "host/webprofile.h"
#include "productconfig.h"
#include "host/torvaneroute.h"
#include "shell/application.h"
#include "shell/shellcontext.h"

#include <QCoreApplication>
#include <QNetworkCookie>
#include <QTimer>

#include <cstdio>
#include <cstring>

// The client exactly as kov-desktop starts it, with the start-up probe inside.
//   kov-startup-client                  the client; the probe waits for KOV_PROBE_ITEM or a web page
//   kov-startup-client --agent          as above, opening the agent workspace on the first turn,
//                                       as a user choosing it at once would
//   kov-startup-client --print-chat-page  writes the chat page's HTML (for the floor) and exits
//   kov-startup-client --store-cookie SET-COOKIE URL
//                                       puts a reply's cookie into the profile, as a sign-in would
namespace {
bool openAgent = false;
bool probing = true;

void installProbe()
{
    if (!probing)
        return;
    StartupProbe::installOn(QCoreApplication::instance());
    if (openAgent) {
        QTimer::singleShot(0, QCoreApplication::instance(), [] {
            if (DesktopBrowserModel *browser = ShellContext::instance()->browser())
                browser->load(TorvaneRoute::agent());
        });
    }
}
} // namespace

Q_COREAPP_STARTUP_FUNCTION(installProbe)

int main(int argc, char *argv[])
{
    if (argc > 1 && std::strcmp(argv[1], "--print-chat-page") == 0) {
        std::fputs(DesktopBrowserModel::desktopChatHTML().toUtf8().constData(), stdout);
        return 0;
    }
    if (argc > 3 && std::strcmp(argv[1], "--store-cookie") == 0) {
        probing = false;
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(ProductConfig::bundleIdentifier());
        const QUrl origin(QString::fromUtf8(argv[3]));
        QList<QNetworkCookie> cookies = QNetworkCookie::parseCookies(argv[2]);
        for (QNetworkCookie &cookie : cookies)
            cookie.normalize(origin);
        SessionCookieMirror mirror(WebProfile::defaultStoragePath());
        mirror.storeCookies(cookies, [] { QCoreApplication::quit(); });
        app.exec();
        return cookies.isEmpty() ? 1 : 0;
    }
    if (argc > 1 && std::strcmp(argv[1], "--agent") == 0) {
        openAgent = true;
        argc = 1;
    }
    return Application::run(argc, argv);
}
