/*
 * Supplies the frame around the Studio pages: column widths, header texts and colours, the
 * provider and theme choices, and handing the current page to a browser. Values are derived on
 * each read from the browser, the settings, the window width and the messaging flag, mostly
 * through StudioRules, and the changed signal tells the view to read them again. Choices travel
 * the other way, into the browser or the settings, and their change signals bring the result back.
 * Opening a page elsewhere can fail later, so those errors have a signal and a serial number of
 * their own.
 */
#include "studio/studioworkspace.h"

#include "foundation/modelprovider.h"
#include "foundation/themeobject.h"
#include "foundation/torvanelog.h"
#include "foundation/torvanesettings.h"
#include "foundation/torvanetheme.h"
#include "host/desktopbrowsermodel.h"
#include "host/routechrome.h"
#include "platform/applicationlauncher.h"
#include "platform/desktoplauncher.h"
#include "studio/studiorules.h"

#include <productconfig.h>

#include <QUrlQuery>

StudioWorkspace::StudioWorkspace(QObject *parent)
    : QObject(parent)
    , m_themeList(new ThemeChoiceListModel(this))
    , m_openInList(new OpenInTargetListModel(this))
{
    m_openInList->setIncludesInApp(true);
    // The colours and the flat chrome flag are computed from the theme on each read, so a theme
    // change has to announce itself as a change of this object.
    connect(ThemeObject::instance(), &ThemeObject::themeChanged, this, &StudioWorkspace::changed);
    refreshThemeList();
}

TorvaneSettings *StudioWorkspace::settings() const
{
    // The browser's own settings win, and the shared ones serve until a browser with settings is
    // set. The result can therefore change with setBrowser, so callers ask again each time instead
    // of keeping the pointer.
    if (m_browser && m_browser->settings())
        return m_browser->settings();
    return TorvaneSettings::shared();
}

void StudioWorkspace::setBrowser(DesktopBrowserModel *browser)
{
    if (m_browser == browser)
        return;
    if (m_browser)
        disconnect(m_browser, nullptr, this, nullptr);
    m_browser = browser;
    // The "Open in" list gets the same browser before browserChanged goes out, so a view reacting
    // to that signal finds both in step.
    m_openInList->setBrowser(browser);
    if (browser) {
        // One getter or another reads each of these values, so a new getter that depends on a
        // further browser value needs its signal added here. The list accepts only signals of one
        // signature.
        for (auto signal :
             {&DesktopBrowserModel::activeRouteChanged, &DesktopBrowserModel::workspaceSessionStateChanged,
              &DesktopBrowserModel::selectedModelProviderChanged, &DesktopBrowserModel::voiceSignalChanged,
              &DesktopBrowserModel::messagingSignalChanged, &DesktopBrowserModel::desktopPreferencesChanged,
              &DesktopBrowserModel::agentPackCatalogChanged})
            connect(browser, signal, this, &StudioWorkspace::changed);
        // Read after m_browser is assigned, so this is the new browser's settings object when it
        // has one.
        TorvaneSettings *s = settings();
        connect(s, &TorvaneSettings::sidebarVisibleChanged, this, &StudioWorkspace::changed);
        connect(s, &TorvaneSettings::showInspectorChanged, this, &StudioWorkspace::changed);
        connect(s, &TorvaneSettings::interfaceStyleChanged, this, &StudioWorkspace::changed);
        // The style has two listeners because changed only makes the view read properties again;
        // the chosen entry lives in the theme list and has to be pushed into it.
        connect(s, &TorvaneSettings::interfaceStyleChanged, this, &StudioWorkspace::refreshThemeList);
        connect(browser, &DesktopBrowserModel::desktopPreferencesChanged, this, &StudioWorkspace::refreshThemeList);
    }
    // Outside the branch on purpose: when the browser becomes null, the picker falls back to the
    // style in the settings.
    refreshThemeList();
    Q_EMIT browserChanged();
    Q_EMIT changed();
}

