#include "chatpagefixture.h"

#include "chat/openairules.h"
#include "chat/localopenaiservice.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUuid>

using namespace std::chrono_literals;

// The built-in chat page in the real web engine, against the loopback stand-in: threads,
// messages followed to their final answer, the signed-out reset, remembered error turns,
// the direct OpenAI answer, and the native history it keeps in sync.
class TestChatPage : public QObject
{
    Q_OBJECT

private:
    ChatPageFixture f;

    int count(const QByteArray &method, const QString &path)
    {
        int n = 0;
        for (const auto &request : f.service.requests(path))
            n += request.method == method ? 1 : 0;
        return n;
    }
    bool answered(const QString &text)
    {
        return QTest::qWaitFor([&] { return f.text(QStringLiteral("messageList")).contains(text) && !f.isBusy(); }, 20000);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(f.start(this)); }
    void cleanupTestCase() { f.stop(); }

    void init()
    {
        f.service.clearScripts();
        f.service.agent().streamEnabled = true;
        QVERIFY(f.showChat());
    }

    void newChatAskedBeforeThePageIsReadyArrives()
    {
        f.evaluate(QStringLiteral("window.previousChatPage = true"));
        const int before = count("POST", QStringLiteral("/api/agent/new"));
        f.model->loadDesktopChat();
        f.model->startNewChat(); // the page has no hooks yet: kept until it reports ready
        QTRY_COMPARE_WITH_TIMEOUT(count("POST", QStringLiteral("/api/agent/new")), before + 1, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(f.evaluate(QStringLiteral("window.torvaneChatPageDebug.state().activeThreadId"))
                                     .startsWith(QStringLiteral("thread-")),
                                 10000);
        const QString active = f.evaluate(QStringLiteral("window.torvaneChatPageDebug.state().activeThreadId"));
        // The page's new list reaches the native history.
        QTRY_COMPARE_WITH_TIMEOUT(f.model->nativeHistory().activeThreadID, active, 10000);
        QVERIFY(std::any_of(f.model->nativeHistory().threads.cbegin(), f.model->nativeHistory().threads.cend(),
                            [&](const DesktopConversationThread &t) { return t.id == active; }));
    }

    void messageIsFollowedLiveToItsFinalAnswer_data()
    {
        QTest::addColumn<bool>("stream");
        QTest::newRow("event stream") << true;
        QTest::newRow("polling when there is no stream") << false;
    }

    void messageIsFollowedLiveToItsFinalAnswer()
    {
        QFETCH(bool, stream);
        f.service.agent().streamEnabled = stream;
        const int streams = count("GET", QStringLiteral("/api/agent/stream"));
        const int polls = count("GET", QStringLiteral("/api/agent/job"));
        const QString message = stream ? QStringLiteral("Plan my week") : QStringLiteral("Plan my month");
        f.send(message);
        // The answer keeps revealing after the run ended: wait for its last words.
        QVERIFY(answered(QStringLiteral("Nothing was sent anywhere else.")));
        QVERIFY(f.text(QStringLiteral("messageList")).contains(QStringLiteral("Here is the stand-in answer to ") + message));
        QCOMPARE(f.evaluate(QStringLiteral("document.querySelector('#messageList strong').textContent")), message);

        const auto sent = f.service.requests(QStringLiteral("/api/agent/message")).last();
        const QJsonObject body = QJsonDocument::fromJson(sent.body).object();
        QCOMPARE(body.value("message").toString(), message);
        QVERIFY(QUuid::fromString(body.value("requestId").toString()).isNull() == false);
        QCOMPARE(body.value("surface").toString(), QStringLiteral("mac_app"));
        QCOMPARE(body.value("permissionMode").toString(), QStringLiteral("approval-first"));
        QCOMPARE(body.value("modelMode").toString(), QStringLiteral("auto"));
        QVERIFY(body.value("fileIds").isArray());
        QVERIFY(body.value("threadId").toString().startsWith(QStringLiteral("thread-")));
        if (stream) {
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

    void nativeSideStartsAndOpensThreads()
    {
        auto active = [&] { return f.evaluate(QStringLiteral("window.torvaneChatPageDebug.state().activeThreadId")); };
        f.send(QStringLiteral("First thread message"));
        QVERIFY(answered(QStringLiteral("Nothing was sent anywhere else.")));
        const QString first = active();
        f.model->startNewChat();
        QTRY_VERIFY_WITH_TIMEOUT(active() != first && active().startsWith(QStringLiteral("thread-")), 10000);
        QVERIFY(!f.text(QStringLiteral("messageList")).contains(QStringLiteral("First thread message")));
        f.model->openConversationThread(first);
        QTRY_COMPARE_WITH_TIMEOUT(active(), first, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(f.text(QStringLiteral("messageList")).contains(QStringLiteral("First thread message")), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(f.model->nativeHistory().activeThreadID, first, 10000);
    }

    void unauthorizedReplyResetsToSignedOut()
    {
        f.service.script("POST", QStringLiteral("/api/agent/message"),
                         Standin::ScriptedReply::json(401, R"({"ok":false,"error":"Sign in to continue."})"), 1);
        f.send(QStringLiteral("Anything"));
        QTRY_VERIFY_WITH_TIMEOUT(f.text(QStringLiteral("runtimeMode")).startsWith(QStringLiteral("Sign in required")), 20000);
        QTRY_VERIFY(!f.isBusy());
        QCOMPARE(f.text(QStringLiteral("statusText")), QStringLiteral("Sign in to continue."));
        QCOMPARE(f.evaluate(QStringLiteral("document.getElementById('accountBadge').textContent")),
                 QStringLiteral("Guest \u00b7 Free"));
        QCOMPARE(f.evaluate(QStringLiteral("String(window.torvaneChatPageDebug.state().messages.length)")), QStringLiteral("0"));
    }

    void rememberedErrorTurnSurvivesAReload()
    {
        f.service.script("POST", QStringLiteral("/api/agent/message"),
                         Standin::ScriptedReply::json(400, R"({"ok":false,"error":"That request was refused."})"), 1);
        f.send(QStringLiteral("Do the refused thing"));
        const QString turn = QStringLiteral("I couldn\u2019t complete that request. That request was refused.");
        QVERIFY(answered(turn));
        // Not accepted: the message is back in the editor.
        QCOMPARE(f.text(QStringLiteral("promptInput")), QStringLiteral("Do the refused thing"));

        const int loads = count("GET", QStringLiteral("/api/agent/state"));
        f.model->refreshConversationHistory(); // the page reloads its state from the service
        QTRY_VERIFY_WITH_TIMEOUT(count("GET", QStringLiteral("/api/agent/state")) > loads, 10000);
        QTest::qWait(300);
        QVERIFY(f.text(QStringLiteral("messageList")).contains(turn));
    }

    void retryAfterAnAmbiguousFailureReusesTheRequestId()
    {
        f.service.script("POST", QStringLiteral("/api/agent/message"),
                         Standin::ScriptedReply::json(503, R"({"ok":false,"error":"Service busy."})"), 1);
        f.send(QStringLiteral("Same message twice"));
        QVERIFY(answered(QStringLiteral("I couldn\u2019t complete that request. Service busy.")));
        f.send(QStringLiteral("Same message twice"));
        QVERIFY(answered(QStringLiteral("Nothing was sent anywhere else.")));
        const auto sent = f.service.requests(QStringLiteral("/api/agent/message"));
        QVERIFY(sent.size() >= 2);
        auto requestId = [](const Standin::RecordedRequest &r) {
            return QJsonDocument::fromJson(r.body).object().value("requestId").toString();
        };
        QCOMPARE(requestId(sent.at(sent.size() - 1)), requestId(sent.at(sent.size() - 2)));
        QVERIFY(f.service.requests(QStringLiteral("/v1/responses")).isEmpty());
    }

    void cancelledRunEndsAsAnErrorTurn()
    {
        f.service.agent().streamEnabled = false;
        f.service.script("GET", QStringLiteral("/api/agent/job"),
                         Standin::ScriptedReply::json(200, R"({"ok":true,"job":{"id":"JOB","status":"cancelled"},"progress":{}})"));
        // The scripted reply names no particular run; the page follows whatever run it got.
        f.send(QStringLiteral("Stop this one"));
        QVERIFY(answered(QStringLiteral("I couldn\u2019t complete that request. This run was stopped.")));
        f.service.clearScripts();
    }

    void directOpenAIAnswersWithTheSavedKey()
    {
        const QString hint = *OpenAIRules::keyHintSettingsKey(QStringLiteral("user-1"));
        f.settings->setValue(hint, true);
        f.keys.key = QStringLiteral("sk-stand-in");
        f.service.agent().openAIKey = QStringLiteral("sk-stand-in");
        const int hosted = count("POST", QStringLiteral("/api/agent/message"));
        f.send(QStringLiteral("Hello directly"));
        QVERIFY(answered(QStringLiteral("Stand-in OpenAI answer: Hello directly")));
        QCOMPARE(count("POST", QStringLiteral("/api/agent/message")), hosted);
        QVERIFY(f.text(QStringLiteral("runtimeMode")).startsWith(QStringLiteral("Local OpenAI \u00b7 gpt-5.6-sol")));
        f.settings->remove(hint);
    }

    void aLateDirectAnswerOfAnAbandonedTurnLandsNowhere_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("late");
        QTest::newRow("answer") << 200 << QStringLiteral("Late direct answer");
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
        const QByteArray body = status == 200
            ? QByteArray(R"({"id":"r","model":"m","output":[{"type":"message","role":"assistant",)"
                         R"("content":[{"type":"output_text","text":"Late direct answer"}]}]})")
            : QByteArray(R"({"error":{"message":"Overloaded.","type":"server_error"}})");
        f.service.script("POST", QStringLiteral("/v1/responses"), Standin::ScriptedReply::json(status, body).delayed(1500ms), 1);
        const int sent = int(f.service.requests(QStringLiteral("/v1/responses")).size());
        f.send(QStringLiteral("Answer me later"));
        QTRY_COMPARE_WITH_TIMEOUT(int(f.service.requests(QStringLiteral("/v1/responses")).size()), sent + 1, 10000);
        // The account changes while OpenAI thinks: the page starts over for the next account.
        f.evaluate(QStringLiteral("window.torvaneDesktopResetForAccountTransition(); 'reset'"));
        QTRY_VERIFY_WITH_TIMEOUT(!f.isBusy(), 10000);
        QTest::qWait(500);
        QVERIFY(!f.text(QStringLiteral("messageList")).contains(late));
        QVERIFY(!f.evaluate(QStringLiteral("JSON.stringify(window.torvaneChatPageDebug.state().messages)")).contains(late));
        f.settings->remove(hint);
    }

    // The same for a desktop action whose result comes after the account changed.
    void aLateDesktopActionResultLandsNowhere()
    {
        f.evaluate(QStringLiteral(
            "(function(){ var h = window.webkit.messageHandlers.torvaneDesktopAction; window.kovHeld = [];"
            " window.kovPost = h.postMessage; h.postMessage = function (m) { window.kovHeld.push(m); }; return 'held'; })()"));
        f.send(QStringLiteral("open safari"));
        QTRY_COMPARE_WITH_TIMEOUT(f.evaluate(QStringLiteral("String(window.kovHeld.length)")), QStringLiteral("1"), 10000);
        f.evaluate(QStringLiteral("window.torvaneDesktopResetForAccountTransition(); 'reset'"));
        // The next account's state has arrived; then the old turn's result comes.
        QTRY_COMPARE_WITH_TIMEOUT(
            f.evaluate(QStringLiteral("(window.torvaneChatPageDebug.state().account.user || {}).id || ''")),
            QStringLiteral("user-1"), 10000);
        f.evaluate(QStringLiteral("window.torvaneDesktopActionUpdate({ id: window.kovHeld[0].id, ok: true,"
                                  " text: 'Late desktop answer' }); 'answered'"));
        QTRY_VERIFY_WITH_TIMEOUT(!f.isBusy(), 10000);
        QTest::qWait(300);
        QVERIFY(!f.evaluate(QStringLiteral("JSON.stringify(window.torvaneChatPageDebug.state().messages)"))
                     .contains(QStringLiteral("Late desktop answer")));
        f.evaluate(QStringLiteral("window.webkit.messageHandlers.torvaneDesktopAction.postMessage = window.kovPost; 'restored'"));
    }

    void aLockedKeyringIsSaidOnThePageAndNothingGoesElsewhere()
    {
        const QString hint = *OpenAIRules::keyHintSettingsKey(QStringLiteral("user-1"));
        f.settings->setValue(hint, true);
        f.keys.key = QStringLiteral("sk-stand-in");
        f.keys.locked = true;
        const int hosted = count("POST", QStringLiteral("/api/agent/message"));
        const int direct = int(f.service.requests(QStringLiteral("/v1/responses")).size());
        f.send(QStringLiteral("Behind a locked keyring"));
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
        QTRY_VERIFY_WITH_TIMEOUT(active() != before && active().startsWith(QStringLiteral("thread-")), 10000);
        f.send(QStringLiteral("Kept   across\nreloads"));
        QVERIFY(answered(QStringLiteral("Stand-in OpenAI answer: Kept")));
        const QString thread = active();
        f.settings->remove(hint);

        // The service knows nothing of the turn; the page brings it back and names the thread.
        QVERIFY(f.showChat());
        f.model->openConversationThread(thread);
        QTRY_VERIFY_WITH_TIMEOUT(f.text(QStringLiteral("messageList")).contains(QStringLiteral("Stand-in OpenAI answer: Kept")), 15000);
        QVERIFY(f.text(QStringLiteral("messageList")).contains(QStringLiteral("Kept")));
        QCOMPARE(f.evaluate(QStringLiteral("String(document.querySelectorAll('#messageList article.message').length)")),
                 QStringLiteral("2"));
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
        QCOMPARE(f.evaluate(QStringLiteral("String(Object.keys(localStorage).filter(function (k) {"
                                           " return k.indexOf('torvane.direct.') === 0; }).length)")),
                 QStringLiteral("0"));
    }

    void refusedKeyDeclinesToTheService()
    {
        // OpenAI refuses the key: the direct path declines and the hosted agent answers.
        const QString hint = *OpenAIRules::keyHintSettingsKey(QStringLiteral("user-1"));
        f.settings->setValue(hint, true);
        f.keys.key = QStringLiteral("sk-wrong");
        f.service.agent().openAIKey = QStringLiteral("sk-stand-in");
        const int hosted = count("POST", QStringLiteral("/api/agent/message"));
        f.send(QStringLiteral("Hello again"));
        QVERIFY(answered(QStringLiteral("Nothing was sent anywhere else.")));
        QCOMPARE(count("POST", QStringLiteral("/api/agent/message")), hosted + 1);
        QCOMPARE(f.service.requests(QStringLiteral("/v1/responses")).last().header("Authorization"), QByteArray("Bearer sk-wrong"));
        QVERIFY(!f.text(QStringLiteral("messageList")).contains(QStringLiteral("Local OpenAI could not answer")));
        f.settings->remove(hint);
    }

    void leavingTheRouteHidesThePageAndTheLastPlacerKeepsIt()
    {
        QQmlComponent component(f.engine.get(), QUrl(QStringLiteral("qrc:/qt-project.org/imports/Kov/Host/TorvaneWebView.qml")));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        QQuickWindow window;
        window.resize(900, 700);
        auto place = [&] {
            auto *wrapper = qobject_cast<QQuickItem *>(
                component.createWithInitialProperties({{QStringLiteral("browser"), QVariant::fromValue(f.model.get())}}));
            wrapper->setParentItem(window.contentItem());
            wrapper->setSize(QSizeF(900, 700));
            return wrapper;
        };
        QQuickItem *wrapper = place();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE_WITH_TIMEOUT(f.evaluate(QStringLiteral("document.visibilityState")), QStringLiteral("visible"), 10000);
        // A native route replaces the agent screen: the wrapper goes, and the page is hidden.
        delete wrapper;
        QTRY_COMPARE_WITH_TIMEOUT(f.evaluate(QStringLiteral("document.visibilityState")), QStringLiteral("hidden"), 10000);
        wrapper = place();
        QTRY_COMPARE_WITH_TIMEOUT(f.evaluate(QStringLiteral("document.visibilityState")), QStringLiteral("visible"), 10000);

        // A second placer completes while the first still stands (a screen built for a surface
        // that is going) and is then destroyed: the page goes back to the one that stays.
        QQuickItem *view = f.model->mainWebViewItem(nullptr);
        QVERIFY(view);
        QQuickItem *passing = place();
        QCOMPARE(view->parentItem(), passing);
        delete passing;
        QCOMPARE(view->parentItem(), wrapper);
        QVERIFY(view->isVisible());
        QCOMPARE(view->size(), wrapper->size());
        QTest::qWait(200);
        QTRY_COMPARE_WITH_TIMEOUT(f.evaluate(QStringLiteral("document.visibilityState")), QStringLiteral("visible"), 10000);
        delete wrapper;
        QVERIFY(!view->isVisible());
        QCOMPARE(view->parentItem(), nullptr);
    }
};

KOV_TEST_MAIN(TestChatPage)
#include "tst_chatpage.moc"
