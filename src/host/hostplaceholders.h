#pragma once

// The least of the agent-phone types that the host model holds, until the phone room brings
// the full records; the pack records come from the packs room.

#include "packs/agentpackmodels.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The agent phone line as the model publishes it.
class AgentPhoneState
{
    Q_GADGET
    QML_VALUE_TYPE(agentPhoneState)
    Q_PROPERTY(bool loaded MEMBER loaded)

public:
    bool loaded = false;

    // No phone line known.
    static AgentPhoneState unavailable() { return {}; }

    friend bool operator==(const AgentPhoneState &, const AgentPhoneState &) = default;
};

// Whether the stored-pack purge still has to run.
struct StoredPackCachePurgeSchedule
{
    bool isArmed = true;
};

