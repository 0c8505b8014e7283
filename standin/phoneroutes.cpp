/*
 * Answers the phone endpoints of a signed-in account from memory: one path for its single line,
 * one for placing calls. route finds the PhoneAccount, parses the body and chooses a handler by
 * method. A line must be linked before its routing can change or a call can be placed, and
 * disconnecting removes the line together with its calls. Handlers for the line answer with the
 * whole state, so a client can replace what it holds; lines and calls draw their ids from one
 * counter.
 */
#include "phoneroutes.h"

#include "standinservice.h"

#include <QDateTime>
#include <QJsonDocument>

namespace Standin {

namespace {

PhoneRoutes::Reply json(int status, const QJsonObject &body)
{
    return {status, {{"Content-Type", "application/json"}}, QJsonDocument(body).toJson(QJsonDocument::Compact)};
}

PhoneRoutes::Reply failure(int status, const QString &error)
{
    return json(status, {{QStringLiteral("ok"), false}, {QStringLiteral("error"), error}});
}

// UTC in whole seconds, so two events within the same second get equal stamps.
QString now()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
}

// "+1415•••0101": the country code and area kept, the middle hidden.
QString masked(const QString &number)
{
    // Five leading and four trailing characters are kept, so with nine or fewer there is no middle
    // to hide and the number is returned in full. The three dots are fixed and don't show how many
    // digits they replace.
    if (number.size() <= 9)
        return number;
    return number.left(5) + QStringLiteral("•••") + number.right(4);
}

// A missing value or one that isn't an array gives an empty list. Items that aren't strings become
// empty strings rather than being dropped, so the length stays the same.
QStringList strings(const QJsonValue &value)
{
    QStringList out;
    const QJsonArray items = value.toArray();
    for (const QJsonValue &item : items)
        out.append(item.toString());
    return out;
}

} // namespace

// The ids are what a client sends as "agentId" when it links a line or changes its routing.
QJsonArray PhoneRoutes::defaultAgents()
{
    return {
        QJsonObject{{QStringLiteral("id"), QStringLiteral("main")},
                    {QStringLiteral("name"), QStringLiteral("Kov")},
                    {QStringLiteral("voice"), QStringLiteral("marin")},
                    {QStringLiteral("role"), QStringLiteral("The account's main agent.")}},
        QJsonObject{{QStringLiteral("id"), QStringLiteral("front-desk")},
                    {QStringLiteral("name"), QStringLiteral("Front desk")},
                    {QStringLiteral("voice"), QStringLiteral("cedar")},
                    {QStringLiteral("role"), QStringLiteral("Greets callers and books appointments.")}},
    };
}

// Creates the account on first use, under a trimmed, lower-cased key so that spelling variants of
// an address meet in one entry. The reference points into the hash and should not be kept while
// other accounts may be inserted.
PhoneAccount &PhoneRoutes::account(const QString &email)
{
    const QString key = email.trimmed().toLower();
    auto it = m_accounts.find(key);
    if (it == m_accounts.end()) {
        PhoneAccount fresh;
        // Without agents link would refuse every "agentId", so a new account starts with the
        // default ones.
        fresh.agents = defaultAgents();
        it = m_accounts.insert(key, fresh);
    }
    return *it;
}

// Puts the call in front, as placeCall does, to keep the list newest first. It needs no linked
// line and takes the object as it is.
void PhoneRoutes::addCall(const QString &email, const QJsonObject &call)
{
    account(email).calls.prepend(call);
}

// The order decides the answer: no value for foreign paths, then 401 without an account, then 404
// for an account marked notFound, and only then the method. An account marked notFound therefore
// gets 404 on both paths, whatever the method.
std::optional<PhoneRoutes::Reply> PhoneRoutes::route(const RecordedRequest &request, const QString &accountEmail)
{
    const bool isLine = request.path == QLatin1String("/api/account/phone");
    const bool isCalls = request.path == QLatin1String("/api/account/phone/calls");
    if (!isLine && !isCalls)
        return std::nullopt;
    if (accountEmail.isEmpty())
        return failure(401, QStringLiteral("Sign in to manage an agent phone number."));
    PhoneAccount &phone = account(accountEmail);
    if (phone.notFound)
        return failure(404, QStringLiteral("Not found"));
    // A broken or missing body becomes an empty object instead of an error here. The handlers'
    // field checks then refuse it, for example with the Account SID message when linking.
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    // Calls can only be posted here; the list itself is read as part of the line's state.
    if (isCalls)
        return request.method == "POST" ? placeCall(phone, body) : failure(405, QStringLiteral("Method not allowed."));
    if (request.method == "GET")
        return read(phone);
    if (request.method == "POST")
        return link(phone, body);
    if (request.method == "PUT")
        return updateRouting(phone, body);
    if (request.method == "DELETE")
        return disconnect(phone);
    return failure(405, QStringLiteral("Method not allowed."));
}

