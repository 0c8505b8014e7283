#pragma once

#include <QUrl>

// Hands a URL to the desktop: the user's default browser, mail or phone application.
class DesktopLauncher
{
public:
    virtual ~DesktopLauncher() = default;
    // True when the desktop accepted the URL.
    virtual bool openUrl(const QUrl &url) = 0;
};

// The freedesktop hand-off (xdg-open or the desktop portal, through QDesktopServices).
class SystemDesktopLauncher final : public DesktopLauncher
{
public:
    bool openUrl(const QUrl &url) override;
};
