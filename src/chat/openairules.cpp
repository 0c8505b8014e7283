/*
 * Turns a page's JSON request into an OpenAI request and the HTTP reply back into JSON for the
 * page, without doing any input or output itself. pageRequest reads the body, with
 * localWorkspaceInstruction and localConversationHistory supplying the policy and the past turns.
 * instructions and inputTurns then prepare what requestBody serializes, and responsesEndpoint
 * decides where it may go. responseOutcome reduces the reply to a text or a LocalOpenAIError,
 * which answerReply or failureReply can carry. The functions share only constants, so each can be
 * called on its own.
 */
#include "chat/openairules.h"

#include "chat/openaikeychain.h"
#include "foundation/text.h"

#include <QCryptographicHash>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace OpenAIRules {

namespace {

// instructions() joins this to the role line without a separator, so the two leading newlines are
// what sets it apart.
const QString guidance = QStringLiteral(
    "\n\nBehave like a senior engineering and product collaborator:\n- Be warm, direct, precise, and proactive.\n"
    "- For coding, debugging, architecture, product, and workflow questions, reason from the user's goal and give "
    "concrete next actions.\n- Prefer implementation-ready answers: commands, file paths, code snippets, patch-style "
    "edits, test steps, or checklists when useful.\n- Call out risks, assumptions, and missing context without being "
    "fussy.\n- If the task is ambiguous, ask one or two focused questions; otherwise make reasonable assumptions and "
    "move.\n- For reviews, lead with bugs, regressions, risks, and missing tests.\n- Keep casual questions "
    "lightweight, but make technical answers feel like Codex: thoughtful, practical, and grounded.\n\nImportant "
    "capability boundary:\nIn this Kov AI desktop chat you do not automatically have Codex's local filesystem, shell, "
    "browser, or apply-patch tools. Do not claim you ran commands, read files, edited code, browsed, or verified "
    "something unless the user provided that evidence in the chat. When tool access would matter, say exactly what "
    "you would inspect or run next.\n");

// The fallback covers a missing or non-text value only. A text that is blank comes back empty, not
// as the fallback.
QString trimmedText(const QJsonObject &object, const char *key, const QString &fallback)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? Text::trimmed(value.toString()) : fallback;
}

} // namespace

QString LocalOpenAIError::description() const
{
    switch (m_kind) {
    case Kind::requestFailed:
        // The only kind built with a message of its own; the others have fixed texts.
        return m_message;
    case Kind::missingAPIKey:
        return QStringLiteral("Direct OpenAI is not connected.");
    case Kind::invalidURL:
        return QStringLiteral("The OpenAI API URL is invalid.");
    case Kind::emptyResponse:
        return QStringLiteral("OpenAI returned an empty response.");
    case Kind::keyringLocked:
        return QStringLiteral("Your keyring is locked, so your saved OpenAI key could not be read. Unlock the keyring "
                              "and send the message again.");
    }
    return m_message;
}

PageRequest pageRequest(const QJsonObject &body, const std::function<QString()> &newID)
{
    PageRequest request;
    const QJsonValue id = body.value(QLatin1String("id"));
    // Any text is kept as the id, even an empty one; newID runs only when the value is missing or
    // not text.
    request.id = id.isString() ? id.toString() : newID();
    const QJsonValue action = body.value(QLatin1String("action"));
    const QString name = action.isString() ? action.toString() : QString();
    // The action starts as message, so a missing or unknown name is treated as a message. So is a
    // "cancel" without a text id: a fresh id could not match any message sent before.
    if (name == QLatin1String("status"))
        request.action = PageRequest::Action::status;
    else if (name == QLatin1String("openSettings"))
        request.action = PageRequest::Action::openSettings;
    else if (name == QLatin1String("cancel") && id.isString())
        request.action = PageRequest::Action::cancel;
    // The other actions need only the id, and their remaining fields stay at their defaults.
    if (request.action != PageRequest::Action::message)
        return request;

    const QJsonValue message = body.value(QLatin1String("message"));
    // A missing or blank message is not an error here; it gives an empty string for the caller to
    // deal with.
    request.message = message.isString() ? Text::trimmed(message.toString()) : QString();
    const QJsonValue agentMode = body.value(QLatin1String("agentMode"));
    const QJsonValue modelMode = body.value(QLatin1String("modelMode"));
    // The type decides, not the content: a blank agentMode still wins, so agentMode "" with
    // modelMode "Research" gives no specialist.
    if (agentMode.isString())
        request.specialist = Text::trimmed(agentMode.toString());
    else if (modelMode.isString())
        request.specialist = Text::trimmed(modelMode.toString());
    request.policy = localWorkspaceInstruction(body.value(QLatin1String("workspaceContext")));
    request.history = localConversationHistory(body.value(QLatin1String("history")));
    return request;
}

