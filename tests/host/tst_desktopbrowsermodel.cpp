/*
 * Drives a `DesktopBrowserModel` through its public calls and checks what it shows and what it
 * asks of its web views, with fakes standing in for views, launcher and microphone. A test builds
 * a `Fixture`, changes route or sets a fake view's url and title, then compares the model's state
 * with the calls the fakes recorded. The fakes load nothing by themselves, so a test reports load
 * results, script answers and page readiness by hand. Route, address and load requests are checked
 * straight after the call, while titles reported by a view reach the model later through the event
 * loop and need a waiting macro.
 */
#include "foundation/appnotifier.h"
#include "foundation/torvanesettings.h"
#include "host/desktopbrowsermodel.h"
#include "support/fakeplatform.h"
#include "support/fakewebview.h"
#include "support/testmain.h"

#include <QSignalSpy>

namespace {

// Member order matters: `model` is declared last and so destroyed first, while the factory,
// launcher and microphone whose addresses it was given still exist. For the same reason a fixture
// has to stay where it was built and not be moved.
struct Fixture
{
    explicit Fixture(QObject *owner, const std::optional<QString> &storedProvider = std::nullopt)
    {
        settings = TestSupport::freshSharedSettings(owner);
        // Has to come before the model is built, because the tests read the chosen provider
        // straight after construction.
        if (storedProvider)
            settings->setModelProvider(*storedProvider);
        model = std::make_unique<DesktopBrowserModel>(
            DesktopBrowserModel::Collaborators{settings, &views, &launcher, &microphone});
    }
    FakeWebView *main() const { return views.mainView; }
    // Relies on the model having created its first tab in its constructor, since `first()` must
    // not be called on an empty list.
    FakeWebView *firstTab() const { return views.browserViews.first(); }

    TorvaneSettings *settings = nullptr;
    FakeWebViewFactory views;
    FakeDesktopLauncher launcher;
    FakeMicrophoneAuthorization microphone;
    std::unique_ptr<DesktopBrowserModel> model;
};

// Counts requests, not effects: the fake view only records script text. The list is not cleared
// between steps, so callers compare running totals, not the number sent since the last check.
int newThreadScripts(const Fixture &f)
{
    int count = 0;
    // `main()` returns a pointer to a non-const view, so without `std::as_const` the range loop
    // could detach and copy the list.
    for (const QString &script : std::as_const(f.main()->scripts))
        count += script.contains(QStringLiteral("window.torvaneDesktopNewThread();")) ? 1 : 0;
    return count;
}

} // namespace

