/*
 * Answers the requests under /api/connectors from a list of connectors kept in memory for each
 * account. route() checks the path, the account and the method, then hands over to listing,
 * connecting or disconnecting, which all reach the same state through account(). Connecting takes
 * two steps: the POST only returns a link, and the status changes later in markConnected(), which
 * a timer calls when a confirmation delay is set. Disconnecting takes effect at once.
 */
#include "connectorroutes.h"

#include "standinservice.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

namespace Standin {

namespace {

// Has no trailing slash, so that route() can match the bare path for the list and add the slash
// itself for a single connector.
const QString prefix = QStringLiteral("/api/connectors");

ConnectorRoutes::Reply json(int status, const QJsonObject &body)
{
    return {status, {{"Content-Type", "application/json"}}, QJsonDocument(body).toJson(QJsonDocument::Compact)};
}

// Each refusal in this file has this shape, with ok set to false and a readable error, so a client
// can test ok without looking at the status code.
ConnectorRoutes::Reply failure(int status, const QString &error)
{
    return json(status, {{QStringLiteral("ok"), false}, {QStringLiteral("error"), error}});
}

} // namespace

// Builds a new list on each call, so a change in one account does not show in another. The
// statuses are mixed so that connectOne() can reach each of its outcomes: gmail and calendar start
// connected, which makes connectedCount 2 for a fresh account, github needs an action, and
// quickbooks and whatsapp are refused.
QList<ConnectorRecord> ConnectorRoutes::defaultCatalog()
{
    return {
        {QStringLiteral("gmail"), QStringLiteral("Gmail"), QStringLiteral("email"), QStringLiteral("connected"), {}},
        {QStringLiteral("slack"),
         QStringLiteral("Slack"),
         QStringLiteral("messaging"),
         QStringLiteral("disconnected"),
         {}},
        {QStringLiteral("notion"),
         QStringLiteral("Notion"),
         QStringLiteral("productivity"),
         QStringLiteral("disconnected"),
         {}},
        {QStringLiteral("drive"),
         QStringLiteral("Google Drive"),
         QStringLiteral("files"),
         QStringLiteral("disconnected"),
         {}},
        {QStringLiteral("docs"),
         QStringLiteral("Google Docs"),
         QStringLiteral("documents"),
         QStringLiteral("disconnected"),
         {}},
        {QStringLiteral("sheets"),
         QStringLiteral("Google Sheets"),
         QStringLiteral("spreadsheets and data"),
         QStringLiteral("disconnected"),
         {}},
        {QStringLiteral("calendar"),
         QStringLiteral("Google Calendar"),
         QStringLiteral("calendar"),
         QStringLiteral("connected"),
         {}},
        {QStringLiteral("github"), QStringLiteral("GitHub"), QStringLiteral("development"),
         QStringLiteral("action_required"), QStringLiteral("Choose repositories")},
        {QStringLiteral("shopify"),
         QStringLiteral("Shopify"),
         QStringLiteral("commerce"),
         QStringLiteral("disconnected"),
         {}},
        {QStringLiteral("stripe"),
         QStringLiteral("Stripe"),
         QStringLiteral("payments"),
         QStringLiteral("disconnected"),
         {}},
        {QStringLiteral("quickbooks"),
         QStringLiteral("QuickBooks"),
         QStringLiteral("accounting"),
         QStringLiteral("setup_required"),
         {}},
        {QStringLiteral("meta"),
         QStringLiteral("Meta Ads"),
         QStringLiteral("marketing"),
         QStringLiteral("disconnected"),
         {}},
        {QStringLiteral("whatsapp"),
         QStringLiteral("WhatsApp"),
         QStringLiteral("messaging"),
         QStringLiteral("unavailable"),
         {}},
        {QStringLiteral("hubspot"),
         QStringLiteral("HubSpot"),
         QStringLiteral("CRM"),
         QStringLiteral("disconnected"),
         {}},
    };
}

ConnectorAccount &ConnectorRoutes::account(const QString &email)
{
    const QString key = email.trimmed().toLower();
    auto it = m_accounts.find(key);
    if (it == m_accounts.end()) {
        ConnectorAccount fresh;
        fresh.connectors = defaultCatalog();
        it = m_accounts.insert(key, fresh);
    }
    return *it;
}

// Returns a pointer into the account's own list, so writing through it changes the stored state.
// The slug must match exactly, including case; an unknown one gives null, which callers have to
// check.
ConnectorRecord *ConnectorRoutes::find(const QString &email, const QString &slug)
{
    for (ConnectorRecord &record : account(email).connectors) {
        if (record.slug == slug)
            return &record;
    }
    return nullptr;
}

// Sets the status whatever it was before, so it can also connect an entry that connectOne() would
// refuse. Only an unknown slug gives false.
bool ConnectorRoutes::markConnected(const QString &email, const QString &slug)
{
    ConnectorRecord *record = find(email, slug);
    if (!record)
        return false;
    record->status = QStringLiteral("connected");
    // Drops a leftover hint such as github's "Choose repositories"; list() then leaves the key
    // out.
    record->connectionStatus.reset();
    return true;
}

std::optional<ConnectorRoutes::Reply> ConnectorRoutes::route(const RecordedRequest &request,
                                                             const QString &accountEmail)
{
    // Matched on the path as sent: an encoded "/" inside a slug stays part of that one segment.
    const QString &raw = request.rawPath;
    // The added slash keeps a path such as "/api/connectorsx" from matching. Paths outside the
    // prefix are turned away before the account check, so signed-out requests for other routes do
    // not get a 401 from here.
    if (raw != prefix && !raw.startsWith(prefix + QLatin1Char('/')))
        return std::nullopt;
    if (accountEmail.isEmpty())
        return failure(401, QStringLiteral("Sign in to continue."));
    if (raw == prefix) {
        if (request.method != "GET")
            return failure(405, QStringLiteral("Method not allowed."));
        return list(accountEmail);
    }
    const QString encoded = raw.mid(prefix.size() + 1);
    // "/api/connectors/" leaves nothing and "/api/connectors/gmail/x" leaves a second segment;
    // both get 404 whatever the method.
    if (encoded.isEmpty() || encoded.contains(QLatin1Char('/')))
        return failure(404, QStringLiteral("Not found."));
    // Decoding has to follow the slash check. "a%2Fb" passes as one segment and becomes the slug
    // "a/b", which is then looked up like any other.
    const QString slug = QUrl::fromPercentEncoding(encoded.toUtf8());
    if (request.method == "POST")
        return connectOne(accountEmail, slug);
    if (request.method == "DELETE")
        return disconnectOne(accountEmail, slug);
    return failure(405, QStringLiteral("Method not allowed."));
}

ConnectorRoutes::Reply ConnectorRoutes::list(const QString &email)
{
    const ConnectorAccount &state = account(email);
    QJsonArray connectors;
    int connected = 0;
    for (const ConnectorRecord &record : state.connectors) {
        QJsonObject item{{QStringLiteral("slug"), record.slug},
                         {QStringLiteral("name"), record.name},
                         {QStringLiteral("category"), record.category},
                         {QStringLiteral("status"), record.status}};
        if (record.connectionStatus)
            item.insert(QStringLiteral("connectionStatus"), *record.connectionStatus);
        // Counted from the same records that are sent, so connectedCount agrees with the statuses
        // in the array.
        if (record.status == QLatin1String("connected"))
            ++connected;
        connectors.append(item);
    }
    QJsonObject body{{QStringLiteral("ok"), true},
                     {QStringLiteral("configured"), state.configured},
                     {QStringLiteral("available"), state.available},
                     {QStringLiteral("connectedCount"), connected},
                     {QStringLiteral("connectors"), connectors}};
    // Like connectionStatus above, reason is left out when unset rather than sent as null.
    if (state.reason)
        body.insert(QStringLiteral("reason"), *state.reason);
    return json(200, body);
}

ConnectorRoutes::Reply ConnectorRoutes::connectOne(const QString &email, const QString &slug)
{
    ConnectorRecord *record = find(email, slug);
    if (!record)
        return failure(404, QStringLiteral("Unknown connector."));
    // This answer has no redirectUrl, so a client must look at alreadyConnected before it tries to
    // follow a link.
    if (record->status == QLatin1String("connected"))
        return json(200, {{QStringLiteral("ok"), true}, {QStringLiteral("alreadyConnected"), true}});
    // Lets through the two statuses a person can resolve by following the link. With
    // setup_required, for example, the answer is 409 and "QuickBooks needs workspace setup first."
    if (record->status != QLatin1String("disconnected") && record->status != QLatin1String("action_required"))
        return failure(409, record->name + QStringLiteral(" needs workspace setup first."));
    // With a delay of zero no timer starts, and the connector keeps its status until
    // markConnected() is called some other way.
    if (m_confirmationDelay.count() > 0) {
        QPointer<ConnectorRoutes> self(this);
        // The lambda copies the address and slug instead of keeping the record pointer, because it
        // runs after this call has returned; markConnected() looks the record up again. Passing
        // this as context cancels the call if the object is destroyed first.
        QTimer::singleShot(m_confirmationDelay, this, [self, email, slug] {
            if (self)
                self->markConnected(email, slug);
        });
    }
    // The slug is percent-encoded before it replaces the %1 that m_linkPattern needs, so "a/b"
    // enters the link as "a%2Fb". The encoded form is plain ASCII, which makes fromLatin1()
    // lossless.
    return json(
        200,
        {{QStringLiteral("ok"), true},
         {QStringLiteral("redirectUrl"), m_linkPattern.arg(QString::fromLatin1(QUrl::toPercentEncoding(slug)))}});
}

ConnectorRoutes::Reply ConnectorRoutes::disconnectOne(const QString &email, const QString &slug)
{
    ConnectorRecord *record = find(email, slug);
    if (!record)
        return failure(404, QStringLiteral("Unknown connector."));
    if (record->status != QLatin1String("connected"))
        return failure(409, record->name + QStringLiteral(" is not connected."));
    // The status from before the connection is not restored: github, which began as
    // action_required, ends up disconnected. connectOne() accepts both, so it can be connected
    // again.
    record->status = QStringLiteral("disconnected");
    return json(200, {{QStringLiteral("ok"), true}});
}

} // namespace Standin