// The common answer of the line handlers. "line" is sent as null when nothing is linked, so the
// key is there either way, while "warning" appears only when it has text.
QJsonObject PhoneRoutes::state(const PhoneAccount &phone) const
{
    QJsonObject body{
        {QStringLiteral("ok"), true},
        {QStringLiteral("configuration"),
         QJsonObject{{QStringLiteral("ready"), phone.ready},
                     {QStringLiteral("missing"), QJsonArray::fromStringList(phone.missing)},
                     {QStringLiteral("model"), phone.model},
                     {QStringLiteral("provider"), phone.provider}}},
        {QStringLiteral("line"), phone.line ? QJsonValue(*phone.line) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("calls"), phone.calls},
        {QStringLiteral("agents"), phone.agents},
    };
    if (!phone.warning.isEmpty())
        body.insert(QStringLiteral("warning"), phone.warning);
    return body;
}

// Returns a copy of the first agent with this id, or nothing when none matches.
std::optional<QJsonObject> PhoneRoutes::agent(const PhoneAccount &phone, const QString &id) const
{
    for (const QJsonValue &value : phone.agents) {
        if (value.toObject().value(QStringLiteral("id")).toString() == id)
            return value.toObject();
    }
    return std::nullopt;
}

PhoneRoutes::Reply PhoneRoutes::read(PhoneAccount &phone) const
{
    return json(200, state(phone));
}

// Conflicts with the account's state (409) are reported before faults in the fields (400), and
// nothing is stored until all checks have passed, so a refused request leaves the account as it
// was.
PhoneRoutes::Reply PhoneRoutes::link(PhoneAccount &phone, const QJsonObject &body)
{
    if (!phone.ready)
        return failure(409, QStringLiteral("The voice backend is not ready for phone calls yet."));
    if (phone.line)
        return failure(409, QStringLiteral("A number is already linked. Disconnect it first."));
    // The SID and token are checked for their form only and are not copied into the line, so they
    // don't come back in the state. The number needs just a leading plus to pass.
    const QString sid = body.value(QStringLiteral("accountSid")).toString();
    const QString token = body.value(QStringLiteral("authToken")).toString();
    const QString number = body.value(QStringLiteral("phoneNumber")).toString();
    if (!sid.startsWith(QLatin1String("AC")))
        return failure(400, QStringLiteral("Enter the Account SID from the Twilio Console."));
    if (token.size() < 32)
        return failure(400, QStringLiteral("Enter the Auth Token from the Twilio Console."));
    if (!number.startsWith(QLatin1Char('+')))
        return failure(400, QStringLiteral("Enter the number in E.164 form, for example +14155550101."));
    const QString agentID = body.value(QStringLiteral("agentId")).toString();
    const std::optional<QJsonObject> chosen = agent(phone, agentID);
    if (!chosen)
        return failure(400, QStringLiteral("Choose one of this account's agents."));
    // Kept in a variable because the line's id and the end of its webhook address must be the
    // same.
    const QString id = QStringLiteral("line-%1").arg(m_nextID++);
    // Name and voice are copied from the agent now; a later change to the agent reaches the line
    // only through updateRouting. Missing switches read as false, so a line takes no calls in a
    // direction the request didn't turn on.
    phone.line = QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("provider"), QStringLiteral("twilio")},
        {QStringLiteral("label"), body.value(QStringLiteral("label")).toString()},
        {QStringLiteral("phoneNumber"), number},
        {QStringLiteral("maskedPhoneNumber"), masked(number)},
        {QStringLiteral("agentId"), agentID},
        {QStringLiteral("agentName"), chosen->value(QStringLiteral("name")).toString()},
        {QStringLiteral("voice"), chosen->value(QStringLiteral("voice")).toString()},
        {QStringLiteral("inboundEnabled"), body.value(QStringLiteral("inboundEnabled")).toBool()},
        {QStringLiteral("outboundEnabled"), body.value(QStringLiteral("outboundEnabled")).toBool()},
        {QStringLiteral("allowedInboundCallers"),
         QJsonArray::fromStringList(strings(body.value(QStringLiteral("allowedInboundCallers"))))},
        {QStringLiteral("status"), QStringLiteral("active")},
        {QStringLiteral("webhookUrl"), QStringLiteral("https://app.kov.ai/api/voice/twilio/") + id},
        {QStringLiteral("connectedAt"), now()},
        {QStringLiteral("lastSyncedAt"), now()},
        {QStringLiteral("syncError"), QString()},
    };
    return json(201, state(phone));
}

