/*
 * Tests the browser model without a web engine: tab selection, loading and closing, managed
 * workflow tabs, and the desktop actions a page can request. A new fixture for each test function
 * or table row wires the real model to fake views and platform services that record calls and give
 * prepared answers. Actions go in as JSON-like maps; their answers come back as scripts run in the
 * main view, which the fixture parses back into objects and compares whole. A new model starts
 * with one unloaded tab, so the tab counts and indices here include it. Page state and some
 * answers arrive later, hence the polling checks.
 */
#include "foundation/torvanesettings.h"
#include "host/desktopbrowsermodel.h"
#include "support/fakeplatform.h"
#include "support/fakewebview.h"
#include "support/testmain.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUuid>

namespace {

// JSON written with single quotes, for readable tables.
QByteArray q(const char *text)
{
    // Each single quote is replaced, so the texts in the tables cannot contain an apostrophe.
    return QByteArray(text).replace('\'', '"');
}

struct Fixture
{
    explicit Fixture(QObject *owner)
    {
        settings = TestSupport::freshSharedSettings(owner);
        DesktopBrowserModel::Collaborators c{settings, &views, &launcher, &microphone};
        c.applications = &applications;
        c.files = &files;
        model = std::make_unique<DesktopBrowserModel>(c);
    }
    // The view the model runs its answer scripts in. It is not one of the tabs.
    FakeWebView *main() const { return views.mainView; }
    FakeWebView *tab(int i) const
    {
        return qobject_cast<FakeWebView *>(model->browserTabSessions().at(std::size_t(i))->webView);
    }
    int tabCount() const { return int(model->browserTabSessions().size()); }
    QUuid tabID(int i) const { return model->browserTabSessions().at(std::size_t(i))->id; }
    // Compares session pointers, not ids. Gives -1 when the selected session is not among the
    // tabs, as when the selection names an unknown id.
    int selectedIndex() const
    {
        for (int i = 0; i < tabCount(); ++i) {
            if (model->selectedBrowserSession() == model->browserTabSessions().at(std::size_t(i)).get())
                return i;
        }
        return -1;
    }
    // Adds n tabs to the one that is there from the start and leaves the last one selected. After
    // openTabs(2) there are three: the unloaded one at 0, t0.test at 1 and t1.test at 2.
    void openTabs(int n)
    {
        for (int i = 0; i < n; ++i)
            model->openInAppBrowserTab(QUrl(QStringLiteral("https://t%1.test/").arg(i)));
    }

    // The answers the main view received, in order.
    QList<QJsonObject> replies() const
    {
        QList<QJsonObject> out;
        static const QString hook = QStringLiteral("window.torvaneDesktopActionUpdate(");
        for (const QString &script : std::as_const(main()->scripts)) {
            const qsizetype start = script.indexOf(hook);
            // Other scripts run in the main view are not answers and are passed over.
            if (start < 0)
                continue;
            // Searched from the end, so that ");" inside an answer's text does not cut the JSON
            // short. From window.torvaneDesktopActionUpdate({"id":"a"}); the part kept is
            // {"id":"a"}.
            const qsizetype end = script.lastIndexOf(QStringLiteral(");"));
            out.append(
                QJsonDocument::fromJson(script.mid(start + hook.size(), end - start - hook.size()).toUtf8()).object());
        }
        return out;
    }
    // Sends a request and waits for the one answer it gets.
    QJsonObject act(const QByteArray &json)
    {
        // Counted before the request goes out, because the answer may arrive inside the call below
        // or on a later turn. Both cases then count as a new answer.
        const qsizetype before = replies().size();
        model->handleDesktopActionRequest(QJsonDocument::fromJson(json).object().toVariantMap());
        // With no answer after 5 seconds the result is an empty object, which fails the caller's
        // comparison instead of blocking the run.
        if (!QTest::qWaitFor([&] { return replies().size() > before; }, 5000))
            return {};
        return replies().last();
    }

    TorvaneSettings *settings = nullptr;
    // The model is declared after these fakes and so destroyed before them, which keeps the
    // pointers in its collaborators valid to the end.
    FakeWebViewFactory views;
    FakeDesktopLauncher launcher;
    FakeMicrophoneAuthorization microphone;
    FakeApplicationLauncher applications;
    FakeFileChooser files;
    std::unique_ptr<DesktopBrowserModel> model;
};

// Builds the complete expected answer. Tests compare whole objects, so an extra or absent field
// fails as surely as a wrong text.
QJsonObject reply(const QString &id, bool ok, const QString &textOrError)
{
    QJsonObject out{{QStringLiteral("id"), id},
                    {QStringLiteral("ok"), ok},
                    {QStringLiteral("kind"), QStringLiteral("desktopAction")}};
    // An answer carries "text" on success or "error" on failure, not both.
    out.insert(ok ? QStringLiteral("text") : QStringLiteral("error"), textOrError);
    return out;
}

// A small but real JPEG as base64 text, the form in which a page sends an image. savingAnImage
// decodes the same text to check the file that was written.
QString jpegBase64()
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return QString::fromLatin1(bytes.toBase64());
}

} // namespace

