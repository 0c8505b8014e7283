#pragma once

#include "host/workspaceorigin.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QWebEngineScript>

#include <deque>
#include <functional>
#include <optional>

class QQuickItem;
class QQmlWebChannel;

namespace Json {
class OrderedObject;
}

// The four names pages post to through window.webkit.messageHandlers.NAME.postMessage(body).
namespace BridgeMessageNames {
inline QString speech()
{
    return QStringLiteral("torvaneSpeech");
}
inline QString openAI()
{
    return QStringLiteral("torvaneOpenAI");
}
inline QString desktopAction()
{
    return QStringLiteral("torvaneDesktopAction");
}
inline QString conversationState()
{
    return QStringLiteral("torvaneConversationState");
}
// In the order the page's handler object lists them.
const QStringList &all();
} // namespace BridgeMessageNames

// The names that reach native features: only the main frame of a trusted origin may use them.
const QSet<QString> &privilegedBridgeMessageNames();

// What the client implements for the bridge (the host model). Everything runs on the GUI thread.
class BridgeHandler
{
public:
    virtual ~BridgeHandler() = default;

    virtual bool isShowingDesktopChat() const = 0;
    virtual bool isDictating() const = 0;
    // The main web view's current URL; empty when it has none.
    virtual QUrl mainWebViewURL() const = 0;

    virtual void handleDesktopActionRequest(const QJsonObject &request) = 0;
    // Answers a desktop action through the page's "torvaneDesktopActionUpdate" hook
    // (desktopActionUpdateScript below gives the script).
    virtual void publishDesktopActionUpdate(const QString &id, bool ok, const std::optional<QString> &text,
                                            const std::optional<QString> &error)
        = 0;
    virtual void handleLocalOpenAIRequest(const QJsonObject &request) = 0;
    virtual void startSpeechRecognition(const QString &draft) = 0;
    virtual void stopSpeechRecognition(bool notifyWeb, bool cancelTask) = 0;
    virtual void applyConversationThreadSnapshot(const QJsonObject &snapshot) = 0;
    // Runs a script in the main web view's page world; nothing waits for a result.
    virtual void evaluateInMainView(const QString &script) = 0;
};

// The frame a message came from, as the client's own isolated script read it.
struct BridgeFrame
{
    bool isMainFrame = false;
    // Scheme without the colon ("https"), empty for an opaque origin.
    QString protocol;
    QString host;
    // 0 means the scheme's default.
    int port = 0;
};

// What the decision reads besides the message; taken afresh for every message.
struct BridgeContext
{
    bool isShowingDesktopChat = false;
    bool isDictating = false;
    QUrl mainWebViewURL;
    QList<WorkspaceOrigin> trustedOrigins;
};

struct BridgeDecision
{
    enum class Action {
        drop, // silently
        block, // logged, the page gets no answer
        applyConversationState,
        handleDesktopAction,
        rejectDesktopAction, // malformed body: answered with ok false
        handleLocalOpenAI,
        rejectLocalOpenAI, // malformed body: answered with ok false
        startSpeech,
        stopSpeech,
    };
    Action action = Action::drop;
    QJsonObject body; // the three handle/apply actions
    QString draft; // startSpeech
};

// The whole receiving rule, without a browser: acceptance, body parsing and the choice of
// the operation. `body` keeps the JSON type the page posted (an object, or anything else,
// which is malformed; undefined counts as null).
BridgeDecision decideBridgeMessage(const QString &name, const QJsonValue &body, const BridgeFrame &frame,
                                   const BridgeContext &context);

// Decides with the handler's state and the trusted origins of this moment, writes the
// block line, and calls the handler.
BridgeDecision receiveBridgeMessage(BridgeHandler &handler, const QString &name, const QJsonValue &body,
                                    const BridgeFrame &frame);

// Answer scripts: the answer object written compactly, "/" as "\/", keys in insertion order.
QString desktopActionUpdateScript(const QString &id, bool ok, const std::optional<QString> &text,
                                  const std::optional<QString> &error);
QString desktopOpenAIUpdateScript(const Json::OrderedObject &answer);
// A new random UUID as upper-case hexadecimal with hyphens.
QString newUpperCaseUUID();

// The one object the page side's channel can see. Only the client's isolated script can
// reach it (the channel lives in the application world); it hands each post to its bridge.
class BridgeEndpoint : public QObject
{
    Q_OBJECT

public:
    using Sink = std::function<void(const QString &name, const QString &bodyJSON, bool isMainFrame,
                                    const QString &protocol, const QString &host, int port, double bodyBytes)>;

    // The sink is no property or signal, so the channel does not publish it.
    explicit BridgeEndpoint(Sink sink, QObject *parent = nullptr)
        : QObject(parent)
        , m_sink(std::move(sink))
    { }

    // bodyJSON is the JSON text of the posted body; the isolated script sends it empty with
    // bodyBytes set when the body is larger than the bridge accepts.
    Q_INVOKABLE void post(const QString &name, const QString &bodyJSON, bool isMainFrame, const QString &protocol,
                          const QString &host, int port, double bodyBytes);

private:
    Sink m_sink;
};

// The bridge of one web view: its channel, endpoint and scripts, and a bounded queue that
// is worked off a few messages per turn of the event loop, so that a page flooding the
// bridge cannot freeze the window.
class PageBridge : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 maximumMessageBytes = 1024 * 1024;
    static constexpr int maximumQueuedMessages = 256;
    static constexpr int messagesPerTurn = 8;

    // Gives a WebEngineView item the bridge: a channel in the application script world with
    // the endpoint alone on it, and the page-world and isolated-world scripts. For the main
    // web view only. The bridge is a child of the item; the handler must outlive it or be
    // cleared with setHandler(nullptr) first. Null when the item is not a WebEngineView.
    static PageBridge *install(QQuickItem *webEngineView, BridgeHandler *handler);

    // The scripts install() adds, in order.
    static QList<QWebEngineScript> userScripts();
    // Adds a script to a WebEngineView item's own script collection (a private type in Qt 6.4,
    // reached through its invokable insert()).
    static bool insertUserScript(QQuickItem *webEngineView, const QWebEngineScript &script);

    void setHandler(BridgeHandler *handler) { m_handler = handler; }
    BridgeHandler *handler() const { return m_handler; }
    QQmlWebChannel *channel() const { return m_channel; }

Q_SIGNALS:
    // One queued message has been decided (and dispatched); for observers such as tests.
    void messageProcessed(const QString &name, int action);

private:
    struct Pending
    {
        QString name;
        QByteArray bodyUtf8; // measured once on arrival, parsed when its turn comes
        BridgeFrame frame;
    };

    explicit PageBridge(BridgeHandler *handler, QObject *parent);
    void enqueue(const QString &name, const QString &bodyJSON, bool isMainFrame, const QString &protocol,
                 const QString &host, int port, double bodyBytes);
    void scheduleTurn();
    void processTurn();

    BridgeHandler *m_handler = nullptr;
    BridgeEndpoint *m_endpoint = nullptr;
    QQmlWebChannel *m_channel = nullptr;
    std::deque<Pending> m_queue;
    bool m_turnScheduled = false;
    int m_droppedInBurst = 0;
};