void StudioWorkspace::refreshThemeList()
{
    // The picker shows the account's choice once a model is known, else this computer's.
    m_themeList->setChosen(m_browser ? m_browser->desktopPreferences().interfaceStyle : settings()->interfaceStyle());
}

void StudioWorkspace::setWindowWidth(double width)
{
    // qFuzzyCompare works relative to its operands, so next to 0 it tolerates practically no
    // rounding difference. Adding 1 to both sides cures that: 0 and 1e-13 now count as equal,
    // while 1200 and 1201 still differ and emit changed.
    if (qFuzzyCompare(m_windowWidth + 1, width + 1))
        return;
    m_windowWidth = width;
    Q_EMIT changed();
}

void StudioWorkspace::setMessagingPresented(bool presented)
{
    if (m_messagingPresented == presented)
        return;
    m_messagingPresented = presented;
    Q_EMIT changed();
}

bool StudioWorkspace::sidebarVisible() const
{
    return settings()->sidebarVisible();
}

void StudioWorkspace::setSidebarVisible(bool visible)
{
    // Emits nothing itself. The change comes back through the settings signal that setBrowser ties
    // to changed, which also covers changes made elsewhere. The inspector setter works the same
    // way.
    settings()->setSidebarVisible(visible);
}

bool StudioWorkspace::inspectorRequested() const
{
    return settings()->showInspector();
}

void StudioWorkspace::setInspectorRequested(bool requested)
{
    settings()->setShowInspector(requested);
}

static TorvaneTheme themeOf(TorvaneSettings *settings)
{
    // Builds the theme from the settings on each call, so there is no cached copy to keep up to
    // date.
    return TorvaneTheme::current(*settings);
}

int StudioWorkspace::sidebarWidth() const
{
    return StudioRules::sidebarWidth(themeOf(settings()).prefersFlatChrome(), m_windowWidth);
}

int StudioWorkspace::inspectorWidth() const
{
    return StudioRules::inspectorWidth(themeOf(settings()).prefersFlatChrome(), m_windowWidth);
}

bool StudioWorkspace::inspectorShown() const
{
    if (!m_browser)
        return false;
    // The setting is only one input here. The route, the messaging flag, the sidebar and the width
    // can each matter to the rule, so this may be false while inspectorRequested is true.
    return StudioRules::shouldShowInspector(inspectorRequested(), m_browser->activeRoute(), m_messagingPresented,
                                            sidebarVisible(), themeOf(settings()).prefersFlatChrome(), m_windowWidth);
}

QColor StudioWorkspace::selectedColor() const
{
    return StudioRules::studioSelected(themeOf(settings()));
}

QColor StudioWorkspace::blueColor() const
{
    return StudioRules::studioBlue(themeOf(settings()));
}

QColor StudioWorkspace::greenColor() const
{
    return TorvaneBrand::green();
}

bool StudioWorkspace::isPackWorkspaceActive() const
{
    // The route alone is not enough: its pack must also be found in the browser. A route to an
    // unknown pack counts as inactive until the pack appears, which is why setBrowser listens for
    // catalog changes.
    return m_browser && m_browser->activeRoute().isPackWorkspace()
        && m_browser->pack(m_browser->activeRoute().packID()).has_value();
}

QString StudioWorkspace::routeTitle() const
{
    return m_browser ? RouteChrome::navigationTitle(m_browser->activeRoute(), m_browser) : QString();
}

QString StudioWorkspace::routeSymbol() const
{
    return m_browser ? RouteChrome::symbol(m_browser->activeRoute(), m_browser) : QString();
}

QString StudioWorkspace::signalTone() const
{
    if (!m_browser)
        return QStringLiteral("muted");
    // signalLabel passes the same five inputs. Keep both calls alike, or the header could show the
    // colour of one state beside the words of another.
    return StudioRules::signalTone(StudioRules::surfaceSignal(m_browser->activeRoute(), isPackWorkspaceActive(),
                                                              m_browser->voiceSignal(), m_browser->messagingSignal(),
                                                              m_browser->workspaceSessionState()));
}

