// Sign-in, sign-out and the preferences sync of the host model against the loopback
// stand-in of the service.

#include "account/authrules.h"
#include "account/fixedrandom.h"
#include "account/preferencerules.h"
#include "account/securerandom.h"
#include "foundation/torvanesettings.h"
#include "foundation/torvanetheme.h"
#include "host/cookiemirror.h"
#include "host/desktopbrowsermodel.h"
#include "standinservice.h"
#include "support/fakeplatform.h"
#include "support/fakewebview.h"
#include "support/testmain.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <memory>

namespace {

// These paths serve both to script replies and to look up recorded requests. Several tests assert
// that a path received nothing, and a misspelt path would let such a check pass without proving
// anything.
const QString signInPath = QStringLiteral("/api/auth/password/sign-in");
const QString signUpPath = QStringLiteral("/api/auth/password/sign-up");
const QString exchangePath = QStringLiteral("/api/auth/native/exchange");
const QString signOutPath = QStringLiteral("/api/auth/sign-out");
const QString preferencesPath = QStringLiteral("/api/account/preferences");
const QString sessionPath = QStringLiteral("/api/auth/session");
// Expected for a callback that has the right scheme but cannot be used: one with the wrong host
// and one with an empty code.
const QString invalidAccountResponse = QStringLiteral("Kov AI returned an invalid account response. Please try again.");
// It has 28 characters, above the minimum of 15 that localChecksSendNothing runs into, so the
// forms that use it get past the length check and reach the service.
const QString password = QStringLiteral("correct horse battery staple");

// A desktop that refuses to open anything.
class RefusingLauncher final : public DesktopLauncher
{
public:
    // Reports failure for every address and keeps no record, which is how googleCannotStart
    // reaches the case of a browser that does not open.
    bool openUrl(const QUrl &) override { return false; }
};

// The domain is taken as given, so a leading dot stays part of it and matters to hasCookie. The
// expiry date makes this a persistent cookie; QNetworkCookie treats one without a date as a
// session cookie.
QNetworkCookie cookie(const QByteArray &name, const QString &value, const QString &domain)
{
    QNetworkCookie c(name, value.toUtf8());
    c.setDomain(domain);
    c.setPath(QStringLiteral("/"));
    c.setExpirationDate(QDateTime::currentDateTimeUtc().addDays(30));
    return c;
}

// A body that is not a JSON object gives an empty object. Comparisons with expected values then
// fail as they should, but a check that a key is absent would pass, so pair such a check with one
// for a value that must be there.
QJsonObject bodyOf(const Standin::RecordedRequest &request)
{
    return QJsonDocument::fromJson(request.body).object();
}

} // namespace

// One client over the stand-in with fake web views; its cookies live in a folder that a
// later client (a restart) may reuse.
class AccountClient
{
public:
    // Builds the model over fakes, with the settings and the cookie mirror made first because the
    // model takes pointers to them. Without an override the recording launcher is used. The caller
    // keeps ownership of an override.
    AccountClient(const QString &cookieFolder, DesktopLauncher *launcherOverride = nullptr)
    {
        settings = TestSupport::freshSharedSettings(&owner);
        mirror = std::make_unique<SessionCookieMirror>(cookieFolder);
        model = std::make_unique<DesktopBrowserModel>(DesktopBrowserModel::Collaborators{
            settings, &views, launcherOverride ? launcherOverride : &launcher, &microphone});
        model->setSessionCookieMirror(mirror.get());
        // With the fixed octets each sign-in produces the verifier and challenge of the RFC 7636
        // example, which lets the Google tests compare them with constants.
        model->setSecureRandomSource(&random);
    }
    // The model is destroyed by hand so that it is gone before the shared settings are unset; left
    // to the member destructors it would outlive that call, since those run after this body.
    ~AccountClient()
    {
        model.reset();
        TorvaneSettings::setShared(nullptr);
    }

    // Dereferences mainView without a check, so call it only when the model has had its main view
    // created through the factory.
    FakeWebView &page() { return *views.mainView; }
    WorkspaceSessionState::Kind kind() const { return model->workspaceSessionState().kind(); }
    bool settlesAt(WorkspaceSessionState::Kind wanted)
    {
        return QTest::qWaitFor([&] { return kind() == wanted && !model->isWorkspaceSessionRefreshInFlight(); }, 10000);
    }
    // Tells that the sign-in or sign-up attempt has ended, not how it ended; callers look at the
    // error, the notice or the session kind afterwards.
    bool settlesIdle()
    {
        return QTest::qWaitFor([&] { return !model->isAuthenticationActionInFlight(); }, 10000);
    }
    // The domain must match exactly: ".app.torvane.com" and "app.torvane.com" are different
    // cookies here. It asks the mirror, so it shows what the mirror holds, not what a web view
    // holds.
    bool hasCookie(const QByteArray &name, const QString &domain) const
    {
        for (const QNetworkCookie &c : mirror->allCookies()) {
            if (c.name() == name && c.domain() == domain)
                return true;
        }
        return false;
    }

    // Members are destroyed in reverse order, so whatever the model points to has to be declared
    // above it. Keep model last when adding a collaborator.
    QObject owner;
    TorvaneSettings *settings = nullptr;
    FakeWebViewFactory views;
    FakeDesktopLauncher launcher;
    FakeMicrophoneAuthorization microphone;
    FixedRandom random;
    std::unique_ptr<SessionCookieMirror> mirror;
    std::unique_ptr<DesktopBrowserModel> model;
};

