#include "chatpagefixture.h"

// How long the chat page takes to render a thread of 200 messages from scratch (the
// reconciling renderer building every entry and its Markdown), in the real web engine.
class BenchChatRender : public QObject
{
    Q_OBJECT

private:
    ChatPageFixture f;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(f.start(this));
        QVERIFY(f.showChat());
        f.evaluate(QStringLiteral(
            "window.benchState = (function(){ var s = JSON.parse(JSON.stringify(window.torvaneChatPageDebug.state()));"
            " s.messages = []; for (var i = 0; i < 200; i++) { s.messages.push({id: 'm' + i, role: i % 2 ? 'assistant' : 'user',"
            " createdAt: '2026-01-01T00:00:00Z', threadId: s.activeThreadId, content: i % 2 ?"
            " '## Step ' + i + '\\n\\nHere is **bold** and `code`.\\n\\n- one\\n- two\\n\\n```\\nlet x = ' + i + ';\\n```' :"
            " 'Question number ' + i + ' about the plan?' }); } return s; })(); 'ok'"));
    }
    void cleanupTestCase() { f.stop(); }

    void renderTwoHundredMessages()
    {
        double pageMs = 0;
        QBENCHMARK {
            pageMs = f.evaluate(QStringLiteral("(function(){ var t = performance.now();"
                                               " window.torvaneChatPageDebug.setState(window.benchState);"
                                               " document.body.offsetHeight; return String(performance.now() - t); })()"),
                                30000)
                         .toDouble();
        }
        QCOMPARE(f.evaluate(QStringLiteral("String(document.querySelectorAll('#messageList article').length)")),
                 QStringLiteral("200"));
        qInfo("page-side render of 200 messages: %.1f ms", pageMs);
    }

    void rerenderWithOneChangedMessage()
    {
        f.evaluate(QStringLiteral("window.torvaneChatPageDebug.setState(window.benchState); 'ok'"));
        QBENCHMARK {
            f.evaluate(QStringLiteral("(function(){ var s = window.torvaneChatPageDebug.state();"
                                      " s.messages[199].content += ' more'; window.torvaneChatPageDebug.render();"
                                      " document.body.offsetHeight; return 'ok'; })()"));
        }
    }
};

KOV_TEST_MAIN(BenchChatRender)
#include "bench_chatrender.moc"
