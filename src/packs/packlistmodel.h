#pragma once

#include "foundation/agentpackmodels.h"
#include "foundation/keyedlistmodel.h"
#include "foundation/workspacemodels.h"

#include <QHash>
#include <QtQml/qqmlregistration.h>

class PackStepListModel;
class PackConnectorListModel;

// The packs the browser lists for its audience, keyed by pack id, with which one is shown
// and which one is active.
class PackListModel : public KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The packs browser owns its lists.")

public:
    enum Role { PackIdRole = Qt::UserRole + 1, PackRole, SelectedRole, ActiveRole };
    Q_ENUM(Role)

    explicit PackListModel(QObject *parent = nullptr);
    // selectedID and activeID may be empty (none).
    void setPacks(const QList<AgentUseCasePack> &packs, const QString &selectedID, const QString &activeID);
};

// The helpers of the pack on screen, keyed by helper id. Each row carries its helper's steps
// and connectors as list models of their own, which live as long as the row.
class PackHelperListModel : public KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The packs browser owns its lists.")

public:
    enum Role { HelperIdRole = Qt::UserRole + 1, HelperRole, StepsRole, ConnectorsRole };
    Q_ENUM(Role)

    explicit PackHelperListModel(QObject *parent = nullptr);
    void setHelpers(const QList<AgentPackHelper> &helpers);

private:
    struct Nested
    {
        PackStepListModel *steps = nullptr;
        PackConnectorListModel *connectors = nullptr;
    };
    QHash<QString, Nested> m_nested;
};

// One helper's steps in order, keyed by the step's text; the last one is marked, since no
// arrow follows it.
class PackStepListModel : public KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A helper's row owns its steps.")

public:
    enum Role { StepTextRole = Qt::UserRole + 1, LastRole };
    Q_ENUM(Role)

    explicit PackStepListModel(QObject *parent = nullptr);
    void setSteps(const QStringList &steps);
};

// One helper's connectors, keyed by name.
class PackConnectorListModel : public KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A helper's row owns its connectors.")

public:
    enum Role { ConnectorNameRole = Qt::UserRole + 1, ConnectorRole };
    Q_ENUM(Role)

    explicit PackConnectorListModel(QObject *parent = nullptr);
    void setConnectors(const QList<AgentPackConnector> &connectors);
};

// A pack's starter workflows, keyed by workflow id.
class PackWorkflowListModel : public KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A pack view owns its workflows.")

public:
    enum Role { WorkflowIdRole = Qt::UserRole + 1, WorkflowRole };
    Q_ENUM(Role)

    explicit PackWorkflowListModel(QObject *parent = nullptr);
    void setWorkflows(const QList<AgentPackWorkflow> &workflows);
};

// A pack workspace's team: its main operator (the empty id) first, then the pack's helpers,
// with the one the workspace uses now marked.
class PackAgentListModel : public KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The pack workspace owns its team.")

public:
    enum Role { AgentIdRole = Qt::UserRole + 1, AgentNameRole, AgentRoleRole, AgentSymbolRole, SelectedRole };
    Q_ENUM(Role)

    explicit PackAgentListModel(QObject *parent = nullptr);
    // An empty pack (none known) has no team at all.
    void setTeam(const AgentUseCasePack &pack, const QString &selectedHelperID);
};

// The skills the library shows for its search, keyed by skill id.
class SkillListModel : public KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The skills library owns its list.")

public:
    enum Role { SkillIdRole = Qt::UserRole + 1, SkillRole };
    Q_ENUM(Role)

    explicit SkillListModel(QObject *parent = nullptr);
    void setSkills(const QList<TorvaneSkill> &skills);
};
