#pragma once

// The pack records the host model publishes (the foundation's).

#include "foundation/agentpackmodels.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>
