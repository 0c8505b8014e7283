#pragma once

#include "foundation/json.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

class TorvaneSettings;

// The signed-in account as the client knows it.
class WorkspaceIdentity
{
    Q_GADGET
    QML_VALUE_TYPE(workspaceIdentity)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString email MEMBER email)
    Q_PROPERTY(QString authProvider MEMBER authProvider)
    Q_PROPERTY(QString displayName READ displayName)
    Q_PROPERTY(QString detail READ detail)
    Q_PROPERTY(QString initials READ initials)
    Q_PROPERTY(QString signInMethod READ signInMethod)

public:
    QString id;
    QString name;
    QString email;
    QString authProvider; // the service's provider word, "email" when it reports none

    // The profile name, else the e-mail's first non-empty piece, else "Kov AI user".
    QString displayName() const;
    // The e-mail, else "Signed in".
    QString detail() const;
    // Up to two upper-cased first characters of the display name's words.
    QString initials() const;
    QString signInMethod() const;

    friend bool operator==(const WorkspaceIdentity &, const WorkspaceIdentity &) = default;
};

// The account gate: what the client knows of the session right now.
class WorkspaceSessionState
{
    Q_GADGET
    QML_VALUE_TYPE(workspaceSessionState)
    Q_PROPERTY(Kind kind READ kind)
    Q_PROPERTY(QString message READ message)
    Q_PROPERTY(WorkspaceIdentity identity READ identity)
    Q_PROPERTY(bool isAuthenticated READ isAuthenticated)

public:
    enum Kind {
        Authenticated, // a signed-in, non-guest account; the identity is the payload
        Unavailable, // the account could not be checked; the message is the payload
        Checking, // a check is running and no account is known
        SignedOut,
    };
    Q_ENUM(Kind)

    // Checking, so that a default-constructed state never claims an account.
    WorkspaceSessionState() = default;
    static WorkspaceSessionState authenticated(const WorkspaceIdentity &identity);
    static WorkspaceSessionState unavailable(const QString &message);
    static WorkspaceSessionState checking();
    static WorkspaceSessionState signedOut();

    Kind kind() const { return m_kind; }
    bool isAuthenticated() const { return m_kind == Authenticated; }
    // The payload of Unavailable; empty otherwise.
    QString message() const { return m_message; }
    // The payload of Authenticated; an empty identity otherwise.
    WorkspaceIdentity identity() const { return m_identity; }

    friend bool operator==(const WorkspaceSessionState &a, const WorkspaceSessionState &b);

private:
    Kind m_kind = Checking;
    QString m_message;
    WorkspaceIdentity m_identity;
};

// Whether text is one of the eight interface theme ids (matched exactly).
bool isKnownThemeId(const QString &id);
// The theme id stored locally, "studio" when none or not a known id.
QString currentStoredThemeId();

// The account's desktop preferences, kept locally and synchronised with the account.
class DesktopAccountPreferences
{
    Q_GADGET
    QML_VALUE_TYPE(desktopAccountPreferences)
    Q_PROPERTY(QString interfaceStyle MEMBER interfaceStyle)
    Q_PROPERTY(bool showInspector MEMBER showInspector)
    Q_PROPERTY(bool dailyBriefEnabled MEMBER dailyBriefEnabled)
    Q_PROPERTY(bool useOpenAIFallback MEMBER useOpenAIFallback)
    Q_PROPERTY(bool autoModelHandoffEnabled MEMBER autoModelHandoffEnabled)
    Q_PROPERTY(bool requireApprovalForSpend MEMBER requireApprovalForSpend)
    Q_PROPERTY(bool requireApprovalForCustomerMessages MEMBER requireApprovalForCustomerMessages)
    Q_PROPERTY(QString modelProvider MEMBER modelProvider)

public:
    // A theme id; kept as received, only write() normalises it.
    QString interfaceStyle = QStringLiteral("studio");
    bool showInspector = true;
    bool dailyBriefEnabled = true;
    bool useOpenAIFallback = true;
    bool autoModelHandoffEnabled = true;
    bool requireApprovalForSpend = true;
    bool requireApprovalForCustomerMessages = true;
    // A model provider raw value; kept as received, never checked.
    QString modelProvider = QStringLiteral("auto");

