#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace Standin {

struct RecordedRequest;

// One phone channel linked to an account.
struct ChannelBindingRecord
{
    QString channel; // "sms", "imessage"
    QString sender;
    QString recipient;
};

// The messaging state of one account.
struct MessagingAccount
{
    QString routeID;
    QString code;
    QStringList retiredCodes;
    QString recipient = QStringLiteral("+1 (415) 555-0101");
    std::optional<QString> maskedDestination;
    QString agentName = QStringLiteral("Kov");
    QString channel = QStringLiteral("imessage");
    bool channelsEnabled = true;
    QList<ChannelBindingRecord> bindings{
        {QStringLiteral("sms"), QStringLiteral("+1 415 555 0199"), QStringLiteral("+14155550123")},
        {QStringLiteral("imessage"), QStringLiteral("+1 415 555 0199"), QStringLiteral("+14155550101")},
    };
    bool saveCalls = true;
    bool saveSms = true;
    bool saveImessage = false;
    std::optional<QString> pin; // none: no call PIN yet
};

// "/api/messaging/route" (GET), "/api/messaging/route/rotate" (POST), "/api/settings/channels"
// (GET), "/api/settings/conversations" (GET, POST) and "/api/settings/call-pin" (POST), per
// signed-in account, and the hand-off page the route's link opens ("/messaging/connect/<code>").
// The link points at the stand-in's own loopback address. A rotation retires the old code;
// a new PIN marks every binding's pinConfigured.
class MessagingRoutes : public QObject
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

    // The account's state (a route with a fresh code on first use).
    MessagingAccount &account(const QString &email);
    // origin: "http://<host>:<port>" of the request, where the hand-off page is served.
    std::optional<Reply> route(const RecordedRequest &request, const QString &accountEmail, const QString &origin);

private:
    Reply routeReply(MessagingAccount &account, const QString &origin);
    Reply rotate(MessagingAccount &account, const QString &origin);
    Reply channels(const MessagingAccount &account);
    Reply conversations(MessagingAccount &account, const RecordedRequest &request);
    Reply callPin(MessagingAccount &account, const RecordedRequest &request);
    Reply handOffPage(const QString &code) const;

    QHash<QString, MessagingAccount> m_accounts;
    int m_nextRoute = 1;
};

} // namespace Standin
