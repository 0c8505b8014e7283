/*
 * Exercises the path on which the model answers chat messages through OpenAI directly, with a
 * loopback service in OpenAI's place. A test posts a request as the page would; the model looks up
 * a key, sends the message, and hands its answer back by running a script in the page. The tests
 * find that answer in the scripts recorded by the fake web view, matched by request identifier,
 * and then inspect what the service received. Keys come from a delayed fake source, a keychain
 * over an in-memory store, or the environment. The remaining cases cover failures, refusals that
 * must send nothing, status requests and cancelling.
 */
#include "agentroutes.h"
#include "chat/localopenaiservice.h"
#include "chat/openaikeychain.h"
#include "chat/openaikeysource.h"
#include "chat/openairules.h"
#include "foundation/torvanesettings.h"
#include "host/desktopbrowsermodel.h"
#include "standinservice.h"
#include "support/fakeplatform.h"
#include "support/fakewebview.h"
#include "support/memorysecretstore.h"
#include "support/testmain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTimer>

namespace {

// A key source that answers later, like a keychain would; counts its reads.
class FakeKeySource : public OpenAIKeySource
{
public:
    // The key handed out on the next read; an empty optional stands for an account with no saved
    // key.
    std::optional<QString> key;
    QStringList accounts;
    void readKey(const QString &accountID, QObject *context, std::function<void(const OpenAIKeyRead &)> done) override
    {
        accounts.append(accountID);
        // The key is copied when the read starts, so changing the field afterwards does not alter
        // a read under way. The context object ties the timer to its receiver: if that is
        // destroyed first, done is not called.
        QTimer::singleShot(10, context, [done, value = key] { done(OpenAIKeyRead{value, false}); });
    }
};

} // namespace

// The direct OpenAI path of the model against a loopback stand-in of OpenAI.
class TestLocalOpenAI : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Standin::Service> m_openAI;
    TorvaneSettings *m_settings = nullptr;
    // The model receives pointers to these fakes and to the key source. They are declared before
    // m_model, so they outlive it even when the members are destroyed in reverse order.
    FakeWebViewFactory m_views;
    FakeDesktopLauncher m_launcher;
    FakeMicrophoneAuthorization m_microphone;
    FakeKeySource m_keys;
    std::unique_ptr<DesktopBrowserModel> m_model;

    // The answers the page received through its hook, in order.
    QList<QJsonObject> answers() const
    {
        QList<QJsonObject> out;
        // Must match the start of the script the model runs, character for character; other
        // scripts are skipped by this test.
        const QString prefix
            = QStringLiteral("if (window.torvaneDesktopOpenAIUpdate) {\n  window.torvaneDesktopOpenAIUpdate(");
        // The view is reached through a pointer, so its list is not const here; as_const keeps the
        // loop from detaching it.
        for (const QString &script : std::as_const(m_views.mainView->scripts)) {
            if (!script.startsWith(prefix))
                continue;
            // What is left between prefix and ending is the JSON argument. The ending is four
            // characters, so a script of prefix length plus 24 yields 20 characters of JSON.
            const QString json
                = script.mid(prefix.size(), script.size() - prefix.size() - QStringLiteral(");\n}").size());
            out.append(QJsonDocument::fromJson(json.toUtf8()).object());
        }
        return out;
    }
    // Polls for up to ten seconds while events are processed, as key reads and replies arrive
    // later. On a timeout it returns an empty object, so the caller's comparisons fail and not
    // this helper.
    QJsonObject answerFor(const QString &id)
    {
        QJsonObject found;
        (void)QTest::qWaitFor(
            [&] {
                for (const QJsonObject &answer : answers()) {
                    if (answer.value("id").toString() == id) {
                        found = answer;
                        return true;
                    }
                }
                return false;
            },
            10000);
        return found;
    }
    // Enters the model where a page message would arrive. Text that does not parse to an object
    // becomes an empty request.
    void post(const char *json) { m_model->handleLocalOpenAIRequest(TestSupport::json(json).toObject()); }

