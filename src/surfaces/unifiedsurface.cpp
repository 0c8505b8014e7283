/*
 * Turns the desktop model's state into the values a surface displays, and turns the user's choices
 * there into calls on that model. Most getters compute their answer when read, so setters and
 * model signals only have to emit changed or interfaceStyleChanged for bindings to read again. The
 * tools flag is view state kept here; choices that lead elsewhere mostly clear it first and then
 * call the model. Without a browser the getters fall back to fixed texts, the home route or the
 * shared settings, and the choices do nothing, apart from toggling the tools.
 */
#include "surfaces/unifiedsurface.h"

#include "foundation/torvanesettings.h"
#include "foundation/torvanetheme.h"
#include "host/desktopbrowsermodel.h"
#include "surfaces/surfacerules.h"

UnifiedSurface::UnifiedSurface(QObject *parent)
    : QObject(parent)
    , m_recentThreads(new SurfaceThreadList(this))
    , m_themeList(new ThemeChoiceListModel(this))
{
    // The theme list keeps its own mark of the chosen theme, so it has to be told of each style
    // change. The direct call below covers the starting value, for which no signal is emitted.
    connect(this, &UnifiedSurface::interfaceStyleChanged, this, [this] { m_themeList->setChosen(interfaceStyle()); });
    m_themeList->setChosen(interfaceStyle());
}

void UnifiedSurface::componentComplete()
{
    // QML has assigned the declared properties by now, so a browser bound in the markup can
    // already be seen by appear().
    appear();
}

TorvaneSettings *UnifiedSurface::settings() const
{
    if (m_browser && m_browser->settings())
        return m_browser->settings();
    return TorvaneSettings::shared();
}

void UnifiedSurface::setBrowser(DesktopBrowserModel *browser)
{
    if (m_browser == browser)
        return;
    if (m_browser)
        disconnect(m_browser, nullptr, this, nullptr);
    // Stored before settings() is called below, because settings() reads m_browser to decide which
    // object to return.
    m_browser = browser;
    if (browser) {
        connect(browser, &DesktopBrowserModel::activeRouteChanged, this, &UnifiedSurface::onRouteChanged);
        connect(browser, &DesktopBrowserModel::nativeHistoryChanged, this, &UnifiedSurface::refreshLists);
        connect(browser, &DesktopBrowserModel::workspaceSessionStateChanged, this, &UnifiedSurface::changed);
        // The press style reads the theme too.
        connect(settings(), &TorvaneSettings::interfaceStyleChanged, this, &UnifiedSurface::interfaceStyleChanged);
        // pressedScale and pressAnimationMs depend on the style but are announced by changed, so a
        // style change has to raise both signals.
        connect(settings(), &TorvaneSettings::interfaceStyleChanged, this, &UnifiedSurface::changed);
    }
    // Runs for a null browser too, which empties the thread list. The style signal further down is
    // sent because another browser can bring other settings; it also makes the theme list move its
    // mark.
    refreshLists();
    Q_EMIT browserChanged();
    Q_EMIT interfaceStyleChanged();
}

void UnifiedSurface::setWindowWidth(double width)
{
    // qFuzzyCompare is relative, so next to 0 even a tiny difference counts as a change. Adding 1
    // to both sides avoids that: 0 and 1e-15 are compared as 1 and just over 1, which are equal.
    if (qFuzzyCompare(m_windowWidth + 1, width + 1))
        return;
    m_windowWidth = width;
    Q_EMIT changed();
}

void UnifiedSurface::setShowsTools(bool shows)
{
    if (m_showsTools == shows)
        return;
    m_showsTools = shows;
    Q_EMIT changed();
}

void UnifiedSurface::setReduceMotion(bool reduce)
{
    if (m_reduceMotion == reduce)
        return;
    m_reduceMotion = reduce;
    Q_EMIT changed();
}

UnifiedSurface::Area UnifiedSurface::area() const
{
    const TorvaneRoute route = m_browser ? m_browser->activeRoute() : TorvaneRoute::home();
    // The cast carries over only the number, so the result of unifiedArea has to follow the order
    // of Area, from Tools as 0 to Route as 3.
    return Area(SurfaceRules::unifiedArea(m_showsTools, route, m_windowWidth));
}

QString UnifiedSurface::headerTitle() const
{
    if (m_showsTools)
        return QStringLiteral("Tools");
    return m_browser ? SurfaceRules::unifiedTaskTitle(m_browser->nativeHistory()) : QStringLiteral("Kov AI");
}

bool UnifiedSurface::tasksHighlighted() const
{
    return m_browser && SurfaceRules::unifiedTasksHighlighted(m_showsTools, m_browser->activeRoute());
}

bool UnifiedSurface::browserButtonGoesBack() const
{
    return m_browser && m_browser->activeRoute().kind() == TorvaneRoute::BrowserWorkspace;
}

QString UnifiedSurface::accountLine() const
{
    return m_browser ? SurfaceRules::accountLine(m_browser->workspaceSessionState()) : QStringLiteral("Your account");
}

QString UnifiedSurface::interfaceStyle() const
{
    return settings()->interfaceStyle();
}

QString UnifiedSurface::themeTitle() const
{
    const auto theme = TorvaneTheme::fromId(interfaceStyle());
    return theme ? theme->displayName() : QStringLiteral("Theme");
}

double UnifiedSurface::pressedScale() const
{
    return SurfaceRules::pressStyle(interfaceStyle(), m_reduceMotion, true).scale;
}

