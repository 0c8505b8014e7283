/*
 * Runs the dictation state machine of the model without a web engine. Posts go in through
 * receiveBridgeMessage as a page would send them, the recogniser double supplies speech and
 * errors, and the scripts that the fake view collected are decoded back into
 * "status|transcript|message" lines. Most cases are rows of one table whose steps run in order
 * against a fresh Fixture. Account change and teardown have their own tests, since they end a
 * session from outside the page.
 */
#include "foundation/torvanesettings.h"
#include "host/desktopbrowsermodel.h"
#include "host/pagebridge.h"
#include "host/workspaceorigin.h"
#include "support/fakeplatform.h"
#include "support/fakespeech.h"
#include "support/fakewebview.h"
#include "support/testmain.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Has to match, character for character, the opening of the script that
// DictationRules::updateScript writes; a script that differs is passed over as not being a
// dictation update.
const QString hookPrefix
    = QStringLiteral("if (window.torvaneDesktopSpeechUpdate) {\n  window.torvaneDesktopSpeechUpdate(");

// "status|transcript|message" of every dictation update in the scripts, in order.
QStringList speechUpdates(const QStringList &scripts)
{
    QStringList updates;
    for (const QString &script : scripts) {
        // The view may be sent scripts for other purposes; those are left out of the list.
        if (!script.startsWith(hookPrefix))
            continue;
        // Cuts the call down to its JSON argument: the prefix goes from the front and the four
        // characters ");\n}" from the end.
        const QString json = script.mid(hookPrefix.size()).chopped(QStringLiteral(");\n}").size());
        const QJsonObject update = QJsonDocument::fromJson(json.toUtf8()).object();
        // A missing key reads as an empty string, so an update without a transcript becomes
        // "recording||Listening...". An absent transcript and an empty one look the same in this
        // form.
        updates << update.value(QStringLiteral("status")).toString() + QLatin1Char('|')
                + update.value(QStringLiteral("transcript")).toString() + QLatin1Char('|')
                + update.value(QStringLiteral("message")).toString();
    }
    return updates;
}

// A model wired to fakes, built anew for each table row or test so that no session or recorded
// call carries over. The model is the last member and is therefore destroyed first, while the
// fakes it points to still exist.
struct Fixture
{
    explicit Fixture(QObject *owner, bool withRecognizer = true)
    {
        settings = TestSupport::freshSharedSettings(owner);
        model = std::make_unique<DesktopBrowserModel>(DesktopBrowserModel::Collaborators{
            settings, &views, &launcher, &microphone, withRecognizer ? &recognizer : nullptr});
        // Drops whatever the model sent while it was being built, so updates() starts from an
        // empty list.
        views.mainView->scripts.clear();
    }

    // A torvaneSpeech post from the main frame of a trusted workspace page, as the bridge
    // receives it.
    void post(const QString &bodyJSON)
    {
        const WorkspaceOrigin origin = WorkspaceOrigins::trustedWorkspaceOrigins().first();
        // The body is wrapped in an array and taken out again, so that a bare JSON string such as
        // "start" parses in the same way as an object does.
        const QJsonValue body = QJsonDocument::fromJson("[" + bodyJSON.toUtf8() + "]").array().first();
        // The frame is a main frame and carries the scheme, host and port of a listed workspace
        // origin, taken from that list so the test does not repeat them.
        receiveBridgeMessage(*model, QStringLiteral("torvaneSpeech"), body,
                             BridgeFrame{true, origin.scheme, origin.host, origin.port});
    }

    QStringList updates() const { return speechUpdates(views.mainView->scripts); }

    TorvaneSettings *settings = nullptr;
    FakeWebViewFactory views;
    FakeDesktopLauncher launcher;
    FakeMicrophoneAuthorization microphone;
    ScriptedSpeechRecognizer recognizer;
    std::unique_ptr<DesktopBrowserModel> model;
};

} // namespace

