/*
 * Holds the decisions behind the Studio window as free functions: widths and visibility, sidebar
 * filtering, account texts, header signals, agent names and the figures of the home dashboard.
 * Each result follows from the arguments, and what outlives a call is constant tables and compiled
 * patterns built on first use. Callers pass in the route, session state, theme or lists and show
 * what comes back; storing a result, as with a newly added agent, is left to them. A few rules
 * build on others here, so a changed width or name rule also moves the inspector's threshold or
 * the agent list.
 */
#include "studio/studiorules.h"

#include "foundation/text.h"
#include "foundation/torvanetheme.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

#include <cmath>
#include <limits>

namespace StudioRules {

// ---- Frame ---------------------------------------------------------------------------------

int sidebarWidth(bool flatChrome, double windowWidth)
{
    // The step is strict: 1339 gives the narrow pair and 1340 the wide one. shouldShowInspector
    // subtracts this width, so a change here moves the point at which the inspector appears.
    if (windowWidth < 1340)
        return flatChrome ? 224 : 232;
    return flatChrome ? 238 : 246;
}

int inspectorWidth(bool flatChrome, double windowWidth)
{
    if (windowWidth < 1420)
        return 326;
    return flatChrome ? 344 : 350;
}

// Cheap refusals come first, then the room left for the content is measured. The inspector shows
// only on the agent and browser routes, and never while messaging is presented.
bool shouldShowInspector(bool inspectorSetting, const TorvaneRoute &route, bool messagingPresented, bool sidebarVisible,
                         bool flatChrome, double windowWidth)
{
    if (!inspectorSetting)
        return false;
    if (route.kind() != TorvaneRoute::Agent && route.kind() != TorvaneRoute::BrowserWorkspace)
        return false;
    if (messagingPresented)
        return false;
    // A width that is not a number leaves no room to keep for the content.
    if (!std::isfinite(windowWidth))
        return false;
    // The added 1 here and in the sum below reserves one unit beside each panel. With the sidebar
    // and without flat chrome, a window of 1180 leaves 1180 - (233 + 326 + 1) = 620 and just
    // passes; without the sidebar 947 is enough.
    const double sidebar = sidebarVisible ? sidebarWidth(flatChrome, windowWidth) + 1 : 0;
    const double inspector = inspectorWidth(flatChrome, windowWidth);
    return windowWidth - (sidebar + inspector + 1) >= 620;
}

// The two themes that take fixed greys in studioSelected and studioBlue instead of an accent
// colour.
static bool isGreyStudio(const TorvaneTheme &theme)
{
    return theme.value() == TorvaneTheme::PorcelainAir || theme.value() == TorvaneTheme::QuietAperture;
}

QColor studioSelected(const TorvaneTheme &theme)
{
    if (isGreyStudio(theme))
        return QColor::fromRgbF(0.945f, 0.945f, 0.945f);
    // The palette's accent is copied before its alpha is lowered, so the theme's own colour stays
    // as it was and the tint lets the row's background show through.
    QColor accent(theme.palette().accent);
    accent.setAlphaF(0.075f);
    return accent;
}

QColor studioBlue(const TorvaneTheme &theme)
{
    if (isGreyStudio(theme))
        return QColor::fromRgbF(0.315f, 0.315f, 0.315f);
    return TorvaneBrand::indigo();
}

// ---- Sidebar -------------------------------------------------------------------------------

const QList<SidebarItem> &sidebarItems()
{
    // Built once, on the first call, and returned by reference afterwards. The order here is the
    // order in which visibleItems returns the entries, with or without a search.
    static const QList<SidebarItem> items{
        {QStringLiteral("Home"), QStringLiteral("At a glance"), QStringLiteral("house"), TorvaneRoute::home()},
        {QStringLiteral("Agent"), QStringLiteral("Chats"), QStringLiteral("message"), TorvaneRoute::agent()},
        {QStringLiteral("Messaging"), QStringLiteral("iMessage agent"), QStringLiteral("bubble.left.and.bubble.right"),
         TorvaneRoute::messaging()},
        {QStringLiteral("Connectors"), QStringLiteral("Access"),
         QStringLiteral("point.3.connected.trianglepath.dotted"), TorvaneRoute::connectors()},
        {QStringLiteral("Skills"), QStringLiteral("Reusable playbooks"), QStringLiteral("wand.and.stars"),
         TorvaneRoute::skills()},
        {QStringLiteral("Browser"), QStringLiteral("Context"), QStringLiteral("safari"),
         TorvaneRoute::browserWorkspace()},
        {QStringLiteral("Voice"), QStringLiteral("Calls"), QStringLiteral("phone"), TorvaneRoute::voice()},
        {QStringLiteral("Billing"), QStringLiteral("Plans"), QStringLiteral("creditcard"), TorvaneRoute::pricing()},
        {QStringLiteral("Support"), QStringLiteral("Help"), QStringLiteral("questionmark.circle"),
         TorvaneRoute::support()},
    };
    return items;
}

// The one normal form for searches: both filters compare it with lower-cased text. Text of nothing
// but blanks becomes empty, which they take as no search at all.
QString searchQuery(const QString &searchText)
{
    return Text::trimmed(searchText).toLower();
}

QList<SidebarItem> visibleItems(const QString &searchText)
{
    const QString query = searchQuery(searchText);
    if (query.isEmpty())
        return sidebarItems();
    QList<SidebarItem> visible;
    // Either text is enough for a match, so "help" finds Support through its subtitle. Matching is
    // by substring, not by whole word.
    for (const SidebarItem &item : sidebarItems()) {
        if (item.title.toLower().contains(query) || item.subtitle.toLower().contains(query))
            visible.append(item);
    }
    return visible;
}

QList<DesktopConversationThread> visibleThreads(const QList<DesktopConversationThread> &threads,
                                                const QString &searchText)
{
    const QString query = searchQuery(searchText);
    if (query.isEmpty())
        return threads;
    QList<DesktopConversationThread> visible;
    // Matches the raw preview, before plainPreviewText strips it, so a query can also hit Markdown
    // or a link target that the row does not show.
    for (const DesktopConversationThread &thread : threads) {
        if (thread.title.toLower().contains(query) || thread.preview.toLower().contains(query))
            visible.append(thread);
    }
    return visible;
}

QString historyLabel(const QString &searchText)
{
    return searchText.isEmpty() ? QStringLiteral("Recent chats") : QStringLiteral("Chat results");
}

QString plainPreviewText(const QString &markdown)
{
    // The preview is the first answer's own Markdown: the row shows it as one line of words,
    // so block markers, emphasis, code ticks and link targets go and line breaks become spaces.
    static const QRegularExpression fence(QStringLiteral("^\\s*(```|~~~)"));
    // The outer group repeats, so nested markers go in one match: "> - [x] Ship" becomes "Ship".
    // The task box stands before the plain bullet among the alternatives; the other way round, "-
    // " would match first and leave "[x]" in the text.
    static const QRegularExpression blockMarker(
        QStringLiteral("^\\s*(?:#{1,6}\\s+|>\\s?|[-*+]\\s+\\[[ xX]\\]\\s+|[-*+]\\s+|\\d{1,9}[.)]\\s+)+"));
    static const QRegularExpression rule(QStringLiteral("^\\s*([-*_])(\\s*\\1){2,}\\s*$"));
    static const QRegularExpression image(QStringLiteral("!\\[([^\\]]*)\\]\\([^)]*\\)"));
    static const QRegularExpression link(QStringLiteral("\\[([^\\]]*)\\]\\([^)]*\\)"));
    // Underscores go only at the edge of a word: "_note_" becomes "note", while "snake_case" keeps
    // its underscore. Asterisks and backticks go wherever they stand.
    static const QRegularExpression emphasis(QStringLiteral("\\*{1,3}|~~|`+|(?<![\\w])_{1,3}|_{1,3}(?![\\w])"));
    static const QRegularExpression spaces(QStringLiteral("\\s+"));

    QStringList words;
    for (QString line : markdown.split(QLatin1Char('\n'))) {
        // Tested on the untouched line, since the later steps would spoil the evidence: "- - -"
        // would lose two bullets and leave a stray "-". A fence line is dropped whole, with any
        // language name on it, but the code between two fences stays and is cleaned like other
        // text.
        if (fence.match(line).hasMatch() || rule.match(line).hasMatch())
            continue;
        line.remove(blockMarker);
        // Images go before links. The link pattern also fits the tail of an image, so in the other
        // order "![logo](a.png)" would end as "!logo".
        line.replace(image, QStringLiteral("\\1"));
        line.replace(link, QStringLiteral("\\1"));
        line.remove(emphasis);
        line = line.trimmed();
        // Blank lines, and lines that held nothing but markers, add no word; otherwise each would
        // bring an extra space to the join.
        if (!line.isEmpty())
            words.append(line);
    }
    // Tabs and runs of blanks inside a line are still there after trimming, so they are folded
    // once over the joined text.
    return words.join(QLatin1Char(' ')).replace(spaces, QStringLiteral(" "));
}

QString threadPreviewLine(const DesktopConversationThread &thread)
{
    // This exact wording counts as no preview, and the row gets an empty line. The comparison is
    // case-sensitive and covers the whole text, so a change to the wording elsewhere must be made
    // here too.
    if (thread.preview == QLatin1String("Start a fresh conversation"))
        return {};
    return plainPreviewText(thread.preview);
}

QString threadCountText(const DesktopConversationThread &thread)
{
    // Zero and negative counts give an empty text rather than "0".
    return thread.messageCount >= 1 ? QString::number(thread.messageCount) : QString();
}

QString statusDotTooltip(const WorkspaceSessionState &state)
{
    // No default label, so a compiler that checks switches over enums can point out a state added
    // later. Checking leaves the switch and shares the last return.
    switch (state.kind()) {
    case WorkspaceSessionState::Authenticated:
        return state.identity().detail();
    case WorkspaceSessionState::Unavailable:
        return state.message();
    case WorkspaceSessionState::SignedOut:
        return QStringLiteral("Sign in required");
    case WorkspaceSessionState::Checking:
        break;
    }
    return QStringLiteral("Connecting");
}

QString footerName(const WorkspaceSessionState &state)
{
    switch (state.kind()) {
    case WorkspaceSessionState::Authenticated:
        return state.identity().displayName();
    case WorkspaceSessionState::Unavailable:
        return QStringLiteral("Account unavailable");
    case WorkspaceSessionState::SignedOut:
        return QStringLiteral("Guest");
    case WorkspaceSessionState::Checking:
        break;
    }
    return QStringLiteral("Checking account");
}

QString footerDetail(const WorkspaceSessionState &state)
{
    // Gives the same texts as statusDotTooltip for each state; changing one alone would make the
    // footer and the dot disagree.
    switch (state.kind()) {
    case WorkspaceSessionState::Authenticated:
        return state.identity().detail();
    case WorkspaceSessionState::Unavailable:
        return state.message();
    case WorkspaceSessionState::SignedOut:
        return QStringLiteral("Sign in required");
    case WorkspaceSessionState::Checking:
        break;
    }
    return QStringLiteral("Connecting");
}

QString footerInitials(const WorkspaceSessionState &state)
{
    // The identity is read only once the session is authenticated; the other three states share
    // the fixed letters.
    return state.isAuthenticated() ? state.identity().initials() : QStringLiteral("TO");
}

// Builds the menu from top to bottom for the session state. Text and separator entries carry no id
// and are disabled; an action's id is what the caller has to tell entries apart by, so ids must
// stay the same when titles are reworded.
QList<AccountMenuEntry> accountMenu(const WorkspaceSessionState &state, bool accountActionInFlight)
{
    using E = AccountMenuEntry;
    const auto text = [](const QString &title) { return E{E::Text, title, {}, false, false}; };
    const auto separator = [] { return E{E::Separator, {}, {}, false, false}; };
    const auto action = [](const QString &title, const QString &id, bool enabled = true, bool destructive = false) {
        return E{E::Action, title, id, enabled, destructive};
    };
    switch (state.kind()) {
    case WorkspaceSessionState::Authenticated:
        // While an account action is running, switching and signing out are disabled so that a
        // second one can't be started from here; the settings stay open to use. Only Sign Out
        // carries the destructive mark.
        return {text(state.identity().displayName()),
                text(state.identity().detail()),
                separator(),
                action(QStringLiteral("Account Settings"), QStringLiteral("settings")),
                action(QStringLiteral("Switch Account"), QStringLiteral("switchAccount"), !accountActionInFlight),
                separator(),
                action(QStringLiteral("Sign Out"), QStringLiteral("signOut"), !accountActionInFlight, true)};
    case WorkspaceSessionState::Unavailable:
        return {action(QStringLiteral("Try Again"), QStringLiteral("retry")),
                action(QStringLiteral("Settings"), QStringLiteral("settings"))};
    case WorkspaceSessionState::SignedOut:
        return {action(QStringLiteral("Sign In"), QStringLiteral("signIn")),
                action(QStringLiteral("Create Account"), QStringLiteral("createAccount")), separator(),
                action(QStringLiteral("Settings"), QStringLiteral("settings"))};
    case WorkspaceSessionState::Checking:
        break;
    }
    return {text(QStringLiteral("Checking account…"))};
}

// ---- Header --------------------------------------------------------------------------------

DesktopSurfaceSignal::Value surfaceSignal(const TorvaneRoute &route, bool packWorkspaceActive,
                                          DesktopSurfaceSignal::Value voiceSignal,
                                          DesktopSurfaceSignal::Value messagingSignal,
                                          const WorkspaceSessionState &state)
{
    // An open pack workspace wins over the route, so neither the voice or messaging signal nor a
    // missing sign-in shows through it.
    if (packWorkspaceActive)
        return DesktopSurfaceSignal::Focused;
    switch (route.kind()) {
    case TorvaneRoute::Voice:
        return voiceSignal;
    case TorvaneRoute::Messaging:
        return messagingSignal;
    case TorvaneRoute::Agent:
        // Only the agent route turns the session into a signal. Routes without a case of their own
        // report Ready even when signed out.
        switch (state.kind()) {
        case WorkspaceSessionState::Authenticated:
            return DesktopSurfaceSignal::Ready;
        case WorkspaceSessionState::Unavailable:
            return DesktopSurfaceSignal::Offline;
        case WorkspaceSessionState::Checking:
            return DesktopSurfaceSignal::Connecting;
        case WorkspaceSessionState::SignedOut:
            return DesktopSurfaceSignal::SignInRequired;
        }
        break;
    default:
        break;
    }
    return DesktopSurfaceSignal::Ready;
}

QString signalLabel(DesktopSurfaceSignal::Value signal)
{
    // The listed values all return; the line after the switch covers a number outside the enum,
    // which C++ allows such a variable to hold.
    switch (signal) {
    case DesktopSurfaceSignal::Connecting:
        return QStringLiteral("CONNECTING");
    case DesktopSurfaceSignal::Ready:
        return QStringLiteral("READY");
    case DesktopSurfaceSignal::Live:
        return QStringLiteral("LIVE");
    case DesktopSurfaceSignal::Focused:
        return QStringLiteral("FOCUSED");
    case DesktopSurfaceSignal::Paused:
        return QStringLiteral("PAUSED");
    case DesktopSurfaceSignal::SignInRequired:
        return QStringLiteral("SIGN IN");
    case DesktopSurfaceSignal::SetupRequired:
        return QStringLiteral("SETUP");
    case DesktopSurfaceSignal::Offline:
        return QStringLiteral("OFFLINE");
    }
    return QStringLiteral("READY");
}

QString signalTone(DesktopSurfaceSignal::Value signal)
{
    switch (signal) {
    case DesktopSurfaceSignal::Live:
        return QStringLiteral("green");
    case DesktopSurfaceSignal::Focused:
        return QStringLiteral("blue");
    case DesktopSurfaceSignal::Paused:
    case DesktopSurfaceSignal::SetupRequired:
        return QStringLiteral("accent");
    case DesktopSurfaceSignal::Offline:
        return QStringLiteral("red");
    // Connecting, Ready and SignInRequired end here and stay muted, so colour is kept for live,
    // focused, halted and offline surfaces.
    default:
        break;
    }
    return QStringLiteral("muted");
}

bool showsModelPicker(const TorvaneRoute &route, bool packWorkspaceActive)
{
    // The flag counts on its own, so the picker shows in an active pack workspace whatever kind
    // the route has.
    return route.kind() == TorvaneRoute::Agent || packWorkspaceActive;
}

bool showsPageControls(const TorvaneRoute &route)
{
    switch (route.kind()) {
    case TorvaneRoute::Agent:
    case TorvaneRoute::BrowserWorkspace:
    case TorvaneRoute::Voice:
    case TorvaneRoute::PackWorkspace:
        return true;
    default:
        return false;
    }
}

bool showsInspectorToggle(const TorvaneRoute &route)
{
    return route.kind() == TorvaneRoute::Agent || route.kind() == TorvaneRoute::BrowserWorkspace;
}

QUrl handOffAddress(const QString &currentAddress, const TorvaneRoute &route)
{
    // Strict parsing makes a malformed address invalid instead of repairing it. Such text, other
    // schemes such as file or about, and an address without a host all fall back to the route's
    // own URL.
    const QUrl url(currentAddress, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (url.isValid() && (scheme == QLatin1String("https") || scheme == QLatin1String("http")) && !url.host().isEmpty())
        return url;
    return route.url();
}

QString handOffTitle(const QString &pageTitle, const QUrl &address)
{
    const QString title = Text::trimmed(pageTitle);
    if (!title.isEmpty())
        return title;
    QString host = address.host();
    if (host.startsWith(QLatin1String("www.")))
        host = host.mid(4);
    return host.isEmpty() ? QStringLiteral("Kov AI") : host;
}

// ---- Model picker and inspector ------------------------------------------------------------

QString providerSymbol(TorvaneModelProvider provider)
{
    return provider.symbol();
}

QString providerShortLabel(TorvaneModelProvider provider)
{
    return provider.title();
}

QString inspectorModelValue(const TorvaneRoute &route, TorvaneModelProvider provider)
{
    // The voice route shows this fixed label whatever provider is passed in.
    if (route.kind() == TorvaneRoute::Voice)
        return QStringLiteral("Realtime 2.1");
    return providerShortLabel(provider);
}

QString inspectorConnectorsValue(const WorkspaceSessionState &state)
{
    // Authenticated says only that setup can be checked: no connector is looked at here. SignedOut
    // shares the last return.
    switch (state.kind()) {
    case WorkspaceSessionState::Authenticated:
        return QStringLiteral("Check setup");
    case WorkspaceSessionState::Unavailable:
        return QStringLiteral("Unavailable");
    case WorkspaceSessionState::Checking:
        return QStringLiteral("Checking");
    case WorkspaceSessionState::SignedOut:
        break;
    }
    return QStringLiteral("Sign in to check");
}

// ---- Agent team ----------------------------------------------------------------------------

const QStringList &defaultAgents()
{
    static const QStringList names{QStringLiteral("Architect"),   QStringLiteral("Ads"), QStringLiteral("Developer"),
                                   QStringLiteral("Integration"), QStringLiteral("SEO"), QStringLiteral("Testing")};
    return names;
}

QStringList customAgents(const QString &stored)
{
    // One name per line. Skipping empty parts makes an empty setting give an empty list instead of
    // one blank agent, and lets stray line breaks pass.
    return stored.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList agentTitles(const QString &storedCustom, const std::optional<QStringList> &packHelperNames)
{
    // A pack's names replace the whole list, in the pack's order and with repeats kept. An empty
    // list from a pack also counts: only a missing value brings in the defaults and stored names.
    if (packHelperNames)
        return *packHelperNames;
    QStringList titles;
    QSet<QString> seen;
    for (const QString &name : defaultAgents() + customAgents(storedCustom)) {
        // Names are compared in lower case and the first spelling wins. Defaults come first, so a
        // stored "seo" is dropped in favour of the built-in "SEO".
        const QString key = name.toLower();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        titles.append(name);
    }
    return titles;
}

// Makes a code of up to three graphemes: the initials of the first three words, or the start of a
// single word. "Ad Copy Review Desk" gives "ACR" and "Architect" gives "ARC"; a name without
// letters or numbers gives an empty code.
QString agentDisplayCode(const QString &name)
{
    // Words are runs of letters and numbers; a grapheme counts as such by its first code point,
    // so a letter with combining marks or an emoji sequence is never cut in half.
    QList<QStringList> words;
    QStringList current;
    for (const QString &grapheme : Text::graphemes(name)) {
        const char32_t first = grapheme.toUcs4().value(0);
        if (QChar::isLetterOrNumber(first)) {
            current.append(grapheme);
        } else if (!current.isEmpty()) {
            // A separator closes a word only if one has begun, so leading or doubled separators
            // make no empty word. That is what lets first() be called below without a check.
            words.append(current);
            current.clear();
        }
    }
    // A name that ends in a letter or number has no separator to close its last word, so it is
    // added here.
    if (!current.isEmpty())
        words.append(current);
    QString code;
    if (words.size() >= 2) {
        for (qsizetype i = 0; i < qMin<qsizetype>(3, words.size()); ++i)
            code += words.at(i).first();
    } else if (words.size() == 1) {
        code = words.first().mid(0, 3).join(QString());
    }
    return code.toUpper();
}

// Three results: a blank draft is not accepted; a name already listed is accepted with
// newStoredCustom unset; a new name also carries the full text to store. Nothing is written here,
// so the caller must save that text itself.
AddAgentOutcome addAgent(const QString &draft, const QStringList &currentTitles, const QString &storedCustom)
{
    AddAgentOutcome outcome;
    const QString name = Text::trimmed(draft);
    if (name.isEmpty())
        return outcome;
    outcome.accepted = true;
    outcome.name = name;
    // The comparison ignores case, as in agentTitles, so a draft "seo" beside "SEO" selects an
    // agent and stores nothing new.
    for (const QString &title : currentTitles) {
        if (title.compare(name, Qt::CaseInsensitive) == 0)
            return outcome;
    }
    // The stored text is split and joined again, which also drops empty lines left in it.
    outcome.newStoredCustom = (customAgents(storedCustom) << name).join(QLatin1Char('\n'));
    return outcome;
}

// ---- Home dashboard ------------------------------------------------------------------------

QString greeting(int hour, const WorkspaceSessionState &state)
{
    QString text;
    // Both ends are included: 5 to 11 is morning and 12 to 17 afternoon. The rest, 18 to 23 and 0
    // to 4, falls to evening, as would a number that is no hour.
    if (hour >= 5 && hour <= 11)
        text = QStringLiteral("Good morning");
    else if (hour >= 12 && hour <= 17)
        text = QStringLiteral("Good afternoon");
    else
        text = QStringLiteral("Good evening");
    // Only the first word of the display name is used. A blank name yields no words, and the
    // greeting then ends without a comma.
    if (state.isAuthenticated()) {
        const QStringList words = Text::words(state.identity().displayName());
        if (!words.isEmpty())
            text += QStringLiteral(", ") + words.first();
    }
    return text + QLatin1Char('.');
}

int panelRadius(const TorvaneTheme &theme)
{
    // Each theme is listed and there is no default, so the last line serves only a value outside
    // these cases, with the smallest radius.
    switch (theme.value()) {
    case TorvaneTheme::WashiStudio:
    case TorvaneTheme::WashiEmber:
    case TorvaneTheme::TeaHouseSand:
        return 4;
    case TorvaneTheme::PorcelainAir:
        return 8;
    case TorvaneTheme::QuietAperture:
        return 6;
    case TorvaneTheme::UnifiedWorkspace:
    case TorvaneTheme::Glass:
    case TorvaneTheme::DoviMonochrome:
        return 10;
    }
    return 4;
}

double progressFraction(double progress)
{
    // NaN must be caught before the clamp: its comparisons are all false, so it would pass through
    // unchanged. Infinities need no such test and end at 0 or 1.
    if (std::isnan(progress))
        return 0;
    return std::clamp(progress, 0.0, 1.0);
}

QString progressPercentText(double progress)
{
    // Truncated, not rounded, so 0.999 shows 99% and 100% waits until the work is done. The value
    // isn't clamped as in progressFraction: 1.5 gives "150%".
    const double percent = std::trunc(progress * 100);
    // Converting a double that doesn't fit an int is undefined behaviour, so NaN, infinities and
    // values out of range get a dash before the cast is reached.
    if (!std::isfinite(percent) || percent > double(std::numeric_limits<int>::max())
        || percent < double(std::numeric_limits<int>::min()))
        return QStringLiteral("—");
    return QString::number(int(percent)) + QLatin1Char('%');
}

QList<HomeMetric> statusMetrics(const QList<RequestItem> &requests, const QList<ApprovalItem> &approvals,
                                int connectedCount)
{
    QList<HomeMetric> metrics;
    // An empty list leaves its metric out altogether, while a list whose requests are all complete
    // still shows "0". Approvals follow the same rule; connected tools are shown in every case, so
    // the result is never empty.
    if (!requests.isEmpty()) {
        const auto open = std::count_if(requests.cbegin(), requests.cend(),
                                        [](const RequestItem &r) { return r.status != RequestStatus::Complete; });
        metrics.append({QString::number(open), QStringLiteral("Active requests"), QStringLiteral("tray.full")});
    }
    if (!approvals.isEmpty()) {
        const auto waiting = std::count_if(approvals.cbegin(), approvals.cend(),
                                           [](const ApprovalItem &a) { return a.state == ApprovalState::Waiting; });
        metrics.append(
            {QString::number(waiting), QStringLiteral("Approvals waiting"), QStringLiteral("checkmark.seal")});
    }
    metrics.append({QString::number(connectedCount), QStringLiteral("Connected tools"),
                    QStringLiteral("point.3.connected.trianglepath.dotted")});
    return metrics;
}

std::optional<RequestItem> activeRequest(const QList<RequestItem> &requests)
{
    // The first open request in list order is taken, with no look at dates or progress, so the
    // caller's order decides. The result is a copy and doesn't depend on the list afterwards.
    for (const RequestItem &request : requests) {
        if (request.status != RequestStatus::Complete)
            return request;
    }
    return std::nullopt;
}

QString continuePrompt(const RequestItem &request)
{
    // Title and summary are joined in as they stand. With plain joining rather than numbered
    // placeholders, a "%1" inside a title stays ordinary text.
    return QStringLiteral("Continue the open request titled \"") + request.title
        + QStringLiteral("\". Current summary: ") + request.summary;
}

QString activityToneSymbol(AccentTone tone)
{
    switch (tone.value()) {
    case AccentTone::Green:
        return QStringLiteral("checkmark.circle");
    case AccentTone::Clay:
        return QStringLiteral("point.3.connected.trianglepath.dotted");
    case AccentTone::Gold:
        return QStringLiteral("checkmark.seal");
    // Tones without a symbol of their own get the plain circle.
    default:
        break;
    }
    return QStringLiteral("circle");
}

int visibleActivityCount(int count)
{
    // qBound takes the minimum, the value and the maximum in that order: 7 gives 5, 3 stays 3 and
    // a negative count gives 0.
    return qBound(0, count, 5);
}

} // namespace StudioRules
