#include "chatpagetest.h"

// Threads, messages followed live to their final answer, the signed-out reset, remembered error turns.
class TestChatPage : public ChatPageTest
{
    Q_OBJECT

private Q_SLOTS:
    void newChatAskedBeforeThePageIsReadyArrives()
    {
        f.evaluate(QStringLiteral("window.previousChatPage = true"));
        // Read before the load starts, so that the single request expected below can only come
        // from this load and this new chat.
        const int before = count("POST", QStringLiteral("/api/agent/new"));
        f.model->loadDesktopChat();
        f.model->startNewChat(); // the page has no hooks yet: kept until it reports ready
        // The long limit covers the page load as well as the request, because the kept call cannot
        // run until the page reports ready.
        QTRY_COMPARE_WITH_TIMEOUT(count("POST", QStringLiteral("/api/agent/new")), before + 1, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(f.evaluate(QStringLiteral("window.torvaneChatPageDebug.state().activeThreadId"))
                                     .startsWith(QStringLiteral("thread-")),
                                 10000);
        // Held as a fixed value, so the native side is compared with this one thread and not with
        // whatever is active at that moment.
        const QString active = f.evaluate(QStringLiteral("window.torvaneChatPageDebug.state().activeThreadId"));
        // The page's new list reaches the native history.
        QTRY_COMPARE_WITH_TIMEOUT(f.model->nativeHistory().activeThreadID, active, 10000);
        // A matching active id does not show that the list itself came over, so the thread must
        // also be among the listed ones.
        QVERIFY(std::any_of(f.model->nativeHistory().threads.cbegin(), f.model->nativeHistory().threads.cend(),
                            [&](const DesktopConversationThread &t) { return t.id == active; }));
    }

    void messageIsFollowedLiveToItsFinalAnswer_data()
    {
        // Both rows must end in the same page and the same request body; only the route that
        // follows the run differs.
        QTest::addColumn<bool>("stream");
        QTest::newRow("event stream") << true;
        QTest::newRow("polling when there is no stream") << false;
    }

    void messageIsFollowedLiveToItsFinalAnswer()
    {
        QFETCH(bool, stream);
        // Set for each row, so the value left by the row before never decides the route.
        f.service.agent().streamEnabled = stream;
        const int streams = count("GET", QStringLiteral("/api/agent/stream"));
        const int polls = count("GET", QStringLiteral("/api/agent/job"));
        // Each row needs its own words: the last check looks for a thread titled with the message,
        // and with the same text the first row's thread would already satisfy it.
        const QString message = stream ? QStringLiteral("Plan my week") : QStringLiteral("Plan my month");
        f.send(message);
        // The answer keeps revealing after the run ended: wait for its last words.
        QVERIFY(answered(QStringLiteral("Nothing was sent anywhere else.")));
        QVERIFY(f.text(QStringLiteral("messageList"))
                    .contains(QStringLiteral("Here is the stand-in answer to ") + message));
        // Bold text arriving as a strong element shows that the answer went through the Markdown
        // renderer. querySelector takes the first match, so an earlier bold text in the list would
        // be read instead.
        QCOMPARE(f.evaluate(QStringLiteral("document.querySelector('#messageList strong').textContent")), message);

        const auto sent = f.service.requests(QStringLiteral("/api/agent/message")).last();
        const QJsonObject body = QJsonDocument::fromJson(sent.body).object();
        QCOMPARE(body.value("message").toString(), message);
        // QUuid::fromString gives a null id for text it cannot parse, so this accepts any
        // well-formed id except the all-zero one.
        QVERIFY(QUuid::fromString(body.value("requestId").toString()).isNull() == false);
        QCOMPARE(body.value("surface").toString(), QStringLiteral("mac_app"));
        QCOMPARE(body.value("permissionMode").toString(), QStringLiteral("approval-first"));
        QCOMPARE(body.value("modelMode").toString(), QStringLiteral("auto"));
        QVERIFY(body.value("fileIds").isArray());
        QVERIFY(body.value("threadId").toString().startsWith(QStringLiteral("thread-")));
        if (stream) {
            // The counter that rose tells which route followed the run, since the finished answer
            // looks the same either way.
            QVERIFY(count("GET", QStringLiteral("/api/agent/stream")) > streams);
        } else {
            QVERIFY(count("GET", QStringLiteral("/api/agent/job")) > polls);
        }
        // The thread's new title reaches the native history.
        QTRY_VERIFY_WITH_TIMEOUT(std::any_of(f.model->nativeHistory().threads.cbegin(),
                                             f.model->nativeHistory().threads.cend(),
                                             [&](const DesktopConversationThread &t) { return t.title == message; }),
                                 10000);
    }

    void dictationErrorReadsAsANoticeUntilTheNextStatus()
    {
        // The closing '' makes the script's result an empty string, whatever the update function
        // returns.
        f.evaluate(QStringLiteral(
            "window.torvaneDesktopSpeechUpdate({status: 'error', message: 'No microphone input was found.'}); ''"));
        QCOMPARE(f.text(QStringLiteral("statusText")), QStringLiteral("No microphone input was found."));
        QCOMPARE(
            f.evaluate(QStringLiteral("String(document.getElementById('statusText').classList.contains('alert'))")),
            QStringLiteral("true"));
        // The computed size shows that a style rule really applies to the notice, which the class
        // name alone would not.
        QCOMPARE(f.evaluate(QStringLiteral("getComputedStyle(document.getElementById('statusText')).fontSize")),
                 QStringLiteral("13px"));
        // A new status has to replace the words and also take the alert class off, or ordinary
        // progress would go on looking like an error.
        f.evaluate(QStringLiteral("window.torvaneDesktopSpeechUpdate({status: 'recording'}); ''"));
        QCOMPARE(f.text(QStringLiteral("statusText")), QStringLiteral("Listening..."));
        QCOMPARE(
            f.evaluate(QStringLiteral("String(document.getElementById('statusText').classList.contains('alert'))")),
            QStringLiteral("false"));
    }

    void unsentPromptSurvivesTheChatBeingShownAgain()
    {
        f.evaluate(QStringLiteral("window.torvaneDesktopPreparePrompt('Draft a weekly summary', ''); ''"));
        QCOMPARE(f.text(QStringLiteral("promptInput")), QStringLiteral("Draft a weekly summary"));
        QVERIFY(f.showChat());
        // Polled, because the prompt may come back only some time after the chat is shown.
        QTRY_COMPARE(f.text(QStringLiteral("promptInput")), QStringLiteral("Draft a weekly summary"));
        // Sent, it is gone for good.
        f.send(QStringLiteral("Something else"));
        QTRY_COMPARE(f.text(QStringLiteral("promptInput")), QString());
        // A refused message returns to the editor, so an empty editor says something final only
        // once the turn is over.
        QTRY_VERIFY(!f.isBusy());
        QVERIFY(f.showChat());
        QCOMPARE(f.text(QStringLiteral("promptInput")), QString());
    }

    void nativeSideStartsAndOpensThreads()
    {
        // Asks the page again at each call, which the polling checks below need to see the thread
        // change.
        auto active = [&] { return f.evaluate(QStringLiteral("window.torvaneChatPageDebug.state().activeThreadId")); };
        f.send(QStringLiteral("First thread message"));
        QVERIFY(answered(QStringLiteral("Nothing was sent anywhere else.")));
        const QString first = active();
        f.model->startNewChat();
        // Differing from the first id is not enough: an empty id between two threads would differ
        // as well, so the prefix is required too.
        QTRY_VERIFY_WITH_TIMEOUT(active() != first && active().startsWith(QStringLiteral("thread-")), 10000);
        QVERIFY(!f.text(QStringLiteral("messageList")).contains(QStringLiteral("First thread message")));
        f.model->openConversationThread(first);
        // The active id and the messages are awaited separately, because the id can change before
        // the thread's messages are drawn.
        QTRY_COMPARE_WITH_TIMEOUT(active(), first, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(f.text(QStringLiteral("messageList")).contains(QStringLiteral("First thread message")),
                                 10000);
        QTRY_COMPARE_WITH_TIMEOUT(f.model->nativeHistory().activeThreadID, first, 10000);
    }

    void unauthorizedReplyResetsToSignedOut()
    {
        f.service.script("POST", QStringLiteral("/api/agent/message"),
                         Standin::ScriptedReply::json(401, R"({"ok":false,"error":"Sign in to continue."})"), 1);
        f.send(QStringLiteral("Anything"));
        QTRY_VERIFY_WITH_TIMEOUT(f.text(QStringLiteral("runtimeMode")).startsWith(QStringLiteral("Sign in required")),
                                 20000);
        QTRY_VERIFY(!f.isBusy());
        QCOMPARE(f.text(QStringLiteral("statusText")), QStringLiteral("Sign in to continue."));
        QCOMPARE(f.evaluate(QStringLiteral("document.getElementById('accountBadge').textContent")),
                 QStringLiteral("Guest \u00b7 Free"));
        // The page's own state is checked besides the visible texts, so messages that are merely
        // hidden would still fail. String() is there because the result is compared as text.
        QCOMPARE(f.evaluate(QStringLiteral("String(window.torvaneChatPageDebug.state().messages.length)")),
                 QStringLiteral("0"));
    }

    void rememberedErrorTurnSurvivesAReload()
    {
        f.service.script("POST", QStringLiteral("/api/agent/message"),
                         Standin::ScriptedReply::json(400, R"({"ok":false,"error":"That request was refused."})"), 1);
        f.send(QStringLiteral("Do the refused thing"));
        // The turn is a fixed sentence followed by the service's own error text, so both the
        // wording and the passed-on reason are checked.
        const QString turn = QStringLiteral("I couldn\u2019t complete that request. That request was refused.");
        QVERIFY(answered(turn));
        // Not accepted: the message is back in the editor.
        QCOMPARE(f.text(QStringLiteral("promptInput")), QStringLiteral("Do the refused thing"));

        // Counted after the refused turn, so that only the refresh below can raise it.
        const int loads = count("GET", QStringLiteral("/api/agent/state"));
        f.model->refreshConversationHistory(); // the page reloads its state from the service
        QTRY_VERIFY_WITH_TIMEOUT(count("GET", QStringLiteral("/api/agent/state")) > loads, 10000);
        // The count rises when the request reaches the service, before the page has dealt with the
        // reply. Without this pause the check could read the list as it was before the reload.
        QTest::qWait(300);
        QVERIFY(f.text(QStringLiteral("messageList")).contains(turn));
    }
};

// The Q_OBJECT class is defined in this source file, so its generated moc code is included below,
// after the full class definition.
KOV_TEST_MAIN(TestChatPage)
#include "tst_chatpage.moc"
