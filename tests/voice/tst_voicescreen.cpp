#include "foundation/icons.h"
#include "foundation/torvanesettings.h"
#include "host/asyncevaluation.h"
#include "host/cookiemirror.h"
#include "host/desktopbrowsermodel.h"
#include "host/webprofile.h"
#include "shell/rootcontroller.h"
#include "shell/shellcontext.h"
#include "standinservice.h"
#include "support/fakeplatform.h"
#include "support/testmain.h"
#include "voice/huddlescreenmodel.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

// Realtime voice in the real root view, offscreen, against the stand-in's voice status and
// fixture voice page: the host's async evaluation, where the voice page is kept, and a
// huddle from Start to Leave driven by the mouse. Pictures land beside the binary.
class TestVoiceScreen : public QObject
{
    Q_OBJECT

    Standin::Service m_service;
    QTemporaryDir m_storage;
    // The view factory is built on this profile and the mirror is attached to its cookie store, so
    // cleanupTestCase releases them first and the profile last.
    std::unique_ptr<WebProfile> m_profile;
    std::unique_ptr<WebEngineViewFactory> m_views;
    std::unique_ptr<SessionCookieMirror> m_mirror;
    FakeDesktopLauncher m_launcher;
    FakeMicrophoneAuthorization m_microphone;
    // The model and the engine have this object as parent, but cleanupTestCase deletes them itself
    // because the order matters. The window belongs to the engine's root objects and goes with the
    // engine.
    DesktopBrowserModel *m_model = nullptr;
    QQmlApplicationEngine *m_engine = nullptr;
    QQuickWindow *m_window = nullptr;

    enum CompanionGoes { settingsOpened, voiceRouteOpened, signedOut };

    // Searches depth first through the visual children and skips everything below an invisible
    // item. An item left over on a hidden screen is therefore not found, even when it has the
    // right name.
    static QQuickItem *findVisible(QQuickItem *item, const QString &name)
    {
        if (!item || !item->isVisible())
            return nullptr;
        if (item->objectName() == name)
            return item;
        for (QQuickItem *child : item->childItems()) {
            if (QQuickItem *found = findVisible(child, name))
                return found;
        }
        return nullptr;
    }

    QQuickItem *visibleItem(const QString &name) const
    {
        if (QQuickItem *found = findVisible(m_window->contentItem(), name))
            return found;
        // The walk above follows visual children from the content item. This second search follows
        // object ownership from the window, and so finds visible items that the first one does not
        // reach.
        const auto items = m_window->findChildren<QQuickItem *>(name);
        for (QQuickItem *item : items) {
            if (item->isVisible())
                return item;
        }
        return nullptr;
    }

    // Gives an empty text when the item is not on screen, so a waiting comparison can keep polling
    // while a screen is still being built.
    QString text(const QString &name) const
    {
        QQuickItem *item = visibleItem(name);
        return item ? item->property("text").toString() : QString();
    }

    // Returns null unless the voice route is on screen, and cases use that as a test of its own.
    // The pointer is looked up afresh on each call because the model lives inside the route item
    // and can go away with it.
    HuddleScreenModel *screen() const
    {
        QQuickItem *route = visibleItem(QStringLiteral("route.voice"));
        return route ? route->findChild<HuddleScreenModel *>(QStringLiteral("huddle.screenModel")) : nullptr;
    }

    void click(QQuickItem *item)
    {
        QVERIFY(item);
        QVERIFY(item->isEnabled());
        // The click needs window coordinates, so the centre of the item is mapped to the scene
        // first.
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    }

    // Turns the asynchronous answer into a return value by running the event loop for up to 5
    // seconds. The result is shared with the callback, so an answer that comes after the wait
    // still has somewhere to go. It is read as text, which is why scripts wrap numbers in
    // String(...) and others end in a plain word.
    QString evaluate(const QString &script)
    {
        auto result = std::make_shared<std::optional<QVariant>>();
        m_model->webView()->runJavaScript(script, [result](const QVariant &value) { *result = value; });
        if (!QTest::qWaitFor([result] { return result->has_value(); }, 5000))
            return QStringLiteral("<no answer>");
        return result->value_or(QVariant()).toString();
    }

    AsyncEvaluationResult evaluateAsync(const QString &body, int deadlineMs,
                                        const std::function<void()> &meanwhile = {})
    {
        auto result = std::make_shared<std::optional<AsyncEvaluationResult>>();
        evaluateAsyncFunction(m_model->webView(), body, std::chrono::milliseconds(deadlineMs), this,
                              [result](const AsyncEvaluationResult &value) { *result = value; });
        if (meanwhile)
            meanwhile();
        // Waits 10 seconds longer than the deadline given to the evaluation, so that its own
        // timeout is reported first. With a deadline of 600 ms the wait lasts up to 10600 ms, and
        // "<no completion>" means that the callback was not called at all.
        if (!QTest::qWaitFor([result] { return result->has_value(); }, deadlineMs + 10000))
            return {std::nullopt, QStringLiteral("<no completion>")};
        return **result;
    }

    // Sets the address that the voice page is loaded from. Cases call it before they show or
    // reload Voice; a page that is already loaded keeps the address it has.
    void useVoicePage(const QString &query)
    {
        qputenv("TORVANE_REALTIME_AGENT_URL",
                (m_service.baseUrl().toString() + QStringLiteral("/voice.html") + query).toUtf8());
    }

    bool pageReady()
    {
        return QTest::qWaitFor(
            [this] {
                // Both halves must hold: the document has finished loading, and the fixture page
                // has set up its kovVoice object. Another finished page gives "complete undefined"
                // and the wait goes on.
                return evaluate(QStringLiteral("document.readyState + ' ' + typeof window.kovVoice"))
                    == QLatin1String("complete object");
            },
            20000);
    }

    void save(const QString &name)
    {
        QTest::qWait(300);
        const QImage image = m_window->grabWindow();
        QVERIFY(!image.isNull());
        QVERIFY(image.save(QDir(QCoreApplication::applicationDirPath()).filePath(name)));
    }

    // The web view inside the companion's panel, if it has one.
    QQuickItem *companionPage() const
    {
        QQuickItem *holder = visibleItem(QStringLiteral("voice-companion.page"));
        if (!holder)
            return nullptr;
        for (QQuickItem *child : holder->childItems()) {
            // Compares by part of the class name, because items created from QML can carry a
            // generated class name with a suffix behind the original one.
            if (QString::fromLatin1(child->metaObject()->className()).contains(QLatin1String("WebEngineView")))
                return child;
        }
        return nullptr;
    }

