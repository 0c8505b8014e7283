/*
 * Turns an answer of the agent phone service into an envelope or a failure, folds envelopes into
 * the phone state, and chooses texts for display. An envelope accepted by replyOutcome() is in the
 * form merged() takes. The rules keep no state: merged() returns a new one and leaves its argument
 * alone.
 */
#include "host/phonerules.h"

#include "foundation/text.h"

AgentPhoneFailure AgentPhoneFailure::undecodable(const QString &detail)
{
    AgentPhoneFailure failure;
    // With m_error unset, description() gives its general text; the decoder's detail is kept apart
    // from it.
    failure.m_detail = detail;
    return failure;
}

QString AgentPhoneFailure::description() const
{
    if (m_error)
        return m_error->description();
    return QStringLiteral("Kov AI could not read the agent phone service's reply.");
}

namespace PhoneRules {

std::variant<AgentPhoneEnvelope, AgentPhoneFailure> replyOutcome(const DesktopAPIResult &result)
{
    if (!result.isSuccess())
        return AgentPhoneFailure(result.error());
    const DesktopAPIResponse &response = result.response();
    // Decoding comes before the status check so that an error status can still deliver the
    // service's own "error" text.
    Json::Decoded<AgentPhoneEnvelope> decoded = AgentPhoneEnvelope::decode(response.data);
    if (!decoded)
        return AgentPhoneFailure::undecodable(decoded.error());
    AgentPhoneEnvelope envelope = std::move(decoded).value();
    // Both signs have to agree: status 200 with ok false is a failure, and so is 500 with ok true.
    if (response.statusCode >= 200 && response.statusCode <= 299 && envelope.ok)
        return envelope;
    // An empty "error" is the service's word too: it is kept, not replaced.
    return AgentPhoneFailure(DesktopAPIRequestError::server(
        envelope.error.value_or(QStringLiteral("Agent phone service could not complete the request."))));
}

AgentPhoneState merged(const AgentPhoneState &current, const AgentPhoneEnvelope &envelope)
{
    AgentPhoneState next = current;
    if (envelope.configuration)
        next.configuration = *envelope.configuration;
    // A reply with only calls keeps the known line.
    if (envelope.configuration || envelope.agents)
        next.line = envelope.line;
    if (envelope.calls)
        next.calls = *envelope.calls;
    if (envelope.agents)
        next.agents = *envelope.agents;
    // Unlike the fields above, an old warning is not carried over: a reply without one clears it.
    next.warning = envelope.warning.value_or(QString());
    next.loaded = true;
    return next;
}

QString displayText(const QString &description)
{
    const QString text = Text::trimmed(description);
    // The whole text has to match: " not found " is replaced, while "Agent not found" passes
    // through.
    if (text.compare(QLatin1String("Not found"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Phone setup needs the matching Kov AI backend update in this environment.");
    return text;
}

QString signedOutText()
{
    return QStringLiteral("Sign in to manage an agent phone number.");
}

} // namespace PhoneRules
