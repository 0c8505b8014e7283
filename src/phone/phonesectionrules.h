#pragma once

// The decisions of the agent phone section and its two sheets: derived texts, what may be
// saved or placed, and the request a sheet sends. Plain functions, table-tested.

#include "foundation/phonemodels.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace PhoneSectionRules {

// The inbound capability's detail: "Off", "Any caller" or "<n> approved".
QString inboundDetail(const AgentPhoneLine &line);
// The line's status badge: its words capitalized (a hyphenated status stays one word).
QString statusBadgeText(const QString &status);
// Healthy (green) only for exactly "active".
bool isHealthyStatus(const QString &status);
// A call's status: hyphens become spaces, then every word capitalized.
QString callStatusText(const QString &status);
// The setup items the voice backend still lacks, joined with " · ".
QString missingText(const QStringList &missing);
// "<voice capitalized> voice".
QString voiceText(const QString &voice);
// The note under the agent picker for the chosen agent.
QString agentNote(const AgentPhoneAgent &agent);

// What the setup sheet holds, exactly as typed.
struct SetupFields
{
    QString accountSid;
    QString authToken;
    QString phoneNumber;
    QString label;
    QString agentId;
    bool inboundEnabled = true;
    bool outboundEnabled = true;
    QString allowedInboundCallers;
};

// Whether the sheet may save: a label, an agent, one direction on, and for a new link an
// Account SID typed starting with "AC", an Auth Token of at least 32 characters as typed
// and a number starting with "+". Editing never asks for the credentials.
bool canSave(const SetupFields &fields, bool editing);
// The approved callers: split at commas and line breaks, trimmed, empty pieces dropped,
// order and duplicates kept.
QStringList allowedCallers(const QString &text);
AgentPhoneLinkRequest linkRequest(const SetupFields &fields);
AgentPhoneRoutingRequest routingRequest(const SetupFields &fields);

// The outbound sheet: a destination starting with "+" and a purpose, both trimmed.
bool canPlaceCall(const QString &destination, const QString &purpose);
AgentPhoneOutboundRequest outboundRequest(const QString &destination, const QString &purpose);
// The second confirmation's message; the destination exactly as typed.
QString confirmationText(const std::optional<AgentPhoneLine> &line, const QString &destination);

} // namespace PhoneSectionRules
