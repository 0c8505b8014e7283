#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// A list that views repeat, whose rows are known by a stable key (an id). Its owner hands it
// the whole new list whenever something changes; the model works out what did: rows that
// went are removed, rows that came are inserted, a row that moved is moved, and a row whose
// values changed gets one dataChanged naming only those roles. Delegates therefore live as
// long as their row, so nothing a person is doing in one (a press, a menu, the focus) is lost
// to an unrelated update.
//
// Subclasses name their roles (the first is usually the key) and turn their records into
// rows; roles are numbered from Qt::UserRole + 1 in the order given.
class KeyedListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rows.size()); }
    // The row whose key this is, or -1.
    Q_INVOKABLE int indexOfKey(const QString &key) const;
    QString keyAt(int row) const;

Q_SIGNALS:
    void countChanged();

protected:
    struct Row
    {
        QString key;
        // One value per role, in the order of the role names.
        QList<QVariant> values;
    };

    KeyedListModel(QList<QByteArray> roleNames, QObject *parent);

    // Brings the rows to `next` with the fewest signals it can find. Keys must be unique;
    // a list that repeats one cannot be followed row by row and is taken whole (a reset).
    void setRows(const QList<Row> &next);
    const QList<Row> &rows() const { return m_rows; }

    // Keys for records that carry no id of their own, from what tells each apart to a person
    // (a channel and its sender, a card's last digits): a repeat of an earlier identity is
    // numbered by how many came before it, so that two alike records still make two rows.
    static QStringList distinctKeys(const QStringList &identities);

private:
    void updateRow(int index, const Row &next);

    QList<QByteArray> m_roleNames;
    QList<Row> m_rows;
};
