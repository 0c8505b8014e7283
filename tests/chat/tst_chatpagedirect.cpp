#include "chatpagetest.h"

// The direct OpenAI answer with the saved key, and its late, locked and refused cases.
class TestChatPageDirect : public ChatPageTest
{
    Q_OBJECT

private Q_SLOTS:
    void directOpenAIAnswersWithTheSavedKey()
    {
        // The result is dereferenced without a check, so the account id has to be one for which
        // the rule yields a settings key.
        const QString hint = *OpenAIRules::keyHintSettingsKey(QStringLiteral("user-1"));
        f.settings->setValue(hint, true);
        f.keys.key = QStringLiteral("sk-stand-in");
        // The service must expect the same key the client holds; refusedKeyDeclinesToTheService
        // makes the two differ and gets the hosted answer.
        f.service.agent().openAIKey = QStringLiteral("sk-stand-in");
        const int hosted = count("POST", QStringLiteral("/api/agent/message"));
        f.send(QStringLiteral("Hello directly"));
        QVERIFY(answered(QStringLiteral("Stand-in OpenAI answer: Hello directly")));
        // The answer text shows where the turn went; the unchanged count shows that it was not
        // sent to the hosted agent as well.
        QCOMPARE(count("POST", QStringLiteral("/api/agent/message")), hosted);
        QVERIFY(f.text(QStringLiteral("runtimeMode")).startsWith(QStringLiteral("Local OpenAI \u00b7 gpt-5.6-sol")));
        // The turn's activity ends where the answer came from, not at its first step.
        const QString activity
            = f.evaluate(QStringLiteral("Array.from(document.querySelectorAll('.response-activity li')).map(function "
                                        "(n) { return n.innerText; }).join('|')"));
        // The steps are joined with "|", so endsWith looks at the last one. The joined text is
        // printed on failure to show which steps there were.
        QVERIFY2(activity.endsWith(QStringLiteral("Response ready")), qPrintable(activity));
        QVERIFY2(activity.contains(QStringLiteral("Answering with local OpenAI")), qPrintable(activity));
        f.settings->remove(hint);
    }