// The tab model, the agent's tab operations and the desktop actions, over recording views and
// platform doubles.
class TestBrowsingModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { TestSupport::prepareEnvironment(); }

    void openingATabLoadsItWithTheTimeOut()
    {
        Fixture f(this);
        f.model->openInAppBrowserTab(QUrl("https://www.example.com/a"), QStringLiteral("Example"));
        QCOMPARE(f.tabCount(), 2);
        // Index 0 is the starting tab; a newly opened tab goes behind it and is selected.
        QCOMPARE(f.selectedIndex(), 1);
        QCOMPARE(f.model->activeRoute(), TorvaneRoute::browserWorkspace());
        QCOMPARE(f.tab(1)->loads, QList<QUrl>{QUrl("https://www.example.com/a")});
        QCOMPARE(f.tab(1)->loadOptions.first().timeout, std::chrono::milliseconds(30000));
        QVERIFY(!f.tab(1)->loadOptions.first().bypassCache);
        // The label serves as the title, since the page has not reported one yet.
        QCOMPARE(f.model->browserTabs().at(1).title, QStringLiteral("Example"));
    }

    void theBrowserRouteLoadsTheInboxIntoTheUnloadedFirstTab()
    {
        Fixture f(this);
        f.model->load(TorvaneRoute::browserWorkspace());
        QCOMPARE(f.tab(0)->loads, QList<QUrl>{WorkspaceAddresses::gmailInbox()});
        QCOMPARE(f.model->currentURLString(), WorkspaceAddresses::gmailInbox().toString());
        // Leaving for the agent page and coming back must not load the inbox a second time, so the
        // count stays at 1.
        f.model->load(TorvaneRoute::agent());
        f.model->load(TorvaneRoute::browserWorkspace());
        QCOMPARE(f.tab(0)->loads.size(), 1);
    }

    void anUnloadedTabLoadsWhenFirstShown()
    {
        Fixture f(this);
        f.openTabs(1);
        // Opening another tab beside it does not load the first one. Its page is fetched when
        // somebody looks at it.
        QVERIFY(f.tab(0)->loads.isEmpty());
        f.model->selectBrowserTab(f.tabID(0));
        QCOMPARE(f.tab(0)->loads, QList<QUrl>{WorkspaceAddresses::gmailInbox()});
        QCOMPARE(f.model->currentURLString(), WorkspaceAddresses::gmailInbox().toString());
        QCOMPARE(f.model->browserTabs().at(0).title, QStringLiteral("Gmail"));
        // Shown again, it is not loaded again.
        f.model->selectBrowserTab(f.tabID(1));
        f.model->selectBrowserTab(f.tabID(0));
        QCOMPARE(f.tab(0)->loads.size(), 1);
    }

    void closingTheSelectedTabLoadsAnUnloadedNeighbour()
    {
        Fixture f(this);
        f.openTabs(1);
        // The selection falls to tab 0, which has never been loaded. Closing has to load it just
        // as choosing it would, or the user would face an empty view.
        f.model->closeBrowserTab(f.tabID(1));
        QCOMPARE(f.tabCount(), 1);
        QCOMPARE(f.tab(0)->loads, QList<QUrl>{WorkspaceAddresses::gmailInbox()});
    }

    void reloadingAnUnloadedTabLoadsIt()
    {
        Fixture f(this);
        f.openTabs(1);
        // The view exists but never had an address, as after the agent opened a tab beside it.
        f.model->selectBrowserTab(f.tabID(1));
        // Put straight into the session, so that the tab has an address to go to while its view
        // has loaded nothing.
        f.model->browserTabSessions().at(0)->requestedURL = QUrl(QStringLiteral("https://first.test/"));
        // Moves the selection alone. selectBrowserTab would load the tab on being shown, and
        // reload() would no longer meet an unloaded view.
        f.model->setSelectedBrowserTabID(f.tabID(0));
        // The view has nothing to reload yet, so the session's requested address is loaded. The
        // second call finds a loaded page and uses the view's own reload.
        f.model->reload();
        QCOMPARE(f.tab(0)->loads, QList<QUrl>{QUrl(QStringLiteral("https://first.test/"))});
        QCOMPARE(f.tab(0)->reloadCalls, 0);
        f.model->reload();
        QCOMPARE(f.tab(0)->loads.size(), 1);
        QCOMPARE(f.tab(0)->reloadCalls, 1);
    }

    void typedAddressesLoadIntoTheSelectedTab()
    {
        Fixture f(this);
        f.openTabs(2);
        f.model->loadBrowserAddress(QStringLiteral("  example.org/docs  "));
        QCOMPARE(f.tab(2)->loads.last(), QUrl("https://example.org/docs"));
        QCOMPARE(f.model->currentURLString(), QStringLiteral("https://example.org/docs"));
        // The host stands in as title until the page supplies one.
        QCOMPARE(f.model->browserTabs().at(2).title, QStringLiteral("example.org"));
        // Remembered so that blank input can be shown to start no load at all.
        const int loads = f.tab(2)->loads.size();
        f.model->loadBrowserAddress(QStringLiteral("   "));
        QCOMPARE(f.tab(2)->loads.size(), loads);
    }

    void pageStateReachesTheSnapshot()
    {
        Fixture f(this);
        f.openTabs(1);
        f.tab(1)->finishLoad(QUrl("https://moved.test/b"), QStringLiteral("  Moved page "));
        // The model takes up page events on a later turn, so the first check polls. The title is
        // trimmed on the way.
        QTRY_COMPARE(f.model->browserTabs().at(1).title, QStringLiteral("Moved page"));
        QCOMPARE(f.model->browserTabs().at(1).urlString, QStringLiteral("https://moved.test/b"));
        // The session follows the page to its new address, unlike a managed workflow tab, which
        // keeps its own.
        QCOMPARE(f.model->browserTabSessions().at(1)->requestedURL, QUrl("https://moved.test/b"));
        // A blank title later keeps the last real one.
        f.tab(1)->finishLoad(QUrl("https://moved.test/c"), QStringLiteral(" "));
        // Waits on the address, because the title is meant to stay the same and could not show
        // when the second load got through.
        QTRY_COMPARE(f.model->browserTabs().at(1).urlString, QStringLiteral("https://moved.test/c"));
        QCOMPARE(f.model->browserTabs().at(1).title, QStringLiteral("Moved page"));
    }

    void closing_data()
    {
        QTest::addColumn<int>("tabs");
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("closed");
        QTest::addColumn<int>("selectedAfter"); // index among those left
        // Tab 3 closes behind the selected tab 1, whose index does not move.
        QTest::newRow("not selected keeps the selection") << 5 << 1 << 3 << 1;
        // The right neighbour takes over: old tab 3 becomes index 2 once tab 2 is gone.
        QTest::newRow("selected at index 2 of 5") << 5 << 2 << 2 << 2;
        // The last tab has no right neighbour, so the one on its left, index 3, is chosen.
        QTest::newRow("selected last of 5") << 5 << 4 << 4 << 3;
    }
    void closing()
    {
        QFETCH(int, tabs);
        QFETCH(int, selected);
        QFETCH(int, closed);
        QFETCH(int, selectedAfter);
        Fixture f(this);
        // One tab exists already, so one fewer is opened.
        f.openTabs(tabs - 1);
        f.model->selectBrowserTab(f.tabID(selected));
        // The id is looked up before closing, so an index among the remaining tabs has to be
        // turned into one among the present tabs. Closing the selected tab 2 and expecting 2
        // afterwards means tab 3 now. For the last of five, 3 is below 4 and is used unchanged.
        const QUuid expected
            = f.tabID(selectedAfter >= closed && selected == closed ? selectedAfter + 1 : selectedAfter);
        // A QPointer turns null when its object is deleted, so the test can watch the closed view
        // go.
        QPointer<FakeWebView> retired = f.tab(closed);
        f.model->closeBrowserTab(f.tabID(closed));
        QCOMPARE(f.tabCount(), tabs - 1);
        QCOMPARE(f.model->selectedBrowserSession()->id, expected);
        QCOMPARE(f.model->activeRoute(), TorvaneRoute::browserWorkspace());
        QCOMPARE(f.model->browserTabs().size(), tabs - 1);
        // The view survives the call itself and is deleted on a later turn of the event loop.
        QVERIFY(retired);
        // The closed page is replaced by a piece of HTML while its view waits for deletion.
        QCOMPARE(retired->htmlLoads.size(), 1);
        // The delegate is gone, so late events from the closed page no longer reach the model.
        QVERIFY(!retired->delegate());
        QTRY_VERIFY(!retired); // its memory goes with the tab
    }

    void closingTheOnlyTabLeavesTheBrowser()
    {
        Fixture f(this);
        f.model->load(TorvaneRoute::browserWorkspace());
        f.model->closeBrowserTab(f.tabID(0));
        // The list never runs empty: closing the one tab leaves a single tab in its place and
        // switches to the agent page.
        QCOMPARE(f.tabCount(), 1);
        QCOMPARE(f.model->activeRoute(), TorvaneRoute::agent());
        // No loads are recorded, although the closed tab had loaded the inbox, so this is a new
        // view and not the old one kept.
        QVERIFY(f.tab(0)->loads.isEmpty());
        QCOMPARE(f.model->browserTabs().first().title, QStringLiteral("Gmail"));
        QCOMPARE(f.model->selectedBrowserTabID(), std::optional<QUuid>(f.tabID(0)));
        // The replacement behaves like the first tab after start and loads the inbox when the
        // browser is shown.
        f.model->load(TorvaneRoute::browserWorkspace());
        QCOMPARE(f.tab(0)->loads, QList<QUrl>{WorkspaceAddresses::gmailInbox()});
    }

    void unknownTabsChangeNothing()
    {
        Fixture f(this);
        f.openTabs(1);
        // openTabs has switched to the browser, so the route is moved away first. If an unknown id
        // led back to the browser, the last check would show it.
        f.model->load(TorvaneRoute::agent());
        f.model->selectBrowserTab(QUuid::createUuid());
        f.model->closeBrowserTab(QUuid::createUuid());
        QCOMPARE(f.tabCount(), 2);
        QCOMPARE(f.model->activeRoute(), TorvaneRoute::agent());
    }

    void managedWorkflowTabs()
    {
        Fixture f(this);
        // An id with a space inside is refused before anything changes: no workflow is recorded
        // and no tab opened.
        QVERIFY(!f.model->openManagedBrowserWorkflow(QStringLiteral("bad id"), QStringLiteral("x")));
        QCOMPARE(f.model->requestedMonitoredWorkflowID(), std::nullopt);
        QCOMPARE(f.tabCount(), 1);

        // Right after start the blank first tab takes the workflow.
        QVERIFY(f.model->openManagedBrowserWorkflow(QStringLiteral(" wf-1 "), QStringLiteral("  ")));
        QCOMPARE(f.tabCount(), 1);
        // Spaces around the id are trimmed, so " wf-1 " is stored and loaded as wf-1.
        QCOMPARE(f.model->requestedMonitoredWorkflowID(), std::optional<QString>(QStringLiteral("wf-1")));
        const QUrl control
            = f.model->managedBrowserBaseURL().resolved(QUrl("/api/platform/workflows/wf-1/browser-control"));
        QCOMPARE(f.tab(0)->loads, QList<QUrl>{control});
        // The cache is bypassed here, while an ordinary tab loads with it; the time-out is the
        // same 30 seconds.
        QVERIFY(f.tab(0)->loadOptions.last().bypassCache);
        QCOMPARE(f.tab(0)->loadOptions.last().timeout, std::chrono::milliseconds(30000));
        // The blank label falls back to this default title.
        QCOMPARE(f.model->browserTabs().first().title, QStringLiteral("Managed browser"));

        // The same workflow again: one tab, reloaded.
        f.openTabs(1);
        QVERIFY(f.model->openManagedBrowserWorkflow(QStringLiteral("wf-1"), QStringLiteral("Run")));
        QCOMPARE(f.tabCount(), 2);
        // The selection had moved to the new tab at index 1, so its return to 0 shows that the
        // workflow's own tab was found and shown.
        QCOMPARE(f.selectedIndex(), 0);
        QCOMPARE(f.tab(0)->loads.size(), 2);
        QCOMPARE(f.model->browserTabs().first().title, QStringLiteral("Run"));

        // The page navigates; the managed tab keeps its control address.
        f.tab(0)->finishLoad(QUrl("https://elsewhere.test/"), QStringLiteral("Live run"));
        QTRY_COMPARE(f.model->browserTabs().first().title, QStringLiteral("Live run"));
        // The title follows the page but the address does not, so the tab can still be recognised
        // by its workflow.
        QCOMPARE(f.model->browserTabs().first().urlString, control.toString());

        // Tab 0 now belongs to wf-1 and is not taken over. The second workflow gets a tab of its
        // own, which makes three.
        QVERIFY(f.model->openManagedBrowserWorkflow(QStringLiteral("wf-2"), QStringLiteral("Second")));
        QCOMPARE(f.tabCount(), 3);
        QCOMPARE(f.model->requestedMonitoredWorkflowID(), std::optional<QString>(QStringLiteral("wf-2")));
    }

    void agentCloseAndSwitch()
    {
        Fixture f(this);
        // With one tab there is nothing to switch to, and the answer is a failure that tells the
        // user what to do first.
        QCOMPARE(f.model->switchInAppBrowserTab(QStringLiteral("next")),
                 DesktopActionResult::failure(QStringLiteral(
                     "Kov AI has one browser tab open. Open another page first, then I can switch tabs.")));
        f.model->load(TorvaneRoute::browserWorkspace());
        // Closing with a single tab open counts as closing the whole browser workspace, hence the
        // different text and the move to the agent page.
        QCOMPARE(f.model->closeSelectedInAppBrowserTab(),
                 DesktopActionResult::success(QStringLiteral("Closed Kov AI's in-app browser workspace.")));
        QCOMPARE(f.tabCount(), 1);
        QCOMPARE(f.model->activeRoute(), TorvaneRoute::agent());

        f.openTabs(2);
        f.model->selectBrowserTab(f.tabID(0));
        // Going back from index 0 wraps round to the last tab, index 2.
        QCOMPARE(f.model->switchInAppBrowserTab(QStringLiteral("previous")),
                 DesktopActionResult::success(QStringLiteral("Switched to the previous Kov AI browser tab.")));
        QCOMPARE(f.selectedIndex(), 2);
        // A direction that is not recognised counts as "next", and from the last tab that wraps to
        // index 0.
        QCOMPARE(f.model->switchInAppBrowserTab(QStringLiteral("sideways")),
                 DesktopActionResult::success(QStringLiteral("Switched to the next Kov AI browser tab.")));
        QCOMPARE(f.selectedIndex(), 0);

        // With three tabs open, just the active one is closed.
        QCOMPARE(f.model->closeSelectedInAppBrowserTab(),
                 DesktopActionResult::success(QStringLiteral("Closed the active Kov AI browser tab.")));
        QCOMPARE(f.tabCount(), 2);
    }

    void selectionNamingNoTab()
    {
        Fixture f(this);
        f.openTabs(2);
        // A random id names no tab, so there is no selected session from here on.
        f.model->setSelectedBrowserTabID(QUuid::createUuid());
        // Without a selected tab the step starts as if from index 0, so "next" lands on index 1.
        QCOMPARE(f.model->switchInAppBrowserTab(QStringLiteral("next")),
                 DesktopActionResult::success(QStringLiteral("Switched to the next Kov AI browser tab.")));
        QCOMPARE(f.selectedIndex(), 1);
        f.model->setSelectedBrowserTabID(QUuid::createUuid());
        // No tab can be called active, so the request leaves the browser and keeps all three tabs.
        QCOMPARE(f.model->closeSelectedInAppBrowserTab(),
                 DesktopActionResult::success(QStringLiteral("Closed Kov AI's in-app browser workspace.")));
        QCOMPARE(f.tabCount(), 3);
        QCOMPARE(f.model->activeRoute(), TorvaneRoute::agent());
    }

    void currentPageInTheBrowser()
    {
        Fixture f(this);
        f.model->load(TorvaneRoute::agent());
        f.model->openCurrentInTorvaneBrowser();
        QCOMPARE(f.tabCount(), 2);
        // From the agent page, the current page opens in a new tab under its production address.
        QCOMPARE(f.tab(1)->loads, QList<QUrl>{WorkspaceAddresses::productionAgentPage()});
        // The page moves elsewhere, so the next call has to use where it is now and not the
        // address first requested.
        f.tab(1)->finishLoad(QUrl("https://page.test/x"), QStringLiteral("Page"));
        // Waits until the model has taken up the new page, because the next call reads its state.
        QTRY_COMPARE(f.model->title(), QStringLiteral("Page"));
        // The browser is showing now, so the page is loaded again in the same tab instead of
        // opening a copy.
        f.model->openCurrentInTorvaneBrowser();
        QCOMPARE(f.tabCount(), 2);
        QCOMPARE(f.tab(1)->loads.last(), QUrl("https://page.test/x"));
        QCOMPARE(f.model->browserTabs().at(1).title, QStringLiteral("Page"));
    }

    // Each row sets what is installed and how a launch ends, then names the answer and the one
    // place that should have been asked: an application, the default browser or neither.
    void handOff_data()
    {
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QString>("launchError");
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("launched"); // empty: nothing launched
        QTest::addColumn<bool>("defaultBrowser");
        // explicitExternal must be true for the page to leave the app. Without it the same action
        // opens a tab inside, as the table for actionsAnswerEveryRequest shows.
        const QByteArray chromeURL
            = q("{'id':'h','action':'openChromeURL','url':'https://a.test/','label':'Docs','explicitExternal':true}");
        const QByteArray safariURL
            = q("{'id':'h','action':'openSafariURL','url':'https://a.test/','label':'Docs','explicitExternal':true}");
        const QByteArray chromeApp = q("{'id':'h','action':'openChromeApp'}");
        const QByteArray safariApp = q("{'id':'h','action':'openSafariApp'}");
        const QStringList both{"google-chrome.desktop", "chromium.desktop"};
        // With both browsers installed, Google Chrome is preferred over Chromium.
        QTest::newRow("Chrome installed") << both << "" << chromeURL << true << "Opened Docs in Google Chrome."
                                          << "google-chrome.desktop" << false;
        QTest::newRow("only Chromium") << QStringList{"org.chromium.Chromium.desktop"} << "" << chromeURL << true
                                       << "Opened Docs in Chromium."
                                       << "org.chromium.Chromium.desktop" << false;
        // A page can still be shown elsewhere, so the request succeeds through the default browser
        // and the answer says why.
        QTest::newRow("neither") << QStringList{} << "" << chromeURL << true
                                 << "Google Chrome is not installed, so Kov AI opened Docs in your default browser."
                                 << "" << true;
        // Safari counts as not installed even when other browsers are there, and the page goes to
        // the default browser and not to Chrome.
        QTest::newRow("Safari") << both << "" << safariURL << true
                                << "Safari is not installed, so Kov AI opened Docs in your default browser."
                                << "" << true;
        // A browser that is installed but fails to start is reported with its error. There is no
        // second try in the default browser.
        QTest::newRow("launch failure") << QStringList{"chromium.desktop"} << "No such file or directory" << chromeURL
                                        << false << "Chromium could not open Docs: No such file or directory"
                                        << "chromium.desktop" << false;
        QTest::newRow("Chrome app") << QStringList{"com.google.Chrome.desktop"} << "" << chromeApp << true
                                    << "Opened Google Chrome."
                                    << "com.google.Chrome.desktop" << false;
        // With no address to hand on, the default browser is no substitute, so a missing
        // application is a failure here.
        QTest::newRow("Chrome app missing")
            << QStringList{} << "" << chromeApp << false << "Google Chrome is not installed on this computer."
            << "" << false;
        QTest::newRow("Chromium app failing")
            << QStringList{"chromium.desktop"} << "denied" << chromeApp << false << "Chromium could not open: denied"
            << "chromium.desktop" << false;
        QTest::newRow("Safari app") << both << "" << safariApp << false << "Safari is not installed on this computer."
                                    << "" << false;
    }
    void handOff()
    {
        QFETCH(QStringList, installed);
        QFETCH(QString, launchError);
        QFETCH(QByteArray, request);
        QFETCH(bool, ok);
        QFETCH(QString, text);
        QFETCH(QString, launched);
        QFETCH(bool, defaultBrowser);
        Fixture f(this);
        f.applications.installed = installed;
        // Left untouched when the row names no error, so that the fake lets the launch succeed.
        if (!launchError.isEmpty())
            f.applications.launchError = launchError;
        QCOMPARE(f.act(request.constData()), reply(QStringLiteral("h"), ok, text));
        // Failed launches are recorded too, so the failure rows still name the application that
        // was tried.
        QCOMPARE(f.applications.launches.isEmpty(), launched.isEmpty());
        if (!launched.isEmpty())
            QCOMPARE(f.applications.launches.first().first, launched);
        QCOMPARE(!f.launcher.opened.isEmpty(), defaultBrowser);
        // A page handed to another program leaves no tab behind in the app.
        QCOMPARE(f.tabCount(), 1);
    }

    void defaultBrowserRefusal()
    {
        Fixture f(this);
        // The default browser is the last resort, so its refusal ends the request with a failure.
        // The request has no label, and the text says "page" instead.
        f.launcher.accepts = false;
        const QByteArray request
            = q("{'id':'r','action':'openSafariURL','url':'https://a.test/','explicitExternal':true}");
        QCOMPARE(f.act(request), reply(QStringLiteral("r"), false, QStringLiteral("Could not open page.")));
    }

    // Covers trimmed, missing and mistyped fields as well as good requests. tabsAfter counts the
    // starting tab, so 1 means that none was added.
    void actionsAnswerEveryRequest_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("tabsAfter");
        const QString unknown = QStringLiteral("Kov AI does not know that desktop action yet.");
        const QString invalid = QStringLiteral("That browser destination is not a valid web URL.");
        QTest::newRow("name trimmed") << q(
            "{'id':'a','action':' openInAppBrowser ','url':'https://a.test/','label':'A'}")
                                      << true << "Opened A in a new Kov AI browser tab." << 2;
        // Spaces around an action's name are forgiven, but its letter case is not.
        QTest::newRow("capitalised name")
            << q("{'id':'a','action':'OpenInAppBrowser','url':'https://a.test/'}") << false << unknown << 1;
        QTest::newRow("no action") << q("{'id':'a'}") << false << unknown << 1;
        // The scheme is matched without regard to case, and a label of nothing but spaces is
        // treated like a missing one.
        QTest::newRow("blank label") << q(
            "{'id':'a','action':'openInAppBrowser','url':'HTTPS://a.test/','label':'   '}")
                                     << true << "Opened page in a new Kov AI browser tab." << 2;
        QTest::newRow("mistyped label") << q("{'id':'a','action':'openInAppBrowser','url':'https://a.test/','label':4}")
                                        << true << "Opened page in a new Kov AI browser tab." << 2;
        QTest::newRow("missing url") << q("{'id':'a','action':'openInAppBrowser'}") << false << invalid << 1;
        QTest::newRow("ftp url") << q("{'id':'a','action':'openInAppBrowser','url':'ftp://a.test/'}") << false
                                 << invalid << 1;
        // The text 'yes' is not the boolean true, so the page stays in the app and opens as a tab.
        QTest::newRow("Chrome, not explicit")
            << q("{'id':'a','action':'openChromeURL','url':'https://a.test/','explicitExternal':'yes'}") << true
            << "Opened page in a new Kov AI browser tab." << 2;
        // A number is no address. The failure names Chrome even though the request is not marked
        // as external.
        QTest::newRow("Chrome, bad url") << q("{'id':'a','action':'openChromeURL','url':5}") << false
                                         << "That Chrome destination is not a valid web URL." << 1;
        QTest::newRow("Safari, bad url") << q("{'id':'a','action':'openSafariURL'}") << false
                                         << "That Safari destination is not a valid web URL." << 1;
        QTest::newRow("batch") << q("{'id':'a','action':'openInAppBrowserTabs','tabs':[{'label':'One','url':'https://"
                                    "one.test/'},{'url':'https://www.two.test/','label':' '},{'url':'nope'},7]}")
                               << true << "Opened One, two.test in Kov AI browser tabs." << 3;
        // A text in place of the list is treated as a list with no valid entry.
        QTest::newRow("batch, none valid") << q("{'id':'a','action':'openInAppBrowserTabs','tabs':'x'}") << false
                                           << "Those browser destinations were not valid web URLs." << 1;
        // The label is trimmed, and the workflow takes over the unloaded first tab, so the count
        // stays at 1.
        QTest::newRow("workflow") << q(
            "{'id':'a','action':'openManagedBrowserWorkflow','workflowId':'wf_1','label':' Checkout run '}")
                                  << true << "Opened Checkout run in Kov AI and connected its Live Monitor." << 1;
        QTest::newRow("workflow, default label")
            << q("{'id':'a','action':'openManagedBrowserWorkflow','workflowId':'wf_1'}") << true
            << "Opened Managed browser in Kov AI and connected its Live Monitor." << 1;
        QTest::newRow("workflow, missing id") << q("{'id':'a','action':'openManagedBrowserWorkflow'}") << false
                                              << "The managed browser workflow was not valid." << 1;
        // The closed tab is replaced by a new one, so one tab is still there.
        QTest::newRow("close") << q("{'id':'a','action':'closeInAppBrowser'}") << true
                               << "Closed Kov AI's in-app browser workspace." << 1;
        QTest::newRow("switch with one tab")
            << q("{'id':'a','action':'switchInAppBrowserTab','direction':'previous'}") << false
            << "Kov AI has one browser tab open. Open another page first, then I can switch tabs." << 1;
        // The four requests to steer another browser's tabs share this answer, whatever direction
        // they carry.
        const QString other = QStringLiteral("Controlling another browser's tabs is not available on this computer.");
        QTest::newRow("close Chrome tab") << q("{'id':'a','action':'closeChromeTab'}") << false << other << 1;
        QTest::newRow("switch Chrome tab")
            << q("{'id':'a','action':'switchChromeTab','direction':'PREVIOUS'}") << false << other << 1;
        QTest::newRow("close Safari tab") << q("{'id':'a','action':'closeSafariTab'}") << false << other << 1;
        QTest::newRow("switch Safari tab") << q("{'id':'a','action':'switchSafariTab'}") << false << other << 1;
        QTest::newRow("image, missing data")
            << q("{'id':'a','action':'saveGeneratedImage'}") << false << "This image cannot be saved." << 1;
        // Data of the wrong type gets the same answer as missing data.
        QTest::newRow("image, mistyped data")
            << q("{'id':'a','action':'saveGeneratedImage','data':[1]}") << false << "This image cannot be saved." << 1;
    }
    void actionsAnswerEveryRequest()
    {
        QFETCH(QByteArray, request);
        QFETCH(bool, ok);
        QFETCH(QString, text);
        QFETCH(int, tabsAfter);
        Fixture f(this);
        QCOMPARE(f.act(request.constData()), reply(QStringLiteral("a"), ok, text));
        QCOMPARE(f.tabCount(), tabsAfter);
        // Gives a second answer time to arrive, so that the count below proves there was exactly
        // one.
        QTest::qWait(10);
        QCOMPARE(f.replies().size(), 1);
    }

    void numericIdIsAnsweredUnderAFreshOne()
    {
        Fixture f(this);
        const QByteArray request = q("{'id':12,'action':'nope'}");
        const QJsonObject answer = f.act(request);
        // The numeric id is not echoed. fromString gives a null id for text that is not a UUID, so
        // an answer under "12" would fail here.
        QVERIFY(QUuid::fromString(answer.value(QStringLiteral("id")).toString()).isNull() == false);
        QCOMPARE(answer.value(QStringLiteral("ok")), QJsonValue(false));
    }

    void conversationThreadsAreNeverAnswered()
    {
        Fixture f(this);
        f.model->handleDesktopActionRequest(
            QVariantMap{{QStringLiteral("id"), QStringLiteral("s")},
                        {QStringLiteral("action"), QStringLiteral("syncConversationThreads")}});
        // Silence cannot be waited for, so a wrong answer gets a short while to appear.
        QTest::qWait(20);
        QVERIFY(f.replies().isEmpty());
    }

    void batchOfFifteenOpensTwelveAndSelectsTheLast()
    {
        Fixture f(this);
        QJsonArray tabs;
        for (int i = 0; i < 15; ++i)
            tabs.append(QJsonObject{{QStringLiteral("label"), QStringLiteral("P%1").arg(i)},
                                    {QStringLiteral("url"), QStringLiteral("https://p%1.test/").arg(i)}});
        const QJsonObject request{{QStringLiteral("id"), QStringLiteral("b")},
                                  {QStringLiteral("action"), QStringLiteral("openInAppBrowserTabs")},
                                  {QStringLiteral("tabs"), tabs}};
        f.model->handleDesktopActionRequest(request.toVariantMap());
        // Of the 15 entries the first 12 are opened, which with the starting tab makes 13.
        QCOMPARE(f.tabCount(), 13);
        QCOMPARE(f.selectedIndex(), 12);
        // P0 sits at index 1, so index 12 holds P11, the last entry within the limit.
        QCOMPARE(f.tab(12)->loads, QList<QUrl>{QUrl("https://p11.test/")});
    }

    void savingAnImage_data()
    {
        QTest::addColumn<int>("answer"); // 0 cancel, 1 writable file, 2 unwritable file
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("text");
        QTest::newRow("saved") << 1 << true << "Image saved.";
        QTest::newRow("cancelled") << 0 << false << "Save cancelled.";
        QTest::newRow("cannot write") << 2 << false << "The image could not be saved.";
    }
    void savingAnImage()
    {
        QFETCH(int, answer);
        QFETCH(bool, ok);
        QFETCH(QString, text);
        Fixture f(this);
        QTemporaryDir dir;
        // The folders missing/dir do not exist inside the temporary directory, so the file cannot
        // be opened for writing.
        const QString target
            = dir.filePath(answer == 2 ? QStringLiteral("missing/dir/x.jpg") : QStringLiteral("x.jpg"));
        // For a cancelled save nothing is queued, and the fake chooser then has no file to give.
        if (answer != 0)
            f.files.saveAnswers.append(QUrl::fromLocalFile(target));
        const QString data = jpegBase64();
        const QJsonObject request{{QStringLiteral("id"), QStringLiteral("i")},
                                  {QStringLiteral("action"), QStringLiteral("saveGeneratedImage")},
                                  {QStringLiteral("data"), data}};
        f.model->handleDesktopActionRequest(request.toVariantMap());
        // The answer waits for the chooser, so it is polled for and not expected straight after
        // the call.
        QTRY_COMPARE(f.replies().size(), 1);
        QCOMPARE(f.replies().first(), reply(QStringLiteral("i"), ok, text));
        // The suggested name is checked in each of the three cases, as the chooser is asked even
        // when the save is then cancelled or fails.
        QCOMPARE(f.files.saveRequests.first().suggestedName, QStringLiteral("Kov-AI-image.jpg"));
        if (answer == 1) {
            QFile written(target);
            QVERIFY(written.open(QIODevice::ReadOnly));
            // The file holds the decoded bytes exactly as they were sent; the image is not encoded
            // anew.
            QCOMPARE(written.readAll(), QByteArray::fromBase64(data.toLatin1()));
        }
    }
};

KOV_TEST_MAIN(TestBrowsingModel)
#include "tst_browsingmodel.moc"
