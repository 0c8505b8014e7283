#pragma once

#include <QAbstractItemModel>
#include <QAbstractItemModelTester>
#include <QObject>
#include <QStringList>

#include <algorithm>
#include <memory>

namespace TestSupport {

// What a list model told its views, one line per signal: "insert 2-3", "remove 0-0",
// "move 4 to 0", "change 1-1 title,selected", "reset". Tables of updates compare it to the
// signals they expect, so that a whole-list reset or a change of an untouched row shows.
class ModelSignalLog
{
public:
    explicit ModelSignalLog(QAbstractItemModel *model)
        : m_guard(std::make_unique<QObject>())
    {
        QObject *guard = m_guard.get();
        QObject::connect(model, &QAbstractItemModel::rowsInserted, guard,
                         [this](const QModelIndex &, int first, int last) {
                             m_lines.append(QStringLiteral("insert %1-%2").arg(first).arg(last));
                         });
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, guard,
                         [this](const QModelIndex &, int first, int last) {
                             m_lines.append(QStringLiteral("remove %1-%2").arg(first).arg(last));
                         });
        QObject::connect(model, &QAbstractItemModel::rowsMoved, guard,
                         [this](const QModelIndex &, int first, int, const QModelIndex &, int destination) {
                             // Qt counts the destination before the rows leave; say where the row lands.
                             m_lines.append(QStringLiteral("move %1 to %2")
                                                .arg(first)
                                                .arg(destination > first ? destination - 1 : destination));
                         });
        QObject::connect(model, &QAbstractItemModel::modelReset, guard,
                         [this] { m_lines.append(QStringLiteral("reset")); });
        QObject::connect(model, &QAbstractItemModel::dataChanged, guard,
                         [this, model](const QModelIndex &from, const QModelIndex &to, const QList<int> &roles) {
                             const QHash<int, QByteArray> names = model->roleNames();
                             QList<int> sorted = roles;
                             std::sort(sorted.begin(), sorted.end());
                             QStringList named;
                             for (int role : std::as_const(sorted))
                                 named.append(QString::fromUtf8(names.value(role, QByteArray::number(role))));
                             m_lines.append(
                                 QStringLiteral("change %1-%2 %3").arg(from.row()).arg(to.row()).arg(named.join(u',')));
                         });
    }

    ModelSignalLog(const ModelSignalLog &) = delete;
    ModelSignalLog &operator=(const ModelSignalLog &) = delete;

    // The lines so far; the log starts afresh.
    QStringList take()
    {
        QStringList lines;
        lines.swap(m_lines);
        return lines;
    }

private:
    std::unique_ptr<QObject> m_guard;
    QStringList m_lines;
};

// One role's values down the rows, as text (booleans as "true"/"false").
inline QStringList column(const QAbstractItemModel *model, const QByteArray &roleName)
{
    const int role = model->roleNames().key(roleName, -1);
    QStringList values;
    for (int row = 0; row < model->rowCount(); ++row)
        values.append(model->data(model->index(row, 0), role).toString());
    return values;
}

// Every role's column, the roles in name order: two lists with equal rows give equal tables.
inline QList<QStringList> columns(const QAbstractItemModel *model)
{
    QList<QByteArray> names = model->roleNames().values();
    std::sort(names.begin(), names.end());
    QList<QStringList> table;
    for (const QByteArray &name : std::as_const(names))
        table.append(column(model, name));
    return table;
}

// One update of a list model: what it signalled, its rows after, and the rows of a model that
// was handed only the new list. Equal rows mean the update left nothing stale behind.
struct ListUpdate
{
    QStringList signalled;
    QList<QStringList> rows;
    QList<QStringList> freshRows;
};

// Hands a new Model the list `before` gives it, then the one `after` gives it, with
// QAbstractItemModelTester watching both steps.
template<typename Model, typename Before, typename After> ListUpdate updateList(Before before, After after)
{
    Model model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    before(model);
    ModelSignalLog log(&model);
    after(model);
    Model fresh;
    after(fresh);
    return {log.take(), columns(&model), columns(&fresh)};
}

} // namespace TestSupport
