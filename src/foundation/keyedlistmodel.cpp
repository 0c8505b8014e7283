/*
 * Stores rows as a key plus a list of values and serves them to views by role number. setRows is
 * where the contents change: it compares the stored keys with the incoming ones, removes, then
 * inserts or moves, and lets updateRow settle the values of rows that stay. Each structural change
 * to m_rows sits between its begin and end call, since views track rows through those pairs.
 */
#include "foundation/keyedlistmodel.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <utility>

KeyedListModel::KeyedListModel(QList<QByteArray> roleNames, QObject *parent)
    : QAbstractListModel(parent)
    , m_roleNames(std::move(roleNames))
{ }

// Zero under a valid parent keeps the list flat, as no row has children.
int KeyedListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant KeyedListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    // Qt::UserRole + 1 gives column 0; built-in roles such as Qt::DisplayRole come out negative
    // and yield an empty variant.
    const int column = role - (Qt::UserRole + 1);
    const Row &row = m_rows.at(index.row());
    if (column < 0 || column >= row.values.size())
        return {};
    return row.values.at(column);
}

QHash<int, QByteArray> KeyedListModel::roleNames() const
{
    QHash<int, QByteArray> names;
    for (int i = 0; i < m_roleNames.size(); ++i)
        names.insert(Qt::UserRole + 1 + i, m_roleNames.at(i));
    return names;
}

// Linear scan; with repeated keys the first row wins.
int KeyedListModel::indexOfKey(const QString &key) const
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).key == key)
            return i;
    }
    return -1;
}

QString KeyedListModel::keyAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).key : QString();
}

QStringList KeyedListModel::distinctKeys(const QStringList &identities)
{
    QHash<QString, int> seen;
    QStringList keys;
    keys.reserve(identities.size());
    for (const QString &identity : identities) {
        const int before = seen.value(identity);
        seen.insert(identity, before + 1);
        // "a", "a", "b" become "a", "a" + separator + "1", "b".
        keys.append(before == 0 ? identity : identity + QChar(0x1F) + QString::number(before));
    }
    return keys;
}

void KeyedListModel::setRows(const QList<Row> &next)
{
    const int before = count();
    QSet<QString> nextKeys;
    nextKeys.reserve(next.size());
    for (const Row &row : next)
        nextKeys.insert(row.key);
    // The set collapses repeats: keys a, b, a give 2 against 3 rows.
    if (nextKeys.size() != next.size()) {
        beginResetModel();
        m_rows = next;
        endResetModel();
        if (count() != before)
            Q_EMIT countChanged();
        return;
    }

    // Rows that went, as runs from the end, so that earlier indexes stay right.
    for (int i = count() - 1; i >= 0; --i) {
        if (nextKeys.contains(m_rows.at(i).key))
            continue;
        // With a, b, c, d stored and a, d wanted, last is 2 and i drops to 1, so b and c leave in
        // one signal.
        const int last = i;
        while (i > 0 && !nextKeys.contains(m_rows.at(i - 1).key))
            --i;
        beginRemoveRows({}, i, last);
        m_rows.remove(i, last - i + 1);
        endRemoveRows();
    }

    // What is left is in the new list; walk it in order, moving, inserting and updating.
    QSet<QString> present;
    present.reserve(m_rows.size());
    for (const Row &row : std::as_const(m_rows))
        present.insert(row.key);
    // Rows before i already match next, so a wanted key that is present sits at i or later and the
    // unbounded search below must end.
    for (int i = 0; i < next.size();) {
        const Row &wanted = next.at(i);
        if (!present.contains(wanted.key)) {
            int end = i + 1;
            while (end < next.size() && !present.contains(next.at(end).key))
                ++end;
            beginInsertRows({}, i, end - 1);
            for (int k = i; k < end; ++k)
                m_rows.insert(k, next.at(k));
            endInsertRows();
            i = end;
            continue;
        }
        if (m_rows.at(i).key != wanted.key) {
            int from = i + 1;
            while (m_rows.at(from).key != wanted.key)
                ++from;
            // From a, b, c to c, a, b takes one move, 2 to 0.
            beginMoveRows({}, from, from, {}, i);
            m_rows.move(from, i);
            endMoveRows();
        }
        updateRow(i, wanted);
        ++i;
    }

    if (count() != before)
        Q_EMIT countChanged();
}

void KeyedListModel::updateRow(int index, const Row &next)
{
    Row &row = m_rows[index];
    QList<int> changed;
    const int columns = int(std::max(row.values.size(), next.values.size()));
    for (int column = 0; column < columns; ++column) {
        const QVariant was = row.values.value(column);
        const QVariant now = next.values.value(column);
        // QVariant can compare an int 1 and a double 1.0 as equal, so the type is checked too.
        if (was.metaType() != now.metaType() || was != now)
            changed.append(Qt::UserRole + 1 + column);
    }
    if (changed.isEmpty())
        return;
    // Stored before the signal, because views read data() in response.
    row.values = next.values;
    const QModelIndex at = this->index(index);
    Q_EMIT dataChanged(at, at, changed);
}

#include "moc_keyedlistmodel.cpp"
