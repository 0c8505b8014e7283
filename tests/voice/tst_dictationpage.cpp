/*
 * Takes dictation through a real page and the model's own bridge, using a small fixture page from
 * a local service. The service, the engine and the model are made once and shared, and init()
 * reloads the page to get an empty update list. A click in the page starts or stops a session, the
 * recogniser double speaks, and the page's own record in window.speechUpdates is read back and
 * compared. The draft "Dear team" comes from the page, as no test here writes it.
 */
#include "foundation/torvanesettings.h"
#include "host/desktopbrowsermodel.h"
#include "host/webprofile.h"
#include "standinservice.h"
#include "support/fakeplatform.h"
#include "support/fakespeech.h"
#include "support/realengine.h"
#include "support/testmain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlEngine>
#include <QTemporaryDir>

namespace {

using TestSupport::evaluate;

} // namespace

// A page served by the stand-in in the real web engine dictates through the bridge, with the
// recogniser double playing the engine: the page hears every update, in order, and its
// message box ends with the draft and the transcript.
class TestDictationPage : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Standin::Service> m_service;
    std::unique_ptr<TestSupport::RealWebEngine> m_web;
    FakeDesktopLauncher m_launcher;
    FakeMicrophoneAuthorization m_microphone;
    ScriptedSpeechRecognizer m_recognizer;
    // The model points into m_web, m_service and the fakes serve both, so cleanupTestCase() takes
    // the model down first.
    std::unique_ptr<DesktopBrowserModel> m_model;

    // "status|transcript|message" of every update the page received.
    QStringList pageUpdates()
    {
        QStringList updates;
        const QJsonArray list
            = QJsonDocument::fromJson(
                  evaluate(m_model->webView(), QStringLiteral("JSON.stringify(window.speechUpdates)")).toUtf8())
                  .array();
        for (const QJsonValue &value : list) {
            const QJsonObject update = value.toObject();
            updates << update.value(QStringLiteral("status")).toString() + QLatin1Char('|')
                    + update.value(QStringLiteral("transcript")).toString() + QLatin1Char('|')
                    + update.value(QStringLiteral("message")).toString();
        }
        return updates;
    }

    void clickDictate()
    {
        // Returns without waiting for the page to handle the click, so callers poll for the
        // effect.
        m_model->webView()->runJavaScript(QStringLiteral("document.getElementById('dictate').click()"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        TestSupport::freshSharedSettings(this);
        m_service = std::make_unique<Standin::Service>();
        // The service has to be listening before its base URL is used below; a port of 0 would
        // mean that it is not.
        QVERIFY(m_service->listen() > 0);
        m_service->script(
            "GET", QStringLiteral("/dictation.html"),
            Standin::ScriptedReply::html(200, TestSupport::readData(QStringLiteral("voice/dictation-page.html"))));
        // Both variables are set before the model is built and removed again in cleanupTestCase(),
        // so they last no longer than this test class.
        qputenv("TORVANE_LOCAL_QA", "1");
        qputenv("TORVANE_API_BASE_URL", m_service->baseUrl().toString().toUtf8());

        m_web = std::make_unique<TestSupport::RealWebEngine>();
        m_model = std::make_unique<DesktopBrowserModel>(DesktopBrowserModel::Collaborators{
            TorvaneSettings::shared(), &m_web->views, &m_launcher, &m_microphone, &m_recognizer});
    }

    void cleanupTestCase()
    {
        // The model was given a pointer to the views inside m_web, so it has to go before the
        // engine that owns them.
        m_model.reset();
        m_web.reset();
        qunsetenv("TORVANE_LOCAL_QA");
        qunsetenv("TORVANE_API_BASE_URL");
    }

    void init()
    {
        m_recognizer.calls.clear();
        m_model->load(m_service->baseUrl().resolved(QUrl(QStringLiteral("/dictation.html"))));
        // The trailing count is what tells a new page from the old one: each test leaves at least
        // one update behind, so the old page cannot end in 0, and -1 means that the page's script
        // has not yet made the list.
        QTRY_COMPARE_WITH_TIMEOUT(
            evaluate(m_model->webView(),
                     QStringLiteral("document.readyState + ' ' + document.title "
                                    "+ ' ' + (window.speechUpdates ? window.speechUpdates.length : -1)")),
            QStringLiteral("complete Dictation fixture 0"), 20000);
    }

    void dictatesAfterTheDraftAndStopsOnTheFinal()
    {
        clickDictate();
        QTRY_COMPARE_WITH_TIMEOUT(m_recognizer.calls, QStringList{QStringLiteral("start")}, 10000);
        // Waits until the page has "Listening..." before the double speaks. The partial and the
        // final then follow back to back, so the page must get both, in the order they were
        // spoken.
        QTRY_COMPARE_WITH_TIMEOUT(pageUpdates().size(), 1, 10000);
        m_recognizer.hear(QStringLiteral("open my"));
        m_recognizer.finish(QStringLiteral("open my inbox"));
        const QStringList expected{"recording||Listening...", "recording|Dear team open my|Listening...",
                                   "final|Dear team open my inbox|Dictation added.", "stopped||Dictation stopped."};
        QTRY_COMPARE_WITH_TIMEOUT(pageUpdates(), expected, 10000);
        QCOMPARE(evaluate(m_model->webView(), QStringLiteral("document.getElementById('message').value")),
                 QStringLiteral("Dear team open my inbox"));
        QVERIFY(!m_model->isDictating());
    }

    void secondPressStops()
    {
        clickDictate();
        QTRY_VERIFY_WITH_TIMEOUT(m_model->isDictating(), 10000);
        m_recognizer.hear(QStringLiteral("call"));
        // The second update is the partial. Waiting for it keeps the next click from overtaking
        // the heard word.
        QTRY_COMPARE_WITH_TIMEOUT(pageUpdates().size(), 2, 10000);
        clickDictate();
        const QStringList expected{"recording||Listening...", "recording|Dear team call|Listening...",
                                   "stopped||Dictation stopped."};
        QTRY_COMPARE_WITH_TIMEOUT(pageUpdates(), expected, 10000);
        QCOMPARE(m_recognizer.calls, (QStringList{"start", "cancel"}));
        // The recogniser's late words reach nobody.
        m_recognizer.finish(QStringLiteral("call david"));
        // That nothing arrives cannot be polled for: an immediate comparison would pass before a
        // late update had time to reach the page.
        QTest::qWait(300);
        QCOMPARE(pageUpdates(), expected);
    }

    void noMicrophoneIsSaidPlainly()
    {
        m_recognizer.nextStartError = SpeechStartError{SpeechStartError::Kind::noInput, QStringLiteral("none.")};
        clickDictate();
        // One update is the whole record, with no "recording" before it and no "stopped" after it.
        // The text "none." from the scripted error is not passed on.
        QTRY_COMPARE_WITH_TIMEOUT(pageUpdates(), QStringList{"error||No microphone input was found."}, 10000);
        // Looks at the page's own status element too, so the message is shown and not merely
        // received.
        QCOMPARE(evaluate(m_model->webView(), QStringLiteral("document.getElementById('status').textContent")),
                 QStringLiteral("No microphone input was found."));
        QVERIFY(!m_model->isDictating());
    }
};

KOV_TEST_MAIN(TestDictationPage)
#include "tst_dictationpage.moc"
