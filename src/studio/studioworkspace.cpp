#include "studio/studioworkspace.h"

#include "foundation/modelprovider.h"
#include "foundation/themeobject.h"
#include "foundation/torvanelog.h"
#include "foundation/torvanesettings.h"
#include "foundation/torvanetheme.h"
#include "host/desktopbrowsermodel.h"
#include "platform/desktoplauncher.h"
#include "shell/routechrome.h"
#include "studio/studiorules.h"

#include <productconfig.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>
#include <QUrlQuery>

namespace {

// Google Chrome first: "Google Chrome" means Chrome when it is there, Chromium otherwise.
const char *const chromeEntries[] = {"google-chrome.desktop", "com.google.Chrome.desktop", "chromium.desktop",
                                     "org.chromium.Chromium.desktop"};

QString execLineOf(const QString &desktopFile)
{
    QFile file(desktopFile);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QTextStream in(&file);
    bool inMainGroup = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inMainGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (inMainGroup && line.startsWith(QLatin1String("Exec="))) {
            // The string escapes of the key file format come first.
            QString value = line.mid(5);
            QString unescaped;
            for (qsizetype i = 0; i < value.size(); ++i) {
                const QChar c = value.at(i);
                if (c == QLatin1Char('\\') && i + 1 < value.size()) {
                    const QChar n = value.at(++i);
                    if (n == QLatin1Char('s'))
                        unescaped += QLatin1Char(' ');
                    else if (n == QLatin1Char('n'))
                        unescaped += QLatin1Char('\n');
                    else if (n == QLatin1Char('t'))
                        unescaped += QLatin1Char('\t');
                    else if (n == QLatin1Char('r'))
                        unescaped += QLatin1Char('\r');
                    else if (n == QLatin1Char('\\'))
                        unescaped += QLatin1String("\\\\");
                    else
                        unescaped += QLatin1Char('\\') + QString(n);
                } else {
                    unescaped += c;
                }
            }
            return unescaped;
        }
    }
    return {};
}

} // namespace

StudioWorkspace::StudioWorkspace(QObject *parent) : QObject(parent)
{
    m_applicationDirectories = QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    m_programStarter = [](const QString &program, const QStringList &arguments) {
        return QProcess::startDetached(program, arguments);
    };
    connect(ThemeObject::instance(), &ThemeObject::themeChanged, this, &StudioWorkspace::changed);
}

TorvaneSettings *StudioWorkspace::settings() const
{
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
    if (browser) {
        for (auto signal : {&DesktopBrowserModel::activeRouteChanged, &DesktopBrowserModel::workspaceSessionStateChanged,
                            &DesktopBrowserModel::selectedModelProviderChanged, &DesktopBrowserModel::voiceSignalChanged,
                            &DesktopBrowserModel::messagingSignalChanged, &DesktopBrowserModel::desktopPreferencesChanged,
                            &DesktopBrowserModel::agentPackCatalogChanged})
            connect(browser, signal, this, &StudioWorkspace::changed);
        TorvaneSettings *s = settings();
        connect(s, &TorvaneSettings::sidebarVisibleChanged, this, &StudioWorkspace::changed);
        connect(s, &TorvaneSettings::showInspectorChanged, this, &StudioWorkspace::changed);
        connect(s, &TorvaneSettings::interfaceStyleChanged, this, &StudioWorkspace::changed);
    }
    Q_EMIT browserChanged();
    Q_EMIT changed();
}

void StudioWorkspace::setWindowWidth(double width)
{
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
    return inspectorRequested() ? QStringLiteral("Hide context") : QStringLiteral("Show context");
}

QVariantList StudioWorkspace::themeEntries() const
{
    const QString stored = m_browser ? m_browser->desktopPreferences().interfaceStyle : settings()->interfaceStyle();
    QVariantList entries;
    for (const TorvaneTheme &theme : TorvaneTheme::all()) {
        entries.append(QVariantMap{{QStringLiteral("id"), theme.id()},
                                   {QStringLiteral("title"), theme.displayName()},
                                   {QStringLiteral("chosen"), theme.id() == stored}});
    }
    return entries;
}