// The scope instruction is the one required field. Without it there is no policy at all, whatever
// else the context holds.
std::optional<QString> localWorkspaceInstruction(const QJsonValue &context)
{
    if (!context.isObject())
        return std::nullopt;
    const QJsonObject object = context.toObject();
    const QString scope = trimmedText(object, "scopeInstruction", {});
    if (scope.isEmpty())
        return std::nullopt;
    const QString workspace = trimmedText(object, "workspaceName", QStringLiteral("Dedicated Workspace"));
    const QString agent = trimmedText(object, "activeAgent", QStringLiteral("Main operator"));
    const QString approval = trimmedText(object, "approvalDetail", {});
    QStringList helpers;
    const QJsonValue helperList = object.value(QLatin1String("helpers"));
    if (helperList.isArray()) {
        const QJsonArray entries = helperList.toArray();
        // Helpers must all be objects; one that is not makes the list unreadable.
        const bool allObjects
            = std::all_of(entries.begin(), entries.end(), [](const QJsonValue &v) { return v.isObject(); });
        if (allObjects) {
            for (const QJsonValue &entry : entries) {
                const QJsonValue name = entry.toObject().value(QLatin1String("name"));
                // A nameless helper is skipped by itself, while an entry that is not an object
                // empties the list. [{"name":"A"},{}] gives "A", but [{"name":"A"},5] gives no
                // helpers. Names are used untrimmed.
                if (name.isString() && !name.toString().isEmpty())
                    helpers.append(name.toString());
            }
        }
    }
    return QStringLiteral("You are working inside ") + workspace + QStringLiteral(". ") + scope
        + QStringLiteral("\nThe currently selected agent is ") + agent
        + QStringLiteral(". The only available specialist helpers are: ") + helpers.join(QStringLiteral(", "))
        + QStringLiteral(".\nDo not answer or act on unrelated requests in this workspace. Route those requests to the "
                         "general Kov AI Agent or the appropriate pack instead.\nApproval policy: ")
        + approval;
}

QList<Turn> localConversationHistory(const QJsonValue &history)
{
    QList<Turn> turns;
    if (!history.isArray())
        return turns;
    const QJsonArray entries = history.toArray();
    // One entry that is not an object discards the whole history, whereas an object with unusable
    // fields is skipped alone in the loop.
    if (!std::all_of(entries.begin(), entries.end(), [](const QJsonValue &v) { return v.isObject(); }))
        return turns;
    // With 14 entries and a limit of 10, start is 4 and entries 4 to 13 are looked at. The cut
    // comes before the filtering, so skipped entries use up places and older ones do not move in
    // to replace them.
    const qsizetype start = std::max<qsizetype>(0, entries.size() - maximumHistoryTurns);
    for (qsizetype i = start; i < entries.size(); ++i) {
        const QJsonObject entry = entries.at(i).toObject();
        const QJsonValue role = entry.value(QLatin1String("role"));
        const QJsonValue content = entry.value(QLatin1String("content"));
        if (!role.isString() || !content.isString())
            continue;
        const QString lowered = role.toString().toLower();
        // Only these two roles pass, in any letter case, so a "system" turn in the page's history
        // never reaches the request. The lower-case form is stored, which inputTurns relies on
        // when it compares the role.
        if (lowered != QLatin1String("user") && lowered != QLatin1String("assistant"))
            continue;
        const QString text = Text::trimmed(content.toString());
        if (text.isEmpty())
            continue;
        turns.append({lowered, Text::leftGraphemes(text, maximumTurnLength)});
    }
    return turns;
}

