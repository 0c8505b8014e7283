/*
 * Connects the pack screens and the skills library to the stored settings, the pack catalog and
 * the desktop browser model. The packs browser keeps audience, selection and activation in
 * settings and reads them back on each call; its changed signal rebuilds the three lists. The pack
 * workspace instead follows the browser model's catalog and selected helper. User actions look up
 * an id first and then hand the pack, helper or workflow to the browser model, which may be
 * absent.
 */
#include "packs/packsbrowser.h"

#include "foundation/torvanesettings.h"
#include "host/desktopbrowsermodel.h"
#include "packs/packrules.h"

namespace {

// These keys name values kept in the settings, so changing one makes the value stored under the
// old key unreachable.
constexpr char audienceKey[] = "torvane.desktop.agentPackAudience";
constexpr char selectedKey[] = "torvane.desktop.selectedAgentPack";
constexpr char activeKey[] = "torvane.desktop.activeAgentPack";
constexpr char customTitlesKey[] = "torvane.desktop.customSubagentTitles";
// Not a built-in id: the selection rules replace it with the audience's first pack.
constexpr char defaultSelectedID[] = "business-ecommerce";

} // namespace

// The connection is made before any outside listener can attach. Direct slots run in connection
// order, so the lists are already up to date when later listeners of changed run.
AgentPacksBrowser::AgentPacksBrowser(QObject *parent)
    : QObject(parent)
    , m_packList(new PackListModel(this))
    , m_helperList(new PackHelperListModel(this))
    , m_workflowList(new PackWorkflowListModel(this))
{
    // Every input of the lists (audience, selection, activation, settings) announces itself
    // through changed.
    connect(this, &AgentPacksBrowser::changed, this, &AgentPacksBrowser::refreshLists);
    // Fills the lists once from the stored values, since nothing has emitted changed yet.
    refreshLists();
}

void AgentPacksBrowser::refreshLists()
{
    const bool visible = hasVisiblePack();
    const AgentUseCasePack shown = selectedPack();
    m_packList->setPacks(packs(), visible ? shown.id : QString(), activePackID());
    m_helperList->setHelpers(shown.helpers);
    m_workflowList->setWorkflows(shown.workflows);
}

void AgentPacksBrowser::setBrowser(DesktopBrowserModel *browser)
{
    if (m_browser == browser)
        return;
    // The null signal and slot act as wildcards and cut every connection from the old browser to
    // this object, so its later errors no longer trigger changed here.
    if (m_browser)
        disconnect(m_browser, nullptr, this, nullptr);
    m_browser = browser;
    // restrictedNotice is computed from the browser's error text, so a new error has to be
    // announced as a change of this object too.
    if (m_browser)
        connect(m_browser, &DesktopBrowserModel::accountActionErrorChanged, this, &AgentPacksBrowser::changed);
    Q_EMIT browserChanged();
    Q_EMIT changed();
}

// Audience, selection and activation are all read through settings(), so another store can change
// every one of them at once. Null returns to the shared settings.
void AgentPacksBrowser::setSettings(TorvaneSettings *settings)
{
    m_settings = settings;
    Q_EMIT changed();
}

TorvaneSettings *AgentPacksBrowser::settings() const
{
    return m_settings ? m_settings.data() : TorvaneSettings::shared();
}

QString AgentPacksBrowser::stored(const char *key, const char *fallback) const
{
    return settings()->stringValue(QString::fromLatin1(key), QString::fromLatin1(fallback));
}

void AgentPacksBrowser::store(const char *key, const QString &value)
{
    settings()->setValue(QString::fromLatin1(key), value);
}

QString AgentPacksBrowser::audienceRaw() const
{
    return stored(audienceKey, "business");
}

AgentPackAudience AgentPacksBrowser::audience() const
{
    // Any stored value other than "personal" counts as business, including an unknown one.
    return audienceRaw() == QLatin1String("personal") ? AgentPackAudience::Personal : AgentPackAudience::Business;
}