    void signIn()
    {
        m_model->submitPasswordAuthentication(DesktopAuthIntent::SignIn, {}, QStringLiteral("ada@example.com"),
                                              QStringLiteral("correct horse"), {});
        QTRY_VERIFY2_WITH_TIMEOUT(m_model->workspaceSessionState().isAuthenticated(),
                                  qPrintable(m_model->authenticationError()), 15000);
        // A successful sign-in is followed by closing the sign-in view here, so that later clicks
        // reach the main screen.
        m_model->setAuthenticationPresented(false);
    }

    // Waits for two separate things: the screen's own controls, and then the ready title, which
    // depends on the service's answer about voice access.
    void showVoice()
    {
        m_model->load(TorvaneRoute::voice());
        QTRY_VERIFY_WITH_TIMEOUT(visibleItem(QStringLiteral("huddle.more")), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(text(QStringLiteral("huddle.stateTitle")), QStringLiteral("Ready to huddle"), 20000);
    }

    // Each case starts from the voice screen, whatever ran before it.
    void ensureVoiceShown()
    {
        if (!visibleItem(QStringLiteral("huddle.more")))
            showVoice();
    }

    // Reloads through the menu, as a person would, and returns once the page itself is usable.
    // Cases that call useVoicePage first rely on this to get a page with the new query.
    void reloadVoiceService()
    {
        ensureVoiceShown();
        click(visibleItem(QStringLiteral("huddle.more")));
        QTRY_VERIFY(visibleItem(QStringLiteral("huddle.reload")));
        click(visibleItem(QStringLiteral("huddle.reload")));
        QTRY_COMPARE_WITH_TIMEOUT(text(QStringLiteral("huddle.stateTitle")), QStringLiteral("Ready to huddle"), 20000);
        QVERIFY(pageReady());
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Listening comes first because the base address used below is that of the running
        // service.
        QVERIFY(m_service.listen() > 0);
        m_service.addAccount(QStringLiteral("ada@example.com"), QStringLiteral("correct horse"), QStringLiteral("Ada"));
        m_service.addAccount(QStringLiteral("grace@example.com"), QStringLiteral("another horse"),
                             QStringLiteral("Grace"));
        Icons::installTheme();
        // The environment is filled in before the model exists, so the model finds the local
        // service from its first request on and does not start against another address.
        qputenv("TORVANE_LOCAL_QA", "1");
        qputenv("TORVANE_API_BASE_URL", m_service.baseUrl().toString().toUtf8());
        useVoicePage(QStringLiteral("?turnsAfter=200"));
        TorvaneSettings *settings = TestSupport::freshSharedSettings(this);
        m_profile = std::make_unique<WebProfile>(m_storage.filePath(QStringLiteral("data")),
                                                 m_storage.filePath(QStringLiteral("cache")));
        m_views = std::make_unique<WebEngineViewFactory>(m_profile.get());
        m_model = new DesktopBrowserModel({settings, m_views.get(), &m_launcher, &m_microphone}, this);
        m_mirror = std::make_unique<SessionCookieMirror>(m_storage.filePath(QStringLiteral("data")));
        m_mirror->attach(m_profile->cookieStore());
        // The mirror is told when the profile's network context starts. The connection is made
        // before the engine loads the window, so that the signal is not missed when the first web
        // view starts it.
        connect(m_profile.get(), &WebProfile::networkContextStarted, m_mirror.get(),
                &SessionCookieMirror::noteWebStoreLive);
        m_model->setSessionCookieMirror(m_mirror.get());
        ShellContext::instance()->setBrowser(m_model);
        m_engine = new QQmlApplicationEngine(this);
        m_engine->load(QUrl(QStringLiteral("qrc:/qt-project.org/imports/Kov/Shell/Main.qml")));
        QCOMPARE(m_engine->rootObjects().size(), 1);
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
        QVERIFY(m_window);
        m_window->resize(1366, 800);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        QVERIFY(TestSupport::waitForMainWindowViews(m_window));
        // The session check that runs at startup has to be over before the sign-in; otherwise its
        // late result could mix with that of the sign-in.
        QTRY_VERIFY_WITH_TIMEOUT(m_model->workspaceSessionState().kind() != WorkspaceSessionState::Checking, 15000);
        signIn();
    }

    void cleanupTestCase()
    {
        // Takes things down from user to used: first the QML window, then the shell's pointer to
        // the model, the model, the mirror, the view factory and the profile. The QML objects
        // could otherwise still reach a model that is gone.
        delete m_engine;
        m_engine = nullptr;
        ShellContext::instance()->setBrowser(nullptr);
        delete m_model;
        m_mirror.reset();
        m_views.reset();
        m_profile.reset();
        qunsetenv("TORVANE_API_BASE_URL");
        qunsetenv("TORVANE_LOCAL_QA");
        qunsetenv("TORVANE_REALTIME_AGENT_URL");
    }

    // Each row holds the body of an async function, its deadline in milliseconds and either the
    // expected value or the expected error. An empty value column marks a row that must fail.
    void asyncEvaluation_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("deadline");
        QTest::addColumn<QString>("value"); // compact JSON, or "" for an error
        QTest::addColumn<QString>("error");
        QTest::newRow("resolves after a wait")
            << "await new Promise(r => setTimeout(r, 100)); return {ok: true, connected: false, n: 2, s: 'x'};" << 5000
            << R"({"connected":false,"n":2,"ok":true,"s":"x"})"
            << "";
        QTest::newRow("no return value") << "await 0;" << 5000 << "null"
                                         << "";
        QTest::newRow("rejects") << "return Promise.reject(new Error('The console refused.'));" << 5000 << ""
                                 << "The console refused.";
        QTest::newRow("throws a string") << "throw 'plain words';" << 5000 << ""
                                         << "plain words";
        QTest::newRow("does not parse") << "return {;" << 5000 << "" << AsyncEvaluation::scriptErrorText();
        // The promise does not settle, so this row lasts its whole deadline; 600 ms keeps it short
        // while the other rows allow 5000.
        QTest::newRow("never settles") << "await new Promise(() => {});" << 600 << ""
                                       << AsyncEvaluation::timedOutText();
        QTest::newRow("cannot be converted") << "const a = {}; a.self = a; return a;" << 5000 << ""
                                             << "The result could not be converted: TypeError";
    }

