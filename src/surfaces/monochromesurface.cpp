/*
 * Keeps the state behind one surface: the section on show, the composer and search text, the note
 * in the editor and the lists cut from the model's history. Signals from the model come in through
 * onRouteChanged, onSessionChanged and refreshLists, which update that state and announce it. User
 * actions go the other way: they set the section and then call the model. Notes belong to a scope
 * made from the session and the selected workspace, and checkNoteScope swaps them when it changes.
 * Route changes and scope checks are ignored until appear has run with a model set.
 */
#include "surfaces/monochromesurface.h"

#include "foundation/torvanesettings.h"
#include "host/desktopbrowsermodel.h"
#include "surfaces/surfacerules.h"

#include <QDateTime>

namespace Section = SurfaceRules::Section;

namespace {
const QString CouldNotRead = QStringLiteral(
    "Saved notes for this workspace could not be read. They were kept aside and a new list was started.");
const QString CouldNotSave = QStringLiteral("The note could not be saved on this computer. Try again.");
const QString Saved = QStringLiteral("Saved to Library on this computer.");

// Empty for a session that is not authenticated, so signing out counts as a change of account in
// onSessionChanged.
QString accountIDOf(const WorkspaceSessionState &session)
{
    return session.isAuthenticated() ? session.identity().id : QString();
}
} // namespace

MonochromeSurface::MonochromeSurface(QObject *parent)
    : QObject(parent)
    , m_recentThreads(new SurfaceThreadList(this))
    , m_todayThreads(new SurfaceThreadList(this))
    , m_taskThreads(new SurfaceThreadList(this))
    , m_savedNotes(new SurfaceNoteList(this))
    , m_themeList(new ThemeChoiceListModel(this))
{
    connect(this, &MonochromeSurface::interfaceStyleChanged, this,
            [this] { m_themeList->setChosen(interfaceStyle()); });
    // No signal has been sent yet, so the first choice is set by hand. With no model at this
    // point, it comes from the shared settings.
    m_themeList->setChosen(interfaceStyle());
    // Each edit of the search text filters the task list again; the other two lists are refilled
    // along the way.
    connect(this, &MonochromeSurface::searchChanged, this, &MonochromeSurface::refreshLists);
}

MonochromeSurface::~MonochromeSurface() = default;

// QML has assigned the initial properties by now, so appear can find the model. If none was set,
// appear returns early and can be called again later.
void MonochromeSurface::componentComplete()
{
    appear();
}

TorvaneSettings *MonochromeSurface::settings() const
{
    if (m_browser && m_browser->settings())
        return m_browser->settings();
    return TorvaneSettings::shared();
}

qint64 MonochromeSurface::now() const
{
    return m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch();
}

void MonochromeSurface::setBrowser(DesktopBrowserModel *browser)
{
    if (m_browser == browser)
        return;
    // Cuts the old model's signals to this object, so that a replaced model no longer changes the
    // surface.
    if (m_browser)
        disconnect(m_browser, nullptr, this, nullptr);
    m_browser = browser;
    if (browser) {
        connect(browser, &DesktopBrowserModel::activeRouteChanged, this, &MonochromeSurface::onRouteChanged);
        connect(browser, &DesktopBrowserModel::nativeHistoryChanged, this, &MonochromeSurface::refreshLists);
        // Connected after refreshLists on the same signal, so the lists are already filled when
        // changed goes out. The title is read from the history too, which is why the history needs
        // this second connection.
        connect(browser, &DesktopBrowserModel::nativeHistoryChanged, this, &MonochromeSurface::changed);
        connect(browser, &DesktopBrowserModel::agentPackCatalogChanged, this, &MonochromeSurface::changed);
        connect(browser, &DesktopBrowserModel::workspaceSessionStateChanged, this,
                &MonochromeSurface::onSessionChanged);
        // settings() looks at m_browser, so the member has to be assigned before this line for the
        // model's own settings to be picked.
        connect(settings(), &TorvaneSettings::interfaceStyleChanged, this, &MonochromeSurface::interfaceStyleChanged);
    }
    // Also runs for a null model, and then empties the lists.
    refreshLists();
    Q_EMIT browserChanged();
    Q_EMIT changed();
    // Another model can bring other settings, so the theme is announced as well; this also updates
    // the chosen entry of m_themeList.
    Q_EMIT interfaceStyleChanged();
}

void MonochromeSurface::setWindowWidth(double width)
{
    // qFuzzyCompare does not work well against zero, so both sides are raised by one. The first
    // width of 1280 is compared as 1 against 1281 and counts as a change.
    if (qFuzzyCompare(m_windowWidth + 1, width + 1))
        return;
    m_windowWidth = width;
    Q_EMIT changed();
}

