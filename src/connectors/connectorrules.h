#pragma once

#include "foundation/json.h"
#include "foundation/rawenum.h"
#include "foundation/sessionmodels.h"
#include "foundation/workspacemodels.h"
#include "host/workspaceorigin.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <optional>

// Reply of "GET /api/connectors".
struct DesktopConnectorEnvelope
{
    struct RemoteConnector
    {
        QString slug;
        QString name;
        QString category;
        QString status;
        std::optional<QString> connectionStatus;

        static Json::Decoded<RemoteConnector> fromJson(const QJsonValue &value);
    };

    bool ok = false;
    bool configured = false;
    bool available = false;
    std::optional<QString> reason;
    qint64 connectedCount = 0;
    QList<RemoteConnector> connectors;
    std::optional<QString> error;

    static Json::Decoded<DesktopConnectorEnvelope> fromJson(const QByteArray &body);
};

// Reply of the connect ("POST") and disconnect ("DELETE") calls.
struct DesktopConnectorActionEnvelope
{
    bool ok = false;
    std::optional<bool> alreadyConnected;
    std::optional<QString> redirectUrl;
    std::optional<QString> error;

    static Json::Decoded<DesktopConnectorActionEnvelope> fromJson(const QByteArray &body);
};

// Which scope tab of the connectors screen lists a connector.
class ConnectorScope : public RawEnum::Enumeration<ConnectorScope>
{
    Q_GADGET
public:
    enum Value { All, Torvane, Workspace, Personal };
    Q_ENUM(Value)

    using Enumeration::Enumeration;
    static RawEnum::Lookups<Value> rawLookups();
    QString title() const;
};

// The filter menu of the connectors screen.
class ConnectorFilter : public RawEnum::Enumeration<ConnectorFilter>
{
    Q_GADGET
public:
    enum Value { All, Connected, Available };
    Q_ENUM(Value)

    using Enumeration::Enumeration;
    static RawEnum::Lookups<Value> rawLookups();
    QString title() const;
};

// How the screen presents one connector: its capability line, section, scope tab and
// whether it is featured.
struct ConnectorDisplayMetadata
{
    QString text;
    QString section;
    ConnectorScope scope = ConnectorScope::Workspace;
    bool featured = false;

    friend bool operator==(const ConnectorDisplayMetadata &, const ConnectorDisplayMetadata &) = default;
};

// The mark drawn for a connector: a service logo, a document page with colour and letters,
// or a lettered tile with the given letters.
struct ConnectorLogoChoice
{
    QString kind; // "gmail", "drive", ..., "document", "letters"
    QString text; // the page's or the tile's letters
    QColor color; // the page's colour

    friend bool operator==(const ConnectorLogoChoice &, const ConnectorLogoChoice &) = default;
};

// Everything about connectors that needs no model or store: the wire format, the mapping
// of a service record to a row, the presentation catalog and the screen's filters, which
// authorization links may be opened and which page is a sign-in callback.
namespace ConnectorRules {

inline QString listPath()
{
    return QStringLiteral("/api/connectors");
}
inline QString itemPathPrefix()
{
    return QStringLiteral("/api/connectors/");
}
// "/api/connectors/" + the id as one encoded path segment; none for an unusable id.
std::optional<QString> itemPath(const QString &connectorID);

// Timing of the store, in seconds.
constexpr int listTimeoutSeconds = 25;
constexpr int refreshSpacingSeconds = 120;
constexpr int rateLimitBackOffSeconds = 120;
constexpr int authorizationPollSeconds = 15;
constexpr int authorizationPollLimit = 12;

// ---- Account key ---------------------------------------------------------------------
// The e-mail of a signed-in account, trimmed and lower-cased; none when not signed in or
// when that leaves nothing.
std::optional<QString> connectorAccountKey(const WorkspaceSessionState &state);

// ---- Mapping a service record to a row ------------------------------------------------
// The symbol, catalog row and logo tables match the service's slug exactly: a slug they do
// not name ("googledrive") gets the fallbacks.
QString connectorSymbol(const QString &slug, const QString &category);
QString connectorStatus(const QString &status, const std::optional<QString> &providerStatus);
AccentTone connectorTone(const QString &category);
ConnectorItem connectorItem(const DesktopConnectorEnvelope::RemoteConnector &remote);
QList<ConnectorItem> connectorItems(const DesktopConnectorEnvelope &envelope);
// Whether Connect may start for a connector that is not connected yet.
bool statusAllowsConnecting(const QString &connectionStatus);

// ---- The store's status line -----------------------------------------------------------
// The line for a list reply whose status is outside 200 to 299.
QString listFailureText(int statusCode);
// The line for a good list reply when no awaited connector turned up connected.
QString listDetail(const DesktopConnectorEnvelope &envelope, bool isAwaitingSignIn);
// The error text of a refused action reply, when its body decodes and carries one.
std::optional<QString> actionErrorText(const QByteArray &body);

// ---- Authorization links -----------------------------------------------------------------
// The connected-apps provider's hosts (build setting), lower case.
QStringList authorizationHosts();
// A redirect link the store may hand on: it parses, its scheme is written exactly "https"
// and it carries no user name or password.
std::optional<QUrl> acceptableRedirectURL(const QString &text);
// The link may be opened in the browser: https, no user information, the lower-cased host
// exactly one of hosts (no sub-domains).
bool isConnectorAuthorizationURL(const QUrl &url, const QStringList &hosts);

// ---- Sign-in callback ------------------------------------------------------------------
// The slug of a connector callback page ("/agent.html?surface=connectors&connector=<slug>"
// on a trusted origin), or none.
std::optional<QString> connectorCallbackSlug(const QUrl &url, const QList<WorkspaceOrigin> &trustedOrigins);

// ---- Catalog and filters ---------------------------------------------------------------
ConnectorDisplayMetadata metadata(const ConnectorItem &item);
QList<ConnectorItem> visibleConnectors(const QList<ConnectorItem> &all, const QString &searchText, ConnectorScope scope,
                                       ConnectorFilter filter);
QList<ConnectorItem> installedConnectors(const QList<ConnectorItem> &all);
QList<ConnectorItem> featuredConnectors(const QList<ConnectorItem> &visible);
QStringList sectionNames(const QList<ConnectorItem> &visible);
QList<ConnectorItem> sectionMembers(const QList<ConnectorItem> &visible, const QString &section);
QList<ConnectorItem> availableConnectors(const QList<ConnectorItem> &all);

// ---- Screen texts ----------------------------------------------------------------------
QString emptyResultsDescription(const QString &searchText);
QString emptyResultsButtonTitle(const QString &searchText);
// The corner radius of the details panel under an interface style.
int detailsPanelCornerRadius(const QString &themeId);

// ---- Logos -----------------------------------------------------------------------------
ConnectorLogoChoice logoChoice(const QString &connectorID);

} // namespace ConnectorRules