QVariantList StudioWorkspace::openInEntries() const
{
    QVariantList entries{
        QVariantMap{{QStringLiteral("id"), QStringLiteral("inApp")},
                    {QStringLiteral("title"), QStringLiteral("Kov AI Browser")},
                    {QStringLiteral("symbol"), QStringLiteral("safari")}},
        QVariantMap{{QStringLiteral("id"), QStringLiteral("default")},
                    {QStringLiteral("title"), QStringLiteral("Default browser")},
                    {QStringLiteral("symbol"), QStringLiteral("globe")}},
    };
    const QString chrome = chromeDesktopEntry();
    if (!chrome.isEmpty()) {
        const bool isChromium = QFileInfo(chrome).fileName().contains(QLatin1String("hromium"));
        entries.append(QVariantMap{{QStringLiteral("id"), QStringLiteral("chrome")},
                                   {QStringLiteral("title"), isChromium ? QStringLiteral("Chromium")
                                                                         : QStringLiteral("Google Chrome")},
                                   {QStringLiteral("symbol"), QStringLiteral("globe")}});
    }
    return entries;
}

QString StudioWorkspace::providerLabel() const
{
    return StudioRules::providerShortLabel(m_browser ? m_browser->selectedModelProvider() : TorvaneModelProvider());
}

QString StudioWorkspace::providerSymbol() const
{
    return StudioRules::providerSymbol(m_browser ? m_browser->selectedModelProvider() : TorvaneModelProvider());
}

QVariantList StudioWorkspace::providerEntries() const
{
    const TorvaneModelProvider current = m_browser ? m_browser->selectedModelProvider() : TorvaneModelProvider();
    QVariantList entries;
    for (const TorvaneModelProvider &provider : TorvaneModelProvider::allCases()) {
        entries.append(QVariantMap{{QStringLiteral("id"), provider.raw()},
                                   {QStringLiteral("title"), StudioRules::providerMenuTitle(provider)},
                                   {QStringLiteral("symbol"), StudioRules::providerSymbol(provider)},
                                   {QStringLiteral("chosen"), provider == current}});
    }
    return entries;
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
    if (!m_browser || !TorvaneTheme::fromId(themeID))
        return;
    m_browser->updateDesktopPreferences([themeID](DesktopAccountPreferences &p) { p.interfaceStyle = themeID; });
}

void StudioWorkspace::chooseProvider(const QString &providerID)
{
    if (!m_browser)
        return;
    if (const auto provider = TorvaneModelProvider::fromRaw(providerID))
        m_browser->selectModelProvider(*provider);
}

void StudioWorkspace::openModelSettings()
{
    if (!m_browser)
        return;
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(ProductConfig::publicWebsiteHost());
    url.setPath(QStringLiteral("/workspace"));
    url.setQuery(QStringLiteral("settings=models"));
    m_browser->load(url);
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
    if (m_handOffError == error)
        return;
    m_handOffError = error;
    Q_EMIT handOffErrorChanged();
}

void StudioWorkspace::openIn(const QString &entryID)
{
    if (!m_browser)
        return;
    const QUrl address = StudioRules::handOffAddress(m_browser->currentURLString(), m_browser->activeRoute());
    const QString title = StudioRules::handOffTitle(m_browser->title(), address);
    setHandOffError({});
    if (entryID == QLatin1String("inApp")) {
        if (m_browser->activeRoute().kind() == TorvaneRoute::BrowserWorkspace && m_browser->selectedBrowserSession())
            m_browser->loadCurrentBrowserTab(address, title);
        else
            m_browser->openInAppBrowserTab(address, title);
        return;
    }
    if (entryID == QLatin1String("default")) {
        qCInfo(TorvaneLog::browser()).noquote() << QStringLiteral("Default browser handoff host=%1").arg(address.host());
        if (!m_browser->launcher() || !m_browser->launcher()->openUrl(address))
            setHandOffError(QStringLiteral("The default browser could not open %1.").arg(title));
        return;
    }
    if (entryID == QLatin1String("chrome")) {
        const QString entry = chromeDesktopEntry();
        const QStringList command = execCommandLine(execLineOf(entry), address);
        const QString name = entry.contains(QLatin1String("hromium")) ? QStringLiteral("Chromium")
                                                                       : QStringLiteral("Google Chrome");
        qCInfo(TorvaneLog::browser()).noquote() << QStringLiteral("Chrome handoff host=%1").arg(address.host());
        if (command.isEmpty() || !m_programStarter(command.first(), command.mid(1)))
            setHandOffError(QStringLiteral("%1 could not open %2.").arg(name, title));
    }
}