void MonochromeSurface::setSection(const QString &section)
{
    if (m_section == section)
        return;
    m_section = section;
    Q_EMIT changed();
}

void MonochromeSurface::setPrompt(const QString &prompt)
{
    if (m_prompt == prompt)
        return;
    m_prompt = prompt;
    Q_EMIT promptChanged();
}

void MonochromeSurface::setSearch(const QString &search)
{
    if (m_search == search)
        return;
    m_search = search;
    Q_EMIT searchChanged();
}

void MonochromeSurface::setNotes(const QString &notes)
{
    if (m_notes == notes)
        return;
    m_notes = notes;
    Q_EMIT notesChanged();
}

void MonochromeSurface::setNoteTitle(const QString &title)
{
    if (m_noteTitle == title)
        return;
    m_noteTitle = title;
    Q_EMIT notesChanged();
}

QString MonochromeSurface::editingNoteIDText() const
{
    // QUuid writes its hex digits in lower case; this text form is upper case, and empty while the
    // editor holds no saved note.
    return m_editingNoteID ? m_editingNoteID->toString(QUuid::WithoutBraces).toUpper() : QString();
}

void MonochromeSurface::setShowsNotes(bool shows)
{
    if (m_showsNotes == shows)
        return;
    m_showsNotes = shows;
    Q_EMIT changed();
}

int MonochromeSurface::sidebarWidth() const
{
    return SurfaceRules::monochromeSidebarWidth(m_windowWidth);
}

QString MonochromeSurface::title() const
{
    if (!m_browser)
        return m_section;
    return SurfaceRules::monochromeTitle(m_section, m_browser->activeRoute(), m_browser->nativeHistory());
}

// Asked of the model on each call instead of being stored, so a change of the pack catalog shows
// on the next read.
std::optional<AgentUseCasePack> MonochromeSurface::selectedWorkspace() const
{
    if (!m_browser || m_selectedWorkspaceID.isEmpty())
        return std::nullopt;
    return m_browser->pack(m_selectedWorkspaceID);
}

QString MonochromeSurface::workspaceTitle() const
{
    const auto pack = selectedWorkspace();
    return pack ? pack->title : QStringLiteral("Your workspace");
}

QString MonochromeSurface::composerLabel() const
{
    const auto pack = selectedWorkspace();
    return pack ? pack->title : QStringLiteral("Kov AI");
}

MonochromeSurface::Area MonochromeSurface::area() const
{
    // Home stands in for the route when there is no model, so an area can still be worked out.
    const TorvaneRoute route = m_browser ? m_browser->activeRoute() : TorvaneRoute::home();
    return Area(SurfaceRules::monochromeArea(m_section, route, m_showsNotes, m_windowWidth));
}

bool MonochromeSurface::talkSelected() const
{
    // The section has to match too: chooseTasks leaves the model's route on Voice, and this must
    // turn false then.
    return m_browser && m_section == Section::Workspace && m_browser->activeRoute().kind() == TorvaneRoute::Voice;
}

bool MonochromeSurface::showsOpenVoice() const
{
    return m_browser && m_section == Section::Workspace && m_browser->activeRoute().kind() == TorvaneRoute::Agent;
}

bool MonochromeSurface::showsNotesToggle() const
{
    return talkSelected();
}

bool MonochromeSurface::browserButtonGoesBack() const
{
    // Looks at the route alone, as pressBrowserButton does, so the button's state and its action
    // agree in any section.
    return m_browser && m_browser->activeRoute().kind() == TorvaneRoute::BrowserWorkspace;
}

QString MonochromeSurface::accountLine() const
{
    return m_browser ? SurfaceRules::accountLine(m_browser->workspaceSessionState()) : QStringLiteral("Your account");
}

QString MonochromeSurface::interfaceStyle() const
{
    return settings()->interfaceStyle();
}

QString MonochromeSurface::noteScope() const
{
    // A default session stands in when there is no model.
    const WorkspaceSessionState session = m_browser ? m_browser->workspaceSessionState() : WorkspaceSessionState();
    return MonochromeNoteStore::scopeKey(session, m_selectedWorkspaceID);
}

QString MonochromeSurface::dateLine() const
{
    // Goes through now(), so a fixed clock fixes this date as well. The date is the one in local
    // time.
    return SurfaceRules::todayDateLine(QDateTime::fromMSecsSinceEpoch(now()).date(), QLocale());
}

bool MonochromeSurface::canContinue() const
{
    return SurfaceRules::canContinue(m_prompt);
}

