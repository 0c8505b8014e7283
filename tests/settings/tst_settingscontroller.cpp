// The settings pane's state over a real model talking to the loopback stand-in, with the
// key store over an in-memory keyring.

#include "chat/openaikeychain.h"
#include "foundation/torvanesettings.h"
#include "host/cookiemirror.h"
#include "host/desktopbrowsermodel.h"
#include "settings/settingscontroller.h"
#include "standinservice.h"
#include "support/fakeplatform.h"
#include "support/fakewebview.h"
#include "support/memorysecretstore.h"
#include "support/modelsignallog.h"
#include "support/standinclient.h"
#include "support/testmain.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkCookie>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Instruction saves and preference changes both go to this path, so tests count the requests on it
// to see how many were sent.
const QString preferencesPath = QStringLiteral("/api/account/preferences");
const QString password = QStringLiteral("correct horse battery staple");

// An authenticated state made up locally, without the service knowing the account. The id matters
// most: the keychain derives the account of the key and of its hint from it.
WorkspaceSessionState signedInAs(const QString &id)
{
    WorkspaceIdentity identity;
    identity.id = id;
    identity.name = QStringLiteral("Someone");
    identity.email = id + QStringLiteral("@example.com");
    identity.authProvider = QStringLiteral("email");
    return WorkspaceSessionState::authenticated(identity);
}
} // namespace

// Each test gets its own service, client, store and settings from init(), but no controller yet:
// the test calls startClient() for a client without a stored session, or startSignedIn() for one
// whose account and profiles are loaded. Tests then either push a session state straight into the
// model or let the service answer, and read the result from the controller.
class TestSettingsController : public QObject
{
    Q_OBJECT

    std::unique_ptr<Standin::Service> service;
    std::unique_ptr<TestSupport::StandinClient> client;
    // Borrowed from the client, which outlives every use of it; cleanup() clears the pointer once
    // the client is gone.
    TorvaneSettings *settings = nullptr;
    DesktopBrowserModel *model() const { return client->model.get(); }
    // Shared with the keychain, so a test can change how the keyring behaves and look at the
    // stored items directly.
    std::shared_ptr<MemorySecretStore> store;
    std::unique_ptr<OpenAIKeychain> keychain;
    // Given plain pointers to the keychain and the model, so it has to be destroyed before both.
    std::unique_ptr<SettingsController> controller;

    // A client that starts signed in to Ada's account through a stored session.
    void startSignedIn()
    {
        // The account has to exist before a session for it is stored, and the session has to be
        // stored before the client is built and picks it up.
        service->addAccount(QStringLiteral("ada@example.com"), password, QStringLiteral("Ada Lovelace"));
        client->storeSession(QStringLiteral("ada@example.com"));
        startClient();
        QVERIFY(QTest::qWaitFor(
            [&] {
                // Being authenticated is not enough: a refresh still running could replace the
                // state under the test, and the instruction tests need all three profiles, main,
                // developer and seo.
                return model()->workspaceSessionState().isAuthenticated()
                    && !model()->isWorkspaceSessionRefreshInFlight() && model()->agentInstructionProfiles().size() == 3;
            },
            10000));
        // Forgets the start-up traffic, so that a later count of 1 means one request made by the
        // test itself.
        service->clearRequests();
    }
    void startClient()
    {
        // Has to come first: model() reads the client's model, which openPane() hands to the
        // controller.
        client->build();
        keychain = std::make_unique<OpenAIKeychain>(settings, store);
        openPane();
    }
    void openPane()
    {
        controller = std::make_unique<SettingsController>();
        controller->setKeychain(keychain.get());
        controller->setBrowser(model());
    }
    QString accountID() const { return model()->workspaceSessionState().identity().id; }

private Q_SLOTS:
    void init()
    {
        TestSupport::prepareEnvironment();
        service = std::make_unique<Standin::Service>();
        // The service must be listening before its base URL is read, since the URL carries the
        // port, and the variables must be set before the client is constructed.
        QVERIFY(service->listen());
        qputenv("TORVANE_API_BASE_URL", service->baseUrl().toString().toUtf8());
        qputenv("TORVANE_LOCAL_QA", "1");
        client = std::make_unique<TestSupport::StandinClient>(*service);
        settings = client->settings;
        store = std::make_shared<MemorySecretStore>();
    }

