// The pack operations of the host model: the served catalog against the stand-in, opening a
// pack's workspace with its hand-over chain, and prompts handed to the chat page.

#include "foundation/torvanesettings.h"
#include "host/cookiemirror.h"
#include "host/desktopbrowsermodel.h"
#include "host/routechrome.h"
#include "packs/packrules.h"
#include "packs/packsbrowser.h"
#include "packs/packworkspacedriver.h"
#include "standinpacks.h"
#include "standinservice.h"
#include "support/fakeplatform.h"
#include "support/fakewebview.h"
#include "support/modelsignallog.h"
#include "support/standinclient.h"
#include "support/testmain.h"

#include <QAbstractItemModelTester>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkCookie>
#include <QPointer>
#include <QTemporaryDir>

#include <memory>

using namespace std::chrono_literals;

namespace {

// Runs the host model against fake views, with its delayed pack steps caught in a queue instead of
// a timer. The model hands each step and its delay to the scheduler set in init(); runStep() runs
// the oldest one and answers its script, and that answer ends the chain or queues another step.
// Prompts for the plain chat don't use the queue: they wait for finishLoad() on the fake page. The
// list tests compare recorded model signals, and the served catalog tests talk to a local service
// with real waiting. Each test gets a new model from init().
struct Step
{
    int delayMs;
    std::function<void()> run;
};

// The payload a hand-over script carries.
QJsonObject payloadOf(const QString &script)
{
    // The script is a function called on the spot with a JSON literal. In
    // (function(p){f(p)})({"a":1}); the last "})(" is at 17, so start is 20; the size is 29, and
    // 29 - 20 - 2 = 7 characters leave out the closing ");" and give {"a":1}. Text that doesn't
    // parse gives an empty object, whose values then fail the comparisons.
    const int start = script.lastIndexOf(QStringLiteral("})(")) + 3;
    return QJsonDocument::fromJson(script.mid(start, script.size() - start - 2).toUtf8()).object();
}

} // namespace

// One instance runs all the tests. init() renews the settings, the views, the model and the queue;
// the launcher and the microphone fake are carried over.
class TestPackOperations : public QObject
{
    Q_OBJECT

private:
    QObject owner;
    TorvaneSettings *settings = nullptr;
    FakeWebViewFactory views;
    FakeDesktopLauncher launcher;
    FakeMicrophoneAuthorization microphone;
    std::unique_ptr<DesktopBrowserModel> model;
    // Steps in the order the model asked for them. Nothing in here runs by itself, so a test
    // decides when time passes and can read a delay without waiting for it.
    QList<Step> steps;

    // Dereferences the factory's main view, so it can be used only once the model has had that
    // view made.
    FakeWebView &page() { return *views.mainView; }
    // Picks the hand-overs out by the page function they name, since the page also receives prompt
    // injections and agent selections, which mustn't be counted.
    QStringList handOvers() const
    {
        QStringList out;
        for (const QString &script : views.mainView->scripts) {
            if (script.contains(QLatin1String("torvaneDesktopOpenPackWorkspace")))
                out.append(script);
        }
        return out;
    }
    // Runs the next scheduled step and gives its script, if it ran one, the answer.
    void runStep(const QVariant &answer)
    {
        QVERIFY(!steps.isEmpty());
        // Taken off the queue before it runs, because the step or its answer may append the next
        // one, and that one must then be at the front.
        const Step step = steps.takeFirst();
        step.run();
        page().answerScripts(answer);
    }

private Q_SLOTS:
    void init()
    {
        settings = TestSupport::freshSharedSettings(&owner);
        // Assigning a new factory keeps the address but drops the scripts and loads of the test
        // before. cleanup() has already freed the earlier model, so none is left that uses the old
        // view.
        views = FakeWebViewFactory();
        model = std::make_unique<DesktopBrowserModel>(
            DesktopBrowserModel::Collaborators{settings, &views, &launcher, &microphone});
        steps.clear();
        // Replaces the model's timing with the queue. It has to be in place before a test opens a
        // workspace, since that already schedules the first step.
        model->setPackStepScheduler([this](int delayMs, std::function<void()> run) { steps.append({delayMs, run}); });
    }

    // The model was given the settings, so it goes before the shared pointer to them is cleared.
    void cleanup()
    {
        model.reset();
        TorvaneSettings::setShared(nullptr);
    }

