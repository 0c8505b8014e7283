// The stored-pack purge: its ending rules on a fake page, and in the real web engine the
// removal of the pack conversations a page kept, when the account signs out.

#include "foundation/torvanesettings.h"
#include "host/cookiemirror.h"
#include "host/desktopbrowsermodel.h"
#include "host/webprofile.h"
#include "packs/packworkspacedriver.h"
#include "packs/storedpackcachepurger.h"
#include "standinservice.h"
#include "support/fakeplatform.h"
#include "support/fakewebview.h"
#include "support/realengine.h"
#include "support/standinclient.h"
#include "support/testmain.h"

#include <QNetworkCookie>
#include <QPointer>
#include <QQmlEngine>
#include <QTemporaryDir>

namespace {

// Passes a marker text that equals none of the results expected below, so a missing answer can't
// be mistaken for an empty string.
QString evaluate(WebViewHandle *view, const QString &script)
{
    return TestSupport::evaluate(view, script, 10000, QStringLiteral("<no answer>"));
}

} // namespace

// Qt Test runs every private slot as a test and feeds endingRules from endingRules_data, so a new
// ending takes one more row. The tests share no members; each builds its own objects.
class TestPackPurge : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The ending column both selects the branch in endingRules and, for "purged" and "failed", is
    // the very text the page answers. Only "purged" may report true.
    void endingRules_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<bool>("purged");
        QTest::newRow("page answered purged") << "purged" << true;
        QTest::newRow("page answered failed") << "failed" << false;
        QTest::newRow("script error") << "error" << false;
        QTest::newRow("load failed") << "fail" << false;
    }

    void endingRules()
    {
        QFETCH(QString, ending);
        QFETCH(bool, purged);
        // The view is created with the owner that the purger hands in, so this test doesn't delete
        // it. QPointer turns null if the view is destroyed.
        QPointer<FakeWebView> view;
        StoredPackCachePurger purger([&view](QObject *owner) {
            view = new FakeWebView(false, owner);
            return view.data();
        });
        // A list instead of a single flag: no callback leaves it empty, and a repeated one adds a
        // second entry.
        QList<bool> outcomes;
        const QUrl base(QStringLiteral("https://workspace.example/agent.html"));
        purger.purge(base, [&outcomes](bool value) { outcomes.append(value); });
        QVERIFY(view);
        QCOMPARE(view->htmlLoads.size(), 1);
        // Local storage belongs to an origin, so the purge document must load under the workspace
        // address to reach that origin's keys.
        QCOMPARE(view->htmlLoads.first().second, base);
        QVERIFY(view->htmlLoads.first().first.startsWith(
            QStringLiteral("<!DOCTYPE html><meta charset=\"utf-8\"><script>")));
        // Only the purge document itself loads.
        QVERIFY(view->navigate(QUrl(QStringLiteral("data:text/html,x"))));
        QVERIFY(!view->navigate(QUrl(QStringLiteral("https://elsewhere.example/"))));

        if (ending == QLatin1String("fail")) {
            // The load fails before any script is answered, so the failure itself has to produce
            // the outcome.
            view->failLoad(WebLoadError{});
        } else {
            view->finishLoad(base);
            QCOMPARE(view->scripts, QStringList{StoredPackCachePurger::purgeScript()});
            // An invalid QVariant plays the script error; the other rows hand their ending back as
            // text.
            view->answerScripts(ending == QLatin1String("error") ? QVariant() : QVariant(ending));
        }
        purger.finish(true); // a second ending changes nothing
        // In the "failed" row the list must still be [false]; a second report would make it
        // [false, true].
        QCOMPARE(outcomes, QList<bool>{purged});
    }

    // Keys a page wrote under the workspace origin are gone after sign-out; other keys stay.
    void signOutRemovesStoredPackConversations()
    {
        Standin::Service service;
        QVERIFY(service.listen());
        // Set before the settings and the model are created, so both start with the local
        // service's address in the environment.
        qputenv("TORVANE_LOCAL_QA", "1");
        qputenv("TORVANE_API_BASE_URL", service.baseUrl().toString().toUtf8());
        QObject owner;
        TestSupport::freshSharedSettings(&owner);
        TestSupport::RealWebEngine web;
        FakeDesktopLauncher launcher;
        FakeMicrophoneAuthorization microphone;
        SessionCookieMirror mirror(web.storage.filePath(QStringLiteral("mirror")));
        Standin::Account &account
            = service.addAccount(QStringLiteral("ada@example.com"), QStringLiteral("pw"), QStringLiteral("Ada"));
        const QNetworkCookie cookie
            = TestSupport::sessionCookie(service.startSession(account.email), service.baseUrl().host());
        // The session is in the mirror before the model receives it, so the model can become
        // authenticated without a login step here.
        mirror.storeCookies({cookie});
        {
            // The inner block destroys the model while the engine, launcher and mirror it points
            // to still exist, and before the environment is cleared.
            DesktopBrowserModel model({TorvaneSettings::shared(), &web.views, &launcher, &microphone});
            model.setSessionCookieMirror(&mirror);
            // The starter gets the profile of the same engine that supplies the model's views,
            // because the purge has to reach the storage the page wrote to.
            model.packWorkspaceDriver()->setPurgeStarter(StoredPackCachePurger::starter(&web.profile));
            QTRY_VERIFY_WITH_TIMEOUT(model.workspaceSessionState().isAuthenticated(), 20000);

            WebViewHandle *main = model.webView();
            model.loadDesktopChat();
            // Keys written before the workspace page is in place would land under another origin.
            // The trailing slash goes because location.origin has none.
            QTRY_COMPARE_WITH_TIMEOUT(
                evaluate(main, QStringLiteral("document.readyState + ' ' + location.origin")),
                QStringLiteral("complete ") + service.baseUrl().toString(QUrl::StripTrailingSlash), 20000);
            // Four keys must go, including one of bob's, who isn't signed in. "torvane.packs"
            // resembles the pack keys but lacks the dot after "pack", so it must stay.
            QCOMPARE(
                evaluate(main,
                         QStringLiteral(
                             "(function() { localStorage.setItem('torvane.pack.thread.ada.business-commerce', 't1');"
                             "localStorage.setItem('torvane.pack.conversation.ada.business-commerce.t1', '{}');"
                             "localStorage.setItem('torvane.pack.conversation.bob.business-saas.t9', '{}');"
                             "localStorage.setItem('torvane.direct.conversation.ada.t2', '{}');"
                             "localStorage.setItem('torvane.desktop.theme', 'washi');"
                             "localStorage.setItem('torvane.packs', 'kept');"
                             "return 'written'; })()")),
                QStringLiteral("written"));
            // The expected rest is read from the page, so keys the page wrote itself count too.
            // Sorting makes the later comparison independent of storage order.
            const QString keysKept
                = evaluate(main,
                           QStringLiteral("Object.keys(localStorage).filter(function(k) {"
                                          " return k.indexOf('torvane.pack.thread.') !== 0"
                                          " && k.indexOf('torvane.pack.conversation.') !== 0"
                                          " && k.indexOf('torvane.direct.conversation.') !== 0; }).sort().join(',')"));
            QVERIFY(keysKept.contains(QStringLiteral("torvane.desktop.theme,torvane.packs")));

            model.signOutWorkspace();
            QTRY_VERIFY_WITH_TIMEOUT(model.workspaceSessionState().kind() == WorkspaceSessionState::SignedOut, 20000);
            // The purge outlasts the change to signed out: the driver still holds a purger here
            // and drops it later.
            QVERIFY(model.packWorkspaceDriver()->purger());
            QTRY_VERIFY_WITH_TIMEOUT(!model.packWorkspaceDriver()->purger(), 20000);
            QVERIFY(!model.packWorkspaceDriver()->isPurgeArmed());
            // One comparison proves both halves: the four keys are gone and nothing else was
            // removed.
            QTRY_COMPARE_WITH_TIMEOUT(evaluate(main, QStringLiteral("Object.keys(localStorage).sort().join(',')")),
                                      keysKept, 10000);
        }
        qunsetenv("TORVANE_LOCAL_QA");
        qunsetenv("TORVANE_API_BASE_URL");
    }
};

KOV_TEST_MAIN(TestPackPurge)
#include "tst_packpurge.moc"