    void cleanup()
    {
        // Goes from user to used: the controller points at the keychain and the model, the
        // keychain at the settings, and the client was built on the service.
        controller.reset();
        keychain.reset();
        client.reset();
        settings = nullptr;
        service.reset();
        qunsetenv("TORVANE_API_BASE_URL");
        qunsetenv("TORVANE_LOCAL_QA");
    }

    void signedOutCheckingAndSignedIn_data()
    {
        QTest::addColumn<WorkspaceSessionState>("state");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("status");
        QTest::newRow("signed out") << WorkspaceSessionState::signedOut() << false
                                    << "Sign in before saving a local API key.";
        QTest::newRow("checking") << WorkspaceSessionState::checking() << false
                                  << "Sign in before saving a local API key.";
        QTest::newRow("unavailable") << WorkspaceSessionState::unavailable(QStringLiteral("Down")) << false
                                     << "Sign in before saving a local API key.";
        QTest::newRow("signed in without a key")
            << signedInAs(QStringLiteral("user-1")) << true << "No API key saved for this account.";
        // Differs from the row above only by its id: the test sets a saved-key hint for user-2 and
        // none for user-1.
        QTest::newRow("signed in with a key")
            << signedInAs(QStringLiteral("user-2")) << true << "API key saved in your keyring for this account.";
    }

    void signedOutCheckingAndSignedIn()
    {
        QFETCH(WorkspaceSessionState, state);
        QFETCH(bool, signedIn);
        QFETCH(QString, status);
        // Only the hint is set and the in-memory keyring stays empty, so the "saved" status has to
        // come from the hint, without a look into the keyring.
        settings->setValue(OpenAIKeychain::hintKey(*OpenAIKeychain::account(QStringLiteral("user-2"))), true);
        startClient();
        model()->setWorkspaceSessionState(state);
        QCOMPARE(controller->isSignedIn(), signedIn);
        QCOMPARE(controller->openAIKeyStatus(), status);
        // A key is typed in every row, so whether it can be saved depends on the session alone.
        controller->setOpenAIAPIKey(QStringLiteral("sk-typed"));
        QCOMPARE(controller->canSaveKey(), signedIn);
        // The instruction editor has nothing to offer without an account.
        if (!signedIn)
            QVERIFY(!controller->canSaveInstructions(QStringLiteral("main")));
        // Appearance stays usable whoever is signed in.
        controller->selectTheme(QStringLiteral("cinematic"));
        QCOMPARE(controller->selectedThemeID(), QStringLiteral("cinematic"));
    }

    void accountSwitchClearsTheTypedKeyAndShowsTheNewHint()
    {
        startClient();
        // Bob's hint is in place before the switch, while Ada has none; the answer therefore has
        // to turn from false to true with the account.
        settings->setValue(OpenAIKeychain::hintKey(*OpenAIKeychain::account(QStringLiteral("user-bob"))), true);
        model()->setWorkspaceSessionState(signedInAs(QStringLiteral("user-ada")));
        QVERIFY(!controller->hasSavedOpenAIKey());
        controller->setOpenAIAPIKey(QStringLiteral("sk-typed-for-ada"));
        model()->setWorkspaceSessionState(signedInAs(QStringLiteral("user-bob")));
        // A key typed for Ada must not stay in the field, where the next save would store it under
        // Bob's account.
        QCOMPARE(controller->openAIAPIKey(), QString());
        QVERIFY(controller->hasSavedOpenAIKey());
        QCOMPARE(controller->openAIKeyStatus(), QStringLiteral("API key saved in your keyring for this account."));
        QVERIFY(controller->canRemoveKey());
    }

