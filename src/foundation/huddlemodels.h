#pragma once

#include "foundation/json.h"
#include "foundation/modelprovider.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// Who answers a spoken turn of a huddle.
class HuddleSelectionMode
{
    Q_GADGET

public:
    enum Value { Relevant, All };
    Q_ENUM(Value)

    static QString raw(Value mode);
    // Exact match of the raw value; any other word is no mode.
    static std::optional<Value> fromRaw(const QString &raw);
    static QList<Value> allCases();
};

// One agent that can take part in a huddle.
class HuddleParticipant
{
    Q_GADGET
    QML_VALUE_TYPE(huddleParticipant)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString role MEMBER role)
    Q_PROPERTY(QString symbol MEMBER symbol)
    Q_PROPERTY(QString voice MEMBER voice)
    Q_PROPERTY(QString modelMode MEMBER modelMode)
    Q_PROPERTY(bool isIncluded MEMBER isIncluded)

public:
    QString id;
    QString name;
    QString role;
    QString symbol;
    QString voice;
    QString modelMode;
    bool isIncluded = true;

    // Anthropic only for the exact wire value; anything else reads as OpenAI.
    TorvaneModelProvider provider() const;
    // Only two wire values are ever stored: "anthropic" for Anthropic, "openai" otherwise.
    void setProvider(TorvaneModelProvider provider);

    // The five keys the page reads; the symbol and the inclusion stay on this computer.
    Json::OrderedObject toJson() const;

    static const QList<HuddleParticipant> &defaultRoster();

    friend bool operator==(const HuddleParticipant &, const HuddleParticipant &) = default;
};

// Why a realtime voice start ended; what the model's start operation completes with.
struct RealtimeVoiceStartOutcome
{
    enum Kind {
        succeeded,
        signInRequired,
        connectionFailed,
        evaluationFailed,
        // Left, or replaced by a newer start, before the page answered; callers ignore it.
        cancelled,
    };
    Kind kind = succeeded;
    QString message;

    bool isSuccess() const { return kind == succeeded; }
    static RealtimeVoiceStartOutcome success() { return {succeeded, {}}; }
    static RealtimeVoiceStartOutcome failure(Kind kind, const QString &message) { return {kind, message}; }
};

// The huddle the client asks the page to run.
struct HuddleConfiguration
{
    HuddleSelectionMode::Value mode = HuddleSelectionMode::Relevant;
    QList<HuddleParticipant> participants;

    QList<HuddleParticipant> activeParticipants() const;
    // Compact JSON: the mode, then the included participants only.
    QByteArray toJson() const;

    friend bool operator==(const HuddleConfiguration &, const HuddleConfiguration &) = default;
};

// One turn of the huddle conversation as the page reports it.
class HuddleTurn
{
    Q_GADGET
    QML_VALUE_TYPE(huddleTurn)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString kind MEMBER kind)
    Q_PROPERTY(QString agentId MEMBER agentId)
    Q_PROPERTY(QString speaker MEMBER speaker)
    Q_PROPERTY(QString provider MEMBER provider)
    Q_PROPERTY(QString model MEMBER model)
    Q_PROPERTY(QString voiceText READ voiceText)
    Q_PROPERTY(bool hasVoice READ hasVoice)
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(bool available MEMBER available)
    Q_PROPERTY(QString createdAt MEMBER createdAt)

public:
    QString id;
    QString kind;
    QString agentId;
    QString speaker;
    QString provider;
    QString model;
    std::optional<QString> voice;
    QString text;
    bool available = true;
    QString createdAt;

    QString voiceText() const { return voice.value_or(QString()); }
    bool hasVoice() const { return voice.has_value(); }

    // Every key but `voice` is required; a wrong type anywhere fails the turn.
    static Json::Decoded<HuddleTurn> fromJson(const QJsonValue &value);

    friend bool operator==(const HuddleTurn &, const HuddleTurn &) = default;
};

// The page's live view of a running huddle.
class HuddleSnapshot
{
    Q_GADGET
    QML_VALUE_TYPE(huddleSnapshot)
    Q_PROPERTY(bool enabled MEMBER enabled)
    Q_PROPERTY(QString mode MEMBER mode)
    Q_PROPERTY(QString status MEMBER status)
    Q_PROPERTY(QString activeAgentId MEMBER activeAgentId)
    Q_PROPERTY(bool microphoneMuted MEMBER microphoneMuted)
    Q_PROPERTY(QList<HuddleTurn> turns MEMBER turns)

public:
    bool enabled = false;
    QString mode = QStringLiteral("relevant");
    QString status = QStringLiteral("idle");
    QString activeAgentId;
    bool microphoneMuted = false;
    QList<HuddleTurn> turns;

    static HuddleSnapshot empty() { return {}; }
    // Every key is required; there is no partial snapshot.
    static Json::Decoded<HuddleSnapshot> fromJson(const QJsonValue &value);
    static Json::Decoded<HuddleSnapshot> fromJson(const QByteArray &utf8);

    friend bool operator==(const HuddleSnapshot &, const HuddleSnapshot &) = default;
};
