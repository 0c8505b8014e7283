#pragma once

#include "foundation/modelprovider.h"
#include "foundation/sessionmodels.h"
#include "foundation/torvanetheme.h"
#include "host/apiresponse.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

// The decisions of the desktop preferences sync that need no model: which style the
// account may receive, the bookkeeping of the themes that stay on this computer, the
// request bodies, the page scripts and the reading of an instruction update's reply.
namespace PreferenceRules {

// The last style that is not local-only, kept when the user moves to a local-only theme.
inline QString syncFallbackKey()
{
    return QStringLiteral("Torvane.unifiedThemeSyncFallback");
}
// The account (empty text: nobody signed in) for which a local-only theme was chosen.
inline QString unifiedThemeUserIDKey()
{
    return QStringLiteral("Torvane.unifiedThemeUserID");
}
inline QString preferencesPath()
{
    return QStringLiteral("/api/account/preferences");
}

// "studio", every switch on, the automatic model choice: what sign-out applies.
DesktopAccountPreferences signedOutDefaults();

// The theme a style names; an unknown style counts as Washi Studio.
TorvaneTheme themeForStyle(const QString &style);
bool isLocalOnlyStyle(const QString &style);

// The preferences as the account may hold them: a local-only style is replaced by the
// stored fallback, or "studio" when none is stored.
DesktopAccountPreferences syncablePreferences(const DesktopAccountPreferences &preferences,
                                              const std::optional<QString> &storedFallback);
// {"preferences": {…the eight keys…}}
QByteArray preferencesRequestBody(const DesktopAccountPreferences &preferences);

// What a change of the preferences does to the two theme keys, and whether it stays local.
struct ThemeBookkeeping
{
    std::optional<QString> storeSyncFallback;
    std::optional<QString> storeUnifiedThemeUserID;
    bool removeUnifiedThemeUserID = false;
    // Only the style changed, from or to a local-only theme: the account is not told.
    bool isLocalThemeSwap = false;
};

// signedInAccountID is none while nobody is signed in.
ThemeBookkeeping themeBookkeeping(const DesktopAccountPreferences &current, const DesktopAccountPreferences &updated,
                                  const std::optional<QString> &signedInAccountID);

// The page call that switches the hosted page's theme; a page without it ignores it.
QString themeApplicationScript(const TorvaneTheme &theme);

// What the page is told about the model choice.
QString modelProviderMode(TorvaneModelProvider provider);
QString modelProviderTitle(TorvaneModelProvider provider);
// Evaluates to "missing" when the page has no model-provider hook, else "selected".
QString modelProviderSelectionScript(TorvaneModelProvider provider);

QString preferencesSyncFailureText(const DesktopAPIRequestError &error);

// ---- Agent instructions --------------------------------------------------------------

// Lines trimmed, empty ones dropped, order kept.
QStringList cleanedInstructionLines(const QStringList &lines);
// The whole set of profiles with the edited agent's lines replaced; none when no profile
// has that id.
std::optional<QByteArray> agentInstructionPayload(const QList<AgentInstructionProfile> &profiles,
                                                  const QString &agentID, const QStringList &cleanedLines);

// The reply of an instruction update.
struct AccountPreferencesEnvelope
{
    bool ok = false;
    std::optional<QList<AgentInstructionProfile>> agentInstructions;
    std::optional<QString> error;

    // `ok` is required.
    static Json::Decoded<AccountPreferencesEnvelope> fromJson(const QJsonValue &value);
};

using AgentInstructionResult = std::variant<AgentInstructionProfile, DesktopAPIRequestError>;

struct InstructionReplyOutcome
{
    // The saved profile, or the failure.
    AgentInstructionResult result = DesktopAPIRequestError::invalidResponse();
    // The account's profiles to publish; only on success.
    std::optional<QList<AgentInstructionProfile>> profiles;
};

InstructionReplyOutcome interpretInstructionReply(const DesktopAPIResult &result, const QString &agentID);
QString instructionSyncFailureText(const DesktopAPIRequestError &error);

} // namespace PreferenceRules