void StudioWorkspace::setApplicationDirectories(const QStringList &directories)
{
    m_applicationDirectories = directories;
    Q_EMIT changed();
}

void StudioWorkspace::setProgramStarter(ProgramStarter starter)
{
    m_programStarter = std::move(starter);
}

QString StudioWorkspace::chromeDesktopEntry() const
{
    for (const char *name : chromeEntries) {
        for (const QString &directory : m_applicationDirectories) {
            const QString path = QDir(directory).filePath(QLatin1String(name));
            if (!QFileInfo::exists(path))
                continue;
            const QStringList command = execCommandLine(execLineOf(path), QUrl(QStringLiteral("https://example.com")));
            if (command.isEmpty())
                continue;
            const QString program = command.first();
            const bool runnable = QFileInfo(program).isAbsolute() ? QFileInfo(program).isExecutable()
                                                                  : !QStandardPaths::findExecutable(program).isEmpty();
            if (runnable)
                return path;
        }
    }
    return {};
}

QStringList StudioWorkspace::execCommandLine(const QString &execLine, const QUrl &address)
{
    // Split by the desktop entry quoting rules: double quotes group, and inside them a
    // backslash escapes the next character.
    QStringList tokens;
    QString current;
    bool inQuotes = false;
    bool hasToken = false;
    for (qsizetype i = 0; i < execLine.size(); ++i) {
        const QChar c = execLine.at(i);
        if (inQuotes) {
            if (c == QLatin1Char('\\') && i + 1 < execLine.size()) {
                current += execLine.at(++i);
            } else if (c == QLatin1Char('"')) {
                inQuotes = false;
            } else {
                current += c;
            }
        } else if (c == QLatin1Char('"')) {
            inQuotes = true;
            hasToken = true;
        } else if (c.isSpace()) {
            if (hasToken)
                tokens.append(current);
            current.clear();
            hasToken = false;
        } else {
            current += c;
            hasToken = true;
        }
    }
    if (inQuotes)
        return {};
    if (hasToken)
        tokens.append(current);
    // The program comes first; a line that starts with a field code names none.
    if (tokens.isEmpty() || tokens.first().startsWith(QLatin1Char('%')))
        return {};

    const QString url = address.toString(QUrl::FullyEncoded);
    QStringList command;
    bool placed = false;
    for (const QString &token : tokens) {
        if (token == QLatin1String("%u") || token == QLatin1String("%U") || token == QLatin1String("%f")
            || token == QLatin1String("%F")) {
            if (!placed)
                command.append(url);
            placed = true;
            continue;
        }
        // Other field codes (%i, %c, %k, ...) carry nothing we pass on; "%%" is a percent sign.
        QString expanded;
        for (qsizetype i = 0; i < token.size(); ++i) {
            if (token.at(i) == QLatin1Char('%') && i + 1 < token.size()) {
                if (token.at(i + 1) == QLatin1Char('%'))
                    expanded += QLatin1Char('%');
                ++i;
            } else {
                expanded += token.at(i);
            }
        }
        if (!expanded.isEmpty())
            command.append(expanded);
    }
    if (command.isEmpty())
        return {};
    if (!placed)
        command.append(url);
    return command;
}
