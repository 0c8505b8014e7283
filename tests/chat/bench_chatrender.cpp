#include "chatpagefixture.h"
#include "host/pagebridge.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <QWebEngineScript>

// How the chat page keeps up with long conversations, measured inside the real page shown
// in a window: the page's start with a first thread of 0, 200 and 20,000 messages, threads of
// 200, 2,000 and 20,000 messages opened from the stand-in, an idle
// refresh that brings nothing new, a long answer streamed into each thread, and one reply
// of 5 MB of Markdown. Each prints how soon the newest message is on screen (after the page
// asked the service, and when rendered again from the state it holds), the longest task (long-task entries, over 50 ms) and the frames later than
// 50 ms (gaps between animation frames).
class BenchChatRender : public QObject
{
    Q_OBJECT

private:
    ChatPageFixture f;
    QQuickWindow window;

    // The benchmark waits as an application's event loop does. Qt WebEngine runs the browser
    // side of the page on this thread, one of its tasks per turn of the loop, and QTest's
    // waits sleep 10 ms between turns: a request the page makes of the browser (its first
    // local-storage read, a reply, a frame) would wait 10 ms for every task queued before it.
    static void spin(int ms)
    {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }

    template<typename Predicate> static bool spinUntil(Predicate predicate, int timeoutMs)
    {
        QElapsedTimer elapsed;
        elapsed.start();
        while (!predicate()) {
            if (elapsed.elapsed() > timeoutMs)
                return false;
            spin(5);
        }
        return true;
    }

    QString evaluate(const QString &script, int timeoutMs = 5000)
    {
        auto result = std::make_shared<std::optional<QVariant>>();
        f.model->webView()->runJavaScript(script, [result](const QVariant &value) { *result = value; });
        if (!spinUntil([result] { return result->has_value(); }, timeoutMs))
            return QStringLiteral("<no result>");
        return result->value_or(QVariant()).toString();
    }

    // Loads the chat page afresh and waits until it has loaded the account's state.
    bool showChat()
    {
        evaluate(QStringLiteral("window.previousChatPage = true"));
        f.model->loadDesktopChat();
        return spinUntil(
            [&] {
                return evaluate(QStringLiteral("(!window.previousChatPage && window.torvaneChatPageDebug && "
                                               "window.torvaneChatPageDebug.state().account.user.id) || ''"))
                    == QLatin1String("user-1");
            },
            30000);
    }

    // Markdown of a typical answer, about 300 characters.
    static QString answerText(int i)
    {
        return QStringLiteral(
                   "## Step %1\n\nHere is **bold** and `code` about the plan.\n\n- one point\n- two points\n\n"
                   "```\nlet x = %1;\nconsole.log(x);\n```\n\nA closing paragraph of the answer with a few more words.")
            .arg(i);
    }

    void seedThread(const QString &id, const QJsonArray &messages)
    {
        Standin::AgentRoutes::Thread thread;
        thread.id = id;
        thread.title = id;
        thread.messages = messages;
        thread.updatedAt = QStringLiteral("2026-01-01T00:00:00Z");
        f.service.agent().threads(f.email).append(thread);
    }

    static QJsonObject message(const QString &threadId, int i, const QString &content)
    {
        return QJsonObject{{QStringLiteral("id"), QStringLiteral("m%1").arg(i)},
                           {QStringLiteral("role"), i % 2 ? QStringLiteral("assistant") : QStringLiteral("user")},
                           {QStringLiteral("content"), content},
                           {QStringLiteral("createdAt"), QStringLiteral("2026-01-01T00:00:00Z")},
                           {QStringLiteral("threadId"), threadId}};
    }

    QJsonObject probe()
    {
        // Long-task entries arrive after their task: give them a moment.
        spin(400);
        return QJsonDocument::fromJson(evaluate(QStringLiteral("window.benchProbe.read()")).toUtf8()).object();
    }

    static QByteArray figures(const QJsonObject &p)
    {
        return QStringLiteral("longest task %1 ms (%2 over 50 ms), frames over 50 ms: %3 of %4 (worst gap %5 ms)")
            .arg(p.value(QLatin1String("longest")).toDouble(), 0, 'f', 0)
            .arg(p.value(QLatin1String("longTasks")).toInt())
            .arg(p.value(QLatin1String("lateFrames")).toInt())
            .arg(p.value(QLatin1String("frames")).toInt())
            .arg(p.value(QLatin1String("worstFrame")).toDouble(), 0, 'f', 0)
            .toUtf8();
    }