// The model's state, route loading and surface operations, over recording web views.
class TestDesktopBrowserModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { TestSupport::prepareEnvironment(); }

    // Nothing here waits for the event loop, so these values have to be in place when the
    // constructor returns.
    void stateAfterTheInitialiser()
    {
        Fixture f(this);
        DesktopBrowserModel &m = *f.model;
        QCOMPARE(m.activeRoute(), TorvaneRoute::home());
        QCOMPARE(m.currentURLString(), QStringLiteral("torvane://home"));
        QCOMPARE(m.title(), QStringLiteral("Home"));
        QVERIFY(!m.canGoBack() && !m.canGoForward() && !m.isLoading());
        QCOMPARE(m.workspaceSessionState(), WorkspaceSessionState::checking());
        QCOMPARE(m.agentPackCatalogVersion(), QStringLiteral("bundled"));
        QVERIFY(!m.agentPackCatalogError() && !m.selectedPackWorkflowID() && !m.selectedPackHelperID());
        QVERIFY(!m.requestedMonitoredWorkflowID());
        QCOMPARE(m.desktopPreferences(), DesktopAccountPreferences::localDefaults());
        QVERIFY(m.agentInstructionProfiles().isEmpty());
        QCOMPARE(m.agentPhoneState(), AgentPhoneState::unavailable());
        QVERIFY(!m.isAgentPhoneActionInFlight() && m.agentPhoneError().isEmpty());
        QCOMPARE(m.conversationHistoryStatus(), ConversationHistoryStatus());
        QCOMPARE(m.nativeHistory().activeThreadID, QStringLiteral("default"));
        QVERIFY(!m.nativeHistory().accountID && m.nativeHistory().threads.isEmpty() && !m.nativeHistory().loading);
        QVERIFY(!m.isAccountActionInFlight() && m.accountActionError().isEmpty());
        QVERIFY(!m.isAuthenticationPresented() && !m.isAuthenticationActionInFlight());
        QCOMPARE(m.authenticationIntent(), DesktopAuthIntent(DesktopAuthIntent::SignIn));
        QCOMPARE(m.authProviders(), DesktopAuthProviders());
        QCOMPARE(m.authProviders().passwordMinimumLength, 15);
        QVERIFY(m.authenticationError().isEmpty() && m.authenticationNotice().isEmpty());
        QCOMPARE(m.messagingSignal(), DesktopSurfaceSignal::Connecting);
        QCOMPARE(m.voiceSignal(), DesktopSurfaceSignal::Connecting);
        QVERIFY(!m.voiceLoadError());
        QVERIFY(!m.settingsRequestID().isNull());
        QVERIFY(!m.sessionGeneration().isNull());
        QCOMPARE(m.selectedModelProvider(), TorvaneModelProvider(TorvaneModelProvider::Automatic));
        QVERIFY(!m.isShowingDesktopChat());

        // One tab, selected, whose web view has loaded nothing.
        QCOMPARE(m.browserTabSessions().size(), size_t(1));
        QCOMPARE(m.browserTabs().size(), 1);
        QCOMPARE(m.selectedBrowserTabID(), std::optional<QUuid>(m.browserTabSessions().front()->id));
        QCOMPARE(m.browserTabs().first().title, QStringLiteral("Gmail"));
        QVERIFY(f.firstTab()->loads.isEmpty());
        // The tab already knows its address although no load was asked for. The request itself is
        // put off until the browser route is shown.
        QCOMPARE(m.browserTabSessions().front()->requestedURL, WorkspaceAddresses::gmailInbox());
        // The main view is untouched by the home route.
        QVERIFY(f.main()->loads.isEmpty() && f.main()->htmlLoads.isEmpty());
        // The cast gives both sides the same pointer type, which `QCOMPARE` needs. The model is
        // the delegate of the main view and the tab view alike, so its callbacks must tell the
        // views apart.
        QCOMPARE(f.main()->delegate(), static_cast<WebViewDelegate *>(&m));
        QCOMPARE(f.firstTab()->delegate(), static_cast<WebViewDelegate *>(&m));
    }

    // Only an exact stored name selects a provider. "OpenAI" differs from a known name in case
    // alone and still ends as `Automatic`, just like an unknown word.
    void storedModelProvider_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("expected");
        QTest::newRow("anthropic") << "anthropic" << int(TorvaneModelProvider::Anthropic);
        QTest::newRow("unknown") << "gemini" << int(TorvaneModelProvider::Automatic);
        QTest::newRow("wrong case") << "OpenAI" << int(TorvaneModelProvider::Automatic);
    }
    void storedModelProvider()
    {
        QFETCH(QString, stored);
        QFETCH(int, expected);
        Fixture f(this, stored);
        QCOMPARE(int(f.model->selectedModelProvider().value()), expected);
    }

    void nativeRoutesShowTheirAddressAndLeaveTheMainViewAlone_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("title");
        QTest::newRow("connectors") << int(TorvaneRoute::Connectors) << "torvane://connectors"
                                    << "Connectors";
        QTest::newRow("messaging") << int(TorvaneRoute::Messaging) << "torvane://messaging"
                                   << "Messaging";
        QTest::newRow("packs") << int(TorvaneRoute::AgentPacks) << "torvane://agent-packs"
                               << "Agent Packs";
        QTest::newRow("skills") << int(TorvaneRoute::Skills) << "torvane://skills"
                                << "Skills";
        QTest::newRow("pricing") << int(TorvaneRoute::Pricing) << "torvane://billing"
                                 << "Billing";
        QTest::newRow("support") << int(TorvaneRoute::Support) << "torvane://support"
                                 << "Support";
    }
    // Visits the agent route first so that the main view has a page and a load count to disturb.
    // The native route must then change address and title without a further load there.
    void nativeRoutesShowTheirAddressAndLeaveTheMainViewAlone()
    {
        QFETCH(int, kind);
        QFETCH(QString, address);
        QFETCH(QString, title);
        Fixture f(this);
        f.model->load(TorvaneRoute::agent());
        // Gives the main view a history, so a false `canGoBack()` below shows that native routes
        // ignore it and not merely that there was none.
        f.main()->back = true;
        const int htmlLoads = f.main()->htmlLoads.size();
        f.model->load(TorvaneRoute(TorvaneRoute::Kind(kind)));
        QCOMPARE(int(f.model->activeRoute().kind()), kind);
        QCOMPARE(f.model->currentURLString(), address);
        QCOMPARE(f.model->title(), title);
        QVERIFY(!f.model->canGoBack() && !f.model->isShowingDesktopChat());
        QCOMPARE(f.main()->htmlLoads.size(), htmlLoads);
        QVERIFY(f.main()->loads.isEmpty());
    }

    // The chat page is handed over as HTML text together with a base address, not fetched by URL,
    // so the fake records it in `htmlLoads` as a pair of content and base.
    void agentRouteLoadsTheChatPageOnTheWorkspaceBase()
    {
        Fixture f(this);
        f.model->load(TorvaneRoute::agent());
        QVERIFY(f.model->isShowingDesktopChat());
        QCOMPARE(f.model->currentURLString(), QStringLiteral("https://app.kov.ai/agent.html?source=mac_app"));
        QCOMPARE(f.main()->htmlLoads.size(), 1);
        QCOMPARE(f.main()->htmlLoads.first().first, DesktopBrowserModel::desktopChatHTML());
        QCOMPARE(f.main()->htmlLoads.first().second, WorkspaceAddresses::productionAgentPage());
        // The chat page shows the production agent address whatever the engine reports.
        f.main()->finishLoad(QUrl("data:text/html;charset=UTF-8,x"), QStringLiteral("anything"));
        // The reported title "anything" must not surface, nor the data: address. Both are replaced
        // by the fixed chat values.
        QTRY_COMPARE(f.model->title(), QStringLiteral("Kov AI"));
        QCOMPARE(f.model->currentURLString(), QStringLiteral("https://app.kov.ai/agent.html?source=mac_app"));
    }

    // Covers both visits to the browser route: the first finds a tab without a page and loads
    // Gmail, the second finds one in use and must keep it.
    void browserRouteLoadsGmailOnlyIntoAnEmptyTab()
    {
        Fixture f(this);
        f.model->load(TorvaneRoute::browserWorkspace());
        QCOMPARE(f.firstTab()->loads, QList<QUrl>{WorkspaceAddresses::gmailInbox()});
        // Setting the address by hand makes the tab count as filled. The load count then stays at
        // 1 when the route is shown again, so the user's page survives a trip to home.
        f.firstTab()->currentUrl = QUrl("https://example.com/page");
        f.firstTab()->currentTitle = QStringLiteral("Example");
        f.model->load(TorvaneRoute::home());
        f.model->load(TorvaneRoute::browserWorkspace());
        QCOMPARE(f.firstTab()->loads.size(), 1);
        QTRY_COMPARE(f.model->title(), QStringLiteral("Example"));
        QCOMPARE(f.model->currentURLString(), QStringLiteral("https://example.com/page"));
    }

    // A pack id that cannot be resolved must not stay as the active route. The model settles on
    // the pack list, address included.
    void unknownPackFallsBackToThePacksBrowser()
    {
        Fixture f(this);
        f.model->load(TorvaneRoute::packWorkspace(QStringLiteral("no-such-pack")));
        QCOMPARE(f.model->activeRoute(), TorvaneRoute::agentPacks());
        QCOMPARE(f.model->currentURLString(), QStringLiteral("torvane://agent-packs"));
    }

    // The `view` query value picks the native kind. An address that matches none falls back to
    // `Agent`.
    void loadURLDerivesTheRoute_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("kind");
        QTest::newRow("skills") << "https://app.kov.ai/page.html?view=skills-library" << int(TorvaneRoute::Skills);
        QTest::newRow("unrelated") << "https://app.kov.ai/settings.html" << int(TorvaneRoute::Agent);
    }
    // Starts on the chat page so that its flag has to be cleared. In the "unrelated" row the kind
    // is `Agent` before and after, which shows that this kind alone does not mean the built-in
    // chat is on screen.
    void loadURLDerivesTheRoute()
    {
        QFETCH(QString, url);
        QFETCH(int, kind);
        Fixture f(this);
        f.model->load(TorvaneRoute::agent());
        f.model->load(QUrl(url));
        QCOMPARE(int(f.model->activeRoute().kind()), kind);
        QVERIFY(!f.model->isShowingDesktopChat());
        QCOMPARE(f.model->currentURLString(), url);
        // Loading by URL does send the page to the main view, even where the derived kind is
        // `Skills`. Loading that same kind as a route leaves the view alone.
        QCOMPARE(f.main()->loads, QList<QUrl>{QUrl(url)});
    }

    // From another route the request takes two steps: the chat page is loaded at once, and the
    // hook script is held back until `pageReportedReady()`.
    void startNewChatFromHomeLoadsTheChatThenRunsTheHook()
    {
        Fixture f(this);
        f.model->startNewChat();
        QCOMPARE(f.model->activeRoute(), TorvaneRoute::agent());
        QCOMPARE(f.main()->htmlLoads.size(), 1);
        QCOMPARE(newThreadScripts(f), 0);
        // The retry comes while the new page is still starting: kept until it reports ready.
        QTest::qWait(1100);
        // The fixed wait above is needed because nothing signals a script that was not sent. A
        // polling check for 0 would pass at once and prove nothing.
        QCOMPARE(newThreadScripts(f), 0);
        f.model->pageReportedReady();
        QCOMPARE(newThreadScripts(f), 1);
        // Called again while the ready chat shows, the hook runs at once.
        f.model->startNewChat();
        QCOMPARE(newThreadScripts(f), 2);
        // Still the single load from the first call: a chat that is ready is reused, not rebuilt.
        QCOMPARE(f.main()->htmlLoads.size(), 1);
    }

    // Follows one pending request through its possible ends. The script total goes 0, 1, 1, 2, 3,
    // 4, 4, 5, 5, and a step that leaves it unchanged shows that a ready report found nothing to
    // deliver.
    void newChatRequestWaitsForTheReadyPage()
    {
        Fixture f(this);
        f.model->load(TorvaneRoute::agent());
        // Not even tried before the page reports ready: the page being replaced could take it.
        f.model->startNewChat();
        QCOMPARE(newThreadScripts(f), 0);
        f.model->pageReportedReady();
        QCOMPARE(newThreadScripts(f), 1);
        // Delivered once only.
        f.model->pageReportedReady();
        // The first script has had no answer yet, and that alone does not bring the request back.
        // Only the answer "missing" does, as the next steps show.
        QCOMPARE(newThreadScripts(f), 1);

        // A ready page that lacks the hook gets the request again on its next report.
        f.model->startNewChat();
        QCOMPARE(newThreadScripts(f), 2);
        // Plays the page's reply to the script just run. "missing" puts the request back in
        // waiting, so the next ready report sends it a third time.
        f.main()->answerScripts(QStringLiteral("missing"));
        f.model->pageReportedReady();
        QCOMPARE(newThreadScripts(f), 3);

        // A request the page took is not repeated; one left behind by a route change is dropped.
        f.model->startNewChat();
        f.main()->answerScripts(QStringLiteral("called"));
        f.model->pageReportedReady();
        QCOMPARE(newThreadScripts(f), 4);
        f.model->startNewChat();
        f.main()->answerScripts(QStringLiteral("missing"));
        f.model->load(TorvaneRoute::connectors());
        f.model->pageReportedReady();
        // The fifth script is the one `startNewChat()` ran before the route change. Its "missing"
        // answer would normally cause a sixth, but leaving the chat has cancelled it.
        QCOMPARE(newThreadScripts(f), 5);
    }

    // The target of reload, back and forward depends on what is shown: the generated chat, a page
    // in the main view, or the selected tab.
    void reloadRegeneratesTheChatPageAndReloadsOtherPages()
    {
        Fixture f(this);
        f.model->load(TorvaneRoute::agent());
        f.model->reload();
        // One load from the route and one from `reload()`. The chat came from text, so it is
        // produced again and the view's own reload stays at 0.
        QCOMPARE(f.main()->htmlLoads.size(), 2);
        QCOMPARE(f.main()->reloadCalls, 0);
        f.model->load(QUrl("https://app.kov.ai/settings.html"));
        f.model->reload();
        QCOMPARE(f.main()->reloadCalls, 1);
        f.model->load(TorvaneRoute::browserWorkspace());
        f.model->reload();
        f.model->goBack();
        f.model->goForward();
        QCOMPARE(f.firstTab()->reloadCalls, 1);
        QCOMPARE(f.firstTab()->backCalls, 1);
        QCOMPARE(f.firstTab()->forwardCalls, 1);
        // With the browser route active, going back must move the tab and leave the hidden main
        // view's history untouched.
        QCOMPARE(f.main()->backCalls, 0);
    }

    // Three surfaces in turn, each with its own source for the address: the tab's requested URL
    // when its view has none, the fixed agent page for the chat, and the loaded URL for other
    // pages.
    void openExternalChoosesTheVisibleAddress()
    {
        Fixture f(this);
        f.model->load(TorvaneRoute::browserWorkspace());
        f.firstTab()->currentUrl = QUrl();
        f.model->openExternal();
        f.model->load(TorvaneRoute::agent());
        f.model->openExternal();
        f.model->load(QUrl("https://app.kov.ai/page.html?view=contact"));
        f.model->openExternal();
        // The list is in call order. The extra parentheses keep the commas inside the braces from
        // being read as macro arguments.
        QCOMPARE(f.launcher.opened,
                 (QList<QUrl>{WorkspaceAddresses::gmailInbox(), WorkspaceAddresses::productionAgentPage(),
                              QUrl("https://app.kov.ai/page.html?view=contact")}));
    }

    // In local QA the chat page stands for the stand-in's agent page, not production's; a
    // desktop without a browser is reported, not passed over in silence.
    void openExternalOpensTheShownServiceAndReportsFailure()
    {
        // Set before the fixture so that the model sees the same service base during construction
        // and in later calls.
        qputenv("TORVANE_API_BASE_URL", "http://127.0.0.1:8787");
        qputenv("TORVANE_LOCAL_QA", "1");
        Fixture f(this);
        f.model->load(TorvaneRoute::agent());
        // Attached before the first hand-off, so the same spy shows that a success emits nothing
        // and a refusal emits exactly once.
        QSignalSpy failed(AppNotifier::instance(), &AppNotifier::desktopHandOffFailed);
        f.model->openExternal();
        const QUrl standInPage("http://127.0.0.1:8787/agent.html?source=mac_app");
        QCOMPARE(f.launcher.opened, QList<QUrl>{standInPage});
        QCOMPARE(failed.size(), 0);
        f.launcher.accepts = false;
        f.model->openExternal();
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.first().first().toUrl(), standInPage);
        // The environment belongs to the whole process, so the values would otherwise carry over
        // into the tests that run next.
        qunsetenv("TORVANE_API_BASE_URL");
        qunsetenv("TORVANE_LOCAL_QA");
    }

    // Puts a page in the main view, then reports a change from the tab that is not on screen. The
    // tab's entry must follow, while title, address and loading state keep describing the main
    // view.
    void hiddenTabUpdatesOnlyItsSnapshot()
    {
        Fixture f(this);
        f.model->load(QUrl("https://app.kov.ai/settings.html"));
        f.main()->currentTitle = QStringLiteral("Settings");
        // With no view named, the refresh takes its values from the surface on screen, here the
        // main view.
        f.model->updateState(nullptr);
        QTRY_COMPARE(f.model->title(), QStringLiteral("Settings"));
        f.firstTab()->currentUrl = QUrl("https://example.com/");
        f.firstTab()->currentTitle = QStringLiteral("Example");
        f.firstTab()->loading = true;
        // Created only after the title has settled, so that signals from the earlier refresh are
        // not counted.
        QSignalSpy tabs(f.model.get(), &DesktopBrowserModel::browserTabsChanged);
        f.model->updateState(f.firstTab());
        QCOMPARE(tabs.size(), 0); // always later, never inside the call
        QTRY_COMPARE(tabs.size(), 1);
        QCOMPARE(f.model->browserTabs().first().title, QStringLiteral("Example"));
        QVERIFY(f.model->browserTabs().first().isLoading);
        QCOMPARE(f.model->title(), QStringLiteral("Settings"));
        QVERIFY(!f.model->isLoading());
        QCOMPARE(f.model->currentURLString(), QStringLiteral("https://app.kov.ai/settings.html"));
    }

    // Tells an empty title from an absent one: the first is shown as it is, the second is replaced
    // by "Kov AI".
    void emptyPageTitleIsStillATitle()
    {
        Fixture f(this);
        f.model->load(QUrl("https://app.kov.ai/a.html"));
        f.main()->finishLoad(QUrl("https://app.kov.ai/a.html"), QString(""));
        QTRY_COMPARE(f.model->currentURLString(), QStringLiteral("https://app.kov.ai/a.html"));
        // The address was already right from `load()`, so the check above can pass before the
        // deferred update has run. These two lines let it run before the title is read.
        QTest::qWait(0);
        QCoreApplication::processEvents();
        QCOMPARE(f.model->title(), QString());
        f.main()->finishLoad(QUrl("https://app.kov.ai/b.html"), std::nullopt);
        QTRY_COMPARE(f.model->title(), QStringLiteral("Kov AI"));
    }

    // Opening a link in a tab does three things in one call: it adds the tab, selects it and
    // switches to the browser route.
    void openInAppTabSelectsItAndShowsTheBrowser()
    {
        Fixture f(this);
        f.model->openInAppBrowserTab(QUrl("https://www.example.com/x"));
        QCOMPARE(f.model->browserTabSessions().size(), size_t(2));
        QCOMPARE(f.model->activeRoute(), TorvaneRoute::browserWorkspace());
        QCOMPARE(f.model->selectedBrowserSession(), f.model->browserTabSessions().back().get());
        QCOMPARE(f.views.browserViews.last()->loads, QList<QUrl>{QUrl("https://www.example.com/x")});
        QCOMPARE(f.model->browserTabs().size(), 2);
        QCOMPARE(f.model->browserTabs().last().title, QStringLiteral("example.com"));
    }
};

// The .moc include that follows is needed because the `Q_OBJECT` class is defined in this source
// file and not in a header.
KOV_TEST_MAIN(TestDesktopBrowserModel)
#include "tst_desktopbrowsermodel.moc"