    void aLateDirectAnswerOfAnAbandonedTurnLandsNowhere_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("late");
        QTest::newRow("answer") << 200 << QStringLiteral("Late direct answer");
        // These are the page's own words for a failed direct answer, not the "Overloaded." of the
        // reply body, since the page's words are what would appear in the list.
        QTest::newRow("error") << 500 << QStringLiteral("Local OpenAI could not answer");
    }

    void aLateDirectAnswerOfAnAbandonedTurnLandsNowhere()
    {
        QFETCH(int, status);
        QFETCH(QString, late);
        const QString hint = *OpenAIRules::keyHintSettingsKey(QStringLiteral("user-1"));
        f.settings->setValue(hint, true);
        f.keys.key = QStringLiteral("sk-stand-in");
        f.service.agent().openAIKey = QStringLiteral("sk-stand-in");
        // The body has to fit the status: an output message for 200, an error object for 500.
        const QByteArray body = status == 200
            ? QByteArray(R"({"id":"r","model":"m","output":[{"type":"message","role":"assistant",)"
                         R"("content":[{"type":"output_text","text":"Late direct answer"}]}]})")
            : QByteArray(R"({"error":{"message":"Overloaded.","type":"server_error"}})");
        // The delay keeps the reply outstanding while the page is reset. The reply is scripted for
        // this turn alone, as later tests expect ordinary answers from the same route.
        f.service.script("POST", QStringLiteral("/v1/responses"),
                         Standin::ScriptedReply::json(status, body).delayed(1500ms), 1);
        const int sent = int(f.service.requests(QStringLiteral("/v1/responses")).size());
        f.send(QStringLiteral("Answer me later"));
        // The reset must come after the request has reached the service; earlier, there would be
        // no late answer to test.
        QTRY_COMPARE_WITH_TIMEOUT(int(f.service.requests(QStringLiteral("/v1/responses")).size()), sent + 1, 10000);
        // The account changes while OpenAI thinks: the page starts over for the next account.
        f.evaluate(QStringLiteral("window.torvaneDesktopResetForAccountTransition(); 'reset'"));
        QTRY_VERIFY_WITH_TIMEOUT(!f.isBusy(), 10000);
        QTest::qWait(500);
        QVERIFY(!f.text(QStringLiteral("messageList")).contains(late));
        // The page's state is searched as well as the visible list, because a message kept there
        // could still be drawn later.
        QVERIFY(
            !f.evaluate(QStringLiteral("JSON.stringify(window.torvaneChatPageDebug.state().messages)")).contains(late));
        f.settings->remove(hint);
    }

    void aLockedKeyringIsSaidOnThePageAndNothingGoesElsewhere()
    {
        const QString hint = *OpenAIRules::keyHintSettingsKey(QStringLiteral("user-1"));
        f.settings->setValue(hint, true);
        // The key itself is the right one, so the lock is the only thing that can stop the turn.
        f.keys.key = QStringLiteral("sk-stand-in");
        f.keys.locked = true;
        const int hosted = count("POST", QStringLiteral("/api/agent/message"));
        const int direct = int(f.service.requests(QStringLiteral("/v1/responses")).size());
        f.send(QStringLiteral("Behind a locked keyring"));
        // Waiting for the notice first means the turn has reached its outcome before the two
        // counts are compared.
        QVERIFY(answered(QStringLiteral("Your keyring is locked")));
        QCOMPARE(count("POST", QStringLiteral("/api/agent/message")), hosted);
        QCOMPARE(int(f.service.requests(QStringLiteral("/v1/responses")).size()), direct);
        f.keys.locked = false;
        f.settings->remove(hint);
    }

    void directAnswersSurviveAReload()
    {
        const QString hint = *OpenAIRules::keyHintSettingsKey(QStringLiteral("user-1"));
        f.settings->setValue(hint, true);
        f.keys.key = QStringLiteral("sk-stand-in");
        f.service.agent().openAIKey = QStringLiteral("sk-stand-in");
        auto active = [&] { return f.evaluate(QStringLiteral("window.torvaneChatPageDebug.state().activeThreadId")); };
        const QString before = active();
        f.model->startNewChat();
        // A thread of its own is needed because the checks below expect exactly two messages in
        // it.
        QTRY_VERIFY_WITH_TIMEOUT(active() != before && active().startsWith(QStringLiteral("thread-")), 10000);
        // The run of spaces and the line break are deliberate: the thread's title must come out as
        // "Kept across reloads", with each run of white space made one space.
        f.send(QStringLiteral("Kept   across\nreloads"));
        // Only the first word is matched, as the message's spacing may look different once it is
        // drawn.
        QVERIFY(answered(QStringLiteral("Stand-in OpenAI answer: Kept")));
        const QString thread = active();
        // Taken away before the chat is shown again, so the turn has to come back without the
        // direct path being switched on.
        f.settings->remove(hint);

        // The service knows nothing of the turn; the page brings it back and names the thread.
        QVERIFY(f.showChat());
        f.model->openConversationThread(thread);
        QTRY_VERIFY_WITH_TIMEOUT(
            f.text(QStringLiteral("messageList")).contains(QStringLiteral("Stand-in OpenAI answer: Kept")), 15000);
        QVERIFY(f.text(QStringLiteral("messageList")).contains(QStringLiteral("Kept")));
        // One message for the question and one for the answer: a turn restored twice would show
        // four.
        QCOMPARE(f.evaluate(QStringLiteral("String(document.querySelectorAll('#messageList article.message').length)")),
                 QStringLiteral("2"));
        // Gives nothing while the thread is not listed yet, so the poll below can test for
        // presence before it reads the title.
        const auto listed = [&]() -> std::optional<DesktopConversationThread> {
            for (const DesktopConversationThread &t : f.model->nativeHistory().threads) {
                if (t.id == thread)
                    return t;
            }
            return std::nullopt;
        };
        QTRY_VERIFY_WITH_TIMEOUT(listed() && listed()->title == QStringLiteral("Kept across reloads"), 10000);
        QVERIFY(listed()->preview.startsWith(QStringLiteral("Stand-in OpenAI answer: Kept")));
        QCOMPARE(listed()->messageCount, 2);

        // They belong to the account: a sign-out on the page forgets them.
        f.evaluate(QStringLiteral("window.torvaneDesktopResetForSignedOutSession()"));
        // Counts the stored entries by their key prefix, so entries of every thread must be gone
        // and not just those of this one.
        QCOMPARE(f.evaluate(QStringLiteral("String(Object.keys(localStorage).filter(function (k) {"
                                           " return k.indexOf('torvane.direct.') === 0; }).length)")),
                 QStringLiteral("0"));
    }

    void refusedKeyDeclinesToTheService()
    {
        // OpenAI refuses the key: the direct path declines and the hosted agent answers.
        const QString hint = *OpenAIRules::keyHintSettingsKey(QStringLiteral("user-1"));
        f.settings->setValue(hint, true);
        // Deliberately not the key the service accepts, which is set on the next line.
        f.keys.key = QStringLiteral("sk-wrong");
        f.service.agent().openAIKey = QStringLiteral("sk-stand-in");
        const int hosted = count("POST", QStringLiteral("/api/agent/message"));
        f.send(QStringLiteral("Hello again"));
        QVERIFY(answered(QStringLiteral("Nothing was sent anywhere else.")));
        QCOMPARE(count("POST", QStringLiteral("/api/agent/message")), hosted + 1);
        // Shows that the direct path was really tried with the saved key; a message sent straight
        // to the hosted agent would pass the checks above.
        QCOMPARE(f.service.requests(QStringLiteral("/v1/responses")).last().header("Authorization"),
                 QByteArray("Bearer sk-wrong"));
        // A refused key must leave no error turn behind, unlike the 500 reply in the late-answer
        // test, whose words are these.
        QVERIFY(!f.text(QStringLiteral("messageList")).contains(QStringLiteral("Local OpenAI could not answer")));
        f.settings->remove(hint);
    }
};

KOV_TEST_MAIN(TestChatPageDirect)
#include "tst_chatpagedirect.moc"