    void asyncEvaluation()
    {
        QFETCH(QString, body);
        QFETCH(int, deadline);
        QFETCH(QString, value);
        QFETCH(QString, error);
        // One page for every row: a load here would replace the page of the previous row's
        // answer check while this row runs.
        const QUrl alpha(m_service.baseUrl().toString() + QStringLiteral("/pages/alpha"));
        if (m_model->webView()->url() != alpha)
            m_model->load(alpha);
        QTRY_COMPARE_WITH_TIMEOUT(evaluate(QStringLiteral("document.title")), QStringLiteral("Alpha"), 20000);
        const AsyncEvaluationResult result = evaluateAsync(body, deadline);
        if (value.isEmpty()) {
            QVERIFY(!result.ok());
            // Compares just the beginning, because the text for a value that cannot be converted
            // goes on after "TypeError" with the engine's own words about the circular object.
            QVERIFY2(result.error.startsWith(error), qPrintable(result.error));
        } else {
            QVERIFY2(result.ok(), qPrintable(result.error));
            // The JSON parser takes an object or an array at the top level, so the expected text
            // is wrapped: "null" becomes "[null]", and its first element is the null to compare
            // with.
            const QJsonValue expected = QJsonDocument::fromJson("[" + value.toUtf8() + "]").array().first();
            QCOMPARE(*result.value, expected);
            // Bools stay bools.
            if (result.value->isObject())
                QVERIFY(result.value->toObject().value(QStringLiteral("ok")).isBool());
        }
    }

    void aPageThatNavigatesEndsTheWait()
    {
        m_model->load(QUrl(m_service.baseUrl().toString() + QStringLiteral("/pages/alpha")));
        QTRY_COMPARE_WITH_TIMEOUT(evaluate(QStringLiteral("document.title")), QStringLiteral("Alpha"), 20000);
        // The promise does not settle, so only the load of the second page can end the wait early.
        // The load is started after the evaluation has been sent, and the 20-second deadline
        // leaves it ample time; a timeout would give another error text.
        const AsyncEvaluationResult result
            = evaluateAsync(QStringLiteral("await new Promise(() => {});"), 20000, [this] {
                  m_model->load(QUrl(m_service.baseUrl().toString() + QStringLiteral("/pages/beta")));
              });
        QVERIFY(!result.ok());
        QCOMPARE(result.error, AsyncEvaluation::navigatedText());
    }

    // The voice page is held in a 1×1 slot at opacity 0.001: the engine takes the page as
    // visible, so its timers keep their pace. A hidden item would make the page hidden.
    void voiceScreenShowsReadyAndKeepsThePageVisible()
    {
        m_model->load(TorvaneRoute::voice());
        QTRY_VERIFY(visibleItem(QStringLiteral("route.voice")));
        QTRY_COMPARE_WITH_TIMEOUT(text(QStringLiteral("huddle.stateTitle")), QStringLiteral("Ready to huddle"), 20000);
        QCOMPARE(text(QStringLiteral("huddle.lastAction")), QStringLiteral("Ready · 7 agents available to invite"));
        QCOMPARE(m_model->voiceSignal(), DesktopSurfaceSignal::Ready);
        QVERIFY(pageReady());
        QCOMPARE(evaluate(QStringLiteral("document.visibilityState")), QStringLiteral("visible"));
        evaluate(
            QStringLiteral("window.kovTicks = 0; window.kovTicker = setInterval(() => window.kovTicks++, 50); 'ok'"));
        QTest::qWait(1500);
        const int visibleTicks = evaluate(QStringLiteral("String(window.kovTicks)")).toInt();
        // A tick every 50 ms makes about 30 in 1500 ms, and half of that is accepted for a slow
        // machine. A page treated as hidden would have its timers slowed to about one a second and
        // count 1 or 2.
        QVERIFY2(visibleTicks >= 15, qPrintable(QString::number(visibleTicks)));

        QQuickItem *slot = findVisible(m_window->contentItem(), QStringLiteral("huddle.pageSlot"));
        QVERIFY(slot);
        // The counter-check: hiding the slot really does make the page hidden, so the "visible"
        // read above depends on the slot staying visible. The slot is shown again afterwards,
        // because later cases use the same page.
        slot->setVisible(false);
        QTRY_COMPARE_WITH_TIMEOUT(evaluate(QStringLiteral("document.visibilityState")), QStringLiteral("hidden"), 5000);
        slot->setVisible(true);
        QTRY_COMPARE_WITH_TIMEOUT(evaluate(QStringLiteral("document.visibilityState")), QStringLiteral("visible"),
                                  5000);
        evaluate(QStringLiteral("clearInterval(window.kovTicker); 'ok'"));
        save(QStringLiteral("voicescreen-ready.png"));
    }