// Switching the audience also resets what belonged to the old one: the selection moves to the
// first pack of the new audience, the policy folds and the status message goes.
void AgentPacksBrowser::setAudienceRaw(const QString &raw)
{
    if (raw == audienceRaw())
        return;
    // Must be stored before the next line, because audience() reads the setting back and would
    // otherwise list the packs of the old audience.
    store(audienceKey, raw);
    const QList<AgentUseCasePack> list = AgentPackCatalog::packs(audience());
    store(selectedKey, list.isEmpty() ? QStringLiteral("business-commerce") : list.first().id);
    m_policyExpanded = false;
    m_statusMessage.clear();
    Q_EMIT changed();
}

QString AgentPacksBrowser::selectedPackID() const
{
    return stored(selectedKey, defaultSelectedID);
}

// The id is stored without a check against the catalog. An id that is not listed is dealt with on
// reading, by hasVisiblePack and selectedPack, or by normalizeSelection.
void AgentPacksBrowser::selectPack(const QString &id)
{
    if (id == selectedPackID())
        return;
    store(selectedKey, id);
    m_policyExpanded = false;
    m_statusMessage.clear();
    Q_EMIT changed();
}

QString AgentPacksBrowser::activePackID() const
{
    return stored(activeKey, "");
}

QList<AgentUseCasePack> AgentPacksBrowser::packs() const
{
    return AgentPackCatalog::packs(audience());
}

bool AgentPacksBrowser::hasVisiblePack() const
{
    return AgentPackSelection::visiblePack(audience(), selectedPackID(), AgentPackCatalog::all()).has_value();
}

AgentUseCasePack AgentPacksBrowser::selectedPack() const
{
    // The argument of value_or is evaluated even when a visible pack exists, so the catalog must
    // never be empty here. Callers that need to know whether the result is the fallback ask
    // hasVisiblePack.
    return AgentPackSelection::visiblePack(audience(), selectedPackID(), AgentPackCatalog::all())
        .value_or(AgentPackCatalog::all().first());
}

bool AgentPacksBrowser::hasActivePack() const
{
    return AgentPackCatalog::pack(activePackID()).has_value();
}

// Gives a default-constructed pack when the active id is not in the catalog; hasActivePack tells
// the two cases apart.
AgentUseCasePack AgentPacksBrowser::activePack() const
{
    return AgentPackCatalog::pack(activePackID()).value_or(AgentUseCasePack());
}

QString AgentPacksBrowser::audienceHelp() const
{
    return isPersonal() ? QStringLiteral("Focused helpers for daily life")
                        : QStringLiteral("Industry-ready operator teams");
}

QString AgentPacksBrowser::emptyTitle() const
{
    return QStringLiteral("No ") + AgentPackAudiences::raw(audience()) + QStringLiteral(" packs yet");
}

void AgentPacksBrowser::setPolicyExpanded(bool expanded)
{
    // Without this check, setting the same value again would emit changed and rebuild all three
    // lists for nothing.
    if (m_policyExpanded == expanded)
        return;
    m_policyExpanded = expanded;
    Q_EMIT changed();
}

QString AgentPacksBrowser::restrictedNotice() const
{
    const QString notice = QString::fromUtf8(PackRules::restrictedPackNotice);
    // The notice is recognised by its exact text, so the browser must report the same
    // restrictedPackNotice constant. Any other account error gives an empty string here.
    return m_browser && m_browser->accountActionError() == notice ? notice : QString();
}

// Brings stored ids into a form that the current catalog knows. Both ids are made canonical first,
// so that an id with a canonical replacement is not mistaken for an unlisted one below.
void AgentPacksBrowser::normalizeSelection()
{
    store(selectedKey, AgentPackCatalog::canonicalPackID(selectedPackID()));
    store(activeKey, AgentPackCatalog::canonicalPackID(activePackID()));
    const QList<AgentUseCasePack> list = packs();
    const QString selected = selectedPackID();
    const bool listed = std::any_of(list.cbegin(), list.cend(),
                                    [&selected](const AgentUseCasePack &pack) { return pack.id == selected; });
    // Only the selection is moved to a listed pack. The active id may belong to the other audience
    // and is left as it is.
    if (!listed)
        store(selectedKey, list.isEmpty() ? QString::fromLatin1(defaultSelectedID) : list.first().id);
    Q_EMIT changed();
}