    void saveAndRemoveTheKey()
    {
        startClient();
        model()->setWorkspaceSessionState(signedInAs(QStringLiteral("user-ada")));
        // The spaces and the newline are trimmed on the way: the store ends up with "sk-live-123",
        // as checked below.
        controller->setOpenAIAPIKey(QStringLiteral("  sk-live-123 \n"));
        QVERIFY(controller->canSaveKey());
        QVERIFY(!controller->canRemoveKey());
        // Returns before the keyring has answered, which is why the running job can be observed
        // right after it.
        controller->saveOpenAIKey();
        // While the keyring works, neither button can start another job.
        QVERIFY(controller->isKeyJobRunning());
        QVERIFY(!controller->canSaveKey());
        QTRY_VERIFY(!controller->isKeyJobRunning());
        // The field is emptied only once the save succeeded; the failure test below expects the
        // typed key to stay.
        QCOMPARE(controller->openAIAPIKey(), QString());
        QVERIFY(controller->hasSavedOpenAIKey());
        QVERIFY(controller->canRemoveKey());
        QCOMPARE(controller->openAIKeyStatus(), QStringLiteral("API key saved in your keyring for this account."));
        const QString item = MemorySecretStore::itemKey(OpenAIKeychain::service(),
                                                        *OpenAIKeychain::account(QStringLiteral("user-ada")));
        // Looks into the store itself, since the status and the hint alone would not prove that
        // the key arrived.
        QCOMPARE(store->items.value(item), QByteArray("sk-live-123"));

        controller->removeOpenAIKey();
        QTRY_VERIFY(!controller->isKeyJobRunning());
        QVERIFY(!controller->hasSavedOpenAIKey());
        QVERIFY(!controller->canRemoveKey());
        QCOMPARE(controller->openAIKeyStatus(), QStringLiteral("API key removed."));
        QVERIFY(!store->items.contains(item));
    }

