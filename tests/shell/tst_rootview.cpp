/*
 * Loads the application's real QML root once and drives it from outside, through the shared model
 * objects of ShellContext and through synthesized keys and clicks. A test sets a state on the
 * model, the settings or the root controller, then finds items by objectName and polls until the
 * window shows the result. One engine, one window and one model serve the whole run, and Qt Test
 * calls the slots in declaration order, so whatever a slot leaves behind is where the next one
 * starts. The base URL points at a closed local port, so session checks end in a refusal. The
 * private helpers do the lookups, because several objects can share one name and some menu parts
 * are reachable only through the meta-object system.
 */
#include "browsing/monitorstore.h"
#include "foundation/torvanesettings.h"
#include "host/desktopbrowsermodel.h"
#include "shell/rootcontroller.h"
#include "shell/shellcontext.h"
#include "support/testmain.h"

#include <QCoreApplication>
#include <QDir>
#include <QQmlApplicationEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>

namespace {
// Counts the timer events an object receives while it lives.
struct TimerEventCounter : QObject
{
    // The filter sits on the watched object alone, so timer events delivered to its children are
    // not counted. Qt drops the filter by itself when the counter is destroyed.
    explicit TimerEventCounter(QObject *watched) { watched->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Timer)
            ++count;
        // Returning false passes the event on, so counting does not stop the watched object's
        // timers from working.
        return false;
    }
    int count = 0;
};
} // namespace

// The real root, offscreen: the gate per state, the surface per theme, the menus. Pictures
// of each state land beside the test binary.
class TestRootView : public QObject
{
    Q_OBJECT

    QQmlApplicationEngine *m_engine = nullptr;
    // Owned by the engine as its root object, so it is valid only between initTestCase() and
    // cleanupTestCase().
    QQuickWindow *m_window = nullptr;
    TorvaneSettings *m_settings = nullptr;

    // Fetched from the context on every call, so the tests change the shared instance and keep no
    // pointer of their own.
    DesktopBrowserModel *browser() const { return ShellContext::instance()->browser(); }
    RootController *root() const { return ShellContext::instance()->root(); }

    // Returns the first visible item of that name, or null. Null therefore also serves as the
    // proof that a screen is gone, and the tests negate the result for that.
    QQuickItem *visibleItem(const QString &name) const
    {
        const auto items = m_window->findChildren<QQuickItem *>(name);
        for (QQuickItem *item : items) {
            // isVisible() is false when an ancestor is hidden, so an item inside a hidden gate
            // does not count even if its own flag was never touched.
            if (item->isVisible())
                return item;
        }
        return nullptr;
    }

    QObject *action(const char *name) const
    {
        QObject *found = m_window->findChild<QObject *>(QLatin1String(name));
        // The warning names the missing entry; without it a failed check would only show a null
        // pointer.
        if (!found)
            qWarning("no menu entry %s", name);
        return found;
    }

    // The rows of the "Model" submenu, top to bottom.
    QList<QQuickItem *> modelRows() const
    {
        QList<QQuickItem *> rows;
        QObject *menu = m_window->findChild<QObject *>(QStringLiteral("menu.model"));
        // A missing menu gives an empty list, which the callers catch by comparing the size with
        // 4.
        if (!menu)
            return rows;
        const int count = menu->property("count").toInt();
        for (int i = 0; i < count; ++i) {
            QQuickItem *item = nullptr;
            // The menu is known here only as a QObject, so itemAt is called by name. If the call
            // fails, item stays null and the row is skipped.
            QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, i));
            // count covers everything in the menu; the name prefix keeps only the model entries,
            // in menu order.
            if (item && item->objectName().startsWith(QLatin1String("menu.model.")))
                rows.append(item);
        }
        return rows;
    }

    // The menu row built for a menu action (found by the action's objectName).
    QQuickItem *menuRowFor(const char *actionName) const
    {
        QObject *action = m_window->findChild<QObject *>(QLatin1String(actionName));
        const auto items = m_window->findChildren<QQuickItem *>();
        for (QQuickItem *item : items) {
            // An item without an "action" property yields a null pointer here. Without the test
            // for a non-null action, a misspelt name would match the first such item.
            if (action && item->property("action").value<QObject *>() == action)
                return item;
        }
        return nullptr;
    }

    // The menu bar's title for a menu.
    QQuickItem *menuTitleFor(QObject *menu) const
    {
        const auto items = m_window->findChildren<QQuickItem *>();
        for (QQuickItem *item : items) {
            // The class has to be checked as well: rows inside a menu also have a "menu" property
            // that names the menu they sit in, so a row could be taken for the title. The class is
            // given as a string because it is private to Qt Quick Controls.
            if (menu && item->inherits("QQuickMenuBarItem") && item->property("menu").value<QObject *>() == menu)
                return item;
        }
        return nullptr;
    }

    // The sign-in sheet's own inputs (the gate's inline form may exist beside it).
    QQuickItem *sheetItem(const QString &name) const
    {
        // The search starts at the sheet's own content, because the inline form uses the same
        // names, such as auth.email. The result may be null or hidden, so callers that need a
        // visible field test both.
        QObject *sheet = m_window->findChild<QObject *>(QStringLiteral("authenticationSheet"));
        QQuickItem *content = sheet ? sheet->property("contentItem").value<QQuickItem *>() : nullptr;
        return content ? content->findChild<QQuickItem *>(name) : nullptr;
    }

    // Signed in, with no session check left that could end it (the closed port would turn
    // the state into "unavailable" and take the sheet away).
    void settleSignedIn()
    {
        // The wait comes first, since a check that ends after the state is set would overwrite it.
        // A timeout returns from this helper only: the calling test is marked failed but runs on.
        QTRY_VERIFY_WITH_TIMEOUT(!browser()->isWorkspaceSessionRefreshInFlight(), 15000);
        browser()->setWorkspaceSessionState(signedIn());
    }

    // The keys go to the window, and the item with active focus receives them, so wait for the
    // focus before calling this. Characters are sent as Latin-1; one outside that range would
    // arrive as a zero character.
    void typeText(const QString &text)
    {
        for (QChar c : text)
            QTest::keyClick(m_window, c.toLatin1());
    }

    void screenshot(const QString &name)
    {
        // Lets pending changes reach the scene before it is grabbed. Callers that photograph a
        // passing state must allow for these 50 ms.
        QTest::qWait(50);
        const QImage image = m_window->grabWindow();
        QVERIFY(!image.isNull());
        // The name "surface-studio" becomes rootview-surface-studio.png. A later run overwrites
        // the picture.
        const QString path
            = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("rootview-%1.png").arg(name));
        QVERIFY(image.save(path));
    }

    static WorkspaceSessionState signedIn()
    {
        WorkspaceIdentity identity;
        identity.id = QStringLiteral("user-1");
        identity.name = QStringLiteral("Ada Lovelace");
        identity.email = QStringLiteral("ada@example.com");
        identity.authProvider = QStringLiteral("email");
        return WorkspaceSessionState::authenticated(identity);
    }