    void handOverRetriesTwelveTimesWhileTheHookIsMissing()
    {
        const AgentUseCasePack commerce = *model->pack(QStringLiteral("business-commerce"));
        model->openPackWorkspace(commerce, std::nullopt, QStringLiteral("  Launch it.\n"));
        // Opening the workspace loads the chat page's HTML once. The retries below run against
        // that page and don't load it again.
        QCOMPARE(page().htmlLoads.size(), 1);
        QCOMPARE(model->activeRoute(), TorvaneRoute::packWorkspace(QStringLiteral("business-commerce")));
        QCOMPARE(model->currentURLString(), QStringLiteral("torvane://workspace/business-commerce"));
        QCOMPARE(model->title(), QStringLiteral("Commerce Workspace"));

        // Each "missing" answer makes the model queue another try, so the loop ends only when the
        // model itself gives up.
        QList<int> delays;
        while (!steps.isEmpty()) {
            delays.append(steps.first().delayMs);
            runStep(QStringLiteral("missing"));
        }
        // The first try waits 550 ms and the last one 350 ms; the delays between them are recorded
        // but not compared.
        QCOMPARE(delays.size(), 12);
        QCOMPARE(delays.first(), 550);
        QCOMPARE(delays.last(), 350);
        QCOMPARE(handOvers().size(), 12);
        // The prompt was given as "  Launch it.\n": the white space around it is gone before it
        // reaches the page.
        QCOMPARE(payloadOf(handOvers().first()).value("starterPrompt").toString(), QStringLiteral("Launch it."));
        // The chain gave up: the prompt waits for the next hand-over.
        QCOMPARE(model->pendingPackWorkspacePrompt(), std::optional<QString>(QStringLiteral("Launch it.")));
    }

    void aScriptErrorRetriesAndSuccessSendsThePromptOnce()
    {
        const AgentUseCasePack saas = *model->pack(QStringLiteral("business-saas"));
        model->openPackWorkspace(saas, saas.helpers.at(1), QStringLiteral("Go."));
        runStep(QVariant()); // the script failed in the page
        // An invalid answer counts as "not there yet", just like "missing": exactly one new try is
        // queued.
        QCOMPARE(steps.size(), 1);
        runStep(QStringLiteral("configured"));
        QVERIFY(steps.isEmpty());
        // A "configured" answer means that the page took the prompt, so it's cleared and a later
        // hand-over can't send it twice.
        QCOMPARE(model->pendingPackWorkspacePrompt(), std::nullopt);
        QCOMPARE(payloadOf(handOvers().last()).value("selectedHelperId").toString(), QStringLiteral("saas-support"));

        // The page's load finishing hands over again, without the starter prompt.
        page().finishLoad(QUrl(QStringLiteral("http://127.0.0.1/")));
        // Fails on an empty queue unless the finished load has scheduled a new hand-over. The page
        // has to be told again which pack it shows, because a load discards what earlier scripts
        // set up.
        runStep(QStringLiteral("configured"));
        const QJsonObject again = payloadOf(handOvers().last());
        QCOMPARE(again.value("starterPrompt").toString(), QString());
        // The thread id is built from the pack's id, so repeated hand-overs lead to the same
        // conversation.
        QCOMPARE(again.value("threadId").toString(), QStringLiteral("pack-business-saas"));
    }

    void leavingTheWorkspaceEndsTheChain()
    {
        model->openPackWorkspace(*model->pack(QStringLiteral("business-agency")), std::nullopt, std::nullopt);
        // Leaves one retry in the queue, which is the step that must come to nothing after the
        // route changes.
        runStep(QStringLiteral("missing"));
        model->load(TorvaneRoute::home());
        // Counted after the route change, so that scripts the change itself may run aren't taken
        // for a hand-over.
        const int before = int(page().scripts.size());
        // Leaving doesn't remove the queued step. It still runs, finds that the workspace is no
        // longer in front, sends no script and queues no further try.
        runStep(QStringLiteral("missing"));
        QCOMPARE(int(page().scripts.size()), before);
        QVERIFY(steps.isEmpty());
    }

    void openingWhileTheChatPageShowsLoadsNothing()
    {
        model->openPackWorkspace(*model->pack(QStringLiteral("business-agency")), std::nullopt, std::nullopt);
        model->openPackWorkspace(*model->pack(QStringLiteral("business-real-estate")), std::nullopt, std::nullopt);
        // Both packs use the same chat page, so the second opening reuses it instead of loading it
        // again.
        QCOMPARE(page().htmlLoads.size(), 1);
        // With the page already there, the hand-over is due at once rather than after the 550 ms a
        // loading page gets. last() is the second pack's step; the first pack's step is still
        // ahead of it.
        QCOMPARE(steps.last().delayMs, 0);
    }

    // A refusal leaves no trace of a workspace: the user lands on the packs list with the notice,
    // and there is no page load and no step that could open it later.
    void restrictedPackIsRefused()
    {
        model->openPackWorkspace(*model->pack(QStringLiteral("business-healthcare")), std::nullopt, std::nullopt);
        QCOMPARE(model->accountActionError(), QString::fromUtf8(PackRules::restrictedPackNotice));
        QCOMPARE(model->activeRoute(), TorvaneRoute::agentPacks());
        QVERIFY(page().htmlLoads.isEmpty());
        QVERIFY(steps.isEmpty());
        QVERIFY(!model->isPackWorkspaceActive());
    }