    void aHuddleFromStartToLeave()
    {
        m_service.clearFixtureReports();
        useVoicePage(QStringLiteral("?turnsAfter=200&unmuteAfter=600"));
        reloadVoiceService();
        click(visibleItem(QStringLiteral("huddle.toggle.ads")));
        // Seven agents were on offer and the click takes "ads" out, which leaves 6. The configure
        // event checked further down lists the same six names, without ads.
        QTRY_COMPARE(text(QStringLiteral("huddle.headerCount")), QStringLiteral("6"));
        // Each agent's model picker: OpenAI's realtime agent model, then Anthropic's.
        QQuickItem *picker = visibleItem(QStringLiteral("huddle.model.main"));
        QVERIFY(picker);
        QStringList choices;
        for (int i = 0; i < picker->property("count").toInt(); ++i) {
            // The picker is known here just as an item, so its textAt method is called by name
            // through the meta-object.
            QString choice;
            QMetaObject::invokeMethod(picker, "textAt", Q_RETURN_ARG(QString, choice), Q_ARG(int, i));
            choices.append(choice);
        }
        QCOMPARE(choices, (QStringList{"5.6 SOL", "Fable 5"}));
        click(visibleItem(QStringLiteral("huddle.callButton")));
        QTRY_COMPARE_WITH_TIMEOUT(text(QStringLiteral("huddle.stateTitle")), QStringLiteral("Huddle in progress"),
                                  20000);
        QCOMPARE(m_model->voiceSignal(), DesktopSurfaceSignal::Live);
        // The title changes when the call connects, but the turns come from snapshots read
        // afterwards, so they need a wait of their own.
        QTRY_COMPARE_WITH_TIMEOUT(screen()->snapshot().turns.size(), 2, 10000);
        QTRY_COMPARE(text(QStringLiteral("huddle.activity")), QStringLiteral("Main Agent · Marin"));
        // The speaking agent's turn and row are marked while it speaks, and no longer after an
        // interrupt.
        QTRY_VERIFY(visibleItem(QStringLiteral("huddle.turn.turn-2")));
        QTRY_VERIFY(visibleItem(QStringLiteral("huddle.turn.turn-2"))->property("isSpeaking").toBool());
        QVERIFY(!visibleItem(QStringLiteral("huddle.turn.turn-1"))->property("isSpeaking").toBool());
        QTRY_VERIFY(visibleItem(QStringLiteral("huddle.participant.main"))->property("isActive").toBool());
        QVERIFY(!visibleItem(QStringLiteral("huddle.participant.seo"))->property("isActive").toBool());
        QVERIFY(m_service.voiceEvents().contains(
            QStringLiteral("configure:relevant:main,architect,developer,integration,seo,testing")));
        QVERIFY(m_service.voiceMicrophoneLive());
        save(QStringLiteral("voicescreen-live.png"));

        click(visibleItem(QStringLiteral("huddle.mute")));
        // The flag is checked without a wait, because the screen sets it at the click. The page's
        // report reaches the service later over HTTP, so the next line has to poll for it.
        QVERIFY(screen()->isMicrophoneMuted());
        QTRY_VERIFY(m_service.voiceEvents().contains(QStringLiteral("mute:true")));
        // The page unmutes itself; the next snapshot overwrites the flag.
        QTRY_VERIFY_WITH_TIMEOUT(!screen()->isMicrophoneMuted(), 5000);

        click(visibleItem(QStringLiteral("huddle.interrupt")));
        QTRY_VERIFY(m_service.voiceEvents().contains(QStringLiteral("interrupt")));
        QTRY_VERIFY(!visibleItem(QStringLiteral("huddle.interrupt"))->isEnabled());
        // The turn stays in the list after an interrupt; what goes is its speaking mark, and with
        // it the mark on the participant's row and the enabled state of the button.
        QTRY_VERIFY(!visibleItem(QStringLiteral("huddle.turn.turn-2"))->property("isSpeaking").toBool());
        QTRY_VERIFY(!visibleItem(QStringLiteral("huddle.participant.main"))->property("isActive").toBool());

        click(visibleItem(QStringLiteral("huddle.callButton")));
        // Leaving changes the title and the last action at once, without waiting for the page. The
        // page's own stop event follows later and is polled for, and the microphone state is read
        // after it.
        QCOMPARE(text(QStringLiteral("huddle.stateTitle")), QStringLiteral("Ready to huddle"));
        QCOMPARE(text(QStringLiteral("huddle.lastAction")), QStringLiteral("Huddle ended"));
        QTRY_VERIFY(m_service.voiceEvents().contains(QStringLiteral("stop:mac-app")));
        QVERIFY(!m_service.voiceMicrophoneLive());
    }

    // A huddle left running behind a minimised window: the screen stops reading the page
    // (the page counts the reads) and its bars stand still; back on screen, both resume.
    void aMinimisedWindowStopsReadingThePage()
    {
        // No turns arrive, so the empty state's bars stay on screen.
        useVoicePage(QStringLiteral("?turnsAfter=600000"));
        reloadVoiceService();
        click(visibleItem(QStringLiteral("huddle.callButton")));
        QTRY_COMPARE_WITH_TIMEOUT(text(QStringLiteral("huddle.stateTitle")), QStringLiteral("Huddle in progress"),
                                  20000);
        // The page keeps this count itself. Asking for it does not raise it, as the equal counts
        // while minimised show.
        const auto reads = [this] { return evaluate(QStringLiteral("String(window.kovVoice.snapshotReads)")).toInt(); };
        QTRY_VERIFY_WITH_TIMEOUT(reads() >= 2, 10000);
        QQuickItem *bars = visibleItem(QStringLiteral("huddle.emptyState"));
        QVERIFY(bars);
        auto *clock = bars->findChild<QObject *>(QStringLiteral("huddle.signalTimer"));
        QVERIFY(clock);
        QVERIFY(clock->property("running").toBool());

        m_window->showMinimized();
        QTRY_VERIFY(!screen()->isOnScreen());
        // No wait is needed here: once the screen knows that it is off the display, the timer has
        // stopped as well. Just the window's own change of state arrives late.
        QVERIFY(!clock->property("running").toBool());
        const int whenMinimised = reads();
        // Four intervals would give a screen that was still reading several chances to raise the
        // count. The title checked after that shows that the call itself goes on.
        QTest::qWait(HuddleScreenModel::snapshotIntervalMs * 4);
        QCOMPARE(reads(), whenMinimised);
        QCOMPARE(text(QStringLiteral("huddle.stateTitle")), QStringLiteral("Huddle in progress"));

        m_window->showNormal();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        QTRY_VERIFY(screen()->isOnScreen());
        QVERIFY(clock->property("running").toBool());
        // Two more reads are asked for, since a single one on return would not show that the
        // regular reading has started again.
        QTRY_VERIFY_WITH_TIMEOUT(reads() >= whenMinimised + 2, 10000);

        click(visibleItem(QStringLiteral("huddle.callButton")));
        QCOMPARE(text(QStringLiteral("huddle.stateTitle")), QStringLiteral("Ready to huddle"));
        QTRY_VERIFY(!m_service.voiceMicrophoneLive());
    }

