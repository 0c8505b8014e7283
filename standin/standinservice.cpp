/*
 * Runs a local HTTP service that answers account requests from memory and lets its owner replace
 * any answer with a scripted one. Each request is recorded first, then compared with the scripts
 * in the order they were added, then offered to the agent routes, and only then passed to route(),
 * which tries the fixed paths before the route groups. Replies are written as raw HTTP to the
 * socket, so a script can also delay, drip or withhold them. Accounts, sessions and sign-in codes
 * are shared state: signing in adds a session token, and later requests find their account through
 * the cookie that carries it.
 */
#include "standinservice.h"
#include "standinpacks.h"

#include "agentroutes.h"
#include "connectorroutes.h"
#include "messagingroutes.h"
#include "monitorroutes.h"
#include "paymentroutes.h"
#include "phoneroutes.h"

#include <QCryptographicHash>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QPointer>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTimer>

namespace Standin {

namespace {

// The upper-case name is what route() and the scripts compare with, so a method missing from this
// list would be recorded as "UNKNOWN" and match no route that asks for a method.
QByteArray methodName(QHttpServerRequest::Method method)
{
    using M = QHttpServerRequest::Method;
    switch (method) {
    case M::Get:
        return "GET";
    case M::Put:
        return "PUT";
    case M::Delete:
        return "DELETE";
    case M::Post:
        return "POST";
    case M::Head:
        return "HEAD";
    case M::Options:
        return "OPTIONS";
    case M::Patch:
        return "PATCH";
    case M::Connect:
        return "CONNECT";
    case M::Trace:
        return "TRACE";
    default:
        return "UNKNOWN";
    }
}

// Only the text after the number in the status line depends on this. A script may use a status
// that is not listed, such as 418, and gets "HTTP/1.1 418 Status", which is still a well-formed
// line.
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 409:
        return "Conflict";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Draws from the system generator and returns two hex digits for each byte. The count must be a
// multiple of 4, because the generator fills whole 32-bit words: 32 bytes are 8 words and give 64
// digits.
QString randomToken(int bytes)
{
    // The buffer starts uninitialized, which is fine only because the next step overwrites all of
    // it.
    QByteArray raw(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(raw.data()), bytes / 4);
    return QString::fromLatin1(raw.toHex());
}

// The URL alphabet without "=" padding is the form a PKCE S256 challenge has. A SHA-256 hash of 32
// bytes becomes 43 characters; with the padding kept it would be 44 and never equal the stored
// challenge.
QString base64Url(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Gives nothing for an empty body, malformed JSON or a top level that is not an object, so callers
// can answer all of these with the same 400. An empty object "{}" is accepted, and the callers
// check its fields themselves.
std::optional<QJsonObject> bodyObject(const QByteArray &body)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// Returns the value of the first cookie with the session name, or an empty array when there is
// none. An empty value looks the same as a missing cookie, and sessionAccount() treats both as
// signed out.
QByteArray sessionCookieValue(const QByteArray &cookieHeader)
{
    // The "=" belongs to the prefix so that a cookie whose name merely starts with the session
    // name does not match.
    const QByteArray prefix = QByteArray(Service::SessionCookieName) + '=';
    for (QByteArray part : cookieHeader.split(';')) {
        // Browsers separate cookies with "; ", so each part after the first begins with a space
        // that would defeat the prefix test.
        part = part.trimmed();
        if (part.startsWith(prefix))
            return part.mid(prefix.size());
    }
    return {};
}

} // namespace

// Compares names without regard to case, as HTTP requires, and returns the first match when a
// field is repeated. A missing field and one with an empty value both come back empty; hasHeader()
// tells them apart.
QByteArray RecordedRequest::header(const QByteArray &name) const
{
    for (const auto &field : headers) {
        if (field.first.compare(name, Qt::CaseInsensitive) == 0)
            return field.second;
    }
    return {};
}

bool RecordedRequest::hasHeader(const QByteArray &name) const
{
    for (const auto &field : headers) {
        if (field.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Presets the content type and leaves delivery, delay and length at their defaults. The setters
// below return the reply itself, so they can be chained onto the result.
ScriptedReply ScriptedReply::json(int status, const QByteArray &body)
{
    ScriptedReply reply;
    reply.status = status;
    reply.body = body;
    reply.headers.emplaceBack("Content-Type", "application/json");
    return reply;
}

ScriptedReply ScriptedReply::html(int status, const QByteArray &body)
{
    ScriptedReply reply;
    reply.status = status;
    reply.body = body;
    reply.headers.emplaceBack("Content-Type", "text/html; charset=utf-8");
    return reply;
}

// For a request that must never be answered: deliver() returns without writing, and the connection
// stays open until the client or the server ends it.
ScriptedReply ScriptedReply::hang()
{
    ScriptedReply reply;
    reply.delivery = Delivery::hanging;
    return reply;
}

// Appends and does not replace. Adding "Content-Type" to a reply made by json() sends that field
// twice.
ScriptedReply &ScriptedReply::header(const QByteArray &name, const QByteArray &value)
{
    headers.emplaceBack(name, value);
    return *this;
}

// For a whole reply this is the wait before the first byte. The same field holds the pause between
// bytes once dripping() is used, so of the two calls the later one decides its value.
ScriptedReply &ScriptedReply::delayed(std::chrono::milliseconds by)
{
    delay = by;
    return *this;
}

ScriptedReply &ScriptedReply::dripping(std::chrono::milliseconds interval)
{
    delivery = Delivery::dripping;
    delay = interval;
    return *this;
}

// The end of the body is then marked by closing the connection: head() announces the close, and
// the write functions disconnect after the last byte.
ScriptedReply &ScriptedReply::withoutContentLength()
{
    contentLength = false;
    return *this;
}

// The agent routes take a reference to this service and the other groups are made without one. The
// provider settings filled in below are sent to clients and also steer the sign-in and sign-up
// checks, so changing one changes both.
Service::Service(QObject *parent)
    : QObject(parent)
    , m_server(std::make_unique<QHttpServer>())
    , m_connectors(std::make_unique<ConnectorRoutes>())
    , m_phone(std::make_unique<PhoneRoutes>())
    , m_payments(std::make_unique<PaymentRoutes>())
    , m_agent(std::make_unique<AgentRoutes>(*this))
    , m_monitor(std::make_unique<MonitorRoutes>())
    , m_messaging(std::make_unique<MessagingRoutes>())
{
    m_authProviders = QJsonObject{
        {QStringLiteral("googleConfigured"), false},          {QStringLiteral("emailPasswordEnabled"), true},
        {QStringLiteral("emailVerificationRequired"), false}, {QStringLiteral("verificationEmailConfigured"), false},
        {QStringLiteral("passwordMinimumLength"), 15},
    };
    // Every request comes here: the stand-in does its own routing so that scripts can
    // replace any route and every reply is written byte for byte.
    m_server->setMissingHandler([this](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
        // Replies go straight to the socket, past the responder, which is what makes partial and
        // withheld answers possible.
        handle(request, responder.socket());
    });
}

// Defined here because the unique_ptr members need the complete route classes to destroy them, and
// those come from the headers included above.
Service::~Service() = default;

// Port 0 lets the system choose a free port. The port actually bound is kept for baseUrl() and
// returned; 0 means that listening failed.
quint16 Service::listen(const QHostAddress &address, quint16 port)
{
    m_port = m_server->listen(address, port);
    return m_port;
}

// Names the loopback address whatever address was passed to listen(), and is useful only after
// listen() has succeeded.
QUrl Service::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port));
}

// Stores the email trimmed and in lower case, the form account() searches for. Duplicates are not
// checked here: passwordSignUp() does that before it calls, and with two equal emails account()
// finds the one added first.
Account &Service::addAccount(const QString &email, const QString &password, const QString &name)
{
    auto account = std::make_unique<Account>();
    account->id = QStringLiteral("user-%1").arg(m_nextAccount++);
    account->email = email.trimmed().toLower();
    account->password = password;
    account->name = name;
    account->agentInstructions = defaultAgentInstructions();
    account->conversationHistory = QJsonObject{{QStringLiteral("enabled"), true},
                                               {QStringLiteral("accountScoped"), true},
                                               {QStringLiteral("resumable"), true},
                                               {QStringLiteral("provider"), QStringLiteral("local")}};
    m_accounts.push_back(std::move(account));
    // Each account has its own heap allocation, so this reference stays valid when later accounts
    // make the list grow.
    return *m_accounts.back();
}

// Normalizes the email in the same way as addAccount(), so capitals and surrounding spaces do not
// matter. Gives null for an unknown email.
Account *Service::account(const QString &email)
{
    const QString key = email.trimmed().toLower();
    for (const auto &account : m_accounts) {
        if (account->email == key)
            return account.get();
    }
    return nullptr;
}

// Adds a session without ending earlier ones, so an account can be signed in several times at
// once. The session holds the email and not a pointer; the account is looked up again on each
// request.
QString Service::newSession(const QString &email)
{
    const QString token = randomToken(32);
    m_sessions.append({token, email});
    return token;
}

// Signs in without a request or password. An unknown email gives an empty string and creates no
// session.
QString Service::startSession(const QString &email)
{
    const Account *known = account(email);
    return known ? newSession(known->email) : QString();
}

bool Service::hasSession(const QString &token) const
{
    for (const auto &session : m_sessions) {
        if (session.first == token)
            return true;
    }
    return false;
}

// Registers a code that nativeExchange() will accept. With an empty challenge the verifier is not
// compared. The account need not exist yet, as it is looked up at the exchange.
void Service::addGoogleCode(const QString &code, const QString &email, const QString &challenge)
{
    m_googleCodes.append({code, email.trimmed().toLower(), challenge});
}

QJsonArray Service::defaultAgentInstructions()
{
    // Puts the same lines under "instructions" and "defaultInstructions". The second copy is what
    // preferences() compares against later, so it has to stay as it was when a user edits the
    // first.
    auto profile
        = [](const char *id, const char *name, const char *voice, const char *role, const QStringList &instructions) {
              const QJsonArray lines = QJsonArray::fromStringList(instructions);
              return QJsonObject{{QStringLiteral("id"), QLatin1String(id)},
                                 {QStringLiteral("name"), QLatin1String(name)},
                                 {QStringLiteral("voice"), QLatin1String(voice)},
                                 {QStringLiteral("role"), QLatin1String(role)},
                                 {QStringLiteral("instructions"), lines},
                                 {QStringLiteral("defaultInstructions"), lines},
                                 {QStringLiteral("customized"), false}};
          };
    // The ids are the keys by which preferences() finds a profile to update; an update with any
    // other id is refused.
    return QJsonArray{
        profile("main", "Kov", "Sol", "Leads the workspace and hands work to specialists",
                {QStringLiteral("Answer briefly and plainly."), QStringLiteral("Ask before spending money.")}),
        profile("developer", "Builder", "Ash", "Writes and reviews code",
                {QStringLiteral("Prefer small, tested changes.")}),
        profile("seo", "Scout", "Fern", "Improves search visibility",
                {QStringLiteral("Report findings with sources.")}),
    };
}

// Scripts are tried in the order they were added, so an earlier one hides a later one for the same
// request until it is used up. An empty method matches all methods, and a count of zero or less
// keeps the script until clearScripts().
void Service::script(const QByteArray &method, const QString &path, const ScriptedReply &reply, int times)
{
    m_scripts.append({method, path, reply, times});
}

void Service::clearScripts()
{
    m_scripts.clear();
}

// Returns copies in order of arrival, compared by decoded path without the query. Requests
// answered by a script are included.
QList<RecordedRequest> Service::requests(const QString &path) const
{
    QList<RecordedRequest> out;
    for (const RecordedRequest &request : m_requests) {
        if (request.path == path)
            out.append(request);
    }
    return out;
}

void Service::handle(const QHttpServerRequest &request, QTcpSocket *socket)
{
    RecordedRequest recorded;
    recorded.method = methodName(request.method());
    // The decoded path is used for matching, so "%20" compares as a space; the raw path keeps the
    // escapes as the client sent them.
    recorded.path = request.url().path();
    recorded.rawPath = request.url().path(QUrl::FullyEncoded);
    recorded.query = request.url().query(QUrl::FullyEncoded);
    for (const auto &field : request.headers())
        recorded.headers.emplaceBack(field.first, field.second);
    recorded.body = request.body();
    // Recording comes before any answer, so a request that is left hanging or ends in a 404 can
    // still be found through requests().
    m_requests.append(recorded);

    for (qsizetype i = 0; i < m_scripts.size(); ++i) {
        Script &script = m_scripts[i];
        if ((!script.method.isEmpty() && script.method != recorded.method) || script.path != recorded.path)
            continue;
        // A copy is needed because the removal below ends the life of the script that the
        // reference points to.
        const ScriptedReply reply = script.reply;
        // Counts down and drops the script at its last use. With a count of 2 the first match
        // leaves 1 and the second reaches 0 and removes it; a count that starts at 0 is not
        // touched, so that script stays.
        if (script.remaining > 0 && --script.remaining == 0)
            m_scripts.removeAt(i);
        // Signalled before delivery, so listeners hear of a request even when its reply is late or
        // never comes.
        Q_EMIT requestReceived(QString::fromLatin1(recorded.method), recorded.path);
        deliver(socket, reply);
        return;
    }

    // The agent routes get the socket itself. When they return true they have taken over the
    // answer, and nothing more may be written here or the client would see a second reply.
    if (m_agent->handle(recorded, socket)) {
        Q_EMIT requestReceived(QString::fromLatin1(recorded.method), recorded.path);
        return;
    }
    const Reply reply = route(recorded);
    Q_EMIT requestReceived(QString::fromLatin1(recorded.method), recorded.path);
    writeWhole(socket, reply.status, reply.headers, reply.body, true);
}

// Builds the status line and fields up to the blank line that ends them. Without a length an
// HTTP/1.1 client can find the end of the body only by the connection closing, so that case
// announces the close instead.
QByteArray Service::head(int status, const HeaderList &headers, std::optional<qsizetype> contentLength)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    for (const auto &field : headers)
        out += field.first + ": " + field.second + "\r\n";
    if (contentLength)
        out += "Content-Length: " + QByteArray::number(*contentLength) + "\r\n";
    else
        out += "Connection: close\r\n";
    out += "\r\n";
    return out;
}

void Service::writeWhole(QTcpSocket *socket, int status, const HeaderList &headers, const QByteArray &body,
                         bool contentLength)
{
    socket->write(head(status, headers, contentLength ? std::optional<qsizetype>(body.size()) : std::nullopt));
    socket->write(body);
    // The disconnect waits until the pending bytes are written, so the body is not cut short. With
    // a length the connection stays open for the next request.
    if (!contentLength)
        socket->disconnectFromHost();
}

// Sends a scripted reply in one of three ways: not at all, as a whole after an optional wait, or
// byte by byte. The delayed ways return at once and finish from timers, so the reply is captured
// by value.
void Service::deliver(QTcpSocket *socket, const ScriptedReply &reply)
{
    QPointer<QTcpSocket> target(socket);
    switch (reply.delivery) {
    case ScriptedReply::Delivery::hanging:
        return;
    case ScriptedReply::Delivery::whole:
        if (reply.delay.count() <= 0) {
            writeWhole(socket, reply.status, reply.headers, reply.body, reply.contentLength);
            return;
        }
        // The socket is the timer's context, so the call is dropped if the client's socket is
        // destroyed during the wait. The guarded pointer is tested once more before writing.
        QTimer::singleShot(reply.delay, socket, [target, reply] {
            if (target)
                writeWhole(target, reply.status, reply.headers, reply.body, reply.contentLength);
        });
        return;
    case ScriptedReply::Delivery::dripping: {
        // The head goes out at once and in one piece; only the body is dripped.
        socket->write(head(reply.status, reply.headers,
                           reply.contentLength ? std::optional<qsizetype>(reply.body.size()) : std::nullopt));
        // As a child of the socket, the timer is freed together with it. The count of bytes sent
        // is shared because it must outlive this call.
        auto *timer = new QTimer(socket);
        auto sent = std::make_shared<qsizetype>(0);
        QObject::connect(timer, &QTimer::timeout, socket, [timer, target, reply, sent] {
            if (!target)
                return;
            // The end is noticed one tick after the last byte. A body of 3 bytes at 100 ms is
            // written at 100, 200 and 300 ms, and the timer stops, and the connection closes if
            // there is no length, at 400 ms.
            if (*sent >= reply.body.size()) {
                timer->stop();
                if (!reply.contentLength)
                    target->disconnectFromHost();
                return;
            }
            target->write(reply.body.mid(*sent, 1));
            ++*sent;
        });
        // At least 1 ms, since a zero interval would fire on every pass of the event loop.
        timer->start(std::max<std::chrono::milliseconds>(reply.delay, std::chrono::milliseconds(1)));
        return;
    }
    }
}

// Follows the cookie to a token, the token to an email and the email to an account. A break at any
// step gives null, which callers read as signed out.
Account *Service::sessionAccount(const RecordedRequest &request)
{
    const QString token = QString::fromLatin1(sessionCookieValue(request.header("Cookie")));
    if (token.isEmpty())
        return nullptr;
    for (const auto &session : std::as_const(m_sessions)) {
        if (session.first == token)
            return account(session.second);
    }
    return nullptr;
}

// Preferences are added only when asked for and when the account has some, so a missing key means
// that none were ever saved. The session reply asks for them and the sign-in reply does not.
QJsonObject Service::userObject(const Account &account, bool withPreferences) const
{
    QJsonObject user{{QStringLiteral("id"), account.id},
                     {QStringLiteral("name"), account.name},
                     {QStringLiteral("email"), account.email},
                     {QStringLiteral("authProvider"), account.authProvider},
                     {QStringLiteral("guest"), account.guest}};
    if (withPreferences && account.desktopPreferences)
        user.insert(QStringLiteral("desktopPreferences"), *account.desktopPreferences);
    return user;
}

// The shared end of password sign-in, sign-up and the code exchange. Each call makes a new session
// and hands its token to the client in the cookie. Max-Age is 30 days: 30 × 86400 = 2592000
// seconds. The hexadecimal token needs no quoting in a cookie.
Service::Reply Service::signedInReply(const Account &account)
{
    const QString token = newSession(account.email);
    Reply reply;
    reply.headers.emplaceBack("Content-Type", "application/json");
    reply.headers.emplaceBack("Set-Cookie",
                              QByteArray(SessionCookieName) + '=' + token.toLatin1()
                                  + "; Path=/; Max-Age=2592000; HttpOnly; SameSite=Lax");
    reply.body = compact(QJsonObject{{QStringLiteral("ok"), true},
                                     {QStringLiteral("authenticated"), true},
                                     {QStringLiteral("user"), userObject(account, false)},
                                     {QStringLiteral("authProviders"), m_authProviders}});
    return reply;
}

// The first match wins, so the order of the tests matters. A known path with another method is not
// refused here but falls through to the groups and finally to the 404.
Service::Reply Service::route(const RecordedRequest &request)
{
    const QByteArray &method = request.method;
    const QString &path = request.path;
    if (method == "GET" && path == QLatin1String("/api/auth/session"))
        return session(request);
    if (method == "POST" && path == QLatin1String("/api/auth/password/sign-in"))
        return passwordSignIn(request);
    if (method == "POST" && path == QLatin1String("/api/auth/password/sign-up"))
        return passwordSignUp(request);
    if (method == "POST" && path == QLatin1String("/api/auth/native/exchange"))
        return nativeExchange(request);
    if (method == "POST" && path == QLatin1String("/api/auth/sign-out"))
        return signOut(request);
    if (method == "PUT" && path == QLatin1String("/api/account/preferences"))
        return preferences(request);
    if (method == "GET" && path == QLatin1String("/api/agent-packs")) {
        if (!sessionAccount(request))
            return {401, {{"Content-Type", "application/json"}}, compact(QJsonObject{{QStringLiteral("ok"), false}})};
        return {200, {{"Content-Type", "application/json"}}, agentPackManifest()};
    }
    if (method == "GET" && (path == QLatin1String("/") || path == QLatin1String("/agent.html")))
        return agentPage();
    if (auto reply = browsingRoute(request))
        return *reply;
    // The condition tests the reply and not the account: a signed-out request still reaches the
    // group, with an empty email, and the group decides what to answer. No reply means the path is
    // not one of its own. The Host field is passed on as the base address the client used.
    if (const Account *signedIn = sessionAccount(request);
        auto reply = m_monitor->route(request, signedIn ? signedIn->email : QString(),
                                      QStringLiteral("http://") + QString::fromLatin1(request.header("Host"))))
        return {reply->status, reply->headers, reply->body};
    if (const Account *signedIn = sessionAccount(request);
        auto reply = m_connectors->route(request, signedIn ? signedIn->email : QString()))
        return {reply->status, reply->headers, reply->body};
    if (const Account *signedIn = sessionAccount(request);
        auto reply = m_phone->route(request, signedIn ? signedIn->email : QString()))
        return {reply->status, reply->headers, reply->body};
    if (const Account *signedIn = sessionAccount(request);
        auto reply = m_payments->route(request, signedIn ? signedIn->email : QString()))
        return {reply->status, reply->headers, reply->body};
    if (auto reply = voiceRoute(request))
        return *reply;
    if (const Account *signedIn = sessionAccount(request);
        auto reply = m_messaging->route(request, signedIn ? signedIn->email : QString(),
                                        QStringLiteral("http://") + QString::fromLatin1(request.header("Host"))))
        return {reply->status, reply->headers, reply->body};
    // Reached when no fixed path and no group took the request.
    return {
        404,
        {{"Content-Type", "application/json"}},
        compact(QJsonObject{{QStringLiteral("ok"), false}, {QStringLiteral("error"), QStringLiteral("Not found.")}})};
}

namespace {
HeaderList jsonHeaders()
{
    return {{"Content-Type", "application/json"}};
}
// The sign-in routes ask for "authenticated": false in the body as well; preferences() leaves that
// key out.
QByteArray failure(const QString &error, bool withAuthenticated = false)
{
    QJsonObject body{{QStringLiteral("ok"), false}, {QStringLiteral("error"), error}};
    if (withAuthenticated)
        body.insert(QStringLiteral("authenticated"), false);
    return compact(body);
}
} // namespace

// Answers 200 whether or not someone is signed in; the body tells which. The signed-out form keeps
// "user" as null and still lists the providers, and has no agent instructions or conversation
// history.
Service::Reply Service::session(const RecordedRequest &request)
{
    QJsonObject body;
    if (const Account *signedIn = sessionAccount(request)) {
        body = QJsonObject{{QStringLiteral("authenticated"), true},
                           {QStringLiteral("guest"), signedIn->guest},
                           {QStringLiteral("user"), userObject(*signedIn, true)},
                           {QStringLiteral("authProviders"), m_authProviders},
                           {QStringLiteral("agentInstructions"), signedIn->agentInstructions},
                           {QStringLiteral("conversationHistory"), signedIn->conversationHistory}};
    } else {
        body = QJsonObject{{QStringLiteral("authenticated"), false},
                           {QStringLiteral("guest"), false},
                           {QStringLiteral("user"), QJsonValue::Null},
                           {QStringLiteral("authProviders"), m_authProviders}};
    }
    return {200, jsonHeaders(), compact(body)};
}

// The checks run from the request's shape to the account's state. An unknown email and a wrong
// password get the same 401, and the verification message appears only once the password is right.
Service::Reply Service::passwordSignIn(const RecordedRequest &request)
{
    const auto body = bodyObject(request.body);
    if (!body || !body->value(QLatin1String("email")).isString() || !body->value(QLatin1String("password")).isString())
        return {400, jsonHeaders(), failure(QStringLiteral("Invalid request."), true)};
    if (!m_authProviders.value(QLatin1String("emailPasswordEnabled")).toBool())
        return {403, jsonHeaders(), failure(QStringLiteral("Email and password sign-in is not available."), true)};
    Account *known = account(body->value(QLatin1String("email")).toString());
    if (!known || known->password != body->value(QLatin1String("password")).toString())
        return {401, jsonHeaders(), failure(QStringLiteral("Invalid email or password."), true)};
    if (!known->verified)
        return {403, jsonHeaders(), failure(QStringLiteral("Verify your email before signing in."), true)};
    return signedInReply(*known);
}

// Name and email are trimmed before they are checked, so a name of spaces counts as empty. The
// password is taken exactly as sent, as spaces may be part of it.
Service::Reply Service::passwordSignUp(const RecordedRequest &request)
{
    const auto body = bodyObject(request.body);
    if (!body || !body->value(QLatin1String("email")).isString() || !body->value(QLatin1String("password")).isString()
        || !body->value(QLatin1String("name")).isString())
        return {400, jsonHeaders(), failure(QStringLiteral("Invalid request."), true)};
    const QString name = body->value(QLatin1String("name")).toString().trimmed();
    const QString email = body->value(QLatin1String("email")).toString().trimmed().toLower();
    const QString password = body->value(QLatin1String("password")).toString();
    // Falls back to 15 when the setting is missing or not a number. With 15, a password of 14
    // characters is refused and one of 15 passes.
    const int minimum = m_authProviders.value(QLatin1String("passwordMinimumLength")).toInt(15);
    if (name.isEmpty())
        return {400, jsonHeaders(), failure(QStringLiteral("Enter your full name."), true)};
    if (!email.contains(QLatin1Char('@')))
        return {400, jsonHeaders(), failure(QStringLiteral("Enter a valid email address."), true)};
    if (password.size() < minimum)
        return {400, jsonHeaders(),
                failure(QStringLiteral("Use at least %1 characters for your password.").arg(minimum), true)};
    if (account(email))
        return {409, jsonHeaders(), failure(QStringLiteral("An account with this email already exists."), true)};

    Account &created = addAccount(email, password, name);
    // The account exists from here on but gets no session. Sign-in answers 403 until it is
    // verified, and a second sign-up with the same email answers 409.
    if (m_authProviders.value(QLatin1String("emailVerificationRequired")).toBool()) {
        created.verified = false;
        return {200, jsonHeaders(),
                compact(QJsonObject{
                    {QStringLiteral("ok"), true},
                    {QStringLiteral("authenticated"), false},
                    {QStringLiteral("message"),
                     QStringLiteral("Check your email and open the verification link, then return here to log in.")},
                    {QStringLiteral("email"), email},
                    {QStringLiteral("authProviders"), m_authProviders}})};
    }
    return signedInReply(created);
}

// Trades a registered code and its verifier for a session. A malformed body, unknown code, missing
// account and wrong verifier all end in the same 400 text.
Service::Reply Service::nativeExchange(const RecordedRequest &request)
{
    const auto body = bodyObject(request.body);
    const QString refused = QStringLiteral("Google sign-in could not be completed.");
    if (!body || !body->value(QLatin1String("code")).isString() || !body->value(QLatin1String("verifier")).isString())
        return {400, jsonHeaders(), failure(refused, true)};
    const QString code = body->value(QLatin1String("code")).toString();
    const QString verifier = body->value(QLatin1String("verifier")).toString();
    for (qsizetype i = 0; i < m_googleCodes.size(); ++i) {
        // Copied because the entry is removed before its fields are used.
        const GoogleCode entry = m_googleCodes.at(i);
        if (entry.code != code)
            continue;
        // Removal comes before the checks, so a failed attempt spends the code as well and a retry
        // with the right verifier is refused.
        m_googleCodes.removeAt(i); // one use only
        const QString challenge = base64Url(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256));
        Account *known = account(entry.email);
        if (!known || (!entry.challenge.isEmpty() && entry.challenge != challenge))
            break;
        return signedInReply(*known);
    }
    return {400, jsonHeaders(), failure(refused, true)};
}