    // Every key optional; fails only for a present value of the wrong type.
    static Json::Decoded<DesktopAccountPreferences> fromJson(const QJsonValue &value);
    // All eight keys, in field order, values as held.
    Json::OrderedObject toJson() const;
    // The preferences used while no account preferences are known: the locally stored
    // theme and every other field at its default.
    static DesktopAccountPreferences localDefaults();
    // Writes the eight keys; an unknown interface style is stored as "studio".
    void write(TorvaneSettings &settings) const;

    friend bool operator==(const DesktopAccountPreferences &, const DesktopAccountPreferences &) = default;
};

// One specialist agent whose standing instructions the user may edit.
class AgentInstructionProfile
{
    Q_GADGET
    QML_VALUE_TYPE(agentInstructionProfile)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString voice MEMBER voice)
    Q_PROPERTY(QString role MEMBER role)
    Q_PROPERTY(QStringList instructions MEMBER instructions)
    Q_PROPERTY(bool hasDefaultInstructions READ hasDefaultInstructions)
    Q_PROPERTY(QStringList defaultInstructions READ defaultInstructionsOrEmpty)
    Q_PROPERTY(bool customized READ isCustomized)
    Q_PROPERTY(QString symbolName READ symbolName)

public:
    QString id;
    QString name;
    QString voice;
    QString role;
    QStringList instructions;
    std::optional<QStringList> defaultInstructions;
    std::optional<bool> customized;

    static Json::Decoded<AgentInstructionProfile> fromJson(const QJsonValue &value);
    // The symbol shown beside the profile, chosen by the exact id.
    QString symbolName() const;

    bool hasDefaultInstructions() const { return defaultInstructions.has_value(); }
    QStringList defaultInstructionsOrEmpty() const { return defaultInstructions.value_or(QStringList()); }
    bool isCustomized() const { return customized.value_or(false); }

    friend bool operator==(const AgentInstructionProfile &, const AgentInstructionProfile &) = default;
};

// A prompt waiting to be placed in the hosted chat. Never blank; the sub-agent, when
// present, is never blank either.
class PendingAgentPrompt
{
public:
    // No value for a blank prompt; a blank sub-agent counts as none. Both are trimmed.
    static std::optional<PendingAgentPrompt> make(const QString &prompt,
                                                  const std::optional<QString> &subagent = std::nullopt);

    const QString &prompt() const { return m_prompt; }
    const std::optional<QString> &subagent() const { return m_subagent; }

    friend bool operator==(const PendingAgentPrompt &, const PendingAgentPrompt &) = default;

private:
    PendingAgentPrompt() = default;
    QString m_prompt;
    std::optional<QString> m_subagent;
};

// The status chip of a surface; each surface words it itself.
class DesktopSurfaceSignal
{
    Q_GADGET

public:
    enum Value { Connecting, Ready, Live, Focused, Paused, SignInRequired, SetupRequired, Offline };
    Q_ENUM(Value)
};

// Lets QML compare against DesktopSurfaceSignal.Ready and the like.
namespace DesktopSurfaceSignalForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(DesktopSurfaceSignal)
QML_NAMED_ELEMENT(DesktopSurfaceSignal)
} // namespace DesktopSurfaceSignalForeign

namespace WorkspaceSessionStateForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(WorkspaceSessionState)
QML_NAMED_ELEMENT(WorkspaceSessionState)
} // namespace WorkspaceSessionStateForeign

inline size_t qHash(DesktopSurfaceSignal::Value value, size_t seed = 0)
{
    return ::qHash(int(value), seed);
}

