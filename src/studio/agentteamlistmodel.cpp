/*
 * Turns the titles into keyed rows whose values must follow the order of the constructor's names
 * and of Role; a selectedTitle that matches none leaves every row unselected.
 */
#include "studio/agentteamlistmodel.h"

#include "studio/studiorules.h"

AgentTeamListModel::AgentTeamListModel(QObject *parent)
    : KeyedListModel({"title", "code", "selected"}, parent)
{ }

void AgentTeamListModel::setAgents(const QStringList &titles, const QString &selectedTitle)
{
    QList<Row> rows;
    rows.reserve(titles.size());
    for (const QString &title : titles)
        rows.append(Row{title, {title, StudioRules::agentDisplayCode(title), title == selectedTitle}});
    setRows(rows);
}
