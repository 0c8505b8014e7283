#include "chatpagefixture.h"

#include <QJsonDocument>
#include <QQuickItem>
#include <QQuickWindow>

// How the chat page keeps up with long conversations, measured inside the real page shown
// in a window: threads of 200, 2,000 and 20,000 messages opened from the stand-in, an idle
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

    // Markdown of a typical answer, about 300 characters.
    static QString answerText(int i)
    {
        return QStringLiteral("## Step %1\n\nHere is **bold** and `code` about the plan.\n\n- one point\n- two points\n\n"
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
        QTest::qWait(400);
        return QJsonDocument::fromJson(f.evaluate(QStringLiteral("window.benchProbe.read()")).toUtf8()).object();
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
    double openThread(const QString &threadId, const QString &newestId)
    {
        f.evaluate(QStringLiteral(
                       "(function(){ window.benchProbe.reset(); performance.clearResourceTimings();"
                       " window.benchOpen = {shown: 0, start: performance.now()};"
                       " var seen = new MutationObserver(function () {"
                       "   if (!document.querySelector('[data-message-id=\"%2\"]')) { return; }"
                       "   seen.disconnect();"
                       "   requestAnimationFrame(function () { window.benchOpen.shown = performance.now(); }); });"
                       " seen.observe(document.getElementById('messageList'), {childList: true, subtree: true});"
                       " window.torvaneDesktopOpenThread(%1); return 'ok'; })()")
                       .arg(javaScriptLiteral(threadId), newestId));
        if (!QTest::qWaitFor([&] { return f.evaluate(QStringLiteral("String(window.benchOpen.shown > 0)")) == QLatin1String("true"); },
                             180000))
            return -1;
        return f.evaluate(QStringLiteral("String(window.benchOpen.shown - window.benchOpen.start)")).toDouble();
    }

    // Renders the shown thread's state again from scratch (as after another thread) and
    // answers the milliseconds of that script and until the next frame, "script / frame".
    QString renderAgain()
    {
        f.evaluate(QStringLiteral("window.benchCopy = JSON.parse(JSON.stringify(window.torvaneChatPageDebug.state()));"
                                  " window.benchRender = null; 'ok'"));
        // The copy is no task of the page's own: its long-task entry comes and goes first.
        QTest::qWait(400);
        f.evaluate(QStringLiteral("window.benchProbe.reset(); 'ok'"));
        f.evaluate(QStringLiteral("(function(){ var t = performance.now(); window.torvaneChatPageDebug.setState(window.benchCopy);"
                                  " var script = performance.now() - t; requestAnimationFrame(function () {"
                                  " window.benchRender = script.toFixed(1) + ' ms of script, on screen after '"
                                  " + (performance.now() - t).toFixed(1) + ' ms'; }); return 'ok'; })()"));
        QTest::qWaitFor([&] { return f.evaluate(QStringLiteral("String(!!window.benchRender)")) == QLatin1String("true"); }, 180000);
        return f.evaluate(QStringLiteral("window.benchRender"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(f.start(this));
        QVERIFY(f.showChat());
        window.resize(1366, 768);
        QQuickItem *view = f.model->mainWebViewItem(nullptr);
        QVERIFY(view);
        view->setParentItem(window.contentItem());
        view->setSize(QSizeF(1366, 768));
        view->setVisible(true);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE_WITH_TIMEOUT(f.evaluate(QStringLiteral("document.visibilityState")), QStringLiteral("visible"), 10000);
        f.evaluate(QStringLiteral(
            "window.benchProbe = (function () {"
            " var p = {};"
            " p.reset = function () { p.longest = 0; p.longTasks = 0; p.frames = 0; p.lateFrames = 0; p.worstFrame = 0; p.last = 0; };"
            " p.reset();"
            " new PerformanceObserver(function (list) { list.getEntries().forEach(function (e) {"
            "   p.longTasks += 1; p.longest = Math.max(p.longest, e.duration); }); }).observe({entryTypes: ['longtask']});"
            " function frame(t) { if (p.last) { var gap = t - p.last; p.frames += 1; if (gap > 50) { p.lateFrames += 1; }"
            "   p.worstFrame = Math.max(p.worstFrame, gap); } p.last = t; requestAnimationFrame(frame); }"
            " requestAnimationFrame(frame);"
            " p.read = function () { return JSON.stringify({longest: p.longest, longTasks: p.longTasks, frames: p.frames,"
            "   lateFrames: p.lateFrames, worstFrame: p.worstFrame}); };"
            " return p; })(); 'ok'"));
        // A streamed answer as the run follower applies it: the progress message replaced by
        // a longer one, then a render.
        f.evaluate(QStringLiteral(
            "window.benchStream = function (answer, chunk, interval) {"
            " var debug = window.torvaneChatPageDebug; var s = debug.state(); var threadId = s.activeThreadId;"
            " s.messages.push({id: 'bench-question-' + Date.now(), role: 'user', content: 'Stream a long answer', threadId: threadId});"
            " window.benchStreamed = {done: false, spent: 0, updates: 0};"
            " var at = 0;"
            " function step() { at = Math.min(at + chunk, answer.length); var t = performance.now();"
            "   var state = debug.state();"
            "   state.messages = state.messages.filter(function (m) { return !m.pending && String(m.id).indexOf('progress-') !== 0; });"
            "   state.messages.push({id: 'progress-bench', role: 'assistant', content: answer.slice(0, at), threadId: threadId,"
            "     createdAt: new Date().toISOString()});"
            "   debug.render();"
            "   window.benchStreamed.spent += performance.now() - t; window.benchStreamed.updates += 1;"
            "   if (at < answer.length) { setTimeout(step, interval); } else { window.benchStreamed.done = true; } }"
            " step(); return 'ok'; }; 'ok'"));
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
            messages.append(message(threadId, i, i % 2 ? answerText(i) : QStringLiteral("Question number %1 about the plan?").arg(i)));
        seedThread(threadId, messages);

        const double shown = openThread(threadId, QStringLiteral("m%1").arg(count - 1));
        QVERIFY2(shown >= 0, "the newest message never showed");
        // Let the older messages near the view build.
        QTest::qWait(1500);
        qInfo("%d messages, opened: newest on screen %.0f ms after the page asked (with the service's reply); %s", count, shown,
              figures(probe()).constData());
        const QString again = renderAgain();
        QTest::qWait(1500);
        qInfo("%d messages, rendered from its state: %s; %s", count, qPrintable(again), figures(probe()).constData());

        // The periodic refresh when nothing changed: no element of the thread is touched.
        f.evaluate(QStringLiteral(
            "(function(){ window.benchProbe.reset(); performance.clearResourceTimings(); window.benchMutations = 0;"
            " window.benchObserver = new MutationObserver(function (records) { window.benchMutations += records.length; });"
            " window.benchObserver.observe(document.getElementById('messageList'), {childList: true, subtree: true,"
            "   characterData: true, attributes: true});"
            " window.torvaneDesktopRefreshConversationHistory(); return 'ok'; })()"));
        QTRY_VERIFY_WITH_TIMEOUT(f.evaluate(QStringLiteral("String(performance.getEntriesByType('resource').some(function (e) {"
                                                           " return e.name.indexOf('/api/agent/state') !== -1; }))"))
                                     == QLatin1String("true"),
                                 120000);
        QTest::qWait(300);
        const QString mutations = f.evaluate(QStringLiteral("window.benchObserver.disconnect(), String(window.benchMutations)"));
        qInfo("%d messages, idle refresh: %s changes to the thread's elements; %s", count, qPrintable(mutations),
              figures(probe()).constData());

        // A long answer (about 12,000 characters) streamed in steps of 100 every 40 ms.
        f.evaluate(QStringLiteral("window.benchProbe.reset(); 'ok'"));
        QString answer;
        for (int i = 0; answer.size() < 12000; ++i)
            answer += answerText(i) + QStringLiteral("\n\n");
        f.evaluate(QStringLiteral("window.benchStream(%1, 100, 40)").arg(javaScriptLiteral(answer)));
        QTRY_VERIFY_WITH_TIMEOUT(f.evaluate(QStringLiteral("String(window.benchStreamed.done)")) == QLatin1String("true"), 600000);
        const QJsonObject streamed = QJsonDocument::fromJson(
                                         f.evaluate(QStringLiteral("JSON.stringify(window.benchStreamed)")).toUtf8())
                                         .object();
        qInfo("%d messages, long answer streamed: %d updates, %.1f ms of rendering each; %s", count,
              streamed.value(QLatin1String("updates")).toInt(),
              streamed.value(QLatin1String("spent")).toDouble() / std::max(1, streamed.value(QLatin1String("updates")).toInt()),
              figures(probe()).constData());
    }

    void hugeReply()
    {
        const QString threadId = QStringLiteral("bench-huge");
        QString markdown;
        for (int i = 0; markdown.size() < 5 * 1024 * 1024; ++i)
            markdown += answerText(i) + QStringLiteral("\n\n");
        seedThread(threadId, {message(threadId, 0, QStringLiteral("Write everything.")), message(threadId, 1, markdown)});
        const double shown = openThread(threadId, QStringLiteral("m1"));
        QVERIFY2(shown >= 0, "the reply never showed");
        QTest::qWait(1500);
        qInfo("5 MB reply: on screen %.0f ms after the page asked (with the service's reply); %s", shown, figures(probe()).constData());
        const QString again = renderAgain();
        QTest::qWait(1500);
        qInfo("5 MB reply, rendered from its state: %s; %s", qPrintable(again), figures(probe()).constData());
    }
};

KOV_TEST_MAIN(BenchChatRender)
#include "bench_chatrender.moc"
