#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

class QHttpServer;
class QHttpServerRequest;
class QTcpSocket;

namespace Standin {

class AgentRoutes;
class ConnectorRoutes;
class MessagingRoutes;
class MonitorRoutes;
class PhoneRoutes;
class PaymentRoutes;

using HeaderList = QList<std::pair<QByteArray, QByteArray>>;

// One request as the stand-in received it.
struct RecordedRequest
{
    QByteArray method;
    QString path; // decoded, without the query
    QString rawPath; // as sent, still percent-encoded
    QString query; // encoded, without "?"; empty when none
    HeaderList headers; // in the order received
    QByteArray body;

    // The first value of a header (names compare case-insensitively); empty when absent.
    QByteArray header(const QByteArray &name) const;
    bool hasHeader(const QByteArray &name) const;
};

// A reply that a test puts in place of a route's own.
struct ScriptedReply
{
    enum class Delivery {
        whole, // the whole reply at once (after delay, if any)
        dripping, // status line and headers at once, then the body one byte per interval
        hanging, // nothing at all; the connection stays open
    };

    int status = 200;
    HeaderList headers;
    QByteArray body;
    Delivery delivery = Delivery::whole;
    std::chrono::milliseconds delay{0}; // whole: before replying; dripping: between bytes
    bool contentLength = true; // false: no Content-Length, the body ends when the connection closes

    static ScriptedReply json(int status, const QByteArray &body);
    static ScriptedReply html(int status, const QByteArray &body);
    static ScriptedReply hang();
    ScriptedReply &header(const QByteArray &name, const QByteArray &value);
    ScriptedReply &delayed(std::chrono::milliseconds by);
    ScriptedReply &dripping(std::chrono::milliseconds interval);
    ScriptedReply &withoutContentLength();
};

// An account of the stand-in.
struct Account
{
    QString id;
    QString name;
    QString email; // lower case
    QString password;
    QString authProvider = QStringLiteral("password");
    bool guest = false;
    bool verified = true;
    std::optional<QJsonObject> desktopPreferences; // none: the session reply carries none
    QJsonArray agentInstructions;
    QJsonObject conversationHistory;
};

// A loopback stand-in of the service: stateful account and session routes, replies that a
// test scripts per route, and a record of every request. Drive it from the thread it lives on.
class Service : public QObject
{
    Q_OBJECT

public:
    static constexpr const char *SessionCookieName = "torvane_session";

    explicit Service(QObject *parent = nullptr);
    ~Service() override;

    // Listens on address (loopback by default) at port (0: any free port); 0 on failure.
    quint16 listen(const QHostAddress &address = QHostAddress::LocalHost, quint16 port = 0);
    quint16 port() const { return m_port; }
    // "http://127.0.0.1:<port>".
    QUrl baseUrl() const;

    // Accounts and sessions.
    Account &addAccount(const QString &email, const QString &password, const QString &name);
    Account *account(const QString &email);
    // Starts a session for the account as a sign-in would; returns the session cookie value.
    QString startSession(const QString &email);
    bool hasSession(const QString &token) const;
    int sessionCount() const { return int(m_sessions.size()); }
    void setAuthProviders(const QJsonObject &providers) { m_authProviders = providers; }
    const QJsonObject &authProviders() const { return m_authProviders; }
    // A one-time Google sign-in code for the account; challenge is the S256 challenge the
    // exchange's verifier must match (empty: any verifier).
    void addGoogleCode(const QString &code, const QString &email, const QString &challenge = {});
    // The default instruction profiles a new account starts with.
    static QJsonArray defaultAgentInstructions();

    // The connector routes and their test controls.
    ConnectorRoutes &connectors() { return *m_connectors; }
    // The messaging routes (private route, channels, conversation saving, call PIN).
    MessagingRoutes &messaging() { return *m_messaging; }
    // The agent phone routes and their test controls (phoneroutes.h).
    PhoneRoutes &phone() { return *m_phone; }
    // Agent payments, billing and the Agentcard wallet, with their test controls.
    PaymentRoutes &payments() { return *m_payments; }

