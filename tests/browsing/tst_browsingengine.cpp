#include "browsing/chatattachmentreader.h"
#include "foundation/torvanesettings.h"
#include "host/desktopbrowsermodel.h"
#include "host/webprofile.h"
#include "hostiledocuments.h"
#include "standinservice.h"
#include "support/fakeplatform.h"
#include "support/realengine.h"
#include "support/testmain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlEngine>
#include <QTemporaryDir>

namespace {

using TestSupport::evaluate;

// Records what one web view reports.
class RecordingDelegate : public WebViewDelegate
{
public:
    // Lets each navigation go ahead, so that a load can end only by finishing or failing, the two
    // outcomes the tests wait for.
    bool decidePolicyForNavigationAction(WebViewHandle *, const WebNavigationAction &) override { return true; }
    void createWebViewWith(WebViewHandle *, const WebNewWindowAction &) override { }
    void didStartProvisionalNavigation(WebViewHandle *) override { }
    void didCommitNavigation(WebViewHandle *) override { ++commits; }
    void didFinishNavigation(WebViewHandle *) override { ++finished; }
    void didFailNavigation(WebViewHandle *, const WebLoadError &error, bool) override { failures.append(error); }
    void requestMediaCapturePermission(WebViewHandle *, const QUrl &, WebMediaCaptureType,
                                       std::function<void(bool)> decision) override
    {
        // Answered at once, so that no permission request is left open during a load.
        decision(false);
    }
    int commits = 0;
    int finished = 0;
    QList<WebLoadError> failures;
};

} // namespace

// The browsing room in the real web engine against the stand-in: the fixture agent page's
// desktop actions, tab titles, cache bypass and load time-outs.
class TestBrowsingEngine : public QObject
{
    Q_OBJECT

    Standin::Service m_service;
    // Owns the view factory that m_model is given a pointer to, so it has to outlive the model.
    std::unique_ptr<TestSupport::RealWebEngine> m_web;
    FakeDesktopLauncher m_launcher;
    FakeMicrophoneAuthorization m_microphone;
    FakeApplicationLauncher m_applications;
    FakeFileChooser m_files;
    std::unique_ptr<DesktopBrowserModel> m_model;

    // The path is appended as plain text, so it must begin with a slash and bring its own query,
    // already encoded where that matters.
    QUrl standin(const QString &pathAndQuery) const { return QUrl(m_service.baseUrl().toString() + pathAndQuery); }

    // The answers the fixture page reported to the stand-in, by request id.
    QJsonObject reportedAnswer(const QString &id) const
    {
        // The first report that matches wins. An empty object means that the page has not reported
        // yet, which is the condition the tests poll on.
        for (const QJsonObject &report : m_service.fixtureReports()) {
            const QJsonObject answer = report.value(QStringLiteral("payload")).toObject();
            if (report.value(QStringLiteral("kind")) == QLatin1String("desktopActionUpdate")
                && answer.value(QStringLiteral("id")).toString() == id)
                return answer;
        }
        return {};
    }

    // Returns false when the page is not ready within 20 seconds. Callers wrap it in QVERIFY,
    // since the later steps need kovFixture to exist.
    bool showFixture(const QString &query = {})
    {
        // Drops answers left by an earlier test, so that a lookup by id cannot find a stale one.
        m_service.clearFixtureReports();
        // Marks the page shown now, so that it cannot pass for the one asked for.
        if (!m_model->webView()->url().isEmpty())
            evaluate(m_model->webView(), QStringLiteral("window.previousPage = true"));
        m_model->load(standin(QStringLiteral("/fixtures/agent.html") + query));
        return QTest::qWaitFor(
            [&] {
                // The mark lives on the old page's window and goes away with it. Before the new
                // document takes over, this gives "previous complete object"; while it is still
                // loading, the state is not "complete". Just "complete object" means that the new
                // page is done and its script has run.
                return evaluate(m_model->webView(),
                                QStringLiteral("(window.previousPage ? 'previous ' : '') + "
                                               "document.readyState + ' ' + typeof window.kovFixture"))
                    == QLatin1String("complete object");
            },
            20000);
    }

