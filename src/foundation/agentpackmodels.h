#pragma once

// The agent pack records every pack surface works on, the built-in catalog of seven business
// packs and the lookups shared by the pack screens.

#include "foundation/json.h"
#include "foundation/workspacemodels.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

enum class AgentPackAudience { Business, Personal };

namespace AgentPackAudiences {
// In the order of the audience switch.
QList<AgentPackAudience> allCases();
QString raw(AgentPackAudience audience);
// Exactly "business" or "personal"; any other text (other letter case included) is none.
std::optional<AgentPackAudience> fromRaw(const QString &raw);
} // namespace AgentPackAudiences

class AgentPackConnector
{
    Q_GADGET
    QML_VALUE_TYPE(agentPackConnector)
    Q_PROPERTY(QString status MEMBER status)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString symbol MEMBER symbol)
    Q_PROPERTY(AccentTone tone MEMBER tone)

public:
    QString status;
    QString name;
    QString symbol;
    AccentTone tone;

    friend bool operator==(const AgentPackConnector &, const AgentPackConnector &) = default;
};

class AgentPackHelper
{
    Q_GADGET
    QML_VALUE_TYPE(agentPackHelper)
    Q_PROPERTY(QString status MEMBER status)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString role MEMBER role)
    Q_PROPERTY(QString symbol MEMBER symbol)
    Q_PROPERTY(QStringList steps MEMBER steps)
    Q_PROPERTY(QList<AgentPackConnector> connectors MEMBER connectors)

public:
    QString status;
    QString id;
    QString name;
    QString role;
    QString symbol;
    QStringList steps;
    QList<AgentPackConnector> connectors;
    QStringList useWhen;
    QStringList doNotUseWhen;
    QStringList requiredInputs;
    QStringList outputContract;
    QStringList qualityChecks;
    QStringList successCriteria;
    QStringList approvalRequired;
    QStringList forbidden;

    friend bool operator==(const AgentPackHelper &, const AgentPackHelper &) = default;
};

class AgentPackWorkflow
{
    Q_GADGET
    QML_VALUE_TYPE(agentPackWorkflow)
    Q_PROPERTY(QString status MEMBER status)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString detail MEMBER detail)
    Q_PROPERTY(QString prompt MEMBER prompt)
    Q_PROPERTY(QString symbol MEMBER symbol)

public:
    QString status;
    QString id;
    QString title;
    QString detail;
    QString prompt;
    QString symbol;
    QStringList helperIDs;
    QStringList intake;
    QStringList expectedOutputs;
    QStringList completionCriteria;
    QStringList failureStates;

    friend bool operator==(const AgentPackWorkflow &, const AgentPackWorkflow &) = default;
};

class AgentPackAccessPolicy
{
    Q_GADGET
    QML_VALUE_TYPE(agentPackAccessPolicy)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString status MEMBER status)

public:
    QString id;
    QString status;
    QString requiredDataMode;
    QString requiredAttestationID;
    QString connectedApps;
    QStringList prohibitedData;
    QStringList unlockRequirements;

    friend bool operator==(const AgentPackAccessPolicy &, const AgentPackAccessPolicy &) = default;
};

class AgentUseCasePack
{
    Q_GADGET
    QML_VALUE_TYPE(agentUseCasePack)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString audienceRaw READ audienceRaw)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString subtitle MEMBER subtitle)
    Q_PROPERTY(QString overview MEMBER overview)
    Q_PROPERTY(QString symbol MEMBER symbol)
    Q_PROPERTY(QList<AgentPackHelper> helpers MEMBER helpers)
    Q_PROPERTY(QList<AgentPackWorkflow> workflows MEMBER workflows)
    Q_PROPERTY(QString approvalTitle MEMBER approvalTitle)
    Q_PROPERTY(QString approvalDetail MEMBER approvalDetail)
    Q_PROPERTY(bool isRestricted READ isRestricted)

public:
    QString id;
    AgentPackAudience audience = AgentPackAudience::Business;
    QString title;
    QString subtitle;
    QString overview;
    QString symbol;
    QList<AgentPackHelper> helpers;
    QList<AgentPackWorkflow> workflows;
    QString approvalTitle;
    QString approvalDetail;
    qint64 version = 1;
    QString industry;
    QString outcome;
    QStringList businessProfileFields;
    QStringList terminology;
    QStringList sourcePriority;
    QStringList factsNeverToInfer;
    QStringList automaticActions;
    QStringList approvalRequired;
    QStringList forbiddenActions;
    QStringList escalationRules;
    bool supportsDurableRuns = false;
    bool supportsScheduling = false;
    bool supportsReceipts = false;
    std::optional<AgentPackAccessPolicy> accessPolicy;

    QString audienceRaw() const { return AgentPackAudiences::raw(audience); }
    // Restricted exactly when a policy is present, whatever it says.
    bool isRestricted() const { return accessPolicy.has_value(); }
    // The instruction that scopes a pack workspace's conversation to this pack.
    QString workspaceScopeInstruction() const;
    QString workspaceName() const { return title + QStringLiteral(" Workspace"); }

    friend bool operator==(const AgentUseCasePack &, const AgentUseCasePack &) = default;
};

namespace AgentPackCatalog {

// The document of the built-in packs: a catalog in the served format (agentpackmanifest.h)
// that also carries each pack's presentation texts.
inline constexpr const char *builtInResource = ":/Kov/foundation/agentpacks.json";

// The seven built-in packs, in catalog order, read from the built-in document once.
const QList<AgentUseCasePack> &all();
// A built-in document's packs: it must decode strictly, hold at least one pack, every pack of
// a known audience and no id twice; anything else refuses the whole document with the reason.
Json::Decoded<QList<AgentUseCasePack>> decodeBuiltIn(const QByteArray &document);
// The legacy identifiers map to their current ones; any other text is returned unchanged.
QString canonicalPackID(const QString &id);
// The built-in pack with the (legacy-mapped) identifier; never the served catalog.
std::optional<AgentUseCasePack> pack(const QString &id);
QList<AgentUseCasePack> packs(AgentPackAudience audience);

} // namespace AgentPackCatalog

namespace AgentPackSelection {

// The pack with the (legacy-mapped) selected id among the audience's packs of the catalog,
// else the audience's first pack, else none.
std::optional<AgentUseCasePack> visiblePack(AgentPackAudience audience, const QString &selectedID,
                                            const QList<AgentUseCasePack> &catalog);

} // namespace AgentPackSelection

// Consistent with equality: every field, lists by their elements, the optional policy with a
// presence marker.
size_t qHash(const AgentPackConnector &value, size_t seed = 0);
size_t qHash(const AgentPackHelper &value, size_t seed = 0);
size_t qHash(const AgentPackWorkflow &value, size_t seed = 0);
size_t qHash(const AgentPackAccessPolicy &value, size_t seed = 0);
size_t qHash(const AgentUseCasePack &value, size_t seed = 0);
