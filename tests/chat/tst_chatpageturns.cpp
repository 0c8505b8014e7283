#include "chatpagetest.h"

// Retried, cancelled and late turns, and leaving the route.
class TestChatPageTurns : public ChatPageTest
{
    Q_OBJECT

private:
    // The agent screen's web view, placed filling `window` as the route places it.
    QQuickItem *placeWebView(QQmlComponent &component, QQuickWindow &window)
    {
        auto *wrapper = qobject_cast<QQuickItem *>(
            component.createWithInitialProperties({{QStringLiteral("browser"), QVariant::fromValue(f.model.get())}}));
        wrapper->setParentItem(window.contentItem());
        wrapper->setSize(QSizeF(900, 700));
        return wrapper;
    }

private Q_SLOTS:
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
        f.service.script(
            "GET", QStringLiteral("/api/agent/job"),
            Standin::ScriptedReply::json(200, R"({"ok":true,"job":{"id":"JOB","status":"cancelled"},"progress":{}})"));
        // The scripted reply names no particular run; the page follows whatever run it got.
        f.send(QStringLiteral("Stop this one"));
        QVERIFY(answered(QStringLiteral("I couldn\u2019t complete that request. This run was stopped.")));
        f.service.clearScripts();
    }

    // The same for a desktop action whose result comes after the account changed.
    void aLateDesktopActionResultLandsNowhere()
    {
        f.evaluate(QStringLiteral(
            "(function(){ var h = window.webkit.messageHandlers.torvaneDesktopAction; window.kovHeld = [];"
            " window.kovPost = h.postMessage; h.postMessage = function (m) { window.kovHeld.push(m); }; return 'held'; "
            "})()"));
        f.send(QStringLiteral("open safari"));
        QTRY_COMPARE_WITH_TIMEOUT(f.evaluate(QStringLiteral("String(window.kovHeld.length)")), QStringLiteral("1"),
                                  10000);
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
        f.evaluate(QStringLiteral(
            "window.webkit.messageHandlers.torvaneDesktopAction.postMessage = window.kovPost; 'restored'"));
    }

    void leavingTheRouteHidesThePageAndTheLastPlacerKeepsIt()
    {
        QQmlComponent component(f.engine.get(),
                                QUrl(QStringLiteral("qrc:/qt-project.org/imports/Kov/Host/TorvaneWebView.qml")));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        QQuickWindow window;
        window.resize(900, 700);
        auto place = [&] { return placeWebView(component, window); };
        QQuickItem *wrapper = place();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE_WITH_TIMEOUT(f.evaluate(QStringLiteral("document.visibilityState")), QStringLiteral("visible"),
                                  10000);
        // A native route replaces the agent screen: the wrapper goes, and the page is hidden.
        delete wrapper;
        QTRY_COMPARE_WITH_TIMEOUT(f.evaluate(QStringLiteral("document.visibilityState")), QStringLiteral("hidden"),
                                  10000);
        wrapper = place();
        QTRY_COMPARE_WITH_TIMEOUT(f.evaluate(QStringLiteral("document.visibilityState")), QStringLiteral("visible"),
                                  10000);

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
        QTRY_COMPARE_WITH_TIMEOUT(f.evaluate(QStringLiteral("document.visibilityState")), QStringLiteral("visible"),
                                  10000);
        delete wrapper;
        QVERIFY(!view->isVisible());
        QCOMPARE(view->parentItem(), nullptr);
    }

    // The periodic reload sleeps while the page is hidden and catches up when it is shown again.
    void theRefreshSleepsWhileThePageIsHidden()
    {
        QQmlComponent component(f.engine.get(),
                                QUrl(QStringLiteral("qrc:/qt-project.org/imports/Kov/Host/TorvaneWebView.qml")));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        QQuickWindow window;
        window.resize(900, 700);
        auto place = [&] { return placeWebView(component, window); };
        auto armed = [&] { return f.evaluate(QStringLiteral("String(window.torvaneChatPageDebug.refreshArmed())")); };
        const QString statePath = QStringLiteral("/api/agent/state");

        QQuickItem *wrapper = place();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE_WITH_TIMEOUT(f.evaluate(QStringLiteral("document.visibilityState")), QStringLiteral("visible"),
                                  10000);
        QCOMPARE(armed(), QStringLiteral("true"));

        delete wrapper;
        QTRY_COMPARE_WITH_TIMEOUT(f.evaluate(QStringLiteral("document.visibilityState")), QStringLiteral("hidden"),
                                  10000);
        QCOMPARE(armed(), QStringLiteral("false"));

        // Hidden for longer than a period: showing the page reloads the thread at once.
        f.evaluate(QStringLiteral("window.torvaneChatPageDebug.backdateRefresh(60000); 'backdated'"));
        const int before = count("GET", statePath);
        wrapper = place();
        QTRY_COMPARE_WITH_TIMEOUT(f.evaluate(QStringLiteral("document.visibilityState")), QStringLiteral("visible"),
                                  10000);
        QCOMPARE(armed(), QStringLiteral("true"));
        QTRY_VERIFY_WITH_TIMEOUT(count("GET", statePath) > before, 10000);
        delete wrapper;
        QTRY_COMPARE_WITH_TIMEOUT(armed(), QStringLiteral("false"), 10000);
    }
};

KOV_TEST_MAIN(TestChatPageTurns)
#include "tst_chatpageturns.moc"
