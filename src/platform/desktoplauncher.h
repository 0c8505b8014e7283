#pragma once

#include <QUrl>

// Hands a URL to the desktop: the user's default browser, mail or phone application.
class DesktopLauncher
{
public:
    virtual ~DesktopLauncher() = default;
    // True when the desktop took the URL on. A hand-off that fails only later (the desktop's
    // opener finds no application for it) is announced through AppNotifier's
    // desktopHandOffFailed.
    virtual bool openUrl(const QUrl &url) = 0;
};

// The freedesktop hand-off: xdg-open when the system has it (its exit status says whether an
// application took the URL), else QDesktopServices.
class SystemDesktopLauncher final : public DesktopLauncher
{
public:
    bool openUrl(const QUrl &url) override;
};
