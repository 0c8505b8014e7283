/*
 * Runs one `DesktopBrowserModel` against the real web engine and a small local HTTP server, to
 * check which pages get the script bridge and the theme. `initTestCase` starts the server, points
 * the workspace address at it, builds the model and queues a first page before the views exist;
 * the tests then share that model in order. `showMainSurface` brings up a new page and installs
 * recording hooks, a test posts a message from the page, and the model's answers are read back as
 * JSON text. The last test opens an in-app tab on the same origin and expects neither bridge nor
 * theme.
 */
#include "foundation/torvanesettings.h"
#include "host/desktopbrowsermodel.h"
#include "host/webprofile.h"
#include "support/fakeplatform.h"
#include "support/realengine.h"
#include "support/testmain.h"

#include <QHttpServer>
#include <QHttpServerResponse>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>

namespace {

// A loopback workspace serving one plain page (no hooks of its own: the test adds them).
class Site
{
public:
    // The route pattern takes one path segment, so /first.html, /hosted.html and /tab.html return
    // the same page and tests can tell them apart by address.
    Site()
    {
        m_server.route(QStringLiteral("/<arg>"), [](const QString &) {
            return QHttpServerResponse(QByteArrayLiteral("text/html"),
                                       QByteArrayLiteral("<!doctype html><title>Hosted</title><p>hosted</p>"));
        });
        // Port 0 lets the system pick a free one, which keeps parallel runs from colliding. A port
        // of 0 afterwards means listening failed, and `initTestCase` stops on it.
        m_port = m_server.listen(QHostAddress::LocalHost, 0);
    }
    // Written with the numeric address because `showMainSurface` compares this text with the
    // page's `location.origin`, where "localhost" would not match.
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    QUrl url(const QString &path) const { return QUrl(base() + path); }
    int port() const { return m_port; }

private:
    QHttpServer m_server;
    int m_port = 0;
};

// The script's result as text, waited for; empty when none came.
using TestSupport::evaluate;

// Installs hooks that record every answer the client sends, as JSON text, in arrival order.
const QString recordAnswers = QStringLiteral(
    "window.recorded = {action: [], speech: []};"
    "window.torvaneDesktopActionUpdate = function (a) { window.recorded.action.push(JSON.stringify(a)); };"
    "window.torvaneDesktopSpeechUpdate = function (u) { window.recorded.speech.push(JSON.stringify(u)); };"
    "'recording'");

// The result is JSON inside JSON: an array whose entries are themselves JSON texts. This keeps the
// exact wording of an answer for comparison, and the value is "[]" while nothing has arrived.
const QString recordedActions = QStringLiteral("JSON.stringify(window.recorded.action)");
const QString recordedSpeech = QStringLiteral("JSON.stringify(window.recorded.speech)");
// Reads the custom property from the root element. The hosted page has no styles of its own, so a
// value there can only come from the injected theme, and without one the result is empty.
const QString rootBackground
    = QStringLiteral("getComputedStyle(document.documentElement).getPropertyValue('--bg').trim()");

} // namespace

// The host model with its page bridge and theme scripts, in the real web engine: pages of
// the main web view reach the model and hear back; pages of in-app tabs reach nothing.
class TestModelBridge : public QObject
{
    Q_OBJECT

private:
    // Shared by the whole run and released by hand in `cleanupTestCase`, because the order in
    // which they go matters.
    std::unique_ptr<Site> m_site;
    std::unique_ptr<TestSupport::RealWebEngine> m_web;
    FakeDesktopLauncher m_launcher;
    FakeMicrophoneAuthorization m_microphone;
    std::unique_ptr<DesktopBrowserModel> m_model;

