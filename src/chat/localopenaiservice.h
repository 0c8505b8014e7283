#pragma once

#include "chat/openairules.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <optional>
#include <variant>

class OpenAIKeySource;
class QNetworkAccessManager;
class QNetworkReply;

// Runs the direct OpenAI requests of the chat page: finds the key (the key source, else the
// OPENAI_API_KEY environment variable), sends one Responses call per message, and ends a
// request when the page gives up on it. Owned by the host model.
class LocalOpenAIService : public QObject
{
    Q_OBJECT

public:
    using Outcome = std::variant<QString, OpenAIRules::LocalOpenAIError>;
    using Completion = std::function<void(const Outcome &)>;

    explicit LocalOpenAIService(QObject *parent = nullptr);
    ~LocalOpenAIService() override;

    // Not owned; none means only the environment is asked.
    void setKeySource(OpenAIKeySource *source) { m_keySource = source; }
    OpenAIKeySource *keySource() const { return m_keySource; }

    // The environment's key, trimmed; none when missing or blank.
    static std::optional<QString> environmentKey();

    // Looks the key up for the account (none: not signed in), then asks OpenAI at the
    // endpoint. The completion runs once, on the GUI thread, unless the request is cancelled.
    void request(const QString &id, const std::optional<QString> &accountID, const std::optional<QUrl> &endpoint,
                 const QString &instructions, const QList<OpenAIRules::Turn> &input, Completion completion);
    // Ends every request under that id without a completion; false when none was running.
    bool cancel(const QString &id);
    int runningCount() const { return int(m_running.size()); }

private:
    struct Running
    {
        quint64 serial = 0;
        QString id;
        QPointer<QNetworkReply> reply;
        Completion completion;
    };
    void send(quint64 serial, const QString &key, const QUrl &endpoint, const QByteArray &body);
    void finish(quint64 serial, const Outcome &outcome);

    OpenAIKeySource *m_keySource = nullptr;
    QNetworkAccessManager *m_network = nullptr;
    QHash<quint64, Running> m_running;
    quint64 m_nextSerial = 1;
};
