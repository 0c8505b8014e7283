// The live view: the coordinator's loads and navigation answers over a recording view, the
// request rules of its profile, and the real engine offscreen against the stand-in's runner
// control page, which tries every forbidden thing.

#include "browsing/monitorliveview.h"
#include "foundation/torvanesettings.h"
#include "host/cookiemirror.h"
#include "host/desktopbrowsermodel.h"
#include "standinservice.h"
#include "support/fakeplatform.h"
#include "support/fakewebview.h"
#include "support/standinclient.h"
#include "support/testmain.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Runner pages are accepted by the origin of this base, so runnerA shares its scheme, host and
// port. Provider pages are accepted by domain, so both provider addresses are https on a subdomain
// of it. The tables below vary one of these parts at a time.
const QUrl base(QStringLiteral("http://127.0.0.1:8787/agent.html"));
const QUrl runnerA(QStringLiteral("http://127.0.0.1:8787/v1/sessions/123e4567-e89b-12d3-a456-426614174000/control"));
const QString domain = QStringLiteral("viewer.test");
const QUrl providerA(QStringLiteral("https://live.viewer.test/a"));
const QUrl providerB(QStringLiteral("https://live.viewer.test/b"));
const QString sessionID = QStringLiteral("0f0e0d0c-0b0a-4908-8706-050403020100");

} // namespace

