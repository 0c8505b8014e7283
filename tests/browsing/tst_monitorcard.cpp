// The Desktop card offscreen over a real store and the stand-in: what it shows in each state,
// its buttons driven by the mouse, and polling that follows its visibility. Pictures of the
// card in checking, waiting, live and failed are written beside the test binary.

#include "browsing/monitorpanelmodel.h"
#include "browsing/monitorstore.h"
#include "foundation/sessionmodels.h"
#include "foundation/torvanesettings.h"
#include "host/cookiemirror.h"
#include "host/desktopbrowsermodel.h"
#include "monitorroutes.h"
#include "standinservice.h"
#include "support/fakeplatform.h"
#include "support/fakewebview.h"
#include "support/standinclient.h"
#include "support/testmain.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

// Runs the card in a real QML window against an in-process service, so a change made with
// setRuns() or script() reaches the card through the store's next poll. init() builds service,
// cookie mirror, signed-in model, store and window in that order for each test, and cleanup()
// takes them down from the window backwards. Tests find items by object name, click at scene
// coordinates and then wait, because polls, layout and window events arrive through the event
// loop. The last test drives a MonitorPanelModel directly, without a click on the card.
class TestMonitorCard : public QObject
{
    Q_OBJECT

    std::unique_ptr<Standin::Service> service;
    QObject owner;
    std::unique_ptr<QTemporaryDir> folder;
    // The model receives plain pointers to these three fakes. They are declared before it, so
    // member destruction removes them after the model.
    FakeWebViewFactory views;
    FakeDesktopLauncher launcher;
    FakeMicrophoneAuthorization microphone;
    std::unique_ptr<SessionCookieMirror> mirror;
    std::unique_ptr<DesktopBrowserModel> model;
    std::unique_ptr<DaytonaMonitorStore> store;
    std::unique_ptr<QQmlApplicationEngine> engine;
    // Borrowed from the engine, which owns its root objects. It is valid from the end of init()
    // until cleanup() resets the engine.
    QQuickWindow *window = nullptr;
    const QString email = QStringLiteral("ada@example.com");

    // Repeater delegates are found by the item tree, not the object tree.
    static QQuickItem *find(QQuickItem *root, const QString &name)
    {
        // The root counts as a candidate too. The search goes depth first and stops at the first
        // match, so when two items share a name the earlier one in the tree wins.
        if (root->objectName() == name)
            return root;
        for (QQuickItem *child : root->childItems()) {
            if (QQuickItem *found = find(child, name))
                return found;
        }
        return nullptr;
    }
    static void collect(QQuickItem *root, QList<QQuickItem *> &out)
    {
        // A parent is added before its children and siblings keep their child order. buttons()
        // inherits this order, and the tests compare its result with ordered lists.
        out.append(root);
        for (QQuickItem *child : root->childItems())
            collect(child, out);
    }
    // Searches from the window's content item on every call. Delegates and live views come and go,
    // so the waits below call this again instead of keeping a pointer, and a null result means the
    // item does not exist now.
    QQuickItem *item(const QString &name) const { return find(window->contentItem(), name); }
    // A missing item gives an empty string, so a wait can keep asking while the item is still to
    // be created.
    QString text(const QString &name) const { return item(name) ? item(name)->property("text").toString() : QString(); }
    QStringList buttons() const
    {
        QStringList keys;
        QList<QQuickItem *> all;
        collect(window->contentItem(), all);
        for (QQuickItem *candidate : all) {
            const QString name = candidate->objectName();
            // isVisible() also takes hidden parents into account, so a button in a hidden row is
            // left out. The prefix has 15 characters: "monitor.button.pause" yields "pause".
            if (name.startsWith(QLatin1String("monitor.button.")) && candidate->isVisible())
                keys << name.mid(15);
        }
        return keys;
    }
    // The pill holds its whole label and stays inside the card.
    bool pillFits() const
    {
        QQuickItem *pill = item(QStringLiteral("monitor.pill"));
        QQuickItem *label = item(QStringLiteral("monitor.pillLabel"));
        QQuickItem *card = item(QStringLiteral("card"));
        // All three boxes are mapped to scene coordinates, since pill, label and card each have
        // their own origin and could not be compared otherwise.
        const QRectF pillBox = pill->mapRectToScene(QRectF(0, 0, pill->width(), pill->height()));
        // The implicit width is what the text needs, not what the layout granted. A label that was
        // squeezed or elided therefore sticks out of the pill here and fails the check.
        const QRectF labelBox = label->mapRectToScene(QRectF(0, 0, label->implicitWidth(), label->height()));
        const QRectF cardBox = card->mapRectToScene(QRectF(0, 0, card->width(), card->height()));
        return cardBox.contains(pillBox) && pillBox.contains(labelBox);
    }
    // The named item shows whole inside the card's padding.
    bool insideCard(const QString &name) const
    {
        QQuickItem *shown = item(name);
        QQuickItem *card = item(QStringLiteral("card"));
        const QRectF box = shown->mapRectToScene(QRectF(0, 0, shown->implicitWidth(), shown->height()));
        // Shrinks the card by 8 pixels on each side. The card sits at x 20 with width 320, so it
        // spans 20 to 340 and the allowed range is 28 to 332.
        const QRectF cardBox = card->mapRectToScene(QRectF(0, 0, card->width(), card->height())).adjusted(8, 8, -8, -8);
        return shown->isVisible() && cardBox.contains(box);
    }
    void picture(const QString &name)
    {
        // QVERIFY leaves only this helper when saving fails: the failure is recorded, but the
        // calling test goes on with its next line.
        QVERIFY(window->grabWindow().save(
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("monitorcard-%1.png").arg(name))));
    }