    void keyringFailuresKeepTheTypedKey_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("reason");
        QTest::newRow("locked") << int(MemorySecretStore::Mode::Locked) << "Your keyring is locked.";
        QTest::newRow("missing") << int(MemorySecretStore::Mode::Missing)
                                 << "No keyring is available on this computer.";
    }

    void keyringFailuresKeepTheTypedKey()
    {
        QFETCH(int, mode);
        QFETCH(QString, reason);
        startClient();
        model()->setWorkspaceSessionState(signedInAs(QStringLiteral("user-ada")));
        // Switched after sign-in and just before the save, so the save is the operation that meets
        // the failure.
        store->mode = MemorySecretStore::Mode(mode);
        controller->setOpenAIAPIKey(QStringLiteral("sk-typed"));
        controller->saveOpenAIKey();
        QTRY_VERIFY(!controller->isKeyJobRunning());
        // Only the start is compared; the message may go on after the reason.
        QVERIFY2(controller->openAIKeyStatus().startsWith(QStringLiteral("Could not save API key: ") + reason),
                 qPrintable(controller->openAIKeyStatus()));
        // The user can try again without retyping: the text is still there, saving is allowed
        // again, and no hint claims a key that was never stored.
        QCOMPARE(controller->openAIAPIKey(), QStringLiteral("sk-typed"));
        QVERIFY(!controller->hasSavedOpenAIKey());
        QVERIFY(controller->canSaveKey());
    }

    void oneInstructionSaveAtATime()
    {
        startSignedIn();
        // Without a draft the editor matches the stored profile, so there is nothing to save.
        QVERIFY(!controller->canSaveInstructions(QStringLiteral("developer")));
        // The list markers "- " and "2. " are there to be stripped: after the save the editor
        // shows "Write tests first." and "Keep diffs small." on two lines.
        controller->setDraft(QStringLiteral("developer"), QStringLiteral("- Write tests first.\n2. Keep diffs small."));
        controller->setDraft(QStringLiteral("seo"), QStringLiteral("Check the sitemap."));
        QVERIFY(controller->canSaveInstructions(QStringLiteral("developer")));
        QVERIFY(controller->canSaveInstructions(QStringLiteral("seo")));

        controller->saveInstructions(QStringLiteral("developer"));
        QCOMPARE(controller->savingAgentID(), QStringLiteral("developer"));
        QCOMPARE(controller->instructionStatus(QStringLiteral("developer")), QStringLiteral("Saving\u2026"));
        // The lock covers all profiles, not just the one being saved; seo has a draft of its own
        // and is still refused.
        for (const QString &id : {QStringLiteral("main"), QStringLiteral("developer"), QStringLiteral("seo")}) {
            QVERIFY2(!controller->canSaveInstructions(id), qPrintable(id));
            QVERIFY2(!controller->canRestoreInstructions(id), qPrintable(id));
        }
        // A second press elsewhere does nothing while the first is in flight.
        controller->saveInstructions(QStringLiteral("seo"));
        QCOMPARE(controller->savingAgentID(), QStringLiteral("developer"));

        QTRY_VERIFY(controller->savingAgentID().isEmpty());
        QCOMPARE(controller->instructionStatus(QStringLiteral("developer")), QStringLiteral("Saved for new huddles."));
        QCOMPARE(controller->editorText(QStringLiteral("developer")),
                 QStringLiteral("Write tests first.\nKeep diffs small."));
        // The press on seo was dropped, not queued: a queued save would have added a second
        // request.
        QCOMPARE(service->requests(preferencesPath).size(), 1);
        // Saved as shown: nothing left to save; the profile now differs from its defaults.
        QVERIFY(!controller->canSaveInstructions(QStringLiteral("developer")));
        QVERIFY(controller->canRestoreInstructions(QStringLiteral("developer")));
        // The other profile's draft came through the save untouched and can be saved now.
        QVERIFY(controller->canSaveInstructions(QStringLiteral("seo")));

        // Restoring uses the same savingAgentID as a save, so the end of the job is awaited in the
        // same way.
        controller->restoreInstructions(QStringLiteral("developer"));
        QTRY_VERIFY(controller->savingAgentID().isEmpty());
        QCOMPARE(controller->instructionStatus(QStringLiteral("developer")),
                 QStringLiteral("Role-specific defaults restored."));
        QCOMPARE(controller->editorText(QStringLiteral("developer")), QStringLiteral("Prefer small, tested changes."));
    }

    // The signed-out account section opens the sign-in form for either intent.
    void signInAndAccountCreationOpenTheForm()
    {
        startClient();
        // No session was stored, so the client settles as signed out; waiting for that keeps a
        // late session check from disturbing the form.
        QTRY_VERIFY(model()->workspaceSessionState().kind() == WorkspaceSessionState::SignedOut);
        controller->presentAccountCreation();
        QVERIFY(model()->isAuthenticationPresented());
        QCOMPARE(model()->authenticationIntent(), DesktopAuthIntent(DesktopAuthIntent::SignUp));
        // Closed in between, so the second check cannot pass on the form that the first call
        // opened.
        model()->setAuthenticationPresented(false);
        controller->presentSignIn();
        QVERIFY(model()->isAuthenticationPresented());
        QCOMPARE(model()->authenticationIntent(), DesktopAuthIntent(DesktopAuthIntent::SignIn));
    }

    // The profile rows follow the account's agents by id: a save changes the one row it
    // saved, so an open editor keeps its place; signing out empties the list.
    void instructionProfilesFollowTheAccountByRow()
    {
        startSignedIn();
        AgentInstructionProfileListModel *profiles = controller->instructionProfiles();
        // Watches the model's signals and structure during every change below, and reports an
        // inconsistency as a test failure.
        QAbstractItemModelTester tester(profiles, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(TestSupport::column(profiles, "profileId"), (QStringList{"main", "developer", "seo"}));
        // Attached after the profiles have loaded, so it records only what the save does.
        TestSupport::ModelSignalLog log(profiles);
        controller->setDraft(QStringLiteral("developer"), QStringLiteral("Write tests first."));
        controller->saveInstructions(QStringLiteral("developer"));
        QTRY_VERIFY(controller->savingAgentID().isEmpty());
        // Developer is row 1 in main, developer, seo. A reset, or a removal followed by an
        // insertion, would add other entries here and cost an open editor its place.
        QCOMPARE(log.take(), QStringList{"change 1-1 profile"});
        model()->setWorkspaceSessionState(WorkspaceSessionState::signedOut());
        QCOMPARE(profiles->rowCount(), 0);
    }

    void aFailedSaveKeepsTheDraftUntilTyping()
    {
        startSignedIn();
        service->script(
            "PUT", preferencesPath,
            Standin::ScriptedReply::json(500, R"({"ok":false,"error":"Instructions are read-only today."})"), 1);
        controller->setDraft(QStringLiteral("main"), QStringLiteral("Be brief."));
        controller->saveInstructions(QStringLiteral("main"));
        QTRY_VERIFY(controller->savingAgentID().isEmpty());
        // The service's own error text has to reach the user, not just the fact that the save
        // failed.
        QVERIFY2(controller->instructionStatus(QStringLiteral("main")).contains(QStringLiteral("read-only")),
                 qPrintable(controller->instructionStatus(QStringLiteral("main"))));
        QCOMPARE(controller->editorText(QStringLiteral("main")), QStringLiteral("Be brief."));
        // Any edit makes the old failure message obsolete, so the status goes back to empty.
        controller->setDraft(QStringLiteral("main"), QStringLiteral("Be brief!"));
        QCOMPARE(controller->instructionStatus(QStringLiteral("main")), QString());
    }

    void aDroppedReplyEndsTheSave()
    {
        startSignedIn();
        service->script("PUT", preferencesPath, Standin::ScriptedReply::hang(), 1);
        controller->setDraft(QStringLiteral("main"), QStringLiteral("Be brief."));
        controller->saveInstructions(QStringLiteral("main"));
        // Waits until the service has the request, so that the save is truly in flight when it is
        // invalidated.
        QTRY_COMPARE(service->requests(preferencesPath).size(), 1);
        // A new account epoch: the request layer will never complete the hanging save.
        model()->invalidatePendingSessionRequests();
        // Compared without waiting: the save has to be given up during the call above, since no
        // reply will ever come to end it. The draft survives, so it can be saved again.
        QCOMPARE(controller->savingAgentID(), QString());
        QVERIFY(controller->canSaveInstructions(QStringLiteral("main")));
        QVERIFY(!controller->instructionStatus(QStringLiteral("main")).isEmpty());
    }

    void sessionChangeDropsDraftsAndStatuses()
    {
        startSignedIn();
        controller->setDraft(QStringLiteral("main"), QStringLiteral("Unsaved draft"));
        controller->setOpenAIAPIKey(QStringLiteral("sk-typed"));
        model()->setWorkspaceSessionState(WorkspaceSessionState::signedOut());
        QCOMPARE(controller->openAIAPIKey(), QString());
        QCOMPARE(controller->openAIKeyStatus(), QStringLiteral("Sign in before saving a local API key."));
        // Only the draft's absence is checked; what the editor shows without an account is left
        // open.
        QVERIFY(controller->editorText(QStringLiteral("main")) != QStringLiteral("Unsaved draft"));
    }

    void watchAgentKeepsThePortAndClosesThePane()
    {
        startSignedIn();
        // The signal that lets the pane close: watching the agent emits it once, while opening the
        // model settings in the next test must not emit it.
        QSignalSpy opened(controller.get(), &SettingsController::destinationOpened);
        controller->watchAgent();
        QCOMPARE(opened.count(), 1);
        QCOMPARE(model()->activeRoute().kind(), TorvaneRoute::BrowserWorkspace);
        QCOMPARE(model()->browserTabs().last().title, QStringLiteral("Watch agent"));
        // The address is the service's own with the path replaced. Its port is part of that, and a
        // URL rebuilt from scheme and host alone would lead elsewhere.
        QUrl expected = service->baseUrl();
        expected.setPath(QStringLiteral("/monitor.html"));
        QCOMPARE(client->views.browserViews.last()->url(), expected);
        QCOMPARE(expected.port(), service->baseUrl().port());
    }

    void modelSettingsLoadInTheMainViewAndThePaneStays()
    {
        startSignedIn();
        QSignalSpy opened(controller.get(), &SettingsController::destinationOpened);
        controller->openModelSettings();
        QCOMPARE(opened.count(), 0);
        const QUrl loaded = client->views.mainView->url();
        QCOMPARE(loaded.port(), service->baseUrl().port());
        QCOMPARE(loaded.path(), QStringLiteral("/workspace"));
        QCOMPARE(loaded.query(), QStringLiteral("settings=models"));
    }

    void preferencesAndModelChoiceGoThroughTheModel()
    {
        startSignedIn();
        // Starts out true, so setting it to false below is a real change.
        QVERIFY(controller->preference(QStringLiteral("requireApprovalForSpend")));
        controller->setPreference(QStringLiteral("requireApprovalForSpend"), false);
        // Model and controller show the new value at once; the request to the service follows and
        // is awaited below.
        QVERIFY(!model()->desktopPreferences().requireApprovalForSpend);
        QVERIFY(!controller->preference(QStringLiteral("requireApprovalForSpend")));
        QTRY_COMPARE(service->requests(preferencesPath).size(), 1);

        controller->selectModelProvider(QStringLiteral("cursor"));
        QCOMPARE(controller->activeSelectionName(), QStringLiteral("Cursor Composer"));
        QVERIFY(controller->providerCaption().startsWith(QStringLiteral("New agent messages use Cursor Composer")));
    }
};

KOV_TEST_MAIN(TestSettingsController)
#include "tst_settingscontroller.moc"
