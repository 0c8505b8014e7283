#pragma once

// The agent phone line as the client knows it: the voice backend's readiness, the linked
// Twilio number, its recent calls and the agents it can be routed to, the state the host
// model publishes, the reply envelope of every phone request and the three request bodies.
// Replies are only decoded, bodies only encoded; nothing here is stored.

#include "foundation/json.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The service's voice backend for phone calls.
class AgentPhoneConfiguration
{
    Q_GADGET
    QML_VALUE_TYPE(agentPhoneConfiguration)
    Q_PROPERTY(bool ready MEMBER ready)
    Q_PROPERTY(QStringList missing MEMBER missing)
    Q_PROPERTY(QString model MEMBER model)

public:
    bool ready = false;
    QStringList missing;
    QString model;
    QString provider;

    // Before the service has answered.
    static AgentPhoneConfiguration unavailable();
    static Json::Decoded<AgentPhoneConfiguration> fromJson(const QJsonValue &value);
    friend bool operator==(const AgentPhoneConfiguration &, const AgentPhoneConfiguration &) = default;
};

// An agent of the account that a line can be routed to.
struct AgentPhoneAgent
{
    QString id;
    QString name;
    QString voice;
    QString role;

    static Json::Decoded<AgentPhoneAgent> fromJson(const QJsonValue &value);
    friend bool operator==(const AgentPhoneAgent &, const AgentPhoneAgent &) = default;
};

// The linked phone number.
struct AgentPhoneLine
{
    QString id;
    QString provider;
    QString label;
    QString phoneNumber;
    QString maskedPhoneNumber;
    QString agentId;
    QString agentName;
    QString voice;
    bool inboundEnabled = false;
    bool outboundEnabled = false;
    QStringList allowedInboundCallers; // empty: any caller
    QString status; // exactly "active" is healthy
    QString webhookUrl;
    std::optional<QString> connectedAt;
    std::optional<QString> lastSyncedAt;
    QString syncError;

    static Json::Decoded<AgentPhoneLine> fromJson(const QJsonValue &value);
    friend bool operator==(const AgentPhoneLine &, const AgentPhoneLine &) = default;
};

// One recent call on the line.
struct AgentPhoneCall
{
    QString id;
    QString lineId;
    QString direction; // exactly "inbound" is inbound; anything else is outbound
    QString remoteNumber;
    QString maskedRemoteNumber;
    QString status;
    QString agentId;
    QString agentName;
    QString purpose; // may be empty
    std::optional<QString> startedAt;
    std::optional<QString> updatedAt;
    std::optional<QString> completedAt;
    std::optional<qint64> durationSeconds;

    bool isInbound() const { return direction == QLatin1String("inbound"); }
    // The time of the last status change (else the start) in the locale's abbreviated date
    // and short time, in the given zone; "Recently" when there is none or it does not parse.
    // An unparseable update time does not fall back to the start.
    QString timestampLabel(const QLocale &locale = QLocale(),
                           const QTimeZone &zone = QTimeZone::systemTimeZone()) const;

    static Json::Decoded<AgentPhoneCall> fromJson(const QJsonValue &value);
    friend bool operator==(const AgentPhoneCall &, const AgentPhoneCall &) = default;
};

// An internet date-time exactly: date, time with seconds, "Z" or a "+hh:mm"/"-hh:mm"
// offset, no fractional seconds. Qt's ISO parsing is looser (fractions, missing seconds,
// no zone), so the pattern is checked first.
std::optional<QDateTime> parseInternetDateTime(const QString &text);

// The phone line as the host model publishes it to views.
class AgentPhoneState
{
    Q_GADGET
    QML_VALUE_TYPE(agentPhoneState)
    Q_PROPERTY(bool loaded MEMBER loaded)
    Q_PROPERTY(bool hasLine READ hasLine)
    Q_PROPERTY(QString warning MEMBER warning)
    Q_PROPERTY(AgentPhoneConfiguration configuration MEMBER configuration)

public:
    AgentPhoneConfiguration configuration = AgentPhoneConfiguration::unavailable();
    std::optional<AgentPhoneLine> line;
    QList<AgentPhoneCall> calls; // in the service's order
    QList<AgentPhoneAgent> agents; // in the service's order
    QString warning; // empty: none
    bool loaded = false; // a reply was applied since the last reset

    bool hasLine() const { return line.has_value(); }

    // The initial and reset value: nothing known.
    static AgentPhoneState unavailable() { return {}; }

    friend bool operator==(const AgentPhoneState &, const AgentPhoneState &) = default;
};

// The reply body of every phone request.
struct AgentPhoneEnvelope
{
    bool ok = false;
    std::optional<AgentPhoneConfiguration> configuration;
    std::optional<AgentPhoneLine> line;
    std::optional<QList<AgentPhoneCall>> calls;
    std::optional<QList<AgentPhoneAgent>> agents;
    std::optional<AgentPhoneCall> call; // the call just placed; read, never used
    std::optional<QString> warning;
    std::optional<QString> error;

    static Json::Decoded<AgentPhoneEnvelope> fromJson(const QJsonValue &value);
    static Json::Decoded<AgentPhoneEnvelope> decode(const QByteArray &body);
};

// Linking a number. Carries the Twilio credentials: never logged, stored or shown.
struct AgentPhoneLinkRequest
{
    QString accountSid;
    QString authToken;
    QString phoneNumber;
    QString label;
    QString agentId;
    bool inboundEnabled = true;
    bool outboundEnabled = true;
    QStringList allowedInboundCallers;

    QByteArray toJson() const;
};

// Changing the routing of the linked number; no credentials, no number.
struct AgentPhoneRoutingRequest
{
    QString label;
    QString agentId;
    bool inboundEnabled = true;
    bool outboundEnabled = true;
    QStringList allowedInboundCallers;

    QByteArray toJson() const;
};

// Placing one outbound call.
struct AgentPhoneOutboundRequest
{
    QString to;
    QString purpose;

    QByteArray toJson() const;
};