bool MonochromeSurface::canSaveNote() const
{
    return SurfaceRules::canSaveNote(m_notes);
}

bool MonochromeSurface::canUseNoteInTask() const
{
    return SurfaceRules::canUseNoteInTask(m_notes);
}

MonochromeSurface::HistoryBlock MonochromeSurface::historyBlock() const
{
    return m_browser ? HistoryBlock(SurfaceRules::todayHistoryBlock(m_browser->nativeHistory())) : HistoryBlock::Empty;
}

bool MonochromeSurface::historyLoading() const
{
    return m_browser && m_browser->nativeHistory().loading;
}

QString MonochromeSurface::historyError() const
{
    return m_browser ? m_browser->nativeHistory().errorOrEmpty() : QString();
}

bool MonochromeSurface::tasksShowsPlaceholder() const
{
    // Counts the rows left after the search filter, so m_taskThreads has to be filled before
    // historyChanged is sent.
    return m_browser && SurfaceRules::tasksShowsPlaceholder(m_taskThreads->count(), m_browser->nativeHistory());
}

void MonochromeSurface::refreshLists()
{
    if (!m_browser) {
        m_recentThreads->setThreads({}, {});
        m_todayThreads->setThreads({}, {});
        m_taskThreads->setThreads({}, {});
        Q_EMIT historyChanged();
        return;
    }
    const DesktopConversationHistory history = m_browser->nativeHistory();
    // mid stops at the end of the list, so a history shorter than the limit is taken whole. The
    // threads keep the history's order.
    m_recentThreads->setThreads(history.threads.mid(0, SurfaceRules::RecentTaskCount), history.activeThreadID);
    m_todayThreads->setThreads(history.threads.mid(0, SurfaceRules::TodayThreadCount), history.activeThreadID);
    m_taskThreads->setThreads(SurfaceRules::filterThreads(history.threads, m_search), history.activeThreadID);
    Q_EMIT historyChanged();
}

void MonochromeSurface::appear()
{
    // A call without a model leaves m_appeared unset, so a later call can still do the work; after
    // one full run, further calls do nothing.
    if (!m_browser || m_appeared)
        return;
    m_appeared = true;
    const TorvaneRoute route = m_browser->activeRoute();
    if (route.isPackWorkspace()) {
        // Only a pack that the model resolves is selected here; otherwise the notes start in the
        // scope without a workspace.
        const auto pack = m_browser->pack(route.packID());
        m_selectedWorkspaceID = pack ? pack->id : QString();
    } else {
        m_selectedWorkspaceID.clear();
    }
    m_section = route.kind() == TorvaneRoute::Home ? Section::Today : Section::Workspace;
    // Gives onSessionChanged the starting account to compare with, so the first session update for
    // the same account clears nothing.
    m_accountID = accountIDOf(m_browser->workspaceSessionState());
    // The scope depends on m_selectedWorkspaceID, so it is recorded only once the workspace is
    // settled. loadNotes then reads that same scope.
    m_lastNoteScope = noteScope();
    loadNotes();
    Q_EMIT changed();
    m_browser->refreshMonochromeHistory();
}

// Lets the section and workspace follow the model's route. Only a pack workspace route changes
// m_selectedWorkspaceID: going from pack A to Voice or home keeps A, so A's notes stay loaded and
// later prompts still open in A if it resolves.
void MonochromeSurface::onRouteChanged()
{
    if (!m_appeared)
        return;
    const TorvaneRoute route = m_browser->activeRoute();
    if (route.kind() == TorvaneRoute::Home) {
        m_section = Section::Today;
    } else if (route.isPackWorkspace()) {
        // As the route carries it: a pack the catalog lacks still scopes the notes.
        m_selectedWorkspaceID = route.packID();
        m_section = Section::Workspace;
    } else {
        m_section = Section::Workspace;
    }
    Q_EMIT changed();
    checkNoteScope();
}

void MonochromeSurface::onSessionChanged()
{
    const QString account = accountIDOf(m_browser->workspaceSessionState());
    // An update that keeps the account id leaves typed text alone. Going from account A to signed
    // out compares an empty id with A, so the text is cleared.
    if (m_appeared && account != m_accountID) {
        // What the previous account typed goes with it; the notes follow their scope below.
        setPrompt(QString());
        setSearch(QString());
        setNoteTitle(QStringLiteral("Meeting notes"));
    }
    m_accountID = account;
    Q_EMIT changed();
    checkNoteScope();
}

