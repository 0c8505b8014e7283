/*
 * Maps the section, route, conversation history, window width and press state to the plain values
 * two surfaces display. The functions read their arguments and constants and keep no changing
 * state, so they can be called in any order. Where both a section or tools flag and a route are
 * given, the section or flag is tested first and the route decides what is left. The tools pages
 * rest on two constant tables, which supply both the visible rows and the way back from a chosen
 * row to its Tool value.
 */
#include "surfaces/surfacerules.h"

#include "foundation/rawenum.h"
#include "foundation/torvanetheme.h"

#include <QRegularExpression>
#include <QVariantMap>

namespace SurfaceRules {

int monochromeSidebarWidth(double windowWidth)
{
    // The limit belongs to the wide side: 999 gives 208, 1000 gives 236.
    return windowWidth < 1000 ? 208 : 236;
}

std::optional<QString> activeThreadTitle(const DesktopConversationHistory &history)
{
    for (const DesktopConversationThread &thread : history.threads) {
        if (thread.id == history.activeThreadID)
            return thread.title;
    }
    return std::nullopt;
}

QString monochromeTitle(const QString &section, const TorvaneRoute &route, const DesktopConversationHistory &history)
{
    // Other sections are their own title, whatever the route is.
    if (section != Section::Workspace)
        return section;
    switch (route.kind()) {
    case TorvaneRoute::Home:
        return QStringLiteral("Today");
    case TorvaneRoute::Agent:
        // The fallback covers only the case where no thread matches; an open thread with an empty
        // title gives an empty header.
        return activeThreadTitle(history).value_or(QStringLiteral("New task"));
    case TorvaneRoute::Messaging:
        return QStringLiteral("Messaging");
    case TorvaneRoute::AgentPacks:
    case TorvaneRoute::PackWorkspace:
        return QStringLiteral("Your agents & workspaces");
    case TorvaneRoute::Connectors:
        return QStringLiteral("Connected apps");
    case TorvaneRoute::Skills:
        return QStringLiteral("Skills");
    case TorvaneRoute::BrowserWorkspace:
        return QStringLiteral("Browser");
    case TorvaneRoute::Voice:
        return QStringLiteral("Talk with Kov AI");
    case TorvaneRoute::Pricing:
        return QStringLiteral("Billing");
    case TorvaneRoute::Support:
        return QStringLiteral("Support");
    }
    // The switch has no default, so a route kind without a case ends here with an empty title.
    return QString();
}

QList<DesktopConversationThread> filterThreads(const QList<DesktopConversationThread> &threads, const QString &search)
{
    // The loop would keep every thread for an empty search anyway; this skips the work. The search
    // is not trimmed, so a single space matches only threads that contain a space.
    if (search.isEmpty())
        return threads;
    QList<DesktopConversationThread> result;
    for (const DesktopConversationThread &thread : threads) {
        if (thread.title.contains(search, Qt::CaseInsensitive) || thread.preview.contains(search, Qt::CaseInsensitive))
            result.append(thread);
    }
    return result;
}

HistoryBlock todayHistoryBlock(const DesktopConversationHistory &history)
{
    // Loading counts only while there is nothing to show, so a reload with threads present keeps
    // them on screen. The error test comes before the thread test, so a failed reload replaces the
    // list with the error.
    if (history.loading && history.threads.isEmpty())
        return HistoryBlock::Loading;
    if (history.error)
        return HistoryBlock::Error;
    if (!history.threads.isEmpty())
        return HistoryBlock::Threads;
    return HistoryBlock::Empty;
}

bool tasksShowsPlaceholder(int matchingCount, const DesktopConversationHistory &history)
{
    return matchingCount == 0 && !history.loading && !history.error;
}

MonochromeArea monochromeArea(const QString &section, const TorvaneRoute &route, bool showsNotes, double windowWidth)
{
    // The named sections are settled before the route is looked at. "Workspace", and any text not
    // listed, falls through to the route tests.
    if (section == Section::Today)
        return MonochromeArea::Today;
    if (section == Section::Tasks)
        return MonochromeArea::Tasks;
    if (section == Section::Approvals)
        return MonochromeArea::Approvals;
    if (section == Section::Library)
        return MonochromeArea::Library;
    if (section == Section::Tools)
        return MonochromeArea::Tools;
    if (section == Section::Notes)
        return MonochromeArea::Notes;
    // This split has no width condition, unlike the browser one below.
    if (route.kind() == TorvaneRoute::Voice && showsNotes)
        return MonochromeArea::NotesBesideRoute;
    // The limit is inclusive: at 1200 the task pane shows, at 1199 the route has the area to
    // itself.
    if (route.kind() == TorvaneRoute::BrowserWorkspace && windowWidth >= SplitMinimumWidth)
        return MonochromeArea::TaskPaneBesideRoute;
    return MonochromeArea::Route;
}

QString todayDateLine(const QDate &date, const QLocale &locale)
{
    // QLocale has no date skeletons: take the long format and drop the year with the
    // separator before it ("dddd, MMMM d, yyyy" gives "dddd, MMMM d").
    static const QRegularExpression year(QStringLiteral("[\\s,./-]*y+(?:\\s*\u0433\\.|\u5e74)?"));
    // Removing a leading year leaves its separator at the start: "yyyy. MMMM d." becomes ". MMMM
    // d." and then "MMMM d.". The trailing set leaves out the full stop, because there it can
    // belong to the day number.
    static const QRegularExpression edges(QStringLiteral("^[\\s,./-]+|[\\s,/-]+$"));
    QString format = locale.dateFormat(QLocale::LongFormat);
    format.remove(year);
    format.remove(edges);
    // Upper-casing comes last, on the finished text; done on the format it would change the
    // pattern letters themselves.
    return locale.toString(date, format).toUpper();
}

bool canContinue(const QString &prompt)
{
    // Trimming serves the test alone, so a prompt of spaces or line breaks counts as empty.
    return !prompt.trimmed().isEmpty();
}

bool canSaveNote(const QString &notes)
{
    return !notes.trimmed().isEmpty();
}

bool canUseNoteInTask(const QString &notes)
{
    // Tests the text as it stands, so a single space passes here though canSaveNote refuses it.
    return !notes.isEmpty();
}

QString noteTaskPrompt(const QString &title, const QString &notes)
{
    // Title "Budget" and notes "Check totals" give the request line, "Budget", a blank line and
    // "Check totals". An empty title leaves two blank lines before the notes.
    return QStringLiteral("Help me work through these notes:\n") + title + QStringLiteral("\n\n") + notes;
}

QString savedNoteTitle(const QString &noteTitle)
{
    // Only an empty title is replaced; one made of spaces is kept.
    return noteTitle.isEmpty() ? QStringLiteral("Untitled note") : noteTitle;
}

QString reviewPrioritiesPrompt()
{
    return QStringLiteral(
        "Help me review my priorities using my recent tasks and available sources. Ask me for missing context.");
}

QString draftSomethingPrompt()
{
    return QStringLiteral(
        "Help me draft a document. Ask me what I want to create, who it is for, and which sources to use.");
}

QString approvalReviewPrompt()
{
    // The closing sentence limits the request to showing items, so keep it when the wording
    // changes.
    return QStringLiteral(
        "Show the actual items currently waiting for my approval, with sources and the proposed actions. "
        "Do not approve or execute anything.");
}

QString workflowsPrompt()
{
    return QStringLiteral("List my configured recurring tasks and monitors with their current status and sources. "
                          "Do not create or change any schedules.");
}

QString accountLine(const WorkspaceSessionState &session)
{
    return session.isAuthenticated() ? session.identity().displayName() : QStringLiteral("Your account");
}

UnifiedArea unifiedArea(bool showsTools, const TorvaneRoute &route, double windowWidth)
{
    if (showsTools)
        return UnifiedArea::Tools;
    // Home is settled before the width matters, so the start composer shows in a window of any
    // size.
    if (route.kind() == TorvaneRoute::Home)
        return UnifiedArea::StartComposer;
    if (route.kind() == TorvaneRoute::BrowserWorkspace && windowWidth >= SplitMinimumWidth)
        return UnifiedArea::TaskPaneBesideRoute;
    return UnifiedArea::Route;
}

bool unifiedTasksHighlighted(bool showsTools, const TorvaneRoute &route)
{
    if (showsTools)
        return false;
    const TorvaneRoute::Kind kind = route.kind();
    // The browser counts as part of tasks, in line with unifiedArea, which puts the task pane
    // beside it in wide windows.
    return kind == TorvaneRoute::Home || kind == TorvaneRoute::Agent || kind == TorvaneRoute::BrowserWorkspace;
}

QString unifiedTaskTitle(const DesktopConversationHistory &history)
{
    return activeThreadTitle(history).value_or(QStringLiteral("Kov AI"));
}

QString unifiedApprovalsPrompt()
{
    return QStringLiteral("Show the actual items currently waiting for my approval, with their evidence. "
                          "Do not approve or execute anything.");
}

QString automationsPrompt()
{
    return QStringLiteral("List my configured recurring tasks and monitors with their current status. "
                          "Do not create or change any schedules.");
}

PressStyle pressStyle(const QString &interfaceStyle, bool reduceMotion, bool pressed)
{
    PressStyle style;
    // The whole && chain is the condition of the ?:, so the scale drops to 0.98 only when pressed,
    // in the "glass" style and without reduced motion.
    style.scale = pressed && !reduceMotion && interfaceStyle == QLatin1String("glass") ? 0.98 : 1.0;
    // Dimming does not depend on reduceMotion, so a press still shows when scaling and animation
    // are off.
    style.opacity = pressed ? 0.8 : 1.0;
    style.animationMs = reduceMotion ? 0 : 120;
    return style;
}

namespace {

// One table entry: value is what a choice resolves to, and the four strings are what toolRows
// hands out.
struct ToolRow
{
    Tool value;
    // Handed out as "name". It belongs to its own table: Tool::Connectors is "connected-apps" in
    // one and "connectors" in the other.
    const char *raw;
    const char *title;
    const char *detail;
    const char *symbol;
};

// monochromeTool looks entries up by raw, so the rows can be reordered freely, but each raw must
// stay unique. "voice" means VoiceWithNotes here and plain Voice in the other table.
constexpr ToolRow kMonochromeTools[] = {
    {Tool::AgentPacks, "agents", "Agents & instructions", "Choose a workspace and configure its specialists.",
     "person.2"},
    {Tool::Skills, "skills", "Skills", "Reusable instructions and playbooks.", "wand.and.stars"},
    {Tool::Connectors, "connected-apps", "Connected apps", "Manage connectors and their access.",
     "point.3.connected.trianglepath.dotted"},
    {Tool::Workflows, "workflows", "Workflows", "Review the recurring work configured for your account.",
     "clock.arrow.circlepath"},
    {Tool::VoiceWithNotes, "voice", "Voice & meetings", "Talk with Kov AI using your account\u2019s voice controls.",
     "waveform"},
    {Tool::Messaging, "messaging", "Messaging", "Open your connected messaging workspace.",
     "bubble.left.and.bubble.right"},
    {Tool::Billing, "billing", "Billing", "Your plan and usage.", "creditcard"},
    {Tool::Support, "support", "Support", "Get help with your workspace.", "questionmark.circle"},
};

// The position is the identifier here: unifiedTool(0) is Connectors and unifiedTool(3) is
// Workflows. Moving or inserting a row changes what the indexes after it mean, so rows on display
// must come from this same table.
constexpr ToolRow kUnifiedTools[] = {
    {Tool::Connectors, "connectors", "Connectors", "Connect apps and manage their access.",
     "point.3.connected.trianglepath.dotted"},
    {Tool::AgentPacks, "agents", "Agents & skills", "Specialist agents and reusable instructions.", "person.2"},
    {Tool::Skills, "skills", "Skills", "Browse and manage reusable playbooks.", "wand.and.stars"},
    {Tool::Workflows, "automations", "Automations", "Ask Kov AI to inspect your recurring work.",
     "clock.arrow.circlepath"},
    {Tool::Messaging, "messaging", "Messaging", "Open your messaging workspace.", "bubble.left.and.bubble.right"},
    {Tool::Voice, "voice", "Voice", "Open calls and voice controls.", "mic"},
    {Tool::Billing, "billing", "Billing", "Plans and agent funds.", "creditcard"},
    {Tool::Support, "support", "Support", "Help with your workspace.", "questionmark.circle"},
};

// Taking the array by reference keeps its length, so the loop covers a table of any size without a
// separate count.
template<std::size_t N> QVariantList toolRows(const ToolRow (&table)[N])
{
    QVariantList rows;
    for (const ToolRow &row : table) {
        // The strings are read as UTF-8 because one detail text holds a typographic apostrophe.
        rows.append(QVariantMap{{QStringLiteral("name"), QString::fromUtf8(row.raw)},
                                {QStringLiteral("title"), QString::fromUtf8(row.title)},
                                {QStringLiteral("detail"), QString::fromUtf8(row.detail)},
                                {QStringLiteral("symbol"), QString::fromUtf8(row.symbol)}});
    }
    return rows;
}

} // namespace

QVariantList monochromeToolRows()
{
    return toolRows(kMonochromeTools);
}

QVariantList unifiedToolRows()
{
    return toolRows(kUnifiedTools);
}

std::optional<Tool> monochromeTool(const QString &name)
{
    return RawEnum::fromRaw(kMonochromeTools, name);
}

std::optional<Tool> unifiedTool(int row)
{
    // With eight entries, 0 to 7 are valid; -1 and 8 give none, so an index for "no row" can be
    // passed straight in.
    if (row < 0 || row >= int(std::size(kUnifiedTools)))
        return std::nullopt;
    return kUnifiedTools[row].value;
}

} // namespace SurfaceRules