// An empty name, "Main operator" and "Auto" all mean the main operator. The comparison is
// case-sensitive, so "auto" would be addressed as a subagent.
QString roleLine(const QString &specialist)
{
    if (!specialist.isEmpty() && specialist != QLatin1String("Main operator") && specialist != QLatin1String("Auto"))
        return QStringLiteral("Act as Kov AI's ") + specialist + QStringLiteral(" subagent.");
    return QStringLiteral("Act as Kov AI's main operator.");
}

// The order is role, guidance, then the workspace policy, which is left out altogether when there
// is none.
QString instructions(const QString &specialist, const std::optional<QString> &policy)
{
    QString text
        = QStringLiteral("You are Kov AI, a Codex-style AI teammate for Linux. ") + roleLine(specialist) + guidance;
    if (policy)
        text += QStringLiteral("\n\nDedicated workspace policy:\n") + *policy;
    return text;
}

QList<Turn> inputTurns(const QList<Turn> &history, const QString &message)
{
    QList<Turn> input = history;
    // The page may already have put the new message into its history, and sending it twice would
    // repeat the question. Both texts were trimmed on the way in, so an uncut copy compares equal.
    // An earlier turn with the same text does not count, only the last one.
    if (input.isEmpty() || input.last().role != QLatin1String("user") || input.last().content != message)
        input.append({QStringLiteral("user"), message});
    return input;
}

