/*
 * Drives a real WebEngineView in a QML window to check which page messages the bridge passes on to
 * its handler, and how the theme scripts change a page. A test builds or reuses the view, loads
 * HTML under a chosen base URL, posts from page JavaScript, then waits on the bridge's signal.
 * What came through is read from the recording handler's call list, what was refused from the
 * captured navigation log. The environment, handler flags, call list, counter and log are reset
 * before each test or data row, while the window and its view can carry over. Waiting is done by
 * spinning the event loop, since scripts, loads and messages are all asynchronous.
 */
#include "support/testmain.h"

#include "foundation/json.h"
#include "foundation/torvanelog.h"
#include "foundation/torvaneruntime.h"
#include "host/javascript.h"
#include "host/pagebridge.h"
#include "host/themeinjection.h"
#include "host/webprofile.h"
#include "standinservice.h"

#include <QGuiApplication>
#include <QJsonDocument>
#include <QMutex>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlWebChannel>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonObject>
#include <QTimer>

#include <memory>

namespace {

// Navigation log lines, captured while the test runs.
QMutex logMutex;
// Qt may call a message handler from any thread, so this list is read and changed only with
// logMutex held.
QStringList navigationLog;
// Set by initTestCase and put back by cleanupTestCase. It is still null for a message that arrives
// between the installation of the new handler and the assignment of its return value, hence the
// check in captureMessages.
QtMessageHandler previousHandler = nullptr;

// Lines of the navigation category are kept for the tests and go no further, so expected refusals
// do not fill the test output. Everything else is passed to the earlier handler. The category is
// compared by its text because the context carries only a C string, which may be null.
void captureMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (context.category && QLatin1String(context.category) == QLatin1String(TorvaneLog::navigation().categoryName())) {
        QMutexLocker lock(&logMutex);
        navigationLog.append(message);
        return;
    }
    if (previousHandler)
        previousHandler(type, context, message);
}

// Copies and empties the list under one lock, so a line logged from another thread lands either in
// this result or in the next one and is not lost in between.
QStringList takeLog()
{
    QMutexLocker lock(&logMutex);
    QStringList lines = navigationLog;
    navigationLog.clear();
    return lines;
}

// The list of production hosts must not be empty, as first() has no fallback.
QString prodHost()
{
    return TorvaneRuntime::productionHosts().first();
}

// QJsonObject keeps its keys sorted, so the text does not depend on the order in which the page
// wrote them: a post of { kind: 'open', from: 'main' } becomes {"from":"main","kind":"open"}. The
// expected strings in the tests rely on this.
QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// runJavaScript answers through a callback, so evaluate returns at once and the callback files the
// answer under the caller's id. hasResult tells an answer of null from no answer yet, and
// takeResult removes the entry so that a fetched answer cannot be read twice.
const char *const windowQml = R"QML(
import QtQuick
import QtWebEngine
Window {
    width: 800; height: 600; visible: true
    property alias view: web
    property var results: ({})
    function evaluate(script, id) {
        web.runJavaScript(script, function(result) { results[id] = result === undefined ? null : result; });
    }
    function hasResult(id) { return results.hasOwnProperty(id); }
    function takeResult(id) { var r = results[id]; delete results[id]; return r; }
    WebEngineView { id: web; anchors.fill: parent }
}
)QML";

// Records every call of the bridge and, like the host model, runs answer scripts in the page.
class RecordingHandler : public BridgeHandler
{
public:
    // Must be set before the bridge calls a method that runs a script: calling an empty
    // std::function throws. initTestCase sets it once for the whole run.
    std::function<void(const QString &)> runInPage;
    // The next three fields are the host state the bridge asks for through the const getters
    // below. A test sets them before it posts, and init() puts them back.
    bool showingChat = false;
    bool dictating = false;
    QUrl mainURL;
    // One line per call in order of arrival: a name, a space, then the arguments. Tests compare
    // the list as a whole, so an unexpected extra call fails them too, and oversizedAndFlood cuts
    // at the first space to get the JSON back.
    QStringList calls;

    bool isShowingDesktopChat() const override { return showingChat; }
    bool isDictating() const override { return dictating; }
    QUrl mainWebViewURL() const override { return mainURL; }
    void handleDesktopActionRequest(const QJsonObject &request) override
    {
        calls << QStringLiteral("desktopAction ") + compact(request);
    }
    // Records the update and also runs the real answer script in the page, so a test can look at
    // what the page's own hook receives. The mark for a missing optional keeps it apart from an
    // empty string.
    void publishDesktopActionUpdate(const QString &id, bool ok, const std::optional<QString> &text,
                                    const std::optional<QString> &error) override
    {
        calls << QStringLiteral("desktopActionUpdate ok=%1 text=%2 error=%3")
                     .arg(ok ? "true" : "false", text.value_or("<none>"), error.value_or("<none>"));
        runInPage(desktopActionUpdateScript(id, ok, text, error));
    }
    void handleLocalOpenAIRequest(const QJsonObject &request) override
    {
        calls << QStringLiteral("openAI ") + compact(request);
    }
    void startSpeechRecognition(const QString &draft) override { calls << QStringLiteral("startSpeech ") + draft; }
    void stopSpeechRecognition(bool notifyWeb, bool cancelTask) override
    {
        calls << QStringLiteral("stopSpeech %1 %2").arg(notifyWeb ? "true" : "false", cancelTask ? "true" : "false");
    }
    void applyConversationThreadSnapshot(const QJsonObject &snapshot) override
    {
        calls << QStringLiteral("conversationState ") + compact(snapshot);
    }
    // Only the fact of the call is recorded, not the script text; a test that cares about the
    // content looks at its effect in the page.
    void evaluateInMainView(const QString &script) override
    {
        calls << QStringLiteral("evaluate");
        runInPage(script);
    }
};

// Runs the event loop at full speed until the condition holds (QTest::qWaitFor sleeps
// between rounds, which throttles the web engine's messages).
bool spinUntil(const std::function<bool()> &condition, int timeoutMs)
{
    // A condition that already holds costs no event loop round.
    if (condition())
        return true;
    QEventLoop loop;
    QTimer check;
    QElapsedTimer clock;
    clock.start();
    bool met = false;
    // The clock is read after the condition, so a condition that comes true on the last round
    // still counts as met. The condition may spin a loop of its own, as the one in load() does
    // through eval(), and the wait can then overrun its limit by the length of that last round.
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        met = condition();
        if (met || clock.elapsed() > timeoutMs)
            loop.quit();
    });
    // The loop sleeps only until the next event, so engine messages are handled as they arrive;
    // the 5 ms timer merely sets how often the condition is looked at.
    check.start(5);
    loop.exec();
    return met;
}