    // Shows the built-in chat page or the hosted page in the main view, with answer hooks.
    bool showMainSurface(bool chat)
    {
        WebViewHandle *main = m_model->webView();
        // Marks the page shown now, so that it cannot pass for the one asked for.
        if (!main->url().isEmpty())
            evaluate(main, QStringLiteral("window.previousPage = true"));
        if (chat) {
            m_model->loadDesktopChat();
        } else {
            m_model->load(m_site->url(QStringLiteral("/hosted.html")));
        }
        const QString expectedTitle = chat ? QStringLiteral("Kov AI Operator") : QStringLiteral("Hosted");
        if (!QTest::qWaitFor(
                [&] {
                    return evaluate(main,
                                    QStringLiteral("(window.previousPage ? 'previous ' : '') + "
                                                   "document.readyState + ' ' + document.title + ' ' + "
                                                   "location.origin"))
                        == QStringLiteral("complete ") + expectedTitle + QLatin1Char(' ') + m_site->base();
                },
                20000))
            return false;
        // Hooks vanish with the page they were set on, so they are installed after each load. This
        // also starts the test with empty lists.
        return evaluate(main, recordAnswers) == QLatin1String("recording");
    }

private Q_SLOTS:
    // The order is fixed: the server has to listen before its port can go into the environment,
    // and the environment has to be set before the model works out workspace addresses.
    void initTestCase()
    {
        TestSupport::freshSharedSettings(this);
        m_site = std::make_unique<Site>();
        QVERIFY(m_site->port() > 0);
        qputenv("TORVANE_LOCAL_QA", "1");
        qputenv("TORVANE_API_BASE_URL", m_site->base().toUtf8());

        // `Later` holds back the views, so the load below is asked for while there is nothing to
        // show it in. `attachQmlEngine()` then supplies them.
        m_web = std::make_unique<TestSupport::RealWebEngine>(TestSupport::RealWebEngine::Views::Later);
        m_model = std::make_unique<DesktopBrowserModel>(
            DesktopBrowserModel::Collaborators{TorvaneSettings::shared(), &m_web->views, &m_launcher, &m_microphone});
        // As in the application: the model exists, and asks for pages, before the QML engine
        // builds its views.
        m_model->load(m_site->url(QStringLiteral("/first.html")));
        m_web->attachQmlEngine();
    }

    // Must stay the first test, as Qt Test runs slots in order of declaration: it looks at the
    // page queued in `initTestCase`, which later tests replace. It asks for no load itself, so the
    // page only appears if the queued request was kept.
    void pageQueuedBeforeTheViewExistedHasBridgeAndTheme()
    {
        WebViewHandle *main = m_model->webView();
        QTRY_COMPARE_WITH_TIMEOUT(evaluate(main, QStringLiteral("document.readyState + ' ' + location.pathname")),
                                  QStringLiteral("complete /first.html"), 20000);
        QCOMPARE(
            evaluate(main, QStringLiteral("typeof window.webkit.messageHandlers.torvaneDesktopAction.postMessage")),
            QStringLiteral("function"));
        QVERIFY(!evaluate(main, rootBackground).isEmpty());
    }

    void cleanupTestCase()
    {
        // The pages go before the profile and the engine.
        m_model.reset();
        // The model was given a pointer to the view factory inside this object, so it has to be
        // gone by now.
        m_web.reset();
        qunsetenv("TORVANE_LOCAL_QA");
        qunsetenv("TORVANE_API_BASE_URL");
    }

    // Crosses the two page kinds with two bodies. `body` is JavaScript source pasted into the
    // call, so "'text'" posts a plain string, which is no valid request and has no id to echo.
    void mainViewPagesGetDesktopActionAnswers_data()
    {
        QTest::addColumn<bool>("chat");
        QTest::addColumn<QString>("body");
        // Empty: the answer carries a fresh id of its own.
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("error");

        const QString unknown = QStringLiteral("Kov AI does not know that desktop action yet.");
        const QString invalid = QStringLiteral("Invalid desktop action request.");
        QTest::newRow("hosted page, unknown action")
            << false << QStringLiteral("{id: 'A1', action: 'nope'}") << QStringLiteral("A1") << unknown;
        QTest::newRow("hosted page, text body") << false << QStringLiteral("'text'") << QString() << invalid;
        QTest::newRow("chat page, unknown action")
            << true << QStringLiteral("{id: 'A1', action: 'nope'}") << QStringLiteral("A1") << unknown;
        QTest::newRow("chat page, text body") << true << QStringLiteral("'text'") << QString() << invalid;
    }