    void routesResolveLegacyServedAndUnknownIDs()
    {
        // An old id is accepted but not kept: the active route carries the current id, so later
        // comparisons see one spelling.
        model->load(TorvaneRoute::packWorkspace(QStringLiteral("business-services")));
        QCOMPARE(model->activeRoute(), TorvaneRoute::packWorkspace(QStringLiteral("business-local-services")));
        QCOMPARE(model->title(), QStringLiteral("Local Services Workspace"));

        // An id that no catalog knows leads to the packs list instead of an empty workspace.
        model->load(TorvaneRoute::packWorkspace(QStringLiteral("no-such-pack")));
        QCOMPARE(model->activeRoute(), TorvaneRoute::agentPacks());

        // A served pack shadows the built-in one of the same id, and a pack only the service
        // knows opens its workspace and is named like any other.
        AgentUseCasePack served = AgentPackCatalog::all().first();
        served.title = QStringLiteral("Served Commerce");
        // A copy of the second built-in pack under an id of its own, so it can be found only
        // through the served catalog.
        AgentUseCasePack only = AgentPackCatalog::all().at(1);
        only.id = QStringLiteral("business-bakery");
        only.title = QStringLiteral("Bakery");
        model->setAgentPackCatalog({served, only});
        QCOMPARE(model->pack(QStringLiteral("business-commerce"))->title, QStringLiteral("Served Commerce"));
        // The served catalog holds two packs and this isn't one of them. It still resolves,
        // because the lookup goes on to the built-in packs.
        QCOMPARE(model->pack(QStringLiteral("business-saas"))->title, QStringLiteral("SaaS Growth & Support"));
        model->load(TorvaneRoute::packWorkspace(QStringLiteral("business-bakery")));
        QVERIFY(model->isPackWorkspaceActive());
        // A served pack's title is known only to the model. Without the model, the same route gets
        // the general title checked on the next line.
        QCOMPARE(RouteChrome::navigationTitle(model->activeRoute(), model.get()), QStringLiteral("Bakery Workspace"));
        QCOMPARE(RouteChrome::navigationTitle(model->activeRoute()), QStringLiteral("Pack Workspace"));
    }

    void helperAndWorkflowSteerAnOpenWorkspace()
    {
        const AgentUseCasePack commerce = *model->pack(QStringLiteral("business-commerce"));
        // The pack is found by its title. Because it's found, the helper opens in the workspace
        // with the starter prompt made for it, and the text passed here goes unused.
        model->useAgentPackHelper(QStringLiteral("Commerce"), commerce.helpers.first(), QStringLiteral("ignored"));
        QCOMPARE(model->selectedPackHelperID(), std::optional<QString>(QStringLiteral("commerce-catalog")));
        QCOMPARE(model->pendingPackWorkspacePrompt(),
                 std::optional<QString>(PackRules::helperStarterPrompt(commerce, commerce.helpers.first())));
        runStep(QStringLiteral("configured"));

        // With the workspace already open, choosing a helper runs a script at once and adds
        // nothing to the queue.
        model->selectPackHelper(commerce.helpers.at(1), commerce);
        QCOMPARE(page().scripts.last(), PackRules::selectPackAgentScript(QStringLiteral("commerce-orders")));
        // Asked for twice on purpose: each request queues its own hand-over, and both must carry
        // the same workflow and helper.
        model->preparePackWorkflow(commerce.workflows.at(0), commerce);
        model->preparePackWorkflow(commerce.workflows.at(0), commerce);
        runStep(QStringLiteral("configured"));
        runStep(QStringLiteral("configured"));
        const QStringList sent = handOvers();
        // One hand-over from opening the helper and two from the workflow requests; the helper
        // selection used a different script and isn't counted.
        QCOMPARE(sent.size(), 3);
        for (const QString &script : sent.mid(1)) {
            const QJsonObject payload = payloadOf(script);
            QCOMPARE(payload.value("selectedWorkflowId").toString(), QStringLiteral("commerce-launch"));
            QCOMPARE(payload.value("selectedHelperId").toString(), QStringLiteral("commerce-orders"));
        }
        QCOMPARE(payloadOf(sent.at(1)).value("starterPrompt").toString(),
                 PackRules::workflowPrompt(commerce, commerce.workflows.at(0)));
        // Choosing a helper clears the workflow.
        model->selectPackHelper(std::nullopt, commerce);
        // Passing no helper goes back to the main operator, so neither a helper nor the earlier
        // workflow may remain selected.
        QCOMPARE(model->selectedPackWorkflowID(), std::nullopt);
        QCOMPARE(model->selectedPackHelperID(), std::nullopt);
        QCOMPARE(page().scripts.last(), PackRules::selectPackAgentScript(std::nullopt));
    }

    // No pack has the title "Renamed", so there's no workspace to open. The helper's prompt is
    // reworded to stand alone and goes to the plain chat with the helper's agent attached.
    void helperOfAnUnknownTitleGoesToThePlainChat()
    {
        const AgentPackHelper helper = AgentPackCatalog::all().first().helpers.first();
        model->useAgentPackHelper(QStringLiteral("Renamed"), helper, QStringLiteral("Ask first."));
        QCOMPARE(model->activeRoute(), TorvaneRoute::agent());
        QCOMPARE(
            model->pendingAgentPrompt()->prompt(),
            PackRules::helperPromptOutsideWorkspace(QStringLiteral("Renamed"), helper, QStringLiteral("Ask first.")));
        QCOMPARE(model->pendingAgentPrompt()->subagent(), std::optional<QString>(QStringLiteral("Catalog")));
    }

