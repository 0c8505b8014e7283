#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <optional>

namespace Standin {

struct RecordedRequest;

// One connector of an account as the stand-in keeps it.
struct ConnectorRecord
{
    QString slug;
    QString name;
    QString category;
    QString status; // "connected", "disconnected", "action_required", "setup_required", "unavailable"
    std::optional<QString> connectionStatus;
};

// The connected apps of one account and the provider's condition.
struct ConnectorAccount
{
    bool configured = true;
    bool available = true;
    std::optional<QString> reason;
    QList<ConnectorRecord> connectors;
};

// "/api/connectors" (GET) and "/api/connectors/<slug>" (POST connects, DELETE disconnects),
// per signed-in account. A connect answers with an https link on the provider's connect
// host; the connection only appears once a test marks it (markConnected) or, when a
// confirmation delay is set (local QA), that long after the connect call.
class ConnectorRoutes : public QObject
{
    Q_OBJECT

public:
    struct Reply
    {
        int status = 200;
        QList<std::pair<QByteArray, QByteArray>> headers;
        QByteArray body;
    };

    using QObject::QObject;

    // The catalog every account starts with: both slug vocabularies, every status.
    static QList<ConnectorRecord> defaultCatalog();
    // The account's connectors (created from the default catalog on first use).
    ConnectorAccount &account(const QString &email);
    // Test control: the provider reports the connection as made.
    bool markConnected(const QString &email, const QString &slug);
    // The link a connect returns; "%1" is replaced by the slug.
    void setAuthorizationLink(const QString &pattern) { m_linkPattern = pattern; }
    // Local QA: a connect is confirmed this long after the call; zero: never by itself.
    void setConfirmationDelay(std::chrono::milliseconds delay) { m_confirmationDelay = delay; }

    // The reply for a connector route; none when the request is not one. accountEmail is
    // the signed-in account of the request, empty when none.
    std::optional<Reply> route(const RecordedRequest &request, const QString &accountEmail);

private:
    Reply list(const QString &email);
    Reply connectOne(const QString &email, const QString &slug);
    Reply disconnectOne(const QString &email, const QString &slug);
    ConnectorRecord *find(const QString &email, const QString &slug);

    QHash<QString, ConnectorAccount> m_accounts;
    QString m_linkPattern = QStringLiteral("https://connect.composio.dev/link/%1");
    std::chrono::milliseconds m_confirmationDelay{0};
};

} // namespace Standin