    void leavingDuringADelayedStartLeavesTheMicrophoneOff()
    {
        m_service.clearFixtureReports();
        useVoicePage(QStringLiteral("?startDelay=1500"));
        reloadVoiceService();
        click(visibleItem(QStringLiteral("huddle.callButton")));
        QCOMPARE(text(QStringLiteral("huddle.stateTitle")), QStringLiteral("Joining huddle"));
        // Waits until the page has begun its start, which then takes its time because of
        // startDelay. The second click therefore leaves a start that can no longer be prevented,
        // not one that is still waiting in the application.
        QTRY_VERIFY_WITH_TIMEOUT(m_service.voiceEvents().contains(QStringLiteral("start")), 10000);
        click(visibleItem(QStringLiteral("huddle.callButton")));
        QCOMPARE(text(QStringLiteral("huddle.lastAction")), QStringLiteral("Huddle ended"));
        // The page connected after the stop: the model stops it again at once.
        QTRY_COMPARE_WITH_TIMEOUT(m_service.voiceEvents().count(QStringLiteral("stop:mac-app")), 2, 10000);
        const QStringList events = m_service.voiceEvents();
        QVERIFY2(events.indexOf(QStringLiteral("connected")) < events.lastIndexOf(QStringLiteral("stop:mac-app")),
                 qPrintable(events.join(QLatin1Char(' '))));
        QVERIFY(!m_service.voiceMicrophoneLive());
        QCOMPARE(text(QStringLiteral("huddle.stateTitle")), QStringLiteral("Ready to huddle"));
    }

    // The companion runs its own call in its own view; whatever removes the companion ends
    // that call, and its page hears the stop before it is unloaded.
    void companionEndsItsCallWhenItGoes_data()
    {
        QTest::addColumn<int>("cause");
        QTest::newRow("settings opened") << int(settingsOpened);
        QTest::newRow("voice route opened") << int(voiceRouteOpened);
        QTest::newRow("signed out") << int(signedOut);
    }

    void companionEndsItsCallWhenItGoes()
    {
        QFETCH(int, cause);
        m_service.clearFixtureReports();
        useVoicePage(QString());
        TorvaneSettings::shared()->setVoiceCompanionEnabled(true);
        m_model->load(TorvaneRoute::home());
        QTRY_VERIFY(visibleItem(QStringLiteral("voice-companion.toggle")));
        // Loads are counted relative to this number, because earlier cases have already fetched
        // the page. One more request after the click means that the companion has loaded a page of
        // its own.
        const int loads = int(m_service.requests(QStringLiteral("/voice.html")).size());
        click(visibleItem(QStringLiteral("voice-companion.toggle")));
        QTRY_VERIFY(visibleItem(QStringLiteral("voice-companion.panel")));
        QTRY_COMPARE_WITH_TIMEOUT(int(m_service.requests(QStringLiteral("/voice.html")).size()), loads + 1, 20000);
        QQuickItem *page = companionPage();
        QVERIFY(page);
        // The user starts a call in the companion's page.
        QTRY_VERIFY_WITH_TIMEOUT(page->property("loadProgress").toInt() == 100, 20000);
        QTest::qWait(300);
        // The call is started inside the companion's page and not through the huddle screen, so
        // the main view's model has no part in it. The method is called by name because the view
        // is known just as an item.
        QMetaObject::invokeMethod(
            page, "runJavaScript",
            Q_ARG(QString, QStringLiteral("window.setWorkspaceSurface('voice'); window.startRealtimeSession();")));
        QTRY_VERIFY_WITH_TIMEOUT(m_service.voiceMicrophoneLive(), 10000);
        if (cause == settingsOpened)
            save(QStringLiteral("voicescreen-companion.png"));

        // Each branch is a different way for the companion to disappear. The checks after the
        // switch are shared, since the stop reason and the microphone must come out the same for
        // all three.
        switch (cause) {
        case settingsOpened:
            m_model->requestSettings();
            break;
        case voiceRouteOpened:
            m_model->load(TorvaneRoute::voice());
            break;
        case signedOut:
            m_model->signOutWorkspace();
            break;
        }
        QTRY_VERIFY(!visibleItem(QStringLiteral("voice-companion.toggle")));
        // The reason "companion-closed" tells this stop from the "mac-app" one that the huddle
        // screen sends. It shows that the page still ran its stop code before its view went away.
        QTRY_VERIFY_WITH_TIMEOUT(m_service.voiceEvents().contains(QStringLiteral("stop:companion-closed")), 10000);
        QVERIFY(!m_service.voiceMicrophoneLive());
        // Only the companion's page ever started a call.
        QCOMPARE(m_service.voiceEvents().count(QStringLiteral("start")), 1);

        TorvaneSettings::shared()->setVoiceCompanionEnabled(false);
        // Each cause leaves something behind: open settings, or no session. Both are undone here,
        // so that the next row can begin from a signed-in window.
        if (cause == settingsOpened)
            ShellContext::instance()->root()->setSettingsPresented(false);
        if (cause == signedOut)
            signIn();
        m_model->load(TorvaneRoute::voice());
        QTRY_COMPARE_WITH_TIMEOUT(text(QStringLiteral("huddle.stateTitle")), QStringLiteral("Ready to huddle"), 20000);
        // The main view's voice page is served before the next row counts the loads. A second
        // visit to Voice loads its page again once the first load is in, and on a loaded
        // machine that request can come after the first page reads as ready: wait until no
        // load of the page has come for a second.
        QVERIFY(pageReady());
        QElapsedTimer quiet;
        QElapsedTimer limit;
        quiet.start();
        limit.start();
        qsizetype loadsSeen = m_service.requests(QStringLiteral("/voice.html")).size();
        // Each new request restarts the quiet clock. If one comes after 400 ms, the loop ends at
        // about 1400 ms, when a whole second has passed without another. The second clock caps the
        // loop at 20 seconds, so a page that reloads without end cannot hold the run.
        while (quiet.elapsed() < 1000 && limit.elapsed() < 20000) {
            QTest::qWait(50);
            const qsizetype now = m_service.requests(QStringLiteral("/voice.html")).size();
            if (now != loadsSeen) {
                loadsSeen = now;
                quiet.restart();
            }
        }
        QVERIFY(pageReady());
    }