    void aPromptPreparedInAPackWorkspaceLeavesPackModeFirst_data()
    {
        // Picks one of three entry points in the switch below. They share one rule, so all the
        // checks after the switch are the same for them.
        QTest::addColumn<int>("way");
        QTest::newRow("sidebar agent chip") << 0;
        QTest::newRow("Add") << 1;
        QTest::newRow("helper of a pack the catalog lacks") << 2;
    }
    void aPromptPreparedInAPackWorkspaceLeavesPackModeFirst()
    {
        QFETCH(int, way);
        const AgentUseCasePack commerce = *model->pack(QStringLiteral("business-commerce"));
        model->openPackWorkspace(commerce, commerce.helpers.first(), std::nullopt);
        // Settles the pack's page first. Otherwise a load still under way could be mistaken for
        // the one that brings in the plain chat.
        page().finishLoad(page().currentUrl);
        runStep(QStringLiteral("configured"));
        QVERIFY(model->isPackWorkspaceActive());
        // Taken while the pack's page is up, so that one more load afterwards can only be the
        // plain chat.
        const qsizetype chatLoads = page().htmlLoads.size();

        const AgentPackHelper helper = commerce.helpers.first();
        switch (way) {
        case 0:
            model->useSubagent(QStringLiteral("Scout"));
            break;
        case 1:
            model->prepareAgentPrompt(QStringLiteral("Draft the launch note"), QString());
            break;
        default:
            model->useAgentPackHelper(QStringLiteral("Renamed"), helper, QStringLiteral("Ask first."));
            break;
        }
        // The plain chat page replaces the pack's page before the prompt goes anywhere.
        QCOMPARE(model->activeRoute(), TorvaneRoute::agent());
        QVERIFY(!model->isPackWorkspaceActive());
        QCOMPARE(page().htmlLoads.size(), chatLoads + 1);
        // The helper chosen on opening the pack must not follow the prompt into the plain chat.
        QCOMPARE(model->selectedPackHelperID(), std::nullopt);
        // Built from the pending prompt with the model's own script builder, so the whole script
        // can be compared. It must be absent now and be the last script once the load has
        // finished; sent earlier, it would go to a page that is about to be replaced.
        const QString inject = PackRules::injectPromptScript(model->pendingAgentPrompt()->prompt(),
                                                             model->pendingAgentPrompt()->subagent());
        QVERIFY(!page().scripts.contains(inject));
        page().finishLoad(page().currentUrl);
        QCOMPARE(page().scripts.last(), inject);
    }

    void pendingPromptStaysUntilItsOwnInjectionSucceeds()
    {
        // A name of nothing but spaces is ignored. The next call shows that other names are
        // trimmed, so "  Scout " becomes "Scout".
        model->useSubagent(QStringLiteral("   "));
        QCOMPARE(model->pendingAgentPrompt(), std::nullopt);
        model->useSubagent(QStringLiteral("  Scout "));
        QCOMPARE(model->pendingAgentPrompt()->subagent(), std::optional<QString>(QStringLiteral("Scout")));
        QCOMPARE(model->activeRoute(), TorvaneRoute::agent());
        QCOMPARE(page().htmlLoads.size(), 1); // the chat page loads; the prompt waits for it

        page().finishLoad(page().currentUrl);
        QCOMPARE(
            page().scripts.last(),
            PackRules::injectPromptScript(PackRules::subagentPrompt(QStringLiteral("Scout")), QStringLiteral("Scout")));
        // "missing" means that the page couldn't take the prompt yet, so it must stay pending
        // rather than be lost.
        page().answerScripts(QStringLiteral("missing"));
        QVERIFY(model->pendingAgentPrompt());

        // A newer prompt while the older one's injection is under way stays pending.
        model->prepareAgentPrompt(QStringLiteral("Older"), QString());
        // The page is loaded by now, so each call injects at once and leaves its own callback
        // waiting for an answer.
        model->prepareAgentPrompt(QStringLiteral("Newer"), QString());
        // The first callback belongs to "Older". Its success must not clear the pending prompt,
        // which is "Newer" by now; the success of the last callback does.
        page().pendingScriptCallbacks.first()(QStringLiteral("prepared"));
        QCOMPARE(model->pendingAgentPrompt()->prompt(), QStringLiteral("Newer"));
        page().pendingScriptCallbacks.last()(QStringLiteral("prepared"));
        QCOMPARE(model->pendingAgentPrompt(), std::nullopt);
    }

