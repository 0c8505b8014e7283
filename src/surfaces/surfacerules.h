#pragma once

#include "foundation/sessionmodels.h"
#include "host/torvaneroute.h"

#include <QDate>
#include <QList>
#include <QLocale>
#include <QString>
#include <QVariantList>

#include <optional>

// What the Monochrome and Unified surfaces decide, without views or a model: widths, titles,
// filters, which area shows, and the texts handed to the agent. Table-tested.
namespace SurfaceRules {

// ---- Monochrome --------------------------------------------------------------------------
namespace Section {
inline const QString Today = QStringLiteral("Today");
inline const QString Tasks = QStringLiteral("Tasks");
inline const QString Approvals = QStringLiteral("Approvals");
inline const QString Library = QStringLiteral("Library");
inline const QString Tools = QStringLiteral("Workspace tools");
inline const QString Notes = QStringLiteral("Notes");
inline const QString Workspace = QStringLiteral("Workspace");
} // namespace Section

int monochromeSidebarWidth(double windowWidth);

// The title of the thread the chat has open, first match; none when no thread matches.
std::optional<QString> activeThreadTitle(const DesktopConversationHistory &history);
// The header title: the section itself, or in the "Workspace" section the route's title.
QString monochromeTitle(const QString &section, const TorvaneRoute &route, const DesktopConversationHistory &history);

// The task list: every thread when the search is empty, else those whose title or preview
// contains it (case-insensitive, as typed), in the model's order.
QList<DesktopConversationThread> filterThreads(const QList<DesktopConversationThread> &threads, const QString &search);

// What the Today page shows under "Continue your work".
enum class HistoryBlock { Loading, Error, Threads, Empty };
HistoryBlock todayHistoryBlock(const DesktopConversationHistory &history);
inline constexpr int TodayThreadCount = 4;
inline constexpr int RecentTaskCount = 7;

// The Tasks page: the placeholder only when nothing matches, nothing loads and nothing failed.
bool tasksShowsPlaceholder(int matchingCount, const DesktopConversationHistory &history);

// What the main area shows.
enum class MonochromeArea {
    Today,
    Tasks,
    Approvals,
    Library,
    Tools,
    Notes,
    Route,
    NotesBesideRoute,
    TaskPaneBesideRoute
};
MonochromeArea monochromeArea(const QString &section, const TorvaneRoute &route, bool showsNotes, double windowWidth);
inline constexpr double SplitMinimumWidth = 1200;

// The Today page's date line: the locale's long date without the year, upper-cased.
QString todayDateLine(const QDate &date, const QLocale &locale);

// Composer and editor enablement, and the texts they hand on.
bool canContinue(const QString &prompt);
bool canSaveNote(const QString &notes);
bool canUseNoteInTask(const QString &notes);
QString noteTaskPrompt(const QString &title, const QString &notes);
QString savedNoteTitle(const QString &noteTitle);

// The prompts of the Monochrome pages.
QString reviewPrioritiesPrompt();
QString draftSomethingPrompt();
QString approvalReviewPrompt();
QString workflowsPrompt();

// The account line of both sidebars.
QString accountLine(const WorkspaceSessionState &session);

// ---- Unified -----------------------------------------------------------------------------
enum class UnifiedArea { Tools, StartComposer, TaskPaneBesideRoute, Route };
UnifiedArea unifiedArea(bool showsTools, const TorvaneRoute &route, double windowWidth);
bool unifiedTasksHighlighted(bool showsTools, const TorvaneRoute &route);
QString unifiedTaskTitle(const DesktopConversationHistory &history);
QString unifiedApprovalsPrompt();
QString automationsPrompt();

// How a pressed sidebar entry or row is drawn.
struct PressStyle
{
    double scale = 1.0;
    double opacity = 1.0;
    int animationMs = 0;
    friend bool operator==(const PressStyle &, const PressStyle &) = default;
};
PressStyle pressStyle(const QString &interfaceStyle, bool reduceMotion, bool pressed);

// ---- Tools pages -------------------------------------------------------------------------
// What a row of a tools page does.
enum class Tool {
    AgentPacks,
    Skills,
    Connectors,
    Workflows,
    VoiceWithNotes,
    Voice,
    Messaging,
    Billing,
    Support,
};
// The Monochrome tools page and the Unified tools grid, each from its own table in its order:
// per row its "name", "title", "detail" and "symbol".
QVariantList monochromeToolRows();
QVariantList unifiedToolRows();
// The tool of a Monochrome row's name, or of a Unified row; none for any other.
std::optional<Tool> monochromeTool(const QString &name);
std::optional<Tool> unifiedTool(int row);

} // namespace SurfaceRules