// The account's conversation-history setting as the service reports it.
class ConversationHistoryStatus
{
    Q_GADGET
    QML_VALUE_TYPE(conversationHistoryStatus)
    Q_PROPERTY(bool enabled MEMBER enabled)
    Q_PROPERTY(bool accountScoped MEMBER accountScoped)
    Q_PROPERTY(bool resumable MEMBER resumable)
    Q_PROPERTY(QString provider MEMBER provider)
    Q_PROPERTY(QString providerLabel READ providerLabel)

public:
    bool enabled = false;
    bool accountScoped = false;
    bool resumable = false;
    QString provider; // where the history is kept

    // All four keys are required.
    static Json::Decoded<ConversationHistoryStatus> fromJson(const QJsonValue &value);
    QString providerLabel() const;

    friend bool operator==(const ConversationHistoryStatus &, const ConversationHistoryStatus &) = default;
};

// One saved conversation.
class DesktopConversationThread
{
    Q_GADGET
    QML_VALUE_TYPE(desktopConversationThread)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString preview MEMBER preview)
    Q_PROPERTY(QString updatedAt MEMBER updatedAt)
    Q_PROPERTY(qint64 messageCount MEMBER messageCount)

public:
    QString id;
    QString title;
    QString preview;
    QString updatedAt; // as given; never parsed
    qint64 messageCount = 0;

    friend bool operator==(const DesktopConversationThread &, const DesktopConversationThread &) = default;
};

// The account's saved-conversation list as the host model publishes it.
class DesktopConversationHistory
{
    Q_GADGET
    QML_VALUE_TYPE(desktopConversationHistory)
    Q_PROPERTY(QString accountID READ accountIDOrEmpty)
    Q_PROPERTY(QList<DesktopConversationThread> threads MEMBER threads)
    Q_PROPERTY(QString activeThreadID MEMBER activeThreadID)
    Q_PROPERTY(bool loading MEMBER loading)
    Q_PROPERTY(QString error READ errorOrEmpty)

public:
    std::optional<QString> accountID;
    // Renewed whenever the list is reset for another account; replies captured under an
    // older generation are dropped.
    QUuid generation = QUuid::createUuid();
    QList<DesktopConversationThread> threads;
    QString activeThreadID = QStringLiteral("default");
    bool loading = false;
    std::optional<QString> error; // the last refresh failure, shown as is

    QString accountIDOrEmpty() const { return accountID.value_or(QString()); }
    QString errorOrEmpty() const { return error.value_or(QString()); }

    friend bool operator==(const DesktopConversationHistory &, const DesktopConversationHistory &) = default;
};

// Whether the account may start a realtime voice call now.
class RealtimeVoiceAccessStatus
{
    Q_GADGET
    QML_VALUE_TYPE(realtimeVoiceAccessStatus)
    Q_PROPERTY(bool realtimeReady MEMBER realtimeReady)
    Q_PROPERTY(bool realtimeAuthRequired MEMBER realtimeAuthRequired)
    Q_PROPERTY(bool realtimeUpgradeRequired MEMBER realtimeUpgradeRequired)
    Q_PROPERTY(QString detail READ detailText)

public:
    bool realtimeReady = false;
    bool realtimeAuthRequired = false;
    bool realtimeUpgradeRequired = false;
    std::optional<QString> realtimeReason;
    std::optional<qint64> remainingCalls;
    std::optional<QDateTime> resetsAt;

    // Accepts the realtime shape (`realtimeReady` ...) and the allowance shape
    // (`available`, `remainingCalls`, `resetsAt` in milliseconds, `reason`).
    static Json::Decoded<RealtimeVoiceAccessStatus> fromJson(const QJsonValue &value);
    // The sentence the voice screen shows; dates in the given locale's short formats.
    QString detail(const QLocale &locale = QLocale()) const;
    QString detailText() const { return detail(); }

    friend bool operator==(const RealtimeVoiceAccessStatus &, const RealtimeVoiceAccessStatus &) = default;
};
