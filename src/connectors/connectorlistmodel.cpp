/*
 * Turns connector records into keyed rows for two list models; the section model keeps one child
 * list per title in a hash and refills it on each update.
 */
#include "connectors/connectorlistmodel.h"

#include <QSet>

ConnectorListModel::ConnectorListModel(QObject *parent)
    : KeyedListModel({"connectorId", "name", "connector"}, parent)
{ }

void ConnectorListModel::setConnectors(const QList<ConnectorItem> &connectors)
{
    QList<Row> rows;
    rows.reserve(connectors.size());
    for (const ConnectorItem &connector : connectors)
        rows.append(Row{connector.id, {connector.id, connector.name, QVariant::fromValue(connector)}});
    setRows(rows);
}

ConnectorSectionListModel::ConnectorSectionListModel(QObject *parent)
    : KeyedListModel({"title", "connectors"}, parent)
{ }

void ConnectorSectionListModel::setSections(const QList<Section> &sections)
{
    QList<Row> rows;
    QSet<QString> shown;
    rows.reserve(sections.size());
    for (const Section &section : sections) {
        // For a new title operator[] inserts a null entry, and the reference lets the assignment
        // below store the new list in it.
        ConnectorListModel *&list = m_lists[section.title];
        if (!list)
            list = new ConnectorListModel(this);
        // Titles must be distinct: two sections sharing one would share this list, and the later
        // section's connectors would replace the earlier ones.
        list->setConnectors(section.connectors);
        shown.insert(section.title);
        rows.append(Row{section.title, {section.title, QVariant::fromValue<QObject *>(list)}});
    }
    setRows(rows);
    // A section that went takes its list along once its delegate has let go of it.
    for (auto it = m_lists.begin(); it != m_lists.end();) {
        if (shown.contains(it.key())) {
            ++it;
            continue;
        }
        it.value()->deleteLater();
        it = m_lists.erase(it);
    }
}
