/*
 * Turns packs, helpers, workflows, skills and their parts into keyed rows for the views. Each
 * setter builds the complete new list and gives it to setRows() of the shared base. A row's values
 * follow the order of the role names in its model's constructor, so the two have to be changed
 * together. The helper model also keeps a step list and a connector list for each helper, found
 * again by the helper's id on the next call.
 */
#include "packs/packlistmodel.h"

PackListModel::PackListModel(QObject *parent)
    : KeyedListModel({"packId", "pack", "selected", "active"}, parent)
{ }

void PackListModel::setPacks(const QList<AgentUseCasePack> &packs, const QString &selectedID, const QString &activeID)
{
    QList<Row> rows;
    rows.reserve(packs.size());
    for (const AgentUseCasePack &pack : packs) {
        // An empty selected or active id means none, so it marks no row, not even one whose own id
        // is empty.
        rows.append(Row{pack.id,
                        {pack.id, QVariant::fromValue(pack), !selectedID.isEmpty() && pack.id == selectedID,
                         !activeID.isEmpty() && pack.id == activeID}});
    }
    setRows(rows);
}

PackHelperListModel::PackHelperListModel(QObject *parent)
    : KeyedListModel({"helperId", "helper", "steps", "connectors"}, parent)
{ }

void PackHelperListModel::setHelpers(const QList<AgentPackHelper> &helpers)
{
    // Entries move from m_nested to kept as their helpers turn up, so after the loop m_nested
    // holds just the lists of helpers that are gone.
    QHash<QString, Nested> kept;
    QList<Row> rows;
    rows.reserve(helpers.size());
    for (const AgentPackHelper &helper : helpers) {
        // A row keeps its nested lists for its whole life, so their delegates follow them.
        Nested nested = kept.contains(helper.id) ? kept.value(helper.id) : m_nested.take(helper.id);
        // A helper seen for the first time has no lists yet.
        if (!nested.steps) {
            nested.steps = new PackStepListModel(this);
            nested.connectors = new PackConnectorListModel(this);
        }
        // Refilled on every call, since a helper can keep its id while its steps change.
        nested.steps->setSteps(helper.steps);
        nested.connectors->setConnectors(helper.connectors);
        kept.insert(helper.id, nested);
        rows.append(Row{helper.id,
                        {helper.id, QVariant::fromValue(helper), QVariant::fromValue<QObject *>(nested.steps),
                         QVariant::fromValue<QObject *>(nested.connectors)}});
    }
    setRows(rows);
    // The rows of helpers that went are gone now; their lists go after the views let go.
    for (const Nested &gone : std::as_const(m_nested)) {
        gone.steps->deleteLater();
        gone.connectors->deleteLater();
    }
    m_nested = kept;
}

PackStepListModel::PackStepListModel(QObject *parent)
    : KeyedListModel({"stepText", "last"}, parent)
{ }

void PackStepListModel::setSteps(const QStringList &steps)
{
    QList<Row> rows;
    rows.reserve(steps.size());
    // With three steps, the row at index 2 is the one marked as last. The text doubles as the key,
    // as a step has no id.
    for (qsizetype i = 0; i < steps.size(); ++i)
        rows.append(Row{steps.at(i), {steps.at(i), i == steps.size() - 1}});
    setRows(rows);
}

PackConnectorListModel::PackConnectorListModel(QObject *parent)
    : KeyedListModel({"connectorName", "connector"}, parent)
{ }

void PackConnectorListModel::setConnectors(const QList<AgentPackConnector> &connectors)
{
    QList<Row> rows;
    rows.reserve(connectors.size());
    // Keyed by name, the same value the first role shows.
    for (const AgentPackConnector &connector : connectors)
        rows.append(Row{connector.name, {connector.name, QVariant::fromValue(connector)}});
    setRows(rows);
}

PackWorkflowListModel::PackWorkflowListModel(QObject *parent)
    : KeyedListModel({"workflowId", "workflow"}, parent)
{ }

void PackWorkflowListModel::setWorkflows(const QList<AgentPackWorkflow> &workflows)
{
    QList<Row> rows;
    rows.reserve(workflows.size());
    for (const AgentPackWorkflow &workflow : workflows)
        rows.append(Row{workflow.id, {workflow.id, QVariant::fromValue(workflow)}});
    setRows(rows);
}

PackAgentListModel::PackAgentListModel(QObject *parent)
    : KeyedListModel({"agentId", "agentName", "agentRole", "agentSymbol", "selected"}, parent)
{ }

void PackAgentListModel::setTeam(const AgentUseCasePack &pack, const QString &selectedHelperID)
{
    QList<Row> rows;
    // A pack without an id stands for no pack and gives an empty list, without the main operator.
    if (!pack.id.isEmpty()) {
        rows.reserve(pack.helpers.size() + 1);
        // The main operator is no helper, so its id is empty, and it is the selected row when no
        // helper is. A pack with two helpers gives three rows.
        rows.append(Row{QString(),
                        {QString(), QStringLiteral("Main operator"),
                         QStringLiteral("Coordinates the ") + pack.title + QStringLiteral(" team"),
                         QStringLiteral("a.square.fill"), selectedHelperID.isEmpty()}});
        for (const AgentPackHelper &helper : pack.helpers) {
            rows.append(
                Row{helper.id, {helper.id, helper.name, helper.role, helper.symbol, helper.id == selectedHelperID}});
        }
    }
    setRows(rows);
}

SkillListModel::SkillListModel(QObject *parent)
    : KeyedListModel({"skillId", "skill"}, parent)
{ }

void SkillListModel::setSkills(const QList<TorvaneSkill> &skills)
{
    QList<Row> rows;
    rows.reserve(skills.size());
    for (const TorvaneSkill &skill : skills)
        rows.append(Row{skill.id, {skill.id, QVariant::fromValue(skill)}});
    setRows(rows);
}
