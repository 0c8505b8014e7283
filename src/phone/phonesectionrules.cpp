/*
 * Derives the phone section's texts and its sheets' decisions from the values passed in, keeping
 * no results between calls. A sheet's fields are judged by canSave or canPlaceCall and then turned
 * into a request by linkRequest, routingRequest or outboundRequest. Those builders trim typed text
 * but reject nothing, so the judgement has to come first.
 */
#include "phone/phonesectionrules.h"

#include "foundation/text.h"

#include <QRegularExpression>

namespace PhoneSectionRules {

QString inboundDetail(const AgentPhoneLine &line)
{
    if (!line.inboundEnabled)
        return QStringLiteral("Off");
    // An empty list means no restriction, not that nobody is allowed; a list of three gives "3
    // approved".
    if (line.allowedInboundCallers.isEmpty())
        return QStringLiteral("Any caller");
    return QString::number(line.allowedInboundCallers.size()) + QStringLiteral(" approved");
}

QString statusBadgeText(const QString &status)
{
    return Text::capitalized(status);
}

bool isHealthyStatus(const QString &status)
{
    return status == QLatin1String("active");
}

// Works on a copy: "in-progress" becomes "in progress" and then "In Progress".
QString callStatusText(const QString &status)
{
    QString spaced = status;
    spaced.replace(QLatin1Char('-'), QLatin1Char(' '));
    return Text::capitalized(spaced);
}

QString missingText(const QStringList &missing)
{
    return missing.join(QStringLiteral(" · "));
}

QString voiceText(const QString &voice)
{
    return Text::capitalized(voice) + QStringLiteral(" voice");
}

QString agentNote(const AgentPhoneAgent &agent)
{
    // The role runs straight into the next sentence, so it has to bring its own full stop.
    return agent.role + QStringLiteral(" Uses the ") + Text::capitalized(agent.voice)
        + QStringLiteral(" Realtime voice and this account's saved agent instructions.");
}

bool canSave(const SetupFields &fields, bool editing)
{
    if (Text::isBlank(fields.label))
        return false;
    if (fields.agentId.isEmpty())
        return false;
    if (!fields.inboundEnabled && !fields.outboundEnabled)
        return false;
    // The routing request carries neither credentials nor number, so an edit needs just the checks
    // above.
    if (editing)
        return true;
    // The SID and the token are judged as typed, though they are sent trimmed.
    return fields.accountSid.startsWith(QLatin1String("AC")) && Text::graphemeCount(fields.authToken) >= 32
        && Text::trimmed(fields.phoneNumber).startsWith(QLatin1Char('+'));
}

// The comma and the line break both split: "+1555," followed by "+1666" on the next line gives
// three pieces, and the empty middle one is dropped, leaving two callers.
QStringList allowedCallers(const QString &text)
{
    static const QRegularExpression separators(QStringLiteral("[,\\n]"));
    QStringList callers;
    const QStringList pieces = text.split(separators);
    for (const QString &piece : pieces) {
        const QString caller = Text::trimmed(piece);
        if (!caller.isEmpty())
            callers.append(caller);
    }
    return callers;
}

AgentPhoneLinkRequest linkRequest(const SetupFields &fields)
{
    AgentPhoneLinkRequest request;
    request.accountSid = Text::trimmed(fields.accountSid);
    request.authToken = Text::trimmed(fields.authToken);
    request.phoneNumber = Text::trimmed(fields.phoneNumber);
    request.label = Text::trimmed(fields.label);
    // The agent id is passed on unchanged, while the typed text around it is trimmed.
    request.agentId = fields.agentId;
    request.inboundEnabled = fields.inboundEnabled;
    request.outboundEnabled = fields.outboundEnabled;
    request.allowedInboundCallers = allowedCallers(fields.allowedInboundCallers);
    return request;
}

AgentPhoneRoutingRequest routingRequest(const SetupFields &fields)
{
    AgentPhoneRoutingRequest request;
    request.label = Text::trimmed(fields.label);
    request.agentId = fields.agentId;
    request.inboundEnabled = fields.inboundEnabled;
    request.outboundEnabled = fields.outboundEnabled;
    // Sent even while inbound is off: the hidden editor keeps its text.
    request.allowedInboundCallers = allowedCallers(fields.allowedInboundCallers);
    return request;
}

bool canPlaceCall(const QString &destination, const QString &purpose)
{
    return Text::trimmed(destination).startsWith(QLatin1Char('+')) && !Text::isBlank(purpose);
}

AgentPhoneOutboundRequest outboundRequest(const QString &destination, const QString &purpose)
{
    return {Text::trimmed(destination), Text::trimmed(purpose)};
}

// Without a line the text begins "The assigned agent will call".
QString confirmationText(const std::optional<AgentPhoneLine> &line, const QString &destination)
{
    const QString agent = line ? line->agentName : QStringLiteral("assigned agent");
    return QStringLiteral("The ") + agent + QStringLiteral(" will call ") + destination + QStringLiteral(".");
}

} // namespace PhoneSectionRules
