/*
 * Turns huddle participants and turns into rows for QML and passes the full set to setRows on each
 * call, keeping no state of its own. A row's values follow the order of the names given to the
 * constructor, so the two must change together.
 */
#include "voice/huddlelistmodel.h"

HuddleParticipantListModel::HuddleParticipantListModel(QObject *parent)
    : KeyedListModel({"participantId", "participant", "isActive"}, parent)
{ }

void HuddleParticipantListModel::setParticipants(const QList<HuddleParticipant> &participants,
                                                 const QString &activeAgentId)
{
    QList<Row> rows;
    rows.reserve(participants.size());
    for (const HuddleParticipant &participant : participants) {
        rows.append(
            Row{participant.id, {participant.id, QVariant::fromValue(participant), participant.id == activeAgentId}});
    }
    setRows(rows);
}

HuddleTurnListModel::HuddleTurnListModel(QObject *parent)
    : KeyedListModel({"turnId", "turn", "participant", "isSpeaking"}, parent)
{ }

void HuddleTurnListModel::setTurns(const HuddleSnapshot &snapshot, const QList<HuddleParticipant> &roster)
{
    // Needs both this status and a matching agent: while the status is "thinking", no turn is
    // marked, even one by the active agent.
    const bool speaking = snapshot.status == QLatin1String("speaking");
    QList<Row> rows;
    rows.reserve(snapshot.turns.size());
    for (const HuddleTurn &turn : snapshot.turns) {
        // Stays an invalid variant when no roster entry matches.
        QVariant participant;
        for (const HuddleParticipant &candidate : roster) {
            if (candidate.id == turn.agentId) {
                participant = QVariant::fromValue(candidate);
                break;
            }
        }
        rows.append(
            Row{turn.id,
                {turn.id, QVariant::fromValue(turn), participant, speaking && turn.agentId == snapshot.activeAgentId}});
    }
    setRows(rows);
}
