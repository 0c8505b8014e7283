#pragma once

// The pack catalog the service serves at "GET /api/agent-packs", decoded strictly (a missing
// or mistyped key anywhere fails the whole document) and converted to the display records.
// The client's built-in packs are a document of the same format, read by the same decoder.

#include "foundation/agentpackmodels.h"
#include "foundation/json.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Where a catalog document comes from. A built-in pack also carries the texts that a served
// pack's display derives (its subtitle and approval texts, each connector chip's symbol and
// tone): in a built-in document they are required, in a served one they are not read.
enum class AgentPackSource { Served, BuiltIn };

struct RemoteAgentPack
{
    struct Execution
    {
        bool durableRuns = false;
        bool scheduling = false;
        bool receipts = false;
    };
    struct AccessPolicy
    {
        QString id;
        QString status;
        QString requiredDataMode;
        QString requiredAttestationId;
        QString connectedApps;
        QStringList prohibitedData;
        QStringList unlockRequirements;
    };
    struct DomainContext
    {
        QStringList terminology;
        QStringList sourcePriority;
        QStringList factsNeverToInfer;
    };
    struct Connector
    {
        QString id;
        QString name;
        // Built-in documents only.
        std::optional<QString> symbol;
        std::optional<AccentTone> tone;
    };
    // Built-in documents only.
    struct Presentation
    {
        QString subtitle;
        QString approvalTitle;
        QString approvalDetail;
    };
    struct Boundaries
    {
        QStringList automatic;
        QStringList approvalRequired;
        QStringList forbidden;
        QStringList escalation;
    };
    struct Helper
    {
        QString id;
        QString name;
        QString symbol;
        QString role;
        QStringList useWhen;
        QStringList doNotUseWhen;
        QStringList requiredInputs;
        QStringList procedure;
        QStringList outputContract;
        QStringList qualityChecks;
        QStringList successCriteria;
        QStringList connectorIds;
        QStringList approvalRequired;
        QStringList forbidden;
    };
    struct Workflow
    {
        QString id;
        QString title;
        QString symbol;
        QString summary;
        QStringList helperIds;
        QStringList intake;
        QStringList steps;
        QStringList expectedOutputs;
        QStringList completionCriteria;
        QStringList failureStates;
        QString starterPrompt;
    };

    QString id;
    qint64 version = 0;
    QString audience;
    QString industry;
    QString title;
    QString symbol;
    QString outcome;
    QString summary;
    Execution execution;
    std::optional<AccessPolicy> accessPolicy;
    QStringList businessProfileFields;
    DomainContext domainContext;
    QList<Connector> connectors;
    Boundaries boundaries;
    QList<Helper> helpers;
    QList<Workflow> workflows;
    std::optional<Presentation> presentation;

    static Json::Decoded<RemoteAgentPack> fromJson(const QJsonValue &value,
                                                   AgentPackSource source = AgentPackSource::Served);
    // None when the audience is not one the client knows.
    std::optional<AgentUseCasePack> makeDisplayPack() const;

    static QString connectorSymbol(const QString &connectorID);
    static AccentTone connectorTone(const QString &connectorID);
    // "real_estate" → "Real Estate", "b2b-saas" → "B2b Saas".
    static QString displayName(const QString &industry);
};

struct AgentPackManifestEnvelope
{
    std::optional<bool> ok;
    qint64 schemaVersion = 0;
    QString contentVersion;
    QList<RemoteAgentPack> packs;

    static Json::Decoded<AgentPackManifestEnvelope> fromJson(const QJsonValue &value,
                                                             AgentPackSource source = AgentPackSource::Served);
    static Json::Decoded<AgentPackManifestEnvelope> decode(const QByteArray &body,
                                                           AgentPackSource source = AgentPackSource::Served);
};
