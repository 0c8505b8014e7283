/*
 * Turns pack data and server replies into values that callers can use directly: an accepted
 * catalog, a JSON payload, page scripts, prompt texts, stored agent names and search results. The
 * functions keep no state, so a result depends on the arguments and, for activation, on the
 * built-in catalog. A workspace opening passes from the payload builder to the script builder, and
 * the page's answer then goes to the retry check. The scripts report their outcome as a short
 * string, and "missing" means that the page did not yet offer what the script needed.
 */
#include "packs/packrules.h"

#include "foundation/agentpackmanifest.h"
#include "host/javascript.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

namespace PackRules {

// Checks run from cheap to costly: transport and status first, then decoding, then the conversion
// of each pack. A refusal at any stage gives no value, so a caller never receives a half-filled
// catalog.
std::optional<AcceptedCatalog> acceptedCatalog(bool requestSucceeded, int statusCode, const QByteArray &body)
{
    // Both ends of the range count as success, so 200 and 299 pass, while a 304 is refused even
    // though the request itself succeeded.
    if (!requestSucceeded || statusCode < 200 || statusCode > 299)
        return std::nullopt;
    const auto envelope = AgentPackManifestEnvelope::decode(body);
    if (!envelope || envelope->ok == false || envelope->schemaVersion != 1)
        return std::nullopt;
    AcceptedCatalog accepted;
    accepted.contentVersion = envelope->contentVersion;
    for (const RemoteAgentPack &remote : envelope->packs) {
        // A pack that cannot be converted is skipped without rejecting the rest, and the order is
        // kept. With three served packs of which the second fails, the first and third are
        // accepted.
        if (auto converted = remote.makeDisplayPack())
            accepted.packs.append(*converted);
    }
    // An accepted catalog therefore holds at least one pack, which callers may rely on.
    if (accepted.packs.isEmpty())
        return std::nullopt;
    return accepted;
}

QString workspaceAddress(const QString &packID)
{
    return QStringLiteral("torvane://workspace/") + packID;
}

// Builds the object that openPackWorkspaceScript hands to the page. The key names are a contract
// with the page script, so renaming one here needs the same change there.
QJsonObject workspacePayload(const AgentUseCasePack &pack, const std::optional<QString> &selectedHelperID,
                             const std::optional<QString> &selectedWorkflowID,
                             const std::optional<QString> &pendingPrompt)
{
    QJsonArray helpers;
    for (const AgentPackHelper &helper : pack.helpers) {
        helpers.append(QJsonObject{{QStringLiteral("id"), helper.id},
                                   {QStringLiteral("name"), helper.name},
                                   {QStringLiteral("role"), helper.role},
                                   {QStringLiteral("steps"), QJsonArray::fromStringList(helper.steps)}});
    }
    QJsonArray workflows;
    for (const AgentPackWorkflow &workflow : pack.workflows) {
        workflows.append(QJsonObject{{QStringLiteral("id"), workflow.id},
                                     {QStringLiteral("title"), workflow.title},
                                     {QStringLiteral("detail"), workflow.detail},
                                     {QStringLiteral("prompt"), workflow.prompt}});
    }
    // Choices that are not set are written as empty strings, so their keys are present in every
    // payload. The thread id derives from the pack id alone: "retail" gives "pack-retail" each
    // time, whichever helper or workflow is selected.
    QJsonObject payload{
        {QStringLiteral("id"), pack.id},
        {QStringLiteral("version"), pack.version},
        {QStringLiteral("title"), pack.title},
        {QStringLiteral("workspaceName"), pack.workspaceName()},
        {QStringLiteral("subtitle"), pack.subtitle},
        {QStringLiteral("overview"), pack.overview},
        {QStringLiteral("threadId"), QStringLiteral("pack-") + pack.id},
        {QStringLiteral("scopeInstruction"), pack.workspaceScopeInstruction()},
        {QStringLiteral("approvalTitle"), pack.approvalTitle},
        {QStringLiteral("approvalDetail"), pack.approvalDetail},
        {QStringLiteral("selectedHelperId"), selectedHelperID.value_or(QString())},
        {QStringLiteral("selectedWorkflowId"), selectedWorkflowID.value_or(QString())},
        {QStringLiteral("starterPrompt"), pendingPrompt.value_or(QString())},
        {QStringLiteral("helpers"), helpers},
        {QStringLiteral("workflows"), workflows},
    };
    // Unlike the optional choices above, the policy key is left out altogether when the pack has
    // none, so the page has to test for its presence.
    if (pack.accessPolicy) {
        const AgentPackAccessPolicy &policy = *pack.accessPolicy;
        payload.insert(
            QStringLiteral("accessPolicy"),
            QJsonObject{{QStringLiteral("id"), policy.id},
                        {QStringLiteral("status"), policy.status},
                        {QStringLiteral("requiredDataMode"), policy.requiredDataMode},
                        {QStringLiteral("requiredAttestationId"), policy.requiredAttestationID},
                        {QStringLiteral("connectedApps"), policy.connectedApps},
                        {QStringLiteral("prohibitedData"), QJsonArray::fromStringList(policy.prohibitedData)},
                        {QStringLiteral("unlockRequirements"), QJsonArray::fromStringList(policy.unlockRequirements)}});
    }
    return payload;
}

// JSON text is also a valid JavaScript expression, so the payload is pasted in as the argument of
// a function that is called at once. The function's return value becomes the result of the script,
// which handOverNeedsRetry reads.
std::optional<QString> openPackWorkspaceScript(const QJsonObject &payload)
{
    const QByteArray json = QJsonDocument(payload).toJson(QJsonDocument::Compact);
    if (json.isEmpty())
        return std::nullopt;
    return QStringLiteral(
               "(function(payload) {\n  if (typeof window.torvaneDesktopOpenPackWorkspace !== \"function\") {\n"
               "    return \"missing\";\n  }\n  window.torvaneDesktopOpenPackWorkspace(payload);\n"
               "  return \"configured\";\n})(")
        + QString::fromUtf8(json) + QStringLiteral(");");
}

bool handOverNeedsRetry(bool scriptFailed, const QVariant &result)
{
    // The type is tested first because QVariant::toString also converts other types. An answer
    // that is not a string, such as an invalid variant, does not ask for a retry, and neither does
    // "configured".
    return scriptFailed || (result.typeId() == QMetaType::QString && result.toString() == QLatin1String("missing"));
}

QString selectPackAgentScript(const std::optional<QString> &helperID)
{
    // No helper and an empty id have the same effect: both arrive as "", which "helperID || null"
    // turns into null for the page hook. The id goes through javaScriptLiteral because it is
    // placed inside script source.
    return QStringLiteral(
               "(function(helperID) {\n  if (typeof window.torvaneDesktopSelectPackAgent !== \"function\") {\n"
               "    return \"missing\";\n  }\n  window.torvaneDesktopSelectPackAgent(helperID || null);\n"
               "  return \"selected\";\n})(")
        + javaScriptLiteral(helperID.value_or(QString())) + QStringLiteral(");");
}

QString subagentPrompt(const QString &name)
{
    return QStringLiteral("Act as the ") + name
        + QStringLiteral(" helper. Start by defining your role, the inputs you need, the decisions you can make, and "
                         "what needs owner approval.");
}

// Takes the title and approval rule as plain strings, so no whole pack is needed. Unlike
// helperStarterPrompt, it tells the helper to stay within the use case, as this text is not tied
// to a workspace.
QString helperPromptOutsideWorkspace(const QString &packTitle, const AgentPackHelper &helper,
                                     const QString &approvalRule)
{
    // Steps are joined in order, so "Sort" and "Draft" read as "Sort, Draft". The fixed text adds
    // the full stop after the role and after the steps, so neither should bring its own.
    return QStringLiteral("Use the ") + helper.name + QStringLiteral(" helper from my ") + packTitle
        + QStringLiteral(" pack. Your role is: ") + helper.role
        + QStringLiteral(". Work only within this use case. Begin by asking for the minimum context you need, then "
                         "follow this sequence: ")
        + helper.steps.join(QStringLiteral(", ")) + QStringLiteral(". Keep this approval rule in force: ")
        + approvalRule;
}

QString helperStarterPrompt(const AgentUseCasePack &pack, const AgentPackHelper &helper)
{
    // The approval rule comes from the pack's approvalDetail and closes the text, as it does in
    // workflowPrompt.
    return QStringLiteral("Use the ") + helper.name + QStringLiteral(" helper in the ") + pack.title
        + QStringLiteral(" Workspace") + QStringLiteral(". Your role is: ") + helper.role
        + QStringLiteral(". Begin by asking for the minimum context you need, then follow this sequence: ")
        + helper.steps.join(QStringLiteral(", ")) + QStringLiteral(". Keep this approval rule in force: ")
        + pack.approvalDetail;
}

QString workflowPrompt(const AgentUseCasePack &pack, const AgentPackWorkflow &workflow)
{
    // Only a space follows the workflow's prompt, so that prompt must end with its own
    // punctuation. Title "Retail" with prompt "List orders." gives "Use the Retail Workspace. List
    // orders. Keep this approval rule in force: " and then the rule.
    return QStringLiteral("Use the ") + pack.title + QStringLiteral(" Workspace") + QStringLiteral(". ")
        + workflow.prompt + QStringLiteral(" Keep this approval rule in force: ") + pack.approvalDetail;
}

QString injectPromptScript(const QString &prompt, const std::optional<QString> &subagent)
{
    // The page's own hook is preferred; the rest is a fallback that works on the page elements. An
    // unknown title is first added as an option, since a select cannot take a value that none of
    // its options has. Setting a field's value from script fires no event, so the input event is
    // dispatched by hand to let page listeners notice the text. An empty title leaves the select
    // alone, and a page without the prompt field answers "missing".
    return QStringLiteral("(function(prompt, title) {\n"
                          "  if (typeof window.torvaneDesktopPreparePrompt === \"function\") {\n"
                          "    window.torvaneDesktopPreparePrompt(prompt, title || null);\n"
                          "    return \"prepared\";\n"
                          "  }\n"
                          "  const select = document.getElementById(\"modelSelect\");\n"
                          "  if (select && title) {\n"
                          "    const known = Array.from(select.options).some(function(option) { return option.text === "
                          "title; });\n"
                          "    if (!known) {\n"
                          "      const option = document.createElement(\"option\");\n"
                          "      option.text = title;\n"
                          "      option.value = title;\n"
                          "      select.appendChild(option);\n"
                          "    }\n"
                          "    select.value = title;\n"
                          "  }\n"
                          "  const input = document.getElementById(\"promptInput\");\n"
                          "  if (!input) {\n"
                          "    return \"missing\";\n"
                          "  }\n"
                          "  input.value = prompt;\n"
                          "  input.dispatchEvent(new Event(\"input\", { bubbles: true }));\n"
                          "  input.focus();\n"
                          "  return \"prepared\";\n"
                          "})(")
        + javaScriptLiteral(prompt) + QStringLiteral(", ") + javaScriptLiteral(subagent.value_or(QString()))
        + QStringLiteral(");");
}

// Suppose the catalog knows "Planner" and "Writer", the stored text holds "Planner", "My Bot" and
// "my bot" on separate lines, and the pack has the helper "Writer". "Planner" leaves as built in,
// the second "my bot" as a duplicate, and the result is "My Bot" followed by "Writer".
QString customSubagentTitlesAfterActivating(const AgentUseCasePack &pack, const QString &stored)
{
    // Names are collected from the whole catalog and not just this pack, so the helpers of a
    // previously activated pack leave when another one is activated.
    QSet<QString> builtInNames;
    for (const AgentUseCasePack &candidate : AgentPackCatalog::all()) {
        for (const AgentPackHelper &helper : candidate.helpers)
            builtInNames.insert(helper.name.toLower());
    }
    QStringList result;
    // Holds lower-cased names for both loops below, so a helper whose name the user already stored
    // is not added again. The result keeps the spelling that came first.
    QSet<QString> seen;
    for (const QString &piece : stored.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (builtInNames.contains(piece.toLower()))
            continue;
        const QString trimmed = piece.trimmed();
        if (trimmed.isEmpty() || seen.contains(trimmed.toLower()))
            continue;
        seen.insert(trimmed.toLower());
        result.append(trimmed);
    }
    for (const AgentPackHelper &helper : pack.helpers) {
        const QString name = helper.name.trimmed();
        if (name.isEmpty() || seen.contains(name.toLower()))
            continue;
        seen.insert(name.toLower());
        result.append(name);
    }
    // Joined with the same line break that the stored text is split on, so the result can be
    // passed back in at the next activation.
    return result.join(QLatin1Char('\n'));
}

QString activationMessage(const AgentUseCasePack &pack)
{
    // A pack titled "Retail" with four helpers gives "Retail Workspace is ready with 4 focused
    // helpers."
    return pack.title + QStringLiteral(" Workspace is ready with ") + QString::number(pack.helpers.size())
        + QStringLiteral(" focused helpers.");
}

} // namespace PackRules

