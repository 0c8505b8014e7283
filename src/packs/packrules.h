#pragma once

// Decisions of the pack operations that need no model: whether a served catalog is taken,
// the workspace payload, the page scripts and their answers, the prompt texts, the agent
// names an activation leaves, and the skills library.

#include "foundation/agentpackmodels.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace PackRules {

// ---- Catalog refresh -----------------------------------------------------------------------

inline constexpr char catalogRefreshError[] = "Using the bundled catalog while Kov AI reconnects.";

struct AcceptedCatalog
{
    QList<AgentUseCasePack> packs;
    QString contentVersion;
};
// The catalog a reply publishes, or none when it is not taken (transport error, status
// outside 2xx, undecodable body, ok false, another schema, no convertible pack).
std::optional<AcceptedCatalog> acceptedCatalog(bool requestSucceeded, int statusCode, const QByteArray &body);

// ---- Pack workspace ------------------------------------------------------------------------

inline constexpr char restrictedPackNotice[]
    = "This restricted workspace is coming soon. Do not enter patient data or PHI.";
inline constexpr int packHandOverAttemptLimit = 12;
inline constexpr int packHandOverRetryMs = 350;
inline constexpr int packChatPageLoadDelayMs = 550;

QString workspaceAddress(const QString &packID);
QJsonObject workspacePayload(const AgentUseCasePack &pack, const std::optional<QString> &selectedHelperID,
                             const std::optional<QString> &selectedWorkflowID,
                             const std::optional<QString> &pendingPrompt);
// Answers "missing" while the page hook is absent, else "configured"; none when the payload
// cannot be written.
std::optional<QString> openPackWorkspaceScript(const QJsonObject &payload);
// A hand-over that failed and should be tried again: a script error or "missing".
bool handOverNeedsRetry(bool scriptFailed, const QVariant &result);
QString selectPackAgentScript(const std::optional<QString> &helperID);

// ---- Prompts -------------------------------------------------------------------------------

QString subagentPrompt(const QString &name);
QString helperPromptOutsideWorkspace(const QString &packTitle, const AgentPackHelper &helper,
                                     const QString &approvalRule);
QString helperStarterPrompt(const AgentUseCasePack &pack, const AgentPackHelper &helper);
QString workflowPrompt(const AgentUseCasePack &pack, const AgentPackWorkflow &workflow);
QString injectPromptScript(const QString &prompt, const std::optional<QString> &subagent);

// ---- Activation ----------------------------------------------------------------------------

// The stored agent names after activating the pack: names of built-in helpers leave, the
// user's own names stay once each (trimmed), then the pack's helper names follow.
QString customSubagentTitlesAfterActivating(const AgentUseCasePack &pack, const QString &stored);
QString activationMessage(const AgentUseCasePack &pack);

} // namespace PackRules

// ---- Skills library ------------------------------------------------------------------------

namespace SkillsLibrary {

// The six built-in skills, in display order.
QList<TorvaneSkill> builtIn();
// The skills whose title, detail or tools hold the trimmed, lower-cased query (teams are not
// searched); all of them for an empty query.
QList<TorvaneSkill> visible(const QList<TorvaneSkill> &skills, const QString &searchText);

} // namespace SkillsLibrary
