/*
 * Decodes the phone service's replies, encodes the bodies of phone requests and words the time of
 * a call. A reply enters through AgentPhoneEnvelope::decode(), and the envelope's fromJson() hands
 * each nested object to the fromJson() of its own type. Requests go the other way, from struct
 * fields through an ordered JSON object to bytes. Time stamps travel as plain text and are parsed
 * only when a label is wanted.
 */
#include "foundation/phonemodels.h"

#include "foundation/text.h"

#include <QRegularExpression>

AgentPhoneConfiguration AgentPhoneConfiguration::unavailable()
{
    // Only the provider's name is filled in; ready stays false and the missing list and model stay
    // empty, so nothing can take this value for a working backend.
    AgentPhoneConfiguration c;
    c.provider = QStringLiteral("Twilio + OpenAI Realtime SIP");
    return c;
}

Json::Decoded<AgentPhoneConfiguration> AgentPhoneConfiguration::fromJson(const QJsonValue &value)
{
    Json::Reader r(value, QStringLiteral("configuration"));
    AgentPhoneConfiguration c;
    // Single reads are not checked here or in the other decoders of this file; finish() settles
    // the outcome for the whole record.
    c.ready = r.boolean(QStringLiteral("ready"));
    c.missing = r.stringList(QStringLiteral("missing"));
    c.model = r.string(QStringLiteral("model"));
    c.provider = r.string(QStringLiteral("provider"));
    return r.finish(std::move(c));
}

Json::Decoded<AgentPhoneAgent> AgentPhoneAgent::fromJson(const QJsonValue &value)
{
    Json::Reader r(value, QStringLiteral("agent"));
    AgentPhoneAgent a;
    a.id = r.string(QStringLiteral("id"));
    a.name = r.string(QStringLiteral("name"));
    a.voice = r.string(QStringLiteral("voice"));
    a.role = r.string(QStringLiteral("role"));
    return r.finish(std::move(a));
}

Json::Decoded<AgentPhoneLine> AgentPhoneLine::fromJson(const QJsonValue &value)
{
    Json::Reader r(value, QStringLiteral("line"));
    AgentPhoneLine l;
    l.id = r.string(QStringLiteral("id"));
    l.provider = r.string(QStringLiteral("provider"));
    l.label = r.string(QStringLiteral("label"));
    l.phoneNumber = r.string(QStringLiteral("phoneNumber"));
    l.maskedPhoneNumber = r.string(QStringLiteral("maskedPhoneNumber"));
    l.agentId = r.string(QStringLiteral("agentId"));
    l.agentName = r.string(QStringLiteral("agentName"));
    l.voice = r.string(QStringLiteral("voice"));
    l.inboundEnabled = r.boolean(QStringLiteral("inboundEnabled"));
    l.outboundEnabled = r.boolean(QStringLiteral("outboundEnabled"));
    l.allowedInboundCallers = r.stringList(QStringLiteral("allowedInboundCallers"));
    l.status = r.string(QStringLiteral("status"));
    l.webhookUrl = r.string(QStringLiteral("webhookUrl"));
    // Both times are kept as the text received, so their format is not checked while decoding.
    l.connectedAt = r.optionalString(QStringLiteral("connectedAt"));
    l.lastSyncedAt = r.optionalString(QStringLiteral("lastSyncedAt"));
    l.syncError = r.string(QStringLiteral("syncError"));
    return r.finish(std::move(l));
}

Json::Decoded<AgentPhoneCall> AgentPhoneCall::fromJson(const QJsonValue &value)
{
    Json::Reader r(value, QStringLiteral("call"));
    AgentPhoneCall c;
    c.id = r.string(QStringLiteral("id"));
    c.lineId = r.string(QStringLiteral("lineId"));
    c.direction = r.string(QStringLiteral("direction"));
    c.remoteNumber = r.string(QStringLiteral("remoteNumber"));
    c.maskedRemoteNumber = r.string(QStringLiteral("maskedRemoteNumber"));
    c.status = r.string(QStringLiteral("status"));
    c.agentId = r.string(QStringLiteral("agentId"));
    c.agentName = r.string(QStringLiteral("agentName"));
    c.purpose = r.string(QStringLiteral("purpose"));
    // The stamps are not parsed here. One in an unexpected format costs the call its time label,
    // not the decoding of the reply.
    c.startedAt = r.optionalString(QStringLiteral("startedAt"));
    c.updatedAt = r.optionalString(QStringLiteral("updatedAt"));
    c.completedAt = r.optionalString(QStringLiteral("completedAt"));
    c.durationSeconds = r.optionalInteger(QStringLiteral("durationSeconds"));
    return r.finish(std::move(c));
}

std::optional<QDateTime> parseInternetDateTime(const QString &text)
{
    // Made once and shared by every call.
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2}):(\\d{2}):(\\d{2})(?:(Z)|([+-])(\\d{2}):(\\d{2}))$"));
    // For "2024-05-01T09:30:00-05:30", groups 1 to 6 hold the date and time, 7 is empty, 8 is "-",
    // 9 is "05" and 10 is "30". With a final "Z", group 7 is filled and 8 to 10 are empty.
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    // The pattern counts digits only, so month 13, 30 February or hour 25 gets this far and is
    // refused here.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    int offsetSeconds = 0;
    // An empty group 7 means a numeric offset; with "Z" the offset stays 0.
    if (m.captured(7).isEmpty()) {
        const int hours = m.captured(9).toInt();
        const int minutes = m.captured(10).toInt();
        // Two digits allow up to 99, so the offset needs its own range check: "+24:00" and
        // "+01:60" are refused.
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        // "-05:30" gives (5 * 3600 + 30 * 60) * -1 = -19800 seconds. The sign applies to hours and
        // minutes together.
        offsetSeconds = (hours * 3600 + minutes * 60) * (m.captured(8) == QLatin1String("-") ? -1 : 1);
    }
    const QDateTime moment(date, time, Qt::OffsetFromUTC, offsetSeconds);
    if (!moment.isValid())
        return std::nullopt;
    return moment;
}

