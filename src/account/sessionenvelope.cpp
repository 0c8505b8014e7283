/*
 * Decodes the session reply in steps: decode parses the bytes and passes the value to the
 * envelope's fromJson, which has each nested record read by that record's own fromJson. The
 * reader's getters hand back plain values, so a bad field shows up only in the result of finish,
 * which therefore comes last.
 */
#include "account/sessionenvelope.h"

Json::Decoded<WorkspaceSessionEnvelope::User> WorkspaceSessionEnvelope::User::fromJson(const QJsonValue &value)
{
    Json::Reader r(value, QStringLiteral("user"));
    User u;
    u.id = r.optionalString(QStringLiteral("id"));
    u.name = r.optionalString(QStringLiteral("name"));
    u.email = r.optionalString(QStringLiteral("email"));
    u.authProvider = r.optionalString(QStringLiteral("authProvider"));
    u.guest = r.optionalBool(QStringLiteral("guest"));
    u.desktopPreferences = r.record<DesktopAccountPreferences>(QStringLiteral("desktopPreferences"),
                                                               &DesktopAccountPreferences::fromJson, false);
    return r.finish(std::move(u));
}

Json::Decoded<WorkspaceSessionEnvelope> WorkspaceSessionEnvelope::fromJson(const QJsonValue &value)
{
    Json::Reader r(value, QStringLiteral("session"));
    WorkspaceSessionEnvelope e;
    e.authenticated = r.boolean(QStringLiteral("authenticated"));
    e.guest = r.optionalBool(QStringLiteral("guest"));
    e.user = r.record<User>(QStringLiteral("user"), &User::fromJson, false);
    e.authProviders
        = r.record<DesktopAuthProviders>(QStringLiteral("authProviders"), &DesktopAuthProviders::fromJson, false);
    // Keeps a reply without the list apart from one with an empty list; records returns a vector,
    // which is copied into the QList that the envelope holds.
    if (r.has(QStringLiteral("agentInstructions"))) {
        const std::vector<AgentInstructionProfile> profiles = r.records<AgentInstructionProfile>(
            QStringLiteral("agentInstructions"), &AgentInstructionProfile::fromJson, false);
        e.agentInstructions = QList<AgentInstructionProfile>(profiles.begin(), profiles.end());
    }
    e.conversationHistory = r.record<ConversationHistoryStatus>(QStringLiteral("conversationHistory"),
                                                                &ConversationHistoryStatus::fromJson, false);
    // A wrong type noted in any field above makes this a failure, and the partly filled envelope
    // is not handed out.
    return r.finish(std::move(e));
}

Json::Decoded<WorkspaceSessionEnvelope> WorkspaceSessionEnvelope::decode(const QByteArray &body)
{
    return Json::decodeValue<WorkspaceSessionEnvelope>(body, &WorkspaceSessionEnvelope::fromJson);
}
