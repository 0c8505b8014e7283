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

// ---- Agent phone (phone room) ----------------------------------------------------------------

void DesktopBrowserModel::refreshAgentPhone()
{
    if (!m_workspaceSessionState.isAuthenticated() || m_isAgentPhoneActionInFlight)
        return;
    setAgentPhoneActionInFlight(true);
    QPointer<DesktopBrowserModel> self(this);
    performAuthenticatedAPIRequest(QStringLiteral("/api/account/phone"), QStringLiteral("GET"), std::nullopt, {},
                                   [self](const DesktopAPIResult &result) {
                                       if (!self)
                                           return;
                                       self->setAgentPhoneActionInFlight(false);
                                       if (!result.isSuccess())
                                           self->setAgentPhoneError(result.error().description());
                                       else if (result.response().statusCode >= 200 && result.response().statusCode < 300)
                                           self->setAgentPhoneError(QString());
                                   });
}
