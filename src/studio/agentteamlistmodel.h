#pragma once

#include "foundation/keyedlistmodel.h"

#include <QtQml/qqmlregistration.h>

// The sidebar's agent team, keyed by title: each agent with its display code and whether it
// is the one chosen.
class AgentTeamListModel : public KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The agent team owns its list.")

public:
    enum Role { TitleRole = Qt::UserRole + 1, CodeRole, SelectedRole };
    Q_ENUM(Role)

    explicit AgentTeamListModel(QObject *parent = nullptr);
    void setAgents(const QStringList &titles, const QString &selectedTitle);
};
