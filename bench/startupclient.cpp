#include "probe/startupprobe.h"

#include "chat/chatpage.h"
#include "host/cookiemirror.h"
#include "host/desktopbrowsermodel.h"
#include "host/torvaneroute.h"
#include "host/webprofile.h"
#include "productconfig.h"
#include "shell/application.h"
#include "shell/rootcontroller.h"
#include "shell/shellcontext.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QNetworkCookie>
#include <QPointingDevice>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <utility>

// The client exactly as kov-desktop starts it, with the start-up probe inside.
//   kov-startup-client                  the client; the probe waits for KOV_PROBE_ITEM or a web page
//   kov-startup-client --menu-agent     as above, opening the agent workspace through the menu bar
//                                       as a person would: "Kov AI" once the menu bar is on
//                                       screen (and KOV_PROBE_CLICK_AT_MS after the start at the
//                                       earliest, for a person who takes that long), then "Open
//                                       Agent Workspace" once that row is
//   kov-startup-client --print-chat-page  writes the chat page's HTML (for the floor) and exits
//   kov-startup-client --store-cookie SET-COOKIE URL
//                                       puts a reply's cookie into the profile, as a sign-in would
// The idle screens of KOV_PROBE_SCREENS open as the menu or the sidebar would open them: agent,
// voice, home, packs, connectors, settings, browser; any other name stays where it is.
namespace {
bool menuAgent = false;
bool probing = true;

QList<QQuickItem *> itemsOf(QQuickWindow *window)
{
    QList<QQuickItem *> items{window->contentItem()};
    for (int i = 0; i < items.size(); ++i)
        items += items.at(i)->childItems();
    return items;
}

bool onScreen(const QQuickItem *item)
{
    for (const QQuickItem *at = item; at; at = at->parentItem()) {
        if (!at->isVisible() || at->opacity() <= 0.0)
            return false;
    }
    return item->width() > 1 && item->height() > 1;
}

void click(QQuickWindow *window, QQuickItem *item)
{
    const QPointF at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    const QPointF global = window->mapToGlobal(at);
    const QPointingDevice *mouse = QPointingDevice::primaryPointingDevice();
    QMouseEvent press(QEvent::MouseButtonPress, at, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, mouse);
    QCoreApplication::sendEvent(window, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier,
                        mouse);
    QCoreApplication::sendEvent(window, &release);
}

QByteArray sinceStartMs()
{
    const qint64 now
        = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
              .count();
    return QByteArray::number(double(now - qEnvironmentVariable("KOV_PROBE_T0_NS").toLongLong()) / 1e6, 'f', 1);
}

// Looked at after every frame: a person clicks what the last frame showed.
void followMenuPath(QQuickWindow *window)
{
    static int step = 0;
    if (step >= 2)
        return;
    const QList<QQuickItem *> items = itemsOf(window);
    for (QQuickItem *item : items) {
        if (!onScreen(item))
            continue;
        if (step == 0 && item->objectName() == QLatin1String("menuBar.kovai")) {
            static const qint64 clickAtMs = qEnvironmentVariableIntValue("KOV_PROBE_CLICK_AT_MS");
            const qint64 now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                   std::chrono::system_clock::now().time_since_epoch())
                                   .count();
            const qint64 waitMs = clickAtMs - (now - qEnvironmentVariable("KOV_PROBE_T0_NS").toLongLong()) / 1000000;
            if (waitMs > 0) {
                // A still window draws no frame: one is asked for when the person clicks.
                static bool asked = false;
                if (!std::exchange(asked, true))
                    QTimer::singleShot(int(waitMs), window, [window] { window->update(); });
                return;
            }
            StartupProbe::line("menu-shown-ms " + sinceStartMs());
            step = 1;
            click(window, item);
            return;
        }
        const auto *action = item->property("action").value<QObject *>();
        if (step == 1 && action && action->objectName() == QLatin1String("menu.openAgent")) {
            StartupProbe::line("menu-row-shown-ms " + sinceStartMs());
            step = 2;
            click(window, item);
            return;
        }
    }
}

void openScreen(const QByteArray &screen)
{
    ShellContext *shell = ShellContext::instance();
    DesktopBrowserModel *browser = shell->browser();
    if (!browser)
        return;
    shell->root()->setSettingsPresented(screen == "settings");
    static const QHash<QByteArray, TorvaneRoute::Kind> routes{
        {"agent", TorvaneRoute::Agent},
        {"voice", TorvaneRoute::Voice},
        {"home", TorvaneRoute::Home},
        {"packs", TorvaneRoute::AgentPacks},
        {"connectors", TorvaneRoute::Connectors},
        {"browser", TorvaneRoute::BrowserWorkspace},
    };
    const auto route = routes.constFind(screen);
    // A screen already showing is left as it is, as a person would leave it.
    if (route != routes.cend() && browser->activeRoute().kind() != *route)
        browser->loadRoute(*route);
}

void installProbe()
{
    if (!probing)
        return;
    StartupProbe *probe = StartupProbe::installOn(QCoreApplication::instance());
    probe->setScreenOpener(openScreen);
    if (menuAgent)
        probe->setFrameWatcher(followMenuPath);
}
} // namespace

Q_COREAPP_STARTUP_FUNCTION(installProbe)

int main(int argc, char *argv[])
{
    if (argc > 1 && std::strcmp(argv[1], "--print-chat-page") == 0) {
        // The floor shows the page as one text, its script inline, the way a bare view would.
        const QString element = QStringLiteral("<script src=\"%1\"></script>")
                                    .arg(ChatPage::scriptAddress().toString(QUrl::FullyEncoded));
        QString inlineScript = QString::fromUtf8(ChatPage::script());
        inlineScript.replace(QStringLiteral("</"), QStringLiteral("<\\/"));
        QString page = DesktopBrowserModel::desktopChatHTML();
        if (!page.contains(element)) {
            std::fputs("The chat page has no script element to inline\n", stderr);
            return 1;
        }
        page.replace(element, QStringLiteral("<script>\n") + inlineScript + QStringLiteral("</script>"));
        std::fputs(page.toUtf8().constData(), stdout);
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
    if (argc > 1 && std::strcmp(argv[1], "--menu-agent") == 0) {
        menuAgent = true;
        argc = 1;
    }
    return Application::run(argc, argv);
}