// Dictation in the model, driven through the page command and the recogniser double.
class TestDictation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row gives the steps, the updates the page must get, the calls the recogniser must see
    // and whether a session is left running.
    void stateTable_data()
    {
        // Steps: "post BODY", "hear TEXT" (partial), "finish TEXT" (final), "fail TEXT",
        // "noInput" / "openFails" (the next start's answer), "unavailable".
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<bool>("dictating");

        // The \n stands in a raw string, so it is the JSON parser that turns it into a newline.
        // The trimmed draft leads each transcript, and each partial replaces the one before:
        // "hello" becomes "hello wor", not "hello hello wor".
        QTest::newRow("partial then final gives final then stopped")
            << QStringList{R"(post {"action":"start","draft":"  Dear team \n"})", "hear hello", "hear hello wor",
                           "finish hello world"}
            << QStringList{"recording||Listening...", "recording|Dear team hello|Listening...",
                           "recording|Dear team hello wor|Listening...", "final|Dear team hello world|Dictation added.",
                           "stopped||Dictation stopped."}
            << QStringList{"start", "stop"} << false;
        // Two spaces follow "finish": the first separates the verb, the second is the recognised
        // text. Trimmed, it is empty, so the final carries the draft alone with no space after it.
        QTest::newRow("blank final keeps the draft")
            << QStringList{R"(post {"action":"start","draft":"Dear team"})", "finish  "}
            << QStringList{"recording||Listening...", "final|Dear team|Dictation added.", "stopped||Dictation stopped."}
            << QStringList{"start", "stop"} << false;
        // A failure tells the page twice, first the reason and then the end of the session, and
        // the recogniser is cancelled rather than stopped.
        QTest::newRow("error while recording gives error then stopped")
            << QStringList{R"(post {"action":"start"})", "fail the microphone stopped delivering sound."}
            << QStringList{"recording||Listening...",
                           "error||Dictation stopped: the microphone stopped delivering sound.",
                           "stopped||Dictation stopped."}
            << QStringList{"start", "cancel"} << false;
        QTest::newRow("error after stop gives nothing")
            << QStringList{R"(post {"action":"start"})", R"(post {"action":"stop"})", "fail too late"}
            << QStringList{"recording||Listening...", "stopped||Dictation stopped."} << QStringList{"start", "cancel"}
            << false;
        QTest::newRow("results after stop give nothing")
            << QStringList{R"(post {"action":"start"})", R"(post {"action":"stop"})", "hear late", "finish late"}
            << QStringList{"recording||Listening...", "stopped||Dictation stopped."} << QStringList{"start", "cancel"}
            << false;
        // The running session is cancelled and a new one begun with the new draft, so "three"
        // follows "two" and not "one". The page gets a second "Listening..." with no "stopped"
        // between.
        QTest::newRow("start while recording starts anew without stopped")
            << QStringList{R"(post {"action":"start","draft":"one"})", R"(post {"action":"start","draft":"two"})",
                           "hear three"}
            << QStringList{"recording||Listening...", "recording||Listening...", "recording|two three|Listening..."}
            << QStringList{"start", "cancel", "start"} << true;
        QTest::newRow("stop while idle gives nothing")
            << QStringList{R"(post {"action":"stop"})"} << QStringList{} << QStringList{} << false;
        // An object without an action counts as a toggle, which here ends the session that the
        // first post began.
        QTest::newRow("toggle starts, toggle stops")
            << QStringList{R"(post {"action":"toggle","draft":"d"})", "hear x", R"(post {})"}
            << QStringList{"recording||Listening...", "recording|d x|Listening...", "stopped||Dictation stopped."}
            << QStringList{"start", "cancel"} << false;
        // A string body has no place for a draft, so the transcript is the heard text alone, with
        // no leading space.
        QTest::newRow("plain string body toggles with an empty draft")
            << QStringList{R"(post "start")", "hear hi"}
            << QStringList{"recording||Listening...", "recording|hi|Listening..."} << QStringList{"start"} << true;
        // The second post shows the difference: taken as a start it would begin a new session and
        // end with "start" once more in the calls, but as a toggle it stops.
        QTest::newRow("action in other letter case toggles")
            << QStringList{R"(post {"action":"START","draft":"a"})", R"(post {"action":"START","draft":"b"})"}
            << QStringList{"recording||Listening...", "stopped||Dictation stopped."} << QStringList{"start", "cancel"}
            << false;
        // The recogniser was asked to start, so the call is recorded, but neither cancel nor
        // "stopped" follows a session that never began. The message is fixed and leaves out the
        // text given with the error.
        QTest::newRow("no input device") << QStringList{"noInput", R"(post {"action":"start","draft":"x"})"}
                                         << QStringList{"error||No microphone input was found."} << QStringList{"start"}
                                         << false;
        // Unlike the missing input device, this error puts the recogniser's own text after the
        // colon.
        QTest::newRow("device fails to open")
            << QStringList{"openFails", R"(post {"action":"start"})"}
            << QStringList{"error||Could not start dictation: the microphone could not be opened."}
            << QStringList{"start"} << false;
        // The toggle begins a session, which shows that the failed start left the model idle. The
        // scripted error covers one start only, so the second succeeds.
        QTest::newRow("a failed start leaves the next one working")
            << QStringList{"openFails", R"(post {"action":"start"})", R"(post {"action":"toggle","draft":"ok"})",
                           "finish go"}
            << QStringList{"error||Could not start dictation: the microphone could not be opened.",
                           "recording||Listening...", "final|ok go|Dictation added.", "stopped||Dictation stopped."}
            << QStringList{"start", "start", "stop"} << false;
        // Availability is looked at first: the list of calls stays empty because start is not even
        // tried.
        QTest::newRow("recogniser without a model")
            << QStringList{"unavailable", R"(post {"action":"start"})"}
            << QStringList{"error||Speech recognition is unavailable on this computer."} << QStringList{} << false;
    }

    void stateTable()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, calls);
        QFETCH(bool, dictating);
        Fixture f(this);
        for (const QString &step : steps) {
            const QString verb = step.section(QLatin1Char(' '), 0, 0);
            // Everything after the first space, with further spaces kept: "finish  " gives the
            // verb "finish" and a text of one space.
            const QString rest = step.section(QLatin1Char(' '), 1);
            if (verb == QLatin1String("post"))
                f.post(rest);
            else if (verb == QLatin1String("hear"))
                f.recognizer.hear(rest);
            else if (verb == QLatin1String("finish"))
                f.recognizer.finish(rest);
            else if (verb == QLatin1String("fail"))
                f.recognizer.fail(rest);
            else if (verb == QLatin1String("noInput"))
                f.recognizer.nextStartError = SpeechStartError{SpeechStartError::Kind::noInput, "no microphone."};
            else if (verb == QLatin1String("openFails"))
                f.recognizer.nextStartError
                    = SpeechStartError{SpeechStartError::Kind::openFailed, "the microphone could not be opened."};
            else if (verb == QLatin1String("unavailable"))
                f.recognizer.available = false;
            else
                QFAIL(qPrintable(step));
        }
        // Compared after all steps have run and without waiting, so the updates have to be sent
        // within the calls that cause them.
        QCOMPARE(f.updates(), expected);
        QCOMPARE(f.recognizer.calls, calls);
        QCOMPARE(f.model->isDictating(), dictating);
    }

    void noRecognizerIsUnavailable()
    {
        Fixture f(this, false);
        f.post(R"({"action":"start"})");
        // A model given no recogniser answers with the same words as one whose recogniser reports
        // itself unavailable.
        QCOMPARE(f.updates(), QStringList{"error||Speech recognition is unavailable on this computer."});
        QVERIFY(!f.model->isDictating());
    }

    // The microphone belongs to the account that started dictating: signing out, or another
    // account, stops it at once, and the recogniser's later words reach no one.
    void anAccountChangeStopsDictation_data()
    {
        QTest::addColumn<QString>("next"); // "" signs out, else the next account's id
        QTest::newRow("sign-out") << QString();
        QTest::newRow("another account") << QStringLiteral("user-2");
    }
    void anAccountChangeStopsDictation()
    {
        QFETCH(QString, next);
        Fixture f(this);
        const auto account = [](const QString &id) {
            WorkspaceIdentity identity;
            identity.id = id;
            identity.name = id;
            identity.email = id + QStringLiteral("@example.com");
            identity.authProvider = QStringLiteral("email");
            return WorkspaceSessionState::authenticated(identity);
        };
        // Signs in before dictation starts, so that the session has an account to belong to and
        // the next state is a real change.
        f.model->setWorkspaceSessionState(account(QStringLiteral("user-1")));
        f.post(R"({"action":"start","draft":"x"})");
        QVERIFY(f.model->isDictating());
        f.model->setWorkspaceSessionState(next.isEmpty() ? WorkspaceSessionState::signedOut() : account(next));
        QVERIFY(!f.model->isDictating());
        QCOMPARE(f.recognizer.calls, (QStringList{"start", "cancel"}));
        f.recognizer.hear("late");
        f.recognizer.finish("late");
        // The page is told of the stop, although it did not ask for it, and the two late words add
        // nothing.
        QCOMPARE(f.updates(), (QStringList{"recording||Listening...", "stopped||Dictation stopped."}));
    }

    // The model going away ends the session silently: the page hears nothing more, and the
    // recogniser's later words reach no one.
    void teardownStopsWithoutTellingThePage()
    {
        // Shared with the observer and declared outside the block, so it outlives the fixture and
        // can be read once everything is gone, including anything sent during teardown.
        auto log = std::make_shared<QStringList>();
        {
            Fixture f(this);
            f.views.mainView->scriptObserver = [log](const QString &script) { log->append(script); };
            f.post(R"({"action":"start","draft":"x"})");
            QVERIFY(f.model->isDictating());
            // Destroys the model in the middle of a session while the fakes live on, so the late
            // words below are spoken to a recogniser whose listener no longer exists.
            f.model.reset();
            QCOMPARE(f.recognizer.calls, (QStringList{"start", "cancel"}));
            f.recognizer.hear("late");
            f.recognizer.finish("late");
            f.recognizer.fail("late");
        }
        // Just the first update: unlike a stop or an account change, teardown sends no "stopped".
        QCOMPARE(speechUpdates(*log), QStringList{"recording||Listening..."});
    }
};

KOV_TEST_MAIN(TestDictation)
#include "tst_dictation.moc"
