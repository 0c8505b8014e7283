#pragma once

#include "foundation/modelprovider.h"
#include "foundation/sessionmodels.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// The decisions of the settings pane that need no view and no model: who the key
// controls address, the texts derived from the model's state, the addresses the pane's
// buttons open, and the shaping of typed agent instructions.
namespace SettingsRules {

// The signed-in account's identifier; absent while not signed in or for an empty id.
std::optional<QString> currentUserID(const WorkspaceSessionState &state);

// ---- OpenAI key -------------------------------------------------------------------------
QString keyStatusText(bool signedIn, bool hasSavedKey);
// A typed key counts only once trimmed of white space and line breaks.
bool canSaveKey(bool signedIn, const QString &typedKey, bool jobRunning);
bool canRemoveKey(bool hasSavedKey, bool jobRunning);

// ---- Model routing ----------------------------------------------------------------------
// The short name of the "Active selection" row.
QString activeSelectionName(TorvaneModelProvider provider);
// The caption that describes what the selected provider does.
QString providerCaption(TorvaneModelProvider provider);
// The service's model settings page on the production workspace host, rebased onto the
// base the in-app browser uses (scheme, host and port of the base).
QUrl modelSettingsURL(const QUrl &managedBrowserBase);
// "/monitor.html" on the base: scheme, host and port kept; path, query and fragment replaced.
QUrl watchAgentURL(const QUrl &managedBrowserBase);
// OpenAI's page for creating API keys.
QUrl createKeyURL();

// ---- Appearance -------------------------------------------------------------------------
// The theme the picker marks: the preference's id, or the first theme when it names none.
QString selectedThemeID(const QString &interfaceStyle);

// ---- Agent instructions -----------------------------------------------------------------
constexpr int instructionLineLimit = 8;
constexpr int instructionCharacterLimit = 800;
constexpr int instructionTotalLimit = 2400;

// Free text turned into the list that would be saved: split at every kind of line break,
// one list marker removed, trimmed, blank lines dropped, each line cut to what is left of
// the character budget. Characters are user-perceived characters.
QStringList normalizedInstructions(const QString &text);
QString savedText(const AgentInstructionProfile &profile);
// The service's flag when it sent one; otherwise whether the lines differ from the defaults.
bool isCustomized(const AgentInstructionProfile &profile);
QStringList defaultsToRestore(const AgentInstructionProfile &profile);
// "Custom · " when customized, then the voice with each word capitalised, then " voice".
QString profileCaption(const AgentInstructionProfile &profile);
bool canSaveInstructions(const AgentInstructionProfile &profile, const QString &editorText, bool anySaveInFlight);
bool canRestoreInstructions(const AgentInstructionProfile &profile, bool anySaveInFlight);

} // namespace SettingsRules