QString StudioWorkspace::signalLabel() const
{
    if (!m_browser)
        return {};
    return StudioRules::signalLabel(StudioRules::surfaceSignal(m_browser->activeRoute(), isPackWorkspaceActive(),
                                                               m_browser->voiceSignal(), m_browser->messagingSignal(),
                                                               m_browser->workspaceSessionState()));
}

QColor StudioWorkspace::signalColor() const
{
    const QString tone = signalTone();
    const TorvaneTheme theme = themeOf(settings());
    // The tone names are the ones StudioRules::signalTone hands out. A name not matched here ends
    // at the muted colour, as does the "muted" that signalTone gives without a browser.
    if (tone == QLatin1String("green"))
        return TorvaneBrand::green();
    if (tone == QLatin1String("blue"))
        return blueColor();
    if (tone == QLatin1String("accent"))
        return QColor(theme.palette().accent);
    if (tone == QLatin1String("red"))
        return QColor(0xff, 0x3b, 0x30);
    return QColor(theme.palette().muted);
}

bool StudioWorkspace::showsModelPicker() const
{
    // The pack state is passed along because the route cannot tell whether its pack was found.
    return m_browser && StudioRules::showsModelPicker(m_browser->activeRoute(), isPackWorkspaceActive());
}

bool StudioWorkspace::showsPageControls() const
{
    return m_browser && StudioRules::showsPageControls(m_browser->activeRoute());
}

bool StudioWorkspace::showsInspectorToggle() const
{
    return m_browser && StudioRules::showsInspectorToggle(m_browser->activeRoute());
}

QString StudioWorkspace::sidebarToggleHelp() const
{
    return sidebarVisible() ? QStringLiteral("Hide sidebar") : QStringLiteral("Show sidebar");
}

QString StudioWorkspace::inspectorToggleHelp() const
{
    // Follows the setting and not inspectorShown, since the setting is what the toggle writes.
    return inspectorRequested() ? QStringLiteral("Hide context") : QStringLiteral("Show context");
}

QString StudioWorkspace::providerLabel() const
{
    // Without a browser, the default-constructed provider supplies the label, symbol and ID, so
    // the three stay consistent with each other.
    return StudioRules::providerShortLabel(m_browser ? m_browser->selectedModelProvider() : TorvaneModelProvider());
}

QString StudioWorkspace::providerSymbol() const
{
    return StudioRules::providerSymbol(m_browser ? m_browser->selectedModelProvider() : TorvaneModelProvider());
}

QString StudioWorkspace::providerID() const
{
    return (m_browser ? m_browser->selectedModelProvider() : TorvaneModelProvider()).raw();
}

QString StudioWorkspace::modelValue() const
{
    if (!m_browser)
        return {};
    return StudioRules::inspectorModelValue(m_browser->activeRoute(), m_browser->selectedModelProvider());
}

QString StudioWorkspace::connectorsValue() const
{
    if (!m_browser)
        return {};
    return StudioRules::inspectorConnectorsValue(m_browser->workspaceSessionState());
}

void StudioWorkspace::chooseTheme(const QString &themeID)
{
    // An ID that names no theme is dropped here, before it can reach the account's preferences.
    if (!m_browser || !TorvaneTheme::fromId(themeID))
        return;
    // The lambda holds its own copy of the ID, so it does not depend on the caller's string. The
    // picker is not touched here; it moves when desktopPreferencesChanged arrives.
    m_browser->updateDesktopPreferences([themeID](DesktopAccountPreferences &p) { p.interfaceStyle = themeID; });
}

void StudioWorkspace::chooseProvider(const QString &providerID)
{
    if (!m_browser)
        return;
    // fromRaw gives an empty optional for an ID it does not accept, and the current provider then
    // stays selected.
    if (const auto provider = TorvaneModelProvider::fromRaw(providerID))
        m_browser->selectModelProvider(*provider);
}

