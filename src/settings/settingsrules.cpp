/*
 * Makes the settings form's decisions as plain functions: they take the state they need as
 * arguments, keep nothing between calls and leave acting on the result to the caller. Some turn
 * state into text or into yes-or-no answers, and others build addresses. The instruction functions
 * share one path: typed text becomes a list of limited lines, and it is this list, not the text,
 * that is compared with the profile and sent.
 */
#include "settings/settingsrules.h"

#include "foundation/text.h"
#include "foundation/torvanetheme.h"
#include "productconfig.h"

#include <QRegularExpression>

namespace SettingsRules {

std::optional<QString> currentUserID(const WorkspaceSessionState &state)
{
    if (!state.isAuthenticated() || state.identity().id.isEmpty())
        return std::nullopt;
    return state.identity().id;
}

QString keyStatusText(bool signedIn, bool hasSavedKey)
{
    // Being signed out comes first, so a leftover saved flag cannot produce a message about an
    // account.
    if (!signedIn)
        return QStringLiteral("Sign in before saving a local API key.");
    return hasSavedKey ? QStringLiteral("API key saved in your keyring for this account.")
                       : QStringLiteral("No API key saved for this account.");
}

bool canSaveKey(bool signedIn, const QString &typedKey, bool jobRunning)
{
    return signedIn && !jobRunning && !Text::isBlank(typedKey);
}

bool canRemoveKey(bool hasSavedKey, bool jobRunning)
{
    return hasSavedKey && !jobRunning;
}

QString activeSelectionName(TorvaneModelProvider provider)
{
    return provider.title();
}

QString providerCaption(TorvaneModelProvider provider)
{
    switch (provider.value()) {
    case TorvaneModelProvider::Automatic:
        return QStringLiteral("Kov AI chooses among 5.6 SOL, Fable 5, and Cursor Composer based on availability and "
                              "task fit when Automatic model handoff is enabled.");
    case TorvaneModelProvider::OpenAI:
        return QStringLiteral("New hosted messages use the OpenAI model and reasoning effort saved in your "
                              "account\u2019s Model settings.");
    case TorvaneModelProvider::Anthropic:
        return QStringLiteral("New agent messages are sent explicitly to Anthropic Fable 5.");
    case TorvaneModelProvider::Cursor:
        return QStringLiteral("New agent messages use Cursor Composer through Kov AI's isolated, read-only server "
                              "route when configured.");
    }
    // Reached only for a value outside the cases above, which gives an empty caption.
    return {};
}

namespace {
// The base's scheme, host and port with a new path and query; no fragment, no user.
QUrl onBase(const QUrl &base, const QString &path, const QString &query)
{
    QUrl url;
    url.setScheme(base.scheme());
    url.setHost(base.host());
    url.setPort(base.port(-1));
    url.setPath(path);
    // Setting an empty query would still add a bare question mark at the end.
    if (!query.isEmpty())
        url.setQuery(query);
    return url;
}
} // namespace

QUrl modelSettingsURL(const QUrl &managedBrowserBase)
{
    const QUrl production = onBase(QUrl(QStringLiteral("https://") + ProductConfig::productionHosts().first()),
                                   QStringLiteral("/workspace"), QStringLiteral("settings=models"));
    // Without a host there is nothing to rebase onto, so the production address is used as it is.
    if (!managedBrowserBase.isValid() || managedBrowserBase.host().isEmpty())
        return production;
    return onBase(managedBrowserBase, production.path(), production.query());
}

QUrl watchAgentURL(const QUrl &managedBrowserBase)
{
    // RFC 3986 resolution of an absolute-path reference keeps the authority, port included.
    return managedBrowserBase.resolved(QUrl(QStringLiteral("/monitor.html")));
}

QUrl createKeyURL()
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(ProductConfig::openAIPlatformHost());
    url.setPath(QStringLiteral("/api-keys"));
    return url;
}

QString selectedThemeID(const QString &interfaceStyle)
{
    if (const auto theme = TorvaneTheme::fromId(interfaceStyle))
        return theme->id();
    // Needs at least one theme in the list, since first() on an empty list is invalid.
    return TorvaneTheme::all().first().id();
}

namespace {
// Line feed, vertical tab, form feed, carriage return (a CR LF pair counts once), next
// line, line separator, paragraph separator.
const QRegularExpression &lineBreaks()
{
    static const QRegularExpression breaks(QStringLiteral("\r\n|[\n\x0B\x0C\r\u0085\u2028\u2029]"));
    return breaks;
}

const QRegularExpression &listMarker()
{
    // White space must follow the marker: "- Be brief" and "2) Be brief" both become "Be brief",
    // while "-5 degrees" and "3.5 hours" stay whole. The anchor limits removal to one marker, so
    // "- - x" becomes "- x". The Unicode option lets the classes match spaces and digits beyond
    // ASCII.
    static const QRegularExpression marker(QStringLiteral("^\\s*(?:[-*\u2022]|\\d+[.)])\\s+"),
                                           QRegularExpression::UseUnicodePropertiesOption);
    return marker;
}
} // namespace

QStringList normalizedInstructions(const QString &text)
{
    QStringList lines;
    qsizetype total = 0;
    const QStringList pieces = text.split(lineBreaks(), Qt::SkipEmptyParts);
    for (QString piece : pieces) {
        piece.remove(listMarker());
        piece = Text::trimmed(piece);
        if (piece.isEmpty())
            continue;
        // The total covers the kept lines without their line breaks. After lines of 800, 800 and
        // 700 characters, 100 remain, so a fourth line of 300 is cut to 100 and a fifth is
        // dropped.
        const qsizetype remaining = instructionTotalLimit - total;
        if (remaining <= 0)
            break;
        const QString cut = Text::leftGraphemes(piece, std::min<qsizetype>(instructionCharacterLimit, remaining));
        lines.append(cut);
        // Counts the cut line in the same unit as the limits; size() would count UTF-16 units and
        // use up the budget too early for emoji or combined characters.
        total += Text::graphemeCount(cut);
        if (lines.size() == instructionLineLimit)
            break;
    }
    return lines;
}

QString savedText(const AgentInstructionProfile &profile)
{
    return profile.instructions.join(QLatin1Char('\n'));
}

bool isCustomized(const AgentInstructionProfile &profile)
{
    if (profile.customized)
        return *profile.customized;
    // With neither a flag nor defaults, the lines are compared with themselves, so the profile
    // counts as not customized.
    return profile.instructions != profile.defaultInstructions.value_or(profile.instructions);
}

QStringList defaultsToRestore(const AgentInstructionProfile &profile)
{
    // Without defaults the current lines come back, so a restore does not blank the agent's
    // instructions.
    return profile.defaultInstructions.value_or(profile.instructions);
}

QString profileCaption(const AgentInstructionProfile &profile)
{
    return (isCustomized(profile) ? QStringLiteral("Custom \u00B7 ") : QString()) + Text::capitalized(profile.voice)
        + QStringLiteral(" voice");
}

bool canSaveInstructions(const AgentInstructionProfile &profile, const QString &editorText, bool anySaveInFlight)
{
    if (anySaveInFlight)
        return false;
    // Comparing after normalization means that layout alone is no change: with "Be brief" saved,
    // typing "- Be brief" and a blank line gives the same list. Text with nothing left in it
    // cannot be saved.
    const QStringList lines = normalizedInstructions(editorText);
    return !lines.isEmpty() && lines != profile.instructions;
}

bool canRestoreInstructions(const AgentInstructionProfile &profile, bool anySaveInFlight)
{
    return !anySaveInFlight && isCustomized(profile);
}

} // namespace SettingsRules