private Q_SLOTS:
    // Runs once before the other slots, and its order matters: the environment variable and the
    // settings must be in place before the QML is loaded, because loading it starts the first
    // session check.
    void initTestCase()
    {
        // Nothing listens there: every session check fails at once, never reaching a real host.
        qputenv("TORVANE_API_BASE_URL", "http://127.0.0.1:9");
        m_settings = TestSupport::freshSharedSettings(this);
        m_engine = new QQmlApplicationEngine(this);
        m_engine->load(QUrl(QStringLiteral("qrc:/qt-project.org/imports/Kov/Shell/Main.qml")));
        // A qrc URL loads synchronously, so the result can be read right away. The list is empty
        // when the QML has an error.
        QCOMPARE(m_engine->rootObjects().size(), 1);
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
        QVERIFY(m_window);
        // Rendering needs an exposed window; before that, grabbing it or counting its frames would
        // tell nothing.
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        QVERIFY(TestSupport::waitForMainWindowViews(m_window));
        // Let the first session check finish, so that it cannot overwrite the states set below.
        QTRY_VERIFY_WITH_TIMEOUT(browser()->workspaceSessionState().kind() != WorkspaceSessionState::Checking, 15000);
    }

    void cleanupTestCase()
    {
        // Deleted here rather than by the parent's destructor, so that the window goes while the
        // application is still running. Deleting a child also removes it from its parent, so it is
        // not deleted twice.
        delete m_engine;
        m_engine = nullptr;
    }

    void gateFollowsTheSessionState_data()
    {
        // The column names must match the names in QFETCH exactly, and so must the types; Qt Test
        // aborts on a mismatch.
        QTest::addColumn<WorkspaceSessionState>("state");
        QTest::addColumn<QString>("gate");
        QTest::addColumn<QString>("inside");
        QTest::newRow("checking") << WorkspaceSessionState::checking() << "account-checking-gate"
                                  << "";
        QTest::newRow("signed out") << WorkspaceSessionState::signedOut() << "account-required-gate"
                                    << "auth.email.submit";
        QTest::newRow("unavailable") << WorkspaceSessionState::unavailable(
            QStringLiteral("The service did not answer."))
                                     << "account-unavailable-gate"
                                     << "auth.retry";
        QTest::newRow("authenticated") << signedIn() << "authenticated-workspace"
                                       << "StudioWorkspaceView";
    }

    void gateFollowsTheSessionState()
    {
        QFETCH(WorkspaceSessionState, state);
        QFETCH(QString, gate);
        QFETCH(QString, inside);
        // The new gate may need a few turns of the event loop, so it is polled. The other gates
        // are then checked without waiting: they must already be gone at the moment the new one
        // shows.
        browser()->setWorkspaceSessionState(state);
        QTRY_VERIFY(visibleItem(gate));
        const QStringList gates{QStringLiteral("account-checking-gate"), QStringLiteral("account-required-gate"),
                                QStringLiteral("account-unavailable-gate"), QStringLiteral("authenticated-workspace")};
        // For the row "signed out" this demands that the checking gate, the unavailable gate and
        // the workspace are all invisible.
        for (const QString &other : gates) {
            if (other != gate)
                QVERIFY2(!visibleItem(other), qPrintable(other));
        }
        // Rows that name no inner item are checked for the gate alone.
        if (!inside.isEmpty())
            QVERIFY(visibleItem(inside));
        QCOMPARE(visibleItem(gate)->property("objectName").toString(), gate);
        // The row's tag becomes the file name with hyphens for spaces: "signed out" gives
        // rootview-signed-out.png.
        screenshot(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')));
    }

    void signedOutCaretStopsBlinkingWhenIdle()
    {
        browser()->setWorkspaceSessionState(WorkspaceSessionState::signedOut());
        QTRY_VERIFY(visibleItem(QStringLiteral("account-required-gate")));
        QTRY_VERIFY(visibleItem(QStringLiteral("auth.email")));
        QQuickItem *email = visibleItem(QStringLiteral("auth.email"));
        email->forceActiveFocus();
        QTRY_VERIFY(email->hasActiveFocus());
        QQuickItem *caret = nullptr;
        // The lambda runs again on each poll, because the caret may be created only after the
        // field gets the focus. The caret is recognised by its "blinking" property rather than by
        // a name.
        QTRY_VERIFY([&] {
            for (QQuickItem *child : email->findChildren<QQuickItem *>()) {
                if (child->property("blinking").isValid())
                    caret = child;
            }
            return caret != nullptr;
        }());
        // Shortens the idle time so the test can see both phases: the 1000 ms measurement below
        // ends about 500 ms before the caret settles, and the settling still falls within the
        // default timeout of QTRY_VERIFY.
        caret->setProperty("settleAfterMs", 1500);
        int frames = 0;
        // Frames may be swapped on a render thread. With this object as the context, the lambda
        // runs on the test's thread, so the plain int needs no lock, but the count grows only
        // while events are processed.
        const auto counting = connect(m_window, &QQuickWindow::frameSwapped, this, [&frames] { ++frames; });
        // The lambda holds a reference to a local variable, so the connection must end with this
        // scope, also when a failed check returns early.
        auto stopCounting = qScopeGuard([&] { disconnect(counting); });
        typeText(QStringLiteral("a"));
        QTRY_VERIFY(caret->property("blinking").toBool());
        QVERIFY(caret->isVisible());
        // While it blinks, it draws.
        frames = 0;
        QTest::qWait(1000);
        QVERIFY(frames > 0);
        // Idle: the caret holds still, and shows.
        QTRY_VERIFY(!caret->property("blinking").toBool());
        // Settling must not stop in the dark half of a blink: full opacity is required, not merely
        // a caret that has stopped changing.
        QCOMPARE(caret->opacity(), 1.0);
        QVERIFY(caret->isVisible());
        // Nothing on the screen wakes the program any more: no timer of the field, no frame.
        TimerEventCounter fieldTimers(email);
        // Frames already under way may still be reported now, so they are let through before the
        // counter is cleared. The timer counter is running already and therefore covers about 1600
        // ms, the frame counter 1500 ms.
        QTest::qWait(100);
        frames = 0;
        QTest::qWait(1500);
        // Qt delivers a timer event to the object that started the timer, so this looks at the
        // field's own timers. The frame count below catches redraws from anywhere in the window.
        QCOMPARE(fieldTimers.count, 0);
        QCOMPARE(frames, 0);
        // Input wakes it again.
        QTest::keyClick(m_window, Qt::Key_Left);
        QTRY_VERIFY(caret->property("blinking").toBool());
        // The field holds "a" with the cursor moved in front of it, so Backspace finds nothing and
        // Delete removes the letter. Sending both empties the field on whichever side the cursor
        // stands.
        QTest::keyClick(m_window, Qt::Key_Backspace);
        QTest::keyClick(m_window, Qt::Key_Delete);
        QCOMPARE(email->property("text").toString(), QString());
    }

    void unavailableGateShowsTheMessageAndRetries()
    {
        browser()->setWorkspaceSessionState(WorkspaceSessionState::unavailable(QStringLiteral("Try later, please.")));
        QTRY_VERIFY(visibleItem(QStringLiteral("auth.retry")));
        QCOMPARE(visibleItem(QStringLiteral("account-unavailable-message"))->property("text").toString(),
                 QStringLiteral("Try later, please."));
        // Emits the button's signal directly, without a mouse press. The state is Unavailable
        // already, so the wait below also asks for a different message; the kind alone would pass
        // before the new check had ended.
        QVERIFY(QMetaObject::invokeMethod(visibleItem(QStringLiteral("auth.retry")), "clicked"));
        // The retry restarts the session check, which fails again against the closed port.
        QTRY_VERIFY_WITH_TIMEOUT(browser()->workspaceSessionState().kind() == WorkspaceSessionState::Unavailable
                                     && browser()->workspaceSessionState().message()
                                         != QStringLiteral("Try later, please."),
                                 15000);
    }

    void surfaceFollowsTheTheme_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("surface");
        QTest::newRow("studio") << "studio"
                                << "StudioWorkspaceView";
        // The names of style and surface are not one to one: "glass" and "unified-workspace" share
        // a surface, and so do "studio" and "cinematic".
        QTest::newRow("glass") << "glass"
                               << "unified-workspace";
        QTest::newRow("unified") << "unified-workspace"
                                 << "unified-workspace";
        QTest::newRow("monochrome") << "dovi-monochrome"
                                    << "dovi-monochrome-workspace";
        QTest::newRow("porcelain air") << "cinematic"
                                       << "StudioWorkspaceView";
        // A style name that is not known must still give a usable screen, the studio surface.
        QTest::newRow("unknown") << "sepia"
                                 << "StudioWorkspaceView";
    }

    void surfaceFollowsTheTheme()
    {
        QFETCH(QString, theme);
        QFETCH(QString, surface);
        browser()->setWorkspaceSessionState(signedIn());
        m_settings->setInterfaceStyle(theme);
        QTRY_VERIFY(visibleItem(surface));
        const QStringList surfaces{QStringLiteral("StudioWorkspaceView"), QStringLiteral("unified-workspace"),
                                   QStringLiteral("dovi-monochrome-workspace")};
        // As with the gates, the other surfaces must be gone once the wanted one shows; two at a
        // time would fail here.
        for (const QString &other : surfaces) {
            if (other != surface)
                QVERIFY2(!visibleItem(other), qPrintable(other));
        }
        screenshot(QStringLiteral("surface-") + theme);
        // The style is shared by the later slots, so they start from studio again.
        m_settings->setInterfaceStyle(QStringLiteral("studio"));
    }

    void everySettingsPressIsANewRequest()
    {
        browser()->setWorkspaceSessionState(signedIn());
        QObject *settings = action("menu.settings");
        QVERIFY(settings);
        // Seeded with the current ID, so the first press must change it too. After three presses
        // the set holds four different IDs.
        QSet<QUuid> seen{browser()->settingsRequestID()};
        for (int press = 0; press < 3; ++press) {
            QVERIFY(QMetaObject::invokeMethod(settings, "trigger"));
            // The second and third press come while the settings are already open; the ID must
            // change even though nothing else does.
            QVERIFY(!seen.contains(browser()->settingsRequestID()));
            seen.insert(browser()->settingsRequestID());
            // The controller's flag is expected at once, while the view may appear later and is
            // polled.
            QVERIFY(root()->settingsPresented());
            QTRY_VERIFY(visibleItem(QStringLiteral("settings-workspace")));
        }
        screenshot(QStringLiteral("settings"));
        QVERIFY(QMetaObject::invokeMethod(visibleItem(QStringLiteral("settings.back")), "clicked"));
        // Closing has to be complete before the next trigger, otherwise the old view would satisfy
        // the check for reopening.
        QTRY_VERIFY(!visibleItem(QStringLiteral("settings-workspace")));
        // Asked again after closing: it opens again.
        QVERIFY(QMetaObject::invokeMethod(settings, "trigger"));
        QTRY_VERIFY(visibleItem(QStringLiteral("settings-workspace")));
        // Signing out closes it and shows the inline sign-in.
        browser()->setWorkspaceSessionState(WorkspaceSessionState::signedOut());
        QTRY_VERIFY(!visibleItem(QStringLiteral("settings-workspace")));
        QVERIFY(visibleItem(QStringLiteral("account-required-gate")));
    }

    void backAndForwardFollowTheModel()
    {
        QObject *back = action("menu.back");
        QObject *forward = action("menu.forward");
        QVERIFY(back && forward);
        // The two flags change one at a time, so an entry bound to the wrong one is caught: with
        // back on and forward off, exactly one entry may be enabled. The values are read without
        // waiting, so they must follow the model immediately.
        browser()->setCanGoBack(false);
        browser()->setCanGoForward(false);
        QCOMPARE(back->property("enabled").toBool(), false);
        QCOMPARE(forward->property("enabled").toBool(), false);
        browser()->setCanGoBack(true);
        QCOMPARE(back->property("enabled").toBool(), true);
        QCOMPARE(forward->property("enabled").toBool(), false);
        browser()->setCanGoForward(true);
        QCOMPARE(forward->property("enabled").toBool(), true);
        browser()->setCanGoBack(false);
        QCOMPARE(back->property("enabled").toBool(), false);
        browser()->setCanGoForward(false);
        QCOMPARE(forward->property("enabled").toBool(), false);
    }

    void noMenuPathOpensASecondWindow()
    {
        browser()->setWorkspaceSessionState(signedIn());
        // Taken after signing in; only the number of windows is compared later.
        const QList<QWindow *> before = QGuiApplication::topLevelWindows();
        const QStringList entries{QStringLiteral("menu.settings"),       QStringLiteral("menu.newChat"),
                                  QStringLiteral("menu.openAgent"),      QStringLiteral("menu.openAgentPacks"),
                                  QStringLiteral("menu.openConnectors"), QStringLiteral("menu.openBrowser"),
                                  QStringLiteral("menu.openVoice"),      QStringLiteral("menu.runLiveBrowserDemo"),
                                  QStringLiteral("menu.reload")};
        // "Open in Browser" hands the page to the desktop's browser and "Quit" ends the
        // process; neither can open a window of ours.
        for (const QString &name : entries) {
            QObject *entry = m_window->findChild<QObject *>(name);
            QVERIFY2(entry, qPrintable(name));
            // Entries come in two kinds. Those with a callable trigger() are triggered through it;
            // for the others the triggered signal is emitted directly. indexOfMethod() returns -1
            // when the method does not exist.
            QVERIFY(QMetaObject::invokeMethod(
                entry, entry->metaObject()->indexOfMethod("trigger()") >= 0 ? "trigger" : "triggered"));
            // A window opened from a queued call would appear only after events have run, so the
            // count waits briefly.
            QTest::qWait(20);
            QCOMPARE(QGuiApplication::topLevelWindows().size(), before.size());
        }
        const auto rows = modelRows();
        QCOMPARE(rows.size(), 4);
        for (QQuickItem *row : rows) {
            QVERIFY(QMetaObject::invokeMethod(row, "triggered"));
            QCOMPARE(QGuiApplication::topLevelWindows().size(), before.size());
        }
        const auto windows = QGuiApplication::topLevelWindows();
        int visible = 0;
        // The list of top-level windows includes hidden ones, so an unchanged count would miss a
        // hidden window that was shown. Exactly one may be visible.
        for (QWindow *window : windows)
            visible += window->isVisible() ? 1 : 0;
        QCOMPARE(visible, 1);
        // No entry offers a new window.
        const auto menus = m_window->findChildren<QObject *>();
        // This covers every descendant of the window, not just menu entries. Objects without a
        // "text" property give an empty string and pass.
        for (QObject *object : menus) {
            const QString text = object->property("text").toString();
            QVERIFY2(!text.contains(QStringLiteral("Window"), Qt::CaseInsensitive), qPrintable(text));
        }
    }

    void modelMenuShowsTheModelsChoice()
    {
        const auto rows = modelRows();
        QCOMPARE(rows.size(), 4);
        const QStringList texts{QStringLiteral("Auto · choose for me"), QStringLiteral("OpenAI · saved account model"),
                                QStringLiteral("Fable 5 · Anthropic"), QStringLiteral("Cursor Composer · isolated")};
        // Runs parallel to the texts above and to the rows of the menu: index 2 in all three is
        // the same entry, so a reordered menu needs both lists changed.
        const QList<TorvaneModelProvider::Value> providers{
            TorvaneModelProvider::Automatic, TorvaneModelProvider::OpenAI, TorvaneModelProvider::Anthropic,
            TorvaneModelProvider::Cursor};
        for (int chosen = 0; chosen < 4; ++chosen) {
            browser()->setSelectedModelProvider(providers.at(chosen));
            for (int i = 0; i < 4; ++i) {
                QCOMPARE(rows.at(i)->property("text").toString(), texts.at(i));
                // Each choice is checked against all four rows, 16 pairs in all. With chosen at 2,
                // only row 2 may be checked, so a mark left on the previous row fails.
                QCOMPARE(rows.at(i)->property("checked").toBool(), i == chosen);
            }
        }
    }

    // The menu's live browser demo reaches the live monitor: the inspector opens and the
    // store asks the service for a demo; no notice.
    void liveDemoRequestReachesTheMonitor()
    {
        browser()->setWorkspaceSessionState(signedIn());
        browser()->loadRoute(TorvaneRoute::Home);
        root()->dismissLiveDemoNotice();
        // Hidden beforehand, so that finding it open afterwards shows the menu entry did it. The
        // notice is dismissed above for the same reason.
        m_settings->setShowInspector(false);
        DaytonaMonitorStore *monitor = ShellContext::instance()->monitor();
        QVERIFY(root()->liveMonitorAvailable());
        QVERIFY(QMetaObject::invokeMethod(action("menu.runLiveBrowserDemo"), "trigger"));
        QVERIFY(m_settings->showInspector());
        // The request may still be running or already have been refused by the closed port, so
        // either state is accepted.
        QVERIFY(monitor->isBusy() || monitor->connectionState() == DaytonaMonitorStore::Failed);
        QVERIFY(!visibleItem(QStringLiteral("live-demo-notice")));
    }

    void routeContentNamesTheScreen_data()
    {
        // The route travels as an int and is cast back to TorvaneRoute::Kind in the test.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("title");
        QTest::newRow("home") << int(TorvaneRoute::Home) << "home-view"
                              << "Home";
        QTest::newRow("connectors") << int(TorvaneRoute::Connectors) << "route.connectors"
                                    << "Connectors";
        // The title is what the user reads and need not resemble the route's name: Pricing shows
        // "Billing".
        QTest::newRow("pricing") << int(TorvaneRoute::Pricing) << "route.pricing"
                                 << "Billing";
        QTest::newRow("support") << int(TorvaneRoute::Support) << "SupportWorkspaceView"
                                 << "Support";
        QTest::newRow("skills") << int(TorvaneRoute::Skills) << "skills-view"
                                << "Skills";
        QTest::newRow("agent") << int(TorvaneRoute::Agent) << "route.agent"
                               << "Kov AI Agent";
    }

    void routeContentNamesTheScreen()
    {
        QFETCH(int, kind);
        QFETCH(QString, screen);
        QFETCH(QString, title);
        browser()->setWorkspaceSessionState(signedIn());
        browser()->loadRoute(TorvaneRoute::Kind(kind));
        QTRY_VERIFY(visibleItem(screen));
        QCOMPARE(visibleItem(QStringLiteral("route.title"))->property("text").toString(), title);
    }

    // The sheet's form lives and dies with the sheet: what was typed is gone when it opens
    // again, and the focus starts in the e-mail field.
    void signInSheetStartsEmptyEachTime()
    {
        settleSignedIn();
        // An action in flight would block closing the sheet, so a leftover flag must be cleared
        // before it opens.
        browser()->setAuthenticationActionInFlight(false);
        browser()->setAuthenticationPresented(true);
        // The content may not exist yet on the first polls, so the null test has to come before
        // isVisible().
        QTRY_VERIFY(sheetItem(QStringLiteral("auth.email")) && sheetItem(QStringLiteral("auth.email"))->isVisible());
        QQuickItem *email = sheetItem(QStringLiteral("auth.email"));
        QTRY_VERIFY(email->hasActiveFocus());
        typeText(QStringLiteral("ada@example.com"));
        // Moves on by keyboard, which makes the tab order from e-mail to password part of the
        // test.
        QTest::keyClick(m_window, Qt::Key_Tab);
        QQuickItem *password = sheetItem(QStringLiteral("auth.password"));
        QVERIFY(password);
        QTRY_VERIFY(password->hasActiveFocus());
        typeText(QStringLiteral("secret"));
        QCOMPARE(email->property("text").toString(), QStringLiteral("ada@example.com"));
        screenshot(QStringLiteral("sign-in-sheet-typed"));

        QVERIFY(QMetaObject::invokeMethod(sheetItem(QStringLiteral("auth.close")), "clicked"));
        QTRY_VERIFY(!browser()->isAuthenticationPresented());
        // Waits for the field to be destroyed, not just hidden. From here on the earlier email and
        // password pointers are dangling and must be looked up again.
        QTRY_VERIFY(!sheetItem(QStringLiteral("auth.email")));

        browser()->setAuthenticationPresented(true);
        QTRY_VERIFY(sheetItem(QStringLiteral("auth.email")) && sheetItem(QStringLiteral("auth.email"))->isVisible());
        email = sheetItem(QStringLiteral("auth.email"));
        QCOMPARE(email->property("text").toString(), QString());
        QCOMPARE(sheetItem(QStringLiteral("auth.password"))->property("text").toString(), QString());
        QTRY_VERIFY(email->hasActiveFocus());
        // Leaves the sheet closed for the next slot.
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!browser()->isAuthenticationPresented());
    }

    // Escape follows the close button: nothing while a request runs; afterwards it closes
    // the sheet and takes its error and notice along.
    void escapeWaitsForTheRequestAndClearsTheMessages()
    {
        settleSignedIn();
        browser()->setAuthenticationPresented(true);
        QTRY_VERIFY(sheetItem(QStringLiteral("auth.email"))
                    && sheetItem(QStringLiteral("auth.email"))->hasActiveFocus());
        typeText(QStringLiteral("ada@example.com"));
        browser()->setAuthenticationError(QStringLiteral("Wrong password."));
        browser()->setAuthenticationNotice(QStringLiteral("Check your inbox."));
        // Set after the error and the notice, so that all three are present when Escape is pressed
        // and the test can tell whether the key touched them.
        browser()->setAuthenticationActionInFlight(true);
        QTRY_VERIFY(sheetItem(QStringLiteral("auth.progress"))
                    && sheetItem(QStringLiteral("auth.progress"))->isVisible());
        screenshot(QStringLiteral("sign-in-sheet-in-flight"));
        QTest::keyClick(m_window, Qt::Key_Escape);
        // Here nothing must happen, so there is no condition to poll. The pause gives a wrongly
        // accepted Escape time to take effect.
        QTest::qWait(50);
        QVERIFY(browser()->isAuthenticationPresented());
        // The model and the root controller each keep a flag for the sheet; both must still say
        // open.
        QVERIFY(root()->authenticationSheetPresented());
        QCOMPARE(browser()->authenticationError(), QStringLiteral("Wrong password."));

        browser()->setAuthenticationActionInFlight(false);
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!browser()->isAuthenticationPresented());
        QVERIFY(browser()->authenticationError().isEmpty());
        QVERIFY(browser()->authenticationNotice().isEmpty());
        QTRY_VERIFY(!sheetItem(QStringLiteral("auth.email")));
    }

    // "Try again" stays on the screen and shows that it is checking, even when the refusal
    // comes back at once; the screen says what to do and where the service is.
    void retryShowsItsProgressAndTheHint()
    {
        browser()->setWorkspaceSessionState(WorkspaceSessionState::unavailable(QStringLiteral("Connection refused")));
        QTRY_VERIFY(visibleItem(QStringLiteral("auth.retry")));
        const QString hint = visibleItem(QStringLiteral("account-unavailable-hint"))->property("text").toString();
        // The address is the one set in initTestCase(), so the hint has to come from the
        // configured URL and not from fixed text.
        QVERIFY2(hint.contains(QStringLiteral("127.0.0.1:9")), qPrintable(hint));
        QCOMPARE(visibleItem(QStringLiteral("account-unavailable-message"))->property("text").toString(),
                 QStringLiteral("Connection refused"));

        QVERIFY(QMetaObject::invokeMethod(visibleItem(QStringLiteral("auth.retry")), "clicked"));
        // The flag must be up as soon as the click returns. The checks that follow hold only while
        // the attempt lasts, so nothing slow belongs between them.
        QVERIFY(root()->retryingUnavailable());
        QTRY_VERIFY(visibleItem(QStringLiteral("auth.retry.progress")));
        // A retry also checks the session, but it must not swap the screen for the general
        // checking gate.
        QVERIFY(!visibleItem(QStringLiteral("account-checking-gate")));
        QCOMPARE(visibleItem(QStringLiteral("auth.retry"))->property("text").toString(), QStringLiteral("Checking…"));
        QVERIFY(!visibleItem(QStringLiteral("auth.retry"))->isEnabled());
        screenshot(QStringLiteral("unavailable-retrying"));
        // The closed port refuses at once; the attempt ends, and the gate stays.
        QTRY_VERIFY_WITH_TIMEOUT(!root()->retryingUnavailable(), 15000);
        // The kind must be Unavailable again when the attempt ends, and the button must be usable
        // for another try.
        QCOMPARE(browser()->workspaceSessionState().kind(), WorkspaceSessionState::Unavailable);
        QVERIFY(visibleItem(QStringLiteral("auth.retry"))->isEnabled());
        QCOMPARE(visibleItem(QStringLiteral("auth.retry"))->property("text").toString(), QStringLiteral("Try again"));
    }

    void menuRowsShowShortcutsAndTheirState()
    {
        QQuickItem *back = menuRowFor("menu.back");
        QQuickItem *reload = menuRowFor("menu.reload");
        QQuickItem *openInBrowser = menuRowFor("menu.openInBrowser");
        QVERIFY(back && reload && openInBrowser);
        QCOMPARE(back->property("shortcutText").toString(), QStringLiteral("Ctrl+["));
        QCOMPARE(openInBrowser->property("shortcutText").toString(), QStringLiteral("Ctrl+Shift+O"));
        // An action without a shortcut must leave the column empty.
        QVERIFY(menuRowFor("menu.openAgent")->property("shortcutText").toString().isEmpty());
        // A row that cannot act is disabled and drawn apart from one that can.
        browser()->setCanGoBack(false);
        // Read straight after the model changes, so the row's state must follow without a turn of
        // the event loop. Reload stays enabled and gives the colour to compare with.
        QVERIFY(!back->isEnabled());
        QVERIFY(reload->isEnabled());
        QVERIFY(back->property("ink").value<QColor>() != reload->property("ink").value<QColor>());
        browser()->setCanGoBack(true);
        QVERIFY(back->isEnabled());
        // Puts back the disabled state that the other slots leave behind.
        browser()->setCanGoBack(false);
    }

    // The keyboard highlight stands out from the menu it sits on.
    void menuHighlightIsVisible()
    {
        QQuickItem *reload = menuRowFor("menu.reload");
        QObject *menu = m_window->findChild<QObject *>(QStringLiteral("menu.kovai"));
        QVERIFY(reload && menu);
        // The menu and the row are reached as plain objects, so the colour is read in two steps:
        // the background item first, then its "color" property.
        const QColor menuColor = menu->property("background").value<QQuickItem *>()->property("color").value<QColor>();
        // The flag is set by hand, with the menu closed. The colours are copied before it is
        // cleared again, so the row is left as it was.
        reload->setProperty("highlighted", true);
        const QColor highlight
            = reload->property("background").value<QQuickItem *>()->property("color").value<QColor>();
        const QColor text = reload->property("ink").value<QColor>();
        reload->setProperty("highlighted", false);
        // A weighted sum of the channels from 0 to 1, with weights that add up to 1: black gives
        // 0, white 1, and a grey of 0.5 gives 0.5.
        const auto luminance
            = [](const QColor &c) { return 0.2126 * c.redF() + 0.7152 * c.greenF() + 0.0722 * c.blueF(); };
        // On a menu of 0.9 the highlight must lie below 0.6. If it is 0.5, the text on it must
        // then be below 0.1 or above 0.9.
        QVERIFY2(std::abs(luminance(highlight) - luminance(menuColor)) > 0.3, qPrintable(highlight.name()));
        QVERIFY(std::abs(luminance(text) - luminance(highlight)) > 0.4);
    }

    // The titles drawn with the first frame stand where the menu bar's own do, so nothing
    // moves when the bar replaces them.
    void menuTitlesStandWhereTheBarsTitlesDo()
    {
        for (const QString &name : {QStringLiteral("menuBar.file"), QStringLiteral("menuBar.kovai")}) {
            QQuickItem *early = nullptr;
            QQuickItem *bar = nullptr;
            // Delegates belong to the item tree, not to their creators' children.
            QList<QQuickItem *> items{m_window->contentItem()};
            // The list grows while it is walked, so each item's children are visited in turn until
            // the whole tree is in it. An index is used because appending can move the storage and
            // break an iterator.
            for (int i = 0; i < items.size(); ++i)
                items += items.at(i)->childItems();
            for (QQuickItem *item : std::as_const(items)) {
                // Both titles carry the same objectName; the class tells the bar's own title from
                // the early one.
                if (item->objectName() == name)
                    (item->inherits("QQuickMenuBarItem") ? bar : early) = item;
            }
            QVERIFY2(early && bar, qPrintable(name));
            // The early title is hidden by now but keeps its geometry, so the two can still be
            // compared.
            QVERIFY(!early->isVisible() && bar->isVisible());
            // The titles have different parents, so their positions are comparable only in scene
            // coordinates.
            QCOMPARE(early->mapToScene(QPointF(0, 0)), bar->mapToScene(QPointF(0, 0)));
            QCOMPARE(early->size(), bar->size());
            // value(0) gives null for a title without children, where at(0) would assert.
            QQuickItem *label = early->childItems().value(0);
            QQuickItem *barLabel = bar->property("contentItem").value<QQuickItem *>();
            QVERIFY(label && barLabel);
            // Only the horizontal position of the labels is compared; the frames around them must
            // agree in full.
            QCOMPARE(label->mapToScene(QPointF(0, 0)).x(), barLabel->mapToScene(QPointF(0, 0)).x());
        }
    }

    void menusAreAsWideAsTheirRows()
    {
        const auto rows = modelRows();
        QCOMPARE(rows.size(), 4);
        QObject *menu = m_window->findChild<QObject *>(QStringLiteral("menu.model"));
        const qreal width = menu->property("width").toReal();
        // A row must fit the menu and must be given the width it asks for. A row that needs 220 in
        // a menu of 200 would be cut off, and fails.
        for (QQuickItem *row : rows)
            QVERIFY2(row->implicitWidth() <= width && row->width() >= row->implicitWidth(),
                     qPrintable(row->property("text").toString()));
    }

    // A menu closed from the keyboard, with the pointer still on its title, leaves the bar as
    // a click found it: the next click on a title opens that title's menu, and merely passing
    // over a title opens nothing.
    void aMenuClosedFromTheKeyboardOpensAgainOnOneClick()
    {
        QObject *file = m_window->findChild<QObject *>(QStringLiteral("menu.file"));
        QObject *kovai = m_window->findChild<QObject *>(QStringLiteral("menu.kovai"));
        QQuickItem *fileTitle = menuTitleFor(file);
        QQuickItem *kovaiTitle = menuTitleFor(kovai);
        QVERIFY(fileTitle && kovaiTitle);
        // Titles follow the pointer on a desktop; the offscreen platform asks for no hover.
        fileTitle->setProperty("hoverEnabled", true);
        kovaiTitle->setProperty("hoverEnabled", true);
        auto restoreHover = qScopeGuard([&] {
            // reset() removes the value set above, so the title takes its default again. Writing
            // false would pin it instead. The guard also runs when a check fails halfway.
            QQmlProperty(fileTitle, QStringLiteral("hoverEnabled")).reset();
            QQmlProperty(kovaiTitle, QStringLiteral("hoverEnabled")).reset();
        });
        // Window and scene coordinates coincide, so the result can be passed to the mouse
        // functions directly.
        const auto centre = [](QQuickItem *item) {
            return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        };
        const auto shown = [](QObject *menu) { return menu->property("visible").toBool(); };
        QQuickItem *focused = m_window->activeFocusItem();
        // The test later asks that the focus returns to this item. The content item is ruled out
        // because focus resting there would not show that anything was restored.
        QVERIFY(focused && focused != m_window->contentItem());

        // Escape.
        QTest::mouseMove(m_window, centre(fileTitle));
        QTest::mouseClick(m_window, Qt::LeftButton, {}, centre(fileTitle));
        QTRY_VERIFY(shown(file));
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!shown(file));
        // Lets the closing settle while the pointer is still on the title, the situation the next
        // click has to cope with.
        QTest::qWait(50);
        // One click must open the menu. If the bar still took itself for active, this click would
        // only close it.
        QTest::mouseClick(m_window, Qt::LeftButton, {}, centre(fileTitle));
        QTRY_VERIFY(shown(file));
        // A click on the open menu's title still closes it, and the keyboard goes back.
        QTest::mouseClick(m_window, Qt::LeftButton, {}, centre(fileTitle));
        QTRY_VERIFY(!shown(file));
        QTRY_COMPARE(m_window->activeFocusItem(), focused);

        // Escape, then another title: one click opens it, and passing over a title does not.
        QTest::mouseClick(m_window, Qt::LeftButton, {}, centre(fileTitle));
        QTRY_VERIFY(shown(file));
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!shown(file));
        QTest::qWait(50);
        QTest::mouseMove(m_window, centre(kovaiTitle));
        QTest::qWait(50);
        // The pointer has been on the second title for 50 ms with no menu open, so hovering alone
        // must not have opened it.
        QVERIFY(!shown(kovai));
        QTest::mouseClick(m_window, Qt::LeftButton, {}, centre(kovaiTitle));
        QTRY_VERIFY(shown(kovai));
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!shown(kovai));
        // The keyboard is where it was before the menus.
        QTRY_COMPARE(m_window->activeFocusItem(), focused);

        // A row chosen from the keyboard.
        QTest::mouseClick(m_window, Qt::LeftButton, {}, centre(fileTitle));
        QTRY_VERIFY(shown(file));
        // Down goes to the first row and Return triggers it; the settings opening shows that this
        // row is the settings entry.
        QTest::keyClick(m_window, Qt::Key_Down);
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_VERIFY(root()->settingsPresented());
        QTRY_VERIFY(!shown(file));
        // Closed through the controller, not with a key or a click, so the bar stays just as the
        // chosen row left it.
        root()->setSettingsPresented(false);
        QTest::qWait(50);
        QTest::mouseClick(m_window, Qt::LeftButton, {}, centre(fileTitle));
        QTRY_VERIFY(shown(file));
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!shown(file));
        // Parks the pointer away from the titles, so that none is left hovered.
        QTest::mouseMove(m_window, QPoint(m_window->width() / 2, m_window->height() / 2));
    }
};

// The class is declared in a source file, so its moc output is included at the end, where the
// class is complete. Without it the Q_OBJECT class would not link.
KOV_TEST_MAIN(TestRootView)
#include "tst_rootview.moc"
