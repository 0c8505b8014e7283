// The connector operations of the model: the sign-in link hand-off to the browser and the
// callback page that a tab may land on afterwards.

#include "host/desktopbrowsermodel.h"

#include "connectors/connectorrules.h"
#include "platform/desktoplauncher.h"
#include "foundation/appnotifier.h"

bool DesktopBrowserModel::isConnectorAuthorizationURL(const QUrl &url)
{
    return ConnectorRules::isConnectorAuthorizationURL(url, ConnectorRules::authorizationHosts());
}

bool DesktopBrowserModel::openConnectorAuthorization(const QUrl &url)
{
    if (!isConnectorAuthorizationURL(url) || !m_launcher)
        return false;
    return m_launcher->openUrl(url);
}

std::optional<QString> DesktopBrowserModel::connectorCallbackSlug(const QUrl &url)
{
    return ConnectorRules::connectorCallbackSlug(url, WorkspaceOrigins::trustedWorkspaceOrigins());
}

void DesktopBrowserModel::completeConnectorAuthorization(const QString &slug)
{
    load(TorvaneRoute::connectors());
    Q_EMIT AppNotifier::instance()->connectorAuthorizationCompleted(slug);
}
