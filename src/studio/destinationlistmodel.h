#pragma once

#include "foundation/keyedlistmodel.h"

#include <QtQml/qqmlregistration.h>

// The sidebar's destinations that match the search, keyed by title: each with its place in
// the full list of nine (what `StudioSidebarModel::activate` takes), texts, symbol and whether
// it is the route on screen.
class DestinationListModel : public KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The sidebar model owns its destination list.")

public:
    enum Role { DestinationIndexRole = Qt::UserRole + 1, TitleRole, SubtitleRole, SymbolRole, SelectedRole };
    Q_ENUM(Role)

    explicit DestinationListModel(QObject *parent = nullptr);

    struct Destination
    {
        int index = -1;
        QString title;
        QString subtitle;
        QString symbol;
        bool selected = false;
    };
    void setDestinations(const QList<Destination> &destinations);
};
