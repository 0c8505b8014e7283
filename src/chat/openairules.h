#pragma once

#include "foundation/json.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>
#include <variant>

// The direct OpenAI path without a network or a page: what a page request means, the text
// sent to OpenAI, how its reply is read, and the answers the page gets.
namespace OpenAIRules {

inline QString modelIdentifier()
{
    return QStringLiteral("gpt-5.6-sol");
}
inline constexpr int requestTimeoutMs = 180000;
inline constexpr int maximumHistoryTurns = 10;
inline constexpr qsizetype maximumTurnLength = 4000;
// Where OpenAI's API lives unless the settings name another host.
inline QString defaultAPIBase()
{
    return QStringLiteral("https://api.openai.com");
}
inline constexpr const char *apiBaseSettingsKey = "Torvane.openAIAPIBaseURL";

class LocalOpenAIError
{
public:
    enum class Kind { requestFailed, missingAPIKey, invalidURL, emptyResponse, keyringLocked };
    static LocalOpenAIError requestFailed(const QString &message) { return {Kind::requestFailed, message}; }
    static LocalOpenAIError missingAPIKey() { return {Kind::missingAPIKey, {}}; }
    static LocalOpenAIError invalidURL() { return {Kind::invalidURL, {}}; }
    static LocalOpenAIError emptyResponse() { return {Kind::emptyResponse, {}}; }
    // The saved key is behind a keyring that stayed locked. Its text must not read as a
    // missing key, which the page answers by asking the hosted agent instead.
    static LocalOpenAIError keyringLocked() { return {Kind::keyringLocked, {}}; }

    Kind kind() const { return m_kind; }
    QString description() const;

private:
    LocalOpenAIError(Kind kind, QString message)
        : m_kind(kind)
        , m_message(std::move(message))
    { }
    Kind m_kind;
    QString m_message;
};

struct Turn
{
    QString role;
    QString content;
    friend bool operator==(const Turn &, const Turn &) = default;
};

// What the page asked for.
struct PageRequest
{
    // "cancel" is the page giving up on a message it sent under the same id.
    enum class Action { status, openSettings, message, cancel };
    QString id;
    Action action = Action::message;
    QString message; // trimmed
    QString specialist; // trimmed; empty when none
    std::optional<QString> policy;
    QList<Turn> history;
};
// newID gives the id of a body without a text `id`.
PageRequest pageRequest(const QJsonObject &body, const std::function<QString()> &newID);

std::optional<QString> localWorkspaceInstruction(const QJsonValue &context);
QList<Turn> localConversationHistory(const QJsonValue &history);

QString roleLine(const QString &specialist);
QString instructions(const QString &specialist, const std::optional<QString> &policy);
// The history, then the message as a user turn unless it already is the last turn.
QList<Turn> inputTurns(const QList<Turn> &history, const QString &message);
QByteArray requestBody(const QString &model, const QString &instructions, const QList<Turn> &input);

// The Responses endpoint under a configured API base: https to any host, or http to a
// loopback host (a local stand-in); no user info, query or fragment. None otherwise.
std::optional<QUrl> responsesEndpoint(const QString &apiBase);

std::optional<QString> extractOpenAIText(const QJsonValue &reply);
void collectOpenAIText(const QJsonValue &value, QStringList &into);
std::optional<QString> extractOpenAIErrorMessage(const QJsonValue &reply);
// The outcome of a finished exchange: status 0 when the reply was not HTTP.
std::variant<QString, LocalOpenAIError> responseOutcome(int statusCode, const QByteArray &body);

// The keychain item's account name of a service account, and the settings key of its
// "a key is saved" hint; none for a blank account.
std::optional<QString> keychainAccount(const std::optional<QString> &accountID);
std::optional<QString> keyHintSettingsKey(const std::optional<QString> &accountID);

// Answers for the page's torvaneDesktopOpenAIUpdate hook.
Json::OrderedObject statusReply(const QString &id, bool enabled, bool hasAPIKey);
Json::OrderedObject answerReply(const QString &id, const QString &text);
Json::OrderedObject failureReply(const QString &id, const QString &error);

inline QString emptyMessageError()
{
    return QStringLiteral("Type a message before sending.");
}
inline QString fallbackOffError()
{
    return QStringLiteral("Direct OpenAI fallback is off. Enable it in Kov AI Settings.");
}

} // namespace OpenAIRules