    void packsBrowserSelectionRules()
    {
        AgentPacksBrowser screen;
        screen.setSettings(settings);
        screen.setBrowser(model.get());
        // Stored choices may hold old ids and another letter case. normalizeSelection() turns
        // business-software into business-saas and business-services into business-local-services,
        // and takes "Business" as the business audience.
        settings->setValue(QStringLiteral("torvane.desktop.selectedAgentPack"), QStringLiteral("business-software"));
        settings->setValue(QStringLiteral("torvane.desktop.activeAgentPack"), QStringLiteral("business-services"));
        settings->setValue(QStringLiteral("torvane.desktop.agentPackAudience"), QStringLiteral("Business"));
        screen.normalizeSelection();
        QCOMPARE(screen.selectedPack().id, QStringLiteral("business-saas"));
        QCOMPARE(screen.activePackID(), QStringLiteral("business-local-services"));
        QVERIFY(screen.hasActivePack());
        QVERIFY(!screen.isPersonal());

        // A restricted pack is never activated, not even from a helper or workflow.
        screen.selectPack(QStringLiteral("business-healthcare"));
        // Three ways to activate a pack are tried in a row; each has to refuse by itself, without
        // a message and without leaving the home route.
        screen.activateSelected();
        screen.useHelper(QStringLiteral("healthcare-intake"));
        screen.startWorkflow(QStringLiteral("healthcare-intake-review"));
        QCOMPARE(screen.activePackID(), QStringLiteral("business-local-services"));
        QCOMPARE(screen.statusMessage(), QString());
        QCOMPARE(model->activeRoute(), TorvaneRoute::home());

        // Starting a workflow activates the pack first, then prepares the workflow.
        screen.selectPack(QStringLiteral("business-restaurants"));
        // Opened here so that the change of audience below has something to close.
        screen.setPolicyExpanded(true);
        screen.startWorkflow(QStringLiteral("restaurants-feedback"));
        QCOMPARE(screen.activePackID(), QStringLiteral("business-restaurants"));
        // The number is the count of the pack's own helpers, and the message shows that activation
        // ran before the workflow was prepared.
        QCOMPARE(screen.statusMessage(), QStringLiteral("Restaurants Workspace is ready with 3 focused helpers."));
        QCOMPARE(model->activeRoute(), TorvaneRoute::packWorkspace(QStringLiteral("business-restaurants")));
        QCOMPARE(model->selectedPackWorkflowID(), std::optional<QString>(QStringLiteral("restaurants-feedback")));

        // Another audience starts from its first pack and clears the message and the policy.
        screen.setAudienceRaw(QStringLiteral("personal"));
        QVERIFY(!screen.hasVisiblePack());
        QCOMPARE(screen.emptyTitle(), QStringLiteral("No personal packs yet"));
        // With no pack for this audience, the selection rests on the catalog's first pack, while
        // hasVisiblePack() tells the screen to show the empty state.
        QCOMPARE(screen.selectedPackID(), QStringLiteral("business-commerce"));
        QCOMPARE(screen.statusMessage(), QString());
        QVERIFY(!screen.policyExpanded());
        screen.normalizeSelection();
        QCOMPARE(screen.selectedPackID(), QStringLiteral("business-ecommerce"));
    }

    // The packs list marks the shown and the active pack by row; the helper list follows the
    // shown pack; the skills list follows the search.
    void packAndSkillListsSignalOnlyWhatChanged()
    {
        using Mode = QAbstractItemModelTester::FailureReportingMode;
        AgentPacksBrowser screen;
        screen.setSettings(settings);
        screen.setBrowser(model.get());
        // The testers check the model's consistency on every signal, and Mode::QtTest turns a
        // violation into a failure of this test. They are attached before the first fill so that
        // it's checked as well.
        QAbstractItemModelTester packsTester(screen.packList(), Mode::QtTest);
        QAbstractItemModelTester helpersTester(screen.helperList(), Mode::QtTest);
        settings->setValue(QStringLiteral("torvane.desktop.agentPackAudience"), QStringLiteral("business"));
        settings->setValue(QStringLiteral("torvane.desktop.selectedAgentPack"), QStringLiteral("business-saas"));
        // No pack is active at the start, so the later activation has no earlier row to unmark.
        settings->setValue(QStringLiteral("torvane.desktop.activeAgentPack"), QString());
        screen.normalizeSelection();
        PackListModel *packs = screen.packList();
        QCOMPARE(packs->rowCount(), int(screen.packs().size()));
        // Rows are looked up by id because their place depends on the catalog's order.
        const int saas = packs->indexOfKey(QStringLiteral("business-saas"));
        const int restaurants = packs->indexOfKey(QStringLiteral("business-restaurants"));
        QVERIFY(saas >= 0 && restaurants >= 0);
        QCOMPARE(TestSupport::column(packs, "selected").count(QStringLiteral("true")), 1);
        QCOMPARE(TestSupport::column(screen.helperList(), "helperId").size(), screen.selectedPack().helpers.size());

        // The logs begin after the first fill, so they hold only what the calls below cause.
        TestSupport::ModelSignalLog packLog(packs);
        TestSupport::ModelSignalLog helperLog(screen.helperList());
        // Read before the selection changes, since the expected removal is phrased in the old row
        // count.
        const int helpersBefore = screen.helperList()->rowCount();
        screen.selectPack(QStringLiteral("business-restaurants"));
        // Two rows change, the one losing the mark and the one gaining it, and they are reported
        // from top to bottom rather than old before new. For rows 1 and 4 that is "change 1-1
        // selected", then "change 4-4 selected".
        QCOMPARE(packLog.take(),
                 (QStringList{QStringLiteral("change %1-%1 selected").arg(std::min(saas, restaurants)),
                              QStringLiteral("change %1-%1 selected").arg(std::max(saas, restaurants))}));
        const int helpersAfter = int(screen.selectedPack().helpers.size());
        // The two packs share no helpers, so the list is emptied and filled again in one range
        // each: three old helpers give "remove 0-2".
        QCOMPARE(helperLog.take(),
                 (QStringList{QStringLiteral("remove 0-%1").arg(helpersBefore - 1),
                              QStringLiteral("insert 0-%1").arg(helpersAfter - 1)}));
        screen.activateSelected();
        // A single row, as no pack was active before. The helpers follow the shown pack, not the
        // active one, so their log stays empty.
        QCOMPARE(packLog.take(), QStringList{QStringLiteral("change %1-%1 active").arg(restaurants)});
        QCOMPARE(helperLog.take(), QStringList());

        SkillsLibraryModel library;
        QAbstractItemModelTester skillsTester(library.skillList(), Mode::QtTest);
        const int skills = library.skillList()->rowCount();
        QVERIFY(skills > 1);
        TestSupport::ModelSignalLog skillLog(library.skillList());
        library.setSearchText(QStringLiteral("no skill is called this"));
        // A search without a hit removes the rows as one range, not one signal per row, and
        // clearing it brings them back the same way.
        QCOMPARE(skillLog.take(), QStringList{QStringLiteral("remove 0-%1").arg(skills - 1)});
        library.setSearchText(QString());
        QCOMPARE(skillLog.take(), QStringList{QStringLiteral("insert 0-%1").arg(skills - 1)});
    }

