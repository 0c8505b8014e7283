// Google sign-in end to end as on a desktop: the browser's callback starts a second client
// process, which hands the URL to the running one; the running one finishes the sign-in.

#include "account/fixedrandom.h"
#include "foundation/torvanesettings.h"
#include "host/cookiemirror.h"
#include "host/desktopbrowsermodel.h"
#include "shell/singleinstance.h"
#include "standinservice.h"
#include "support/fakeplatform.h"
#include "support/fakewebview.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

class TestGoogleCallbackLaunch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void callbackThroughASecondProcess()
    {
        TestSupport::prepareEnvironment();
        Standin::Service service;
        QVERIFY(service.listen());
        qputenv("TORVANE_API_BASE_URL", service.baseUrl().toString().toUtf8());
        QJsonObject providers = service.authProviders();
        providers.insert(QStringLiteral("googleConfigured"), true);
        service.setAuthProviders(providers);
        Standin::Account &ada = service.addAccount(QStringLiteral("ada@example.com"), QStringLiteral("unused password"),
                                                   QStringLiteral("Ada"));
        // The code is registered with a constant challenge. That is why the model below gets a
        // fixed random source: a verifier drawn afresh would lead to a different challenge on each
        // run.
        service.addGoogleCode(QStringLiteral("from-the-browser"), ada.email, rfcChallenge);

        QObject owner;
        TorvaneSettings *settings = TestSupport::freshSharedSettings(&owner);
        QTemporaryDir cookies;
        SessionCookieMirror mirror(cookies.path());
        FakeWebViewFactory views;
        FakeDesktopLauncher browser;
        FakeMicrophoneAuthorization microphone;
        FixedRandom random;
        DesktopBrowserModel model({settings, &views, &browser, &microphone});
        model.setSessionCookieMirror(&mirror);
        model.setSecureRandomSource(&random);
        // Lets the model's first session check settle before the sign-in starts. Both conditions
        // are needed, as the state alone does not show whether a refresh is still under way.
        QVERIFY(QTest::qWaitFor(
            [&] {
                return model.workspaceSessionState().kind() == WorkspaceSessionState::SignedOut
                    && !model.isWorkspaceSessionRefreshInFlight();
            },
            10000));
        QVERIFY(model.authProviders().googleConfigured);

        // The running client listens where a launch from the desktop file looks for it.
        QTemporaryDir runtime;
        // The XDG base directory specification wants the runtime directory open to its owner only,
        // which is mode 0700.
        QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Keeps the file name of the default server and moves it into the temporary directory. The
        // second process gets the same directory through XDG_RUNTIME_DIR, so it meets this
        // instance and not a client already running on the desktop.
        const QString serverName
            = QDir(runtime.path()).filePath(QFileInfo(SingleInstance::defaultServerName()).fileName());
        SingleInstance instance(serverName);
        QVERIFY(instance.listen());
        QList<QUrl> received;
        connect(&instance, &SingleInstance::urlReceived, &model, [&](const QUrl &url) {
            received.append(url);
            model.handleAuthCallbackURL(url);
        });

        // Must come before the callback is launched: the code that comes back belongs to the
        // attempt begun here, which has to be pending when the URL arrives.
        model.continueWithGoogle(DesktopAuthIntent::SignIn);
        QCOMPARE(browser.opened.size(), 1);
        QVERIFY(model.isGoogleSignInPending());

        // The browser runs the desktop file's command line: the program and the callback URL,
        // here with options a hostile page might try to smuggle in.
        QProcess second;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        second.setProcessEnvironment(environment);
        const QString callback = QStringLiteral("com.torvane.desktop.auth://callback?code=from-the-browser");
        second.start(QStringLiteral(KOV_DESKTOP_BINARY),
                     {QStringLiteral("--remote-debugging-port=9222"), QStringLiteral("--webEngineArgs"), callback});
        QVERIFY(second.waitForStarted(10000));
        // The instance that takes the URL lives in this process and needs its event loop. qWaitFor
        // keeps that loop turning, whereas a blocking waitForFinished would leave the second
        // process without an answer.
        QVERIFY(QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, 30000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);

        QVERIFY(QTest::qWaitFor([&] { return model.workspaceSessionState().isAuthenticated(); }, 10000));
        QCOMPARE(model.workspaceSessionState().identity().id, ada.id);
        // The list must hold the callback and nothing else, so neither option was passed on as a
        // URL and the callback did not arrive twice.
        QCOMPARE(received, QList<QUrl>{QUrl(callback)});
        QCOMPARE(service.requests(QStringLiteral("/api/auth/native/exchange")).size(), 1);

        // The variable and the shared pointer are global to the process, while the service and the
        // owner of the settings are locals that end with this function.
        qunsetenv("TORVANE_API_BASE_URL");
        TorvaneSettings::setShared(nullptr);
    }
};

KOV_TEST_MAIN(TestGoogleCallbackLaunch)
#include "tst_googlecallbacklaunch.moc"