private Q_SLOTS:
    void init()
    {
        TestSupport::prepareEnvironment();
        service = std::make_unique<Standin::Service>();
        QVERIFY(service->listen());
        // Set before the model and store are created, so that they start with this test's service.
        // The port belongs to this service instance, so the value has to be renewed for each test.
        qputenv("TORVANE_API_BASE_URL", service->baseUrl().toString().toUtf8());
        service->addAccount(email, QStringLiteral("pw"), QStringLiteral("Ada"));
        folder = std::make_unique<QTemporaryDir>();
        mirror = std::make_unique<SessionCookieMirror>(folder->path());
        // The cookie is made for the service's own host, the one requests to the service go to.
        const QNetworkCookie cookie
            = TestSupport::sessionCookie(service->startSession(email), service->baseUrl().host());
        // The mirror holds the session cookie before the model is told to refresh, so that the
        // refresh can find a signed-in account.
        mirror->storeCookies({cookie});
        model = std::make_unique<DesktopBrowserModel>(DesktopBrowserModel::Collaborators{
            TestSupport::freshSharedSettings(&owner), &views, &launcher, &microphone});
        model->setSessionCookieMirror(mirror.get());
        model->refreshWorkspaceSession();
        // The refresh is asynchronous. Both conditions matter: the tests need a signed-in account
        // and no check still running that could change the session state under them.
        QVERIFY(QTest::qWaitFor(
            [this] {
                return model->workspaceSessionState().isAuthenticated() && !model->isWorkspaceSessionRefreshInFlight();
            },
            10000));
        store = std::make_unique<DaytonaMonitorStore>();
        store->setBrowser(model.get());
        // Short enough that the default five-second waits in the tests span many polls.
        store->setPollInterval(20ms);

        engine = std::make_unique<QQmlApplicationEngine>();
        // Both are required properties of the Window below. They have to be handed over before
        // loading, because QML refuses to create an object whose required properties are not set.
        engine->setInitialProperties({{QStringLiteral("store"), QVariant::fromValue(store.get())},
                                      {QStringLiteral("model"), QVariant::fromValue(model.get())}});
        engine->loadData(R"(
            import QtQuick
            import Kov
            import Kov.Host
            import Kov.Browsing
            Window {
                required property DaytonaMonitorStore store
                required property DesktopBrowserModel model
                width: 360; height: 380; visible: true; color: "whitesmoke"
                DaytonaMonitorView { objectName: "card"; x: 20; y: 20; width: 320; monitor: store; browser: model }
            })");
        // A QML error does not throw: it leaves the list of root objects empty, and first() on an
        // empty list must not be reached.
        QCOMPARE(engine->rootObjects().size(), 1);
        window = qobject_cast<QQuickWindow *>(engine->rootObjects().first());
        QVERIFY(window);
        // Polling follows what is on screen, so a test may begin only once the window is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }

    void cleanup()
    {
        // The window goes first because its bindings use store and model. The store then goes
        // before the model it was given, and the model before its mirror. The service is last, so
        // it is still there while its clients are destroyed.
        engine.reset();
        window = nullptr;
        store.reset();
        model.reset();
        mirror.reset();
        TorvaneSettings::setShared(nullptr);
        qunsetenv("TORVANE_API_BASE_URL");
        service.reset();
    }

    void statesAndPictures()
    {
        // Shown: the card polls; no runs yet.
        QVERIFY(store->isPolling());
        // The service has no runs for this account yet, so a successful poll ends in Waiting.
        QVERIFY(QTest::qWaitFor([this] { return store->connectionState() == DaytonaMonitorStore::Waiting; }));
        QVERIFY(
            QTest::qWaitFor([this] { return text(QStringLiteral("monitor.pillLabel")) == QLatin1String("READY"); }));
        // Compared without a wait, since the message belongs to the same state as the pill text
        // that was just seen.
        QCOMPARE(text(QStringLiteral("monitor.message")),
                 QStringLiteral("Start a cloud-agent run and its live browser will appear here."));
        QCOMPARE(buttons(), (QStringList{QStringLiteral("refresh"), QStringLiteral("runDemo")}));
        picture(QStringLiteral("waiting"));

        // Screenshots of a run: live, with pause and control.
        const QString longPage
            = QStringLiteral("Drive \u2014 every shared document of the planning team, this quarter");
        // The objective is padded with spaces and a line break on purpose, and the page title is
        // too long for a card 320 wide. The checks below look at how the card treats both.
        service->monitor().setRuns(
            email,
            QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("screens")},
                                   {QStringLiteral("input"),
                                    QJsonObject{{QStringLiteral("objective"), QStringLiteral("  Tidy the drive\n")}}},
                                   {QStringLiteral("liveSession"),
                                    QJsonObject{{QStringLiteral("provider"), QStringLiteral("daytona")},
                                                {QStringLiteral("pageTitle"), longPage}}}}});
        // Nothing tells the card about the new run. The next poll has to bring it in.
        QVERIFY(QTest::qWaitFor([this] { return text(QStringLiteral("monitor.pillLabel")) == QLatin1String("LIVE"); }));
        QVERIFY(item(QStringLiteral("monitor.frame"))->isVisible());
        QVERIFY(!item(QStringLiteral("monitor.placeholder"))->isVisible());
        // The padding is trimmed: "  Tidy the drive\n" is shown as "Tidy the drive".
        QCOMPARE(text(QStringLiteral("monitor.runTitle")), QStringLiteral("Tidy the drive"));
        // The text property keeps the full title even where the drawn line is cut short, so this
        // compares the data and not the drawing.
        QCOMPARE(text(QStringLiteral("monitor.pageLabel")), longPage);
        // A long page line gives way: the capture time stays whole inside the card.
        QVERIFY(QTest::qWaitFor([this] { return insideCard(QStringLiteral("monitor.capturedAt")); }));
        // With a live run the demo button is gone, and pause and control take its place after
        // refresh.
        QCOMPARE(buttons(),
                 (QStringList{QStringLiteral("refresh"), QStringLiteral("pause"), QStringLiteral("control")}));
        picture(QStringLiteral("live"));

        // Pause by mouse.
        QQuickItem *pause = item(QStringLiteral("monitor.button.pause"));
        // mouseClick() expects window coordinates, so the centre of the button is mapped from the
        // item to the scene first.
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                          pause->mapToScene(QPointF(pause->width() / 2, pause->height() / 2)).toPoint());
        QVERIFY(
            QTest::qWaitFor([this] { return text(QStringLiteral("monitor.pillLabel")) == QLatin1String("PAUSED"); }));
        // Waited for separately from the pill, because the button row may be rebuilt a moment
        // after the label changes. The click below looks the button up anew for the same reason.
        QVERIFY(QTest::qWaitFor([this] { return buttons().contains(QStringLiteral("resume")); }));
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                          item(QStringLiteral("monitor.button.resume"))->mapToScene(QPointF(20, 10)).toPoint());
        QVERIFY(QTest::qWaitFor([this] { return text(QStringLiteral("monitor.pillLabel")) == QLatin1String("LIVE"); }));

        // The service fails: offline with its words.
        service->script("POST", QStringLiteral("/api/platform/query"), Standin::ScriptedReply::json(500, "{}"));
        QVERIFY(
            QTest::qWaitFor([this] { return text(QStringLiteral("monitor.pillLabel")) == QLatin1String("OFFLINE"); }));
        // The status code of the scripted reply appears in the message; its body, an empty object,
        // adds nothing.
        QCOMPARE(text(QStringLiteral("monitor.message")), QStringLiteral("Live browser returned HTTP 500."));
        QVERIFY(QTest::qWaitFor([this] { return pillFits(); })); // the row lays out on its next polish
        // The last screenshot stays; the next poll tries again.
        QVERIFY(item(QStringLiteral("monitor.frame"))->isVisible());
        picture(QStringLiteral("failed"));

        // The account is being checked: Retry access, and nothing of the run of the account
        // that was signed in (a check of the same account never leaves the signed-in state).
        model->setWorkspaceSessionState(WorkspaceSessionState::checking());
        // The state was set on the model directly, with no request to the service, so this shows
        // that the card follows the model's session state.
        QVERIFY(QTest::qWaitFor(
            [this] { return text(QStringLiteral("monitor.pillLabel")) == QLatin1String("CONNECTING"); }));
        QCOMPARE(text(QStringLiteral("monitor.message")), QStringLiteral("Checking Kov AI account access\u2026"));
        QQuickItem *spinner = item(QStringLiteral("monitor.spinner"));
        QVERIFY(spinner->isVisible());
        QVERIFY(spinner->property("availableWidth").toReal() >= 16); // a spinner, not a dot
        QVERIFY(QTest::qWaitFor([this] { return pillFits(); })); // the row lays out on its next polish
        // Refresh is gone as well: while access is being checked, retrying it is the one action
        // offered.
        QCOMPARE(buttons(), QStringList{QStringLiteral("retryAccess")});
        QVERIFY(!item(QStringLiteral("monitor.frame"))->isVisible());
        picture(QStringLiteral("checking"));
    }

    void runDemoByMouseAndPollingFollowsVisibility()
    {
        QVERIFY(QTest::qWaitFor([this] { return buttons().contains(QStringLiteral("runDemo")); }));
        QQuickItem *demo = item(QStringLiteral("monitor.button.runDemo"));
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                          demo->mapToScene(QPointF(demo->width() / 2, demo->height() / 2)).toPoint());
        // The click has done its work once the store holds a frame and also marks the run as the
        // demo. A frame alone could come from an ordinary run.
        QVERIFY(QTest::qWaitFor([this] { return store->hasFrame() && store->isDemoActive(); }));
        QCOMPARE(text(QStringLiteral("monitor.runTitle")),
                 QStringLiteral("Gmail \u2192 LinkedIn \u2192 apple.com (closed) \u2192 Linear"));

        QQuickItem *card = item(QStringLiteral("card"));
        card->setVisible(false);
        // Checked without a wait: hiding the item has to stop polling within the setVisible() call
        // itself.
        QVERIFY(!store->isPolling());
        card->setVisible(true);
        // The repeated call changes nothing on the item. Polling has to be on after it just as
        // after the first.
        card->setVisible(true);
        QVERIFY(store->isPolling());
        // A card in a minimised or hidden window is not on screen: nothing polls.
        window->showMinimized();
        // Unlike the item's visibility, a window state change may arrive later through the
        // platform's events, so each window step below is waited for.
        QVERIFY(QTest::qWaitFor([this] { return !store->isPolling(); }));
        window->showNormal();
        QVERIFY(QTest::qWaitFor([this] { return store->isPolling(); }));
        window->hide();
        QVERIFY(QTest::qWaitFor([this] { return !store->isPolling(); }));
        window->show();
        QVERIFY(QTest::qWaitFor([this] { return store->isPolling(); }));
    }

    // A runner live view in the card; Control opens the sheet with its own interactive
    // view while the card says so; Escape closes it; the sheet also goes with the address.
    void controlSheet()
    {
        // Opening and closing the sheet every way must not upset the card's bindings.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("Binding loop|TypeError|ReferenceError")));
        const QString session = QStringLiteral("123e4567-e89b-12d3-a456-426614174000");
        // This run names another provider and a session id instead of a page title. The card
        // answers it with a live view of the runner page, not with a screenshot.
        service->monitor().setRuns(
            email,
            QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("runner")},
                                   {QStringLiteral("liveSession"),
                                    QJsonObject{{QStringLiteral("provider"), QStringLiteral("browser-runner")},
                                                {QStringLiteral("sessionId"), session}}}}});
        // The test is for existence, not visibility, because the card creates this view on demand
        // and destroys it again.
        QVERIFY(QTest::qWaitFor([this] { return item(QStringLiteral("monitor.liveView")) != nullptr; }, 10000));
        QCOMPARE(text(QStringLiteral("monitor.pillLabel")), QStringLiteral("LIVE"));
        QVERIFY(QTest::qWaitFor([this] { return buttons().contains(QStringLiteral("control")); }));
        QQuickItem *control = item(QStringLiteral("monitor.button.control"));
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                          control->mapToScene(QPointF(control->width() / 2, control->height() / 2)).toPoint());
        QVERIFY(QTest::qWaitFor([this] { return item(QStringLiteral("monitor.controlOpen"))->isVisible(); }));
        // The card gives up its own view while the sheet is open, so the session is not shown in
        // two views at once.
        QVERIFY(QTest::qWaitFor([this] { return item(QStringLiteral("monitor.liveView")) == nullptr; }));
        QQuickItem *sheet = window->findChild<QQuickItem *>(QStringLiteral("monitor.controlLiveView"));
        // The sheet's view appears some time after the click. The lookup is repeated and stored in
        // sheet, which the lines below go on using.
        QVERIFY(QTest::qWaitFor([&] {
            sheet = window->findChild<QQuickItem *>(QStringLiteral("monitor.controlLiveView"));
            return sheet != nullptr;
        }));
        // One pixel of slack for rounding: 959 passes. The sheet is thus far wider than the 360
        // pixel window.
        QVERIFY(sheet->width() >= 960 - 1);
        // The first Tab in the sheet lands on "Done", with its focus shown.
        QTest::keyClick(window, Qt::Key_Tab);
        // Focus alone is not enough. visualFocus is true when focus came from the keyboard, which
        // is what draws the focus mark. There may be no focused item at all in between, hence the
        // null check.
        QVERIFY(QTest::qWaitFor([this] {
            QQuickItem *focused = window->activeFocusItem();
            return focused && focused->objectName() == QLatin1String("monitor.controlDone")
                && focused->property("visualFocus").toBool();
        }));
        // Once clicked, the page holds the keyboard; Escape still closes the sheet.
        auto *page = sheet->findChild<QQuickItem *>(QStringLiteral("liveView.engine"));
        QVERIFY(page);
        // Clicking earlier could hit the blank page that precedes the control page. The long limit
        // leaves time for the web engine to start.
        QVERIFY(QTest::qWaitFor(
            [&] {
                return page->property("url").toUrl().path().endsWith(QLatin1String("/control"))
                    && !page->property("loading").toBool();
            },
            20000));
        // The sheet is larger than this small window: click where the two overlap.
        const QRectF onScreen = page->mapRectToScene(QRectF(0, 0, page->width(), page->height()))
                                    .intersected(QRectF(0, 0, window->width(), window->height()));
        // An empty overlap would have a centre outside the page, and the click would miss it.
        QVERIFY(!onScreen.isEmpty());
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, onScreen.center().toPoint());
        // The engine view gives focus to an item inside itself, so the check asks for a descendant
        // and not for the view.
        QVERIFY(QTest::qWaitFor([&] { return page->isAncestorOf(window->activeFocusItem()); }));
        QTest::keyClick(window, Qt::Key_Escape);
        // Closing the sheet gives the card a live view again, the reverse of what opening it did.
        QVERIFY(QTest::qWaitFor([this] { return item(QStringLiteral("monitor.liveView")) != nullptr; }));
        QVERIFY(!item(QStringLiteral("monitor.controlOpen"))->isVisible());

        // A hidden card keeps no live view; shown again, it builds one.
        item(QStringLiteral("card"))->setVisible(false);
        QVERIFY(QTest::qWaitFor([this] { return item(QStringLiteral("monitor.liveView")) == nullptr; }));
        item(QStringLiteral("card"))->setVisible(true);
        QVERIFY(QTest::qWaitFor([this] { return item(QStringLiteral("monitor.liveView")) != nullptr; }));

        // Open again, then the run goes: no empty sheet stays.
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                          item(QStringLiteral("monitor.button.control"))->mapToScene(QPointF(20, 10)).toPoint());
        QVERIFY(QTest::qWaitFor([this] { return item(QStringLiteral("monitor.controlOpen"))->isVisible(); }));
        // An empty list takes the run away, and with it the address that the open sheet is
        // showing.
        service->monitor().setRuns(email, {});
        QVERIFY(QTest::qWaitFor([this] { return store->connectionState() == DaytonaMonitorStore::Waiting; }));
        QVERIFY(QTest::qWaitFor(
            [this] { return window->findChild<QQuickItem *>(QStringLiteral("monitor.controlLiveView")) == nullptr; }));
        // The card's own flag has to fall too, not just the sheet's contents.
        QCOMPARE(item(QStringLiteral("card"))->property("isControlPresented").toBool(), false);
    }

    // The card's sign-in and retry buttons act on the model its store follows.
    void signInAndRetryReachTheModel()
    {
        // A panel of its own on the same store. The signed-in card offers no sign-in button to
        // click, so the keys are triggered directly.
        MonitorPanelModel panel;
        panel.setMonitor(store.get());
        QVERIFY(!model->isAuthenticationPresented());
        panel.trigger(QStringLiteral("signIn"));
        QVERIFY(model->isAuthenticationPresented());
        QCOMPARE(model->authenticationIntent(), DesktopAuthIntent(DesktopAuthIntent::SignIn));
        // Any refresh still running has to end first. Otherwise the last check could pass without
        // retryAccess having started one.
        QTRY_VERIFY(!model->isWorkspaceSessionRefreshInFlight());
        panel.trigger(QStringLiteral("retryAccess"));
        // No wait here: the refresh has to be in flight as soon as trigger() returns.
        QVERIFY(model->isWorkspaceSessionRefreshInFlight());
    }
};

KOV_TEST_MAIN(TestMonitorCard)
#include "tst_monitorcard.moc"