// Reloads only when the scope differs from the one the editor belongs to, so moving between routes
// within one scope does not discard a draft.
void MonochromeSurface::checkNoteScope()
{
    if (!m_appeared)
        return;
    const QString scope = noteScope();
    if (scope == m_lastNoteScope)
        return;
    m_lastNoteScope = scope;
    // Unsaved editor text belongs to the scope that is going.
    m_notes.clear();
    m_savedMessage.clear();
    m_editingNoteID.reset();
    // Cleared before loadNotes, which may set it again for the new scope. The signal sent at the
    // end of loadNotes announces all the fields reset here.
    m_noteError.clear();
    loadNotes();
}

// Replaces the saved list but not the editor text, its title or its id, so chooseLibrary can read
// the store again without losing a draft.
void MonochromeSurface::loadNotes()
{
    MonochromeNoteStore::LoadResult result = MonochromeNoteStore::load(noteScope(), *settings(), now());
    // The notice stays until the scope changes or a save succeeds: a later read of the
    // (now empty) list must not hide it before it was seen.
    if (result.unreadable())
        m_noteError = CouldNotRead;
    m_savedNotes->setNotes(result.notes);
    Q_EMIT notesChanged();
}

void MonochromeSurface::newTask()
{
    if (!m_browser)
        return;
    setSection(Section::Workspace);
    // A resolved workspace is opened first, with no prompt text. The new chat is started whether
    // or not there is one.
    if (const auto pack = selectedWorkspace())
        m_browser->openPackWorkspace(*pack, std::nullopt, std::nullopt);
    m_browser->startNewChat();
}

// kind has to be the number of a TorvaneRoute::Kind value, as it is cast as it stands.
void MonochromeSurface::openRoute(int kind)
{
    if (!m_browser)
        return;
    // Set here and not left to onRouteChanged, which runs only when the model reports a changed
    // route. Otherwise choosing Voice from Tasks while the route is already Voice could leave
    // Tasks on screen.
    setSection(Section::Workspace);
    m_browser->load(TorvaneRoute(TorvaneRoute::Kind(kind)));
}

void MonochromeSurface::chooseTasks()
{
    setSection(Section::Tasks);
    // The threads already held show meanwhile; new ones come in through nativeHistoryChanged.
    if (m_browser)
        m_browser->refreshConversationHistory();
}

void MonochromeSurface::chooseLibrary()
{
    setSection(Section::Library);
    loadNotes();
}

void MonochromeSurface::openThread(const QString &threadID)
{
    if (!m_browser)
        return;
    setSection(Section::Workspace);
    m_browser->openConversationThread(threadID);
}

void MonochromeSurface::openSettings()
{
    if (m_browser)
        m_browser->requestSettings();
}

void MonochromeSurface::chooseTheme(const QString &themeID)
{
    if (!m_browser)
        return;
    // The list's chosen entry is not touched here: it follows interfaceStyleChanged once the
    // settings change. themeID is captured by value, so the callback does not depend on the
    // caller's string.
    m_browser->updateDesktopPreferences([themeID](DesktopAccountPreferences &p) { p.interfaceStyle = themeID; });
}

void MonochromeSurface::pressBrowserButton()
{
    if (!m_browser)
        return;
    setSection(Section::Workspace);
    const bool chatShowing = m_browser->isShowingDesktopChat();
    // On the browser route the button leads back to the chat. If the chat page is already showing,
    // only the route has to change; otherwise the page is loaded.
    if (m_browser->activeRoute().kind() == TorvaneRoute::BrowserWorkspace) {
        if (chatShowing)
            m_browser->setActiveRoute(TorvaneRoute::agent());
        else
            m_browser->loadDesktopChat();
        return;
    }
    // The chat page first, so the browser route that follows can show it beside the browser.
    if (!chatShowing)
        m_browser->loadDesktopChat();
    m_browser->load(TorvaneRoute::browserWorkspace());
}

// The shared way for the composer, the ready-made prompts and notes to reach the model. If the
// selected workspace resolves, the text opens in its pack; otherwise it goes to the agent without
// a pack.
void MonochromeSurface::prepare(const QString &text)
{
    if (!m_browser)
        return;
    setSection(Section::Workspace);
    if (const auto pack = selectedWorkspace())
        m_browser->openPackWorkspace(*pack, std::nullopt, text);
    else
        m_browser->prepareAgentPrompt(text);
}

void MonochromeSurface::continueComposer()
{
    if (!canContinue())
        return;
    // Copied and cleared before prepare runs, so the composer is already empty when the model
    // reacts.
    const QString text = m_prompt;
    setPrompt(QString());
    prepare(text);
}

void MonochromeSurface::reviewPriorities()
{
    prepare(SurfaceRules::reviewPrioritiesPrompt());
}