    // A huddle goes on behind other screens; the companion starts no second call over it,
    // and the voice screen shows the running call when the person comes back.
    void companionStaysQuietWhileAHuddleRuns()
    {
        m_service.clearFixtureReports();
        useVoicePage(QStringLiteral("?turnsAfter=200"));
        reloadVoiceService();
        click(visibleItem(QStringLiteral("huddle.callButton")));
        QTRY_COMPARE_WITH_TIMEOUT(text(QStringLiteral("huddle.stateTitle")), QStringLiteral("Huddle in progress"),
                                  20000);

        TorvaneSettings::shared()->setVoiceCompanionEnabled(true);
        m_model->load(TorvaneRoute::home());
        QTRY_VERIFY(visibleItem(QStringLiteral("voice-companion.toggle")));
        const int loads = int(m_service.requests(QStringLiteral("/voice.html")).size());
        click(visibleItem(QStringLiteral("voice-companion.toggle")));
        QTRY_VERIFY(visibleItem(QStringLiteral("voice-companion.busy")));
        QCOMPARE(text(QStringLiteral("voice-companion.busy")),
                 QStringLiteral("A huddle is running in Voice. Leave it there to talk here."));
        // Gives a load that should not happen half a second to show up. The request count must
        // stay as it was before the click, and the panel must hold no web view.
        QTest::qWait(500);
        QCOMPARE(int(m_service.requests(QStringLiteral("/voice.html")).size()), loads);
        QVERIFY(!companionPage());
        QVERIFY(m_service.voiceMicrophoneLive());
        QCOMPARE(m_service.voiceEvents().count(QStringLiteral("start")), 1);

        TorvaneSettings::shared()->setVoiceCompanionEnabled(false);
        m_model->load(TorvaneRoute::voice());
        // The title goes straight back to the running call, so returning to Voice neither reloaded
        // the page nor ended the call. The Leave click further down then still acts on that same
        // call.
        QTRY_COMPARE_WITH_TIMEOUT(text(QStringLiteral("huddle.stateTitle")), QStringLiteral("Huddle in progress"),
                                  20000);
        QVERIFY(screen()->property("showsLeave").toBool());
        click(visibleItem(QStringLiteral("huddle.callButton")));
        QTRY_VERIFY_WITH_TIMEOUT(m_service.voiceEvents().contains(QStringLiteral("stop:mac-app")), 10000);
        QVERIFY(!m_service.voiceMicrophoneLive());
        QCOMPARE(text(QStringLiteral("huddle.stateTitle")), QStringLiteral("Ready to huddle"));
    }

