#include "platform/applicationlauncher.h"

#include "foundation/runtimelibrary.h"
#include "foundation/torvanelog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QThreadPool>

// GIO's headers use "signals" as a name, which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gdesktopappinfo.h>
#pragma pop_macro("signals")

namespace {

// GIO is opened when an entry is first read: most sessions never hand anything over.
struct GioLibrary
{
    decltype(&g_desktop_app_info_new_from_filename) openEntry = nullptr;
    decltype(&g_desktop_app_info_get_is_hidden) isHidden = nullptr;
    decltype(&g_app_info_launch_uris) launchUris = nullptr;
    decltype(&g_object_unref) unref = nullptr;
    decltype(&g_app_info_get_default_for_type) defaultForType = nullptr;
    decltype(&g_app_info_get_id) appID = nullptr;

    bool usable() const { return openEntry && isHidden && launchUris && unref; }
};

const GioLibrary &gio()
{
    // Resolved once, from any thread (launches run on the pool).
    static const GioLibrary loaded = [] {
        GioLibrary api;
        RuntimeLibrary library(QStringLiteral("gio-2.0"), 0);
        if (!library.isLoaded()) {
            qCWarning(TorvaneLog::lifecycle()) << "GIO could not be loaded:" << library.errorString();
            return api;
        }
        library.resolve(api.openEntry, "g_desktop_app_info_new_from_filename");
        library.resolve(api.isHidden, "g_desktop_app_info_get_is_hidden");
        library.resolve(api.launchUris, "g_app_info_launch_uris");
        // GObject comes with GIO.
        library.resolve(api.unref, "g_object_unref");
        library.resolve(api.defaultForType, "g_app_info_get_default_for_type");
        library.resolve(api.appID, "g_app_info_get_id");
        return api;
    }();
    return loaded;
}

QStringList dataDirectories()
{
    QStringList dirs;
    QString home = qEnvironmentVariable("XDG_DATA_HOME");
    if (home.isEmpty())
        home = QDir::homePath() + QStringLiteral("/.local/share");
    dirs.append(home);
    QString system = qEnvironmentVariable("XDG_DATA_DIRS");
    if (system.isEmpty())
        system = QStringLiteral("/usr/local/share:/usr/share");
    for (const QString &dir : system.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        dirs.append(dir);
    return dirs;
}

// A usable entry: GIO reads it, it is not hidden, and its program exists.
GDesktopAppInfo *openEntry(const QString &desktopID)
{
    const QString path = GioApplicationLauncher::entryPath(desktopID);
    if (path.isEmpty() || !gio().usable())
        return nullptr;
    return gio().openEntry(QFile::encodeName(path).constData());
}

} // namespace

QString GioApplicationLauncher::entryPath(const QString &desktopID)
{
    // Ids are plain file names here; anything that could climb out of the folder is no id.
    if (desktopID.isEmpty() || desktopID.contains(QLatin1Char('/')) || !desktopID.endsWith(QLatin1String(".desktop")))
        return {};
    for (const QString &dir : dataDirectories()) {
        const QString candidate = dir + QStringLiteral("/applications/") + desktopID;
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return {};
}

std::optional<QString> GioApplicationLauncher::firstInstalled(const QStringList &desktopIDs) const
{
    for (const QString &id : desktopIDs) {
        if (GDesktopAppInfo *info = openEntry(id)) {
            const bool hidden = gio().isHidden(info);
            gio().unref(info);
            if (!hidden)
                return id;
        }
    }
    return std::nullopt;
}

void GioApplicationLauncher::launch(const QString &desktopID, const QList<QUrl> &urls, QObject *context,
                                    std::function<void(const std::optional<QString> &error)> completion)
{
    QPointer<QObject> target(context);
    QStringList uris;
    for (const QUrl &url : urls)
        uris.append(url.toString(QUrl::FullyEncoded));
    // Spawning may wait on the system (D-Bus activation, slow disks): off the GUI thread.
    QThreadPool::globalInstance()->start([target, desktopID, uris, completion = std::move(completion)] {
        std::optional<QString> error;
        GDesktopAppInfo *info = openEntry(desktopID);
        if (!info) {
            error = QStringLiteral("The application is not installed.");
        } else {
            GList *list = nullptr;
            QList<QByteArray> storage;
            for (const QString &uri : uris)
                storage.append(uri.toUtf8());
            for (const QByteArray &uri : storage)
                list = g_list_append(list, const_cast<char *>(uri.constData()));
            GError *gerror = nullptr;
            // A desktop entry is an application entry (it implements the interface).
            if (!gio().launchUris(reinterpret_cast<GAppInfo *>(info), list, nullptr, &gerror)) {
                error = gerror ? QString::fromUtf8(gerror->message) : QStringLiteral("The application did not start.");
                if (gerror)
                    g_error_free(gerror);
            }
            g_list_free(list);
            gio().unref(info);
        }
        // The application object outlives the context; the context is checked on its thread.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [target, completion, error] {
                if (target && completion)
                    completion(error);
            },
            Qt::QueuedConnection);
    });
}

std::optional<QString> GioApplicationLauncher::defaultHandler(const QString &scheme) const
{
    // A scheme is letters, digits, "+", "-" and "."; anything else names no content type.
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*$"));
    const GioLibrary &api = gio();
    if (!valid.match(scheme).hasMatch() || !api.usable() || !api.defaultForType || !api.appID)
        return std::nullopt;
    const QByteArray type = "x-scheme-handler/" + scheme.toLower().toLatin1();
    GAppInfo *info = api.defaultForType(type.constData(), FALSE);
    if (!info)
        return std::nullopt;
    const char *id = api.appID(info);
    const QString name = id ? QString::fromUtf8(id) : QString();
    api.unref(info);
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

std::optional<InstalledBrowser> installedChrome(const ApplicationLauncher &launcher)
{
    if (const auto chrome = launcher.firstInstalled(
            {QStringLiteral("google-chrome.desktop"), QStringLiteral("com.google.Chrome.desktop")}))
        return InstalledBrowser{*chrome, QStringLiteral("Google Chrome")};
    if (const auto chromium = launcher.firstInstalled(
            {QStringLiteral("chromium.desktop"), QStringLiteral("org.chromium.Chromium.desktop")}))
        return InstalledBrowser{*chromium, QStringLiteral("Chromium")};
    return std::nullopt;
}