QString AgentPhoneCall::timestampLabel(const QLocale &locale, const QTimeZone &zone) const
{
    // The choice depends on presence alone. With neither stamp set this refers to the empty
    // startedAt, which the next check catches.
    const std::optional<QString> &stamp = updatedAt ? updatedAt : startedAt;
    if (!stamp)
        return QStringLiteral("Recently");
    const std::optional<QDateTime> moment = parseInternetDateTime(*stamp);
    if (!moment)
        return QStringLiteral("Recently");
    // The zone is applied before formatting because it can move the date: 22:30 UTC reads as 00:30
    // on the next day in a zone two hours ahead.
    return Text::abbreviatedDateTime(moment->toTimeZone(zone), locale);
}

Json::Decoded<AgentPhoneEnvelope> AgentPhoneEnvelope::fromJson(const QJsonValue &value)
{
    Json::Reader r(value, QStringLiteral("phone"));
    AgentPhoneEnvelope e;
    e.ok = r.boolean(QStringLiteral("ok"));
    e.configuration
        = r.record<AgentPhoneConfiguration>(QStringLiteral("configuration"), &AgentPhoneConfiguration::fromJson, false);
    e.line = r.record<AgentPhoneLine>(QStringLiteral("line"), &AgentPhoneLine::fromJson, false);
    // An absent key leaves the list null, while an empty array gives a list that is present but
    // empty, so a caller can tell "not sent" from "no calls".
    if (r.has(QStringLiteral("calls"))) {
        // The result is held in a local because begin() and end() must come from the same
        // container.
        const auto calls = r.records<AgentPhoneCall>(QStringLiteral("calls"), &AgentPhoneCall::fromJson, false);
        e.calls = QList<AgentPhoneCall>(calls.begin(), calls.end());
    }
    // Agents follow the same rule as calls: null when not sent, empty when sent empty.
    if (r.has(QStringLiteral("agents"))) {
        const auto agents = r.records<AgentPhoneAgent>(QStringLiteral("agents"), &AgentPhoneAgent::fromJson, false);
        e.agents = QList<AgentPhoneAgent>(agents.begin(), agents.end());
    }
    e.call = r.record<AgentPhoneCall>(QStringLiteral("call"), &AgentPhoneCall::fromJson, false);
    e.warning = r.optionalString(QStringLiteral("warning"));
    // The error text is read whatever `ok` says, and no combination of the two is refused here;
    // weighing them is up to the caller.
    e.error = r.optionalString(QStringLiteral("error"));
    return r.finish(std::move(e));
}

Json::Decoded<AgentPhoneEnvelope> AgentPhoneEnvelope::decode(const QByteArray &body)
{
    return Json::decodeValue<AgentPhoneEnvelope>(body, &AgentPhoneEnvelope::fromJson);
}

namespace {
// An empty list still gives an array, so the request carries the key with [] and does not leave it
// out.
Json::OrderedArray stringArray(const QStringList &items)
{
    Json::OrderedArray array;
    for (const QString &item : items)
        array.append(item);
    return array;
}
} // namespace

QByteArray AgentPhoneLinkRequest::toJson() const
{
    Json::OrderedObject o;
    // Fields are written as they stand, without trimming or checks, and empty ones are sent too.
    // The returned bytes contain the auth token in clear text, so they need the same care as the
    // struct itself.
    o.insert(QStringLiteral("accountSid"), accountSid)
        .insert(QStringLiteral("authToken"), authToken)
        .insert(QStringLiteral("phoneNumber"), phoneNumber)
        .insert(QStringLiteral("label"), label)
        .insert(QStringLiteral("agentId"), agentId)
        .insert(QStringLiteral("inboundEnabled"), inboundEnabled)
        .insert(QStringLiteral("outboundEnabled"), outboundEnabled)
        .insert(QStringLiteral("allowedInboundCallers"), stringArray(allowedInboundCallers));
    return o.toJson();
}

QByteArray AgentPhoneRoutingRequest::toJson() const
{
    Json::OrderedObject o;
    // The whole routing is sent each time, not just what changed. To alter only the label, a
    // caller must first copy in the line's other current values; otherwise the struct's defaults
    // go out: an empty agent, both directions enabled and no caller list.
    o.insert(QStringLiteral("label"), label)
        .insert(QStringLiteral("agentId"), agentId)
        .insert(QStringLiteral("inboundEnabled"), inboundEnabled)
        .insert(QStringLiteral("outboundEnabled"), outboundEnabled)
        .insert(QStringLiteral("allowedInboundCallers"), stringArray(allowedInboundCallers));
    return o.toJson();
}

QByteArray AgentPhoneOutboundRequest::toJson() const
{
    Json::OrderedObject o;
    // The purpose is sent even when it is empty.
    o.insert(QStringLiteral("to"), to).insert(QStringLiteral("purpose"), purpose);
    return o.toJson();
}

#include "moc_phonemodels.cpp"
