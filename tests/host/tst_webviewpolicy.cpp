/*
 * Drives a DesktopBrowserModel over real web engine views against loopback servers and checks
 * which pages, frames, windows and schemes get through. Tests that need a trusted site put its
 * address in the TORVANE_ variables, load pages through the model, then poll page state with
 * evaluate() or look up the requests a Site has recorded. A message handler installed for the
 * whole run copies navigation log lines into a list shared under a mutex; tests that read the list
 * clear it before they load. What would go to the desktop lands in a fake launcher, so a refused
 * scheme shows as an unchanged count there.
 */
#include "foundation/torvanelog.h"
#include "foundation/torvanesettings.h"
#include "host/cookiemirror.h"
#include "host/desktopbrowsermodel.h"
#include "host/requestlayer.h"
#include "host/webprofile.h"
#include "standinservice.h"
#include "support/fakeplatform.h"
#include "support/realengine.h"
#include "support/testmain.h"

#include <QHttpServer>
#include <QHttpServerResponse>
#include <QMutex>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTcpServer>
#include <QTemporaryDir>

namespace {

// A loopback site that remembers which paths were asked for.
class Site
{
public:
    Site()
    {
        // The argument arrives without its leading slash: pages are keyed as "tab.html", while
        // hits are recorded as "/tab.html". A path with no page set gets the default one, which is
        // how /other.html and /popup.html load.
        m_server.route(QStringLiteral("/<arg>"), [this](const QString &path) {
            m_hits.append(QLatin1Char('/') + path);
            return QHttpServerResponse(
                QByteArrayLiteral("text/html"),
                m_pages.value(path, QByteArrayLiteral("<!doctype html><title>page</title><p>page</p>")));
        });
        // Port 0 lets the system pick a free port, so two sites can run in one test. The result is
        // 0 when listening fails.
        m_port = m_server.listen(QHostAddress::LocalHost, 0);
    }
    // Takes the path without a leading slash, unlike url() and hit(), which need it.
    void setPage(const QString &path, const QByteArray &html) { m_pages.insert(path, html); }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    QUrl url(const QString &path) const { return QUrl(base() + path); }
    bool hit(const QString &path) const { return m_hits.contains(path); }
    int port() const { return m_port; }

private:
    QHttpServer m_server;
    QHash<QString, QByteArray> m_pages;
    QStringList m_hits;
    int m_port = 0;
};

// The script's result, waited for.
using TestSupport::evaluate;

// Navigation log lines, captured while a test runs.
QMutex logMutex;
// Guarded by logMutex, since Qt calls a message handler on whichever thread logs.
QStringList navigationLog;
QtMessageHandler previousHandler = nullptr;

// Keeps lines of the navigation category, whatever their severity, and hands every message on to
// the handler that was there before.
void captureMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // The category may be null and is a plain C string, so it is checked first and then compared
    // by text, not by pointer.
    if (context.category && QLatin1String(context.category) == QLatin1String(TorvaneLog::navigation().categoryName())) {
        // Held for the append alone: the previous handler runs after the lock is released.
        QMutexLocker lock(&logMutex);
        navigationLog.append(message);
    }
    if (previousHandler)
        previousHandler(type, context, message);
}

// A model on a real profile in a temporary folder, with the views built.
struct EngineFixture
{
    explicit EngineFixture(QObject *owner)
    {
        // The settings are renewed before the model is built, because the model is given the
        // shared instance.
        TestSupport::freshSharedSettings(owner);
        model = std::make_unique<DesktopBrowserModel>(
            DesktopBrowserModel::Collaborators{TorvaneSettings::shared(), &web.views, &launcher, &microphone});
    }
    // The model holds pointers to the views, launcher and microphone, so it goes while they still
    // exist.
    ~EngineFixture() { model.reset(); }

    // Declared before the model, which is given the address of its views; members are destroyed in
    // reverse order.
    TestSupport::RealWebEngine web;
    FakeDesktopLauncher launcher;
    FakeMicrophoneAuthorization microphone;
    std::unique_ptr<DesktopBrowserModel> model;
};

void setTrustedBase(const QString &base)
{
    // Both variables belong to the whole process and outlast the test body; cleanup() takes them
    // away.
    qputenv("TORVANE_LOCAL_QA", "1");
    qputenv("TORVANE_API_BASE_URL", base.toUtf8());
}

} // namespace