// Has to match the bridge's log line word for word, since the tests compare whole lines. An empty
// host leaves nothing between "host=" and the next space.
QString blockedLine(const QString &name, const QString &host, bool mainFrame)
{
    return QStringLiteral("Blocked privileged bridge message name=%1 host=%2 mainFrame=%3")
        .arg(name, host, mainFrame ? "true" : "false");
}

// These variables belong to the whole process and outlast a test, which is why init() clears both.
// An empty apiBase removes its variable instead of setting it to an empty value.
void setLocalQA(bool localQA, const QString &apiBase)
{
    if (localQA)
        qputenv("TORVANE_LOCAL_QA", "1");
    else
        qunsetenv("TORVANE_LOCAL_QA");
    if (apiBase.isEmpty())
        qunsetenv("TORVANE_API_BASE_URL");
    else
        qputenv("TORVANE_API_BASE_URL", apiBase.toUtf8());
}

} // namespace

// Lets TorvaneTheme serve as a test data column and travel in a QVariant. The macro has to stand
// at global scope, ahead of the first use of the type in addColumn or QFETCH.
Q_DECLARE_METATYPE(TorvaneTheme)

class TestPageBridge : public QObject
{
    Q_OBJECT

    QQmlEngine *m_engine = nullptr;
    // Owns the QML window with its view. m_view and m_bridge are plain pointers that makeView()
    // renews along with it, so a copy of either must not be kept across a makeView() call.
    std::unique_ptr<QQuickWindow> m_window;
    QQuickItem *m_view = nullptr;
    PageBridge *m_bridge = nullptr;
    RecordingHandler m_handler;
    // Counts messageProcessed signals since the last resetRecords(). Refused messages count as
    // well as accepted ones: acceptanceMatrix waits for eight although some of them are blocked in
    // every row.
    int m_processed = 0;
    int m_loadToken = 0;
    int m_evalId = 0;

    // A fresh window with one web view; the bridge and the theme scripts are optional.
    bool makeView(bool withBridge, std::optional<TorvaneTheme> themeScripts = std::nullopt)
    {
        // The old window goes before the new one is built, and both pointers are cleared, so after
        // a failure the checks for a null m_view or m_bridge in later tests build a new view.
        m_window.reset();
        m_view = nullptr;
        m_bridge = nullptr;
        QQmlComponent component(m_engine);
        component.setData(windowQml, QUrl());
        // create() gives null when the QML does not compile or an import is missing; the
        // component's errors are then the only hint at the cause, so they are printed before the
        // test fails.
        m_window.reset(qobject_cast<QQuickWindow *>(component.create()));
        if (!m_window) {
            qWarning() << component.errors();
            return false;
        }
        m_view = m_window->property("view").value<QQuickItem *>();
        // The bridge and the theme scripts are put in before any page is loaded, so that they are
        // in place when the first document starts to run its own scripts.
        if (withBridge) {
            m_bridge = PageBridge::install(m_view, &m_handler);
            if (!m_bridge)
                return false;
            connect(m_bridge, &PageBridge::messageProcessed, this, [this] { ++m_processed; });
        }
        if (themeScripts && !ThemeInjection::install(m_view, *themeScripts))
            return false;
        return true;
    }

