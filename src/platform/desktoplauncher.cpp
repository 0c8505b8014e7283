#include "platform/desktoplauncher.h"

#include <QDesktopServices>

bool SystemDesktopLauncher::openUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}
