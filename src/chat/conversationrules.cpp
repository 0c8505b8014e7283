/*
 * Reads conversation lists from JSON into bounded thread records and builds the scripts that call
 * the page's conversation hooks. A message body enters through conversationSnapshot() and an HTTP
 * reply through nativeHistoryThreads(); both hand their "threads" value to
 * desktopConversationThreads(), which reads it entry by entry. An entry without an acceptable id
 * is dropped, while its other fields are cut to length or replaced by defaults. No state is kept
 * between calls.
 */
#include "chat/conversationrules.h"

#include "foundation/text.h"
#include "host/javascript.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>

namespace ConversationRules {

namespace {

bool isThreadIDScalar(char32_t scalar)
{
    if (scalar == U'_' || scalar == U'-')
        return true;
    // Letters, marks and numbers of every script pass. Marks are included so that a letter written
    // as a base plus a combining accent is accepted; spaces, dots, slashes and quotes are refused.
    switch (QChar::category(scalar)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
        return true;
    default:
        return false;
    }
}

QString textOr(const QJsonObject &object, const char *key, const QString &fallback)
{
    // A value of another type counts as absent, but an empty string is returned as it is.
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? value.toString() : fallback;
}

qint64 messageCount(const QJsonValue &value)
{
    // A number sent as text, such as "12", gives 0.
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
    // Only whole numbers count; a fraction or a number beyond 64 bits is no integer.
    if (!std::isfinite(number) || std::trunc(number) != number || std::fabs(number) > 9.2e18)
        return 0;
    // The range check above must come before this cast, which is undefined for a double outside 64
    // bits; 9.2e18 lies just below 2^63. A negative count such as -3 becomes 0.
    return std::clamp<qint64>(qint64(number), 0, maximumMessageCount);
}

} // namespace

std::optional<QString> normalizedConversationThreadID(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QString id = Text::trimmed(*text);
    // Trimming comes first, so " abc " is accepted as "abc" while "a b" fails in the loop below.
    // The length is counted in graphemes, but the characters are checked one code point at a time.
    if (id.isEmpty() || Text::graphemeCount(id) > maximumThreadIDLength)
        return std::nullopt;
    // UCS-4 joins surrogate pairs, so a letter beyond the basic plane is judged as one letter
    // instead of two surrogates, which would be refused.
    for (const char32_t scalar : id.toUcs4()) {
        if (!isThreadIDScalar(scalar))
            return std::nullopt;
    }
    return id;
}

std::optional<QString> normalizedConversationThreadID(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    // The explicit optional selects the other overload; a bare QString would convert equally well
    // to either parameter type.
    return normalizedConversationThreadID(std::optional<QString>(value.toString()));
}

std::optional<DesktopConversationThread> conversationThread(const QJsonValue &entry)
{
    if (!entry.isObject())
        return std::nullopt;
    const QJsonObject object = entry.toObject();
    const auto id = normalizedConversationThreadID(object.value(QLatin1String("id")));
    if (!id)
        return std::nullopt;
    DesktopConversationThread thread;
    thread.id = *id;
    thread.title = Text::leftGraphemes(Text::trimmed(textOr(object, "title", newChatTitle())), maximumTitleLength);
    // The fallback above covers a title that is missing or not a string; this one covers a title
    // that is empty once trimmed.
    if (thread.title.isEmpty())
        thread.title = newChatTitle();
    thread.preview = Text::leftGraphemes(Text::trimmed(textOr(object, "preview", {})), maximumPreviewLength);
    // The time stays text: it is cut to length, but neither trimmed nor parsed.
    thread.updatedAt = Text::leftGraphemes(textOr(object, "updatedAt", {}), maximumUpdatedAtLength);
    thread.messageCount = messageCount(object.value(QLatin1String("messageCount")));
    return thread;
}

QList<DesktopConversationThread> desktopConversationThreads(const QJsonValue &value)
{
    QList<DesktopConversationThread> threads;
    if (!value.isArray())
        return threads;
    const QJsonArray entries = value.toArray();
    // The limit applies to entries read, not threads kept: with a limit of 3 and a bad first
    // entry, two threads come back even if a fourth entry is good.
    const qsizetype count = std::min(entries.size(), maximumThreads);
    for (qsizetype i = 0; i < count; ++i) {
        if (auto thread = conversationThread(entries.at(i)))
            threads.append(std::move(*thread));
    }
    return threads;
}

std::optional<ConversationSnapshot> conversationSnapshot(const QJsonObject &body)
{
    const QJsonValue account = body.value(QLatin1String("accountID"));
    if (!account.isString())
        return std::nullopt;
    ConversationSnapshot snapshot;
    snapshot.accountID = account.toString();
    snapshot.threads = desktopConversationThreads(body.value(QLatin1String("threads")));
    // A missing or refused id becomes the default thread. The id is not compared with the list, so
    // it may name a thread that is not in it.
    snapshot.activeThreadID
        = normalizedConversationThreadID(body.value(QLatin1String("activeThreadId"))).value_or(defaultThreadID());
    return snapshot;
}

std::optional<QList<DesktopConversationThread>> nativeHistoryThreads(int statusCode, const QByteArray &body)
{
    if (statusCode != 200)
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue ok = object.value(QLatin1String("ok"));
    // Only a JSON true passes; 1 or "true" is refused.
    if (!ok.isBool() || !ok.toBool())
        return std::nullopt;
    // No value means the reply failed, whereas an empty list means it succeeded without usable
    // threads, which includes a reply that has no "threads" array.
    return desktopConversationThreads(object.value(QLatin1String("threads")));
}

QString refreshConversationHistoryScript()
{
    return QStringLiteral("(function() {\n  if (window.torvaneDesktopRefreshConversationHistory) {\n"
                          "    window.torvaneDesktopRefreshConversationHistory();\n  }\n})();");
}

QString openThreadScript(const QString &threadID)
{
    // The id becomes part of the code, so it is written as a JavaScript literal. Without the hook
    // the script does nothing and reports nothing.
    return QStringLiteral(
               "(function() {\n  if (window.torvaneDesktopOpenThread) {\n    window.torvaneDesktopOpenThread(")
        + javaScriptLiteral(threadID) + QStringLiteral(");\n  }\n})();");
}

QString newThreadScript()
{
    return QStringLiteral("(function() {\n  if (window.torvaneDesktopNewThread) {\n"
                          "    window.torvaneDesktopNewThread();\n  }\n})();");
}

QString reportingHookScript(const QString &hookName, const QString &script)
{
    // The hook's presence is recorded before the script runs, so nothing the script does to the
    // hook changes the report. A return inside the script would replace that report. The script is
    // appended after arg() has run, so a "%1" in it stays untouched.
    return QStringLiteral("(function() {\nvar hookPresent = typeof window.%1 === \"function\";\n").arg(hookName)
        + script + QStringLiteral("\nreturn hookPresent ? \"called\" : \"missing\";\n})();");
}

} // namespace ConversationRules