// The navigation policy in the real web engine: a trusted page whose links, frames and
// windows try other sites and odd schemes; only what the policy allows happens.
class TestWebViewPolicy : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { previousHandler = qInstallMessageHandler(captureMessages); }
    void cleanupTestCase() { qInstallMessageHandler(previousHandler); }
    // Runs after each test function and each data row, also when a failed check has returned
    // early, so a trusted base does not leak into the next test.
    void cleanup()
    {
        qunsetenv("TORVANE_LOCAL_QA");
        qunsetenv("TORVANE_API_BASE_URL");
    }

    // A trusted page the service serves with an error status has rendered: its load is a
    // finished navigation (session check, theme and model choice pushed), not a failure.
    void pageWithAnErrorStatusFinishes_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("500") << 500;
        QTest::newRow("401") << 401;
        QTest::newRow("403") << 403;
    }
    void pageWithAnErrorStatusFinishes()
    {
        QFETCH(int, status);
        Standin::Service service;
        QVERIFY(service.listen() != 0);
        setTrustedBase(service.baseUrl().toString());
        // The page itself records what the app pushes: __provider starts as 'none' and changes to
        // the given mode only when torvaneDesktopSetModelProvider is called.
        service.script("GET", QStringLiteral("/agent.html"),
                       Standin::ScriptedReply::html(status,
                                                    "<!doctype html><title>Error page</title><p>Sorry</p>"
                                                    "<script>window.__provider = 'none';"
                                                    "window.torvaneDesktopSetModelProvider = function(p) {"
                                                    " window.__provider = p.mode; };</script>"));
        QTemporaryDir cookies;
        // Declared before the fixture, so the model that is given its address is destroyed first.
        SessionCookieMirror mirror(cookies.path());
        EngineFixture f(this);
        f.model->setSessionCookieMirror(&mirror);
        WebViewHandle *main = f.model->webView();
        // The session check already under way must end before the count is taken. Then the
        // finished load has to add exactly one: with 1 request before, 2 are expected after.
        QTRY_VERIFY_WITH_TIMEOUT(!f.model->isWorkspaceSessionRefreshInFlight(), 20000);
        const qsizetype sessionChecks = service.requests(QStringLiteral("/api/auth/session")).size();
        {
            // The inner scope releases the mutex before the load starts. The handler takes the
            // same mutex, so a line logged on this thread with the lock still held would deadlock.
            QMutexLocker lock(&logMutex);
            navigationLog.clear();
        }

        f.model->load(QUrl(service.baseUrl().toString() + QStringLiteral("/agent.html")));
        QTRY_COMPARE_WITH_TIMEOUT(evaluate(main, QStringLiteral("String(window.__provider)")), QStringLiteral("auto"),
                                  20000);
        QTRY_COMPARE_WITH_TIMEOUT(service.requests(QStringLiteral("/api/auth/session")).size(), sessionChecks + 1,
                                  20000);
        QVERIFY(!main->isLoading());
        QCOMPARE(f.model->title(), QStringLiteral("Error page"));
        // Declared last, so it is released before the fixture is torn down and navigation lines
        // logged during that teardown can still be captured.
        QMutexLocker lock(&logMutex);
        for (const QString &line : std::as_const(navigationLog))
            QVERIFY2(!line.contains(QLatin1String("failed")), qPrintable(line));
    }

    void networkFailureIsAProvisionalFailure()
    {
        EngineFixture f(this);
        // A loopback port nobody listens on.
        QTcpServer probe;
        // Listening yields a port number that is free; closing the probe again makes connections
        // to it fail.
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const QString base = QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort());
        probe.close();
        setTrustedBase(base);
        {
            QMutexLocker lock(&logMutex);
            navigationLog.clear();
        }
        f.model->load(QUrl(base + QStringLiteral("/voice.html")));
        // Takes the lock anew for each poll, so the handler can append lines while the test waits.
        const auto logged = [] {
            QMutexLocker lock(&logMutex);
            return navigationLog.filter(QStringLiteral("Provisional navigation failed host=127.0.0.1")).size();
        };
        QTRY_COMPARE_WITH_TIMEOUT(logged(), 1, 20000);
        QCOMPARE(f.model->voiceSignal(), DesktopSurfaceSignal::Offline);
    }

    // Back from a hosted page to the built-in chat page returns to it; nothing else of data: passes.
    void backReturnsToTheChatPage()
    {
        Site trusted;
        setTrustedBase(trusted.base());
        EngineFixture f(this);
        WebViewHandle *main = f.model->webView();
        f.model->loadDesktopChat();
        QTRY_COMPARE_WITH_TIMEOUT(evaluate(main, QStringLiteral("document.readyState + ' ' + document.title")),
                                  QStringLiteral("complete Kov AI Operator"), 20000);
        const QUrl page = trusted.url(QStringLiteral("/page.html"));
        f.model->load(page);
        QTRY_COMPARE_WITH_TIMEOUT(main->url(), page, 20000);
        // Going back needs a history entry behind this page, and waiting for the load to end keeps
        // the back step from interrupting it.
        QTRY_VERIFY_WITH_TIMEOUT(main->canGoBack() && !main->isLoading(), 20000);

        f.model->goBack();
        // A data: document on its own has the origin "null". Seeing the trusted base here shows
        // that the chat page came back with the workspace as its origin.
        QTRY_COMPARE_WITH_TIMEOUT(evaluate(main, QStringLiteral("document.title + ' ' + location.origin")),
                                  QStringLiteral("Kov AI Operator ") + trusted.base(), 20000);
        // The model knows it shows the chat page again: its address, not the data: one.
        QTRY_COMPARE_WITH_TIMEOUT(f.model->currentURLString(),
                                  AuthenticatedRequestLayer::productionAgentPageURL().toString(QUrl::FullyEncoded),
                                  10000);
        QVERIFY(f.model->isShowingDesktopChat());
        QCOMPARE(f.model->activeRoute(), TorvaneRoute::agent());
        QTRY_VERIFY_WITH_TIMEOUT(main->canGoForward(), 20000);
        f.model->goForward();
        QTRY_COMPARE_WITH_TIMEOUT(main->url(), page, 20000);

        // A page cannot reach a data: document of its own through the history.
        main->runJavaScript(QStringLiteral("location.href = 'data:text/html,<title>evil</title>'"));
        // A refused navigation gives no signal to wait for, so the test allows a fixed time and
        // then checks that the address is unchanged.
        QTest::qWait(500);
        QCOMPARE(main->url(), page);
    }

    // In-app tabs load what the engine loads itself (data:, blob:, about: frames); an address
    // of any other scheme never reaches the desktop.
    void tabsLoadWhatTheEngineLoads()
    {
        // No trusted base is set here: the tab shows an ordinary site.
        Site site;
        EngineFixture f(this);
        // The data: and blob: frames each post their name to the parent, which collects them in
        // __seen, so a frame that was blocked would be missing from the list. The inner closing
        // script tag is written with a backslash because the HTML parser would otherwise end the
        // outer script there.
        site.setPage(
            QStringLiteral("tab.html"),
            QByteArray("<!doctype html><title>Tab</title>"
                       "<script>window.__seen = []; addEventListener('message', function(e) { "
                       "window.__seen.push(e.data); });</script>"
                       "<iframe src=\"data:text/html,<script>parent.postMessage('data', '*')</script>\"></iframe>"
                       "<iframe id=blank src='about:blank'></iframe>"
                       "<a id=custom href='slack://open'>custom</a><a id=ftp href='ftp://example.com/x'>ftp</a>"
                       "<script>var f = document.createElement('iframe');"
                       " f.src = URL.createObjectURL(new Blob([\"<script>parent.postMessage('blob', '*')<\\/script>\"],"
                       " { type: 'text/html' })); document.body.appendChild(f);</script>"));
        f.model->openInAppBrowserTab(site.url(QStringLiteral("/tab.html")));
        // Two sessions: the tab the model starts with and the one just opened, which is last.
        QTRY_COMPARE_WITH_TIMEOUT(f.model->browserTabSessions().size(), size_t(2), 10000);
        WebViewHandle *tab = f.model->browserTabSessions().back()->webView;
        // The frames may finish in either order, so the names are sorted, on a copy that leaves
        // the page's own list alone.
        QTRY_COMPARE_WITH_TIMEOUT(evaluate(tab, QStringLiteral("window.__seen.slice().sort().join(',')")),
                                  QStringLiteral("blob,data"), 20000);
        // An about:blank frame inherits its parent's origin, which is what lets the page read the
        // frame's address.
        QCOMPARE(evaluate(tab, QStringLiteral("document.getElementById('blank').contentWindow.location.href")),
                 QStringLiteral("about:blank"));
        tab->runJavaScript(
            QStringLiteral("document.getElementById('custom').click(); document.getElementById('ftp').click()"));
        QTest::qWait(500);
        QVERIFY(f.launcher.opened.isEmpty());
        QCOMPARE(tab->url(), site.url(QStringLiteral("/tab.html")));
    }

    // One long sequence in a single view, where later steps build on earlier ones: the tab opened
    // by the first link stays, so a count of 2 is the baseline for the checks that follow.
    void trustedPageCannotLeadTheMainViewAstray()
    {
        TestSupport::freshSharedSettings(this);
        // The two sites differ only by port, which is enough to make them different origins.
        Site trusted;
        Site other;
        QVERIFY(trusted.port() > 0 && other.port() > 0);
        qputenv("TORVANE_LOCAL_QA", "1");
        qputenv("TORVANE_API_BASE_URL", trusted.base().toUtf8());

        // Both %1 places take the other site's base. The same /frame.html is framed from each
        // site, so only the origin can explain a difference in what is loaded.
        trusted.setPage(QStringLiteral("page.html"),
                        QStringLiteral("<!doctype html><title>Trusted</title>"
                                       "<a id=other href='%1/other.html'>other</a>"
                                       "<a id=mail href='mailto:a@example.com?subject=Hi&attach=/etc/passwd'>mail</a>"
                                       "<a id=tel href='tel:+15550100'>tel</a>"
                                       "<a id=custom href='slack://open'>custom</a>"
                                       "<a id=data href='data:text/html,evil'>data</a>"
                                       "<a id=file href='file:///etc/passwd'>file</a>"
                                       "<iframe src='/frame.html'></iframe>"
                                       "<iframe src='%1/frame.html'></iframe>"
                                       "<iframe src='data:text/html,inner'></iframe>")
                            .arg(other.base())
                            .toUtf8());

        TestSupport::RealWebEngine web;
        FakeDesktopLauncher launcher;
        FakeMicrophoneAuthorization microphone;
        DesktopBrowserModel model({TorvaneSettings::shared(), &web.views, &launcher, &microphone});
        WebViewHandle *main = model.webView();

        // The built-in chat page gets through once, with the workspace as its origin.
        model.loadDesktopChat();
        QTRY_COMPARE_WITH_TIMEOUT(evaluate(main, QStringLiteral("document.readyState + ' ' + location.origin")),
                                  QStringLiteral("complete ") + trusted.base(), 20000);
        QCOMPARE(model.title(), QStringLiteral("Kov AI"));

        // A trusted page loads; its trusted frame loads, the other site's frame does not.
        const QUrl page = trusted.url(QStringLiteral("/page.html"));
        model.load(page);
        QTRY_VERIFY_WITH_TIMEOUT(trusted.hit(QStringLiteral("/frame.html")), 20000);
        // The other frame's absence means something only once the load is over; earlier, its
        // request might simply not have been sent yet.
        QTRY_VERIFY_WITH_TIMEOUT(!main->isLoading(), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(model.title(), QStringLiteral("Trusted"), 10000);
        QVERIFY(!other.hit(QStringLiteral("/frame.html")));

        auto click = [main](const char *id) {
            main->runJavaScript(QStringLiteral("document.getElementById('%1').click()").arg(QLatin1String(id)));
        };

        // The person sees the page: a link to another site opens a new in-app tab and shows
        // it; the main view stays.
        QQuickWindow window;
        window.resize(800, 600);
        QQuickItem *shown = web.views.itemFor(main);
        QVERIFY(shown);
        // This sets the visual parent only. The window does not come to own the item.
        shown->setParentItem(window.contentItem());
        shown->setSize(QSizeF(800, 600));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(main->isShown());
        click("other");
        QTRY_COMPARE_WITH_TIMEOUT(model.browserTabSessions().size(), size_t(2), 10000);
        QCOMPARE(model.activeRoute(), TorvaneRoute::browserWorkspace());
        QCOMPARE(model.browserTabSessions().back()->requestedURL, other.url(QStringLiteral("/other.html")));
        // The requested address shows what the tab was asked for; the hit shows that it really
        // loaded.
        QTRY_VERIFY_WITH_TIMEOUT(other.hit(QStringLiteral("/other.html")), 20000);
        QCOMPARE(main->url(), page);

        // Mail and phone go to the desktop in their reduced form; nothing else does.
        click("mail");
        click("tel");
        QTRY_COMPARE_WITH_TIMEOUT(launcher.opened.size(), 2, 10000);
        // The subject survives and the attach parameter is dropped:
        // "?subject=Hi&attach=/etc/passwd" arrives as "?subject=Hi".
        QCOMPARE(launcher.opened.at(0), QUrl(QStringLiteral("mailto:a@example.com?subject=Hi")));
        QCOMPARE(launcher.opened.at(1), QUrl(QStringLiteral("tel:+15550100")));
        click("custom");
        click("data");
        click("file");
        // Refused links leave no event to wait for. After a fixed time the launcher, the main
        // view's address and the tab count must all be as before.
        QTest::qWait(500);
        QCOMPARE(launcher.opened.size(), 2);
        QCOMPARE(main->url(), page);
        QCOMPARE(model.browserTabSessions().size(), size_t(2));

        // A window the page opens onto a trusted page replaces the main view's page.
        main->runJavaScript(QStringLiteral("window.open('/popup.html')"));
        // The relative address resolves against the trusted page, so the popup has the trusted
        // origin and no third tab session appears.
        QTRY_VERIFY_WITH_TIMEOUT(trusted.hit(QStringLiteral("/popup.html")), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(main->url(), trusted.url(QStringLiteral("/popup.html")), 10000);
        QCOMPARE(model.browserTabSessions().size(), size_t(2));

        qunsetenv("TORVANE_LOCAL_QA");
        qunsetenv("TORVANE_API_BASE_URL");
    }
};

KOV_TEST_MAIN(TestWebViewPolicy)
#include "tst_webviewpolicy.moc"