    // A new model has not purged stored pack conversations yet: its first signed-out reset
    // will (the session tests follow the schedule through sign-ins and sign-outs).
    void aNewModelsPurgeIsArmed()
    {
        QVERIFY(model->packWorkspaceDriver());
        QVERIFY(model->packWorkspaceDriver()->isPurgeArmed());
        // Armed means waiting: the object that does the purging doesn't exist yet.
        QVERIFY(!model->packWorkspaceDriver()->purger());
    }

    // A helper's steps and connectors are list models of its row, which live as long as the
    // row: a change of steps reaches the one list it changed.
    void helperRowsCarryTheirStepsAndConnectors()
    {
        using Mode = QAbstractItemModelTester::FailureReportingMode;
        AgentPackHelper orders;
        orders.id = QStringLiteral("orders");
        orders.name = QStringLiteral("Orders");
        orders.steps = {QStringLiteral("Read"), QStringLiteral("Draft"), QStringLiteral("Ask")};
        AgentPackConnector shop;
        shop.name = QStringLiteral("Shop");
        orders.connectors = {shop};
        // Copied from the first helper, then given its own id, a single step and no connectors, so
        // the two rows can't be confused.
        AgentPackHelper support = orders;
        support.id = QStringLiteral("support");
        support.steps = {QStringLiteral("Triage")};
        support.connectors = {};

        PackHelperListModel helpers;
        QAbstractItemModelTester helpersTester(&helpers, Mode::QtTest);
        helpers.setHelpers({orders, support});
        // Finds the role's number by its name and gives the list stored in that row, or null if
        // the value is of another type.
        const auto nested = [&](int row, const QByteArray &role) {
            return qobject_cast<KeyedListModel *>(
                helpers.data(helpers.index(row), helpers.roleNames().key(role)).value<QObject *>());
        };
        // Guarded pointers, which turn null when the lists are destroyed; the end of the test
        // relies on that.
        QPointer<KeyedListModel> steps = nested(0, "steps");
        QPointer<KeyedListModel> connectors = nested(0, "connectors");
        QVERIFY(steps && connectors);
        QAbstractItemModelTester stepsTester(steps, Mode::QtTest);
        QAbstractItemModelTester connectorsTester(connectors, Mode::QtTest);
        QCOMPARE(TestSupport::column(steps, "stepText"), (QStringList{"Read", "Draft", "Ask"}));
        // "last" is derived from the position, so adding a step also changes the row that used to
        // be last.
        QCOMPARE(TestSupport::column(steps, "last"), (QStringList{"false", "false", "true"}));
        QCOMPARE(TestSupport::column(connectors, "connectorName"), QStringList{"Shop"});
        QCOMPARE(TestSupport::column(nested(1, "steps"), "stepText"), QStringList{"Triage"});

        TestSupport::ModelSignalLog helperLog(&helpers);
        TestSupport::ModelSignalLog stepLog(steps);
        orders.steps.append(QStringLiteral("Send"));
        helpers.setHelpers({orders, support});
        // The update must keep the same list object, because a view bound to it would otherwise be
        // rebuilt and lose its state.
        QCOMPARE(nested(0, "steps"), steps.data());
        // A fourth step after three: row 2 stops being the last, then row 3 is inserted. The steps
        // already there aren't reported again.
        QCOMPARE(stepLog.take(), (QStringList{"change 2-2 last", "insert 3-3"}));
        // The helper's own row reports just its "helper" value. Its "steps" value is still the
        // same list, so that role doesn't change.
        QCOMPARE(helperLog.take(), QStringList{"change 0-0 helper"});

        // A helper that goes takes its lists with it, once the views have let go.
        helpers.setHelpers({support});
        QCOMPARE(helperLog.take(), QStringList{"remove 0-0"});
        // Polled because the lists may outlive the removed row until the event loop has run.
        QTRY_VERIFY(!steps && !connectors);
    }