// Tests the live view in three layers. The first tests give addresses to a LiveViewCoordinator and
// read from a recording fake which loads it started and which navigations it allowed.
// requestRules() calls the interceptor's static decision alone. The last two run the QML view with
// the real engine and judge it from outside: by the requests the service received, the report the
// page sends back and the Cookie header of each load. Those two set a process-wide service address
// and shared settings, which they reset at their end.
class TestMonitorLiveView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loadsOnlyWhenTheAddressChanges()
    {
        FakeWebView view(false);
        // No runner base is given, so provider addresses are the ones this coordinator can accept.
        LiveViewCoordinator coordinator(&view, std::nullopt, domain);
        coordinator.update(providerA, std::nullopt);
        coordinator.update(providerA, std::nullopt);
        // Two updates with one address make one load, as a redraw of the card repeats the update
        // without any change.
        QCOMPARE(view.loads, QList<QUrl>{providerA});
        // Each load is given 30 seconds and goes around the cache, so a live page is fetched anew.
        QCOMPARE(view.loadOptions.first().timeout, std::optional<std::chrono::milliseconds>(30s));
        QVERIFY(view.loadOptions.first().bypassCache);
        // The page went elsewhere by itself: the same address still does not reload.
        view.currentUrl = providerB;
        // The coordinator compares with the address it last loaded, not with where the view is
        // now. Otherwise a page that moved on by itself would be pulled back at the next redraw.
        coordinator.update(providerA, std::nullopt);
        QCOMPARE(view.loads.size(), 1);

        // A refused address leaves the page as it was.
        coordinator.update(QUrl(QStringLiteral("https://elsewhere.test/")), std::nullopt);
        // This host lies outside the provider domain and there is no runner base, so neither rule
        // accepts it. The update is dropped and the view is not blanked.
        QCOMPARE(view.loads.size(), 1);
        QCOMPARE(coordinator.loadedURL(), std::optional<QUrl>(providerA));

        // None blanks once; A again loads again.
        coordinator.update(std::nullopt, std::nullopt);
        coordinator.update(std::nullopt, std::nullopt);
        // Blanking is an ordinary load of the blank address and not a load of empty HTML. Empty
        // HTML would arrive as a data address, which the navigation rules refuse.
        QCOMPARE(view.loads, (QList<QUrl>{providerA, QUrl(QStringLiteral("about:blank"))}));
        QVERIFY(view.htmlLoads.isEmpty());
        coordinator.update(providerA, std::nullopt);
        // Blanking also forgets the loaded address, so the same one counts as new: provider page,
        // blank, provider page makes three loads.
        QCOMPARE(view.loads.size(), 3);
    }

    void runnerPagesNeedTheirBase()
    {
        FakeWebView view(false);
        LiveViewCoordinator coordinator(&view, std::nullopt, domain);
        // Without a base there is no origin to compare a runner page with, so it is refused
        // although its path is well formed.
        coordinator.update(runnerA, std::nullopt);
        QVERIFY(view.loads.isEmpty());
        coordinator.update(runnerA, base);
        QCOMPARE(view.loads, QList<QUrl>{runnerA});
        // The fake passes the navigation to the coordinator and returns its answer.
        QVERIFY(view.navigate(runnerA));
        // A new base makes the old origin's pages unacceptable.
        coordinator.update(runnerA, QUrl(QStringLiteral("https://app.example.test/")));
        // The base is replaced even though the address given with it is no longer acceptable.
        // Later navigations are judged by the new base.
        QVERIFY(!view.navigate(runnerA));
    }

    void navigation_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("mainFrame");
        QTest::addColumn<bool>("newWindow");
        QTest::addColumn<bool>("allowed");
        // The blank page is matched exactly: the two rows after it differ by a fragment or a query
        // and are refused.
        QTest::newRow("blank") << "about:blank" << true << false << true;
        QTest::newRow("blank with fragment") << "about:blank#x" << true << false << false;
        QTest::newRow("blank with query") << "about:blank?x" << true << false << false;
        QTest::newRow("srcdoc") << "about:srcdoc" << false << false << false;
        // This is the form in which the engine reports HTML set from a string, and the reason the
        // coordinator blanks by address.
        QTest::newRow("empty html arrives as data") << "data:text/html;charset=UTF-8," << true << false << false;
        QTest::newRow("provider page") << providerA.toString() << true << false << true;
        // Provider pages may be shown in a frame as well as on top.
        QTest::newRow("provider frame") << providerB.toString() << false << false << true;
        QTest::newRow("runner page") << runnerA.toString() << true << false << true;
        QTest::newRow("other page") << "https://example.com/" << true << false << false;
        // The same address as in the "provider page" row, so the refusal can come only from the
        // new window.
        QTest::newRow("new window to an allowed page") << providerA.toString() << true << true << false;
    }
    void navigation()
    {
        QFETCH(QString, url);
        QFETCH(bool, mainFrame);
        QFETCH(bool, newWindow);
        QFETCH(bool, allowed);
        FakeWebView view(false);
        // Base and domain are both set, so the runner rows and the provider rows can be answered
        // by the same coordinator.
        LiveViewCoordinator coordinator(&view, base, domain);
        // A new window has no target frame yet, which is passed as an empty optional. In such rows
        // the mainFrame column has no effect.
        QCOMPARE(view.navigate(QUrl(url), newWindow ? std::nullopt : std::optional<bool>(mainFrame)), allowed);
    }

    void requestRules_data()
    {
        using Kind = LiveViewRequestInterceptor::Kind;
        // The kind travels through the table as an int and is cast back in requestRules().
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("runner script") << int(Kind::subresource) << "http://127.0.0.1:8787/app.js" << runnerA.toString()
                                       << true;
        // A socket counts as the same origin when host and port agree: ws is matched with the http
        // of the base.
        QTest::newRow("runner socket") << int(Kind::subresource) << "ws://127.0.0.1:8787/socket" << runnerA.toString()
                                       << true;
        // Host and scheme are right here and the port alone differs, 9 instead of 8787.
        QTest::newRow("another port") << int(Kind::subresource) << "http://127.0.0.1:9/app.js" << runnerA.toString()
                                      << false;
        // Hosts are compared by name. That this one usually leads to the same machine does not
        // count.
        QTest::newRow("another host") << int(Kind::subresource) << "http://localhost:8787/app.js" << runnerA.toString()
                                      << false;
        QTest::newRow("provider socket") << int(Kind::subresource) << "wss://connect.viewer.test/x"
                                         << providerA.toString() << true;
        // The host is on the provider's domain, but the provider rule asks for an encrypted
        // scheme.
        QTest::newRow("provider over http")
            << int(Kind::subresource) << "http://cdn.viewer.test/x" << providerA.toString() << false;
        // A plain "ends with" test would accept this host. The domain has to match whole or follow
        // a dot.
        QTest::newRow("glued domain") << int(Kind::subresource) << "https://evilviewer.test/x" << providerA.toString()
                                      << false;
        // The same script as in the first row. The empty page column becomes an empty optional,
        // and without a page no subresource is let through.
        QTest::newRow("no page yet") << int(Kind::subresource) << "http://127.0.0.1:8787/app.js"
                                     << "" << false;
        QTest::newRow("frame of another origin")
            << int(Kind::frame) << "http://localhost:8787/pages/alpha" << runnerA.toString() << false;
        // A provider frame is accepted inside a runner page too, so the rule looks at the frame's
        // address and not at the page around it.
        QTest::newRow("provider frame") << int(Kind::frame) << providerB.toString() << runnerA.toString() << true;
        // Sharing the runner's origin is enough for a script but not for a page: the path is not
        // that of a session's control page.
        QTest::newRow("download as a page")
            << int(Kind::page) << "http://127.0.0.1:8787/__standin/download" << runnerA.toString() << false;
    }
    void requestRules()
    {
        QFETCH(int, kind);
        QFETCH(QString, url);
        QFETCH(QString, page);
        QFETCH(bool, allowed);
        QCOMPARE(LiveViewRequestInterceptor::allows(LiveViewRequestInterceptor::Kind(kind), QUrl(url),
                                                    page.isEmpty() ? std::nullopt : std::optional<QUrl>(QUrl(page)),
                                                    base, domain),
                 allowed);
    }

    // The real engine against the runner control page: one load across redraws and again
    // after A, none, A; "no-store" and the session cookie on the page load; nothing
    // forbidden gets through; a click on the card's copy reaches nothing.
    void runnerPageInTheRealEngine()
    {
        Standin::Service service;
        QVERIFY(service.listen());
        qputenv("TORVANE_API_BASE_URL", service.baseUrl().toString().toUtf8());
        service.addAccount(QStringLiteral("ada@example.com"), QStringLiteral("pw"), QStringLiteral("Ada"));
        QTemporaryDir folder;
        // Declared before the model that gets a pointer to it, so it is destroyed after the model.
        // The QML engine comes later still and goes first.
        SessionCookieMirror mirror(folder.path());
        const QString token = service.startSession(QStringLiteral("ada@example.com"));
        const QNetworkCookie cookie = TestSupport::sessionCookie(token, service.baseUrl().host());
        mirror.storeCookies({cookie});
        QObject owner;
        FakeWebViewFactory views;
        FakeDesktopLauncher launcher;
        FakeMicrophoneAuthorization microphone;
        DesktopBrowserModel model(DesktopBrowserModel::Collaborators{TestSupport::freshSharedSettings(&owner), &views,
                                                                     &launcher, &microphone});
        model.setSessionCookieMirror(&mirror);

        QQmlApplicationEngine engine;
        // runJavaScript() answers through a callback, so evaluate() stores the value in result for
        // the test to poll. Setting result to undefined first keeps an earlier answer from being
        // taken for the new one.
        engine.loadData(R"(
            import QtQuick
            import Kov
            import Kov.Browsing
            Window {
                id: window
                width: 640; height: 400; visible: true
                property var result: undefined
                function evaluate(script) {
                    window.result = undefined
                    live.engineView.runJavaScript(script, function(value) { window.result = value })
                }
                BrowserbaseLiveView { id: live; objectName: "live"; anchors.fill: parent }
            })");
        QCOMPARE(engine.rootObjects().size(), 1);
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *live = window->findChild<QQuickItem *>(QStringLiteral("live"));
        QVERIFY(live);
        auto *controller = live->findChild<LiveViewController *>(QStringLiteral("liveView.controller"));
        QVERIFY(controller);

        const QString path = QStringLiteral("/v1/sessions/") + sessionID + QStringLiteral("/control");
        const QUrl page = service.baseUrl().resolved(QUrl(path));
        live->setProperty("browser", QVariant::fromValue(&model));
        // The base is set before the address, because a runner page without its base is refused.
        live->setProperty("browserRunnerBase", service.baseUrl());
        live->setProperty("url", page);
        // The page sends its report after its attempts. Once the report is here, the requests that
        // should not have been made can be looked for.
        QVERIFY(QTest::qWaitFor([&] { return !service.fixtureReports().isEmpty(); }, 20000));

        const auto loads = service.requests(path);
        // One request exactly, so setting up the view did not load the page twice.
        QCOMPARE(loads.size(), 1);
        QCOMPARE(loads.first().header("Cache-Control"), QByteArray("no-store"));
        QVERIFY(loads.first().header("Cookie").contains(token.toUtf8()));
        const QJsonObject report = service.fixtureReports().first().value(QStringLiteral("payload")).toObject();
        // This is the page's view of its attempt; the empty request list for the pixel further
        // down confirms it from the service's side.
        QCOMPARE(report.value(QStringLiteral("pixel")).toString(), QStringLiteral("blocked"));
        // Only the start of the text is compared, so whatever follows the refusal may vary.
        QVERIFY(report.value(QStringLiteral("microphone")).toString().startsWith(QLatin1String("denied")));
        QVERIFY(service.requests(QStringLiteral("/pages/alpha")).isEmpty());
        QVERIFY(service.requests(QStringLiteral("/pages/beta")).isEmpty());
        QVERIFY(service.requests(QStringLiteral("/__standin/pixel.png")).isEmpty());
        QVERIFY(service.requests(QStringLiteral("/__standin/download")).isEmpty());

        // Redraws with the same address load nothing; A, none, A loads again. Without an
        // address the engine really shows the blank page (the policy lets only that one in).
        auto *engineView = live->findChild<QQuickItem *>(QStringLiteral("liveView.engine"));
        QVERIFY(engineView);
        live->setProperty("url", page);
        // Read straight after the property was set: loadCount() counts loads as they are started,
        // so a needless one would already show.
        QCOMPARE(controller->loadCount(), 1);
        // An empty address stands for "no page" and makes the view go blank.
        live->setProperty("url", QUrl());
        // Both conditions are needed: the address may already read blank while the load is still
        // running.
        QVERIFY(QTest::qWaitFor(
            [&] {
                return engineView->property("url").toUrl() == QUrl(QStringLiteral("about:blank"))
                    && !engineView->property("loading").toBool();
            },
            20000));
        live->setProperty("url", page);
        // The blank page is not counted. The count goes from 1 to 2 over two address changes.
        QCOMPARE(controller->loadCount(), 2);
        // The count above says that a load was started. This says that it reached the service and
        // was not answered from a cache.
        QVERIFY(QTest::qWaitFor([&] { return service.requests(path).size() == 2; }, 20000));
        // The second report also shows that the page has run its script, so the button looked for
        // below is there.
        QVERIFY(QTest::qWaitFor([&] { return service.fixtureReports().size() == 2; }, 20000));

        // A click on the picture's button reaches nothing; the same click on an interactive
        // view presses it.
        const auto evaluate = [&](const QString &script) {
            // An untyped parameter of a QML function is a QVariant, so the script has to be passed
            // as one.
            QMetaObject::invokeMethod(window, "evaluate", Q_ARG(QVariant, script));
            // An answer that never comes stays invalid, which the checks after it report.
            if (!QTest::qWaitFor([&] { return window->property("result").isValid(); }, 10000))
                return QVariant();
            return window->property("result");
        };
        // The rectangle is turned into JSON inside the page, so a plain string crosses over to
        // C++.
        const QJsonObject box
            = QJsonDocument::fromJson(
                  evaluate(QStringLiteral("JSON.stringify(document.getElementById('press').getBoundingClientRect())"))
                      .toString()
                      .toUtf8())
                  .object();
        // If there was no answer the object is empty and the width reads 0, which stops the test
        // before it clicks at a meaningless point.
        QVERIFY(box.value(QStringLiteral("width")).toDouble() > 0);
        // The view fills the window from its top left corner, so page coordinates serve as window
        // coordinates. With x 20 and width 100 the click lands at x 70.
        const QPoint centre(
            int(box.value(QStringLiteral("x")).toDouble() + box.value(QStringLiteral("width")).toDouble() / 2),
            int(box.value(QStringLiteral("y")).toDouble() + box.value(QStringLiteral("height")).toDouble() / 2));
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre);
        // There is no event to wait for when nothing should happen, so the click gets a fixed time
        // to show an effect.
        QTest::qWait(300);
        // The "|| 0" matters: for a button that was not pressed the bare variable is undefined,
        // which reads as an invalid result and would look like no answer.
        QCOMPARE(evaluate(QStringLiteral("window.kovPressed || 0")).toInt(), 0);
        live->setProperty("interactive", true);
        QVERIFY(QTest::qWaitFor(
            [&] {
                // The click is repeated on each try, as the view may need a moment before it takes
                // input. More than one press is fine, hence the check for greater than 0.
                QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre);
                return evaluate(QStringLiteral("window.kovPressed || 0")).toInt() > 0;
            },
            10000));
        qunsetenv("TORVANE_API_BASE_URL");
        TorvaneSettings::setShared(nullptr);
    }

    // One runner view lives while the session cookie rotates, and while the account goes:
    // each later load of the page carries the session the account has now, or none.
    void runnerViewFollowsTheSessionCookie()
    {
        Standin::Service service;
        QVERIFY(service.listen());
        qputenv("TORVANE_API_BASE_URL", service.baseUrl().toString().toUtf8());
        service.addAccount(QStringLiteral("ada@example.com"), QStringLiteral("pw"), QStringLiteral("Ada"));
        QTemporaryDir folder;
        SessionCookieMirror mirror(folder.path());
        // Each cookie made here has the same name and host and differs in its token, as when a
        // service renews a session.
        const auto session
            = [&](const QString &token) { return TestSupport::sessionCookie(token, service.baseUrl().host()); };
        const QString first = service.startSession(QStringLiteral("ada@example.com"));
        mirror.storeCookies({session(first)});
        QObject owner;
        FakeWebViewFactory views;
        FakeDesktopLauncher launcher;
        FakeMicrophoneAuthorization microphone;
        DesktopBrowserModel model(DesktopBrowserModel::Collaborators{TestSupport::freshSharedSettings(&owner), &views,
                                                                     &launcher, &microphone});
        model.setSessionCookieMirror(&mirror);

        QQmlApplicationEngine engine;
        engine.loadData(R"(
            import QtQuick
            import Kov
            import Kov.Browsing
            Window {
                width: 640; height: 400; visible: true
                BrowserbaseLiveView { objectName: "live"; anchors.fill: parent }
            })");
        QCOMPARE(engine.rootObjects().size(), 1);
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *live = window->findChild<QQuickItem *>(QStringLiteral("live"));
        QVERIFY(live);
        auto *engineView = live->findChild<QQuickItem *>(QStringLiteral("liveView.engine"));
        QVERIFY(engineView);
        const QString path = QStringLiteral("/v1/sessions/") + sessionID + QStringLiteral("/control");
        const QUrl page = service.baseUrl().resolved(QUrl(path));
        live->setProperty("browser", QVariant::fromValue(&model));
        live->setProperty("browserRunnerBase", service.baseUrl());
        // The number of page loads asked for so far. It has to keep step with the requests the
        // service has counted, since loadAgain() waits for the two to be equal.
        int loads = 0;
        // Goes through the blank page, because setting the same address again loads nothing. It
        // returns the Cookie header of the new load, or a short text that says which wait ran out.
        const auto loadAgain = [&] {
            live->setProperty("url", QUrl());
            if (!QTest::qWaitFor(
                    [&] {
                        return engineView->property("url").toUrl() == QUrl(QStringLiteral("about:blank"))
                            && !engineView->property("loading").toBool();
                    },
                    20000))
                return QByteArray("<no blank>");
            live->setProperty("url", page);
            ++loads;
            if (!QTest::qWaitFor([&] { return service.requests(path).size() == loads; }, 20000))
                return QByteArray("<no load>");
            // The request list holds earlier loads as well. The last entry is the one just made.
            return service.requests(path).last().header("Cookie");
        };
        // The first load is made without loadAgain(), as there is no earlier page to leave, so the
        // counter is set by hand.
        live->setProperty("url", page);
        loads = 1;
        QVERIFY(QTest::qWaitFor([&] { return service.requests(path).size() == 1; }, 20000));
        QVERIFY(service.requests(path).last().header("Cookie").contains(first.toUtf8()));

        // The service rotates the session cookie.
        const QString rotated = service.startSession(QStringLiteral("ada@example.com"));
        // The mirror alone is told of the new token. The view is neither rebuilt nor given a new
        // model, so the change has to reach it through what it already holds.
        mirror.storeCookies({session(rotated)});
        const QByteArray afterRotation = loadAgain();
        // Both halves are needed: the new token has to be sent, and the old one must not travel
        // along beside it. On failure the header received is printed.
        QVERIFY2(afterRotation.contains(rotated.toUtf8()) && !afterRotation.contains(first.toUtf8()),
                 afterRotation.constData());

        // Signed out: the view keeps no session of its own.
        mirror.deleteCookies([](const QNetworkCookie &c) { return c.name() == Standin::Service::SessionCookieName; });
        const QByteArray afterSignOut = loadAgain();
        // Looks for the cookie's name and not for a token, so a leftover of either session would
        // be noticed.
        QVERIFY2(!afterSignOut.contains(QByteArray(Standin::Service::SessionCookieName)), afterSignOut.constData());
        qunsetenv("TORVANE_API_BASE_URL");
        TorvaneSettings::setShared(nullptr);
    }
};

KOV_TEST_MAIN(TestMonitorLiveView)
#include "tst_monitorliveview.moc"
