/*
 * Checks dictation in the chat page from both ends: a click on the microphone button has to reach
 * the recogniser double, and what the double says has to come back as editor text, button label
 * and status line. The engine starts once, while init() reloads the page before each test, then
 * plants a draft and an observer whose log statuses() reads back. Page and model answer
 * asynchronously, so the tests poll for one awaited change and then check the rest directly.
 */
#include "chat/chatpagefixture.h"
#include "support/fakespeech.h"

#include "host/torvaneroute.h"

#include <QJsonArray>
#include <QJsonDocument>

// The built-in chat page on the agent route, in the real web engine against the stand-in,
// dictating through the page bridge with the recogniser double as the engine: the
// composer's microphone button reaches dictation, and the page shows what comes back.
class TestChatDictation : public QObject
{
    Q_OBJECT

private:
    ChatPageFixture f;
    ScriptedSpeechRecognizer m_recognizer;

    QString editor() { return f.evaluate(QStringLiteral("document.getElementById('promptInput').textContent")); }
    QString micLabel()
    {
        return f.evaluate(QStringLiteral("document.getElementById('micButton').getAttribute('aria-label')"));
    }
    bool micShowsRecording()
    {
        // String() turns the boolean into text, which the comparison with "true" relies on.
        return f.evaluate(
                   QStringLiteral("String(document.getElementById('micButton').classList.contains('recording'))"))
            == QLatin1String("true");
    }
    void pressMic() { f.evaluate(QStringLiteral("document.getElementById('micButton').click(); 'pressed'")); }

    // Every text the status line showed since the page loaded, in order; the page clears
    // some after a moment, so they are caught as they are written, not polled. The same
    // text written twice in a row is one change of the line.
    QStringList statuses()
    {
        QStringList texts;
        // The list crosses from page to test as one JSON string; "|| []" gives an empty list while
        // no observer has been set up.
        const QJsonArray list
            = QJsonDocument::fromJson(f.evaluate(QStringLiteral("JSON.stringify(window.statusTexts || [])")).toUtf8())
                  .array();
        for (const QJsonValue &value : list)
            texts << value.toString();
        return texts;
    }

private Q_SLOTS:
    void initTestCase()
    {
        f.speechRecognizer = &m_recognizer;
        QVERIFY(f.start(this));
    }
    // f was given a pointer to m_recognizer, which is declared after it and so destroyed first.
    // Stopping here happens while both are alive.
    void cleanupTestCase() { f.stop(); }

    void init()
    {
        m_recognizer.calls.clear();
        // Marks the page left from before. A newly loaded page has a fresh window without the
        // mark, so the wait below cannot be met by the old one.
        f.evaluate(QStringLiteral("window.previousChatPage = true"));
        f.model->load(TorvaneRoute::agent());
        QVERIFY(QTest::qWaitFor(
            [&] {
                return f.evaluate(QStringLiteral("(!window.previousChatPage && window.torvaneChatPageDebug && "
                                                 "window.torvaneChatPageDebug.state().account.user.id) || ''"))
                    == QLatin1String("user-1");
            },
            30000));
        QCOMPARE(f.model->activeRoute().kind(), TorvaneRoute::Agent);
        // Goes in after the load, so texts shown while loading are not logged; "if (t)" skips the
        // empty text of a cleared line. The draft has spaces on both sides to show that dictation
        // trims them.
        f.evaluate(QStringLiteral(
            "window.statusTexts = [];"
            "new MutationObserver(function (records) {"
            "  records.forEach(function (r) {"
            "    var texts = r.type === 'characterData' ? [r.target.data]"
            "                : Array.from(r.addedNodes, function (n) { return n.textContent; });"
            "    texts.forEach(function (t) { if (t) { window.statusTexts.push(t); } }); });"
            "}).observe(document.getElementById('statusText'), {childList: true, characterData: true, subtree: true});"
            "var e = document.getElementById('promptInput'); e.focus(); e.textContent = '  Dear team '; 'ready'"));
        QCOMPARE(micLabel(), QStringLiteral("Dictate"));
    }

    void partialTextFollowsTheDraftAndTheFinalStops()
    {
        pressMic();
        QTRY_COMPARE_WITH_TIMEOUT(m_recognizer.calls, QStringList{QStringLiteral("start")}, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(micLabel(), QStringLiteral("Stop dictation"), 10000);
        QVERIFY(micShowsRecording());
        QVERIFY(f.model->isDictating());

        m_recognizer.hear(QStringLiteral("open my"));
        QTRY_COMPARE_WITH_TIMEOUT(editor(), QStringLiteral("Dear team open my"), 10000);
        m_recognizer.finish(QStringLiteral("open my inbox"));
        // The final ends the session without a second press. "Dictation stopped." is the last text
        // expected, so the checks after it do not poll.
        QTRY_COMPARE_WITH_TIMEOUT(statuses(), (QStringList{"Listening...", "Dictation added.", "Dictation stopped."}),
                                  10000);
        QCOMPARE(editor(), QStringLiteral("Dear team open my inbox"));
        QCOMPARE(micLabel(), QStringLiteral("Dictate"));
        QVERIFY(!micShowsRecording());
        QVERIFY(!f.model->isDictating());
    }

    void aSecondPressStops()
    {
        pressMic();
        QTRY_VERIFY_WITH_TIMEOUT(f.model->isDictating(), 10000);
        m_recognizer.hear(QStringLiteral("call"));
        QTRY_COMPARE_WITH_TIMEOUT(editor(), QStringLiteral("Dear team call"), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(micLabel(), QStringLiteral("Stop dictation"), 10000);
        pressMic();
        QTRY_COMPARE_WITH_TIMEOUT(micLabel(), QStringLiteral("Dictate"), 10000);
        QVERIFY(!f.model->isDictating());
        // A press ends the session with cancel, not with the stop that follows a final result.
        QCOMPARE(m_recognizer.calls, (QStringList{"start", "cancel"}));
        QCOMPARE(statuses(), (QStringList{"Listening...", "Dictation stopped."}));
        // What the recogniser still says after the stop reaches nobody.
        m_recognizer.finish(QStringLiteral("call david"));
        QTest::qWait(300);
        QCOMPARE(editor(), QStringLiteral("Dear team call"));
    }

    void noMicrophoneIsSaidPlainly()
    {
        // Sets the answer to the next start. Its own text, "none.", does not appear in what the
        // page shows.
        m_recognizer.nextStartError = SpeechStartError{SpeechStartError::Kind::noInput, QStringLiteral("none.")};
        pressMic();
        // A failed start gives this one text and no "Dictation stopped.", because no session had
        // begun.
        QTRY_COMPARE_WITH_TIMEOUT(statuses(), QStringList{QStringLiteral("No microphone input was found.")}, 10000);
        QCOMPARE(f.text(QStringLiteral("statusText")), QStringLiteral("No microphone input was found."));
        QCOMPARE(micLabel(), QStringLiteral("Dictate"));
        QVERIFY(!f.model->isDictating());
        // The draft stays as it was.
        QCOMPARE(editor(), QStringLiteral("  Dear team "));
    }
};

KOV_TEST_MAIN(TestChatDictation)
#include "tst_chatdictation.moc"
