#pragma once

#include "foundation/keyedlistmodel.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// One list of the home dashboard (metrics, setup rows, quick actions, activity): each row is
// the dashboard's record of it as `entry`, keyed by one of its fields.
class HomeRowListModel : public KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The home dashboard owns its lists.")

public:
    enum Role { RowKeyRole = Qt::UserRole + 1, EntryRole };
    Q_ENUM(Role)

    // keyField names the entry field that tells rows apart.
    HomeRowListModel(const QString &keyField, QObject *parent);
    void setEntries(const QVariantList &entries);

private:
    QString m_keyField;
};
