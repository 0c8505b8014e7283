/*
 * Drives a DesktopBrowserModel through fake web views and checks both the answer to a page's
 * request (navigate, open a window, hand an address to the desktop, use the microphone) and what
 * follows from it. A test that needs the model builds its own Fixture, calls a fake view or the
 * model directly, lets queued work run, then reads the model's state and what the fakes recorded.
 * Table tests pair a _data method, which names columns and rows, with a method of the same name
 * that runs once for each row. Some results arrive at once and others through the event loop, so
 * the waiting checks mark where a step is deferred.
 */
#include "connectors/connectorhooks.h"
#include "foundation/torvanesettings.h"
#include "foundation/torvanetheme.h"
#include "host/desktopbrowsermodel.h"
#include "support/fakeplatform.h"
#include "support/fakewebview.h"
#include "support/testmain.h"

#include <QSignalSpy>

namespace {

// Members are destroyed in reverse order, so the model, declared last, goes first while the fakes
// it points to still exist. Keep it last when adding a fake.
struct Fixture
{
    explicit Fixture(QObject *owner)
    {
        // Must come before the model is built: the Collaborators initializer reads this pointer,
        // which is null until now.
        settings = TestSupport::freshSharedSettings(owner);
        model = std::make_unique<DesktopBrowserModel>(
            DesktopBrowserModel::Collaborators{settings, &views, &launcher, &microphone});
    }
    FakeWebView *main() const { return views.mainView; }
    // The model creates a tab view during construction, and first() needs a list that is not
    // empty.
    FakeWebView *firstTab() const { return views.browserViews.first(); }

    TorvaneSettings *settings = nullptr;
    FakeWebViewFactory views;
    FakeDesktopLauncher launcher;
    FakeMicrophoneAuthorization microphone;
    std::unique_ptr<DesktopBrowserModel> model;
};

// What a decision led to, once the queued hand-offs have run.
QString effects(Fixture &f, int tabsBefore, int mainLoadsBefore)
{
    // A hand-off may queue further work when it runs, so the loop is turned twice before anything
    // is read.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QStringList out;
    // Loads made before the step under test are already in the caller's count, so only a later one
    // is reported.
    if (f.main()->loads.size() > mainLoadsBefore)
        out << QStringLiteral("main:") + f.main()->loads.last().toString(QUrl::FullyEncoded);
    // Tabs are compared by count as well, since the model starts with one. The address is the one
    // requested, whether or not the tab has loaded it.
    if (int(f.model->browserTabSessions().size()) > tabsBefore)
        out << QStringLiteral("tab:") + f.model->browserTabSessions().back()->requestedURL.toString(QUrl::FullyEncoded);
    // No earlier count is needed here: the launcher belongs to a new Fixture, so whatever it holds
    // came from this row.
    for (const QUrl &url : std::as_const(f.launcher.opened))
        out << QStringLiteral("desktop:") + url.toString(QUrl::FullyEncoded);
    // No effect gives an empty string, which the tables write as "". An unexpected second effect
    // lengthens the string and fails the comparison.
    return out.join(QLatin1Char(' '));
}

} // namespace