// Qt Test calls init before and cleanup after each test function, and for each row of a table, so
// service, folder and client start fresh every time and no test depends on the one before it.
class TestAccountActions : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Standin::Service> service;
    std::unique_ptr<QTemporaryDir> folder;
    // Reset this before building a second client in the same test. A plain assignment builds the
    // new client first and destroys the old one after it, and the old destructor would then set
    // the shared settings to null under the new client.
    std::unique_ptr<AccountClient> client;

    // The reference stays good when more accounts are added, because the service holds each
    // account through its own pointer. The account has no session yet, so adding it does not sign
    // a client in.
    Standin::Account &addAda()
    {
        return service->addAccount(QStringLiteral("ada@example.com"), password, QStringLiteral("Ada Lovelace"));
    }
    // A client that starts signed in to Ada's account through a stored session.
    void startSignedIn()
    {
        // The order matters: the session needs the account, the cookie needs the session's token,
        // and the client must be built last so that it finds the cookie in the folder when it
        // starts.
        addAda();
        const QString token = service->startSession(QStringLiteral("ada@example.com"));
        SessionCookieMirror seed(folder->path());
        seed.storeCookies({cookie("torvane_session", token, service->baseUrl().host())});
        client = std::make_unique<AccountClient>(folder->path());
        QVERIFY(client->settlesAt(WorkspaceSessionState::Authenticated));
        // Drops the requests made while starting up, so that counts and first() in a test concern
        // what the test itself caused. Scripts and accounts are untouched.
        service->clearRequests();
    }
    void startSignedOut()
    {
        // The client is signed out because the folder holds no cookie for a session the service
        // knows. An account may well exist: addAda before this call gives the form something to
        // sign in to.
        client = std::make_unique<AccountClient>(folder->path());
        QVERIFY(client->settlesAt(WorkspaceSessionState::SignedOut));
        service->clearRequests();
    }
    void enableGoogle()
    {
        // Changes a copy and stores it back, which keeps the other provider settings of the
        // service as they were.
        QJsonObject providers = service->authProviders();
        providers.insert(QStringLiteral("googleConfigured"), true);
        service->setAuthProviders(providers);
        // The model is told directly as well, so a test can start Google at once instead of
        // waiting for a refresh. Both sides have to agree, or a later reply from the service could
        // switch Google off again.
        DesktopAuthProviders published = client->model->authProviders();
        published.googleConfigured = true;
        client->model->setAuthProviders(published);
    }
    // Starts a Google sign-in and returns the address opened in the browser.
    QUrl startGoogle(DesktopAuthIntent intent = DesktopAuthIntent::SignIn)
    {
        enableGoogle();
        client->model->continueWithGoogle(intent);
        // There is no wait here: the address must have been opened by the time continueWithGoogle
        // returns. If nothing was opened, the empty address that comes back is not valid, which
        // googleSignInEndToEnd checks.
        if (client->launcher.opened.isEmpty())
            return {};
        return client->launcher.opened.last();
    }