// QJsonObject keeps its keys sorted, so the bytes start with "input" whatever the order written
// here. The turns themselves are in an array and keep their order.
QByteArray requestBody(const QString &model, const QString &instructionText, const QList<Turn> &input)
{
    QJsonArray turns;
    for (const Turn &turn : input)
        turns.append(QJsonObject{{QStringLiteral("role"), turn.role}, {QStringLiteral("content"), turn.content}});
    const QJsonObject body{
        {QStringLiteral("model"), model},
        {QStringLiteral("reasoning"), QJsonObject{{QStringLiteral("effort"), QStringLiteral("high")}}},
        {QStringLiteral("instructions"), instructionText},
        {QStringLiteral("input"), turns}};
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

std::optional<QUrl> responsesEndpoint(const QString &apiBase)
{
    const QUrl base(Text::trimmed(apiBase), QUrl::StrictMode);
    // User info is refused so that no credentials sit in the address. A query or fragment is
    // refused because only the path is replaced below, and either would survive into the endpoint.
    if (!base.isValid() || base.host().isEmpty() || !base.userInfo().isEmpty() || base.hasQuery() || base.hasFragment())
        return std::nullopt;
    const QString path = base.path();
    if (!path.isEmpty() && path != QLatin1String("/"))
        return std::nullopt;
    const QString scheme = base.scheme();
    if (scheme == QLatin1String("http")) {
        // The key never travels in the clear, except to a stand-in on this computer.
        const QString host = base.host();
        const QHostAddress address(host);
        if (host != QLatin1String("localhost") && (address.isNull() || !address.isLoopback()))
            return std::nullopt;
    } else if (scheme != QLatin1String("https")) {
        return std::nullopt;
    }
    QUrl endpoint = base;
    endpoint.setPath(QStringLiteral("/v1/responses"));
    return endpoint;
}

// Walks the reply depth first and appends texts in document order, an object's own text before
// that of its children. It descends only into "output" and "content", so text under another key,
// such as a reasoning item's "summary", is not taken for the answer.
void collectOpenAIText(const QJsonValue &value, QStringList &into)
{
    if (value.isArray()) {
        for (const QJsonValue &element : value.toArray())
            collectOpenAIText(element, into);
        return;
    }
    if (!value.isObject())
        return;
    const QJsonObject object = value.toObject();
    const QString type = object.value(QLatin1String("type")).toString();
    const QJsonValue text = object.value(QLatin1String("text"));
    // Both the type and a string value are needed; a "text" that holds an object is passed over.
    if ((type == QLatin1String("output_text") || type == QLatin1String("text")) && text.isString())
        into.append(text.toString());
    if (object.contains(QLatin1String("output")))
        collectOpenAIText(object.value(QLatin1String("output")), into);
    if (object.contains(QLatin1String("content")))
        collectOpenAIText(object.value(QLatin1String("content")), into);
}

std::optional<QString> extractOpenAIText(const QJsonValue &reply)
{
    if (reply.isObject()) {
        const QJsonValue direct = reply.toObject().value(QLatin1String("output_text"));
        // A top-level output_text string settles the matter even when blank. The result is then an
        // empty text, not none, and the parts are not searched.
        if (direct.isString())
            return Text::trimmed(direct.toString());
    }
    QStringList parts;
    collectOpenAIText(reply, parts);
    // Parts are trimmed and blank ones dropped before joining, so "A ", " " and "B" give "A" and
    // "B" with one blank line between them.
    QStringList kept;
    for (const QString &part : std::as_const(parts)) {
        const QString trimmed = Text::trimmed(part);
        if (!trimmed.isEmpty())
            kept.append(trimmed);
    }
    if (kept.isEmpty())
        return std::nullopt;
    return kept.join(QStringLiteral("\n\n"));
}

std::optional<QString> extractOpenAIErrorMessage(const QJsonValue &reply)
{
    // toObject() on an array gives an empty object, so an array reply simply has no error message.
    const QJsonValue error = reply.toObject().value(QLatin1String("error"));
    if (!error.isObject())
        return std::nullopt;
    const QJsonValue message = error.toObject().value(QLatin1String("message"));
    if (!message.isString())
        return std::nullopt;
    return message.toString();
}

std::variant<QString, LocalOpenAIError> responseOutcome(int statusCode, const QByteArray &body)
{
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    // Parsing comes before the status check, so a 502 with an HTML body is reported as an
    // unreadable reply and not by its HTTP code.
    if (parseError.error != QJsonParseError::NoError)
        return LocalOpenAIError::requestFailed(
            QStringLiteral("The OpenAI reply could not be read: %1.").arg(parseError.errorString()));
    const QJsonValue reply = document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
    // Outside 200 to 299 the reply's own error message is preferred, and the status number is the
    // fallback.
    if (statusCode < 200 || statusCode > 299) {
        return LocalOpenAIError::requestFailed(extractOpenAIErrorMessage(reply).value_or(
            QStringLiteral("OpenAI request failed with HTTP %1.").arg(statusCode)));
    }
    const auto text = extractOpenAIText(reply);
    // Both forms of "nothing" end here: no text parts at all, and a blank output_text.
    if (!text || text->isEmpty())
        return LocalOpenAIError::emptyResponse();
    return *text;
}

// Goes through OpenAIKeychain, as does keyHintSettingsKey, so that the names cannot drift from
// those under which keys and hints are stored.
std::optional<QString> keychainAccount(const std::optional<QString> &accountID)
{
    return OpenAIKeychain::account(accountID);
}

std::optional<QString> keyHintSettingsKey(const std::optional<QString> &accountID)
{
    const auto account = OpenAIKeychain::account(accountID);
    if (!account)
        return std::nullopt;
    return OpenAIKeychain::hintKey(*account);
}

// ok is true even when the path is disabled or no key is saved, as the two flags carry that; it
// says that the status question was answered.
Json::OrderedObject statusReply(const QString &id, bool enabled, bool hasAPIKey)
{
    Json::OrderedObject reply;
    reply.insert(QStringLiteral("id"), id)
        .insert(QStringLiteral("ok"), true)
        .insert(QStringLiteral("kind"), QStringLiteral("status"))
        .insert(QStringLiteral("enabled"), enabled)
        .insert(QStringLiteral("hasAPIKey"), hasAPIKey)
        .insert(QStringLiteral("model"), modelIdentifier());
    return reply;
}

Json::OrderedObject answerReply(const QString &id, const QString &text)
{
    Json::OrderedObject reply;
    reply.insert(QStringLiteral("id"), id)
        .insert(QStringLiteral("ok"), true)
        .insert(QStringLiteral("kind"), QStringLiteral("message"))
        .insert(QStringLiteral("text"), text)
        .insert(QStringLiteral("model"), modelIdentifier());
    return reply;
}

// Uses the same kind as answerReply, so ok is what tells a failure from an answer. It carries
// error in place of text, and no model.
Json::OrderedObject failureReply(const QString &id, const QString &error)
{
    Json::OrderedObject reply;
    reply.insert(QStringLiteral("id"), id)
        .insert(QStringLiteral("ok"), false)
        .insert(QStringLiteral("kind"), QStringLiteral("message"))
        .insert(QStringLiteral("error"), error);
    return reply;
}

} // namespace OpenAIRules