    // Opens the thread through the page's hook and waits until its newest message is on
    // screen; answers the milliseconds from the reply's arrival to that frame.
    double openThread(const QString &threadId, const QString &newestId, bool resetProbe = true)
    {
        evaluate(
            QStringLiteral("(function(){ if (%3) { window.benchProbe.reset(); } performance.clearResourceTimings();"
                           " window.benchOpen = {shown: 0, start: performance.now()};"
                           " var seen = new MutationObserver(function () {"
                           "   if (!document.querySelector('[data-message-id=\"%2\"]')) { return; }"
                           "   seen.disconnect();"
                           "   requestAnimationFrame(function () { window.benchOpen.shown = performance.now(); }); });"
                           " seen.observe(document.getElementById('messageList'), {childList: true, subtree: true});"
                           " window.torvaneDesktopOpenThread(%1); return 'ok'; })()")
                .arg(javaScriptLiteral(threadId), newestId,
                     resetProbe ? QStringLiteral("true") : QStringLiteral("false")));
        if (!spinUntil(
                [&] { return evaluate(QStringLiteral("String(window.benchOpen.shown > 0)")) == QLatin1String("true"); },
                180000))
            return -1;
        return evaluate(QStringLiteral("String(window.benchOpen.shown - window.benchOpen.start)")).toDouble();
    }

    // Renders the shown thread's state again from scratch (as after another thread) and
    // answers the milliseconds of that script and until the next frame, "script / frame".
    QString renderAgain()
    {
        evaluate(QStringLiteral("window.benchCopy = JSON.parse(JSON.stringify(window.torvaneChatPageDebug.state()));"
                                " window.benchRender = null; 'ok'"));
        // The copy is no task of the page's own: its long-task entry comes and goes first.
        spin(400);
        evaluate(QStringLiteral("window.benchProbe.reset(); 'ok'"));
        evaluate(QStringLiteral(
            "(function(){ var t = performance.now(); window.torvaneChatPageDebug.setState(window.benchCopy);"
            " var script = performance.now() - t; requestAnimationFrame(function () {"
            " window.benchRender = script.toFixed(1) + ' ms of script, on screen after '"
            " + (performance.now() - t).toFixed(1) + ' ms'; }); return 'ok'; })()"));
        if (!spinUntil(
                [&] { return evaluate(QStringLiteral("String(!!window.benchRender)")) == QLatin1String("true"); },
                180000))
            return QStringLiteral("never on screen");
        return evaluate(QStringLiteral("window.benchRender"));
    }

    // Exists before the page's first script: long tasks from the navigation on, frames, and
    // when the page showed the account's state.
    static QString startProbe()
    {
        return QStringLiteral(
            "(function () {"
            " var p = {longest: 0, longTasks: 0, tasks: [], frames: 0, lateFrames: 0, worstFrame: 0, last: 0, ready: "
            "0};"
            " try { new PerformanceObserver(function (list) { list.getEntries().forEach(function (e) {"
            "   p.longTasks += 1; p.longest = Math.max(p.longest, e.duration);"
            "   p.tasks.push(e.startTime.toFixed(0) + '+' + e.duration.toFixed(0)); }); })"
            "   .observe({type: 'longtask', buffered: true}); } catch (error) { p.error = String(error); }"
            " function ready() { var d = window.torvaneChatPageDebug; var s = d && d.state();"
            "   return !!(s && s.account && s.account.user && s.account.user.id); }"
            " function frame(t) { if (p.last) { var gap = t - p.last; p.frames += 1; if (gap > 50) { p.lateFrames += "
            "1; }"
            "   p.worstFrame = Math.max(p.worstFrame, gap); } p.last = t;"
            "   if (!p.ready && ready()) { p.ready = t; } requestAnimationFrame(frame); }"
            " requestAnimationFrame(frame);"
            " p.read = function () { var n = performance.getEntriesByType('navigation')[0] || {};"
            "   var paint = performance.getEntriesByType('paint').filter(function (e) { return e.name === "
            "'first-contentful-paint'; })[0];"
            "   return JSON.stringify({longest: p.longest, longTasks: p.longTasks, tasks: p.tasks.join(' '), frames: "
            "p.frames,"
            "     lateFrames: p.lateFrames, worstFrame: p.worstFrame, ready: p.ready, error: p.error || '',"
            "     interactive: n.domInteractive || 0, paint: paint ? paint.startTime : 0}); };"
            " window.benchStart = p; })();");
    }