// Ends only the session named by the cookie; others of the same account go on. Without a matching
// session it still answers ok, so signing out twice does no harm.
Service::Reply Service::signOut(const RecordedRequest &request)
{
    const QString token = QString::fromLatin1(sessionCookieValue(request.header("Cookie")));
    m_sessions.removeIf([&](const auto &session) { return session.first == token; });
    Reply reply;
    reply.headers = jsonHeaders();
    // An empty value with a zero age makes the browser drop the cookie. The path has to be the one
    // used at sign-in, or the browser would treat it as a different cookie.
    reply.headers.emplaceBack("Set-Cookie",
                              QByteArray(SessionCookieName)
                                  + "=; Path=/; Max-Age=0; Expires=Thu, 01 Jan 1970 00:00:00 GMT; "
                                    "HttpOnly; SameSite=Lax");
    reply.body = compact(QJsonObject{{QStringLiteral("ok"), true}});
    return reply;
}

// Handles one kind of update for each request. When the body has both keys, "preferences" is
// applied and "agentInstructions" is ignored.
Service::Reply Service::preferences(const RecordedRequest &request)
{
    Account *signedIn = sessionAccount(request);
    if (!signedIn)
        return {401, jsonHeaders(), failure(QStringLiteral("Sign in to continue."))};
    const auto body = bodyObject(request.body);
    if (!body)
        return {400, jsonHeaders(), failure(QStringLiteral("Invalid request."))};

    if (body->contains(QLatin1String("preferences"))) {
        const QJsonValue preferences = body->value(QLatin1String("preferences"));
        if (!preferences.isObject())
            return {400, jsonHeaders(), failure(QStringLiteral("Invalid preferences."))};
        // The stored object is replaced as a whole, so keys that the client leaves out are lost.
        signedIn->desktopPreferences = preferences.toObject();
        return {200, jsonHeaders(),
                compact(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("preferences"), preferences}})};
    }

    if (body->contains(QLatin1String("agentInstructions"))) {
        const QJsonValue entries = body->value(QLatin1String("agentInstructions"));
        if (!entries.isArray())
            return {400, jsonHeaders(), failure(QStringLiteral("Invalid agent instructions."))};
        // Edits go to a copy that is stored only after all entries have passed. If the second of
        // two entries names an unknown agent, the first is not kept either.
        QJsonArray profiles = signedIn->agentInstructions;
        for (const QJsonValue &entry : entries.toArray()) {
            const QJsonObject update = entry.toObject();
            const QString id = update.value(QLatin1String("id")).toString();
            const QJsonValue lines = update.value(QLatin1String("instructions"));
            if (!lines.isArray())
                return {400, jsonHeaders(), failure(QStringLiteral("Invalid agent instructions."))};
            bool found = false;
            for (qsizetype i = 0; i < profiles.size(); ++i) {
                QJsonObject profile = profiles.at(i).toObject();
                if (profile.value(QLatin1String("id")).toString() != id)
                    continue;
                found = true;
                // Sending the default lines back clears the mark, so a client can undo its edits
                // without a separate call.
                profile.insert(QStringLiteral("customized"),
                               lines != profile.value(QLatin1String("defaultInstructions")));
                profile.insert(QStringLiteral("instructions"), lines);
                // The profile taken from the array is a copy, so the change has to be written
                // back.
                profiles.replace(i, profile);
            }
            if (!found)
                return {400, jsonHeaders(), failure(QStringLiteral("Unknown agent."))};
        }
        signedIn->agentInstructions = profiles;
        return {200, jsonHeaders(),
                compact(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("agentInstructions"), profiles}})};
    }
    return {400, jsonHeaders(), failure(QStringLiteral("Nothing to update."))};
}

// A fixed page that looks the same signed in or out; route() serves it for "/" and "/agent.html".
Service::Reply Service::agentPage()
{
    return {200,
            {{"Content-Type", "text/html; charset=utf-8"}},
            "<!doctype html><html><head><meta charset=\"utf-8\"><title>Kov AI stand-in</title></head>"
            "<body><p>Kov AI stand-in service.</p></body></html>"};
}

} // namespace Standin
