#pragma once

#include "foundation/keyedlistmodel.h"
#include "foundation/workspacemodels.h"

#include <QHash>
#include <QtQml/qqmlregistration.h>

// Connectors as a screen lists them, keyed by connector id. `connector` is the whole record,
// which the rows hand back to the screen's operations.
class ConnectorListModel : public KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The connectors screen's state owns its lists.")

public:
    enum Role { ConnectorIdRole = Qt::UserRole + 1, NameRole, ConnectorRole };
    Q_ENUM(Role)

    explicit ConnectorListModel(QObject *parent = nullptr);
    void setConnectors(const QList<ConnectorItem> &connectors);
};

// The screen's category sections, keyed by title, each with its own connector list. A
// section's list stays the same object while the section shows, so an update of its
// members reaches only the rows that changed.
class ConnectorSectionListModel : public KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The connectors screen's state owns its lists.")

public:
    enum Role { TitleRole = Qt::UserRole + 1, ConnectorsRole };
    Q_ENUM(Role)

    struct Section
    {
        QString title;
        QList<ConnectorItem> connectors;
    };

    explicit ConnectorSectionListModel(QObject *parent = nullptr);
    void setSections(const QList<Section> &sections);
    // The list of the section with this title, or none.
    ConnectorListModel *section(const QString &title) const { return m_lists.value(title); }

private:
    QHash<QString, ConnectorListModel *> m_lists;
};