private Q_SLOTS:
    // The service must listen before its base address is read, since the port is picked at that
    // moment, and both variables must be set before a test builds its client. listen returns 0 on
    // failure, which fails the check.
    void init()
    {
        TestSupport::prepareEnvironment();
        service = std::make_unique<Standin::Service>();
        QVERIFY(service->listen());
        folder = std::make_unique<QTemporaryDir>();
        qputenv("TORVANE_API_BASE_URL", service->baseUrl().toString().toUtf8());
        // The loopback stand-in counts as a workspace host, as in a local-QA run.
        qputenv("TORVANE_LOCAL_QA", "1");
    }

    // Runs after a failed test too. The client goes first, while the service it talks to and the
    // folder its mirror uses still exist; the variables are removed so that they do not leak into
    // whatever runs next in this process.
    void cleanup()
    {
        client.reset();
        service.reset();
        folder.reset();
        qunsetenv("TORVANE_API_BASE_URL");
        qunsetenv("TORVANE_LOCAL_QA");
    }

    // ---- Password sign-in

    void passwordSignInSendsTheFormAndEndsSignedIn()
    {
        Standin::Account &ada = addAda();
        startSignedOut();
        client->model->presentAuthentication(DesktopAuthIntent::SignIn);
        QVERIFY(client->model->isAuthenticationPresented());

        // The address is typed with blanks, capitals and a line break; the request must carry it
        // trimmed and in lower case. The name is filled in although the intent is sign-in, to show
        // further down that it is left out of the body.
        client->model->submitPasswordAuthentication(DesktopAuthIntent::SignIn, QStringLiteral("ignored"),
                                                    QStringLiteral("  ADA@Example.com\n"), password, QString());
        // Checked before the event loop runs again, so the attempt has to be marked as in flight
        // within the call itself. Without this check settlesIdle could succeed before anything had
        // begun.
        QVERIFY(client->model->isAuthenticationActionInFlight());
        QVERIFY(client->settlesIdle());
        QVERIFY(client->settlesAt(WorkspaceSessionState::Authenticated));

        const auto sent = service->requests(signInPath);
        QCOMPARE(sent.size(), 1);
        const QJsonObject body = bodyOf(sent.first());
        QCOMPARE(body.value(QStringLiteral("email")).toString(), QStringLiteral("ada@example.com"));
        QCOMPARE(body.value(QStringLiteral("password")).toString(), password);
        QCOMPARE(body.value(QStringLiteral("source")).toString(), QStringLiteral("macos_app"));
        QVERIFY(!body.contains(QStringLiteral("name")));

        const WorkspaceIdentity identity = client->model->workspaceSessionState().identity();
        QCOMPARE(identity.id, ada.id);
        QCOMPARE(identity.email, QStringLiteral("ada@example.com"));
        // The native history must be tied to the same account id as the session, not merely be
        // present.
        QCOMPARE(client->model->nativeHistory().accountID, std::optional<QString>(ada.id));
        QVERIFY(!client->model->isAuthenticationPresented());
        QVERIFY(client->model->authenticationError().isEmpty());
        QCOMPARE(client->model->activeRoute(), TorvaneRoute::agent());
    }

    void signInSurvivesARestart()
    {
        addAda();
        startSignedOut();
        client->model->submitPasswordAuthentication(DesktopAuthIntent::SignIn, {}, QStringLiteral("ada@example.com"),
                                                    password, {});
        QVERIFY(client->settlesAt(WorkspaceSessionState::Authenticated));
        // The cookie may reach the mirror later than the session state changes. Quitting before it
        // is there would leave the next client nothing to start from, so the test waits for it.
        QVERIFY(QTest::qWaitFor([&] { return client->hasCookie("torvane_session", service->baseUrl().host()); }, 5000));

        client.reset(); // quit
        // The new client shares nothing with the old one but the folder, and no form is sent, so
        // being signed in here can come only from the stored cookie.
        client = std::make_unique<AccountClient>(folder->path());
        QVERIFY(client->settlesAt(WorkspaceSessionState::Authenticated));
        QCOMPARE(client->model->workspaceSessionState().identity().email, QStringLiteral("ada@example.com"));
    }

    void localChecksSendNothing()
    {
        startSignedOut();
        // The password has exactly 14 characters, one below the minimum of 15, and both fields
        // agree, so the length is the rule that refuses it. The refusal is immediate: no attempt
        // is in flight after the call and no request is recorded.
        client->model->submitPasswordAuthentication(DesktopAuthIntent::SignUp, QStringLiteral("Ada"),
                                                    QStringLiteral("ada@example.com"), QStringLiteral("14 characters!"),
                                                    QStringLiteral("14 characters!"));
        QCOMPARE(client->model->authenticationError(), QStringLiteral("Use at least 15 characters for your password."));
        QVERIFY(!client->model->isAuthenticationActionInFlight());
        QVERIFY(service->requests(signUpPath).isEmpty());
    }

    void passwordReplyMatrix_data()
    {
        QTest::addColumn<QString>("scripted"); // the body of a scripted reply; empty: the stand-in's own
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("html");
        QTest::addColumn<QString>("typedPassword");
        QTest::addColumn<QString>("error"); // a prefix of the expected error; empty: signed in

        // This is a fragment without outer braces, to be spliced into a larger object. In the row
        // without ok it yields {"authenticated":true,"user":{...}}, a reply that lacks nothing but
        // ok.
        const QString user
            = QStringLiteral(R"("user":{"id":"u-9","email":"ada@example.com","name":"Ada","authProvider":"password"})");
        QTest::newRow("2xx with ok") << QString() << 200 << false << password << QString();
        // Status 200, authenticated and a complete user are not enough for a password sign-in:
        // without ok the attempt fails. The Google exchange follows another rule, see
        // exchangeIgnoresOk.
        QTest::newRow("2xx without ok") << QStringLiteral("{\"authenticated\":true,") + user + u'}' << 200 << false
                                        << password
                                        << QStringLiteral("Kov AI could not complete that account request.");
        QTest::newRow("401 with error") << QString() << 401 << false << QStringLiteral("wrong password")
                                        << QStringLiteral("Invalid email or password.");
        QTest::newRow("500 with an HTML body")
            << QStringLiteral("<html><body><h1>502 Bad Gateway</h1></body></html>") << 500 << true << password
            << QStringLiteral("Kov AI could not read the account service's reply (");
    }

    void passwordReplyMatrix()
    {
        QFETCH(QString, scripted);
        QFETCH(int, status);
        QFETCH(bool, html);
        QFETCH(QString, typedPassword);
        QFETCH(QString, error);
        addAda();
        startSignedOut();
        if (!scripted.isEmpty()) {
            service->script("POST", signInPath,
                            html ? Standin::ScriptedReply::html(status, scripted.toUtf8())
                                 : Standin::ScriptedReply::json(status, scripted.toUtf8()));
        }
        client->model->presentAuthentication(DesktopAuthIntent::SignIn);
        client->model->submitPasswordAuthentication(DesktopAuthIntent::SignIn, {}, QStringLiteral("ada@example.com"),
                                                    typedPassword, {});
        QVERIFY(client->settlesIdle());
        if (error.isEmpty()) {
            QVERIFY(client->settlesAt(WorkspaceSessionState::Authenticated));
            QVERIFY(client->model->authenticationError().isEmpty());
            // The signed-in row ends here; everything below is about a failed attempt, where the
            // form must stay open and the session must settle at signed out.
            return;
        }
        // Compares a prefix, because the HTML row's message goes on after the parenthesis. On
        // failure the full message is printed.
        QVERIFY2(client->model->authenticationError().startsWith(error),
                 qPrintable(client->model->authenticationError()));
        // The session check that opening the form started was dropped by the attempt; the
        // gate does not stay on "checking".
        QVERIFY(client->settlesAt(WorkspaceSessionState::SignedOut));
        QVERIFY(client->model->isAuthenticationPresented());
    }

    void signUpWithVerificationShowsNoticeAndSwitchesToSignIn()
    {
        // The settings are changed on the service alone, before the client starts, so the minimum
        // of 12 that the model holds at the end must have come from a reply.
        QJsonObject providers = service->authProviders();
        providers.insert(QStringLiteral("emailVerificationRequired"), true);
        providers.insert(QStringLiteral("passwordMinimumLength"), 12);
        service->setAuthProviders(providers);
        startSignedOut();
        client->model->presentAuthentication(DesktopAuthIntent::SignUp);
        // Name and address are sent in an untidy form on purpose: the request must carry "Grace
        // Hopper" without the blanks and the address in lower case.
        client->model->submitPasswordAuthentication(DesktopAuthIntent::SignUp, QStringLiteral("  Grace Hopper "),
                                                    QStringLiteral("Grace@Example.com"), password, password);
        QVERIFY(client->settlesIdle());
        QCOMPARE(client->model->authenticationNotice(),
                 QStringLiteral("Check your email and open the verification link, then return here to log in."));
        QVERIFY(client->model->authenticationError().isEmpty());
        // The form was opened for creating an account and now stands at sign-in, because the next
        // step after following the link is to log in.
        QCOMPARE(client->model->authenticationIntent(), DesktopAuthIntent(DesktopAuthIntent::SignIn));
        QVERIFY(client->settlesAt(WorkspaceSessionState::SignedOut));
        // The providers of the reply are published.
        QCOMPARE(client->model->authProviders().passwordMinimumLength, qint64(12));
        const QJsonObject body = bodyOf(service->requests(signUpPath).first());
        QCOMPARE(body.value(QStringLiteral("name")).toString(), QStringLiteral("Grace Hopper"));
        QCOMPARE(body.value(QStringLiteral("email")).toString(), QStringLiteral("grace@example.com"));
        QCOMPARE(body.value(QStringLiteral("plan")).toString(), QStringLiteral("free"));
    }

    void guestAccountIsRefused()
    {
        startSignedOut();
        // The reply is in order in every other respect, with ok, authenticated and a full user, so
        // the guest flag is what must turn it down. No account is needed, since the reply is
        // scripted.
        service->script(
            "POST", signInPath,
            Standin::ScriptedReply::json(
                200,
                R"({"ok":true,"authenticated":true,"user":{"id":"g","email":"a@b.co","name":"G","authProvider":"password","guest":true}})"));
        client->model->submitPasswordAuthentication(DesktopAuthIntent::SignIn, {}, QStringLiteral("a@b.co"), password,
                                                    {});
        QVERIFY(client->settlesIdle());
        QCOMPARE(client->model->authenticationError(),
                 QStringLiteral("Kov AI could not verify a non-guest account. Please sign in again."));
        QCOMPARE(client->kind(), WorkspaceSessionState::SignedOut);
    }

    // ---- Google

    void googleSignInEndToEnd()
    {
        Standin::Account &ada = addAda();
        startSignedOut();
        // Starts with the sign-up intent although the account exists, so that the query can be
        // checked for "sign-up"; signing in with the returned code works all the same.
        const QUrl start = startGoogle(DesktopAuthIntent::SignUp);
        QVERIFY(start.isValid());
        QCOMPARE(start.host(), service->baseUrl().host());
        QCOMPARE(start.port(), service->baseUrl().port());
        QCOMPARE(start.path(), QStringLiteral("/api/auth/google/start"));
        const QUrlQuery query(start);
        QCOMPARE(query.queryItemValue(QStringLiteral("intent")), QStringLiteral("sign-up"));
        QCOMPARE(query.queryItemValue(QStringLiteral("code_challenge")), rfcChallenge);
        QVERIFY(client->model->isGoogleSignInPending());
        QVERIFY(client->model->isAuthenticationActionInFlight());

        // The code is bound to the challenge that was sent, so the exchange succeeds only if the
        // client later presents the verifier belonging to it.
        service->addGoogleCode(QStringLiteral("one-time"), ada.email, rfcChallenge);
        client->model->handleAuthCallbackURL(QUrl(QStringLiteral("com.torvane.desktop.auth://callback?code=one-time")));
        // Pending covers the time until the browser returns and ends within the callback call; the
        // exchange that follows is waited for separately.
        QVERIFY(!client->model->isGoogleSignInPending());
        QVERIFY(client->settlesAt(WorkspaceSessionState::Authenticated));
        QCOMPARE(client->model->workspaceSessionState().identity().id, ada.id);
        const QJsonObject body = bodyOf(service->requests(exchangePath).first());
        QCOMPARE(body.value(QStringLiteral("code")).toString(), QStringLiteral("one-time"));
        QCOMPARE(body.value(QStringLiteral("verifier")).toString(), rfcVerifier);
    }

    void exchangeIgnoresOk()
    {
        startSignedOut();
        startGoogle();
        // The mirror image of the password rule: ok is false, yet the exchange counts as a sign-in
        // because the reply is authenticated and names a user. The id "g-1" exists nowhere but in
        // this reply, so the identity must come from it.
        service->script(
            "POST", exchangePath,
            Standin::ScriptedReply::json(
                200,
                R"({"ok":false,"authenticated":true,"user":{"id":"g-1","email":"a@b.co","name":"A","authProvider":"google"}})"));
        client->model->handleAuthCallbackURL(QUrl(QStringLiteral("com.torvane.desktop.auth://callback?code=x")));
        QVERIFY(client->settlesIdle());
        QCOMPARE(client->kind(), WorkspaceSessionState::Authenticated);
        QCOMPARE(client->model->workspaceSessionState().identity().id, QStringLiteral("g-1"));
    }

    void exchangeRefused()
    {
        startSignedOut();
        startGoogle();
        // The stand-in knows no such code.
        client->model->handleAuthCallbackURL(QUrl(QStringLiteral("com.torvane.desktop.auth://callback?code=unknown")));
        // The callback itself was well formed, so a request was sent and the refusal came from the
        // service. Its message differs from those of callbackTable, where nothing is sent.
        QVERIFY(client->settlesIdle());
        QCOMPARE(client->model->authenticationError(), QStringLiteral("Google sign-in could not be completed."));
        QCOMPARE(client->kind(), WorkspaceSessionState::SignedOut);
    }

    void callbackTable_data()
    {
        // An empty error with stillPending true means that the address was not taken as a callback
        // at all and the attempt goes on waiting. In the other rows the attempt ends with the
        // given message.
        QTest::addColumn<QString>("callback");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("stillPending");
        QTest::newRow("wrong scheme is not ours") << QStringLiteral("https://callback?code=abc") << QString() << true;
        QTest::newRow("wrong host") << QStringLiteral("com.torvane.desktop.auth://evil?code=abc")
                                    << invalidAccountResponse << false;
        QTest::newRow("cancelled in the browser")
            << QStringLiteral("com.torvane.desktop.auth://callback?error=google_cancelled")
            << QStringLiteral("Google sign-in was cancelled.") << false;
        QTest::newRow("no account")
            << QStringLiteral("com.torvane.desktop.auth://callback?error=account_not_found")
            << QStringLiteral("No Kov AI account exists for that Google identity. Choose Create account first.")
            << false;
        QTest::newRow("other error word")
            << QStringLiteral("com.torvane.desktop.auth://callback?error=server_error")
            << QStringLiteral("Google sign-in could not be completed. Please try again.") << false;
        QTest::newRow("empty code") << QStringLiteral("com.torvane.desktop.auth://callback?code=&state=s")
                                    << invalidAccountResponse << false;
    }

    void callbackTable()
    {
        QFETCH(QString, callback);
        QFETCH(QString, error);
        QFETCH(bool, stillPending);
        startSignedOut();
        startGoogle();
        client->model->handleAuthCallbackURL(QUrl(callback));
        // The outcome is checked straight after the call, so these callbacks have to be judged
        // without the service. Pending and in flight must change together.
        QCOMPARE(client->model->isGoogleSignInPending(), stillPending);
        QCOMPARE(client->model->isAuthenticationActionInFlight(), stillPending);
        QCOMPARE(client->model->authenticationError(), error);
        // A request sent by mistake would be recorded only after the event loop has run, so the
        // test gives it a moment before asserting that there is none.
        QTest::qWait(50);
        QVERIFY(service->requests(exchangePath).isEmpty());
    }

    void callbackWithoutPendingAttemptIsIgnored()
    {
        startSignedOut();
        // The error planted here serves as a marker: had the callback been processed, it would
        // have been cleared or replaced.
        client->model->setAuthenticationError(QStringLiteral("earlier"));
        client->model->handleAuthCallbackURL(QUrl(QStringLiteral("com.torvane.desktop.auth://callback?code=abc")));
        QCOMPARE(client->model->authenticationError(), QStringLiteral("earlier"));
        QVERIFY(!client->model->isAuthenticationActionInFlight());
        QTest::qWait(50);
        QVERIFY(service->requests(exchangePath).isEmpty());
    }

    void secondDeliveryIsIgnored()
    {
        startSignedOut();
        startGoogle();
        const QUrl callback(QStringLiteral("com.torvane.desktop.auth://callback?code=abc"));
        client->model->handleAuthCallbackURL(callback);
        client->model->handleAuthCallbackURL(callback);
        QVERIFY(client->settlesIdle());
        QTest::qWait(50);
        QCOMPARE(service->requests(exchangePath).size(), 1);
    }

    void callbackAfterAnAccountChangeIsIgnored()
    {
        startSignedOut();
        startGoogle();
        client->model->invalidatePendingSessionRequests(); // as when the web page signs someone in
        client->model->handleAuthCallbackURL(QUrl(QStringLiteral("com.torvane.desktop.auth://callback?code=abc")));
        // The outdated attempt ends quietly: it is no longer pending, sends nothing and shows no
        // error, unlike a cancelled one, which leaves a message.
        QVERIFY(!client->model->isGoogleSignInPending());
        QVERIFY(!client->model->isAuthenticationActionInFlight());
        QVERIFY(client->model->authenticationError().isEmpty());
        QTest::qWait(50);
        QVERIFY(service->requests(exchangePath).isEmpty());
    }

    void cancelWhilePending()
    {
        startSignedOut();
        startGoogle();
        // Cancelling takes effect at once and sets the same message as a cancellation reported by
        // the browser in callbackTable.
        client->model->cancelGoogleSignIn();
        QVERIFY(!client->model->isGoogleSignInPending());
        QVERIFY(!client->model->isAuthenticationActionInFlight());
        QCOMPARE(client->model->authenticationError(), QStringLiteral("Google sign-in was cancelled."));
        // A late callback of the cancelled attempt does nothing.
        client->model->handleAuthCallbackURL(QUrl(QStringLiteral("com.torvane.desktop.auth://callback?code=abc")));
        QTest::qWait(50);
        QVERIFY(service->requests(exchangePath).isEmpty());
    }

    void googleCannotStart_data()
    {
        // The number picks the obstacle that googleCannotStart sets up: 0 leaves Google disabled,
        // 1 makes the random source fail, 2 installs the launcher that refuses.
        QTest::addColumn<int>("why");
        QTest::newRow("not offered by the service") << 0;
        QTest::newRow("secure random source failed") << 1;
        QTest::newRow("browser cannot be opened") << 2;
    }

    void googleCannotStart()
    {
        QFETCH(int, why);
        RefusingLauncher refusing;
        client = std::make_unique<AccountClient>(folder->path(), why == 2 ? &refusing : nullptr);
        QVERIFY(client->settlesAt(WorkspaceSessionState::SignedOut));
        // Each row has a single obstacle, so Google is enabled in all but row 0; otherwise the
        // other two would stop at the same point as the first and prove nothing of their own.
        if (why != 0)
            enableGoogle();
        client->random.fails = why == 1;
        client->model->continueWithGoogle(DesktopAuthIntent::SignIn);
        // The three causes share one message, and none of them may leave an attempt behind, or the
        // form would stay blocked.
        QCOMPARE(client->model->authenticationError(), QStringLiteral("Google sign-in is temporarily unavailable."));
        QVERIFY(!client->model->isAuthenticationActionInFlight());
        QVERIFY(!client->model->isGoogleSignInPending());
        // In row 2 the client uses the refusing launcher instead of its own, so the list of opened
        // addresses says nothing there.
        if (why != 2)
            QVERIFY(client->launcher.opened.isEmpty());
    }

    // ---- Sign-out

    void signOutFailureKeepsTheAccount()
    {
        startSignedOut();
        // The first client is destroyed before startSignedIn builds another over the same folder,
        // for the reason given at the client member.
        client.reset();
        startSignedIn();
        // An HTML page with status 502 stands for a reply that is no answer from the service. The
        // account has to stay signed in, as nothing confirms that the session ended.
        service->script("POST", signOutPath, Standin::ScriptedReply::html(502, "<html>bad gateway</html>"));
        client->model->signOutWorkspace(false);
        QVERIFY(client->model->isAccountActionInFlight());
        QVERIFY(QTest::qWaitFor([&] { return !client->model->isAccountActionInFlight(); }, 10000));
        QCOMPARE(client->model->accountActionError(),
                 QStringLiteral("Sign out failed. Kov AI received an invalid response from the messaging service."));
        QCOMPARE(client->kind(), WorkspaceSessionState::Authenticated);
        // startSignedIn has cleared the record, so a request seen here is a new session check made
        // around the failed sign-out.
        QVERIFY(QTest::qWaitFor([&] { return !service->requests(sessionPath).isEmpty(); }, 5000));
    }

    void signOutDeletesOnlyWorkspaceSessionCookiesAndResetsDefaults()
    {
        {
            SessionCookieMirror seed(folder->path());
            // Three cookies for two rules: the session cookie at app.kov.ai has to go, the one
            // with the same name at .app.torvane.com has to stay, and so does a cookie of another
            // name at app.kov.ai. The block ends the seeding mirror before the client opens the
            // folder.
            seed.storeCookies({cookie("torvane_session", QStringLiteral("prod"), QStringLiteral("app.kov.ai")),
                               cookie("torvane_session", QStringLiteral("legacy"), QStringLiteral(".app.torvane.com")),
                               cookie("theme", QStringLiteral("glass"), QStringLiteral("app.kov.ai"))});
        }
        startSignedIn();
        Standin::Account *ada = service->account(QStringLiteral("ada@example.com"));
        QVERIFY(ada);
        // Moves the preferences away from the signed-out values, so that the reset is visible
        // afterwards. With defaults in place the later comparisons would pass even if sign-out
        // changed nothing.
        client->model->updateDesktopPreferences([](DesktopAccountPreferences &p) {
            p.interfaceStyle = QStringLiteral("washi-ember");
            p.showInspector = false;
            p.modelProvider = QStringLiteral("openai");
        });
        // Waits until the save has reached the service, so that it was sent while the session was
        // still valid and does not get mixed up with the sign-out.
        QVERIFY(QTest::qWaitFor([&] { return !service->requests(preferencesPath).isEmpty(); }, 5000));
        // Planted by hand to show later that sign-out leaves this key alone while it resets the
        // style, the inspector and the provider.
        client->settings->setValue(PreferenceRules::syncFallbackKey(), QStringLiteral("washi-ember"));

        QSignalSpy presented(client->model.get(), &DesktopBrowserModel::isAuthenticationPresentedChanged);
        client->model->signOutWorkspace(true);
        QVERIFY(QTest::qWaitFor([&] { return !client->model->isAccountActionInFlight(); }, 10000));
        // Opening the form afterwards checks the session again, and the service agrees.
        QVERIFY(client->settlesAt(WorkspaceSessionState::SignedOut));
        QVERIFY(client->model->accountActionError().isEmpty());

        QVERIFY(!client->hasCookie("torvane_session", QStringLiteral("app.kov.ai")));
        QVERIFY(!client->hasCookie("torvane_session", service->baseUrl().host()));
        QVERIFY(client->hasCookie("torvane_session", QStringLiteral(".app.torvane.com")));
        QVERIFY(client->hasCookie("theme", QStringLiteral("app.kov.ai")));

        // The reset has to show in three places: the model's preferences, the stored settings and
        // the chosen provider, which the settings hold as "auto".
        QCOMPARE(client->model->desktopPreferences(), PreferenceRules::signedOutDefaults());
        QCOMPARE(client->settings->interfaceStyle(), QStringLiteral("studio"));
        QVERIFY(client->settings->showInspector());
        QCOMPARE(client->settings->modelProvider(), QStringLiteral("auto"));
        QCOMPARE(client->model->selectedModelProvider(), TorvaneModelProvider(TorvaneModelProvider::Automatic));
        // The theme keys are not sign-out's business.
        QCOMPARE(client->settings->stringValue(PreferenceRules::syncFallbackKey()), QStringLiteral("washi-ember"));
        QVERIFY(client->model->agentInstructionProfiles().isEmpty());
        QVERIFY(!client->model->nativeHistory().accountID);
        // The web page keeps its own state and must be told to drop it; the optional call in the
        // script makes it do nothing on a page that lacks the function.
        QVERIFY(client->page().scripts.contains(QStringLiteral("window.torvaneDesktopResetForSignedOutSession?.()")));
        QVERIFY(client->model->isAuthenticationPresented());
        QCOMPARE(client->model->authenticationIntent(), DesktopAuthIntent(DesktopAuthIntent::SignIn));
    }

    void signOutWhileSignedOutOnlyOpensTheForm()
    {
        startSignedOut();
        // With no session to end, no request goes out and no account action starts; what remains
        // of the call is opening the form.
        client->model->signOutWorkspace(true);
        QVERIFY(client->model->isAuthenticationPresented());
        QVERIFY(!client->model->isAccountActionInFlight());
        QTest::qWait(50);
        QVERIFY(service->requests(signOutPath).isEmpty());
    }

    // ---- Preferences

    void localOnlyThemeWhileSignedIn()
    {
        startSignedIn();
        const QString accountID = client->model->workspaceSessionState().identity().id;
        QCOMPARE(client->model->desktopPreferences().interfaceStyle, QStringLiteral("studio"));

        // Glass is kept on this device: the fallback key remembers studio for the account, the
        // user id key records whose choice it is, and the local setting says glass. No request is
        // expected for this change.
        client->model->updateDesktopPreferences(
            [](DesktopAccountPreferences &p) { p.interfaceStyle = QStringLiteral("glass"); });
        QCOMPARE(client->settings->stringValue(PreferenceRules::syncFallbackKey()), QStringLiteral("studio"));
        QCOMPARE(client->settings->stringValue(PreferenceRules::unifiedThemeUserIDKey()), accountID);
        QCOMPARE(client->settings->interfaceStyle(), QStringLiteral("glass"));
        // The theme has to reach both the page, through the script, and the view's background
        // colour behind it.
        QVERIFY(client->page().scripts.contains(PreferenceRules::themeApplicationScript(TorvaneTheme::Glass)));
        QCOMPARE(client->page().backgroundColor, TorvaneTheme(TorvaneTheme::Glass).palette().workspace);

        // A switch while on the local-only theme reaches the account with the fallback style.
        client->model->updateDesktopPreferences([](DesktopAccountPreferences &p) { p.showInspector = false; });
        QVERIFY(QTest::qWaitFor([&] { return service->requests(preferencesPath).size() == 1; }, 5000));
        const QJsonObject sent
            = bodyOf(service->requests(preferencesPath).first()).value(QStringLiteral("preferences")).toObject();
        // The account gets studio although glass is showing. Since the first recorded request
        // already carries the inspector switch, the earlier change to glass sent nothing.
        QCOMPARE(sent.value(QStringLiteral("interfaceStyle")).toString(), QStringLiteral("studio"));
        // The default of true makes a missing key fail the test; toBool() alone would return false
        // for it and hide the omission.
        QCOMPARE(sent.value(QStringLiteral("showInspector")).toBool(true), false);
        QVERIFY(QTest::qWaitFor(
            [&] {
                // The account is looked up anew on each poll and its preferences are copied. They
                // may still be unset, hence the test of stored before it is read; a missing key
                // compares unequal to false and keeps the wait going.
                const auto stored = service->account(QStringLiteral("ada@example.com"))->desktopPreferences;
                return stored && stored->value(QStringLiteral("showInspector")) == QJsonValue(false);
            },
            5000));

        // Back to studio: the user-id key goes, and nothing is sent for the swap.
        client->model->updateDesktopPreferences(
            [](DesktopAccountPreferences &p) { p.interfaceStyle = QStringLiteral("studio"); });
        QVERIFY(!client->settings->contains(PreferenceRules::unifiedThemeUserIDKey()));
        QTest::qWait(100);
        // The count is still the one from the inspector switch. The pause before it gives a stray
        // request time to arrive.
        QCOMPARE(service->requests(preferencesPath).size(), 1);

        // A mutation that changes nothing sends and applies nothing.
        const qsizetype scripts = client->page().scripts.size();
        // The inspector is already off, so the mutation leaves the preferences equal to what they
        // were and must not run another script in the page.
        client->model->updateDesktopPreferences([](DesktopAccountPreferences &p) { p.showInspector = false; });
        QCOMPARE(client->page().scripts.size(), scripts);
    }

    void preferencesWhileSignedOutStayLocal()
    {
        startSignedOut();
        client->model->updateDesktopPreferences(
            [](DesktopAccountPreferences &p) { p.interfaceStyle = QStringLiteral("dovi-monochrome"); });
        client->model->updateDesktopPreferences([](DesktopAccountPreferences &p) { p.dailyBriefEnabled = false; });
        // The fallback "unset" would come back if the key were missing. Getting an empty string
        // shows that the key is stored with no account id, which is how a local theme is marked
        // while signed out.
        QCOMPARE(client->settings->stringValue(PreferenceRules::unifiedThemeUserIDKey(), QStringLiteral("unset")),
                 QString());
        QCOMPARE(client->settings->dailyBriefEnabled(), false);
        QTest::qWait(100);
        QVERIFY(service->requests(preferencesPath).isEmpty());
    }

    void preferencesSyncFailure()
    {
        startSignedIn();
        service->script("PUT", preferencesPath, Standin::ScriptedReply::json(500, R"({"ok":false})"), 1);
        client->model->updateDesktopPreferences(
            [](DesktopAccountPreferences &p) { p.requireApprovalForSpend = false; });
        QVERIFY(QTest::qWaitFor([&] { return !client->model->accountActionError().isEmpty(); }, 5000));
        QCOMPARE(client->model->accountActionError(),
                 QStringLiteral(
                     "Settings could not be synced. Kov AI received an invalid response from the messaging service."));
        // A failed sync does not undo the change: the local value stays false and only the message
        // tells that the account was not updated.
        QCOMPARE(client->model->desktopPreferences().requireApprovalForSpend, false);
        // The next successful save clears it.
        client->model->updateDesktopPreferences([](DesktopAccountPreferences &p) { p.requireApprovalForSpend = true; });
        QVERIFY(QTest::qWaitFor([&] { return client->model->accountActionError().isEmpty(); }, 5000));
    }

    void selectModelProviderSignedOut()
    {
        startSignedOut();
        // Taken before the change, because signed out the choice goes to the settings, the menu
        // and the page but must leave the account preferences as they are.
        const DesktopAccountPreferences before = client->model->desktopPreferences();
        client->model->selectModelProvider(TorvaneModelProvider::Cursor);
        QCOMPARE(client->settings->modelProvider(), QStringLiteral("cursor"));
        QCOMPARE(client->model->selectedModelProvider(), TorvaneModelProvider(TorvaneModelProvider::Cursor));
        QVERIFY(client->page().scripts.contains(
            PreferenceRules::modelProviderSelectionScript(TorvaneModelProvider::Cursor)));
        QCOMPARE(client->model->desktopPreferences(), before);
        QTest::qWait(100);
        QVERIFY(service->requests(preferencesPath).isEmpty());

        // The same provider again does nothing at all.
        const qsizetype scripts = client->page().scripts.size();
        // Choosing the current provider again must return early; the number of scripts run in the
        // page would otherwise grow.
        client->model->selectModelProvider(TorvaneModelProvider::Cursor);
        QCOMPARE(client->page().scripts.size(), scripts);
    }

    void selectModelProviderSignedIn()
    {
        startSignedIn();
        client->model->selectModelProvider(TorvaneModelProvider::Anthropic);
        // Signed in, the choice also becomes part of the account preferences, and at once, before
        // the request is answered. This is the difference from the signed-out case above.
        QCOMPARE(client->model->desktopPreferences().modelProvider, QStringLiteral("anthropic"));
        QVERIFY(QTest::qWaitFor([&] { return service->requests(preferencesPath).size() == 1; }, 5000));
        const QJsonObject sent
            = bodyOf(service->requests(preferencesPath).first()).value(QStringLiteral("preferences")).toObject();
        QCOMPARE(sent.value(QStringLiteral("modelProvider")).toString(), QStringLiteral("anthropic"));
        QCOMPARE(client->settings->modelProvider(), QStringLiteral("anthropic"));

        // The next change of any other preference carries the chosen provider on, and leaves
        // the menu's choice alone.
        client->model->updateDesktopPreferences(
            [](DesktopAccountPreferences &p) { p.showInspector = !p.showInspector; });
        // Waiting for the second request matters because at(1) below needs it to exist. It was
        // caused by the inspector switch, yet must still say "anthropic", or the save would set
        // the account's provider back.
        QVERIFY(QTest::qWaitFor([&] { return service->requests(preferencesPath).size() == 2; }, 5000));
        const QJsonObject next
            = bodyOf(service->requests(preferencesPath).at(1)).value(QStringLiteral("preferences")).toObject();
        QCOMPARE(next.value(QStringLiteral("modelProvider")).toString(), QStringLiteral("anthropic"));
        QCOMPARE(client->model->selectedModelProvider(), TorvaneModelProvider(TorvaneModelProvider::Anthropic));
        QCOMPARE(client->settings->modelProvider(), QStringLiteral("anthropic"));
    }

    // ---- Agent instructions

    void agentInstructionsSaved()
    {
        startSignedIn();
        QCOMPARE(client->model->agentInstructionProfiles().size(), 3);
        // Empty until the callback has run, which lets the wait tell "no answer yet" from either
        // kind of answer.
        std::optional<std::variant<AgentInstructionProfile, DesktopAPIRequestError>> result;
        // The input has a blank line, a padded one and an empty one. Blank entries are dropped and
        // the rest trimmed, so one instruction remains: "Write tests first."
        client->model->updateAgentInstructions(
            QStringLiteral("developer"), {QStringLiteral(" "), QStringLiteral("  Write tests first. "), QString()},
            [&](const auto &r) { result = r; });
        QVERIFY(QTest::qWaitFor([&] { return result.has_value(); }, 5000));
        QVERIFY(std::holds_alternative<AgentInstructionProfile>(*result));
        QCOMPARE(std::get<AgentInstructionProfile>(*result).instructions,
                 QStringList{QStringLiteral("Write tests first.")});
        const QJsonArray sent
            = bodyOf(service->requests(preferencesPath).first()).value(QStringLiteral("agentInstructions")).toArray();
        // The request carries all three profiles, not just the edited one. The first still has its
        // two instructions, which shows that saving one profile does not wipe the others; the
        // edited one is at index 1.
        QCOMPARE(sent.size(), 3);
        QCOMPARE(sent.at(0).toObject().value(QStringLiteral("instructions")).toArray().size(), 2);
        QCOMPARE(client->model->agentInstructionProfiles().at(1).instructions,
                 QStringList{QStringLiteral("Write tests first.")});
        QVERIFY(client->model->accountActionError().isEmpty());
    }

    void agentInstructionRefusals()
    {
        startSignedOut();
        QString error;
        // The refusals are made within the call: error is compared right after it, with no wait.
        // std::get throws if the result is a profile, so an unexpected success cannot pass
        // unnoticed.
        client->model->updateAgentInstructions(QStringLiteral("main"), {QStringLiteral("x")}, [&](const auto &r) {
            error = std::get<DesktopAPIRequestError>(r).description();
        });
        QCOMPARE(error, QStringLiteral("Sign in to save agent instructions."));
        // The second half needs a signed-in client. The signed-out one is destroyed first, so that
        // its destructor does not unset the shared settings of its successor.
        client.reset();
        startSignedIn();
        client->model->updateAgentInstructions(QStringLiteral("main"), {QStringLiteral("  ")}, [&](const auto &r) {
            error = std::get<DesktopAPIRequestError>(r).description();
        });
        QCOMPARE(error, QStringLiteral("Add at least one instruction before saving."));
        // The instruction itself is fine here, so the unknown profile id is what gets refused,
        // with the general message for an invalid response.
        client->model->updateAgentInstructions(QStringLiteral("nobody"), {QStringLiteral("x")}, [&](const auto &r) {
            error = std::get<DesktopAPIRequestError>(r).description();
        });
        QCOMPARE(error, QStringLiteral("Kov AI received an invalid response from the messaging service."));
        // Refusals are handed to the callback alone; the error shown for account actions, which a
        // failed sync sets, must stay empty.
        QVERIFY(client->model->accountActionError().isEmpty());
    }
};

// The test class is declared in this source file and has Q_OBJECT, so its moc output is included
// below, after the class is complete.
KOV_TEST_MAIN(TestAccountActions)
#include "tst_accountactions.moc"
