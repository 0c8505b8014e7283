#pragma once

// How the host model reads a phone reply and publishes it: the success rule, the merge into
// the published state and the text a person sees for a failure. No state of its own.

#include "foundation/phonemodels.h"
#include "host/apiresponse.h"

#include <QString>

#include <functional>
#include <optional>
#include <variant>

// A failed phone request: a failure of the request layer (its server kind carries the
// service's text or the signed-out guard's), or a body that is no phone envelope.
class AgentPhoneFailure
{
public:
    AgentPhoneFailure(DesktopAPIRequestError error)
        : m_error(std::move(error))
    { }
    // detail says where the body departed from the envelope; for the log, not the user.
    static AgentPhoneFailure undecodable(const QString &detail);

    bool isUndecodable() const { return !m_error.has_value(); }
    // The request layer's failure; none for an undecodable body.
    const std::optional<DesktopAPIRequestError> &requestError() const { return m_error; }
    const QString &detail() const { return m_detail; }
    // What the failure says, as the sheets show it unchanged.
    QString description() const;

private:
    AgentPhoneFailure() = default;
    std::optional<DesktopAPIRequestError> m_error;
    QString m_detail;
};

// Runs once when a phone operation ends: no failure is success.
using AgentPhoneCompletion = std::function<void(const std::optional<AgentPhoneFailure> &failure)>;

namespace PhoneRules {

inline constexpr const char *phonePath = "/api/account/phone";
inline constexpr const char *callsPath = "/api/account/phone/calls";

// The outcome of one phone request: the envelope of a 2xx reply whose "ok" is true, else
// the failure. The body is decoded whatever the status; an undecodable body fails as such.
std::variant<AgentPhoneEnvelope, AgentPhoneFailure> replyOutcome(const DesktopAPIResult &result);

// A successful reply merged into the published state. A reply that carries the
// configuration or the agents speaks for the line too, so its missing line removes it.
AgentPhoneState merged(const AgentPhoneState &current, const AgentPhoneEnvelope &envelope);

// The failure as a person reads it: trimmed, and the service's bare "Not found" (an
// environment without the phone back end) said plainly.
QString displayText(const QString &description);

// The text a signed-out mutation fails with.
QString signedOutText();

} // namespace PhoneRules
