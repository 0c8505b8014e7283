// The connector operations of the model: the sign-in link hand-off to the browser and the
// callback page that a tab may land on afterwards, which the connectors room claims.

#include "host/desktopbrowsermodel.h"

#include "connectors/connectorhooks.h"
#include "connectors/connectorrules.h"
#include "connectors/workspacestore.h"
#include "platform/desktoplauncher.h"

#include <QPointer>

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
    Q_EMIT connectorAuthorizationCompleted(slug);
}

namespace {

class ConnectorCallbackHook final : public NavigationHook
{
public:
    ConnectorCallbackHook(DesktopBrowserModel &model, WorkspaceStore *store)
        : m_model(model)
        , m_store(store)
    { }
    bool claims(const NavigationRequest &request) const override
    {
        return DesktopBrowserModel::connectorCallbackSlug(request.url).has_value();
    }
    void handle(const NavigationRequest &request) override
    {
        const auto slug = DesktopBrowserModel::connectorCallbackSlug(request.url);
        if (!slug)
            return;
        m_model.completeConnectorAuthorization(*slug);
        // The sign-in just finished: the connected apps are asked for now, however recent the
        // last answer.
        if (m_store)
            m_store->refreshConnectors(&m_model, true);
    }

private:
    DesktopBrowserModel &m_model;
    QPointer<WorkspaceStore> m_store;
};

} // namespace

NavigationHook *installConnectorCallback(DesktopBrowserModel &model, WorkspaceStore *store)
{
    return model.roomHooks().addNavigationHook(std::make_unique<ConnectorCallbackHook>(model, store));
}
