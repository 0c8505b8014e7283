/*
 * Holds the decoded form of the pack catalog as plain values: an envelope with its versions and a
 * list of packs, each nesting its policy, connectors, helpers and workflows. A response body
 * enters through the envelope's decode, and a decoded pack becomes a display record through
 * makeDisplayPack. That conversion works on one pack at a time and can yield none, so a caller has
 * to allow for fewer display packs than decoded ones.
 */
#pragma once

// The pack catalog the service serves at "GET /api/agent-packs", decoded strictly (a missing
// or mistyped key anywhere fails the whole document) and converted to the display records.

#include "foundation/json.h"
#include "foundation/agentpackmodels.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct RemoteAgentPack
{
    struct Execution
    {
        // The flags start as false, so a default-constructed pack claims none of these abilities.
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
        // Connectors are referred to by id here; their names are in the pack's connectors list.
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
        // Ids again, this time of entries in the pack's helpers list.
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
    // Absent is distinct from a policy whose fields are all empty.
    std::optional<AccessPolicy> accessPolicy;
    QStringList businessProfileFields;
    DomainContext domainContext;
    QList<Connector> connectors;
    Boundaries boundaries;
    QList<Helper> helpers;
    QList<Workflow> workflows;

    static Json::Decoded<RemoteAgentPack> fromJson(const QJsonValue &value);
    // None when the audience is not one the client knows.
    std::optional<AgentUseCasePack> makeDisplayPack() const;

    // Symbol and tone depend on the connector's id alone, so they need no decoded pack.
    static QString connectorSymbol(const QString &connectorID);
    static AccentTone connectorTone(const QString &connectorID);
    // "real_estate" → "Real Estate", "b2b-saas" → "B2b Saas".
    static QString displayName(const QString &industry);
};

struct AgentPackManifestEnvelope
{
    // Optional, so that an absent value is not mistaken for an explicit false.
    std::optional<bool> ok;
    qint64 schemaVersion = 0;
    QString contentVersion;
    QList<RemoteAgentPack> packs;

    static Json::Decoded<AgentPackManifestEnvelope> fromJson(const QJsonValue &value);
    static Json::Decoded<AgentPackManifestEnvelope> decode(const QByteArray &body);
};