// Sets all routing fields from the body rather than just those sent: leaving out "inboundEnabled"
// turns it off, and leaving out the callers empties the list. Id, number, webhook and
// "connectedAt" stay.
PhoneRoutes::Reply PhoneRoutes::updateRouting(PhoneAccount &phone, const QJsonObject &body)
{
    if (!phone.line)
        return failure(409, QStringLiteral("No agent phone number is linked."));
    // Trimmed before the test, so a label of spaces is refused, and the trimmed text is what gets
    // stored. link, by contrast, keeps the label as sent and allows an empty one.
    const QString label = body.value(QStringLiteral("label")).toString().trimmed();
    if (label.isEmpty())
        return failure(400, QStringLiteral("Give the line a label."));
    const QString agentID = body.value(QStringLiteral("agentId")).toString();
    const std::optional<QJsonObject> chosen = agent(phone, agentID);
    if (!chosen)
        return failure(400, QStringLiteral("Choose one of this account's agents."));
    // Edits a copy and puts it back at the end, since the fields set at linking have to be carried
    // over.
    QJsonObject line = *phone.line;
    line.insert(QStringLiteral("label"), label);
    line.insert(QStringLiteral("agentId"), agentID);
    line.insert(QStringLiteral("agentName"), chosen->value(QStringLiteral("name")).toString());
    line.insert(QStringLiteral("voice"), chosen->value(QStringLiteral("voice")).toString());
    line.insert(QStringLiteral("inboundEnabled"), body.value(QStringLiteral("inboundEnabled")).toBool());
    line.insert(QStringLiteral("outboundEnabled"), body.value(QStringLiteral("outboundEnabled")).toBool());
    line.insert(QStringLiteral("allowedInboundCallers"),
                QJsonArray::fromStringList(strings(body.value(QStringLiteral("allowedInboundCallers")))));
    line.insert(QStringLiteral("lastSyncedAt"), now());
    phone.line = line;
    return json(200, state(phone));
}

// The calls go with the line, so a number linked later starts with an empty list. With no line
// linked it still answers 200, which makes a repeated DELETE harmless; the agents stay.
PhoneRoutes::Reply PhoneRoutes::disconnect(PhoneAccount &phone)
{
    phone.line.reset();
    phone.calls = {};
    return json(200, state(phone));
}

PhoneRoutes::Reply PhoneRoutes::placeCall(PhoneAccount &phone, const QJsonObject &body)
{
    if (!phone.line)
        return failure(409, QStringLiteral("No agent phone number is linked."));
    const QJsonObject line = *phone.line;
    // A missing switch also counts as off. This is tested before the body, so such a line answers
    // 403 even to an incomplete request.
    if (!line.value(QStringLiteral("outboundEnabled")).toBool())
        return failure(403, QStringLiteral("Outbound calls are off for this line."));
    const QString to = body.value(QStringLiteral("to")).toString();
    const QString purpose = body.value(QStringLiteral("purpose")).toString();
    if (!to.startsWith(QLatin1Char('+')))
        return failure(400, QStringLiteral("Enter the destination in E.164 form, for example +14155550101."));
    // Only the test is trimmed; the purpose is stored as it was sent.
    if (purpose.trimmed().isEmpty())
        return failure(400, QStringLiteral("Say what the call is for."));
    // Taken once so that "startedAt" and "updatedAt" are equal; two calls to now() could fall on
    // either side of a second.
    const QString stamp = now();
    // Agent id and name are copied from the line, so the entry keeps who placed the call after the
    // routing changes. The number in the id follows on from the shared counter: after "line-4"
    // comes "call-5".
    const QJsonObject call{
        {QStringLiteral("id"), QStringLiteral("call-%1").arg(m_nextID++)},
        {QStringLiteral("lineId"), line.value(QStringLiteral("id"))},
        {QStringLiteral("direction"), QStringLiteral("outbound")},
        {QStringLiteral("remoteNumber"), to},
        {QStringLiteral("maskedRemoteNumber"), masked(to)},
        {QStringLiteral("status"), QStringLiteral("queued")},
        {QStringLiteral("agentId"), line.value(QStringLiteral("agentId"))},
        {QStringLiteral("agentName"), line.value(QStringLiteral("agentName"))},
        {QStringLiteral("purpose"), purpose},
        {QStringLiteral("startedAt"), stamp},
        {QStringLiteral("updatedAt"), stamp},
    };
    phone.calls.prepend(call);
    // Answers the new call and the list that now starts with it, not the whole state as the line
    // handlers do.
    return json(201,
                {{QStringLiteral("ok"), true}, {QStringLiteral("call"), call}, {QStringLiteral("calls"), phone.calls}});
}

} // namespace Standin
