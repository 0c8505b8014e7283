#pragma once

#include "foundation/huddlemodels.h"
#include "foundation/keyedlistmodel.h"

#include <QtQml/qqmlregistration.h>

// Huddle participants as the roster and the header list them, keyed by agent id, with
// whether each is the agent speaking now.
class HuddleParticipantListModel : public KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The huddle screen model owns its lists.")

public:
    enum Role { ParticipantIdRole = Qt::UserRole + 1, ParticipantRole, IsActiveRole };
    Q_ENUM(Role)

    explicit HuddleParticipantListModel(QObject *parent = nullptr);
    void setParticipants(const QList<HuddleParticipant> &participants, const QString &activeAgentId);
};

// The turns of the huddle conversation, keyed by turn id: each with the roster's participant
// for its agent (none for the person or an agent no longer listed) and whether it is the
// agent speaking now. A snapshot that adds a turn adds one row; the others stay.
class HuddleTurnListModel : public KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The huddle screen model owns its lists.")

public:
    enum Role { TurnIdRole = Qt::UserRole + 1, TurnRole, ParticipantRole, IsSpeakingRole };
    Q_ENUM(Role)

    explicit HuddleTurnListModel(QObject *parent = nullptr);
    void setTurns(const HuddleSnapshot &snapshot, const QList<HuddleParticipant> &roster);
};
