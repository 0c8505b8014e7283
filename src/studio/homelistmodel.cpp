/*
 * Turns a list of map entries into keyed rows: the key field, read as text, becomes the row's key,
 * and the entry itself rides beside it.
 */
#include "studio/homelistmodel.h"

#include <QVariantMap>

HomeRowListModel::HomeRowListModel(const QString &keyField, QObject *parent)
    : KeyedListModel({"rowKey", "entry"}, parent)
    , m_keyField(keyField)
{ }

void HomeRowListModel::setEntries(const QVariantList &entries)
{
    QList<Row> rows;
    rows.reserve(entries.size());
    for (const QVariant &entry : entries) {
        const QString key = entry.toMap().value(m_keyField).toString();
        rows.append(Row{key, {key, entry}});
    }
    setRows(rows);
}