    // A pack workspace's rail: the main operator first, the pack's helpers, the one in use
    // marked; its rows act through the model's operations, and an unknown pack has none.
    void packWorkspaceRailFollowsTheModel()
    {
        using Mode = QAbstractItemModelTester::FailureReportingMode;
        const QString packID = QStringLiteral("business-commerce");
        const auto pack = model->pack(packID);
        QVERIFY(pack && pack->helpers.size() > 1);
        AgentPackWorkspace workspace;
        // Attached while both lists are empty, so the fill that follows from setting the browser
        // and the pack is checked too.
        QAbstractItemModelTester agentsTester(workspace.agentList(), Mode::QtTest);
        QAbstractItemModelTester workflowsTester(workspace.workflowList(), Mode::QtTest);
        workspace.setBrowser(model.get());
        workspace.setPackID(packID);
        // The list starts with an empty id for the main operator; the pack's helpers follow in
        // their own order.
        QStringList ids{QString()};
        for (const AgentPackHelper &helper : pack->helpers)
            ids.append(helper.id);
        QCOMPARE(TestSupport::column(workspace.agentList(), "agentId"), ids);
        QCOMPARE(TestSupport::column(workspace.agentList(), "agentName").first(), QStringLiteral("Main operator"));
        QCOMPARE(TestSupport::column(workspace.agentList(), "agentRole").first(),
                 QStringLiteral("Coordinates the ") + pack->title + QStringLiteral(" team"));
        // No helper is chosen yet, which marks the main operator in row 0.
        QCOMPARE(TestSupport::column(workspace.agentList(), "selected").indexOf(QStringLiteral("true")), 0);
        QStringList workflows;
        for (const AgentPackWorkflow &workflow : pack->workflows)
            workflows.append(workflow.id);
        QCOMPARE(TestSupport::column(workspace.workflowList(), "workflowId"), workflows);

        TestSupport::ModelSignalLog log(workspace.agentList());
        model->setSelectedPackHelperID(pack->helpers.at(1).id);
        // The second helper is in row 2, since the main operator takes row 0. The mark moves with
        // exactly two row changes, although the model was changed and not the workspace.
        QCOMPARE(log.take(), (QStringList{"change 0-0 selected", "change 2-2 selected"}));

        // Opening goes through the model, so the route and the selected helper are read from there
        // and not from the workspace object.
        workspace.open(pack->helpers.at(0).id);
        QCOMPARE(model->activeRoute(), TorvaneRoute::packWorkspace(packID));
        QCOMPARE(model->selectedPackHelperIDText(), pack->helpers.at(0).id);

        // Unknown ids do nothing.
        workspace.prepareWorkflow(QStringLiteral("no-such-workflow"));
        workspace.useHelper(QStringLiteral("no-such-helper"));
        QCOMPARE(model->selectedPackHelperIDText(), pack->helpers.at(0).id);
        workspace.setPackID(QStringLiteral("no-such-pack"));
        QCOMPARE(workspace.agentList()->rowCount(), 0);
        QCOMPARE(workspace.workflowList()->rowCount(), 0);
        // Opening without a known pack does nothing: the route stays on the pack opened before.
        workspace.open();
        QCOMPARE(model->activeRoute(), TorvaneRoute::packWorkspace(packID));
    }

    // ---- The served catalog, against the stand-in ---------------------------------------