    // Scripted replies: method empty matches any method; times < 0 means every time.
    void script(const QByteArray &method, const QString &path, const ScriptedReply &reply, int times = -1);
    void clearScripts();

    // What the fixture pages reported (browsingroutes.cpp), in arrival order.
    const QList<QJsonObject> &fixtureReports() const { return m_fixtureReports; }
    void clearFixtureReports() { m_fixtureReports.clear(); }

    // The agent routes (threads, messages, runs, event streams) and the OpenAI stand-in.
    AgentRoutes &agent() { return *m_agent; }
    // The live monitor's runs, replies and runner pages (monitorroutes.cpp).
    MonitorRoutes &monitor() { return *m_monitor; }
    // Realtime voice: the status "/api/voice/status" gives an account (ready unless set).
    static QJsonObject voiceStatusReady();
    static QJsonObject voiceStatusUpgrade();
    static QJsonObject voiceStatusBusy();
    void setVoiceStatus(const QString &email, const QJsonObject &status) { m_voiceStatus.insert(email, status); }
    // What the fixture voice page did, in order ("start", "connected", "stop:<reason>",
    // "mute:true", "interrupt", ...), and whether its microphone is live now.
    QStringList voiceEvents() const;
    bool voiceMicrophoneLive() const;

    const QList<RecordedRequest> &requests() const { return m_requests; }
    QList<RecordedRequest> requests(const QString &path) const;
    void clearRequests() { m_requests.clear(); }

Q_SIGNALS:
    void requestReceived(const QString &method, const QString &path);

private:
    friend class AgentRoutes;
    struct Script
    {
        QByteArray method;
        QString path;
        ScriptedReply reply;
        int remaining;
    };
    struct Reply
    {
        int status = 200;
        HeaderList headers;
        QByteArray body;
    };

    void handle(const QHttpServerRequest &request, QTcpSocket *socket);
    Reply route(const RecordedRequest &request);
    void deliver(QTcpSocket *socket, const ScriptedReply &reply);
    static void writeWhole(QTcpSocket *socket, int status, const HeaderList &headers, const QByteArray &body,
                           bool contentLength);
    static QByteArray head(int status, const HeaderList &headers, std::optional<qsizetype> contentLength);

    Account *sessionAccount(const RecordedRequest &request);
    QString newSession(const QString &email);
    QJsonObject userObject(const Account &account, bool withPreferences) const;
    Reply signedInReply(const Account &account);

    Reply session(const RecordedRequest &request);
    Reply passwordSignIn(const RecordedRequest &request);
    Reply passwordSignUp(const RecordedRequest &request);
    Reply nativeExchange(const RecordedRequest &request);
    Reply signOut(const RecordedRequest &request);
    Reply preferences(const RecordedRequest &request);
    Reply agentPage();
    // Titled pages, the browser-control page, the fixture agent page and its report path.
    std::optional<Reply> browsingRoute(const RecordedRequest &request);
    // The voice status and the fixture voice page.
    std::optional<Reply> voiceRoute(const RecordedRequest &request);

    std::unique_ptr<QHttpServer> m_server;
    std::unique_ptr<ConnectorRoutes> m_connectors;
    std::unique_ptr<PhoneRoutes> m_phone;
    std::unique_ptr<PaymentRoutes> m_payments;
    quint16 m_port = 0;
    std::vector<std::unique_ptr<Account>> m_accounts;
    QList<std::pair<QString, QString>> m_sessions; // token, e-mail
    struct GoogleCode
    {
        QString code;
        QString email;
        QString challenge;
    };
    QList<GoogleCode> m_googleCodes;
    QJsonObject m_authProviders;
    QList<Script> m_scripts;
    QList<RecordedRequest> m_requests;
    QList<QJsonObject> m_fixtureReports;
    QHash<QString, QJsonObject> m_voiceStatus; // by e-mail
    int m_nextAccount = 1;
    std::unique_ptr<AgentRoutes> m_agent;
    std::unique_ptr<MonitorRoutes> m_monitor;
    std::unique_ptr<MessagingRoutes> m_messaging;
};

} // namespace Standin
