/*
 * Plays the messaging side of the service in memory: an account's hand-off route, channel list,
 * conversation preferences and call PIN, plus the web page behind a hand-off link. A request
 * enters through route(), which serves the public page first, then checks path, sign-in and method
 * before handing the account's state to one handler. The handlers change that state in place, so a
 * rotated code or a new PIN shows in the next reply. The page looks up its code in the same
 * accounts, which is how a rotation makes an earlier link stop working.
 */
#include "messagingroutes.h"

#include "standinservice.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

namespace Standin {

namespace {

// Used both to recognise the page request and to build connectUrl, so the link handed out and the
// path served cannot drift apart.
const QString connectPrefix = QStringLiteral("/messaging/connect/");

MessagingRoutes::Reply json(int status, const QJsonObject &body)
{
    return {status, {{"Content-Type", "application/json"}}, QJsonDocument(body).toJson(QJsonDocument::Compact)};
}

// Error shape shared by the handlers: ok is false and error carries text for the person.
MessagingRoutes::Reply failure(int status, const QString &error)
{
    return json(status, {{QStringLiteral("ok"), false}, {QStringLiteral("error"), error}});
}

// Six draws from 32 characters give about a billion codes. I, O, 0 and 1 are absent because they
// are easy to confuse when the code is typed by hand. Nothing here compares a new code with those
// already given out.
QString newCode()
{
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString code = QStringLiteral("KOV-");
    for (int i = 0; i < 6; ++i)
        code += QLatin1Char(alphabet[QRandomGenerator::global()->bounded(int(sizeof(alphabet) - 1))]);
    return code;
}

// Built as text, digit by digit, so leading zeros survive: 0, 0, 4, 2, 1, 7 stays "004217" and
// always has six characters.
QString newPin()
{
    QString pin;
    for (int i = 0; i < 6; ++i)
        pin += QLatin1Char(char('0' + QRandomGenerator::global()->bounded(10)));
    return pin;
}

} // namespace

// Returns a reference into the hash, so callers edit the stored state directly. Do not keep it
// across a later call for another address, since an insertion can move the entries.
MessagingAccount &MessagingRoutes::account(const QString &email)
{
    const QString key = email.trimmed().toLower();
    auto it = m_accounts.find(key);
    if (it == m_accounts.end()) {
        MessagingAccount fresh;
        fresh.routeID = QStringLiteral("route-%1").arg(m_nextRoute++);
        fresh.code = newCode();
        it = m_accounts.insert(key, fresh);
    }
    return *it;
}

std::optional<MessagingRoutes::Reply> MessagingRoutes::route(const RecordedRequest &request,
                                                             const QString &accountEmail, const QString &origin)
{
    const QByteArray &method = request.method;
    const QString &path = request.path;
    // Comes before the sign-in check because the link is opened in a browser, where the code in
    // the path is all that identifies the account.
    if (method == "GET" && path.startsWith(connectPrefix))
        return handOffPage(path.mid(connectPrefix.size()));

    const bool isRoute = path == QLatin1String("/api/messaging/route");
    const bool isRotate = path == QLatin1String("/api/messaging/route/rotate");
    const bool isChannels = path == QLatin1String("/api/settings/channels");
    const bool isConversations = path == QLatin1String("/api/settings/conversations");
    const bool isPin = path == QLatin1String("/api/settings/call-pin");
    // An unknown path yields nullopt rather than a 404, which tells the caller that the request
    // does not belong here.
    if (!isRoute && !isRotate && !isChannels && !isConversations && !isPin)
        return std::nullopt;
    if (accountEmail.isEmpty()) {
        // The route's own fallback text asks the person to sign in.
        if (isRoute || isRotate)
            return json(401, {{QStringLiteral("ok"), false}});
        return failure(401, QStringLiteral("Sign in to continue."));
    }
    // From here on the account exists: a first request creates it with a fresh code, even one that
    // ends in the 405 below.
    MessagingAccount &state = account(accountEmail);
    if (isRoute && method == "GET")
        return routeReply(state, origin);
    if (isRotate && method == "POST")
        return rotate(state, origin);
    if (isChannels && method == "GET")
        return channels(state);
    if (isConversations && (method == "GET" || method == "POST"))
        return conversations(state, request);
    if (isPin && method == "POST")
        return callPin(state, request);
    // Reached by a known path with an unsupported method. Signed-out requests have already
    // received a 401, whatever their method.
    return failure(405, QStringLiteral("Method not allowed."));
}

MessagingRoutes::Reply MessagingRoutes::routeReply(MessagingAccount &state, const QString &origin)
{
    QJsonObject route{
        {QStringLiteral("id"), state.routeID},
        {QStringLiteral("code"), state.code},
        {QStringLiteral("recipient"), state.recipient},
        {QStringLiteral("agent"),
         QJsonObject{{QStringLiteral("id"), QStringLiteral("main")}, {QStringLiteral("name"), state.agentName}}},
        {QStringLiteral("connectUrl"), origin + connectPrefix + state.code},
        {QStringLiteral("channel"), state.channel}};
    // The key is left out altogether when there is no value, rather than sent as null or an empty
    // string.
    if (state.maskedDestination)
        route.insert(QStringLiteral("maskedDestination"), *state.maskedDestination);
    return json(200, {{QStringLiteral("ok"), true}, {QStringLiteral("route"), route}});
}

MessagingRoutes::Reply MessagingRoutes::rotate(MessagingAccount &state, const QString &origin)
{
    // The old code has to be saved before the next line overwrites it. The reply then has the same
    // shape as a plain read, already with the new code and link.
    state.retiredCodes.append(state.code);
    state.code = newCode();
    return routeReply(state, origin);
}

MessagingRoutes::Reply MessagingRoutes::channels(const MessagingAccount &state)
{
    QJsonArray bindings;
    // A PIN belongs to the account and not to a channel, so every binding reports the same
    // pinConfigured. The digits themselves are not included.
    for (const ChannelBindingRecord &binding : state.bindings)
        bindings.append(QJsonObject{{QStringLiteral("channel"), binding.channel},
                                    {QStringLiteral("sender"), binding.sender},
                                    {QStringLiteral("recipient"), binding.recipient},
                                    {QStringLiteral("pinConfigured"), state.pin.has_value()}});
    return json(200,
                {{QStringLiteral("ok"), true},
                 {QStringLiteral("bindings"), bindings},
                 {QStringLiteral("enabled"), state.channelsEnabled}});
}

MessagingRoutes::Reply MessagingRoutes::conversations(MessagingAccount &state, const RecordedRequest &request)
{
    // A GET skips this block and only reads. A POST falls through to the same reply, so the client
    // gets back the preferences as stored.
    if (request.method == "POST") {
        const QJsonObject body = QJsonDocument::fromJson(request.body).object();
        const QStringList keys{QStringLiteral("saveCalls"), QStringLiteral("saveSms"), QStringLiteral("saveImessage")};
        // Exactly three members, together with the check of each key below, means these three keys
        // and nothing else. A body with two of them or with a fourth is refused, and so is
        // malformed JSON, which parses to an empty object.
        if (body.size() != 3)
            return failure(400, QStringLiteral("Invalid preferences."));
        for (const QString &key : keys) {
            if (!body.value(key).isBool())
                return failure(400, QStringLiteral("Invalid preferences."));
        }
        // Assigned only after all three values have passed, so a refused request leaves the
        // earlier preferences untouched.
        state.saveCalls = body.value(keys[0]).toBool();
        state.saveSms = body.value(keys[1]).toBool();
        state.saveImessage = body.value(keys[2]).toBool();
    }
    return json(200,
                {{QStringLiteral("ok"), true},
                 {QStringLiteral("preferences"),
                  QJsonObject{{QStringLiteral("saveCalls"), state.saveCalls},
                              {QStringLiteral("saveSms"), state.saveSms},
                              {QStringLiteral("saveImessage"), state.saveImessage}}}});
}

MessagingRoutes::Reply MessagingRoutes::callPin(MessagingAccount &state, const RecordedRequest &request)
{
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    // Needs the JSON value true itself: the string "true", the number 1 or a missing key gives a
    // 400. Each accepted call replaces the previous PIN.
    if (body.value(QLatin1String("generate")) != QJsonValue(true))
        return failure(400, QStringLiteral("Invalid request."));
    state.pin = newPin();
    return json(200, {{QStringLiteral("ok"), true}, {QStringLiteral("pin"), *state.pin}});
}

// Compares the code with the current one of every account, as the request names no account. A
// retired code and one that never existed look alike here: both get the 410 page.
MessagingRoutes::Reply MessagingRoutes::handOffPage(const QString &code) const
{
    bool current = false;
    for (const MessagingAccount &state : m_accounts) {
        if (state.code == code)
            current = true;
    }
    const QByteArray head
        = "<!doctype html><html><head><meta charset=\"utf-8\"><title>Kov AI messaging hand-off</title>"
          "</head><body>";
    if (!current)
        return {410,
                {{"Content-Type", "text/html; charset=utf-8"}},
                head + "<p>This hand-off code was regenerated and no longer works.</p></body></html>"};
    return {200,
            {{"Content-Type", "text/html; charset=utf-8"}},
            head + "<p>Open Messages and send your agent code to connect.</p></body></html>"};
}

} // namespace Standin