    // A huddle goes on behind native screens, but never past its account: signing out stops
    // the call (or a start still on its way), and the next sign-in finds no call running.
    void aHuddleEndsWithItsAccount_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::newRow("live call") << true;
        QTest::newRow("start still on its way") << false;
    }
    void aHuddleEndsWithItsAccount()
    {
        QFETCH(bool, connected);
        m_service.clearFixtureReports();
        // With startDelay the page takes long enough to connect for the sign-out to overtake it;
        // the other query gives a normal call.
        useVoicePage(connected ? QStringLiteral("?turnsAfter=200") : QStringLiteral("?startDelay=1500"));
        showVoice();
        reloadVoiceService();
        click(visibleItem(QStringLiteral("huddle.callButton")));
        if (connected)
            QTRY_COMPARE_WITH_TIMEOUT(text(QStringLiteral("huddle.stateTitle")), QStringLiteral("Huddle in progress"),
                                      20000);
        else
            QTRY_VERIFY_WITH_TIMEOUT(m_service.voiceEvents().contains(QStringLiteral("start")), 10000);
        // Behind a native screen no huddle screen is left to stop anything.
        m_model->load(TorvaneRoute::home());
        QTRY_VERIFY(!screen());
        // A call counts as live once it has connected. The start that is still on its way
        // therefore reads false here, although a connection is coming that the sign-out has to
        // deal with.
        QVERIFY(m_model->isRealtimeVoiceCallLive() == connected);

        m_model->signOutWorkspace();
        QTRY_VERIFY_WITH_TIMEOUT(m_model->workspaceSessionState().kind() == WorkspaceSessionState::SignedOut, 10000);
        // No huddle screen exists at this point, so the stop has to come from the model's own
        // handling of the sign-out.
        QTRY_VERIFY_WITH_TIMEOUT(m_service.voiceEvents().contains(QStringLiteral("stop:mac-app")), 10000);
        if (!connected) // the page connected after the stop, and is stopped again at once
            QTRY_VERIFY_WITH_TIMEOUT(m_service.voiceEvents().lastIndexOf(QStringLiteral("stop:mac-app"))
                                         > m_service.voiceEvents().indexOf(QStringLiteral("connected")),
                                     10000);
        // Leaves time for a late event to switch the microphone back on before its state is read.
        QTest::qWait(300);
        QVERIFY(!m_service.voiceMicrophoneLive());
        QVERIFY(!m_model->isRealtimeVoiceCallLive());

        signIn();
        m_model->load(TorvaneRoute::voice());
        QTRY_COMPARE_WITH_TIMEOUT(text(QStringLiteral("huddle.stateTitle")), QStringLiteral("Ready to huddle"), 20000);
        QVERIFY(pageReady());
    }

    // A page that ends its own call (its button, a dropped connection) is believed: the
    // screen leaves "Huddle in progress", the companion opens, and Voice loads the page again.
    void aCallThePageEndedIsOver()
    {
        m_service.clearFixtureReports();
        useVoicePage(QStringLiteral("?turnsAfter=200"));
        showVoice();
        reloadVoiceService();
        click(visibleItem(QStringLiteral("huddle.callButton")));
        QTRY_COMPARE_WITH_TIMEOUT(text(QStringLiteral("huddle.stateTitle")), QStringLiteral("Huddle in progress"),
                                  20000);
        // Calls the page's own stop function, as the page's button would, so the application
        // learns of the end from the page and not from a click of its own.
        evaluate(QStringLiteral("window.stopRealtimeSession('page'); 'ended'"));
        QTRY_COMPARE_WITH_TIMEOUT(text(QStringLiteral("huddle.stateTitle")), QStringLiteral("Ready to huddle"), 10000);
        QCOMPARE(text(QStringLiteral("huddle.lastAction")), QStringLiteral("Huddle ended"));
        QVERIFY(!m_model->isRealtimeVoiceCallLive());

        // Behind another screen the page ends the next call; nobody is watching it.
        click(visibleItem(QStringLiteral("huddle.callButton")));
        QTRY_COMPARE_WITH_TIMEOUT(text(QStringLiteral("huddle.stateTitle")), QStringLiteral("Huddle in progress"),
                                  20000);
        m_model->load(TorvaneRoute::home());
        evaluate(QStringLiteral("window.stopRealtimeSession('page'); 'ended'"));
        QVERIFY(m_model->isRealtimeVoiceCallLive()); // only the page knows so far
        TorvaneSettings::shared()->setVoiceCompanionEnabled(true);
        QTRY_VERIFY(visibleItem(QStringLiteral("voice-companion.toggle")));
        const int loads = int(m_service.requests(QStringLiteral("/voice.html")).size());
        click(visibleItem(QStringLiteral("voice-companion.toggle")));
        QTRY_VERIFY_WITH_TIMEOUT(companionPage(), 10000);
        // One more load is the companion's page. That it is fetched at all shows that the ended
        // call no longer counts as running; otherwise the panel would show the busy notice, as in
        // the case with a live huddle.
        QTRY_COMPARE_WITH_TIMEOUT(int(m_service.requests(QStringLiteral("/voice.html")).size()), loads + 1, 20000);
        click(visibleItem(QStringLiteral("voice-companion.toggle")));
        TorvaneSettings::shared()->setVoiceCompanionEnabled(false);
        QTRY_VERIFY(!visibleItem(QStringLiteral("voice-companion.toggle")));

        m_model->load(TorvaneRoute::voice());
        // The second new load is the main view fetching its page again on the way back to Voice,
        // after the first one for the companion. A page left standing from the ended call would
        // keep the count at loads + 1.
        QTRY_COMPARE_WITH_TIMEOUT(int(m_service.requests(QStringLiteral("/voice.html")).size()), loads + 2, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(text(QStringLiteral("huddle.stateTitle")), QStringLiteral("Ready to huddle"), 20000);
        QVERIFY(pageReady());
    }

    // An older check that answers late loses to the newer one; a 401 is shown as the
    // service's refusal, never as ready.
    void staleAndRefusedAccessReplies()
    {
        ensureVoiceShown();
        QVERIFY(screen());
        // The account's status is set to busy, but the scripted reply comes first and is used
        // once. So the first check gets "ready" after 800 ms and the second gets "busy" without
        // delay.
        m_service.setVoiceStatus(QStringLiteral("ada@example.com"), Standin::Service::voiceStatusBusy());
        m_service.script(
            "GET", QStringLiteral("/api/voice/status"),
            Standin::ScriptedReply::json(200, "{\"realtimeReady\":true}").delayed(std::chrono::milliseconds(800)), 1);
        screen()->refreshAccessStatus();
        QTest::qWait(100);
        screen()->refreshAccessStatus();
        QTRY_COMPARE_WITH_TIMEOUT(text(QStringLiteral("huddle.lastAction")),
                                  QStringLiteral("Realtime voice is busy with another call. Please try again."), 10000);
        // The late "ready" is due 800 ms after the first check, so 1200 ms more lets it arrive for
        // certain. The text must still be that of the second check.
        QTest::qWait(1200);
        QCOMPARE(text(QStringLiteral("huddle.lastAction")),
                 QStringLiteral("Realtime voice is busy with another call. Please try again."));
        QCOMPARE(text(QStringLiteral("huddle.stateTitle")), QStringLiteral("Unavailable"));

        // The 401 is used up by the first refresh; the second refresh below then gets the ready
        // status set here. This also shows that a refusal does not stick.
        m_service.script("GET", QStringLiteral("/api/voice/status"), Standin::ScriptedReply::json(401, "{}"), 1);
        m_service.setVoiceStatus(QStringLiteral("ada@example.com"), Standin::Service::voiceStatusReady());
        screen()->refreshAccessStatus();
        QTRY_COMPARE_WITH_TIMEOUT(text(QStringLiteral("huddle.lastAction")),
                                  QStringLiteral("Realtime access status returned HTTP 401."), 10000);
        QVERIFY(!visibleItem(QStringLiteral("huddle.callButton"))->isEnabled());
        QCOMPARE(m_model->voiceSignal(), DesktopSurfaceSignal::Offline);
        screen()->refreshAccessStatus();
        QTRY_COMPARE_WITH_TIMEOUT(text(QStringLiteral("huddle.stateTitle")), QStringLiteral("Ready to huddle"), 10000);
    }

    void accessReplies()
    {
        ensureVoiceShown();
        // Scripted for a single use, so it answers the check that the reload sets off, and later
        // checks get the status set for the account.
        m_service.script("GET", QStringLiteral("/api/voice/status"), Standin::ScriptedReply::json(503, "{}"), 1);
        click(visibleItem(QStringLiteral("huddle.more")));
        QTRY_VERIFY(visibleItem(QStringLiteral("huddle.reload")));
        click(visibleItem(QStringLiteral("huddle.reload")));
        QTRY_COMPARE_WITH_TIMEOUT(text(QStringLiteral("huddle.stateTitle")), QStringLiteral("Unavailable"), 20000);
        QCOMPARE(text(QStringLiteral("huddle.lastAction")),
                 QStringLiteral("Realtime access status returned HTTP 503."));
        QCOMPARE(m_model->voiceSignal(), DesktopSurfaceSignal::Offline);
        QVERIFY(!visibleItem(QStringLiteral("huddle.callButton"))->isEnabled());
        save(QStringLiteral("voicescreen-unavailable.png"));

        m_service.setVoiceStatus(QStringLiteral("ada@example.com"), Standin::Service::voiceStatusBusy());
        screen()->refreshAccessStatus();
        QTRY_COMPARE_WITH_TIMEOUT(text(QStringLiteral("huddle.lastAction")),
                                  QStringLiteral("Realtime voice is busy with another call. Please try again."), 10000);
        m_service.setVoiceStatus(QStringLiteral("ada@example.com"), Standin::Service::voiceStatusReady());
        // The number 1 is not accepted as a bool. The reply is reported as unreadable instead of
        // being taken for ready, although it came with status 200.
        m_service.script("GET", QStringLiteral("/api/voice/status"),
                         Standin::ScriptedReply::json(200, R"({"realtimeReady":1})"), 1);
        screen()->refreshAccessStatus();
        QTRY_COMPARE_WITH_TIMEOUT(text(QStringLiteral("huddle.lastAction")),
                                  QStringLiteral("Kov AI could not read the realtime access status."), 10000);

        // A slow reply that arrives after sign-out changes nothing.
        m_service.script(
            "GET", QStringLiteral("/api/voice/status"),
            Standin::ScriptedReply::json(200, "{\"realtimeReady\":true}").delayed(std::chrono::milliseconds(800)), 1);
        // The request is under way when the sign-out begins, and its reply is due after 800 ms.
        // The wait of 1200 ms below starts once the sign-out is complete, so the reply falls
        // within the time watched. This case ends signed out, and the ones after it sign in when
        // they need to.
        screen()->refreshAccessStatus();
        m_model->signOutWorkspace();
        QTRY_VERIFY_WITH_TIMEOUT(m_model->workspaceSessionState().kind() == WorkspaceSessionState::SignedOut, 10000);
        QTest::qWait(1200);
        QVERIFY(!m_model->workspaceSessionState().isAuthenticated());
    }

    // The voice page can finish a navigation after the person moved on. Its outside address
    // then opens a tab that waits in the browser; followed while the page is on screen, the
    // same address opens and shows its tab.
    void aLateNavigationLeavesTheScreenToThePerson_data()
    {
        QTest::addColumn<QString>("movedTo");
        QTest::newRow("still on Voice") << QString();
        QTest::newRow("Settings opened over it") << QStringLiteral("settings");
        QTest::newRow("Connectors") << QStringLiteral("connectors");
    }

    void aLateNavigationLeavesTheScreenToThePerson()
    {
        QFETCH(QString, movedTo);
        if (!m_model->workspaceSessionState().isAuthenticated())
            signIn();
        useVoicePage(QString());
        showVoice();
        QVERIFY(pageReady());
        RootController *root = ShellContext::instance()->root();
        // The two ways of moving on differ for the page: settings lie over Voice and leave it
        // visible, while Connectors replaces the route and hides it. The comparison below expects
        // exactly that.
        if (movedTo == QLatin1String("settings")) {
            QTest::keyClick(m_window, Qt::Key_Comma, Qt::ControlModifier);
            QTRY_VERIFY(visibleItem(QStringLiteral("settings-form")));
        } else if (movedTo == QLatin1String("connectors")) {
            m_model->load(TorvaneRoute::connectors());
            QTRY_VERIFY(visibleItem(QStringLiteral("route.connectors")));
        }
        // The voice page is still there, behind the screen the person moved to.
        QCOMPARE(evaluate(QStringLiteral("location.pathname + ' ' + document.visibilityState")),
                 movedTo == QLatin1String("connectors") ? QStringLiteral("/voice.html hidden")
                                                        : QStringLiteral("/voice.html visible"));
        // Route, tab count and selected tab are noted after the person has moved and before the
        // navigation, so the checks below measure what the navigation alone changed.
        const TorvaneRoute route = m_model->activeRoute();
        const size_t tabs = m_model->browserTabSessions().size();
        const QUuid selected = m_model->selectedBrowserSession()->id;
        const QUrl outside(QStringLiteral("https://outside.example/late"));
        // A navigation the page started earlier reaches the policy now, as the engine asks it.
        QVERIFY(!m_model->decidePolicyForNavigationAction(
            m_model->webView(), WebNavigationAction{outside, true, WebNavigationType::other}));
        QTRY_COMPARE_WITH_TIMEOUT(m_model->browserTabSessions().size(), tabs + 1, 10000);
        const QUuid opened = m_model->browserTabSessions().back()->id;
        QCOMPARE(m_model->browserTabSessions().back()->requestedURL, outside);
        if (movedTo.isEmpty()) {
            QTRY_COMPARE(m_model->activeRoute(), TorvaneRoute::browserWorkspace());
            QCOMPARE(m_model->selectedBrowserSession()->id, opened);
            QTRY_VERIFY(visibleItem(QStringLiteral("route.browser")));
        } else {
            // The tab already exists at this point. The pause gives a late switch of route or
            // selection the chance to happen before both are compared with the noted values.
            QTest::qWait(300);
            QCOMPARE(m_model->activeRoute(), route);
            QCOMPARE(m_model->selectedBrowserSession()->id, selected);
            QCOMPARE(root->settingsPresented(), movedTo == QLatin1String("settings"));
            save(QStringLiteral("voicescreen-late-navigation-") + movedTo + QStringLiteral(".png"));
        }

        // Closes the settings and the new tab in each row, so that the tab count matches the one
        // noted above and the next row starts clean.
        root->setSettingsPresented(false);
        m_model->closeBrowserTab(opened);
        QCOMPARE(m_model->browserTabSessions().size(), tabs);
    }
    // The main view's history goes with its account: Back in the next account's page never
    // leads into the pages the account before it opened.
    void theNextAccountCannotGoBackIntoThePreviousOnesPages()
    {
        if (!m_model->workspaceSessionState().isAuthenticated())
            signIn();
        useVoicePage(QString());
        showVoice();
        QVERIFY(pageReady());
        // A second page gives the first account something to go back to. Without that, the check
        // after the change of account would pass on an empty history.
        m_model->load(TorvaneRoute::agent());
        QTRY_VERIFY_WITH_TIMEOUT(m_model->canGoBack(), 20000);

        m_model->signOutWorkspace();
        QTRY_VERIFY_WITH_TIMEOUT(m_model->workspaceSessionState().kind() == WorkspaceSessionState::SignedOut, 10000);
        // Signs in as the second account set up in initTestCase. The signIn helper cannot be used
        // here, since it enters the first account.
        m_model->submitPasswordAuthentication(DesktopAuthIntent::SignIn, {}, QStringLiteral("grace@example.com"),
                                              QStringLiteral("another horse"), {});
        QTRY_VERIFY2_WITH_TIMEOUT(m_model->workspaceSessionState().isAuthenticated(),
                                  qPrintable(m_model->authenticationError()), 15000);
        m_model->setAuthenticationPresented(false);
        m_model->load(TorvaneRoute::agent());
        // A history length of 1 is the current page by itself. The page's own count and the
        // model's back and forward flags are checked separately, so neither view of the history
        // can still offer an older entry.
        QTRY_COMPARE_WITH_TIMEOUT(evaluate(QStringLiteral("String(history.length)")), QStringLiteral("1"), 20000);
        QTRY_VERIFY(!m_model->canGoBack());
        QVERIFY(!m_model->canGoForward());

        // Within one account the history stays.
        m_model->load(TorvaneRoute::voice());
        QVERIFY(pageReady());
        QTRY_VERIFY_WITH_TIMEOUT(m_model->canGoBack(), 20000);

        m_model->signOutWorkspace();
        QTRY_VERIFY_WITH_TIMEOUT(m_model->workspaceSessionState().kind() == WorkspaceSessionState::SignedOut, 10000);
        // Returns to the first account, which the signIn helper and the status calls for ada in
        // other cases expect.
        signIn();
    }
};

KOV_TEST_MAIN(TestVoiceScreen)
#include "tst_voicescreen.moc"
