#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

// Starts installed desktop applications by their desktop-file id ("chromium.desktop").
class ApplicationLauncher
{
public:
    virtual ~ApplicationLauncher() = default;

    // The first of the ids whose desktop entry is installed and usable, or none.
    virtual std::optional<QString> firstInstalled(const QStringList &desktopIDs) const = 0;
    // Starts the application with the URLs as its arguments (none: it just starts). The
    // completion runs once, later, on the GUI thread while `context` exists; it receives the
    // system's error text, or none when the application was started.
    virtual void launch(const QString &desktopID, const QList<QUrl> &urls, QObject *context,
                        std::function<void(const std::optional<QString> &error)> completion)
        = 0;
    // The desktop-file id of the default application for links of a URL scheme ("sms",
    // "https"), or none when no application takes them. Answers at once: the default
    // lists are small files, read in-process.
    virtual std::optional<QString> defaultHandler(const QString &scheme) const = 0;
};

// Where this computer has "Google Chrome": Google Chrome when it is installed, else Chromium.
struct InstalledBrowser
{
    QString desktopID;
    QString name;
};
std::optional<InstalledBrowser> installedChrome(const ApplicationLauncher &launcher);

// GIO's GDesktopAppInfo: entries are looked up in $XDG_DATA_HOME and $XDG_DATA_DIRS (read
// afresh each time), the Exec line is parsed by GIO and the program spawned without a shell.
class GioApplicationLauncher final : public ApplicationLauncher
{
public:
    std::optional<QString> firstInstalled(const QStringList &desktopIDs) const override;
    void launch(const QString &desktopID, const QList<QUrl> &urls, QObject *context,
                std::function<void(const std::optional<QString> &error)> completion) override;
    // The default application of "x-scheme-handler/<scheme>" in the XDG default-application
    // lists (mimeapps.list), which xdg-open follows too.
    std::optional<QString> defaultHandler(const QString &scheme) const override;

    // The entry file of an id, first in search order; empty when there is none.
    static QString entryPath(const QString &desktopID);
};