// The navigation policy as the web views meet it: each question goes through the model's
// delegate methods, and the answer and its side effects are checked together.
class TestNavigationPolicy : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { TestSupport::prepareEnvironment(); }
    void cleanup()
    {
        // Qt Test calls cleanup after each test function and each data row, even when a check
        // failed, so variables set by one test cannot change the host rules for the next.
        qunsetenv("TORVANE_LOCAL_QA");
        qunsetenv("TORVANE_API_BASE_URL");
    }

    void dispositionTable_data()
    {
        // Values in a row are matched to columns by position, so a new column needs a value at the
        // same place in each row.
        QTest::addColumn<bool>("inTab");
        QTest::addColumn<QString>("frame"); // main, sub, window
        QTest::addColumn<QString>("url");
        // Used only by window rows. The main and sub rows go through navigate, which is not given
        // it; window rows in turn leave the allowed column unchecked.
        QTest::addColumn<bool>("userInitiated");
        QTest::addColumn<bool>("allowed");
        // Written in the format that effects() builds: main:, tab: or desktop: followed by the
        // encoded address.
        QTest::addColumn<QString>("effects");

        // The main view loads this address in place and refuses the next one. A tab loads both.
        const QString trusted = QStringLiteral("https://app.kov.ai/agent.html");
        const QString other = QStringLiteral("https://example.com/page");
        // Main web view.
        QTest::newRow("main: trusted main frame") << false << "main" << trusted << true << true << "";
        QTest::newRow("main: trusted subframe") << false << "sub" << trusted << true << true << "";
        QTest::newRow("main: trusted other production host") << false << "main"
                                                             << "https://preview.kov.ai/x" << true << true << "";
        // 443 is the default port of https, so naming it leaves the address equal to the one
        // without a port.
        QTest::newRow("main: trusted explicit 443") << false << "main"
                                                    << "https://app.kov.ai:443/x" << true << true << "";
        // The host alone does not decide. With port 80 the address counts as an outside one, so it
        // is refused here and opens in a tab.
        QTest::newRow("main: production host on port 80 with https")
            << false << "main"
            << "https://app.kov.ai:80/x" << true << false << "tab:https://app.kov.ai:80/x";
        QTest::newRow("main: production host over http")
            << false << "main"
            << "http://app.kov.ai/x" << true << false << "tab:http://app.kov.ai/x";
        // A user name before the host also turns the address into an outside one, though scheme,
        // host and port all match.
        QTest::newRow("main: user info") << false << "main"
                                         << "https://user@app.kov.ai/x" << true << false
                                         << "tab:https://user@app.kov.ai/x";
        // An @ with nothing before it is enough for a refusal. The request comes from a subframe,
        // so no tab opens either.
        QTest::newRow("main: empty user info") << false << "sub"
                                               << "https://@app.kov.ai/x" << true << false << "";
        QTest::newRow("main: other site") << false << "main" << other << true << false << "tab:" + other;
        // Only the main frame's refused address moves to a tab; a subframe's is dropped, so
        // embedded content cannot open tabs this way.
        QTest::newRow("main: other site subframe") << false << "sub" << other << true << false << "";
        // The main view passes mail and phone addresses straight to the launcher with no question,
        // unlike a tab. From a subframe they are dropped.
        QTest::newRow("main: mailto") << false << "main"
                                      << "mailto:a@example.com?subject=Hi" << true << false
                                      << "desktop:mailto:a@example.com?subject=Hi";
        QTest::newRow("main: mailto subframe") << false << "sub"
                                               << "mailto:a@example.com" << true << false << "";
        QTest::newRow("main: tel") << false << "main"
                                   << "tel:+1-555-0100" << true << false << "desktop:tel:+1-555-0100";
        QTest::newRow("main: tel subframe") << false << "sub"
                                            << "tel:+1-555-0100" << true << false << "";
        // From here to the custom scheme row the main view refuses with no side effect: neither a
        // tab nor the launcher takes the address.
        QTest::newRow("main: about") << false << "main"
                                     << "about:blank" << true << false << "";
        QTest::newRow("main: about subframe") << false << "sub"
                                              << "about:blank" << true << false << "";
        QTest::newRow("main: data") << false << "main"
                                    << "data:text/html,hi" << true << false << "";
        QTest::newRow("main: javascript") << false << "main"
                                          << "javascript:alert(1)" << true << false << "";
        // The address inside the blob is on the production host, yet the row is refused: the outer
        // scheme decides.
        QTest::newRow("main: blob") << false << "main"
                                    << "blob:https://app.kov.ai/1234" << true << false << "";
        QTest::newRow("main: file") << false << "main"
                                    << "file:///etc/passwd" << true << false << "";
        QTest::newRow("main: desktop entry") << false << "main"
                                             << "file:///usr/share/applications/x.desktop" << true << false << "";
        QTest::newRow("main: custom scheme") << false << "main"
                                             << "slack://open" << true << false << "";
        // The main view gets no second window. The app's own page loads in the view itself, an
        // outside one becomes a tab and mail goes to the launcher, all without a user gesture.
        QTest::newRow("main: window trusted") << false << "window" << trusted << false << false << "main:" + trusted;
        QTest::newRow("main: window other") << false << "window" << other << false << false << "tab:" + other;
        QTest::newRow("main: window mailto")
            << false << "window"
            << "mailto:a@example.com" << false << false << "desktop:mailto:a@example.com";
        // The user gesture is set here, and the data address is still dropped.
        QTest::newRow("main: window data") << false << "window"
                                           << "data:text/html,x" << true << false << "";
        // In-app tab.
        QTest::newRow("tab: other site") << true << "main" << other << true << true << "";
        // Tabs treat frames alike for web pages; the frame matters for a connector callback or a
        // mail or phone address.
        QTest::newRow("tab: other site subframe") << true << "sub" << other << true << true << "";
        QTest::newRow("tab: trusted") << true << "main" << trusted << true << true << "";
        // A tab's mail and phone addresses wait for the check of the person's click and then
        // for the person's answer (tabHandOff...), never reaching the desktop on their own.
        QTest::newRow("tab: mailto") << true << "main"
                                     << "mailto:a@example.com" << true << false << "";
        QTest::newRow("tab: mailto subframe") << true << "sub"
                                              << "mailto:a@example.com" << true << false << "";
        QTest::newRow("tab: tel") << true << "main"
                                  << "tel:5550100" << true << false << "";
        // A tab lets about, data, javascript, blob and file addresses load, where the main view's
        // rows refuse them.
        QTest::newRow("tab: about") << true << "main"
                                    << "about:blank" << true << true << "";
        QTest::newRow("tab: data") << true << "main"
                                   << "data:text/html,hi" << true << true << "";
        QTest::newRow("tab: javascript") << true << "main"
                                         << "javascript:alert(1)" << true << true << "";
        QTest::newRow("tab: blob") << true << "sub"
                                   << "blob:https://example.com/1" << true << true << "";
        QTest::newRow("tab: file") << true << "main"
                                   << "file:///etc/passwd" << true << true << "";
        // The engine would hand these to the desktop: refused, and the launcher never sees them.
        QTest::newRow("tab: custom scheme") << true << "main"
                                            << "zoommtg://join" << true << false << "";
        QTest::newRow("tab: custom scheme subframe") << true << "sub"
                                                     << "slack://open" << true << false << "";
        QTest::newRow("tab: ftp") << true << "main"
                                  << "ftp://example.com/f" << true << false << "";
        // In a tab the gesture decides: with it the window becomes a new tab, without it the last
        // row expects nothing at all.
        QTest::newRow("tab: window by the user") << true << "window" << other << true << false << "tab:" + other;
        // Asked for by a tab, even the app's own page opens as another tab and leaves the main
        // view's loads alone.
        QTest::newRow("tab: window by the user to a trusted page")
            << true << "window" << trusted << true << false << "tab:" + trusted;
        QTest::newRow("tab: pop-up without gesture") << true << "window" << other << false << false << "";
    }
    void dispositionTable()
    {
        QFETCH(bool, inTab);
        QFETCH(QString, frame);
        QFETCH(QString, url);
        QFETCH(bool, userInitiated);
        QFETCH(bool, allowed);
        QFETCH(QString, effects);

        Fixture f(this);
        FakeWebView *view = inTab ? f.firstTab() : f.main();
        // Both counts are taken after construction and before the request, so what the model set
        // up for itself is not mistaken for an effect.
        const int tabs = int(f.model->browserTabSessions().size());
        const int mainLoads = f.main()->loads.size();
        const QUrl target(url);
        // An address QUrl cannot parse would test the handling of invalid input instead of the
        // row's scheme or host.
        QVERIFY(target.isValid());
        if (frame == QLatin1String("window")) {
            // This call gives no answer to compare, so a window row is judged by its effects
            // alone.
            view->requestNewWindow(target, userInitiated);
        } else {
            QCOMPARE(view->navigate(target, frame == QLatin1String("main")), allowed);
        }
        // The leading :: is needed because the fetched local variable effects hides the function
        // of the same name.
        QCOMPARE(::effects(f, tabs, mainLoads), effects);
        // A tab opened by any row must also bring the browser workspace on screen; a tab in the
        // background would pass the check above.
        if (effects.startsWith(QLatin1String("tab:")))
            QCOMPARE(f.model->activeRoute(), TorvaneRoute::browserWorkspace());
    }

    // An outside address the main view reaches opens a tab; the tab takes the screen only when
    // the person sees the main view (a link they follow), never from a page they left.
    void outsideAddressOfTheMainViewOpensItsTab_data()
    {
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("covered");
        QTest::addColumn<bool>("newWindow");
        // True just where the main view is shown and not covered. Whether the address came by link
        // or by new window makes no difference.
        QTest::addColumn<bool>("reveals");
        QTest::newRow("link in the page on screen") << true << false << false << true;
        QTest::newRow("new window from the page on screen") << true << false << true << true;
        QTest::newRow("page of a screen left") << false << false << false << false;
        QTest::newRow("new window from a screen left") << false << false << true << false;
        QTest::newRow("page behind Settings") << true << true << false << false;
    }
    void outsideAddressOfTheMainViewOpensItsTab()
    {
        QFETCH(bool, shown);
        QFETCH(bool, covered);
        QFETCH(bool, newWindow);
        QFETCH(bool, reveals);
        Fixture f(this);
        // Starting on another route makes a switch to the browser workspace visible; before holds
        // the route that must survive when nothing is revealed.
        f.model->load(TorvaneRoute::voice());
        const TorvaneRoute before = f.model->activeRoute();
        const QUuid selectedBefore = f.model->selectedBrowserSession()->id;
        f.main()->shown = shown;
        f.model->setMainViewCovered(covered);
        const QUrl outside("https://www.example.com/late");
        // Neither path claims a click: the window request passes false and the navigation has type
        // other. What the person can see is therefore the only thing that varies.
        if (newWindow)
            f.main()->requestNewWindow(outside, false);
        else
            QVERIFY(!f.main()->navigate(outside, true, WebNavigationType::other));
        // The tab appears later through the event loop, hence the wait. Two means the starting tab
        // plus the new one, so a duplicate would fail too.
        QTRY_COMPARE(f.model->browserTabSessions().size(), size_t(2));
        BrowserTabSession *tab = f.model->browserTabSessions().back().get();
        QCOMPARE(tab->requestedURL, outside);
        QCOMPARE(f.model->activeRoute(), reveals ? TorvaneRoute::browserWorkspace() : before);
        // A tab that is not revealed must not become the selected one either, or the person would
        // find it on returning to the browser.
        QCOMPARE(f.model->selectedBrowserSession()->id, reveals ? tab->id : selectedBefore);
        // A tab opened out of sight only remembers its address in requestedURL; its view has
        // loaded nothing yet.
        QCOMPARE(f.views.browserViews.last()->loads, reveals ? QList<QUrl>{outside} : QList<QUrl>{});
        if (reveals)
            return;
        // Shown later, the waiting tab loads its page.
        f.model->selectBrowserTab(tab->id);
        QCOMPARE(f.model->activeRoute(), TorvaneRoute::browserWorkspace());
        // Exactly one entry: selecting the tab starts the postponed load once.
        QCOMPARE(f.views.browserViews.last()->loads, QList<QUrl>{outside});
    }

    void navigationWithoutURL()
    {
        Fixture f(this);
        // An empty address is refused in the main view and let through in a tab, so each kind of
        // view has its own default.
        QVERIFY(!f.main()->navigate(QUrl()));
        QVERIFY(f.firstTab()->navigate(QUrl()));
    }

    void loopbackOverrideIsTrustedOnlyInLocalQA()
    {
        Fixture f(this);
        const QUrl page("http://127.0.0.1:8787/agent.html");
        // Naming the local address is not enough: without the second variable the page is still
        // refused.
        qputenv("TORVANE_API_BASE_URL", "http://127.0.0.1:8787");
        QVERIFY(!f.main()->navigate(page));
        // The model was built before either variable was set and now accepts the page, so the
        // environment is read when the question comes, not at construction.
        qputenv("TORVANE_LOCAL_QA", "1");
        QVERIFY(f.main()->navigate(page));
        QVERIFY(!f.main()->navigate(QUrl("http://127.0.0.1:8788/agent.html")));
        QVERIFY(!f.main()->navigate(QUrl("http://localhost:8787/agent.html")));
    }

    void chatPageLoadPassesOnce()
    {
        Fixture f(this);
        const QUrl chat("data:text/html;charset=UTF-8,%3Chtml%3E");
        // Each call grants one pass for a data address in the main frame, which the checks below
        // spend in different ways.
        f.model->loadDesktopChat();
        // The refused subframe attempt leaves the pass in place, as the next line shows by
        // succeeding.
        QVERIFY(!f.main()->navigate(chat, false, WebNavigationType::typed)); // not in a subframe
        QVERIFY(f.main()->navigate(chat, true, WebNavigationType::typed));
        // The same address and type fail now, because the line before spent the pass.
        QVERIFY(!f.main()->navigate(chat, true, WebNavigationType::typed));
        // A page's own data: navigation never rides on the token.
        f.model->loadDesktopChat();
        // The link click is refused and still uses up the pass: the typed navigation after it
        // fails as well.
        QVERIFY(!f.main()->navigate(chat, true, WebNavigationType::linkClicked));
        QVERIFY(!f.main()->navigate(chat, true, WebNavigationType::typed));
        // Another main-frame navigation first uses the token up.
        f.model->loadDesktopChat();
        QVERIFY(f.main()->navigate(QUrl("https://app.kov.ai/x"), true, WebNavigationType::typed));
        QVERIFY(!f.main()->navigate(chat, true, WebNavigationType::typed));
        // Back and forward return to the chat page's own entry, in the main frame only; no
        // other data: entry passes that way.
        QVERIFY(f.main()->navigate(chat, true, WebNavigationType::backForward));
        // No pass is left at this point and the second return succeeds like the first, so going
        // back or forward does not draw on it.
        QVERIFY(f.main()->navigate(chat, true, WebNavigationType::backForward));
        QVERIFY(!f.main()->navigate(chat, false, WebNavigationType::backForward));
        QVERIFY(!f.main()->navigate(QUrl("data:text/html,other"), true, WebNavigationType::backForward));
        // The address alone is not enough: reached by a link, the chat page's own data address is
        // still refused.
        QVERIFY(!f.main()->navigate(chat, true, WebNavigationType::linkClicked));
    }

    void connectorCallbackInATab()
    {
        Fixture f(this);
        installConnectorCallback(*f.model, nullptr);
        const QUrl callback("https://app.kov.ai/agent.html?surface=connectors&connector=google_drive");
        // A tab would normally load a page on this host, so the refusal shows that the address was
        // taken as a callback instead.
        QVERIFY(!f.firstTab()->navigate(callback));
        // The route changes through the event loop, after the navigation has already been
        // answered.
        QTRY_COMPARE(f.model->activeRoute(), TorvaneRoute::connectors());
        // Not from a subframe, not with an odd slug, not on another site.
        QVERIFY(f.firstTab()->navigate(callback, false));
        // What does not count as a callback loads like any other page in the tab. The slug with an
        // underscore was taken above, the one with a hyphen is not.
        QVERIFY(
            f.firstTab()->navigate(QUrl("https://app.kov.ai/agent.html?surface=connectors&connector=google-drive")));
        QVERIFY(f.firstTab()->navigate(QUrl("https://example.com/agent.html?surface=connectors&connector=x")));
    }

    void tabHandOffAsksOnlyAfterAClickInTheMainFrame_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("mainFrame");
        // The record of the person's click in the page's main frame, as the page's world keeps it.
        QTest::addColumn<QVariant>("clicked");
        QTest::addColumn<QString>("asked"); // the reduced address the question is about; empty: none
        // The question is about the reduced address: the subject stays and the X-Mailer field is
        // dropped.
        QTest::newRow("click, mail") << "mailto:a@example.com?subject=Hi&X-Mailer=x" << true << QVariant(true)
                                     << "mailto:a@example.com?subject=Hi";
        QTest::newRow("click, phone") << "tel:+15550100;ext=1" << true << QVariant(true) << "tel:+15550100";
        QTest::newRow("no click") << "mailto:a@example.com" << true << QVariant(false) << "";
        // An invalid QVariant stands for a script that returned nothing, which must count as no
        // click.
        QTest::newRow("no record (page gone)") << "mailto:a@example.com" << true << QVariant() << "";
        // QVariant would convert the text "true" to a true bool, so the model has to check the
        // type of the result and not just convert it.
        QTest::newRow("record forged as text")
            << "mailto:a@example.com" << true << QVariant(QStringLiteral("true")) << "";
        QTest::newRow("frame") << "mailto:a@example.com" << false << QVariant(true) << "";
        // %0A is an encoded line feed, which would start a new mail header. The address is refused
        // as a whole, so the recorded click does not help.
        QTest::newRow("address refused") << "mailto:a@example.com%0ABcc:b@example.com" << true << QVariant(true) << "";
    }
    void tabHandOffAsksOnlyAfterAClickInTheMainFrame()
    {
        QFETCH(QString, url);
        QFETCH(bool, mainFrame);
        QFETCH(QVariant, clicked);
        QFETCH(QString, asked);
        Fixture f(this);
        FakeWebView *tab = f.firstTab();
        // The host of this page is what the question names as the one asking.
        tab->currentUrl = QUrl(QStringLiteral("https://shop.example.com/contact"));
        // Set before navigating, because this is what the fake returns when the model asks the
        // page about the click.
        tab->scriptResult = clicked;
        // The tab refuses the navigation in each row; the rows differ only in whether a question
        // follows.
        QVERIFY(!tab->navigate(QUrl(url), mainFrame));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        HandOffPrompt *prompt = f.model->handOffPrompt();
        QCOMPARE(prompt->isActive(), !asked.isEmpty());
        // A frame's navigation, or an address that cannot be reduced, is refused before the
        // page is asked anything.
        const bool checked = mainFrame && DesktopBrowserModel::externalHandOffURL(QUrl(url));
        // Rows without a click still run one script, since the model must ask the page before it
        // can tell.
        QCOMPARE(tab->worldScripts.size(), checked ? 1 : 0);
        // The script has to run in the world that holds the click record.
        for (const auto &[world, script] : std::as_const(tab->worldScripts))
            QCOMPARE(world, DesktopBrowserModel::handOffClickWorld);
        // Holds even where a question is open: nothing reaches the desktop before the person
        // answers.
        QVERIFY(f.launcher.opened.isEmpty());
        if (asked.isEmpty())
            return;
        QCOMPARE(prompt->address(), QUrl(asked));
        QVERIFY(prompt->message().startsWith(QLatin1String("shop.example.com wants to open your ")));
        prompt->confirm();
        // Confirming opens the address at once, with no turn of the event loop, and it is the
        // reduced address that goes out.
        QCOMPARE(f.launcher.opened, QList<QUrl>{QUrl(asked)});
        QVERIFY(!prompt->isActive());
        // A second confirm, such as a double click on the button, must not open the address again.
        prompt->confirm();
        QCOMPARE(f.launcher.opened.size(), 1);
    }

    void tabHandOffAsksOneQuestionAtATime()
    {
        Fixture f(this);
        FakeWebView *tab = f.firstTab();
        // The page reports a click each time it is asked, so only the model's own limit can hold
        // the number of questions down.
        tab->scriptResult = true;
        HandOffPrompt *prompt = f.model->handOffPrompt();
        // A page that fires twenty addresses after one click: one question, about the first.
        for (int i = 0; i < 20; ++i)
            tab->navigate(QUrl(QStringLiteral("mailto:a%1@example.com").arg(i)));
        QTRY_VERIFY(prompt->isActive());
        // Gives a late second question time to replace the first; checking at once could miss it.
        QTest::qWait(20);
        QCOMPARE(prompt->address(), QUrl(QStringLiteral("mailto:a0@example.com")));
        // One script for twenty navigations: the later ones are dropped before the page is asked,
        // not after.
        QCOMPARE(tab->worldScripts.size(), 1);
        // While it is open, more tries are not heard; declined, nothing reaches the desktop.
        tab->navigate(QUrl(QStringLiteral("mailto:late@example.com")));
        QTest::qWait(20);
        QCOMPARE(prompt->address(), QUrl(QStringLiteral("mailto:a0@example.com")));
        prompt->decline();
        QVERIFY(!prompt->isActive());
        // Confirming after a decline must do nothing, because the question has ended.
        prompt->confirm();
        QVERIFY(f.launcher.opened.isEmpty());

        // Closing the tab that asked withdraws its question.
        f.model->openInAppBrowserTab(QUrl(QStringLiteral("https://example.com/")));
        tab->navigate(QUrl(QStringLiteral("tel:5550100")));
        QTRY_VERIFY(prompt->isActive());
        // Created once the question is open, so the signals it counts belong to the withdrawal and
        // not to the opening.
        QSignalSpy changed(prompt, &HandOffPrompt::changed);
        // The first entry is the starting tab, the one that asked. The tab opened above remains
        // after it closes.
        f.model->closeBrowserTab(f.model->browserTabs().first().id);
        QTRY_VERIFY(!prompt->isActive());
        QVERIFY(changed.size() >= 1);
        prompt->confirm();
        QVERIFY(f.launcher.opened.isEmpty());
    }

    void tabHandOffQuestionEndsWithTheSession()
    {
        Fixture f(this);
        FakeWebView *tab = f.firstTab();
        tab->scriptResult = true;
        HandOffPrompt *prompt = f.model->handOffPrompt();
        WorkspaceIdentity ada;
        ada.id = QStringLiteral("user-1");
        ada.email = QStringLiteral("ada@example.com");
        // A copy that keeps the same email and differs only in id, so the checks below show that
        // the id tells accounts apart.
        WorkspaceIdentity grace = ada;
        grace.id = QStringLiteral("user-2");
        // Signed in before the question opens, so that the later states count as a change or as
        // the same account.
        f.model->setWorkspaceSessionState(WorkspaceSessionState::authenticated(ada));

        tab->navigate(QUrl(QStringLiteral("mailto:a@example.com")));
        QTRY_VERIFY(prompt->isActive());
        // The same account's session, checked again, keeps it.
        WorkspaceIdentity renamed = ada;
        renamed.name = QStringLiteral("Ada L.");
        f.model->setWorkspaceSessionState(WorkspaceSessionState::authenticated(renamed));
        QVERIFY(prompt->isActive());
        f.model->setWorkspaceSessionState(WorkspaceSessionState::authenticated(grace));
        // Checked without waiting: the question must be gone as soon as the account changes, or
        // the next person could answer it.
        QVERIFY(!prompt->isActive());

        // The change of account ended the first question, so a new one is needed for signing out
        // to end.
        tab->navigate(QUrl(QStringLiteral("mailto:a@example.com")));
        QTRY_VERIFY(prompt->isActive());
        f.model->setWorkspaceSessionState(WorkspaceSessionState::signedOut());
        QVERIFY(!prompt->isActive());
        prompt->confirm();
        QVERIFY(f.launcher.opened.isEmpty());
    }

    void handOffQuestionTexts_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("confirm");
        // Recipients are joined with a comma and a space for reading, and the subject is not
        // shown.
        QTest::newRow("mail")
            << "mailto:a@example.com,b@example.com?subject=Hi"
            << "shop.example.com"
            << "Write an email?"
            << "shop.example.com wants to open your mail app with a new message to a@example.com, b@example.com."
            << "Open Mail App";
        // With no address before the question mark, the recipient comes from the to field.
        QTest::newRow("mail to field")
            << "mailto:?to=a@example.com"
            << "shop.example.com"
            << "Write an email?"
            << "shop.example.com wants to open your mail app with a new message to a@example.com."
            << "Open Mail App";
        // An empty site becomes "This page", and without a recipient the message ends after "a new
        // message".
        QTest::newRow("mail without recipient") << "mailto:?subject=Hi"
                                                << ""
                                                << "Write an email?"
                                                << "This page wants to open your mail app with a new message."
                                                << "Open Mail App";
        // Percent encoding is undone for the person, so %20 shows as a space, while the
        // punctuation of the number stays.
        QTest::newRow("phone") << "tel:+1%20(555)%20010-0"
                               << "shop.example.com"
                               << "Call this number?"
                               << "shop.example.com wants to open your phone app to call +1 (555) 010-0."
                               << "Open Phone App";
    }
    void handOffQuestionTexts()
    {
        QFETCH(QString, address);
        QFETCH(QString, site);
        QFETCH(QString, title);
        QFETCH(QString, message);
        QFETCH(QString, confirm);
        // Needs no model or open question: the texts follow from the address and the site name
        // alone.
        const HandOffPrompt::Texts texts = HandOffPrompt::textsFor(QUrl(address), site);
        QCOMPARE(texts.title, title);
        QCOMPARE(texts.message, message);
        QCOMPARE(texts.confirmTitle, confirm);
    }

    void externalHandOff_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("expected"); // empty: refused
        QTest::newRow("plain mail") << "mailto:a@example.com"
                                    << "mailto:a@example.com";
        // These four fields pass with their order and encoding unchanged. An encoded line feed is
        // accepted in the body, though it is refused in an address.
        QTest::newRow("fields kept")
            << "mailto:a@example.com?cc=b@example.com&bcc=c@example.com&subject=Hello%20there&body=Line%0A2"
            << "mailto:a@example.com?cc=b@example.com&bcc=c@example.com&subject=Hello%20there&body=Line%0A2";
        // Unknown fields are removed one by one and the rest of the address survives.
        QTest::newRow("other fields dropped") << "mailto:a@example.com?attach=/etc/passwd&subject=x&X-Header=y"
                                              << "mailto:a@example.com?subject=x";
        QTest::newRow("to field only") << "mailto:?to=a@example.com"
                                       << "mailto:?to=a@example.com";
        QTest::newRow("two addresses") << "mailto:a@example.com,b@example.com"
                                       << "mailto:a@example.com,b@example.com";
        // A line feed in the recipient refuses the whole address instead of being cut out.
        QTest::newRow("injected header") << "mailto:a@example.com%0ABcc:evil@example.com"
                                         << "";
        // %3C and %3E are encoded angle brackets: only a bare address is accepted as recipient.
        QTest::newRow("angle brackets") << "mailto:%3Ca@example.com%3E"
                                        << "";
        QTest::newRow("nothing") << "mailto:"
                                 << "";
        // A malformed cc refuses everything, unlike an unknown field, which is merely dropped.
        QTest::newRow("bad cc") << "mailto:a@example.com?cc=not%20an%20address"
                                << "";
        QTest::newRow("phone") << "tel:+1%20(555)%20010-0"
                               << "tel:+1%20(555)%20010-0";
        // What follows the semicolon is cut off and the number itself is kept.
        QTest::newRow("phone parameters dropped") << "tel:+15550100;ext=12"
                                                  << "tel:+15550100";
        QTest::newRow("phone letters") << "tel:call-me"
                                       << "";
        // Only mail and phone addresses can be handed over by this function; web and file
        // addresses give no result.
        QTest::newRow("web") << "https://example.com"
                             << "";
        QTest::newRow("file") << "file:///usr/share/applications/x.desktop"
                              << "";
    }
    void externalHandOff()
    {
        QFETCH(QString, url);
        QFETCH(QString, expected);
        const auto handOff = DesktopBrowserModel::externalHandOffURL(QUrl::fromEncoded(url.toUtf8()));
        // A refusal is turned into an empty string, so one comparison covers both outcomes and
        // matches the empty expected column.
        QCOMPARE(handOff ? handOff->toString(QUrl::FullyEncoded) : QString(), expected);
    }

    void voiceFailureUnlessCancelled()
    {
        Fixture f(this);
        f.model->load(TorvaneRoute::voice());
        QCOMPARE(f.model->voiceSignal(), DesktopSurfaceSignal::Connecting);
        // The last field marks this error as cancelled, so the signal stays at Connecting and no
        // error is stored.
        f.main()->failLoad(WebLoadError{QUrl("https://app.kov.ai/voice.html"), QStringLiteral("aborted"), -3, true});
        QCOMPARE(f.model->voiceSignal(), DesktopSurfaceSignal::Connecting);
        QVERIFY(!f.model->voiceLoadError());
        // A tab's failure is no voice failure.
        f.firstTab()->failLoad(WebLoadError{QUrl("https://example.com"), QStringLiteral("offline"), -106, false});
        QCOMPARE(f.model->voiceSignal(), DesktopSurfaceSignal::Connecting);
        f.main()->failLoad(WebLoadError{QUrl("https://app.kov.ai/voice.html"), QStringLiteral("offline"), -106, false},
                           false);
        QCOMPARE(f.model->voiceSignal(), DesktopSurfaceSignal::Offline);
        // The person reads a fixed sentence; the error's own text, "offline", does not appear in
        // it.
        QCOMPARE(f.model->voiceLoadErrorText(),
                 QStringLiteral("Voice could not load. Check your connection and try again."));
    }

    void finishedMainViewLoadRecoloursForTheAccountTheme()
    {
        Fixture f(this);
        DesktopAccountPreferences preferences = f.model->desktopPreferences();
        preferences.interfaceStyle = QStringLiteral("tea-house-sand");
        f.model->setDesktopPreferences(preferences);
        // The colour is checked after a finished load, which is the moment the view has to take on
        // the account's theme.
        f.main()->finishLoad(QUrl("https://app.kov.ai/a.html"));
        QCOMPARE(f.main()->backgroundColor, TorvaneTheme(TorvaneTheme::TeaHouseSand).palette().workspace);
        // An unknown name falls back to WashiStudio. Coming second, it also shows that the theme
        // set before does not linger.
        preferences.interfaceStyle = QStringLiteral("no-such-theme");
        f.model->setDesktopPreferences(preferences);
        f.main()->finishLoad(QUrl("https://app.kov.ai/a.html"));
        QCOMPARE(f.main()->backgroundColor, TorvaneTheme(TorvaneTheme::WashiStudio).palette().workspace);
    }

    void mediaDecision_data()
    {
        QTest::addColumn<QString>("origin");
        // Type and status travel as int, which needs no registration with Qt's meta types, and are
        // cast back in the test.
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("status");
        // What the fake answers if it is asked. Where it is true and prompts is 0, a grant could
        // only come from a prompt that must not happen.
        QTest::addColumn<bool>("userGrants");
        QTest::addColumn<bool>("grant");
        QTest::addColumn<int>("prompts");
        using S = MicrophoneAuthorization::Status;
        const int mic = int(WebMediaCaptureType::microphone);
        QTest::newRow("trusted microphone, authorized")
            << "https://app.kov.ai" << mic << int(S::authorized) << false << true << 0;
        QTest::newRow("trusted microphone, explicit port")
            << "https://app.kov.ai:443" << mic << int(S::authorized) << false << true << 0;
        // Denied and restricted are final: the request is refused without asking the person again.
        QTest::newRow("trusted microphone, denied")
            << "https://app.kov.ai" << mic << int(S::denied) << true << false << 0;
        QTest::newRow("trusted microphone, restricted")
            << "https://app.kov.ai" << mic << int(S::restricted) << true << false << 0;
        // Only the undecided status leads to a prompt, exactly one, and the person's choice
        // becomes the answer.
        QTest::newRow("trusted microphone, user grants")
            << "https://app.kov.ai" << mic << int(S::notDetermined) << true << true << 1;
        QTest::newRow("trusted microphone, user refuses")
            << "https://app.kov.ai" << mic << int(S::notDetermined) << false << false << 1;
        // A camera is refused even on the app's own host, and asking for it along with the
        // microphone loses the microphone too.
        QTest::newRow("trusted camera") << "https://app.kov.ai" << int(WebMediaCaptureType::camera)
                                        << int(S::authorized) << true << false << 0;
        QTest::newRow("trusted camera and microphone")
            << "https://app.kov.ai" << int(WebMediaCaptureType::cameraAndMicrophone) << int(S::authorized) << true
            << false << 0;
        // The origin is judged like a main view address: another host, plain http, a user name or
        // no origin at all is refused without a prompt.
        QTest::newRow("other site microphone")
            << "https://example.com" << mic << int(S::authorized) << true << false << 0;
        QTest::newRow("http production host") << "http://app.kov.ai" << mic << int(S::authorized) << true << false << 0;
        QTest::newRow("user info") << "https://u@app.kov.ai" << mic << int(S::authorized) << true << false << 0;
        QTest::newRow("no origin") << "" << mic << int(S::authorized) << true << false << 0;
    }
    void mediaDecision()
    {
        QFETCH(QString, origin);
        QFETCH(int, type);
        QFETCH(int, status);
        QFETCH(bool, userGrants);
        QFETCH(bool, grant);
        QFETCH(int, prompts);
        Fixture f(this);
        f.microphone.currentStatus = MicrophoneAuthorization::Status(status);
        f.microphone.userGrants = userGrants;
        QList<bool> answers;
        f.model->requestMediaCapturePermission(f.main(), QUrl(origin), WebMediaCaptureType(type),
                                               [&answers](bool g) { answers.append(g); });
        QTRY_COMPARE(answers.size(), 1);
        // The callback must run once. This pause lets a second answer arrive, which the comparison
        // of the whole list would then catch.
        QTest::qWait(20);
        QCOMPARE(answers, QList<bool>{grant});
        QCOMPARE(f.microphone.requests, prompts);
    }

    void mediaDecisionIsAnsweredWhenTheModelGoesAway()
    {
        // Declared outside the inner block because the callback holds a reference to it and runs
        // while the Fixture is being destroyed.
        QList<bool> answers;
        {
            Fixture f(this);
            // The undecided status keeps the request waiting for the person, so it is still open
            // when the block ends.
            f.microphone.currentStatus = MicrophoneAuthorization::Status::notDetermined;
            f.model->requestMediaCapturePermission(f.main(), QUrl("https://app.kov.ai"),
                                                   WebMediaCaptureType::microphone,
                                                   [&answers](bool g) { answers.append(g); });
            QVERIFY(answers.isEmpty());
        }
        // Destroying the model answers the open request with no, so the page is not left waiting.
        QCOMPARE(answers, QList<bool>{false});
        // The prompt may still reply after the model is gone; that reply must not reach the
        // callback a second time.
        QTest::qWait(20);
        QCOMPARE(answers.size(), 1);
    }
};

// The Q_OBJECT class is defined in a .cpp file, so its moc output has to be included after it, as
// below, for the test to link.
KOV_TEST_MAIN(TestNavigationPolicy)
#include "tst_navigationpolicy.moc"

#include <QCoreApplication>