    // The request is pasted into the script as source, which is why callers can use unquoted keys
    // and call kovFixture inside it. The result is the id under which reportedAnswer finds the
    // answer.
    QString send(const QString &request)
    {
        return evaluate(m_model->webView(), QStringLiteral("kovFixture.send(%1)").arg(request));
    }

private Q_SLOTS:
    void initTestCase()
    {
        TestSupport::freshSharedSettings(this);
        // The service has to listen before its base address is read below. If this check fails, Qt
        // Test runs none of the test functions.
        QVERIFY(m_service.listen() > 0);
        // Both variables are set before the engine and the model are built, so they are in place
        // whenever those read them.
        qputenv("TORVANE_LOCAL_QA", "1");
        qputenv("TORVANE_API_BASE_URL", m_service.baseUrl().toString().toUtf8());
        m_web = std::make_unique<TestSupport::RealWebEngine>();
        DesktopBrowserModel::Collaborators c{TorvaneSettings::shared(), &m_web->views, &m_launcher, &m_microphone};
        c.applications = &m_applications;
        c.files = &m_files;
        m_model = std::make_unique<DesktopBrowserModel>(c);
    }

    void cleanupTestCase()
    {
        // The model goes before the engine, because it works with views made by the engine's
        // factory.
        m_model.reset();
        m_web.reset();
        qunsetenv("TORVANE_LOCAL_QA");
        qunsetenv("TORVANE_API_BASE_URL");
    }

    void agentPageOpensTabsThatLoadAndReportTheirTitles()
    {
        QVERIFY(showFixture());
        const QString id
            = send(QStringLiteral("{action: 'openInAppBrowserTabs', tabs: [{label: 'Alpha', url: '%1'}, "
                                  "{label: ' ', url: '%2'}, {url: 'ftp://nope'}]}")
                       .arg(standin(QStringLiteral("/pages/alpha?title=Alpha%20page")).toString(QUrl::FullyEncoded),
                            standin(QStringLiteral("/pages/beta")).toString()));
        QTRY_VERIFY_WITH_TIMEOUT(!reportedAnswer(id).isEmpty(), 10000);
        QCOMPARE(reportedAnswer(id).value(QStringLiteral("text")).toString(),
                 QStringLiteral("Opened Alpha, 127.0.0.1 in Kov AI browser tabs."));
        // One tab from the start plus the two valid entries. The model is shared, so the number
        // holds because no earlier test has opened a tab.
        QCOMPARE(m_model->browserTabs().size(), 3);
        // The engine's title replaces the label once the page reports it.
        QTRY_COMPARE_WITH_TIMEOUT(m_model->browserTabs().at(1).title, QStringLiteral("Alpha page"), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(m_model->browserTabs().at(2).title, QStringLiteral("Beta"), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!m_model->browserTabs().at(2).isLoading, 10000);
        // The last tab of the batch ends up selected.
        QCOMPARE(m_model->selectedBrowserTabID(), std::optional<QUuid>(m_model->browserTabs().at(2).id));
    }

    void agentPageSavesAnImageThroughTheChooser()
    {
        QVERIFY(showFixture());
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("picture.jpg"));
        // Queued before the request is sent, since the fake chooser takes its answers from this
        // list.
        m_files.saveAnswers.append(QUrl::fromLocalFile(target));
        const QString id = send(QStringLiteral("{action: 'saveGeneratedImage', data: kovFixture.jpeg()}"));
        QTRY_VERIFY_WITH_TIMEOUT(!reportedAnswer(id).isEmpty(), 10000);
        QCOMPARE(reportedAnswer(id).value(QStringLiteral("text")).toString(), QStringLiteral("Image saved."));
        QFile saved(target);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // The file starts with binary JPEG data, so the image was not written as text.
        QVERIFY(saved.readAll().startsWith("\xFF\xD8\xFF"));
    }