QList<TorvaneSkill> SkillsLibrary::builtIn()
{
    // The arguments are positional and all of the same type, so swapped texts would still compile.
    // Putting a team in place of the tools would also change what the search finds.
    auto skill = [](const char *id, const char *title, const char *detail, const char *tools, const char *team,
                    const char *symbol) {
        return TorvaneSkill{QString::fromUtf8(id),    QString::fromUtf8(title), QString::fromUtf8(detail),
                            QString::fromUtf8(tools), QString::fromUtf8(team),  QString::fromUtf8(symbol)};
    };
    return {
        skill("launch-review", "Launch Review", "Check a launch surface and prepare an owner-ready issue report.",
              "Browser + Drive + Gmail", "Operations", "checkmark.seal"),
        skill("content-audit", "Content Audit", "Review content quality, coverage, structure, and search readiness.",
              "Drive + Documents + SEO", "Growth", "doc.text.magnifyingglass"),
        skill("support-triage", "Support Triage",
              "Classify inbound requests, surface blockers, and draft safe next steps.", "Gmail + Messaging", "Support",
              "tray.full"),
        skill("storefront-qa", "Storefront QA", "Inspect product, cart, navigation, and trust flows before publishing.",
              "Browser + Spreadsheets", "Commerce", "storefront"),
        skill("catalog-seo", "Catalog SEO", "Prepare reviewable product and collection discoverability improvements.",
              "Spreadsheets + Documents", "Commerce", "text.magnifyingglass"),
        skill("workflow-router", "Workflow Router",
              "Choose the right helper agents, connectors, and human approval gates.", "Agent Packs + Connectors",
              "Core", "point.3.connected.trianglepath.dotted"),
    };
}

// Matching is by substring within a single field, and the order of the input is kept. Among the
// built-in skills, "  SEO " becomes "seo" and finds content-audit through its tools and
// catalog-seo through its title.
QList<TorvaneSkill> SkillsLibrary::visible(const QList<TorvaneSkill> &skills, const QString &searchText)
{
    const QString query = searchText.trimmed().toLower();
    // This also covers a search of blanks only, which trimming has reduced to nothing.
    if (query.isEmpty())
        return skills;
    QList<TorvaneSkill> out;
    for (const TorvaneSkill &skill : skills) {
        if (skill.title.toLower().contains(query) || skill.detail.toLower().contains(query)
            || skill.tools.toLower().contains(query))
            out.append(skill);
    }
    return out;
}
