#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace Standin {

struct RecordedRequest;

// The agent phone of one account as the stand-in keeps it. The Auth Token of a link is
// checked and dropped: nothing here ever holds or echoes it.
struct PhoneAccount
{
    bool ready = true;
    QStringList missing;
    QString model = QStringLiteral("gpt-realtime");
    QString provider = QStringLiteral("Twilio + OpenAI Realtime SIP");
    QJsonArray agents;
    std::optional<QJsonObject> line;
    QJsonArray calls; // newest first
    QString warning; // empty: none
    bool notFound = false; // an environment without the phone back end: every route says "Not found"
};

// "/api/account/phone" (GET reads, POST links, PUT changes the routing, DELETE disconnects)
// and "/api/account/phone/calls" (POST places an outbound call), per signed-in account.
class PhoneRoutes
{
public:
    struct Reply
    {
        int status = 200;
        QList<std::pair<QByteArray, QByteArray>> headers;
        QByteArray body;
    };

    // The agents every account starts with.
    static QJsonArray defaultAgents();
    // The account's phone (made on first use: ready, two agents, no line).
    PhoneAccount &account(const QString &email);
    // Test control: a call the provider reported, put first in the recent calls.
    void addCall(const QString &email, const QJsonObject &call);

    // The reply for a phone route; none when the request is not one. accountEmail is the
    // signed-in account of the request, empty when none.
    std::optional<Reply> route(const RecordedRequest &request, const QString &accountEmail);

private:
    Reply read(PhoneAccount &phone) const;
    Reply link(PhoneAccount &phone, const QJsonObject &body);
    Reply updateRouting(PhoneAccount &phone, const QJsonObject &body);
    Reply disconnect(PhoneAccount &phone);
    Reply placeCall(PhoneAccount &phone, const QJsonObject &body);
    QJsonObject state(const PhoneAccount &phone) const;
    std::optional<QJsonObject> agent(const PhoneAccount &phone, const QString &id) const;

    QHash<QString, PhoneAccount> m_accounts;
    int m_nextID = 1;
};

} // namespace Standin
