#include "packs/packlistmodel.h"

PackListModel::PackListModel(QObject *parent) : KeyedListModel({"packId", "pack", "selected", "active"}, parent) { }

void PackListModel::setPacks(const QList<AgentUseCasePack> &packs, const QString &selectedID, const QString &activeID)
{
    QList<Row> rows;
    rows.reserve(packs.size());
    for (const AgentUseCasePack &pack : packs) {
        rows.append(Row{pack.id,
                        {pack.id, QVariant::fromValue(pack), !selectedID.isEmpty() && pack.id == selectedID,
                         !activeID.isEmpty() && pack.id == activeID}});
    }
    setRows(rows);
}

PackHelperListModel::PackHelperListModel(QObject *parent) : KeyedListModel({"helperId", "helper"}, parent) { }

void PackHelperListModel::setHelpers(const QList<AgentPackHelper> &helpers)
{
    QList<Row> rows;
    rows.reserve(helpers.size());
    for (const AgentPackHelper &helper : helpers)
        rows.append(Row{helper.id, {helper.id, QVariant::fromValue(helper)}});
    setRows(rows);
}

SkillListModel::SkillListModel(QObject *parent) : KeyedListModel({"skillId", "skill"}, parent) { }

void SkillListModel::setSkills(const QList<TorvaneSkill> &skills)
{
    QList<Row> rows;
    rows.reserve(skills.size());
    for (const TorvaneSkill &skill : skills)
        rows.append(Row{skill.id, {skill.id, QVariant::fromValue(skill)}});
    setRows(rows);
}
