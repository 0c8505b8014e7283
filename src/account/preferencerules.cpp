/*
 * Turns preferences and agent instructions into theme decisions, request bodies, page scripts and
 * messages, holding no state; storing, sending and running the results is left to the caller.
 * Questions about a style go through themeForStyle, so an unknown style gets the same answer in
 * syncablePreferences and themeBookkeeping. Instruction edits pass from cleanedInstructionLines to
 * agentInstructionPayload, and interpretInstructionReply looks for the same agent id in the reply.
 */
#include "account/preferencerules.h"

#include "account/authrules.h"
#include "foundation/json.h"
#include "foundation/text.h"
#include "host/javascript.h"
#include "host/themeinjection.h"

namespace PreferenceRules {

DesktopAccountPreferences signedOutDefaults()
{
    // Each of the eight preferences is set here, so the result does not lean on the struct's own
    // defaults.
    DesktopAccountPreferences preferences;
    preferences.interfaceStyle = QStringLiteral("studio");
    preferences.showInspector = true;
    preferences.dailyBriefEnabled = true;
    preferences.useOpenAIFallback = true;
    preferences.autoModelHandoffEnabled = true;
    preferences.requireApprovalForSpend = true;
    preferences.requireApprovalForCustomerMessages = true;
    preferences.modelProvider = QStringLiteral("auto");
    return preferences;
}

TorvaneTheme themeForStyle(const QString &style)
{
    // Because the fallback is applied here, isLocalOnlyStyle answers for Washi Studio when it is
    // given an unknown style.
    return TorvaneTheme::fromId(style).value_or(TorvaneTheme(TorvaneTheme::WashiStudio));
}

bool isLocalOnlyStyle(const QString &style)
{
    return themeForStyle(style).isLocalOnly();
}

DesktopAccountPreferences syncablePreferences(const DesktopAccountPreferences &preferences,
                                              const std::optional<QString> &storedFallback)
{
    // The swap happens in a copy, so the caller's preferences keep the local-only style in use on
    // this computer.
    DesktopAccountPreferences out = preferences;
    if (isLocalOnlyStyle(out.interfaceStyle))
        out.interfaceStyle = storedFallback.value_or(QStringLiteral("studio"));
    return out;
}

QByteArray preferencesRequestBody(const DesktopAccountPreferences &preferences)
{
    Json::OrderedObject body;
    body.insert(QStringLiteral("preferences"), preferences.toJson());
    return body.toJson();
}

ThemeBookkeeping themeBookkeeping(const DesktopAccountPreferences &current, const DesktopAccountPreferences &updated,
                                  const std::optional<QString> &signedInAccountID)
{
    ThemeBookkeeping out;
    const bool styleChanged = current.interfaceStyle != updated.interfaceStyle;
    const bool currentLocal = isLocalOnlyStyle(current.interfaceStyle);
    const bool updatedLocal = isLocalOnlyStyle(updated.interfaceStyle);
    if (styleChanged) {
        if (updatedLocal) {
            // A move between two local-only themes leaves the stored fallback alone; saving the
            // current style then would overwrite the last style the account can hold.
            if (!currentLocal)
                out.storeSyncFallback = current.interfaceStyle;
            // With nobody signed in this is a present but empty string, which asks for empty text
            // to be stored; an empty optional would mean there is nothing to store.
            out.storeUnifiedThemeUserID = signedInAccountID.value_or(QString());
        } else {
            // Also reached when neither style is local-only, so a change from one synced style to
            // another asks for the removal too.
            out.removeUnifiedThemeUserID = true;
        }
    }
    // Putting the new style into the old values leaves only the other preferences to tell the two
    // apart. If showInspector changed along with the style, styleOnly differs from updated and the
    // change is not a local swap.
    DesktopAccountPreferences styleOnly = current;
    styleOnly.interfaceStyle = updated.interfaceStyle;
    out.isLocalThemeSwap = styleChanged && styleOnly == updated && (currentLocal || updatedLocal);
    return out;
}

QString themeApplicationScript(const TorvaneTheme &theme)
{
    return ThemeInjection::applyDesktopThemeScript(theme);
}

QString modelProviderMode(TorvaneModelProvider provider)
{
    return provider.raw();
}

QString modelProviderTitle(TorvaneModelProvider provider)
{
    return provider.title();
}

QString modelProviderSelectionScript(TorvaneModelProvider provider)
{
    // Both values are inserted as JavaScript literals by one arg() call, so a percent sequence
    // inside the mode is not taken for the title's placeholder.
    return QStringLiteral("(function (mode, title) {"
                          " if (window.torvaneDesktopSetModelProvider) {"
                          " window.torvaneDesktopSetModelProvider({ mode: mode, title: title });"
                          " return \"selected\"; }"
                          " return \"missing\";"
                          " })(%1, %2)")
        .arg(javaScriptLiteral(modelProviderMode(provider)), javaScriptLiteral(modelProviderTitle(provider)));
}

QString preferencesSyncFailureText(const DesktopAPIRequestError &error)
{
    return QStringLiteral("Settings could not be synced. ") + error.description();
}

// ---- Agent instructions

QStringList cleanedInstructionLines(const QStringList &lines)
{
    QStringList out;
    for (const QString &line : lines) {
        const QString trimmed = Text::trimmed(line);
        if (!trimmed.isEmpty())
            out.append(trimmed);
    }
    return out;
}

std::optional<QByteArray> agentInstructionPayload(const QList<AgentInstructionProfile> &profiles,
                                                  const QString &agentID, const QStringList &cleanedLines)
{
    bool found = false;
    Json::OrderedArray entries;
    for (const AgentInstructionProfile &profile : profiles) {
        // Each profile is sent, the others with their present lines, and an entry holds just the
        // id and the instructions. If two profiles shared the id, both would get the edited lines.
        const bool edited = profile.id == agentID;
        found = found || edited;
        Json::OrderedArray instructions;
        // The lines go in as given, so the caller cleans them first; an empty list sends an empty
        // array for the edited agent.
        for (const QString &line : edited ? cleanedLines : profile.instructions)
            instructions.append(line);
        Json::OrderedObject entry;
        entry.insert(QStringLiteral("id"), profile.id);
        entry.insert(QStringLiteral("instructions"), instructions);
        entries.append(entry);
    }
    if (!found)
        return std::nullopt;
    Json::OrderedObject payload;
    payload.insert(QStringLiteral("agentInstructions"), entries);
    return payload.toJson();
}

Json::Decoded<AccountPreferencesEnvelope> AccountPreferencesEnvelope::fromJson(const QJsonValue &value)
{
    Json::Reader r(value);
    AccountPreferencesEnvelope e;
    e.ok = r.boolean(QStringLiteral("ok"));
    // The vector from records cannot by itself tell an absent key from an empty array, so presence
    // is asked for separately and an absent list stays none.
    const bool hasList = r.has(QStringLiteral("agentInstructions"));
    const std::vector<AgentInstructionProfile> list = r.records<AgentInstructionProfile>(
        QStringLiteral("agentInstructions"), &AgentInstructionProfile::fromJson, false);
    if (hasList)
        e.agentInstructions = QList<AgentInstructionProfile>(list.cbegin(), list.cend());
    e.error = r.optionalString(QStringLiteral("error"));
    return r.finish(std::move(e));
}

InstructionReplyOutcome interpretInstructionReply(const DesktopAPIResult &result, const QString &agentID)
{
    InstructionReplyOutcome outcome;
    if (!result.isSuccess()) {
        outcome.result = result.error();
        return outcome;
    }
    const DesktopAPIResponse &response = result.response();
    // The body is decoded before the status is looked at, so that a refusal with a JSON body can
    // still supply its own error text.
    const auto decoded
        = Json::decodeObject<AccountPreferencesEnvelope>(response.data, &AccountPreferencesEnvelope::fromJson);
    if (!decoded) {
        outcome.result = DesktopAPIRequestError::server(AuthRules::undecodableReplyDescription(decoded.error()));
        return outcome;
    }
    const AccountPreferencesEnvelope &envelope = *decoded;
    // Success needs a 2xx status, ok, a list, and the edited agent in that list. A 200 reply with
    // ok true whose list lacks the agent falls through to the failure below.
    if (response.statusCode >= 200 && response.statusCode <= 299 && envelope.ok && envelope.agentInstructions) {
        for (const AgentInstructionProfile &profile : *envelope.agentInstructions) {
            if (profile.id == agentID) {
                outcome.result = profile;
                outcome.profiles = envelope.agentInstructions;
                return outcome;
            }
        }
    }
    // A 422 reply with ok false and the error "Too long" yields "Too long"; without an error key
    // the fixed sentence is used.
    outcome.result = DesktopAPIRequestError::server(
        envelope.error.value_or(QStringLiteral("Agent instructions could not be saved.")));
    return outcome;
}

QString instructionSyncFailureText(const DesktopAPIRequestError &error)
{
    return QStringLiteral("Agent instructions could not be synced. ") + error.description();
}

} // namespace PreferenceRules