    // The frame and long-task probe, and the streamer: each page the benchmark shows needs them.
    void installProbes()
    {
        evaluate(QStringLiteral(
            "window.benchProbe = (function () {"
            " var p = {};"
            " p.reset = function () { p.longest = 0; p.longTasks = 0; p.frames = 0; p.lateFrames = 0; p.worstFrame = "
            "0; p.last = 0; };"
            " p.reset();"
            " new PerformanceObserver(function (list) { list.getEntries().forEach(function (e) {"
            "   p.longTasks += 1; p.longest = Math.max(p.longest, e.duration); }); }).observe({entryTypes: "
            "['longtask']});"
            " function frame(t) { if (p.last) { var gap = t - p.last; p.frames += 1; if (gap > 50) { p.lateFrames += "
            "1; }"
            "   p.worstFrame = Math.max(p.worstFrame, gap); } p.last = t; requestAnimationFrame(frame); }"
            " requestAnimationFrame(frame);"
            " p.read = function () { return JSON.stringify({longest: p.longest, longTasks: p.longTasks, frames: "
            "p.frames,"
            "   lateFrames: p.lateFrames, worstFrame: p.worstFrame}); };"
            " return p; })(); 'ok'"));
        // A streamed answer as the run follower applies it: the progress message replaced by
        // a longer one, then a render.
        evaluate(QStringLiteral(
            "window.benchStream = function (answer, chunk, interval) {"
            " var debug = window.torvaneChatPageDebug; var s = debug.state(); var threadId = s.activeThreadId;"
            " s.messages.push({id: 'bench-question-' + Date.now(), role: 'user', content: 'Stream a long answer', "
            "threadId: threadId});"
            " window.benchStreamed = {done: false, spent: 0, updates: 0};"
            " var at = 0;"
            " function step() { at = Math.min(at + chunk, answer.length); var t = performance.now();"
            "   var state = debug.state();"
            "   state.messages = state.messages.filter(function (m) { return !m.pending && "
            "String(m.id).indexOf('progress-') !== 0; });"
            "   state.messages.push({id: 'progress-bench', role: 'assistant', content: answer.slice(0, at), threadId: "
            "threadId,"
            "     createdAt: new Date().toISOString()});"
            "   debug.render();"
            "   window.benchStreamed.spent += performance.now() - t; window.benchStreamed.updates += 1;"
            "   if (at < answer.length) { setTimeout(step, interval); } else { window.benchStreamed.done = true; } }"
            " step(); return 'ok'; }; 'ok'"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(f.start(this));
        window.resize(1366, 768);
        QQuickItem *view = f.model->mainWebViewItem(nullptr);
        QVERIFY(view);
        view->setParentItem(window.contentItem());
        view->setSize(QSizeF(1366, 768));
        view->setVisible(true);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Before the first page, whose start is the process's first (storage, fonts, code).
        QWebEngineScript probe;
        probe.setName(QStringLiteral("bench-start-probe"));
        probe.setSourceCode(startProbe());
        probe.setWorldId(QWebEngineScript::MainWorld);
        probe.setInjectionPoint(QWebEngineScript::DocumentCreation);
        probe.setRunsOnSubFrames(false);
        QVERIFY(PageBridge::insertUserScript(view, probe));
    }

    // The page's own start, measured from its navigation by a probe that exists before the
    // page's first script, until the first thread a person opens is on screen: the longest
    // task over that whole time and when the page reached each step. (The stand-in's first
    // state has no messages, as for a person without a recent thread.)
    void pageStart_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("the process's first page, first thread of 200 messages") << 200;
        QTest::newRow("a later page, first thread of 200 messages") << 200;
        QTest::newRow("a later page, first thread of 20,000 messages") << 20000;
    }

    void pageStart()
    {
        QFETCH(int, count);
        static int row = 0;
        const QString threadId = QStringLiteral("bench-start-%1").arg(++row);
        QJsonArray messages;
        for (int i = 0; i < count; ++i)
            messages.append(message(
                threadId, i, i % 2 ? answerText(i) : QStringLiteral("Question number %1 about the plan?").arg(i)));
        seedThread(threadId, messages);

        QVERIFY(showChat());
        installProbes();
        QVERIFY(spinUntil(
            [&] { return evaluate(QStringLiteral("String(window.benchStart.ready > 0)")) == QLatin1String("true"); },
            30000));
        const double asked = evaluate(QStringLiteral("String(performance.now())")).toDouble();
        const double shown = openThread(threadId, QStringLiteral("m%1").arg(count - 1), false);
        QVERIFY2(shown >= 0, "the newest message never showed");
        spin(1500);
        const QJsonObject p
            = QJsonDocument::fromJson(evaluate(QStringLiteral("window.benchStart.read()")).toUtf8()).object();
        QString tasks = p.value(QLatin1String("tasks")).toString();
        if (!tasks.isEmpty())
            tasks = QStringLiteral(" (long tasks at ms+duration: %1)").arg(tasks);
        if (!p.value(QLatin1String("error")).toString().isEmpty())
            tasks += QStringLiteral(" (no long-task observer: %1)").arg(p.value(QLatin1String("error")).toString());
        qInfo("page start, %s: script run by %.0f ms, first paint at %.0f ms, account state shown at %.0f ms; thread "
              "asked at "
              "%.0f ms, newest on screen %.0f ms later; from the navigation on: %s%s",
              QTest::currentDataTag(), p.value(QLatin1String("interactive")).toDouble(),
              p.value(QLatin1String("paint")).toDouble(), p.value(QLatin1String("ready")).toDouble(), asked, shown,
              figures(p).constData(), qPrintable(tasks));

        // The cases that follow start from a fresh page, as they did before this one.
        QVERIFY(showChat());
        installProbes();
    }

    void cleanupTestCase()
    {
        if (QQuickItem *view = f.model->mainWebViewItem(nullptr))
            view->setParentItem(nullptr);
        f.stop();
    }

    void longConversation_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("200 messages") << 200;
        QTest::newRow("2,000 messages") << 2000;
        QTest::newRow("20,000 messages") << 20000;
    }