double UnifiedSurface::pressedOpacity() const
{
    // Fixed arguments keep the result independent of theme and reduced motion. The property is
    // declared CONSTANT, so a value that varied with either would leave bindings stale.
    return SurfaceRules::pressStyle(QString(), false, true).opacity;
}

int UnifiedSurface::pressAnimationMs() const
{
    return SurfaceRules::pressStyle(interfaceStyle(), m_reduceMotion, true).animationMs;
}

void UnifiedSurface::refreshLists()
{
    if (!m_browser) {
        m_recentThreads->setThreads({}, {});
    } else {
        // One local history supplies both the threads and the active ID, so the two belong to the
        // same reading.
        const DesktopConversationHistory history = m_browser->nativeHistory();
        m_recentThreads->setThreads(history.threads, history.activeThreadID);
    }
    // The header title comes from the same history, so it has to be read again along with the
    // list.
    Q_EMIT changed();
}

void UnifiedSurface::appear()
{
    // A call made before a browser is set leaves m_appeared false, so a later call can still open
    // the pane. Once the flag is set, further calls return here.
    if (!m_browser || m_appeared)
        return;
    m_appeared = true;
    if (m_browser->activeRoute().kind() == TorvaneRoute::BrowserWorkspace)
        openBrowserPane();
}

void UnifiedSurface::onRouteChanged()
{
    // Any move to another route hides the grid (only while the surface is shown).
    if (m_appeared)
        setShowsTools(false);
    // setShowsTools emits only when the flag really changes, while area, tasksHighlighted and
    // browserButtonGoesBack depend on the route itself and need this signal each time.
    Q_EMIT changed();
}

void UnifiedSurface::returnToTask()
{
    // Callers have checked m_browser. When the chat page is already in the view only the route is
    // switched, which spares the page a reload.
    if (m_browser->isShowingDesktopChat())
        m_browser->setActiveRoute(TorvaneRoute::agent());
    else
        m_browser->loadDesktopChat();
}

void UnifiedSurface::openBrowserPane()
{
    // The chat page first (it makes the agent route active); the browser route then comes
    // back, so the split shows the chat beside the browser.
    if (!m_browser->isShowingDesktopChat())
        m_browser->loadDesktopChat();
    m_browser->load(TorvaneRoute::browserWorkspace());
}

void UnifiedSurface::newTask()
{
    if (!m_browser)
        return;
    // The grid is closed here and not left to onRouteChanged, which acts only when a route change
    // is signalled and appear() has already run.
    setShowsTools(false);
    m_browser->startNewChat();
}

void UnifiedSurface::chooseTasks()
{
    if (!m_browser)
        return;
    setShowsTools(false);
    returnToTask();
}

void UnifiedSurface::chooseApprovals()
{
    if (m_browser)
        m_browser->prepareAgentPrompt(SurfaceRules::unifiedApprovalsPrompt());
}

void UnifiedSurface::toggleTools()
{
    setShowsTools(!m_showsTools);
}

void UnifiedSurface::openThread(const QString &threadID)
{
    if (!m_browser)
        return;
    setShowsTools(false);
    m_browser->openConversationThread(threadID);
}

void UnifiedSurface::chooseTheme(const QString &themeID)
{
    // The ID is captured by value, so the callback does not depend on the caller's string. The
    // mark in the theme list is not moved here; it follows when interfaceStyleChanged is emitted.
    if (m_browser)
        m_browser->updateDesktopPreferences([themeID](DesktopAccountPreferences &p) { p.interfaceStyle = themeID; });
}

void UnifiedSurface::openSettings()
{
    if (m_browser)
        m_browser->requestSettings();
}

void UnifiedSurface::backToTask()
{
    if (m_browser)
        returnToTask();
}

void UnifiedSurface::openBrowser()
{
    if (!m_browser)
        return;
    setShowsTools(false);
    openBrowserPane();
}

void UnifiedSurface::startRequest()
{
    if (m_browser)
        m_browser->startNewChat();
}

QVariantList UnifiedSurface::toolRows() const
{
    return SurfaceRules::unifiedToolRows();
}

void UnifiedSurface::useTool(int row)
{
    // A position without a tool gives an empty optional, and the grid then stays open. Positions
    // have to match the order of toolRows.
    const auto tool = SurfaceRules::unifiedTool(row);
    if (!m_browser || !tool)
        return;
    setShowsTools(false);
    switch (*tool) {
    case SurfaceRules::Tool::Connectors:
        m_browser->load(TorvaneRoute::connectors());
        break;
    case SurfaceRules::Tool::AgentPacks:
        m_browser->load(TorvaneRoute::agentPacks());
        break;
    case SurfaceRules::Tool::Skills:
        m_browser->load(TorvaneRoute::skills());
        break;
    case SurfaceRules::Tool::Workflows:
        // Workflows has no route in this switch: it hands the agent a prepared prompt, whereas the
        // other tools load a page.
        m_browser->prepareAgentPrompt(SurfaceRules::automationsPrompt());
        break;
    case SurfaceRules::Tool::Messaging:
        m_browser->load(TorvaneRoute::messaging());
        break;
    case SurfaceRules::Tool::Voice:
    case SurfaceRules::Tool::VoiceWithNotes:
        m_browser->load(TorvaneRoute::voice());
        break;
    case SurfaceRules::Tool::Billing:
        m_browser->load(TorvaneRoute::pricing());
        break;
    case SurfaceRules::Tool::Support:
        m_browser->load(TorvaneRoute::support());
        break;
    }
}
