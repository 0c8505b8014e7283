/*
 * Sends a chat message to the given endpoint with the user's own key and hands back either the
 * answer or an error. A request is an entry in m_running under a fresh serial, and the entry's
 * presence means the result is still wanted. request() adds it and looks up the key, send() posts
 * the body, and finish() removes the entry and runs its completion. Later steps look the serial up
 * first and stop when it is gone, so cancel() silences a request by removing its entry.
 */
#include "chat/localopenaiservice.h"

#include "chat/openaikeysource.h"
#include "foundation/text.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

LocalOpenAIService::LocalOpenAIService(QObject *parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
{
    // The key must never ride along to another host: no cookies kept, no redirects followed.
    m_network->setCookieJar(nullptr);
    // A redirect ends the exchange as an ordinary reply with its 3xx status, which is then judged
    // like other statuses.
    m_network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

LocalOpenAIService::~LocalOpenAIService()
{
    // The table is emptied and each reply disconnected before the abort, because abort() emits
    // finished at once and would otherwise call into an object being destroyed. Completions are
    // not run.
    const auto running = std::exchange(m_running, {});
    for (const Running &entry : running) {
        if (entry.reply) {
            entry.reply->disconnect(this);
            entry.reply->abort();
        }
    }
}

std::optional<QString> LocalOpenAIService::environmentKey()
{
    const QString key = Text::trimmed(qEnvironmentVariable("OPENAI_API_KEY"));
    if (key.isEmpty())
        return std::nullopt;
    return key;
}

void LocalOpenAIService::request(const QString &id, const std::optional<QString> &accountID,
                                 const std::optional<QUrl> &endpoint, const QString &instructions,
                                 const QList<OpenAIRules::Turn> &input, Completion completion)
{
    // The serial, not the page's id, is the key, so two requests with the same id stay separate.
    // The entry goes in before the key lookup, which lets cancel() reach a request that has no
    // reply yet.
    const quint64 serial = m_nextSerial++;
    m_running.insert(serial, Running{serial, id, {}, std::move(completion)});
    const QByteArray body = OpenAIRules::requestBody(OpenAIRules::modelIdentifier(), instructions, input);

    auto withKey = [this, serial, endpoint, body](const OpenAIKeyRead &saved) {
        if (!m_running.contains(serial))
            return; // cancelled while the key was read
        // A saved key wins; a missing or blank one, such as "  ", falls back to the environment. A
        // locked keyring therefore matters only when the environment has no key either.
        QString key = Text::trimmed(saved.key.value_or(QString()));
        if (key.isEmpty())
            key = environmentKey().value_or(QString());
        // A key behind a locked keyring is still the user's choice of path: the page says so
        // instead of handing the message to the hosted agent.
        if (key.isEmpty() && saved.locked) {
            finish(serial, OpenAIRules::LocalOpenAIError::keyringLocked());
            return;
        }
        if (key.isEmpty()) {
            finish(serial, OpenAIRules::LocalOpenAIError::missingAPIKey());
            return;
        }
        if (!endpoint) {
            finish(serial, OpenAIRules::LocalOpenAIError::invalidURL());
            return;
        }
        send(serial, key, *endpoint, body);
    };

    if (m_keySource && accountID && !accountID->isEmpty()) {
        m_keySource->readKey(*accountID, this, withKey);
        return;
    }
    // Same turn order as a key source: the answer never comes before the call returns.
    QMetaObject::invokeMethod(
        this, [withKey] { withKey(OpenAIKeyRead()); }, Qt::QueuedConnection);
}

void LocalOpenAIService::send(quint64 serial, const QString &key, const QUrl &endpoint, const QByteArray &body)
{
    QNetworkRequest request(endpoint);
    // The limit applies to a stalled transfer: Qt aborts the reply when no bytes move for that
    // long, and it then finishes with an error.
    request.setTransferTimeout(OpenAIRules::requestTimeoutMs);
    request.setRawHeader("Authorization", "Bearer " + key.toUtf8());
    request.setRawHeader("Content-Type", "application/json");
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    QNetworkReply *reply = m_network->post(request, body);
    // The entry is known to exist, since withKey checked it in this same turn; operator[] would
    // otherwise insert an empty one.
    m_running[serial].reply = reply;
    connect(reply, &QNetworkReply::finished, this, [this, serial, reply] {
        // Scheduled before the lookup so that the reply of a cancelled request is freed too.
        reply->deleteLater();
        if (!m_running.contains(serial))
            return;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // An HTTP error status still carries a body worth reading; only a failed exchange does not.
        if (reply->error() != QNetworkReply::NoError && !status.isValid()) {
            // cancel() removes the entry before it aborts, so a cancelled operation that gets this
            // far comes from the transfer timeout and is worded as one.
            finish(serial,
                   OpenAIRules::LocalOpenAIError::requestFailed(reply->error() == QNetworkReply::OperationCanceledError
                                                                        || reply->error() == QNetworkReply::TimeoutError
                                                                    ? QStringLiteral("The request timed out.")
                                                                    : reply->errorString()));
            return;
        }
        const auto outcome = OpenAIRules::responseOutcome(status.isValid() ? status.toInt() : 0, reply->readAll());
        if (const auto *text = std::get_if<QString>(&outcome))
            finish(serial, *text);
        else
            finish(serial, std::get<OpenAIRules::LocalOpenAIError>(outcome));
    });
}

void LocalOpenAIService::finish(quint64 serial, const Outcome &outcome)
{
    const auto found = m_running.find(serial);
    if (found == m_running.end())
        return;
    // The completion is moved out and the entry erased before it runs, because it may start or
    // cancel requests and so change the table under the iterator.
    Completion completion = std::move(found->completion);
    m_running.erase(found);
    if (completion)
        completion(outcome);
}

bool LocalOpenAIService::cancel(const QString &id)
{
    bool any = false;
    for (auto it = m_running.begin(); it != m_running.end();) {
        if (it->id != id) {
            ++it;
            continue;
        }
        any = true;
        // The reply pointer is copied before the erase destroys the entry, and the abort comes
        // last: it emits finished at once, and that handler must find no entry. A null reply means
        // the key is still being read, and withKey stops when it returns.
        QPointer<QNetworkReply> reply = it->reply;
        it = m_running.erase(it);
        if (reply)
            reply->abort();
    }
    return any;
}