    void longConversation()
    {
        QFETCH(int, count);
        const QString threadId = QStringLiteral("bench-%1").arg(count);
        QJsonArray messages;
        for (int i = 0; i < count; ++i)
            messages.append(message(
                threadId, i, i % 2 ? answerText(i) : QStringLiteral("Question number %1 about the plan?").arg(i)));
        seedThread(threadId, messages);

        const double shown = openThread(threadId, QStringLiteral("m%1").arg(count - 1));
        QVERIFY2(shown >= 0, "the newest message never showed");
        // Let the older messages near the view build.
        spin(1500);
        qInfo("%d messages, opened: newest on screen %.0f ms after the page asked (with the service's reply); %s",
              count, shown, figures(probe()).constData());
        const QString again = renderAgain();
        spin(1500);
        qInfo("%d messages, rendered from its state: %s; %s", count, qPrintable(again), figures(probe()).constData());

        // The periodic refresh when nothing changed: no element of the thread is touched.
        evaluate(QStringLiteral(
            "(function(){ window.benchProbe.reset(); performance.clearResourceTimings(); window.benchMutations = 0;"
            " window.benchObserver = new MutationObserver(function (records) { window.benchMutations += "
            "records.length; });"
            " window.benchObserver.observe(document.getElementById('messageList'), {childList: true, subtree: true,"
            "   characterData: true, attributes: true});"
            " window.torvaneDesktopRefreshConversationHistory(); return 'ok'; })()"));
        QVERIFY(spinUntil(
            [&] {
                return evaluate(QStringLiteral("String(performance.getEntriesByType('resource').some(function (e) {"
                                               " return e.name.indexOf('/api/agent/state') !== -1; }))"))
                    == QLatin1String("true");
            },
            120000));
        spin(300);
        const QString mutations
            = evaluate(QStringLiteral("window.benchObserver.disconnect(), String(window.benchMutations)"));
        qInfo("%d messages, idle refresh: %s changes to the thread's elements; %s", count, qPrintable(mutations),
              figures(probe()).constData());

        // A long answer (about 12,000 characters) streamed in steps of 100 every 40 ms.
        evaluate(QStringLiteral("window.benchProbe.reset(); 'ok'"));
        QString answer;
        for (int i = 0; answer.size() < 12000; ++i)
            answer += answerText(i) + QStringLiteral("\n\n");
        evaluate(QStringLiteral("window.benchStream(%1, 100, 40)").arg(javaScriptLiteral(answer)));
        QVERIFY(spinUntil(
            [&] { return evaluate(QStringLiteral("String(window.benchStreamed.done)")) == QLatin1String("true"); },
            600000));
        const QJsonObject streamed
            = QJsonDocument::fromJson(evaluate(QStringLiteral("JSON.stringify(window.benchStreamed)")).toUtf8())
                  .object();
        qInfo("%d messages, long answer streamed: %d updates, %.1f ms of rendering each; %s", count,
              streamed.value(QLatin1String("updates")).toInt(),
              streamed.value(QLatin1String("spent")).toDouble()
                  / std::max(1, streamed.value(QLatin1String("updates")).toInt()),
              figures(probe()).constData());
    }

    void hugeReply()
    {
        const QString threadId = QStringLiteral("bench-huge");
        QString markdown;
        for (int i = 0; markdown.size() < 5 * 1024 * 1024; ++i)
            markdown += answerText(i) + QStringLiteral("\n\n");
        seedThread(threadId,
                   {message(threadId, 0, QStringLiteral("Write everything.")), message(threadId, 1, markdown)});
        const double shown = openThread(threadId, QStringLiteral("m1"));
        QVERIFY2(shown >= 0, "the reply never showed");
        spin(1500);
        qInfo("5 MB reply: on screen %.0f ms after the page asked (with the service's reply); %s", shown,
              figures(probe()).constData());
        const QString again = renderAgain();
        spin(1500);
        qInfo("5 MB reply, rendered from its state: %s; %s", qPrintable(again), figures(probe()).constData());
    }
};

KOV_TEST_MAIN(BenchChatRender)
#include "bench_chatrender.moc"
