#pragma once

// The stored-pack purge schedule the host model keeps; the pack records come from the packs
// room.

#include "foundation/agentpackmodels.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// Whether the stored-pack purge still has to run.
struct StoredPackCachePurgeSchedule
{
    bool isArmed = true;
};

