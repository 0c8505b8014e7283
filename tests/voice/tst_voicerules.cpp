/*
 * Checks the voice rules without a browser or a real clock: the address of the voice page, the
 * retries and cancellation of a start, the reading of a snapshot and the scripts sent to the page.
 * ScriptedStart stands in for the page and the timer. Its schedule function queues steps, its
 * evaluate function takes the next scripted answer, and its completion callback records the
 * outcome. A case fills in the answers, calls start(), runs the queued steps and then compares the
 * recorded delays, script bodies, stops and outcome.
 */
#include "support/testmain.h"
#include "voice/voicerules.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace VoiceRules;

namespace {

// A clock and a page the test drives: steps wait until run, answers come from a script.
struct ScriptedStart
{
    // A value is what the page returned; no value together with an error text is a failed
    // evaluation. With both empty, the default, the rule gets neither, and that is what evaluate
    // hands over once the list of answers is used up.
    struct Answer
    {
        std::optional<QJsonValue> value;
        QString error;
    };
    std::shared_ptr<StartEnvironment> environment = std::make_shared<StartEnvironment>();
    QList<int> delays;
    QList<std::function<void()>> steps;
    QList<Answer> answers;
    QStringList bodies;
    QList<std::function<void()>> heldAnswers; // answers the page has not given yet
    bool holdAnswers = false;
    int stops = 0;
    std::optional<StartOutcome> outcome;
    int completions = 0;

    // The functions installed here capture this, so a ScriptedStart has to stay where it was
    // built: a copy or a move would leave them writing into the old object. The cases therefore
    // create it in place.
    ScriptedStart()
    {
        environment->schedule = [this](int ms, std::function<void()> step) {
            delays.append(ms);
            steps.append(std::move(step));
        };
        environment->evaluate = [this](const QString &body, auto answer) {
            bodies.append(body);
            const Answer next = answers.isEmpty() ? Answer{} : answers.takeFirst();
            // The callback and the answer are captured by copy, because a held answer is delivered
            // long after this call has returned.
            auto deliver = [answer, next] { answer(next.value, next.error); };
            if (holdAnswers)
                heldAnswers.append(deliver);
            else
                deliver();
        };
        environment->stopPage = [this] { ++stops; };
    }

    // Returns the ticket so that a case can change its state while steps or answers are still
    // waiting. The completion counter lets the cases tell one completion from two, which the
    // outcome alone would hide.
    std::shared_ptr<StartTicket> start(int delay, const std::optional<QByteArray> &huddle = std::nullopt)
    {
        auto ticket = std::make_shared<StartTicket>();
        runStart(environment, ticket, delay, 0, huddle, [this](const StartOutcome &result) {
            outcome = result;
            ++completions;
        });
        return ticket;
    }

    void runAll()
    {
        // Each step leaves the list before it is called, so a retry that it schedules can be
        // appended and is picked up by the same loop. Three "not ready" answers thus run three
        // steps in one call.
        while (!steps.isEmpty())
            steps.takeFirst()();
    }
};

ScriptedStart::Answer page(const char *json)
{
    return {QJsonDocument::fromJson(json).object(), {}};
}

} // namespace

class TestVoiceRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void voicePageURL_data()
    {
        QTest::addColumn<QString>("configured"); // "-" for none
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("expected");
        // The blank setting counts as none, and the base lends its scheme, host and port but not
        // its path: "/app/agent.html" becomes "/voice.html". The next row shows that the base's
        // query "x=1" is dropped too.
        QTest::newRow("spaces fall back to the base")
            << "   "
            << "http://127.0.0.1:8080/app/agent.html"
            << "http://127.0.0.1:8080/voice.html?source=mac_app&desktop=1&surface=voice";
        QTest::newRow("none") << "-"
                              << "https://kov.example/agent.html?x=1"
                              << "https://kov.example/voice.html?source=mac_app&desktop=1&surface=voice";
        // The spaces and the line break around the address are trimmed. Since "source" is already
        // there, its value "web" stays, and just desktop and surface are added.
        QTest::newRow("source kept, others appended after it")
            << " https://voice.example/v.html?a=1&source=web \n"
            << "https://kov.example/"
            << "https://voice.example/v.html?a=1&source=web&desktop=1&surface=voice";
        QTest::newRow("names compare exactly")
            << "https://voice.example/v.html?Source=x"
            << "https://kov.example/"
            << "https://voice.example/v.html?Source=x&source=mac_app&desktop=1&surface=voice";
        QTest::newRow("unparsable configured value")
            << "http://exa mple.com/%zz"
            << "https://kov.example/agent.html"
            << "https://kov.example/voice.html?source=mac_app&desktop=1&surface=voice";
    }

    void voicePageURL()
    {
        QFETCH(QString, configured);
        QFETCH(QString, base);
        QFETCH(QString, expected);
        const auto value = configured == QLatin1String("-") ? std::nullopt : std::optional<QString>(configured);
        QCOMPARE(realtimeAgentURL(value, QUrl(base)).toString(QUrl::FullyEncoded), expected);
    }

    void startRetriesAndOutcomes_data()
    {
        QTest::addColumn<QList<ScriptedStart::Answer>>("answers");
        QTest::addColumn<int>("runs");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        const auto notReady = page(R"({"ok":false,"connected":false,"code":"console_unavailable",)"
                                   R"("error":"The realtime console is not ready."})");
        QTest::newRow("console unavailable three times")
            << QList<ScriptedStart::Answer>{notReady, notReady, notReady} << 3 << int(StartOutcome::connectionFailed)
            << "The realtime console is not ready.";
        QTest::newRow("huddle console unavailable, then connected")
            << QList<ScriptedStart::Answer>{page(R"({"ok":false,"code":"huddle_console_unavailable"})"),
                                            page(R"({"ok":true,"connected":true})")}
            << 2 << int(StartOutcome::succeeded) << "";
        QTest::newRow("startup timeout is not retried")
            << QList<ScriptedStart::Answer>{page(R"({"ok":false,"connected":false,"code":"startup_timeout",)"
                                                 R"("error":"Realtime voice did not connect within 30 seconds. )"
                                                 R"(Check microphone access and try again."})")}
            << 1 << int(StartOutcome::connectionFailed)
            << "Realtime voice did not connect within 30 seconds. Check microphone access and try again.";
        QTest::newRow("ok without a connection")
            << QList<ScriptedStart::Answer>{page(R"({"ok":true,"connected":false})")} << 1
            << int(StartOutcome::connectionFailed) << "Realtime voice did not establish a live connection.";
        // A string "true" and a number 1 do not count as true, so the start is not taken as
        // connected. The error 7 is no text, so the standard message is used in its place.
        QTest::newRow("flags that are not bools")
            << QList<ScriptedStart::Answer>{page(R"({"ok":"true","connected":1,"error":7})")} << 1
            << int(StartOutcome::connectionFailed) << "Realtime voice did not establish a live connection.";
        // A failed evaluation is tried again twice. Here the third run connects; in the next row
        // it fails as well, and its own text becomes the message while "one" and "two" are
        // dropped.
        QTest::newRow("two evaluation errors, then connected")
            << QList<ScriptedStart::Answer>{{std::nullopt, "one"},
                                            {std::nullopt, "two"},
                                            page(R"({"ok":true,"connected":true})")}
            << 3 << int(StartOutcome::succeeded) << "";
        QTest::newRow("third evaluation error is passed on")
            << QList<ScriptedStart::Answer>{{std::nullopt, "one"},
                                            {std::nullopt, "two"},
                                            {std::nullopt, "SyntaxError: three"}}
            << 3 << int(StartOutcome::evaluationFailed) << "SyntaxError: three";
        // The page did answer, so this is a failed connection after one run and not an evaluation
        // error to be retried.
        QTest::newRow("an answer that is no object")
            << QList<ScriptedStart::Answer>{{QJsonValue(QStringLiteral("started")), {}}} << 1
            << int(StartOutcome::connectionFailed) << "Realtime voice did not establish a live connection.";
    }

    void startRetriesAndOutcomes()
    {
        QFETCH(QList<ScriptedStart::Answer>, answers);
        QFETCH(int, runs);
        QFETCH(int, kind);
        QFETCH(QString, message);
        ScriptedStart start;
        start.answers = answers;
        start.start(startDelayMs, QByteArray(R"({"mode":"all","participants":[]})"));
        start.runAll();
        QCOMPARE(start.completions, 1);
        QCOMPARE(int(start.outcome->kind), kind);
        QCOMPARE(start.outcome->message, message);
        QCOMPARE(start.bodies.size(), runs);
        // The first run waits startDelayMs and each later one retryDelayMs, so three runs expect
        // startDelayMs, retryDelayMs, retryDelayMs. No further delay may be recorded after the
        // last run.
        QList<int> delays{startDelayMs};
        while (delays.size() < runs)
            delays.append(retryDelayMs);
        QCOMPARE(start.delays, delays);
        // Every retry sends the same huddle again.
        for (const QString &body : std::as_const(start.bodies))
            QVERIFY(body.startsWith(QStringLiteral("  var huddleConfig = {\"mode\":\"all\",\"participants\":[]};")));
    }

    void plainStartSendsNull()
    {
        QVERIFY(startScript(std::nullopt).startsWith(QStringLiteral("  var huddleConfig = null;")));
    }

    // Leaving during a delayed start: nothing more runs, and a page that connected after all
    // is stopped at once. A start replaced by a newer one is not stopped.
    void cancellation_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("beforeRun");
        QTest::addColumn<int>("runs");
        QTest::addColumn<int>("stops");
        QTest::newRow("stopped while scheduled") << int(StartTicket::stopped) << true << 0 << 0;
        QTest::newRow("stopped while the page starts") << int(StartTicket::stopped) << false << 1 << 1;
        QTest::newRow("superseded while the page starts") << int(StartTicket::superseded) << false << 1 << 0;
    }

    void cancellation()
    {
        QFETCH(int, state);
        QFETCH(bool, beforeRun);
        QFETCH(int, runs);
        QFETCH(int, stops);
        ScriptedStart start;
        start.holdAnswers = true;
        start.answers = {page(R"({"ok":true,"connected":true})")};
        const auto ticket = start.start(startDelayMs);
        if (!beforeRun)
            start.runAll();
        ticket->state = StartTicket::State(state);
        // When the ticket was changed before the first run, this is where the queued step meets
        // it: it sends no body and completes as cancelled. In the other rows the step has already
        // run and just its answer is outstanding.
        start.runAll();
        // The page reports a connection after the ticket has changed. A stopped ticket then calls
        // stopPage once; a superseded one does not, since that would end the call of the newer
        // start.
        for (const auto &deliver : std::as_const(start.heldAnswers))
            deliver();
        QCOMPARE(start.bodies.size(), runs);
        QCOMPARE(start.stops, stops);
        QCOMPARE(start.completions, 1);
        QCOMPARE(start.outcome->kind, StartOutcome::cancelled);
    }

    void nothingRunsOnceTheOwnerIsGone()
    {
        ScriptedStart start;
        start.start(0);
        // A delay of 0 still goes through schedule, so there is a step to take. Held here, it
        // outlives the environment: if it owned a reference, it would find the environment alive
        // and send a body.
        auto step = start.steps.takeFirst();
        start.environment.reset();
        step();
        QCOMPARE(start.completions, 0);
        QVERIFY(start.bodies.isEmpty());
    }

    void snapshotResult_data()
    {
        QTest::addColumn<QVariant>("result");
        QTest::addColumn<bool>("read");
        QTest::newRow("JSON text") << QVariant(
            QStringLiteral(R"({"enabled":false,"mode":"relevant","status":"idle",)"
                           R"("activeAgentId":"","microphoneMuted":true,"turns":[]})"))
                                   << true;
        QTest::newRow("null") << QVariant() << false;
        QTest::newRow("not a string") << QVariant(QVariantMap{{QStringLiteral("enabled"), true}}) << false;
        // Apart from the absent turns this is the text of the first row, so the key is required:
        // an absent list is not read as an empty one.
        QTest::newRow("no turns") << QVariant(QStringLiteral(R"({"enabled":false,"mode":"relevant","status":"idle",)"
                                                             R"("activeAgentId":"","microphoneMuted":true})"))
                                  << false;
    }

    void snapshotResult()
    {
        QFETCH(QVariant, result);
        QFETCH(bool, read);
        QCOMPARE(readSnapshot(result).has_value(), read);
    }

    void muteWritesTheLiteral()
    {
        QVERIFY(muteScript(true).endsWith(QStringLiteral("})(true);")));
        QVERIFY(muteScript(false).endsWith(QStringLiteral("})(false);")));
    }
};

KOV_TEST_MAIN(TestVoiceRules)
#include "tst_voicerules.moc"
