// PLACEHOLDERS. Operations of the model whose rooms are not built yet, with the least
// behaviour the host needs from them. Each room moves its operations into its own file
// (desktopbrowsermodel_<room>.cpp) and deletes them here.

#include "host/desktopbrowsermodel.h"

#include "foundation/json.h"
#include "foundation/torvanelog.h"
#include "foundation/torvaneruntime.h"
#include "foundation/torvanesettings.h"
#include "foundation/torvanetheme.h"
#include "host/javascript.h"
#include "foundation/appnotifier.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTimer>
#include <QUrlQuery>

// ---- Voice and dictation (voice room) --------------------------------------------------------