    void mainViewPagesGetDesktopActionAnswers()
    {
        QFETCH(bool, chat);
        QFETCH(QString, body);
        QFETCH(QString, id);
        QFETCH(QString, error);

        // A new page for each row means an empty recorder, so the single answer expected below
        // belongs to this message.
        QVERIFY(showMainSurface(chat));
        WebViewHandle *main = m_model->webView();
        main->runJavaScript(
            QStringLiteral("window.webkit.messageHandlers.torvaneDesktopAction.postMessage(%1)").arg(body));
        QTRY_VERIFY_WITH_TIMEOUT(evaluate(main, recordedActions) != QLatin1String("[]"), 10000);

        const QJsonArray answers = QJsonDocument::fromJson(evaluate(main, recordedActions).toUtf8()).array();
        QCOMPARE(answers.size(), 1);
        const QString answer = answers.at(0).toString();
        QString expectedId = id;
        // A request without an id is answered under a generated one, which cannot be known
        // beforehand. The pattern checks its form, an uppercase UUID at the very start, and the
        // captured value goes into the expected text.
        if (id.isEmpty()) {
            static const QRegularExpression uuid(
                QStringLiteral("^\\{\"id\":\"([0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12})\""));
            const QRegularExpressionMatch match = uuid.match(answer);
            QVERIFY2(match.hasMatch(), qPrintable(answer));
            expectedId = match.captured(1);
        }
        // Compared as text, so key order and spacing count as well as values. For the id "A1" it
        // starts with {"id":"A1","ok":false. Passing both values in one `arg` call keeps a percent
        // sign in the first from being taken as a placeholder.
        QCOMPARE(answer,
                 QStringLiteral("{\"id\":\"%1\",\"ok\":false,\"kind\":\"desktopAction\",\"error\":\"%2\"}")
                     .arg(expectedId, error));
    }

    // Only the presence of a status is checked, not which one. The empty action list shows that
    // speech updates do not go out through the other hook.
    void mainViewSpeechStartReachesTheModel()
    {
        QVERIFY(showMainSurface(false));
        WebViewHandle *main = m_model->webView();
        main->runJavaScript(QStringLiteral(
            "window.webkit.messageHandlers.torvaneSpeech.postMessage({action: 'start', draft: 'Hello'})"));
        QTRY_VERIFY_WITH_TIMEOUT(evaluate(main, recordedSpeech) != QLatin1String("[]"), 10000);
        const QJsonArray updates = QJsonDocument::fromJson(evaluate(main, recordedSpeech).toUtf8()).array();
        // Second decoding step: the array entry is a string that holds the update's own JSON.
        const QJsonObject first = QJsonDocument::fromJson(updates.at(0).toString().toUtf8()).object();
        QVERIFY2(!first.value(QLatin1String("status")).toString().isEmpty(), qPrintable(updates.at(0).toString()));
        QCOMPARE(evaluate(main, recordedActions), QStringLiteral("[]"));
    }

    void themeReachesMainViewPages_data()
    {
        QTest::addColumn<bool>("chat");
        QTest::newRow("hosted page") << false;
        QTest::newRow("chat page") << true;
    }

    // Runs for both page kinds because they reach the view in different ways, one over HTTP and
    // one as HTML text.
    void themeReachesMainViewPages()
    {
        QFETCH(bool, chat);
        QVERIFY(showMainSurface(chat));
        QVERIFY(!evaluate(m_model->webView(), rootBackground).isEmpty());
    }

    // A tab on the very workspace origin the main view trusts: still neither bridge nor theme.
    void inAppTabsHaveNoBridgeAndNoTheme()
    {
        // Comes from the same server as the main view's pages, so the origin is equal and only the
        // kind of view can make the difference.
        const QUrl page = m_site->url(QStringLiteral("/tab.html"));
        m_model->openInAppBrowserTab(page);
        QCOMPARE(m_model->browserTabSessions().size(), size_t(2));
        WebViewHandle *tab = m_model->browserTabSessions().back()->webView;
        QVERIFY(tab != m_model->webView());
        // The page has to be complete first. Missing objects on a page still loading would say
        // nothing about what the tab is given.
        QTRY_COMPARE_WITH_TIMEOUT(evaluate(tab, QStringLiteral("document.readyState + ' ' + location.href")),
                                  QStringLiteral("complete ") + page.toString(), 20000);

        QCOMPARE(evaluate(tab, QStringLiteral("typeof window.webkit")), QStringLiteral("undefined"));
        QCOMPARE(evaluate(tab, QStringLiteral("typeof window.torvaneApplyDesktopTheme")), QStringLiteral("undefined"));
        // `evaluate` also gives empty text when no result comes. The two "undefined" answers
        // before this show that scripts do get replies here, so empty means the property is not
        // set.
        QCOMPARE(evaluate(tab, rootBackground), QString());
    }
};

KOV_TEST_MAIN(TestModelBridge)
#include "tst_modelbridge.moc"