private Q_SLOTS:
    void init()
    {
        m_openAI = std::make_unique<Standin::Service>();
        QVERIFY(m_openAI->listen() > 0);
        m_settings = TestSupport::freshSharedSettings(this);
        // Sends the direct path to the loopback service. It is written before the model is built
        // and before any message is posted.
        m_settings->setValue(QLatin1String(OpenAIRules::apiBaseSettingsKey), m_openAI->baseUrl().toString());
        m_model = std::make_unique<DesktopBrowserModel>(
            DesktopBrowserModel::Collaborators{m_settings, &m_views, &m_launcher, &m_microphone});
        WorkspaceIdentity identity;
        identity.id = QStringLiteral("user-1");
        // Gives the model an account without a real sign-in; user-1 is the account for which the
        // key is then looked up.
        m_model->setWorkspaceSessionState(WorkspaceSessionState::authenticated(identity));
        m_keys.key = QStringLiteral("sk-saved");
        m_keys.accounts.clear();
        m_model->setOpenAIKeySource(&m_keys);
        // Setting up may already have run scripts in the page, so the record starts empty for the
        // test itself.
        m_views.mainView->scripts.clear();
        // A key in the environment of whoever runs the tests would otherwise answer where no key
        // is expected.
        qunsetenv("OPENAI_API_KEY");
    }

    void cleanup()
    {
        // The model goes first, since it uses the settings and talks to the service. The shared
        // settings are cleared once nothing here uses them.
        m_model.reset();
        m_openAI.reset();
        TorvaneSettings::setShared(nullptr);
        qunsetenv("OPENAI_API_KEY");
    }

    void messageIsAnsweredWithTheSavedKey()
    {
        // The request is uneven on purpose: blanks around the message, a capitalised role, a
        // system entry, and a history that already ends with the message.
        post(R"({"id":"o1","message":"  What next? ","agentMode":"Ads","threadId":"t1",
                 "workspaceContext":{"scopeInstruction":"Only ads.","helpers":[{"name":"Copy"}]},
                 "history":[{"role":"user","content":"Earlier"},{"role":"Assistant","content":"Reply"},
                            {"role":"system","content":"ignored"},{"role":"user","content":"What next?"}]})");
        const QJsonObject answer = answerFor(QStringLiteral("o1"));
        QCOMPARE(answer.value("ok").toBool(), true);
        QCOMPARE(answer.value("kind").toString(), QStringLiteral("message"));
        QCOMPARE(answer.value("model").toString(), QStringLiteral("gpt-5.6-sol"));
        QCOMPARE(answer.value("text").toString(), QStringLiteral("Stand-in OpenAI answer: What next?"));
        // One entry in the list shows that the key was read once for this message, and for the
        // signed-in account.
        QCOMPARE(m_keys.accounts, QStringList{QStringLiteral("user-1")});

        const auto sent = m_openAI->requests(QStringLiteral("/v1/responses"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().header("Authorization"), QByteArray("Bearer sk-saved"));
        QCOMPARE(sent.first().header("Content-Type"), QByteArray("application/json"));
        QVERIFY(!sent.first().hasHeader("Cookie"));
        const QJsonObject body = QJsonDocument::fromJson(sent.first().body).object();
        const QString instructions = body.value("instructions").toString();
        QVERIFY(instructions.contains(QStringLiteral("Act as Kov AI's Ads subagent.")));
        QVERIFY(instructions.contains(
            QStringLiteral("Dedicated workspace policy:\nYou are working inside Dedicated Workspace. Only ads.")));
        const QJsonArray input = body.value("input").toArray();
        // The page already ended its history with the message: it is not sent twice.
        QCOMPARE(input.size(), 3);
        // The role was posted as "Assistant" and is sent in lower case.
        QCOMPARE(input.at(1).toObject().value("role").toString(), QStringLiteral("assistant"));
        QCOMPARE(input.at(2).toObject().value("content").toString(), QStringLiteral("What next?"));
    }

    // The shell gives the model the settings pane's keychain: a key saved there answers.
    void keySavedInTheKeychainAnswers()
    {
        // Shared with the keychain, so the test can look at the recorded calls and change the
        // store's mode after handing it over.
        auto keyring = std::make_shared<MemorySecretStore>();
        OpenAIKeychain keychain(m_settings, keyring);
        bool saved = false;
        keychain.saveAPIKey(QStringLiteral("sk-from-keyring"), QStringLiteral("user-1"), this,
                            [&](const std::optional<OpenAIKeychainError> &error) { saved = !error; });
        // The result comes through a callback and the flag is set just when there is no error, so
        // a failed save shows up here as a timeout.
        QTRY_VERIFY(saved);
        m_model->setOpenAIKeySource(&keychain);

        post(R"({"id":"k1","message":"Hello"})");
        QCOMPARE(answerFor(QStringLiteral("k1")).value("ok").toBool(), true);
        const auto sent = m_openAI->requests(QStringLiteral("/v1/responses"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().header("Authorization"), QByteArray("Bearer sk-from-keyring"));
        // Sending is when the keyring may ask the user to unlock it.
        QCOMPARE(keyring->calls.last(), QStringLiteral("read-interactive"));
        // The keychain is a local object and ends with this function, so the model is pointed back
        // at the source that outlives it.
        m_model->setOpenAIKeySource(&m_keys);
    }

    // Behind a keyring that stays locked the message is refused with that reason, not sent
    // anywhere else, and the settings still know a key is saved.
    void aLockedKeyringIsSaidSo()
    {
        auto keyring = std::make_shared<MemorySecretStore>();
        OpenAIKeychain keychain(m_settings, keyring);
        bool saved = false;
        keychain.saveAPIKey(QStringLiteral("sk-from-keyring"), QStringLiteral("user-1"), this,
                            [&](const std::optional<OpenAIKeychainError> &error) { saved = !error; });
        QTRY_VERIFY(saved);
        // Locked after the save has succeeded, so a key does exist and simply cannot be read.
        keyring->mode = MemorySecretStore::Mode::Locked;
        m_model->setOpenAIKeySource(&keychain);

        post(R"({"id":"locked1","message":"Hello"})");
        const QJsonObject answer = answerFor(QStringLiteral("locked1"));
        QCOMPARE(answer.value("ok").toBool(), false);
        QCOMPARE(answer.value("error").toString(), OpenAIRules::LocalOpenAIError::keyringLocked().description());
        // The wording must not suggest a missing key, which would send the user off to enter one
        // that is already saved.
        QVERIFY(!answer.value("error").toString().contains(QLatin1String("API key")));
        QVERIFY(m_openAI->requests(QStringLiteral("/v1/responses")).isEmpty());
        QCOMPARE(keyring->calls.last(), QStringLiteral("read-interactive"));
        // The hint is still there although the store is locked, so the settings can show a saved
        // key without unlocking anything.
        QVERIFY(keychain.hasSavedAPIKeyHint(QStringLiteral("user-1")));
        m_model->setOpenAIKeySource(&m_keys);
    }

    void failures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        // When the error body holds a message, it is passed on to the page unchanged.
        QTest::newRow("401 with OpenAI's message")
            << 401 << QByteArray("application/json")
            << QByteArray(R"({"error":{"message":"Incorrect API key provided: sk-s***."}})")
            << "Incorrect API key provided: sk-s***.";
        // With no message in the error object, the text is made from the status code, here 429.
        QTest::newRow("429 without a message") << 429 << QByteArray("application/json") << QByteArray(R"({"error":{}})")
                                               << "OpenAI request failed with HTTP 429.";
        // A body that is not JSON gives the unreadable-reply error, even though the status alone
        // already says that the request failed.
        QTest::newRow("502 with HTML") << 502 << QByteArray("text/html") << QByteArray("<html>Bad gateway</html>")
                                       << "The OpenAI reply could not be read";
        // A 200 reply can fail as well: two blanks in the output text count as no answer.
        QTest::newRow("only blank text") << 200 << QByteArray("application/json")
                                         << QByteArray(R"({"output_text":"  "})")
                                         << "OpenAI returned an empty response.";
    }

    void failures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        Standin::ScriptedReply reply;
        reply.status = status;
        reply.body = body;
        // The content type varies by row, so the reply is put together by hand and not with the
        // JSON helper.
        reply.headers.emplaceBack("Content-Type", contentType);
        m_openAI->script("POST", QStringLiteral("/v1/responses"), reply);
        post(R"({"id":"f1","message":"Hi"})");
        const QJsonObject answer = answerFor(QStringLiteral("f1"));
        // The default is true, so an answer without the field, or no answer at all, fails the
        // comparison and is not taken for a refusal.
        QCOMPARE(answer.value("ok").toBool(true), false);
        // Compares just the beginning, which leaves room for details after the text about an
        // unreadable reply.
        QVERIFY2(answer.value("error").toString().startsWith(error), qPrintable(answer.value("error").toString()));
        QVERIFY(!answer.contains("text"));
    }

    void environmentKeyAnswersButStatusReportsNoSavedKey()
    {
        m_keys.key.reset();
        // The surrounding blanks and the line break must be gone before the key is put in the
        // header, where "Bearer sk-env" is expected.
        qputenv("OPENAI_API_KEY", "  sk-env \n");
        post(R"({"id":"e1","message":"Hi"})");
        QCOMPARE(answerFor(QStringLiteral("e1")).value("ok").toBool(), true);
        QCOMPARE(m_openAI->requests(QStringLiteral("/v1/responses")).first().header("Authorization"),
                 QByteArray("Bearer sk-env"));

        post(R"({"id":"s1","action":"status"})");
        const QJsonObject status = answerFor(QStringLiteral("s1"));
        QCOMPARE(status.value("kind").toString(), QStringLiteral("status"));
        QCOMPARE(status.value("enabled").toBool(), true);
        // The environment key answers messages but is not reported as a saved one. The default of
        // true makes a missing field fail here.
        QCOMPARE(status.value("hasAPIKey").toBool(true), false);
    }

    void statusReportsTheSavedKeyHint()
    {
        // Sets the hint directly, without saving a key, to show that this setting is enough for
        // the status to report one.
        m_settings->setValue(*OpenAIRules::keyHintSettingsKey(QStringLiteral("user-1")), true);
        post(R"({"id":"s2","action":"status"})");
        QCOMPARE(answerFor(QStringLiteral("s2")).value("hasAPIKey").toBool(), true);
        // Watches from here on, so the single signal counted below belongs to the openSettings
        // request, which is answered like a status request.
        QSignalSpy settings(m_model.get(), &DesktopBrowserModel::settingsRequestIDChanged);
        post(R"({"id":"s3","action":"openSettings","section":"usage"})");
        QCOMPARE(answerFor(QStringLiteral("s3")).value("kind").toString(), QStringLiteral("status"));
        QCOMPARE(settings.size(), 1);
    }

    void refusalsSendNothing_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("error");
        // An empty setup leaves everything in working order, so the blank message alone causes the
        // refusal.
        QTest::newRow("empty message") << ""
                                       << R"({"id":"r","message":" \n "})"
                                       << "Type a message before sending.";
        QTest::newRow("path switched off") << "off"
                                           << R"({"id":"r","message":"Hi"})"
                                           << "Direct OpenAI fallback is off. Enable it in Kov AI Settings.";
        QTest::newRow("no key anywhere") << "nokey"
                                         << R"({"id":"r","message":"Hi"})"
                                         << "Direct OpenAI is not connected.";
        // Unlike the loopback address the other tests use, this host is remote, so the key must
        // not travel to it over an unencrypted connection.
        QTest::newRow("plain http to another host") << "http"
                                                    << R"({"id":"r","message":"Hi"})"
                                                    << "The OpenAI API URL is invalid.";
    }

    void refusalsSendNothing()
    {
        QFETCH(QString, setup);
        QFETCH(QString, body);
        QFETCH(QString, error);
        if (setup == QLatin1String("off"))
            m_settings->setUseOpenAIFallback(false);
        // init() has already unset the environment variable, so clearing the fake source leaves no
        // key to fall back on.
        if (setup == QLatin1String("nokey"))
            m_keys.key.reset();
        if (setup == QLatin1String("http"))
            m_settings->setValue(QLatin1String(OpenAIRules::apiBaseSettingsKey),
                                 QStringLiteral("http://api.openai.com"));
        m_model->handleLocalOpenAIRequest(QJsonDocument::fromJson(body.toUtf8()).object());
        QCOMPARE(answerFor(QStringLiteral("r")).value("error").toString(), error);
        // Checked after the refusal has arrived, when the request is over; any earlier, an empty
        // list would prove little.
        QVERIFY(m_openAI->requests(QStringLiteral("/v1/responses")).isEmpty());
    }

    void pageGivingUpEndsTheRequest()
    {
        // The reply stays outstanding, so the request is still running when the cancel messages
        // come.
        m_openAI->script("POST", QStringLiteral("/v1/responses"), Standin::ScriptedReply::hang());
        post(R"({"id":"slow","message":"Hi"})");
        // The key read takes about ten milliseconds, so the test waits until the message has
        // reached the service. Otherwise the cancel could come before anything was sent.
        QTRY_COMPARE(m_openAI->requests(QStringLiteral("/v1/responses")).size(), 1);
        QCOMPARE(m_model->localOpenAIService()->runningCount(), 1);
        // A cancel for an unknown identifier must leave the running request alone, so the count
        // stays at one.
        post(R"({"id":"other","action":"cancel"})");
        QCOMPARE(m_model->localOpenAIService()->runningCount(), 1);
        post(R"({"id":"slow","action":"cancel"})");
        // The request leaves the running count within the cancel call, without waiting for the
        // network.
        QCOMPARE(m_model->localOpenAIService()->runningCount(), 0);
        // Leaves time for a late answer to appear. The page has given up, so neither the cancelled
        // message nor the cancel requests may produce one.
        QTest::qWait(200);
        QVERIFY(answers().isEmpty());
    }
};

KOV_TEST_MAIN(TestLocalOpenAI)
#include "tst_localopenai.moc"
