#pragma once

#include "foundation/modelprovider.h"
#include "foundation/sessionmodels.h"
#include "foundation/workspacemodels.h"
#include "host/torvaneroute.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

class TorvaneTheme;

// Every decision of the Studio surface and the home dashboard that needs no view: widths,
// what shows where, derived texts, search, the agent team list. Views bind to objects
// built on these; tests read them directly.
namespace StudioRules {

// ---- Frame ---------------------------------------------------------------------------------

int sidebarWidth(bool flatChrome, double windowWidth);
int inspectorWidth(bool flatChrome, double windowWidth);
// Whether the inspector column is on screen. Never writes the setting back: a narrow
// window hides it while the setting stays on.
bool shouldShowInspector(bool inspectorSetting, const TorvaneRoute &route, bool messagingPresented, bool sidebarVisible,
                         bool flatChrome, double windowWidth);
// The selection fill and the header's emphasis colour of the Studio surface.
QColor studioSelected(const TorvaneTheme &theme);
QColor studioBlue(const TorvaneTheme &theme);

// ---- Sidebar -------------------------------------------------------------------------------

struct SidebarItem
{
    QString title;
    QString subtitle;
    QString symbol;
    TorvaneRoute route;
};
// The nine destinations, in order.
const QList<SidebarItem> &sidebarItems();
// Trimmed, lower-cased search text.
QString searchQuery(const QString &searchText);
QList<SidebarItem> visibleItems(const QString &searchText);
QList<DesktopConversationThread> visibleThreads(const QList<DesktopConversationThread> &threads,
                                                const QString &searchText);
// The raw text decides: spaces alone already make the list "results".
QString historyLabel(const QString &searchText);
// Markdown reduced to one line of plain words.
QString plainPreviewText(const QString &markdown);
// The preview line of a saved conversation, as plain text; empty when it should not show.
QString threadPreviewLine(const DesktopConversationThread &thread);
QString threadCountText(const DesktopConversationThread &thread);

QString statusDotTooltip(const WorkspaceSessionState &state);
QString footerName(const WorkspaceSessionState &state);
QString footerDetail(const WorkspaceSessionState &state);
QString footerInitials(const WorkspaceSessionState &state);

struct AccountMenuEntry
{
    enum Kind { Text, Separator, Action };
    Kind kind = Action;
    QString title;
    // "settings", "switchAccount", "signOut", "retry", "signIn", "createAccount".
    QString action;
    bool enabled = true;
    bool destructive = false;
};
QList<AccountMenuEntry> accountMenu(const WorkspaceSessionState &state, bool accountActionInFlight);

// ---- Header --------------------------------------------------------------------------------

DesktopSurfaceSignal::Value surfaceSignal(const TorvaneRoute &route, bool packWorkspaceActive,
                                          DesktopSurfaceSignal::Value voiceSignal,
                                          DesktopSurfaceSignal::Value messagingSignal,
                                          const WorkspaceSessionState &state);
QString signalLabel(DesktopSurfaceSignal::Value signal);
// "muted", "green", "blue", "accent" or "red".
QString signalTone(DesktopSurfaceSignal::Value signal);
bool showsModelPicker(const TorvaneRoute &route, bool packWorkspaceActive);
bool showsPageControls(const TorvaneRoute &route);
bool showsInspectorToggle(const TorvaneRoute &route);
// The address "Open in" hands to a browser: the page's own when it is an http or https
// address with a host, else the route's hosted page; never a torvane:// display address.
QUrl handOffAddress(const QString &currentAddress, const TorvaneRoute &route);
// The page title, or one derived from the address when the title is blank.
QString handOffTitle(const QString &pageTitle, const QUrl &address);

// ---- Model picker and inspector ------------------------------------------------------------

QString providerSymbol(TorvaneModelProvider provider);
QString providerShortLabel(TorvaneModelProvider provider);
QString inspectorModelValue(const TorvaneRoute &route, TorvaneModelProvider provider);
QString inspectorConnectorsValue(const WorkspaceSessionState &state);

// ---- Agent team ----------------------------------------------------------------------------

const QStringList &defaultAgents();
// The stored custom list: split on line feeds, empty pieces dropped.
QStringList customAgents(const QString &stored);
// Outside a resolved pack workspace: defaults, then custom names, first spelling kept per
// lower-cased name. Inside one: the pack's helper names, unchanged.
QStringList agentTitles(const QString &storedCustom, const std::optional<QStringList> &packHelperNames);
// The short upper-case code of an agent name, counted in user-perceived characters.
QString agentDisplayCode(const QString &name);
struct AddAgentOutcome
{
    bool accepted = false; // false: a blank draft, nothing happens at all
    QString name; // the trimmed name, as typed
    std::optional<QString> newStoredCustom; // set when the stored list changes
};
AddAgentOutcome addAgent(const QString &draft, const QStringList &currentTitles, const QString &storedCustom);

// ---- Home dashboard ------------------------------------------------------------------------

QString greeting(int hour, const WorkspaceSessionState &state);
int panelRadius(const TorvaneTheme &theme);
// A bar value always in 0...1; anything not a number shows as empty.
double progressFraction(double progress);
// "42%"; an em dash when the value is not finite or its percentage is not a whole number
// that fits.
QString progressPercentText(double progress);

struct HomeMetric
{
    QString value;
    QString label;
    QString symbol;
};
QList<HomeMetric> statusMetrics(const QList<RequestItem> &requests, const QList<ApprovalItem> &approvals,
                                int connectedCount);
std::optional<RequestItem> activeRequest(const QList<RequestItem> &requests);
QString continuePrompt(const RequestItem &request);
QString activityToneSymbol(AccentTone tone);
// At most five rows; a divider after every shown row but the last.
int visibleActivityCount(int count);

} // namespace StudioRules