void StudioWorkspace::openModelSettings()
{
    if (!m_browser)
        return;
    // The hosted settings page belongs to the workspace, so it is addressed on the workspace
    // host in use (a page on the public website would leave the main view for a tab).
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    // first() needs a non-empty list. This host is only the starting point: hostedWorkspaceURL
    // receives the finished address together with the base address in use.
    url.setHost(ProductConfig::productionHosts().first());
    url.setPath(QStringLiteral("/workspace"));
    url.setQuery(QStringLiteral("settings=models"));
    m_browser->load(DesktopBrowserModel::hostedWorkspaceURL(url, m_browser->managedBrowserBaseURL()));
}

void StudioWorkspace::openSettings()
{
    if (m_browser)
        m_browser->requestSettings();
}

void StudioWorkspace::viewConnectors()
{
    if (m_browser)
        m_browser->load(TorvaneRoute::connectors());
}

void StudioWorkspace::setHandOffError(const QString &error)
{
    // Repeating the same text emits nothing, so openIn clears the error first; a second identical
    // failure is then announced again.
    if (m_handOffError == error)
        return;
    m_handOffError = error;
    Q_EMIT handOffErrorChanged();
}

void StudioWorkspace::openIn(const QString &entryID)
{
    if (!m_browser)
        return;
    // Address and title are fixed before anything is launched, so an error that arrives later
    // still names the page the user handed off, even after further navigation.
    const QUrl address = StudioRules::handOffAddress(m_browser->currentURLString(), m_browser->activeRoute());
    const QString title = StudioRules::handOffTitle(m_browser->title(), address);
    setHandOffError({});
    // A launch answers later: only the latest hand-off may still report its failure.
    const quint64 handOff = ++m_handOffSerial;
    if (entryID == QLatin1String("inApp")) {
        // In the browser workspace with a session selected, the page replaces what the current tab
        // shows; in other cases it gets a new tab.
        if (m_browser->activeRoute().kind() == TorvaneRoute::BrowserWorkspace && m_browser->selectedBrowserSession())
            m_browser->loadCurrentBrowserTab(address, title);
        else
            m_browser->openInAppBrowserTab(address, title);
        return;
    }
    if (entryID == QLatin1String("default")) {
        // Only the host is logged, which keeps the path and query of the user's page out of the
        // log.
        qCInfo(TorvaneLog::browser()).noquote()
            << QStringLiteral("Default browser handoff host=%1").arg(address.host());
        // This launch answers at once, so its error needs no serial check. A missing launcher is
        // reported like a failed launch.
        if (!m_browser->launcher() || !m_browser->launcher()->openUrl(address))
            setHandOffError(QStringLiteral("The default browser could not open %1.").arg(title));
        return;
    }
    if (entryID == QLatin1String("chrome")) {
        const auto chrome = installedChromeBrowser();
        // Built ahead because both failure paths use it and the callback may run after this
        // function has returned. Passing both texts to one arg call fills them in a single pass,
        // so a page title containing "%1" is left as it is.
        const QString failure = QStringLiteral("%1 could not open %2.")
                                    .arg(chrome ? chrome->name : QStringLiteral("Google Chrome"), title);
        qCInfo(TorvaneLog::browser()).noquote() << QStringLiteral("Chrome handoff host=%1").arg(address.host());
        if (!chrome) {
            setHandOffError(failure);
            return;
        }
        m_browser->applicationLauncher()->launch(chrome->desktopID, {address}, this,
                                                 [this, handOff, failure](const std::optional<QString> &error) {
                                                     // An empty optional means the launch succeeded. A
                                                     // failure is shown only while this hand-off is still
                                                     // the latest, so it cannot overwrite the outcome of
                                                     // a newer one.
                                                     if (error && handOff == m_handOffSerial)
                                                         setHandOffError(failure);
                                                 });
    }
}

std::optional<InstalledBrowser> StudioWorkspace::installedChromeBrowser() const
{
    if (!m_browser)
        return std::nullopt;
    // The launcher is dereferenced, so the browser must provide one. An empty result makes openIn
    // report the failure under the fallback name.
    return installedChrome(*m_browser->applicationLauncher());
}
