// What pages in the main web view reach through the page bridge, and the theme scripts
// every page of the main view receives.

#include "host/desktopbrowsermodel.h"

#include "foundation/torvanetheme.h"
#include "host/themeinjection.h"

#include <QVariantMap>

QString DesktopBrowserModel::desktopThemeApplicationScript(const TorvaneTheme &defaultTheme)
{
    return ThemeInjection::desktopThemeApplicationScript(defaultTheme);
}

QString DesktopBrowserModel::minimalDesktopThemeScript()
{
    return ThemeInjection::minimalDesktopThemeScript();
}

void DesktopBrowserModel::evaluateInMainView(const QString &script)
{
    if (m_webView)
        m_webView->runJavaScript(script);
}

void DesktopBrowserModel::handleDesktopActionRequest(const QJsonObject &request)
{
    handleDesktopActionRequest(request.toVariantMap());
}
