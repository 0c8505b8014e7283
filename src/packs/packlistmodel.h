#pragma once

#include "foundation/agentpackmodels.h"
#include "foundation/keyedlistmodel.h"
#include "foundation/workspacemodels.h"

#include <QtQml/qqmlregistration.h>

// The packs the browser lists for its audience, keyed by pack id, with which one is shown
// and which one is active.
class PackListModel : public KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The packs browser owns its lists.")

public:
    enum Role { PackIdRole = Qt::UserRole + 1, PackRole, SelectedRole, ActiveRole };
    Q_ENUM(Role)

    explicit PackListModel(QObject *parent = nullptr);
    // selectedID and activeID may be empty (none).
    void setPacks(const QList<AgentUseCasePack> &packs, const QString &selectedID, const QString &activeID);
};

// The helpers of the pack on screen, keyed by helper id.
class PackHelperListModel : public KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The packs browser owns its lists.")

public:
    enum Role { HelperIdRole = Qt::UserRole + 1, HelperRole };
    Q_ENUM(Role)

    explicit PackHelperListModel(QObject *parent = nullptr);
    void setHelpers(const QList<AgentPackHelper> &helpers);
};

// The skills the library shows for its search, keyed by skill id.
class SkillListModel : public KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The skills library owns its list.")

public:
    enum Role { SkillIdRole = Qt::UserRole + 1, SkillRole };
    Q_ENUM(Role)

    explicit SkillListModel(QObject *parent = nullptr);
    void setSkills(const QList<TorvaneSkill> &skills);
};