// Records the pack as active and merges its helper names into the stored titles. A restricted pack
// changes nothing and emits nothing, so callers that must stop as well need their own check.
void AgentPacksBrowser::activate(const AgentUseCasePack &pack)
{
    if (pack.isRestricted())
        return;
    // The old titles are read before the new value is written, so the user's own names carry over
    // from one activation to the next.
    store(customTitlesKey, PackRules::customSubagentTitlesAfterActivating(pack, stored(customTitlesKey, "")));
    store(activeKey, pack.id);
    m_statusMessage = PackRules::activationMessage(pack);
    Q_EMIT changed();
}

void AgentPacksBrowser::openSelected()
{
    const AgentUseCasePack pack = selectedPack();
    // For a restricted pack this does nothing, yet the request to open still goes to the browser.
    activate(pack);
    if (m_browser)
        m_browser->openPackWorkspace(pack, std::nullopt, std::nullopt);
}

// Moves audience and selection together, since the active pack may belong to the audience that is
// not being shown. If the catalog has no pack for the active id, nothing is stored or opened.
void AgentPacksBrowser::openActive()
{
    const auto pack = AgentPackCatalog::pack(activePackID());
    if (!pack)
        return;
    store(audienceKey, pack->audienceRaw());
    store(selectedKey, pack->id);
    if (m_browser)
        m_browser->openPackWorkspace(*pack, std::nullopt, std::nullopt);
}

void AgentPacksBrowser::useHelper(const QString &helperID)
{
    const AgentUseCasePack pack = selectedPack();
    // Checked here as well as in activate, whose early return would not stop the browser call
    // below.
    if (pack.isRestricted())
        return;
    for (const AgentPackHelper &helper : pack.helpers) {
        if (helper.id == helperID) {
            // Activation waits until the helper is found, so an unknown id leaves the stored state
            // untouched.
            activate(pack);
            if (m_browser)
                m_browser->useAgentPackHelper(pack.title, helper, pack.approvalDetail);
            return;
        }
    }
}

// Follows the same order as useHelper: refuse a restricted pack, find the workflow, activate, then
// hand over. Without a browser the pack still becomes active, but no prompt is prepared.
void AgentPacksBrowser::startWorkflow(const QString &workflowID)
{
    const AgentUseCasePack pack = selectedPack();
    if (pack.isRestricted())
        return;
    for (const AgentPackWorkflow &workflow : pack.workflows) {
        if (workflow.id == workflowID) {
            activate(pack);
            if (m_browser)
                m_browser->preparePackWorkflow(workflow, pack);
            return;
        }
    }
}

void AgentPacksBrowser::openConnectors()
{
    if (m_browser)
        m_browser->load(TorvaneRoute::connectors());
}

AgentUseCasePack AgentPacksBrowser::packFor(const QString &id) const
{
    // With a browser attached, its own lookup decides; the built-in catalog serves only when there
    // is none. An unknown id gives a default-constructed pack.
    const auto found = m_browser ? m_browser->pack(id) : AgentPackCatalog::pack(id);
    return found.value_or(AgentUseCasePack());
}

namespace {

// Returns a copy of the first match, so the result does not depend on the list staying alive.
template<typename T> std::optional<T> firstWithID(const QList<T> &items, const QString &id)
{
    for (const T &item : items) {
        if (item.id == id)
            return item;
    }
    return std::nullopt;
}

} // namespace

AgentPackWorkspace::AgentPackWorkspace(QObject *parent)
    : QObject(parent)
    , m_agentList(new PackAgentListModel(this))
    , m_workflowList(new PackWorkflowListModel(this))
{ }

void AgentPackWorkspace::setBrowser(DesktopBrowserModel *browser)
{
    if (m_browser == browser)
        return;
    if (m_browser)
        disconnect(m_browser, nullptr, this, nullptr);
    m_browser = browser;
    if (m_browser) {
        // These two signals cover what refreshLists reads from the browser: the marked helper and
        // the pack's content.
        connect(m_browser, &DesktopBrowserModel::selectedPackHelperIDChanged, this, &AgentPackWorkspace::refreshLists);
        connect(m_browser, &DesktopBrowserModel::agentPackCatalogChanged, this, &AgentPackWorkspace::refreshLists);
    }
    refreshLists();
    Q_EMIT browserChanged();
}