    // Makes the asynchronous runJavaScript look synchronous: start the script, spin until its id
    // has an answer, take the answer out. A time-out gives an invalid QVariant, and a script that
    // yields undefined or null gives a null one, so a caller who must tell these apart lets the
    // script return a definite value such as 'done' or 'posted'.
    QVariant eval(const QString &script, int timeout = 10000)
    {
        // Results are matched by id: an answer that comes after its time-out must not pass
        // for the answer of a later script.
        const QVariant id = ++m_evalId;
        // Untyped parameters of a QML function appear to Qt as QVariant, so the arguments must be
        // passed as QVariant and not as QString or int for the call to find the function.
        QMetaObject::invokeMethod(m_window.get(), "evaluate", Q_ARG(QVariant, script), Q_ARG(QVariant, id));
        const auto has = [&] {
            QVariant answer;
            QMetaObject::invokeMethod(m_window.get(), "hasResult", Q_RETURN_ARG(QVariant, answer), Q_ARG(QVariant, id));
            return answer.toBool();
        };
        if (!spinUntil(has, timeout))
            return QVariant();
        QVariant result;
        QMetaObject::invokeMethod(m_window.get(), "takeResult", Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, id));
        return result;
    }

    // Loads a page and waits until its own script has run.
    bool load(const QString &body, const QUrl &baseUrl)
    {
        // loadHtml returns before the page changes, so the previous document may still answer
        // scripts. Each load gets its own number: while load 3 is under way the old page holds '2'
        // and the comparison with '3' stays false. The token script comes after the body, so the
        // body's inline scripts have run by then.
        const QString token = QString::number(++m_loadToken);
        // The body is joined with + and not through arg(), because it may hold percent signs, as
        // the encoded data URL in hostilePages does, which arg() could take for place markers.
        const QString html = QStringLiteral("<!doctype html><html><head><meta charset=utf-8></head><body>") + body
            + QStringLiteral("<script>window.__loadToken = '") + token + QStringLiteral("';</script></body></html>");
        QMetaObject::invokeMethod(m_view, "loadHtml", Q_ARG(QString, html), Q_ARG(QUrl, baseUrl));
        return spinUntil(
            [&] {
                // An answer can get lost while the view changes documents, so each try waits just
                // 250 ms and is then repeated. Asking for readyState 'complete' also waits for
                // embedded frames, which tests that reach into a frame depend on.
                return eval(QStringLiteral("window.__loadToken === '%1' && document.readyState === 'complete'")
                                .arg(token),
                            250)
                    .toBool();
            },
            15000);
    }

    // Returns as soon as the count is reached and does not notice later messages. A test that must
    // rule out one too many spins a little longer and then compares the exact records.
    bool waitProcessed(int count)
    {
        return spinUntil([&] { return m_processed >= count; }, 15000);
    }

    // Reads the log without emptying it, so it can be polled inside a wait. The queue may drain
    // several times, each with its own line, so the numbers are added up: lines with 700 and 24
    // give 724.
    static int droppedByQueue()
    {
        QMutexLocker lock(&logMutex);
        static const QRegularExpression drained(QStringLiteral("^Bridge queue drained; (\\d+) messages were dropped$"));
        int dropped = 0;
        for (const QString &line : navigationLog) {
            const auto match = drained.match(line);
            if (match.hasMatch())
                dropped += match.captured(1).toInt();
        }
        return dropped;
    }

    // A message still on its way when this runs is counted in the next stretch. Tests such as
    // speechActions therefore call it after the page has loaded and before they post, while
    // earlyPostsAreKept, whose posts are made during the load, must not call it in between.
    void resetRecords()
    {
        m_handler.calls.clear();
        m_processed = 0;
        takeLog();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Installed before the engine and the first view exist, so that their navigation lines are
        // captured from the start.
        previousHandler = qInstallMessageHandler(captureMessages);
        m_engine = new QQmlEngine(this);
        // m_view is looked up at each call, not when the lambda is made, so answer scripts go to
        // the current view after makeView() has replaced the old one. With no view the script is
        // dropped.
        m_handler.runInPage = [this](const QString &script) {
            if (m_view)
                QMetaObject::invokeMethod(m_view, "runJavaScript", Q_ARG(QString, script));
        };
    }

    void cleanupTestCase()
    {
        // The window is destroyed here, ahead of the QML engine and of m_handler. Left to the
        // destructors, m_handler would go first, as it is declared after m_window, while the
        // bridge was installed with a pointer to it. The message handler is put back last, so
        // lines logged during the teardown are still captured.
        m_window.reset();
        qInstallMessageHandler(previousHandler);
    }

    // Qt Test runs this before each test function and before each data row, so no row sees the
    // trust settings or handler flags of the one before. The view is left alone, which lets
    // data-driven tests reuse it.
    void init()
    {
        setLocalQA(false, {});
        m_handler.showingChat = false;
        m_handler.dictating = false;
        m_handler.mainURL = QUrl();
        resetRecords();
    }

    void installWiresTheView()
    {
        QVERIFY(makeView(true));
        // The application world is separate from the one page scripts run in, so a channel placed
        // there gives pages no transport object of their own. hostilePages checks this from the
        // page's side.
        QCOMPARE(m_view->property("webChannelWorld").toUInt(), uint(QWebEngineScript::ApplicationWorld));
        QCOMPARE(m_view->property("webChannel").value<QObject *>(), static_cast<QObject *>(m_bridge->channel()));
        QVERIFY(PageBridge::install(nullptr, &m_handler) == nullptr);
        // The whole log is compared, so this also shows that the successful install above logged
        // no navigation line.
        QCOMPARE(takeLog(), QStringList{"Page bridge needs a WebEngineView"});
    }

    // Every name from the main frame and from an embedded frame, for each kind of origin.
    void acceptanceMatrix_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<bool>("localQA");
        QTest::addColumn<QString>("apiBase");
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<QString>("logHost");

        // Loopback pages are trusted only if local QA is on and the page matches the API base,
        // port included. The three loopback rows change one condition at a time: both met, QA off,
        // and port 9999 against a base on 8787.
        const QString loop = QStringLiteral("http://localhost:8787");
        QTest::newRow("production") << "https://" + prodHost() + "/agent.html" << false << "" << true << prodHost();
        QTest::newRow("untrusted https") << "https://example.com/page" << false << "" << false << "example.com";
        QTest::newRow("loopback in local QA") << loop + "/agent.html" << true << loop << true << "localhost";
        QTest::newRow("loopback without local QA") << loop + "/agent.html" << false << loop << false << "localhost";
        QTest::newRow("loopback QA other port") << "http://localhost:9999/" << true << loop << false << "localhost";
        QTest::newRow("file page") << "file:///tmp/page.html" << false << "" << false << "";
        // With an empty base the page has no host, just like the file page, so the host part of
        // the expected log lines is empty.
        QTest::newRow("data page") << "" << false << "" << false << "";
    }

    void acceptanceMatrix()
    {
        QFETCH(QString, base);
        QFETCH(bool, localQA);
        QFETCH(QString, apiBase);
        QFETCH(bool, trusted);
        QFETCH(QString, logHost);

        setLocalQA(localQA, apiBase);
        QVERIFY(makeView(true));
        m_handler.mainURL = QUrl(base);
        // A srcdoc frame shares its parent's origin, so the page script may reach the frame's
        // handler objects. Origin alone cannot tell the two senders apart here; only the frame
        // flag does.
        QVERIFY(load(QStringLiteral("<iframe srcdoc='<p>frame</p>'></iframe>"), QUrl(base)));
        resetRecords();

        // Same calls from the page itself and from the embedded frame's own handler object.
        const QString posts = QStringLiteral(R"JS(
            (function() { try {
              var frame = document.querySelector('iframe').contentWindow;
              var targets = [['main', window], ['sub', frame]];
              targets.forEach(function(t) {
                var h = t[1].webkit.messageHandlers;
                h.torvaneDesktopAction.postMessage({ kind: 'open', from: t[0] });
                h.torvaneOpenAI.postMessage({ prompt: 'hi', from: t[0] });
                h.torvaneSpeech.postMessage({ action: 'start', draft: t[0] });
                h.torvaneConversationState.postMessage({ threads: [], from: t[0] });
              });
              return 'posted';
            } catch (error) { return String(error) + ' at ' + location.href; } })())JS");
        // The script catches its own errors and returns them as text, so a missing handler object
        // shows up in the comparison's output instead of as a time-out further down.
        QCOMPARE(eval(posts).toString(), QStringLiteral("posted"));
        // Two senders with four names each make eight messages.
        QVERIFY2(waitProcessed(8), qPrintable(QString::number(m_processed)));

        QStringList expectedCalls;
        QStringList expectedLog;
        // A refused torvaneConversationState leaves no log line, so that name is missing from both
        // loops. A trusted row thus expects four calls and three lines for the frame, an untrusted
        // row no calls and six lines.
        for (const char *name : {"torvaneDesktopAction", "torvaneOpenAI", "torvaneSpeech"})
            expectedLog << blockedLine(QLatin1String(name), logHost, false);
        if (trusted) {
            expectedCalls << R"(desktopAction {"from":"main","kind":"open"})"
                          << R"(openAI {"from":"main","prompt":"hi"})"
                          << "startSpeech main"
                          << R"(conversationState {"from":"main","threads":[]})";
        } else {
            for (const char *name : {"torvaneDesktopAction", "torvaneOpenAI", "torvaneSpeech"})
                expectedLog << blockedLine(QLatin1String(name), logHost, true);
        }
        QStringList calls = m_handler.calls;
        // Sorting both sides pins down which calls and lines occur and how often, but not the
        // order in which they arrive.
        calls.sort();
        expectedCalls.sort();
        QCOMPARE(calls, expectedCalls);
        QStringList log = takeLog();
        log.sort();
        expectedLog.sort();
        QCOMPARE(log, expectedLog);
    }

    // A cross-origin frame forging reports, and pages reaching for the channel themselves.
    void hostilePages()
    {
        QVERIFY(makeView(true));
        const QString base = QStringLiteral("https://") + prodHost() + QStringLiteral("/agent.html");
        m_handler.mainURL = QUrl(base);
        // The frame tries three ways: a genuine post through its own handlers, a made-up report to
        // the top window that claims to be the main frame on the production host, and the bridge's
        // internal event with a name, a line break and a body. The doubled backslash reaches
        // JavaScript as an escape, which turns into that line break.
        const QString frameScript
            = QStringLiteral(
                  "<script>"
                  "window.webkit.messageHandlers.torvaneDesktopAction.postMessage({ plain: 1 });"
                  "window.top.postMessage({ mark: 'torvane-bridge-report', name: 'torvaneOpenAI', body: '{}',"
                  "  mainFrame: true, isMainFrame: true, protocol: 'https', host: '%1', port: 443 }, '*');"
                  "document.dispatchEvent(new CustomEvent('torvane-bridge-post', { detail: "
                  "'torvaneSpeech\\n{\"action\":\"start\"}' }));"
                  "window.__torvaneFrameDone = true;"
                  "</script>")
                  .arg(prodHost());
        // Percent-encoding keeps the quotes and angle brackets of the script from ending the src
        // attribute or the tag. A data URL gives the frame an opaque origin without a host,
        // whatever the frame claims about itself.
        const QString frame = QStringLiteral("<iframe src=\"data:text/html;charset=utf-8,%1\"></iframe>")
                                  .arg(QString::fromUtf8(QUrl::toPercentEncoding(frameScript)));
        QVERIFY(load(frame, QUrl(base)));
        QVERIFY2(waitProcessed(3), qPrintable(QString::number(m_processed)));

        // The page itself: no transport, no channel library, and a forged report to itself
        // counts as coming from a frame.
        const QVariant reach = eval(QStringLiteral(R"JS(
            (function() {
              var seen = [typeof qt, typeof QWebChannel, typeof window.torvaneBridge,
                          String(window.qt && window.qt.webChannelTransport)];
              window.postMessage({ mark: 'torvane-bridge-report', name: 'torvaneDesktopAction',
                                   body: '{"kind":"open"}' }, '*');
              return seen.join(',');
            })())JS"));
        // The first three entries are typeof results; the fourth is the text form of an undefined
        // value, because window.qt is missing and the expression stops there.
        QCOMPARE(reach.toString(), QStringLiteral("undefined,undefined,undefined,undefined"));
        // The fourth message is the report the page has just sent to itself; the three before it
        // came from the frame.
        QVERIFY(waitProcessed(4));

        QCOMPARE(m_handler.calls, QStringList());
        QStringList log = takeLog();
        log.sort();
        // The three lines with an empty host belong to the data URL frame, one for each of its
        // attempts, and the claimed host appears in none of them. The forged report of the page
        // does carry the production host, since it comes from that origin, but mainFrame stays
        // false, and that alone gets it refused.
        QStringList expected{blockedLine("torvaneDesktopAction", "", false), blockedLine("torvaneOpenAI", "", false),
                             blockedLine("torvaneSpeech", "", false),
                             blockedLine("torvaneDesktopAction", prodHost(), false)};
        expected.sort();
        QCOMPARE(log, expected);
    }

    // A frame of another origin that relaxes document.domain together with its parent would
    // become same-origin with it and post through the parent's handlers as the main frame.
    // document.domain is inert in this engine's setup, so the frame is refused access; the
    // bridge holds without any navigation policy (this view has none).
    void documentDomainCannotJoinAFrameToTheMainFrame()
    {
        Standin::Service frameSite;
        QVERIFY(frameSite.listen() != 0);
        frameSite.script("GET", QStringLiteral("/frame.html"), Standin::ScriptedReply::html(200, R"HTML(
            <!doctype html><script>
            var result;
            try { document.domain = document.domain; } catch (e) {}
            try {
              window.top.webkit.messageHandlers.torvaneDesktopAction.postMessage({ forged: true });
              result = 'reached the parent';
            } catch (e) { result = e.name; }
            window.top.postMessage({ mark: 'frame-result', result: result }, '*');
            </script>)HTML"));
        const QString mainBase = QStringLiteral("http://127.0.0.1:%1").arg(frameSite.port() == 8787 ? 8788 : 8787);
        // Makes the main page's origin a trusted one, so that its own post at the end is accepted
        // and a forged one would be recorded too.
        setLocalQA(true, mainBase);
        QVERIFY(makeView(true));
        m_handler.mainURL = QUrl(mainBase + QStringLiteral("/agent.html"));
        // The parent sets document.domain as well, because the relaxation takes effect only when
        // both sides do it. Its message listener is added ahead of the iframe element, so the
        // frame's result cannot arrive unheard.
        QVERIFY(load(
            QStringLiteral("<script>document.domain = document.domain; window.__frameResult = null;"
                           "addEventListener('message', function(e) {"
                           " if (e.data && e.data.mark === 'frame-result') window.__frameResult = e.data.result; });"
                           "</script><iframe src='%1/frame.html'></iframe>")
                .arg(frameSite.baseUrl().toString()),
            QUrl(mainBase + QStringLiteral("/agent.html"))));
        // Null means either that the frame has not reported yet or that the evaluation timed out;
        // in both cases the wait goes on.
        QVERIFY(spinUntil([&] { return !eval(QStringLiteral("window.__frameResult")).isNull(); }, 15000));
        QCOMPARE(eval(QStringLiteral("window.__frameResult")).toString(), QStringLiteral("SecurityError"));
        // The main page's own posts still pass, so the refusal is the frame's alone.
        eval(QStringLiteral("window.webkit.messageHandlers.torvaneDesktopAction.postMessage({ own: true })"));
        QVERIFY(waitProcessed(1));
        // A condition that never holds makes this a plain 200 ms wait with the event loop running,
        // which gives a late forged message time to show up in the call list.
        spinUntil([] { return false; }, 200);
        QCOMPARE(m_handler.calls, QStringList{R"(desktopAction {"own":true})"});
    }

    void engineFlagsKeepTheUsersFlags_data()
    {
        QTest::addColumn<QString>("flags");
        QTest::addColumn<QString>("expected");
        const QString f = QStringLiteral("OriginAgentClusterDefaultEnable");
        QTest::newRow("none") << ""
                              << "--enable-features=" + f;
        // The two spaces between the user's switches come out as one: the flags are split and
        // joined again, not just appended to.
        QTest::newRow("others") << "--no-sandbox  --lang=de"
                                << "--no-sandbox --lang=de --enable-features=" + f;
        QTest::newRow("joins the user's list") << "--enable-features=A,B --x"
                                               << "--enable-features=A,B," + f + " --x";
        // Chromium keeps only the last value of a repeated switch. The feature therefore has to
        // join the list with B; a further switch of its own would make the engine ignore the
        // user's B.
        QTest::newRow("the last switch counts") << "--enable-features=A --enable-features=B"
                                                << "--enable-features=A --enable-features=B," + f;
        // A feature already listed, here ahead of C, is not added a second time.
        QTest::newRow("already there") << "--enable-features=" + f + ",C"
                                       << "--enable-features=" + f + ",C";
    }
    void engineFlagsKeepTheUsersFlags()
    {
        QFETCH(QString, flags);
        QFETCH(QString, expected);
        QCOMPARE(WebProfile::chromiumFlagsWithRequiredFeatures(flags), expected);
    }

    // With the main view out of sight the engine throttles page timers; posts must still
    // drain at once (the voice screen and pack workspaces keep the main view hidden).
    void hiddenViewStillDrainsPosts()
    {
        QVERIFY(makeView(true));
        m_handler.showingChat = true;
        // Hidden before the page loads, as when the voice screen loads its page out of sight.
        m_view->setVisible(false);
        QVERIFY(load(QStringLiteral("<p>hidden</p>"), QUrl(QStringLiteral("https://") + prodHost() + "/")));
        // The engine learns of the hidden item with some delay, so the posts wait until the page
        // itself reports that it is hidden; sent earlier, they could drain at the normal pace.
        QVERIFY(
            spinUntil([&] { return eval(QStringLiteral("document.visibilityState")).toString() == "hidden"; }, 10000));
        resetRecords();
        // Throttled to one flush a second, 400 posts would need 25 s.
        eval(QStringLiteral("for (var i = 0; i < 400; i++)"
                            " window.webkit.messageHandlers.torvaneConversationState.postMessage({ n: i });"));
        // Each post must end up either processed or reported as dropped, so the two numbers are
        // added. The 25 s in the comment above mean 16 posts a flush; at one flush a second, 8 s
        // would account for only about 128 of the 400, so a throttled drain fails here.
        QVERIFY2(spinUntil([&] { return m_processed + droppedByQueue() >= 400; }, 8000),
                 qPrintable(QString::number(m_processed + droppedByQueue())));
        // malformedBodies comes next and reuses this view, so it is shown again.
        m_view->setVisible(true);
    }

    void malformedBodies_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("body"); // JavaScript expression
        QTest::addColumn<QString>("hook");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("kind");
        const QString action = QStringLiteral("torvaneDesktopAction");
        const QString openAI = QStringLiteral("torvaneOpenAI");
        const QString actionError = QStringLiteral("Invalid desktop action request.");
        const QString openAIError = QStringLiteral("Invalid local OpenAI request.");
        // None of these values is a plain object, the array included. Each one is tried with both
        // names, which makes twelve rows; the two names differ in answer hook, error text and
        // answer kind.
        for (const char *body : {"'plain text'", "42", "[1, 2]", "null", "undefined", "true"}) {
            QTest::addRow("action %s", body)
                << action << body << "torvaneDesktopActionUpdate" << actionError << "desktopAction";
            QTest::addRow("openai %s", body)
                << openAI << body << "torvaneDesktopOpenAIUpdate" << openAIError << "message";
        }
    }

    void malformedBodies()
    {
        QFETCH(QString, name);
        QFETCH(QString, body);
        QFETCH(QString, hook);
        QFETCH(QString, error);
        QFETCH(QString, kind);

        // One view serves all rows; it is built only if the current one has no bridge. Each row
        // still starts from a newly loaded page.
        if (!m_bridge)
            QVERIFY(makeView(true));
        const QString base = QStringLiteral("https://") + prodHost() + QStringLiteral("/agent.html");
        // Puts a collecting function in place of the page's answer hook. Answers are stored as
        // JSON text, so that the test can parse them and check the exact set of keys.
        QVERIFY(load(QStringLiteral("<script>window.__answers = [];"
                                    "window.%1 = function(a) { window.__answers.push(JSON.stringify(a)); };</script>")
                         .arg(hook),
                     QUrl(base)));
        resetRecords();
        eval(QStringLiteral("window.webkit.messageHandlers.%1.postMessage(%2)").arg(name, body));
        QVERIFY(waitProcessed(1));
        // messageProcessed may be signalled before the answer script has run in the page, so the
        // answer needs a wait of its own.
        QVERIFY(spinUntil([&] { return eval(QStringLiteral("window.__answers.length")).toInt() == 1; }, 10000));
        const auto answer = Json::parseObject(eval(QStringLiteral("window.__answers[0]")).toString().toUtf8());
        QVERIFY(answer);
        // keys() returns the names sorted, hence the alphabetical list. Comparing the full list
        // also fails on an additional key.
        QCOMPARE(answer->keys(), (QStringList{"error", "id", "kind", "ok"}));
        // Compared as a JSON value, since toBool() would also turn a missing or non-boolean "ok"
        // into false.
        QCOMPARE(answer->value("ok"), QJsonValue(false));
        QCOMPARE(answer->value("kind").toString(), kind);
        QCOMPARE(answer->value("error").toString(), error);
        // The malformed body holds no id to echo, so the answer must bring one of its own, in the
        // form of an upper-case UUID.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$"))
                    .match(answer->value("id").toString())
                    .hasMatch());
        // A malformed body from a trusted main frame is answered, not refused, so no blocked line
        // may appear.
        QCOMPARE(takeLog(), QStringList());
    }

    void speechActions_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("dictating");
        QTest::addColumn<QString>("call");
        // The exact words 'start' and 'stop' act regardless of the current state: this row starts
        // although dictation is running, and the next one stops although it is idle.
        QTest::newRow("start with draft")
            << "{ action: 'start', draft: 'Dear team' }" << true << "startSpeech Dear team";
        QTest::newRow("stop") << "{ action: 'stop', draft: 'x' }" << false << "stopSpeech true true";
        // The match is case-sensitive. Any other action, a number included, toggles: idle starts
        // with the given draft, dictating stops.
        QTest::newRow("START idle toggles on") << "{ action: 'START', draft: 'd' }" << false << "startSpeech d";
        QTest::newRow("START dictating toggles off")
            << "{ action: 'START', draft: 'd' }" << true << "stopSpeech true true";
        QTest::newRow("number action idle") << "{ action: 5, draft: 'n' }" << false << "startSpeech n";
        QTest::newRow("number action dictating") << "{ action: 5 }" << true << "stopSpeech true true";
        // A body that is not an object toggles as well, with an empty draft, so the expected line
        // ends with the space after the name.
        QTest::newRow("malformed idle") << "'start'" << false << "startSpeech ";
        QTest::newRow("malformed dictating") << "7" << true << "stopSpeech true true";
    }

    void speechActions()
    {
        QFETCH(QString, body);
        QFETCH(bool, dictating);
        QFETCH(QString, call);
        if (!m_bridge)
            QVERIFY(makeView(true));
        QVERIFY(load(QStringLiteral("<p>speech</p>"), QUrl(QStringLiteral("https://") + prodHost() + "/voice.html")));
        resetRecords();
        // Set after the load and before the post, because the bridge asks for the dictation state
        // when it handles the message.
        m_handler.dictating = dictating;
        eval(QStringLiteral("window.webkit.messageHandlers.torvaneSpeech.postMessage(%1)").arg(body));
        QVERIFY(waitProcessed(1));
        QCOMPARE(m_handler.calls, QStringList{call});
    }

    void conversationState_data()
    {
        QTest::addColumn<bool>("showingChat");
        QTest::addColumn<QString>("mainURL");
        QTest::addColumn<QString>("pageBase");
        QTest::addColumn<bool>("applied");
        const QString prodPage = QStringLiteral("https://") + prodHost() + QStringLiteral("/agent.html");
        // The chat page under a base the trust list does not hold (no local QA here).
        QTest::newRow("chat page shows") << true << prodPage << "http://localhost:8787/" << true;
        // The sender is a production page, yet the snapshot is not applied, because the main
        // view's URL is on another site. The row after it changes only that URL and is applied.
        QTest::newRow("another site shows") << false << "https://example.com/" << prodPage << false;
        QTest::newRow("hosted page shows") << false << prodPage << prodPage << true;
    }

    void conversationState()
    {
        QFETCH(bool, showingChat);
        QFETCH(QString, mainURL);
        QFETCH(QString, pageBase);
        QFETCH(bool, applied);
        if (!m_bridge)
            QVERIFY(makeView(true));
        QVERIFY(load(QStringLiteral("<p>chat</p>"), QUrl(pageBase)));
        resetRecords();
        m_handler.showingChat = showingChat;
        m_handler.mainURL = QUrl(mainURL);
        // The second body is not an object. It still counts as processed, hence the wait for two,
        // but must neither reach the handler nor leave a log line, in applied rows as well as in
        // the others.
        eval(QStringLiteral("window.webkit.messageHandlers.torvaneConversationState.postMessage("
                            "{ activeThreadID: 'a/b', threads: [{ id: 't1' }] });"
                            "window.webkit.messageHandlers.torvaneConversationState.postMessage('not an object')"));
        QVERIFY(waitProcessed(2));
        const QStringList expected = applied
            ? QStringList{R"(conversationState {"activeThreadID":"a/b","threads":[{"id":"t1"}]})"}
            : QStringList{};
        QCOMPARE(m_handler.calls, expected);
        QCOMPARE(takeLog(), QStringList());
    }

    // Posts made while the page is still parsing, before the channel is up, are delivered.
    void earlyPostsAreKept()
    {
        // A new view, so that the channel has yet to be set up when the page's first script posts.
        QVERIFY(makeView(true));
        m_handler.showingChat = true;
        QVERIFY(load(QStringLiteral("<script>for (var i = 0; i < 3; i++)"
                                    " window.webkit.messageHandlers.torvaneConversationState.postMessage({ n: i });"
                                    "</script>"),
                     QUrl(QStringLiteral("https://") + prodHost() + "/")));
        QVERIFY(waitProcessed(3));
        // The list is compared unsorted: posts held back until the channel is up must come out in
        // the order they were made.
        QCOMPARE(m_handler.calls,
                 (QStringList{R"(conversationState {"n":0})", R"(conversationState {"n":1})",
                              R"(conversationState {"n":2})"}));
    }

    // document.open() erases every listener of the document and the window, the bridge's
    // included: the page's later messages must still arrive.
    void documentOpenKeepsTheBridge_data()
    {
        QTest::addColumn<QString>("rewrite");
        QTest::addColumn<bool>("sameTask");
        QTest::newRow("open, write, close; post later")
            << QStringLiteral("document.open(); document.write('<!doctype html><p>rewritten</p>'); document.close();")
            << false;
        // Here the post follows in the same script, so no event loop turn passes between the loss
        // of the listeners and the post, and a repair that runs later would come too late for it.
        QTest::newRow("post right after open, in the same script")
            << QStringLiteral("document.open(); document.write('<!doctype html><p>rewritten</p>'); document.close();")
            << true;
        QTest::newRow("write on a finished page opens it")
            << QStringLiteral("document.write('<!doctype html><p>written</p>'); document.close();") << false;
    }
    void documentOpenKeepsTheBridge()
    {
        QFETCH(QString, rewrite);
        QFETCH(bool, sameTask);
        QVERIFY(makeView(true));
        m_handler.showingChat = true;
        QVERIFY(load(QStringLiteral("<p>before</p>"), QUrl(QStringLiteral("https://") + prodHost() + "/")));
        resetRecords();
        const QString post
            = QStringLiteral("window.webkit.messageHandlers.torvaneConversationState.postMessage({ n: %1 });");
        // Each script ends with a string, which gives eval() a definite answer to wait for and so
        // makes sure that one step has run before the next begins.
        if (sameTask) {
            eval(rewrite + post.arg(1) + QStringLiteral("'done'"));
        } else {
            eval(rewrite + QStringLiteral("'done'"));
            eval(post.arg(1) + QStringLiteral("'done'"));
        }
        // Sent in a script of its own in every row, to show that the bridge goes on working after
        // the first post. The comparison below also fails if a message was delivered twice by
        // then, as could happen with listeners added twice.
        eval(post.arg(2) + QStringLiteral("'done'"));
        QVERIFY(waitProcessed(2));
        QCOMPARE(m_handler.calls, (QStringList{R"(conversationState {"n":1})", R"(conversationState {"n":2})"}));
        QCOMPARE(takeLog(), QStringList());
    }

    void oversizedAndFlood()
    {
        if (!m_bridge)
            QVERIFY(makeView(true));
        m_handler.showingChat = true;
        QVERIFY(load(QStringLiteral("<p>flood</p>"), QUrl(QStringLiteral("https://") + prodHost() + "/")));
        resetRecords();
        // The first body holds 1,100,000 characters and is over the size limit. The small one
        // behind it must still pass, so an oversized message costs only itself.
        eval(QStringLiteral(
            "window.webkit.messageHandlers.torvaneDesktopAction.postMessage({ blob: 'x'.repeat(1100000) });"
            "window.webkit.messageHandlers.torvaneDesktopAction.postMessage({ small: true });"));
        QVERIFY(waitProcessed(1));
        QCOMPARE(m_handler.calls, QStringList{R"(desktopAction {"small":true})"});
        const QStringList log = takeLog();
        QCOMPARE(log.size(), 1);
        QVERIFY2(log.first().startsWith(QStringLiteral("Dropped oversized bridge message name=torvaneDesktopAction")),
                 qPrintable(log.first()));

        // A page posting in a tight loop: a bounded share gets through, in order, and the
        // window keeps answering meanwhile.
        resetRecords();
        eval(QStringLiteral("for (var i = 0; i < 20000; i++)"
                            " window.webkit.messageHandlers.torvaneConversationState.postMessage({ n: i });"));
        // Answered only once the posting loop has ended, as page scripts run one at a time; it
        // shows that the page and window still respond while the messages drain.
        QVERIFY(eval(QStringLiteral("1 + 1")).toInt() == 2);
        // What the page script holds back is bounded; what the client's queue refuses is logged.
        QVERIFY(spinUntil([&] { return m_processed + droppedByQueue() >= 1024; }, 60000));
        // The wait above ends at 1024 or more; this pause lets any surplus arrive, so that the
        // exact comparison after it means something. Of the 20000 posts, the other 18976 are held
        // back in the page and appear in neither number.
        spinUntil([] { return false; }, 200);
        QCOMPARE(m_processed + droppedByQueue(), 1024);
        // Dropped messages do not raise m_processed, so each processed one must have led to
        // exactly one call.
        QCOMPARE(m_handler.calls.size(), m_processed);
        QCOMPARE(m_handler.calls.first(), QStringLiteral(R"(conversationState {"n":0})"));
        int previous = -1;
        // The numbers must rise strictly but may have gaps: 0, 1, 5 passes, since 2 to 4 may have
        // been dropped, while 0, 5, 1 or a repeated 5 fails.
        for (const QString &call : std::as_const(m_handler.calls)) {
            const auto body = Json::parseObject(call.section(QLatin1Char(' '), 1).toUtf8());
            QVERIFY(body);
            const int n = body->value("n").toInt();
            QVERIFY(n > previous);
            previous = n;
        }
    }

    // How the theme application script picks the theme, run in a real page.
    void themeApplicationScript_data()
    {
        QTest::addColumn<QString>("saved"); // "<none>": nothing stored
        QTest::addColumn<QString>("marked"); // data-torvane-theme already on the document
        QTest::addColumn<TorvaneTheme>("defaultTheme");
        QTest::addColumn<QString>("applied");
        QTest::addColumn<QString>("componentTheme");
        QTest::newRow("empty storage takes the default")
            << "<none>"
            << "" << TorvaneTheme(TorvaneTheme::TeaHouseSand) << "tea-house-sand"
            << "current";
        QTest::newRow("glass default") << "<none>"
                                       << "" << TorvaneTheme(TorvaneTheme::Glass) << "glass"
                                       << "glass";
        QTest::newRow("saved wins") << "cinematic"
                                    << "glass" << TorvaneTheme(TorvaneTheme::Glass) << "cinematic"
                                    << "current";
        // Ids are case-sensitive, so "Glass" is an unknown one. It leads to studio and not to the
        // default, which in this row would be glass: a saved value that is wrong is treated
        // differently from none.
        QTest::newRow("unknown saved is studio") << "Glass"
                                                 << "" << TorvaneTheme(TorvaneTheme::Glass) << "studio"
                                                 << "current";
        // An empty saved string counts as nothing saved, so the mark on the document decides. The
        // order is saved value, then mark, then default.
        QTest::newRow("empty saved uses mark")
            << ""
            << "dovi-monochrome" << TorvaneTheme(TorvaneTheme::Glass) << "dovi-monochrome"
            << "current";
        QTest::newRow("mark over default") << "<none>"
                                           << "glass" << TorvaneTheme(TorvaneTheme::WashiEmber) << "glass"
                                           << "glass";
    }

    void themeApplicationScript()
    {
        QFETCH(QString, saved);
        QFETCH(QString, marked);
        QFETCH(TorvaneTheme, defaultTheme);
        QFETCH(QString, applied);
        QFETCH(QString, componentTheme);
        if (!m_view)
            QVERIFY(makeView(false));
        QVERIFY(load(QStringLiteral("<p>theme</p>"), QUrl(QStringLiteral("https://example.com/"))));
        // The script under test stores the theme it picks, so storage is cleared first, or the row
        // before would supply the saved value. The mark needs no clearing, as each row loads a new
        // document. Strings go through javaScriptLiteral() so that they arrive correctly quoted.
        eval(QStringLiteral("localStorage.clear();")
             + (saved == QLatin1String("<none>")
                    ? QString()
                    : QStringLiteral("localStorage.setItem('torvane-native-theme', %1);").arg(javaScriptLiteral(saved)))
             + (marked.isEmpty() ? QString()
                                 : QStringLiteral("document.documentElement.dataset.torvaneTheme = %1;")
                                       .arg(javaScriptLiteral(marked))));
        eval(ThemeInjection::desktopThemeApplicationScript(defaultTheme));
        // Five results in one string: the theme on the root, the component theme, the theme on the
        // body, the stored value and the inline background variable. A mismatch then shows the
        // whole state at once.
        const QString state
            = eval(
                  QStringLiteral(
                      "[document.documentElement.dataset.torvaneTheme, document.documentElement.dataset.componentTheme,"
                      " document.body.dataset.torvaneTheme, localStorage.getItem('torvane-native-theme'),"
                      " document.documentElement.style.getPropertyValue('--bg')].join('|')"))
                  .toString();
        // The expected colour is taken from the theme's palette, so a palette change needs no edit
        // here. The "applied" column must hold a known theme id, as the result of fromId() is used
        // unchecked.
        const QString bg = TorvaneTheme::fromId(applied)->webPalette().workspace;
        QCOMPARE(state, QStringList({applied, componentTheme, applied, applied, bg}).join('|'));
    }

    // A theme applied while a document has no root element (the main view between two
    // pages) waits for the root instead of throwing, and lands on it.
    void themeAppliedBeforeTheRootExists()
    {
        if (!m_view)
            QVERIFY(makeView(false));
        QVERIFY(load(QStringLiteral("<p>theme</p>"), QUrl(QStringLiteral("https://example.com/"))));
        // Defines the window function that the next step calls. It uses another theme, so that
        // glass on the new root can come only from the later call.
        eval(ThemeInjection::desktopThemeApplicationScript(TorvaneTheme(TorvaneTheme::TeaHouseSand)));
        QCOMPARE(eval(QStringLiteral("(function() { document.documentElement.remove();"
                                     " try { return window.torvaneApplyDesktopTheme('glass'); }"
                                     " catch (e) { return 'threw: ' + e.message; } })()"))
                     .toString(),
                 QStringLiteral("glass"));
        // Returns a string because the new element itself would make a poor script result.
        QCOMPARE(eval(QStringLiteral("(function() { document.appendChild(document.createElement('html'));"
                                     " return 'appended'; })()"))
                     .toString(),
                 QStringLiteral("appended"));
        // The theme reaches the new root some time after it is appended, so the attribute is
        // polled.
        QVERIFY(spinUntil(
            [&] {
                return eval(QStringLiteral("document.documentElement.dataset.torvaneTheme")).toString()
                    == QLatin1String("glass");
            },
            5000));
        QCOMPARE(eval(QStringLiteral("document.documentElement.dataset.componentTheme")).toString(),
                 QStringLiteral("glass"));
    }

    // The injected scripts in a loaded hosted page: variables, sheet, disclaimer, helper.
    void themeLandsInHostedPage()
    {
        QVERIFY(makeView(false, TorvaneTheme(TorvaneTheme::TeaHouseSand)));
        const QUrl base(QStringLiteral("https://") + prodHost() + QStringLiteral("/agent.html"));
        // A small stand of the elements the scripts work on. The composer is added 50 ms later, so
        // the disclaimer has to be placed when its parent turns up and not just once at load time.
        // The listener on the prompt counts input events for the helper check further down.
        const QString hosted
            = QStringLiteral("<div class='app-shell'><aside class='sidebar'>s</aside><main class='chat-pane'>"
                             "<select id='modelSelect'><option>Default</option></select>"
                             "<textarea id='promptInput'></textarea></main></div>"
                             "<script>window.__inputs = 0; document.getElementById('promptInput')"
                             ".addEventListener('input', function() { window.__inputs += 1; });"
                             "setTimeout(function() { var c = document.createElement('div'); c.className = 'composer';"
                             " document.querySelector('.chat-pane').appendChild(c); }, 50);</script>");
        // Start from empty storage for the origin, then load as a user would.
        QVERIFY(load(QStringLiteral("<p>x</p>"), base));
        // Storage belongs to an origin and can be cleared only from a page of it, hence the small
        // page loaded first. That load also ran the theme scripts, so whatever they saved goes as
        // well.
        eval(QStringLiteral("localStorage.clear()"));
        QVERIFY(load(hosted, base));
        QVERIFY(spinUntil(
            [&] { return eval(QStringLiteral("!!document.getElementById('torvane-ai-disclaimer')")).toBool(); },
            10000));

        const QString style
            = QStringLiteral("(function() { var cs = getComputedStyle(document.documentElement);"
                             " return [cs.getPropertyValue('--bg').trim(),"
                             " document.documentElement.style.getPropertyValue('--line-strong').trim(),"
                             " getComputedStyle(document.body).backgroundColor,"
                             " getComputedStyle(document.querySelector('.sidebar')).display,"
                             " document.documentElement.classList.contains('torvane-desktop-minimal'),"
                             " document.body.classList.contains('torvane-desktop-shell'),"
                             " document.querySelectorAll('#torvane-desktop-minimal-theme').length,"
                             " document.querySelectorAll('.torvane-ai-disclaimer').length,"
                             " document.querySelector('.torvane-ai-disclaimer').parentElement.className,"
                             " localStorage.getItem('torvane-native-theme')].join('|'); })()");
        // The background appears twice, as the variable #EADDC7 and as the body's computed colour:
        // EA, DD and C7 are 234, 221 and 199. The sidebar is hidden by the sheet, and the two
        // counts of 1 show that nothing was inserted twice.
        QCOMPARE(eval(style).toString(),
                 QStringLiteral(
                     "#EADDC7|rgba(35,32,27,0.22)|rgb(234, 221, 199)|none|true|true|1|1|composer|tea-house-sand"));

        // The account's theme after the load, through the hook.
        eval(ThemeInjection::applyDesktopThemeScript(TorvaneTheme::Glass));
        QCOMPARE(eval(QStringLiteral("[getComputedStyle(document.documentElement).getPropertyValue('--bg').trim(),"
                                     " getComputedStyle(document.body).backgroundColor,"
                                     " document.documentElement.dataset.componentTheme].join('|')"))
                     .toString(),
                 QStringLiteral("#FFFFFF|rgb(255, 255, 255)|glass"));

        // The select has no such entry, so the helper adds one, bringing the options from one to
        // two, and selects it. It also fills the prompt and must fire exactly one input event, as
        // the page would otherwise not notice the new text.
        eval(QStringLiteral("window.torvaneDesktopUseSubagent('Research Analyst')"));
        QCOMPARE(eval(QStringLiteral("[document.getElementById('modelSelect').options.length,"
                                     " document.getElementById('modelSelect').selectedOptions[0].text,"
                                     " document.getElementById('promptInput').value, window.__inputs].join('|')"))
                     .toString(),
                 QStringLiteral("2|Research Analyst|Act as the Research Analyst subagent. Start by defining your role, "
                                "the inputs you need, the decisions you can make, and what needs owner approval.|1"));

        // A second load of the same origin starts from the saved theme, with one sheet and
        // one disclaimer.
        QVERIFY(load(hosted + QStringLiteral("<div class='composer'></div>"), base));
        // The scripts were installed with tea-house-sand as default, so glass can only come from
        // the value saved by the theme change above.
        QCOMPARE(eval(QStringLiteral("[document.documentElement.dataset.torvaneTheme,"
                                     " document.querySelectorAll('#torvane-desktop-minimal-theme').length,"
                                     " document.querySelectorAll('.torvane-ai-disclaimer').length].join('|')"))
                     .toString(),
                 QStringLiteral("glass|1|1"));
    }

    void chatPageIsLeftAlone()
    {
        QVERIFY(makeView(false, TorvaneTheme(TorvaneTheme::Glass)));
        QVERIFY(load(QStringLiteral("<p>x</p>"), QUrl(QStringLiteral("http://localhost:8787/"))));
        eval(QStringLiteral("localStorage.clear()"));
        // The body class marks the page as the chat page. The composer is there on purpose: a
        // missing disclaimer then cannot be put down to a lack of a place for it.
        QVERIFY(load(QStringLiteral("<script>document.body.classList.add('torvane-native-chat-shell');</script>"
                                    "<div class='composer'></div>"),
                     QUrl(QStringLiteral("http://localhost:8787/"))));
        // The theme attribute is still set on the chat page; the sheet, the disclaimer, the
        // subagent helper and the minimal class are what must be absent.
        QCOMPARE(
            eval(QStringLiteral("[document.documentElement.dataset.torvaneTheme,"
                                " !!document.getElementById('torvane-desktop-minimal-theme'),"
                                " !!document.getElementById('torvane-ai-disclaimer'),"
                                " typeof window.torvaneDesktopUseSubagent,"
                                " document.documentElement.classList.contains('torvane-desktop-minimal')].join('|')"))
                .toString(),
            QStringLiteral("glass|false|false|undefined|false"));
    }
};

// The moc include below is needed because a class with Q_OBJECT is declared in a .cpp file;
// without it the meta-object code for its slots would be missing at link time.
KOV_TEST_MAIN(TestPageBridge)
#include "tst_pagebridge.moc"
