/*
 * Carries messages posted by a web page to the BridgeHandler and builds the scripts that answer
 * the page. A post enters through BridgeEndpoint, is measured and queued by PageBridge, and is
 * parsed and judged in a later turn of the event loop. decideBridgeMessage() only computes a
 * decision; receiveBridgeMessage() acts on it. The queue, the scheduled flag and the drop counter
 * are shared between arrival and processing without a lock, so both have to stay on one thread.
 */
#include "host/pagebridge.h"

#include "foundation/json.h"
#include "foundation/torvanelog.h"

#include <QFile>
#include <QQmlWebChannel>
#include <QQuickItem>
#include <QTimer>
#include <QUuid>

namespace BridgeMessageNames {

const QStringList &all()
{
    static const QStringList names{speech(), openAI(), desktopAction(), conversationState()};
    return names;
}

} // namespace BridgeMessageNames

// The conversation state name is left out because decideBridgeMessage() has a separate acceptance
// rule for it.
const QSet<QString> &privilegedBridgeMessageNames()
{
    static const QSet<QString> names{BridgeMessageNames::speech(), BridgeMessageNames::openAI(),
                                     BridgeMessageNames::desktopAction()};
    return names;
}

namespace {

using Action = BridgeDecision::Action;

BridgeDecision decision(Action action, QJsonObject body = {}, QString draft = {})
{
    return BridgeDecision{action, std::move(body), std::move(draft)};
}

std::optional<WorkspaceOrigin> frameOrigin(const BridgeFrame &frame)
{
    // Browsers write IPv6 hosts in brackets; origins keep the bare address, as QUrl does.
    QString host = frame.host;
    // The size test asks for at least one character between the brackets: "[::1]" becomes "::1",
    // while "[]" is left alone.
    if (host.size() > 2 && host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    // An empty protocol or host is passed as absent, not as an empty string.
    return WorkspaceOrigin::make(frame.protocol.isEmpty() ? std::nullopt : std::optional<QString>(frame.protocol),
                                 host.isEmpty() ? std::nullopt : std::optional<QString>(host), frame.port);
}

BridgeDecision decideSpeech(const QJsonValue &body, bool isDictating)
{
    // A body that is no object, or has no string "action", counts as "toggle", and so does an
    // unknown action text, since it matches neither comparison below. Only a toggle looks at
    // isDictating: "start" gives startSpeech even during dictation. The draft travels with a start
    // and is left out of a stop.
    QString action = QStringLiteral("toggle");
    QString draft;
    if (body.isObject()) {
        const QJsonObject object = body.toObject();
        if (const QJsonValue v = object.value(QLatin1String("action")); v.isString())
            action = v.toString();
        if (const QJsonValue v = object.value(QLatin1String("draft")); v.isString())
            draft = v.toString();
    }
    if (action == QLatin1String("start"))
        return decision(Action::startSpeech, {}, draft);
    if (action == QLatin1String("stop"))
        return decision(Action::stopSpeech);
    return isDictating ? decision(Action::stopSpeech) : decision(Action::startSpeech, {}, draft);
}

} // namespace

BridgeDecision decideBridgeMessage(const QString &name, const QJsonValue &body, const BridgeFrame &frame,
                                   const BridgeContext &context)
{
    // A name the page's handler object does not offer is never delivered (as with
    // unregistered handler names), so it neither reaches a handler nor writes a log line.
    if (!BridgeMessageNames::all().contains(name))
        return decision(Action::drop);

    // This name has to be settled before the privileged check, which would block and log it.
    // Refusals in this branch are silent drops.
    if (name == BridgeMessageNames::conversationState()) {
        if (!frame.isMainFrame)
            return decision(Action::drop);
        // Looks at the page the main view shows, not at the sender's origin.
        if (!context.isShowingDesktopChat) {
            const auto origin = WorkspaceOrigin::fromUrl(context.mainWebViewURL);
            if (context.mainWebViewURL.isEmpty() || !origin || !context.trustedOrigins.contains(*origin))
                return decision(Action::drop);
        }
        if (!body.isObject())
            return decision(Action::drop);
        return decision(Action::applyConversationState, body.toObject());
    }

    // Reaching this point takes a name from all(), but a name missing from the privileged set is
    // blocked here. A new privileged message therefore needs an entry in both lists.
    const auto origin = frameOrigin(frame);
    if (!privilegedBridgeMessageNames().contains(name) || !frame.isMainFrame || !origin
        || !context.trustedOrigins.contains(*origin))
        return decision(Action::block);

    if (name == BridgeMessageNames::desktopAction()) {
        if (body.isObject())
            return decision(Action::handleDesktopAction, body.toObject());
        return decision(Action::rejectDesktopAction);
    }
    if (name == BridgeMessageNames::openAI()) {
        if (body.isObject())
            return decision(Action::handleLocalOpenAI, body.toObject());
        return decision(Action::rejectLocalOpenAI);
    }
    // Speech is what remains after the branches above. Another privileged name without its own
    // branch would be handled as speech.
    return decideSpeech(body, context.isDictating);
}

QString newUpperCaseUUID()
{
    // QUuid writes its hexadecimal digits in lower case, hence the conversion.
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

namespace {

// The script tests for the hook before calling it, so a page that has not defined the hook runs it
// without an error. For a hook "h" and the answer {"ok":true} the result is: if (window.h) {
// window.h({"ok":true}); }, spread over three lines.
QString answerScript(const char *hook, const Json::OrderedObject &answer)
{
    const QByteArray json = answer.toJson(Json::WriteOptions{.escapeSlashes = true});
    // The JSON is appended after arg() has run. Put in before it, a "%1" inside an answer's text
    // would be taken for a placeholder.
    return QStringLiteral("if (window.%1) {\n  window.%1(").arg(QLatin1String(hook)) + QString::fromUtf8(json)
        + QStringLiteral(");\n}");
}

} // namespace

QString desktopActionUpdateScript(const QString &id, bool ok, const std::optional<QString> &text,
                                  const std::optional<QString> &error)
{
    Json::OrderedObject answer;
    answer.insert(QStringLiteral("id"), id).insert(QStringLiteral("ok"), ok);
    answer.insert(QStringLiteral("kind"), QStringLiteral("desktopAction"));
    answer.insertIfPresent(QStringLiteral("text"), text).insertIfPresent(QStringLiteral("error"), error);
    return answerScript("torvaneDesktopActionUpdate", answer);
}

QString desktopOpenAIUpdateScript(const Json::OrderedObject &answer)
{
    return answerScript("torvaneDesktopOpenAIUpdate", answer);
}

BridgeDecision receiveBridgeMessage(BridgeHandler &handler, const QString &name, const QJsonValue &body,
                                    const BridgeFrame &frame)
{
    // The frame was recorded when the message arrived, but this state is read when its turn comes.
    // A conversation state queued before the main view moved to another page is thus judged by the
    // new URL.
    const BridgeContext context{handler.isShowingDesktopChat(), handler.isDictating(), handler.mainWebViewURL(),
                                WorkspaceOrigins::trustedWorkspaceOrigins()};
    const BridgeDecision d = decideBridgeMessage(name, body, frame, context);
    switch (d.action) {
    case Action::drop:
        break;
    case Action::block:
        // The multi-argument arg() fills all places in one pass, so a "%3" inside the host stays
        // plain text.
        qCCritical(TorvaneLog::navigation()).noquote()
            << QStringLiteral("Blocked privileged bridge message name=%1 host=%2 mainFrame=%3")
                   .arg(name, frame.host, frame.isMainFrame ? QLatin1String("true") : QLatin1String("false"));
        break;
    case Action::applyConversationState:
        handler.applyConversationThreadSnapshot(d.body);
        break;
    case Action::handleDesktopAction:
        handler.handleDesktopActionRequest(d.body);
        break;
    case Action::rejectDesktopAction:
        // A body that is not an object carries no request id to echo, so the answer gets a fresh
        // one.
        handler.publishDesktopActionUpdate(newUpperCaseUUID(), false, std::nullopt,
                                           QStringLiteral("Invalid desktop action request."));
        break;
    case Action::handleLocalOpenAI:
        handler.handleLocalOpenAIRequest(d.body);
        break;
    // The braces give the answer object its own scope; without them the later case labels would
    // jump over its initialisation, which C++ does not allow.
    case Action::rejectLocalOpenAI: {
        Json::OrderedObject answer;
        answer.insert(QStringLiteral("id"), newUpperCaseUUID()).insert(QStringLiteral("ok"), false);
        answer.insert(QStringLiteral("kind"), QStringLiteral("message"));
        answer.insert(QStringLiteral("error"), QStringLiteral("Invalid local OpenAI request."));
        handler.evaluateInMainView(desktopOpenAIUpdateScript(answer));
        break;
    }
    case Action::startSpeech:
        handler.startSpeechRecognition(d.draft);
        break;
    case Action::stopSpeech:
        handler.stopSpeechRecognition(true, true);
        break;
    }
    // The decision is returned after it has been carried out, so that processTurn() can report the
    // action.
    return d;
}

void BridgeEndpoint::post(const QString &name, const QString &bodyJSON, bool isMainFrame, const QString &protocol,
                          const QString &host, int port, double bodyBytes)
{
    // Calling an empty std::function throws, so an endpoint built without a sink ignores posts
    // instead.
    if (m_sink)
        m_sink(name, bodyJSON, isMainFrame, protocol, host, port, bodyBytes);
}

// ---- the web view side ----

namespace {

QString resourceText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCCritical(TorvaneLog::navigation()) << "Missing bridge resource" << path;
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

QWebEngineScript makeScript(const QString &name, const QString &source, QWebEngineScript::ScriptWorldId world)
{
    QWebEngineScript script;
    script.setName(name);
    script.setSourceCode(source);
    // At document creation the source runs before the page's own scripts, which can then rely on
    // what it has set up.
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(world);
    // Subframes get the scripts too, so that their posts can be reported and refused.
    script.setRunsOnSubFrames(true);
    return script;
}

} // namespace

QList<QWebEngineScript> PageBridge::userScripts()
{
    const QString channelLibrary = resourceText(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    const QString isolated = resourceText(QStringLiteral(":/Kov/host/bridge/isolated.js"));
    return {
        makeScript(QStringLiteral("torvane-bridge-page"), resourceText(QStringLiteral(":/Kov/host/bridge/pageshim.js")),
                   QWebEngineScript::MainWorld),
        // One script, so the channel library is defined before the isolated script uses it.
        makeScript(QStringLiteral("torvane-bridge-isolated"), channelLibrary + QLatin1Char('\n') + isolated,
                   QWebEngineScript::ApplicationWorld),
    };
}

bool PageBridge::insertUserScript(QQuickItem *webEngineView, const QWebEngineScript &script)
{
    if (!webEngineView)
        return false;
    QObject *collection = webEngineView->property("userScripts").value<QObject *>();
    if (!collection)
        return false;
    // insert() is looked up by name at run time; the result is false when the collection has no
    // such method taking a QWebEngineScript.
    return QMetaObject::invokeMethod(collection, "insert", Q_ARG(QWebEngineScript, script));
}

PageBridge::PageBridge(BridgeHandler *handler, QObject *parent)
    : QObject(parent)
    , m_handler(handler)
{
    // The sink captures a bare pointer to the bridge. The endpoint is made a child of the bridge
    // so that it does not outlive that pointer.
    m_endpoint = new BridgeEndpoint(
        [this](const QString &name, const QString &bodyJSON, bool isMainFrame, const QString &protocol,
               const QString &host, int port,
               double bodyBytes) { enqueue(name, bodyJSON, isMainFrame, protocol, host, port, bodyBytes); },
        this);
    m_channel = new QQmlWebChannel(this);
    // Script code at the other end of the channel finds the endpoint under this name among the
    // channel's objects, so the name has to be the same on both sides.
    m_channel->registerObject(QStringLiteral("torvaneBridge"), m_endpoint);
}

PageBridge *PageBridge::install(QQuickItem *webEngineView, BridgeHandler *handler)
{
    // A WebEngineView is recognised by its webChannelWorld property, not by its C++ type;
    // indexOfProperty() gives -1 for an item without it.
    if (!webEngineView || webEngineView->metaObject()->indexOfProperty("webChannelWorld") < 0) {
        qCCritical(TorvaneLog::navigation()) << "Page bridge needs a WebEngineView";
        return nullptr;
    }
    auto *bridge = new PageBridge(handler, webEngineView);
    // In the steps that follow, "&& ok" stands last so that each one is tried even after an
    // earlier failure. A failure is logged once at the end, and the partly installed bridge is
    // still returned.
    bool ok = webEngineView->setProperty("webChannel", QVariant::fromValue(bridge->m_channel));
    ok = webEngineView->setProperty("webChannelWorld", uint(QWebEngineScript::ApplicationWorld)) && ok;
    for (const QWebEngineScript &script : userScripts())
        ok = insertUserScript(webEngineView, script) && ok;
    if (!ok)
        qCCritical(TorvaneLog::navigation()) << "Page bridge could not be fully installed";
    return bridge;
}

void PageBridge::enqueue(const QString &name, const QString &bodyJSON, bool isMainFrame, const QString &protocol,
                         const QString &host, int port, double bodyBytes)
{
    // The isolated script measures first and sends an empty body for an oversized one; the
    // text itself is measured too, whatever the script claims.
    QByteArray bodyUtf8 = bodyJSON.toUtf8();
    // The larger of the claimed and the measured size counts: an empty text with bodyBytes 3000000
    // is dropped, and so is a text of 2000000 bytes with bodyBytes 0. The claim is bounded before
    // the cast because converting a double outside the range of qint64 is undefined. A body of
    // exactly 1048576 bytes still passes.
    const qint64 bytes = qMax(qint64(qBound(0.0, bodyBytes, 1e15)), qint64(bodyUtf8.size()));
    if (bytes > maximumMessageBytes) {
        // The name has not been checked against the known ones yet and may have any length, so the
        // log takes its first 64 characters.
        qCWarning(TorvaneLog::navigation()).noquote()
            << QStringLiteral("Dropped oversized bridge message name=%1 bytes=%2 limit=%3")
                   .arg(name.left(64))
                   .arg(bytes)
                   .arg(maximumMessageBytes);
        return;
    }
    // With 256 messages waiting, the newcomer is the one dropped; those already queued keep their
    // place and order.
    if (m_queue.size() >= size_t(maximumQueuedMessages)) {
        // Only the first drop of a burst is logged here. The rest are counted and reported by
        // processTurn() once the queue is empty, so a flood does not fill the log as well.
        if (m_droppedInBurst++ == 0)
            qCWarning(TorvaneLog::navigation()).noquote()
                << QStringLiteral("Bridge queue full (%1 messages); dropping further messages")
                       .arg(maximumQueuedMessages);
        return;
    }
    m_queue.push_back(Pending{name, std::move(bodyUtf8), BridgeFrame{isMainFrame, protocol, host, port}});
    scheduleTurn();
}

void PageBridge::scheduleTurn()
{
    // One turn at most is pending, however many posts arrive. A timer for each post would let many
    // turns run back to back and weaken the limit per turn.
    if (m_turnScheduled)
        return;
    m_turnScheduled = true;
    // A zero timer fires once control is back in the event loop. With the bridge as its context
    // object, the call is discarded if the bridge is destroyed first.
    QTimer::singleShot(0, this, &PageBridge::processTurn);
}

void PageBridge::processTurn()
{
    // Cleared before any work: if it were still set, scheduleTurn() at the end would return at
    // once and the remaining messages would never get a turn.
    m_turnScheduled = false;
    // Twenty waiting messages take three turns, of 8, 8 and 4, and other events can run between
    // them.
    for (int i = 0; i < messagesPerTurn && !m_queue.empty(); ++i) {
        // The message leaves the queue before it is dispatched, so a handler call that leads to
        // another post finds the queue in a consistent state.
        Pending pending = std::move(m_queue.front());
        m_queue.pop_front();
        QJsonValue body = QJsonValue::Null;
        // Text that is not JSON is still passed on, since the answer depends on the name: from an
        // accepted frame, a desktop action gets an error reply and speech counts as a toggle.
        if (const auto parsed = Json::parseValue(pending.bodyUtf8))
            body = *parsed;
        else
            body = QJsonValue::Undefined; // not JSON: malformed, like any non-object
        int action = int(BridgeDecision::Action::drop);
        // Without a handler the message is still consumed and reported as dropped, so the queue
        // keeps draining after setHandler(nullptr).
        if (m_handler)
            action = int(receiveBridgeMessage(*m_handler, pending.name, body, pending.frame).action);
        Q_EMIT messageProcessed(pending.name, action);
    }
    if (!m_queue.empty()) {
        scheduleTurn();
    } else if (m_droppedInBurst > 0) {
        qCWarning(TorvaneLog::navigation()).noquote()
            << QStringLiteral("Bridge queue drained; %1 messages were dropped").arg(m_droppedInBurst);
        // Back at zero, the next overflow counts as a new burst and logs its first drop again.
        m_droppedInBurst = 0;
    }
}

#include "moc_pagebridge.cpp"
