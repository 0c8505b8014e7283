/*
 * Answers, for each route kind, which web page it loads, what it is called in telemetry, and which
 * native address and title it has. Each answer is a switch over the kind, so a new kind has to be
 * added to every one of them. The address helpers at the end build the https URLs those answers
 * use from one workspace host and the configured mail host.
 */
#include "host/torvaneroute.h"

#include "foundation/modelprovider.h"
#include "host/workspaceorigin.h"
#include "productconfig.h"

TorvaneRoute TorvaneRoute::packWorkspace(const QString &packID)
{
    // The ID is stored as given; whether such a pack exists is for the code that looks it up to
    // find out.
    TorvaneRoute route(PackWorkspace);
    route.m_packID = packID;
    return route;
}

QUrl TorvaneRoute::url() const
{
    using namespace WorkspaceAddresses;
    switch (m_kind) {
    case Home:
    case Agent:
    case Messaging:
    case PackWorkspace:
        // These four kinds share one page, so a route cannot be told from its URL, and the pack ID
        // does not appear in it.
        return productionAgentPage();
    case AgentPacks:
        return productionPage(QStringLiteral("/page.html?view=industries"));
    case Connectors:
        return productionPage(QStringLiteral("/agent.html?source=mac_app&surface=connectors"));
    case Skills:
        return productionPage(QStringLiteral("/page.html?view=skills-library"));
    case BrowserWorkspace:
        // This page is on the mail host, not on the workspace host that `productionPage` uses.
        return gmailInbox();
    case Voice:
        return productionPage(QStringLiteral("/voice.html?source=mac_app&desktop=1&surface=voice"));
    case Pricing:
        return TorvaneBillingRoute::url(std::nullopt, QStringLiteral("mac_app"));
    case Support:
        return productionPage(QStringLiteral("/page.html?view=contact"));
    }
    return productionAgentPage();
}

QString TorvaneRoute::telemetryName() const
{
    switch (m_kind) {
    case Home:
        return QStringLiteral("home");
    case Agent:
        return QStringLiteral("agent");
    case Messaging:
        return QStringLiteral("messaging");
    case AgentPacks:
        return QStringLiteral("agent-packs");
    case Connectors:
        return QStringLiteral("connectors");
    case Skills:
        return QStringLiteral("skills");
    case BrowserWorkspace:
        return QStringLiteral("browser");
    case Voice:
        return QStringLiteral("voice");
    case Pricing:
        return QStringLiteral("pricing");
    case Support:
        return QStringLiteral("support");
    case PackWorkspace:
        return QStringLiteral("pack-workspace");
    }
    return {};
}

QString TorvaneRoute::nativeAddress() const
{
    switch (m_kind) {
    case Home:
        return QStringLiteral("torvane://home");
    case Messaging:
        return QStringLiteral("torvane://messaging");
    case AgentPacks:
        return QStringLiteral("torvane://agent-packs");
    case Connectors:
        return QStringLiteral("torvane://connectors");
    case Skills:
        return QStringLiteral("torvane://skills");
    case Pricing:
        // The native address says "billing" where the telemetry name of the same kind is
        // "pricing", so neither can be derived from the other.
        return QStringLiteral("torvane://billing");
    case Support:
        return QStringLiteral("torvane://support");
    case Agent:
    case BrowserWorkspace:
    case Voice:
    case PackWorkspace:
        // Empty means that the kind has no native address. `nativeTitle` returns empty for the
        // same four kinds, and the two lists need to change together.
        return {};
    }
    return {};
}

QString TorvaneRoute::nativeTitle() const
{
    switch (m_kind) {
    case Home:
        return QStringLiteral("Home");
    case Messaging:
        return QStringLiteral("Messaging");
    case AgentPacks:
        return QStringLiteral("Agent Packs");
    case Connectors:
        return QStringLiteral("Connectors");
    case Skills:
        return QStringLiteral("Skills");
    case Pricing:
        return QStringLiteral("Billing");
    case Support:
        return QStringLiteral("Support");
    case Agent:
    case BrowserWorkspace:
    case Voice:
    case PackWorkspace:
        return {};
    }
    return {};
}

bool TorvaneRoute::refreshesSessionOnLoad() const
{
    // Pack workspaces are left out although they load the same agent page as the first three
    // kinds, so the choice cannot be made by URL.
    return m_kind == Home || m_kind == Agent || m_kind == Messaging || m_kind == Voice;
}

namespace WorkspaceAddresses {

QString productionWorkspaceHost()
{
    // The first entry of the origin list supplies the host for every page built below, so the list
    // must not be empty and its order matters.
    return WorkspaceOrigins::productionWorkspaceOrigins().first().host;
}

QUrl productionPage(const QString &pathAndQuery)
{
    return QUrl(QStringLiteral("https://") + productionWorkspaceHost() + pathAndQuery);
}

QUrl productionAgentPage()
{
    return productionPage(QStringLiteral("/agent.html?source=mac_app"));
}

QString gmailWebHost()
{
    return ProductConfig::webMailHost();
}

QString googleDriveWebHost()
{
    return ProductConfig::driveHost();
}

QUrl gmailInbox()
{
    // "#inbox" becomes the URL's fragment, which a browser keeps to itself and does not send to
    // the server.
    return QUrl(QStringLiteral("https://") + gmailWebHost() + QStringLiteral("/mail/u/0/#inbox"));
}

} // namespace WorkspaceAddresses

#include "moc_torvaneroute.cpp"
