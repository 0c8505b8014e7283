/*
 * Keeps the sidebar's agent list in step with its inputs and hands a picked agent to the browser
 * model. Titles are worked out on demand, from the open pack or else from the defaults and stored
 * names, and the changed signal is what rebuilds the row model. Choosing and adding both record
 * the selection first and call the browser model last, so without a browser they touch just this
 * object and, for a new name, the settings.
 */
#include "studio/studioagentteam.h"

#include "foundation/themeobject.h"
#include "foundation/torvanesettings.h"
#include "host/desktopbrowsermodel.h"
#include "studio/studiorules.h"

#include <QVariantMap>

namespace {

// Empty without a browser or off a pack route; callers then fall back to the stored agents or to a
// general label.
std::optional<AgentUseCasePack> resolvedPack(const DesktopBrowserModel *browser)
{
    if (!browser || !browser->activeRoute().isPackWorkspace())
        return std::nullopt;
    return browser->pack(browser->activeRoute().packID());
}

} // namespace

StudioAgentTeam::StudioAgentTeam(QObject *parent)
    : QObject(parent)
    , m_entries(new AgentTeamListModel(this))
{
    // Every input of the list (the titles in the settings, the choice) announces itself through
    // changed.
    connect(this, &StudioAgentTeam::changed, this, [this] { m_entries->setAgents(titles(), m_selectedTitle); });
    // The connection above acts on a signal, and none has been emitted yet, so the first fill is
    // made by hand.
    m_entries->setAgents(titles(), m_selectedTitle);
}

TorvaneSettings *StudioAgentTeam::settings() const
{
    if (m_browser && m_browser->settings())
        return m_browser->settings();
    return TorvaneSettings::shared();
}

void StudioAgentTeam::setBrowser(DesktopBrowserModel *browser)
{
    if (m_browser == browser)
        return;
    if (m_browser)
        disconnect(m_browser, nullptr, this, nullptr);
    // The settings in use can differ from browser to browser, so the old link is cut first.
    // settings() reads m_browser, which is why the new link is made after the assignment below.
    disconnect(m_settingsConnection);
    m_browser = browser;
    if (browser) {
        connect(browser, &DesktopBrowserModel::activeRouteChanged, this, &StudioAgentTeam::changed);
        connect(browser, &DesktopBrowserModel::agentPackCatalogChanged, this, &StudioAgentTeam::changed);
    }
    // The packs browser rewrites the list too; this block shows whatever is stored.
    m_settingsConnection
        = connect(settings(), &TorvaneSettings::customSubagentTitlesChanged, this, &StudioAgentTeam::changed);
    Q_EMIT browserChanged();
    Q_EMIT changed();
}

void StudioAgentTeam::setCreating(bool creating)
{
    if (m_creating == creating)
        return;
    m_creating = creating;
    Q_EMIT changed();
}

void StudioAgentTeam::setDraftTitle(const QString &draft)
{
    if (m_draftTitle == draft)
        return;
    m_draftTitle = draft;
    Q_EMIT changed();
}

QStringList StudioAgentTeam::titles() const
{
    std::optional<QStringList> helpers;
    if (const auto pack = resolvedPack(m_browser)) {
        QStringList names;
        for (const AgentPackHelper &helper : pack->helpers)
            names.append(helper.name);
        helpers = names;
    }
    return StudioRules::agentTitles(settings()->customSubagentTitles(), helpers);
}

QString StudioAgentTeam::packRowLabel() const
{
    if (const auto pack = resolvedPack(m_browser))
        return pack->title + QStringLiteral(" Workspace");
    return QStringLiteral("Browse agent packs");
}

QString StudioAgentTeam::creatorToggleSymbol() const
{
    return m_creating ? QStringLiteral("xmark") : QStringLiteral("plus");
}

QString StudioAgentTeam::creatorToggleHelp() const
{
    return m_creating ? QStringLiteral("Close agent creator") : QStringLiteral("Create agent");
}

void StudioAgentTeam::useAgent(const QString &title)
{
    if (!m_browser)
        return;
    if (const auto pack = resolvedPack(m_browser)) {
        // A helper matched in any letter case takes the pack's title and approval detail along;
        // other names go on as plain subagents.
        for (const AgentPackHelper &helper : pack->helpers) {
            if (helper.name.compare(title, Qt::CaseInsensitive) == 0) {
                m_browser->useAgentPackHelper(pack->title, helper, pack->approvalDetail);
                return;
            }
        }
    }
    m_browser->useSubagent(title);
}

void StudioAgentTeam::choose(const QString &title)
{
    if (m_selectedTitle != title) {
        m_selectedTitle = title;
        Q_EMIT changed();
    }
    useAgent(title);
}

void StudioAgentTeam::addAgent()
{
    const auto outcome = StudioRules::addAgent(m_draftTitle, titles(), settings()->customSubagentTitles());
    if (!outcome.accepted)
        return;
    // Unset when the name is already listed, so the stored text is then left alone.
    if (outcome.newStoredCustom)
        settings()->setCustomSubagentTitles(*outcome.newStoredCustom);
    m_selectedTitle = outcome.name;
    m_draftTitle.clear();
    m_creating = false;
    Q_EMIT changed();
    if (m_browser)
        m_browser->useSubagent(outcome.name);
}

void StudioAgentTeam::browsePacks()
{
    if (m_browser)
        m_browser->load(TorvaneRoute::agentPacks());
}
