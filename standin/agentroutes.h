#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class QTcpSocket;

namespace Standin {

class Service;
struct RecordedRequest;

// The agent routes of the stand-in: threads of each account, messages that start runs,
// and the runs themselves (polled or followed as server-sent events), plus a stand-in of
// OpenAI's Responses endpoint for the direct path. Runs advance with time, one step per
// stepMs, so a test sees progress, partial text and the final answer in order.
class AgentRoutes
{
public:
    explicit AgentRoutes(Service &service);

    // True when the request was one of these routes (and has been answered).
    bool handle(const RecordedRequest &request, QTcpSocket *socket);

    // How long each of a run's three steps lasts.
    int stepMs = 250;
    // false: the stream route answers 404, so the page follows runs by polling.
    bool streamEnabled = true;
    // The key the OpenAI stand-in accepts; empty: any non-empty key.
    QString openAIKey;

    struct Thread
    {
        QString id;
        QString title;
        QJsonArray messages;
        QString updatedAt;
        // The agent pack selection the thread was created for; empty outside packs.
        QJsonObject packSelection;
    };
    QList<Thread> &threads(const QString &email) { return m_threads[email]; }
    int runCount() const { return int(m_jobs.size()); }

    // A file of an account: an uploaded attachment (text) or an image a run generated (JPEG).
    struct StoredFile
    {
        QString id;
        QString email;
        QString name;
        QString type;
        QByteArray data; // the content itself, not its base64
        QString requestId; // of the upload that made it; empty for generated images
    };
    const StoredFile *file(const QString &fileId) const;
    // The largest attachment the upload route takes, in bytes of content.
    qsizetype maximumUploadBytes = 2 * 1024 * 1024;

private:
    struct Job
    {
        QString id;
        QString email;
        QString threadId;
        QString message;
        QString requestId;
        // Around the answer: the image the run generated first, what it read from
        // attachments last.
        QString lead;
        QString extra;
        QElapsedTimer started;
        bool finished = false;
    };

    static void reply(QTcpSocket *socket, int status, const QJsonObject &body);
    static void failure(QTcpSocket *socket, int status, const QString &error);
    QJsonObject stateFor(const QString &email, const QString &threadId);
    QJsonObject userFor(const QString &email) const;
    Thread *thread(const QString &email, const QString &threadId);
    QJsonObject progressOf(Job &job);
    static QString answerFor(const QString &message, const QJsonObject &packSelection);

    void state(const RecordedRequest &request, QTcpSocket *socket, const QString &email);
    void newThread(const RecordedRequest &request, QTcpSocket *socket, const QString &email);
    void message(const RecordedRequest &request, QTcpSocket *socket, const QString &email);
    void job(const RecordedRequest &request, QTcpSocket *socket, const QString &email);
    void stream(const RecordedRequest &request, QTcpSocket *socket, const QString &email);
    void openAIResponses(const RecordedRequest &request, QTcpSocket *socket);
    void upload(const RecordedRequest &request, QTcpSocket *socket, const QString &email);
    void readFile(const RecordedRequest &request, QTcpSocket *socket, const QString &email);
    // The answer's lines about the attached files, or an error when one is not the account's.
    std::optional<QString> attachmentLines(const QString &email, const QJsonArray &fileIds) const;
    QString generatedImage(const QString &email);

    Service &m_service;
    QHash<QString, QList<Thread>> m_threads;
    QHash<QString, std::shared_ptr<Job>> m_jobs;
    int m_nextThread = 1;
    int m_nextJob = 1;
    int m_nextMessage = 1;
    QHash<QString, StoredFile> m_files;
    int m_nextFile = 1;
};

} // namespace Standin