void MonochromeSurface::draftSomething()
{
    prepare(SurfaceRules::draftSomethingPrompt());
}

void MonochromeSurface::prepareApprovalReview()
{
    prepare(SurfaceRules::approvalReviewPrompt());
}

void MonochromeSurface::reviewWorkflows()
{
    prepare(SurfaceRules::workflowsPrompt());
}

void MonochromeSurface::openVoiceWithNotes()
{
    // Switched on before the route changes, so area already counts the notes when the voice route
    // arrives.
    setShowsNotes(true);
    openRoute(TorvaneRoute::Voice);
}

QVariantList MonochromeSurface::toolRows() const
{
    return SurfaceRules::monochromeToolRows();
}

void MonochromeSurface::useTool(const QString &name)
{
    const auto tool = SurfaceRules::monochromeTool(name);
    if (!tool)
        return;
    // There is no default case, so compilers that check enum switches can warn when a new Tool
    // value is not handled.
    switch (*tool) {
    case SurfaceRules::Tool::AgentPacks:
        openRoute(TorvaneRoute::AgentPacks);
        return;
    case SurfaceRules::Tool::Skills:
        openRoute(TorvaneRoute::Skills);
        return;
    case SurfaceRules::Tool::Connectors:
        openRoute(TorvaneRoute::Connectors);
        return;
    case SurfaceRules::Tool::Workflows:
        reviewWorkflows();
        return;
    case SurfaceRules::Tool::VoiceWithNotes:
        openVoiceWithNotes();
        return;
    case SurfaceRules::Tool::Voice:
        openRoute(TorvaneRoute::Voice);
        return;
    case SurfaceRules::Tool::Messaging:
        openRoute(TorvaneRoute::Messaging);
        return;
    case SurfaceRules::Tool::Billing:
        openRoute(TorvaneRoute::Pricing);
        return;
    case SurfaceRules::Tool::Support:
        openRoute(TorvaneRoute::Support);
        return;
    }
}

void MonochromeSurface::retryHistory()
{
    if (m_browser)
        m_browser->refreshMonochromeHistory();
}

void MonochromeSurface::newNote()
{
    m_notes.clear();
    // Without an id, the next saveNote adds an entry instead of replacing the note opened before.
    // Nothing is stored until then.
    m_editingNoteID.reset();
    m_savedMessage.clear();
    m_noteTitle = QStringLiteral("Untitled note");
    Q_EMIT notesChanged();
    setShowsNotes(true);
    setSection(Section::Notes);
}

void MonochromeSurface::openNote(int row)
{
    const QList<MonochromeNote> &saved = m_savedNotes->notes();
    // The row comes from the view and may be out of date; with three notes, rows 0 to 2 are
    // accepted and others are ignored.
    if (row < 0 || row >= saved.size())
        return;
    const MonochromeNote note = saved.at(row);
    m_notes = note.body;
    m_editingNoteID = note.id;
    m_savedMessage.clear();
    m_noteTitle = note.title;
    Q_EMIT notesChanged();
    setSection(Section::Notes);
}

void MonochromeSurface::saveNote()
{
    if (!canSaveNote())
        return;
    // An opened note keeps its id. The argument of value_or is worked out either way, so a set
    // m_idSource is called on each save, even when its result is not used.
    const QUuid id = m_editingNoteID.value_or(m_idSource ? m_idSource() : QUuid::createUuid());
    const MonochromeNote note{id, SurfaceRules::savedNoteTitle(m_noteTitle), m_notes,
                              MonochromeNoteStore::referenceSeconds(now())};
    QList<MonochromeNote> list = m_savedNotes->notes();
    // Removing the old entry and putting the new one first avoids a duplicate and moves the note
    // to the top: saving B in A, B, C gives B, A, C.
    list.removeIf([&id](const MonochromeNote &n) { return n.id == id; });
    list.prepend(note);
    m_savedNotes->setNotes(list);
    // Kept so that saving again updates this note instead of adding a second one.
    m_editingNoteID = id;
    if (MonochromeNoteStore::save(list, noteScope(), *settings())) {
        m_savedMessage = Saved;
        m_noteError.clear();
    } else {
        // The note stays in the list in memory; the next save writes it again.
        m_savedMessage.clear();
        m_noteError = CouldNotSave;
    }
    Q_EMIT notesChanged();
}

void MonochromeSurface::useNoteInTask()
{
    if (!canUseNoteInTask())
        return;
    // Takes the editor's text as it is, saved or not, and leaves it in the editor.
    prepare(SurfaceRules::noteTaskPrompt(m_noteTitle, m_notes));
}
