#pragma once

#include "foundation/sessionmodels.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

// What the client accepts of a thread list, whoever sent it (the chat page or the service):
// every rule here is a plain function so that hostile or broken input can be tried in a table.
namespace ConversationRules {

inline constexpr qsizetype maximumThreadIDLength = 96;
inline constexpr qsizetype maximumThreads = 500;
inline constexpr qsizetype maximumTitleLength = 120;
inline constexpr qsizetype maximumPreviewLength = 240;
inline constexpr qsizetype maximumUpdatedAtLength = 48;
inline constexpr qint64 maximumMessageCount = 1000000;

inline QString newChatTitle()
{
    return QStringLiteral("New chat");
}
inline QString defaultThreadID()
{
    return QStringLiteral("default");
}
inline QString historyRefreshError()
{
    return QStringLiteral("Task history could not be refreshed. Try again.");
}
inline QString nativeHistoryPath()
{
    return QStringLiteral("/api/agent/state?surface=desktop");
}

// Trimmed; then 1 to 96 characters, each a Unicode letter, mark or digit, "_" or "-".
std::optional<QString> normalizedConversationThreadID(const std::optional<QString> &text);
std::optional<QString> normalizedConversationThreadID(const QJsonValue &value);

// One entry of a thread list; none when it is no object or has no valid id.
std::optional<DesktopConversationThread> conversationThread(const QJsonValue &entry);
// The first 500 elements of an array, invalid entries skipped, order kept; anything else
// (a missing value included) gives an empty list.
QList<DesktopConversationThread> desktopConversationThreads(const QJsonValue &value);

// A thread-list snapshot posted by the chat page.
struct ConversationSnapshot
{
    QString accountID;
    QList<DesktopConversationThread> threads;
    QString activeThreadID;
};
// None when `accountID` is not text: such a snapshot is ignored.
std::optional<ConversationSnapshot> conversationSnapshot(const QJsonObject &body);

// The service's thread list for the native history: the threads when the reply is exactly
// status 200 with an object whose `ok` is the boolean true; none for anything else.
std::optional<QList<DesktopConversationThread>> nativeHistoryThreads(int statusCode, const QByteArray &body);

// The page-hook scripts of the native history.
QString refreshConversationHistoryScript();
QString openThreadScript(const QString &threadID);
QString newThreadScript();
// A hook script as given, wrapped so that the client learns whether the page had the hook:
// evaluates to "missing" when window.<hookName> was absent, else "called".
QString reportingHookScript(const QString &hookName, const QString &script);

// The chat page asks for this after it installed its hooks (posted as a conversation-state
// message, the one channel a page without privileges may use).
inline QString pageReadyAction()
{
    return QStringLiteral("chatPageReady");
}

} // namespace ConversationRules