    void agentPageAttachesDocuments()
    {
        QVERIFY(showFixture());
        // One queued answer holding three files, as when a person picks several at once.
        m_files.openAnswers.append(
            QList<QUrl>{QUrl::fromLocalFile(TestSupport::dataPath(QStringLiteral("browsing/text.pdf"))),
                        QUrl::fromLocalFile(TestSupport::dataPath(QStringLiteral("browsing/letter.docx"))),
                        QUrl::fromLocalFile(TestSupport::dataPath(QStringLiteral("browsing/notes.txt")))});
        const QString id = send(QStringLiteral("{action: 'chooseAttachments'}"));
        QTRY_VERIFY_WITH_TIMEOUT(!reportedAnswer(id).isEmpty(), 10000);
        const QJsonObject answer = reportedAnswer(id);
        QVERIFY(answer.value(QStringLiteral("ok")).toBool());
        // The answer's text is itself JSON, an array with one record per chosen file, so it needs
        // a second parse.
        const QJsonArray records
            = QJsonDocument::fromJson(answer.value(QStringLiteral("text")).toString().toUtf8()).array();
        QCOMPARE(records.size(), 3);
        // Records keep the order of the chosen files, and a document read as text gets ".txt"
        // added to its full name: letter.docx becomes letter.docx.txt.
        QCOMPARE(records.at(1).toObject().value(QStringLiteral("name")).toString(), QStringLiteral("letter.docx.txt"));
    }

    // The hostile document that once ended the client with bad_alloc: the page hears the
    // refusal, and the client carries on.
    void agentPageHearsAHostileDocumentRefused()
    {
        QVERIFY(showFixture());
        // Has to live until the answer is in, because the directory is deleted along with this
        // object.
        QTemporaryDir dir;
        // A readable file comes first in the same choice: one refused document fails the whole
        // request.
        m_files.openAnswers.append(
            QList<QUrl>{QUrl::fromLocalFile(TestSupport::dataPath(QStringLiteral("browsing/notes.txt"))),
                        QUrl::fromLocalFile(HostileDocuments::docxEntityAmplification(dir.path()))});
        const QString id = send(QStringLiteral("{action: 'chooseAttachments'}"));
        QTRY_VERIFY_WITH_TIMEOUT(!reportedAnswer(id).isEmpty(), 10000);
        const QJsonObject answer = reportedAnswer(id);
        QVERIFY(!answer.value(QStringLiteral("ok")).toBool());
        QCOMPARE(answer.value(QStringLiteral("error")).toString(), ChatAttachmentReader::unreadableText());
    }

    void agentPageLaunchesABrowser()
    {
        QVERIFY(showFixture());
        // Google Chrome is absent from the list, so the request for it falls to Chromium.
        m_applications.installed = {QStringLiteral("org.chromium.Chromium.desktop")};
        const QString id = send(QStringLiteral("{action: 'openChromeApp'}"));
        QTRY_VERIFY_WITH_TIMEOUT(!reportedAnswer(id).isEmpty(), 10000);
        QCOMPARE(reportedAnswer(id).value(QStringLiteral("text")).toString(), QStringLiteral("Opened Chromium."));
        QCOMPARE(m_applications.launches.last().first, QStringLiteral("org.chromium.Chromium.desktop"));
        QVERIFY(m_applications.launches.last().second.isEmpty());
    }

    void pageWithoutTheHookReceivesNothing()
    {
        QVERIFY(showFixture(QStringLiteral("?hook=0")));
        // Cleared again once the page is up, so that whatever is found later was caused by the
        // request below.
        m_service.clearFixtureReports();
        const int tabs = m_model->browserTabs().size();
        send(QStringLiteral("{id: 'silent', action: 'openInAppBrowser', url: '%1'}")
                 .arg(standin(QStringLiteral("/pages/gamma")).toString()));
        // The new tab proves that the action was carried out, although the page has no hook to
        // hear about it.
        QTRY_COMPARE_WITH_TIMEOUT(m_model->browserTabs().size(), tabs + 1, 10000);
        // The absence of a report cannot be waited for, so a wrong one gets 300 ms to turn up.
        QTest::qWait(300);
        QVERIFY(m_service.fixtureReports().isEmpty());
        QCOMPARE(evaluate(m_model->webView(), QStringLiteral("document.title")), QStringLiteral("Agent fixture"));
    }