void AgentPackWorkspace::setPackID(const QString &id)
{
    if (id == m_packID)
        return;
    m_packID = id;
    // Refreshed before the signal, so that handlers of packIDChanged find the lists of the new
    // pack.
    refreshLists();
    Q_EMIT packIDChanged();
}

// A value here implies that m_browser is set. The methods below rely on this and use the browser
// without testing it again.
std::optional<AgentUseCasePack> AgentPackWorkspace::pack() const
{
    return m_browser ? m_browser->pack(m_packID) : std::nullopt;
}

void AgentPackWorkspace::refreshLists()
{
    // With no browser or an unknown id, the empty pack clears both lists, so no rows of an earlier
    // pack remain.
    const AgentUseCasePack shown = pack().value_or(AgentUseCasePack());
    m_agentList->setTeam(shown, m_browser ? m_browser->selectedPackHelperIDText() : QString());
    m_workflowList->setWorkflows(shown.workflows);
}

void AgentPackWorkspace::show()
{
    if (!m_browser)
        return;
    // Opens the workspace only if the browser is not already on this pack, so showing the same
    // view again does not repeat the hand-over.
    if (!m_browser->isPackWorkspaceActive() || m_browser->activeRoute().packID() != m_packID)
        open();
}

void AgentPackWorkspace::open(const QString &helperID)
{
    const auto found = pack();
    if (!found)
        return;
    // An empty helper id and one that the pack does not have are treated alike: the workspace
    // opens with no helper chosen.
    m_browser->openPackWorkspace(*found, helperID.isEmpty() ? std::nullopt : firstWithID(found->helpers, helperID),
                                 std::nullopt);
}

void AgentPackWorkspace::selectHelper(const QString &helperID)
{
    // An empty id stands for the main operator, the first row of the team, and is passed on as no
    // helper.
    if (const auto found = pack())
        m_browser->selectPackHelper(helperID.isEmpty() ? std::nullopt : firstWithID(found->helpers, helperID), *found);
}

void AgentPackWorkspace::prepareWorkflow(const QString &workflowID)
{
    const auto found = pack();
    if (!found)
        return;
    if (const auto workflow = firstWithID(found->workflows, workflowID))
        m_browser->preparePackWorkflow(*workflow, *found);
}

// Unlike open and selectHelper, an id that matches no helper does nothing here, since the prompt
// needs a helper's name, role and steps.
void AgentPackWorkspace::useHelper(const QString &helperID)
{
    const auto found = pack();
    if (!found)
        return;
    if (const auto helper = firstWithID(found->helpers, helperID))
        m_browser->useAgentPackHelper(found->title, *helper, found->approvalDetail);
}

SkillsLibraryModel::SkillsLibraryModel(QObject *parent)
    : QObject(parent)
    , m_skillList(new SkillListModel(this))
{
    // The list is rebuilt on each change of the search text; the direct call after it fills it for
    // the initial text.
    connect(this, &SkillsLibraryModel::changed, this, [this] { m_skillList->setSkills(visibleSkills()); });
    m_skillList->setSkills(visibleSkills());
}

void SkillsLibraryModel::setBrowser(DesktopBrowserModel *browser)
{
    if (m_browser == browser)
        return;
    m_browser = browser;
    Q_EMIT browserChanged();
}

void SkillsLibraryModel::setSearchText(const QString &text)
{
    if (text == m_searchText)
        return;
    // Kept as typed, blanks included, since trimming and lower-casing happen in the filter.
    m_searchText = text;
    Q_EMIT changed();
}

QList<TorvaneSkill> SkillsLibraryModel::visibleSkills() const
{
    return SkillsLibrary::visible(SkillsLibrary::builtIn(), m_searchText);
}

void SkillsLibraryModel::use(const QString &skillID)
{
    // Looks through all built-in skills and not just the visible ones, so the current search has
    // no effect on what can be used. An unknown id or an absent browser does nothing.
    for (const TorvaneSkill &skill : SkillsLibrary::builtIn()) {
        if (skill.id == skillID && m_browser)
            m_browser->prepareAgentPrompt(skill.agentPrompt(), skill.title);
    }
}
