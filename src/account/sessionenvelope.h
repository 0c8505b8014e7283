#pragma once

#include "foundation/authmodels.h"
#include "foundation/json.h"
#include "foundation/sessionmodels.h"

#include <QList>
#include <QString>

#include <optional>

// The body of a reply to "GET /api/auth/session". Unknown keys are ignored; a missing
// `authenticated`, or a present key of the wrong type, fails the whole reply.
class WorkspaceSessionEnvelope
{
public:
    // Every field may be missing or null.
    struct User
    {
        std::optional<QString> id;
        std::optional<QString> name;
        std::optional<QString> email;
        std::optional<QString> authProvider;
        std::optional<bool> guest;
        std::optional<DesktopAccountPreferences> desktopPreferences;

        static Json::Decoded<User> fromJson(const QJsonValue &value);
    };

    bool authenticated = false;
    std::optional<bool> guest;
    std::optional<User> user;
    std::optional<DesktopAuthProviders> authProviders;
    std::optional<QList<AgentInstructionProfile>> agentInstructions;
    std::optional<ConversationHistoryStatus> conversationHistory;

    static Json::Decoded<WorkspaceSessionEnvelope> fromJson(const QJsonValue &value);
    // Bytes that must hold one JSON object.
    static Json::Decoded<WorkspaceSessionEnvelope> decode(const QByteArray &body);
};