    void cacheBypassReachesTheStandin()
    {
        const QString path = QStringLiteral("/pages/cached");
        const QUrl url = standin(path + QStringLiteral("?title=Cached"));
        // A new view for each load, so that a page served without a request came from the cache
        // the views share. The delegate is declared before the view and detached at the end, so
        // the view never reports to a dead object.
        auto loadInNewView = [&](const WebLoadOptions &options) {
            RecordingDelegate delegate;
            std::unique_ptr<WebViewHandle> view(m_web->views.makeBrowserWebView(nullptr));
            view->setDelegate(&delegate);
            view->load(url, options);
            // A failure ends the wait too, so a broken load does not take the full 20 seconds.
            const bool done
                = QTest::qWaitFor([&] { return delegate.finished > 0 || !delegate.failures.isEmpty(); }, 20000);
            view->setDelegate(nullptr);
            return done && delegate.failures.isEmpty();
        };
        QVERIFY(loadInNewView({}));
        QCOMPARE(m_service.requests(path).size(), 1);
        // The page may be cached: a plain load takes it from there.
        QVERIFY(loadInNewView({}));
        QCOMPARE(m_service.requests(path).size(), 1);
        // No time-out, and the cache bypassed. The request count goes 1, 1, 2 over the three
        // loads.
        QVERIFY(loadInNewView({std::nullopt, true}));
        QCOMPARE(m_service.requests(path).size(), 2);
        QCOMPARE(m_service.requests(path).last().header("Cache-Control"), QByteArray("no-cache"));
    }

    void managedWorkflowPageBypassesTheCache()
    {
        const QString path = QStringLiteral("/api/platform/workflows/wf-7/browser-control");
        QVERIFY(m_model->openManagedBrowserWorkflow(QStringLiteral("wf-7"), QStringLiteral("Run")));
        QTRY_COMPARE_WITH_TIMEOUT(m_service.requests(path).size(), 1, 20000);
        // The first page must have arrived before the workflow is opened again. Otherwise the
        // second call could replace a load still under way, and a second request would say nothing
        // about the cache.
        QTRY_COMPARE_WITH_TIMEOUT(m_model->browserTabs().last().title, QStringLiteral("Browser control"), 20000);
        QVERIFY(m_model->openManagedBrowserWorkflow(QStringLiteral("wf-7"), QStringLiteral("Run")));
        QTRY_COMPARE_WITH_TIMEOUT(m_service.requests(path).size(), 2, 20000);
    }

    void loadTimeOutStopsAHangingReply()
    {
        // The service accepts this request but never completes a reply, so the time-out is what
        // ends the load.
        m_service.script("GET", QStringLiteral("/pages/hang"), Standin::ScriptedReply::hang());
        RecordingDelegate delegate;
        std::unique_ptr<WebViewHandle> view(m_web->views.makeBrowserWebView(nullptr));
        view->setDelegate(&delegate);
        view->load(standin(QStringLiteral("/pages/hang")), WebLoadOptions{std::chrono::milliseconds(800), false});
        QTRY_VERIFY_WITH_TIMEOUT(!delegate.failures.isEmpty(), 10000);
        QCOMPARE(delegate.failures.first().code, webLoadTimedOutCode);
        // A time-out counts as a real failure, distinct from a load that was cancelled.
        QVERIFY(!delegate.failures.first().cancelled);
        // The report alone is not enough: the view must also have stopped loading.
        QTRY_VERIFY_WITH_TIMEOUT(!view->isLoading(), 10000);
        view->setDelegate(nullptr);
    }

    void loadTimeOutSparesAPageAlreadyArriving()
    {
        QByteArray body = "<!doctype html><title>Slow</title><p>";
        // The padding brings the body to 161 bytes (37 + 120 + 4), which stretches the time the
        // dripped reply takes to arrive.
        body += QByteArray(120, 'x') + "</p>";
        m_service.script("GET", QStringLiteral("/pages/slow"),
                         Standin::ScriptedReply::html(200, body).dripping(std::chrono::milliseconds(15)));
        RecordingDelegate delegate;
        std::unique_ptr<WebViewHandle> view(m_web->views.makeBrowserWebView(nullptr));
        view->setDelegate(&delegate);
        // The same 800 ms limit as for the hanging page, but here content is coming in, and the
        // load must be left to finish.
        view->load(standin(QStringLiteral("/pages/slow")), WebLoadOptions{std::chrono::milliseconds(800), false});
        QTRY_VERIFY_WITH_TIMEOUT(delegate.finished > 0 || !delegate.failures.isEmpty(), 20000);
        // value(0) gives a default-built error for an empty list, so the message can be built in
        // the passing case as well.
        QVERIFY2(delegate.failures.isEmpty(), qPrintable(delegate.failures.value(0).description));
        QCOMPARE(view->title().value_or(QString()), QStringLiteral("Slow"));
        view->setDelegate(nullptr);
    }
};

KOV_TEST_MAIN(TestBrowsingEngine)
#include "tst_browsingengine.moc"