    void servedCatalogRefresh_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("accepted");
        // Status 0 stands for "no scripted reply", so this row gets the manifest the service sends
        // by itself.
        QTest::newRow("the stand-in's manifest") << 0 << QByteArray() << true;
        QTest::newRow("service error") << 503 << QByteArray(R"({"ok":false,"error":"Down"})") << false;
        // Like the row below, this is an HTTP 200 that must still be refused: the status alone
        // doesn't make a reply acceptable.
        QTest::newRow("ok false") << 200
                                  << QByteArray(R"({"ok":false,"schemaVersion":1,"contentVersion":"v","packs":[]})")
                                  << false;
        QTest::newRow("newer schema") << 200 << QByteArray(R"({"schemaVersion":2,"contentVersion":"v","packs":[]})")
                                      << false;
    }

    void servedCatalogRefresh()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, accepted);
        Standin::Service service;
        QVERIFY(service.listen());
        // init() has already built the model, so the address has to be in place before
        // setSessionCookieMirror() below, which sets off the sign-in against it.
        qputenv("TORVANE_API_BASE_URL", service.baseUrl().toString().toUtf8());
        if (status)
            service.script("GET", QStringLiteral("/api/agent-packs"), Standin::ScriptedReply::json(status, body));
        QTemporaryDir folder;
        SessionCookieMirror mirror(folder.path());
        Standin::Account &account
            = service.addAccount(QStringLiteral("ada@example.com"), QStringLiteral("pw"), QStringLiteral("Ada"));
        const QNetworkCookie cookie
            = TestSupport::sessionCookie(service.startSession(account.email), service.baseUrl().host());
        mirror.storeCookies({cookie});
        model->setSessionCookieMirror(&mirror);

        // The account arrives; its catalog is asked for once.
        QTRY_VERIFY(model->workspaceSessionState().isAuthenticated());
        // The count has to be exactly one: the account's arrival must not trigger the request
        // twice.
        QTRY_COMPARE(service.requests(QStringLiteral("/api/agent-packs")).size(), 1);
        if (accepted) {
            QTRY_COMPARE(model->agentPackCatalogVersion(), QStringLiteral("standin-2026.12"));
            QCOMPARE(model->agentPackCatalogError(), std::nullopt);
            // The service's manifest has two packs, and they replace the built-in list rather than
            // being added to it.
            QCOMPARE(model->agentPackCatalog().size(), 2);
            QCOMPARE(model->pack(QStringLiteral("business-bakery"))->subtitle,
                     QStringLiteral("Food And Beverage operations"));
            // Built-in packs stay reachable through the fallback.
            QCOMPARE(model->pack(QStringLiteral("business-services"))->title, QStringLiteral("Local Services"));
        } else {
            // Each kind of refusal ends in the same notice, whatever the service's own error text
            // was.
            QTRY_COMPARE(model->agentPackCatalogError(),
                         std::optional<QString>(QString::fromUtf8(PackRules::catalogRefreshError)));
            // A refused reply leaves the built-in catalog and its "bundled" version untouched, so
            // there are packs to show even when the service is down.
            QCOMPARE(model->agentPackCatalog(), AgentPackCatalog::all());
            QCOMPARE(model->agentPackCatalogVersion(), QStringLiteral("bundled"));
        }

        // Signed out: the built-in catalog is back.
        service.script("GET", QStringLiteral("/api/auth/session"),
                       Standin::ScriptedReply::json(200, R"({"authenticated":false})"));
        // The scripted reply above makes this check report that nobody is signed in, though the
        // service still knows the session.
        model->refreshWorkspaceSession();
        QTRY_COMPARE(model->workspaceSessionState().kind(), WorkspaceSessionState::SignedOut);
        QCOMPARE(model->agentPackCatalog(), AgentPackCatalog::all());
        // This pack came only from the service, so it can't be found once the served catalog is
        // dropped.
        QVERIFY(!model->pack(QStringLiteral("business-bakery")));
        // Frees the model here, because the mirror it points to is a local that is gone before
        // cleanup() runs.
        model.reset();
        qunsetenv("TORVANE_API_BASE_URL");
    }

    // Changes the session state while the catalog's reply is still on its way, and expects that
    // reply to be dropped quietly.
    void aReplyForAnEarlierSessionStateIsIgnored()
    {
        Standin::Service service;
        QVERIFY(service.listen());
        qputenv("TORVANE_API_BASE_URL", service.baseUrl().toString().toUtf8());
        // The 600 ms delay makes room for the session refresh below to finish before the catalog
        // arrives.
        service.script("GET", QStringLiteral("/api/agent-packs"),
                       std::move(Standin::ScriptedReply::json(200, Standin::agentPackManifest()).delayed(600ms)));
        QTemporaryDir folder;
        SessionCookieMirror mirror(folder.path());
        Standin::Account &account
            = service.addAccount(QStringLiteral("ada@example.com"), QStringLiteral("pw"), QStringLiteral("Ada"));
        const QNetworkCookie cookie
            = TestSupport::sessionCookie(service.startSession(account.email), service.baseUrl().host());
        mirror.storeCookies({cookie});
        model->setSessionCookieMirror(&mirror);
        // The request must have reached the service before the account changes; otherwise the
        // reply would belong to the new state and be accepted.
        QTRY_COMPARE(service.requests(QStringLiteral("/api/agent-packs")).size(), 1);

        // Same account, new name: the session state changes without a new account epoch, so
        // only the refresh's own fence can keep the reply out.
        account.name = QStringLiteral("Ada L.");
        // account is a reference into the service, so this refresh returns the new name.
        model->refreshWorkspaceSession();
        QTRY_COMPARE(model->workspaceSessionState().identity().name, QStringLiteral("Ada L."));
        // Longer than the reply's 600 ms, so the reply has come in by the time the catalog is
        // compared. With a shorter wait, the checks would pass simply because nothing had arrived.
        QTest::qWait(900);
        QCOMPARE(model->agentPackCatalogVersion(), QStringLiteral("bundled"));
        // An outdated reply isn't a failed refresh, so no error may be shown for it.
        QCOMPARE(model->agentPackCatalogError(), std::nullopt);
        // As in the test above, the model has to go before the local mirror it uses.
        model.reset();
        qunsetenv("TORVANE_API_BASE_URL");
    }
};

KOV_TEST_MAIN(TestPackOperations)
#include "tst_packoperations.moc"
