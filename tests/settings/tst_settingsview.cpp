// The settings pane and the support page in the real root view, offscreen, driven by
// mouse and keyboard; the key is saved into an in-memory keyring. Pictures land beside
// the test binary.

#include "chat/openaikeychain.h"
#include "foundation/torvanesettings.h"
#include "host/desktopbrowsermodel.h"
#include "shell/rootcontroller.h"
#include "shell/shellcontext.h"
#include "support/finders.h"
#include "support/memorysecretstore.h"
#include "support/testmain.h"

#include <QClipboard>
#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>

// One engine and one window serve all the slots, which Qt Test runs in the order of their
// declaration. Each slot therefore sets the session state it needs before it opens the pane, and
// closes the pane at its end.
class TestSettingsView : public QObject
{
    Q_OBJECT

    QQmlApplicationEngine *m_engine = nullptr;
    // Borrowed from the engine, which owns its root objects; the pointer is of no use once
    // cleanupTestCase has deleted the engine.
    QQuickWindow *m_window = nullptr;
    TorvaneSettings *m_settings = nullptr;
    // Shared with the keychain, so a test can look at the stored bytes themselves and not only at
    // what the pane reports.
    std::shared_ptr<MemorySecretStore> m_store;

    DesktopBrowserModel *browser() const { return ShellContext::instance()->browser(); }
    RootController *root() const { return ShellContext::instance()->root(); }

    // Gives null when no visible item has the name. Tests rely on that both ways: to wait for
    // something to appear and to check that it is hidden.
    QQuickItem *visibleItem(const QString &name) const { return TestSupport::visibleItem(m_window, name); }

    // Scrolls the nearest scrolling ancestor until the item is inside the window.
    void reveal(QQuickItem *item)
    {
        for (QQuickItem *parent = item->parentItem(); parent; parent = parent->parentItem()) {
            // An ancestor counts as scrolling only if it has both contentY and interactive, the
            // pair a Flickable offers. Others are passed over, and with no match nothing is
            // scrolled.
            if (parent->metaObject()->indexOfProperty("contentY") < 0 || !parent->property("interactive").isValid())
                continue;
            // The position is taken relative to the moving content item, so it does not depend on
            // how far the view is scrolled already.
            const QPointF inContent
                = item->mapToItem(parent->property("contentItem").value<QQuickItem *>(), QPointF(0, 0));
            const qreal maxY = std::max<qreal>(0, parent->property("contentHeight").toReal() - parent->height());
            // Aims to leave 120 pixels above the item. With content 1500 high in a view of 600,
            // maxY is 900: an item at 1000 gives 880, one at 50 gives -70 and is held at 0, and
            // one at 1400 gives 1280 and is held at 900.
            parent->setProperty("contentY", std::clamp<qreal>(inContent.y() - 120, 0, maxY));
            break;
        }
        // Runs the event loop so that bindings and layout follow the new scroll position before
        // anybody reads coordinates.
        QTest::qWait(30);
    }

    // Goes through real mouse events, so an item that is hidden, disabled or outside the window
    // fails here under its own name. A failed check returns from this helper only; the calling
    // slot carries on.
    void click(const QString &name)
    {
        QQuickItem *item = visibleItem(name);
        QVERIFY2(item, qPrintable(name));
        reveal(item);
        QVERIFY2(item->isEnabled(), qPrintable(name));
        // Has to be worked out after reveal, which may have moved the item.
        const QPoint centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QVERIFY2(QRect(QPoint(0, 0), m_window->size()).contains(centre), qPrintable(name));
        // The pointer arrives first, as a real one does.
        QTest::mouseMove(m_window, centre - QPoint(3, 2));
        QTest::mouseMove(m_window, centre);
        QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, centre);
    }

    void screenshot(const QString &name)
    {
        // Gives bindings, animations and rendering some time to catch up before the window is
        // grabbed.
        QTest::qWait(80);
        const QImage image = m_window->grabWindow();
        QVERIFY(!image.isNull());
        QVERIFY(image.save(
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("settings-%1.png").arg(name))));
    }

    // The default id matters beyond the session: savesAKeyFromThePane builds the keyring account
    // from the same string, so the two must change together.
    static WorkspaceSessionState signedIn(const QString &id = QStringLiteral("user-ada"))
    {
        WorkspaceIdentity identity;
        identity.id = id;
        identity.name = QStringLiteral("Ada Lovelace");
        identity.email = QStringLiteral("ada@example.com");
        identity.authProvider = QStringLiteral("email");
        return WorkspaceSessionState::authenticated(identity);
    }

    void openSettings()
    {
        // Opens the pane by triggering the menu's own action, so the route from menu to pane is
        // covered too. Returns only when the blocks that load late have stopped growing, which
        // click needs for steady positions.
        QObject *menu = m_window->findChild<QObject *>(QStringLiteral("menu.settings"));
        QVERIFY(menu);
        QVERIFY(QMetaObject::invokeMethod(menu, "trigger"));
        QTRY_VERIFY(visibleItem(QStringLiteral("settings-form")));
        // The messaging sections load when shown and change height when their answer comes:
        // positions are read once they stand.
        for (const char *name : {"settings.connected-channels", "settings.channel-history"}) {
            QQuickItem *section = visibleItem(QLatin1String(name));
            QVERIFY2(section, name);
            QObject *block = section->property("block").value<QObject *>();
            QVERIFY2(block, name);
            QTRY_VERIFY2(!block->property("loading").toBool(), name);
        }
        // The usage and wallet blocks load when shown and grow when their answer comes: wait
        // for it, so that nothing moves under the pointer.
        QTRY_VERIFY_WITH_TIMEOUT(settled(QStringLiteral("settings.usagePlan.state"), "loading")
                                     && settled(QStringLiteral("settings.wallet.state"), "busy"),
                                 30000);
        QTest::qWait(50);
    }
    // False while the object does not exist yet, so the wait in openSettings covers its creation
    // as well as its loading. The flag must be spelled as the property is, because an unknown
    // property reads as false and would count as settled.
    bool settled(const QString &name, const char *flag) const
    {
        QObject *state = m_window->findChild<QObject *>(name);
        return state && !state->property(flag).toBool();
    }
    // Waits until the form is really gone; otherwise the next openSettings could find the old form
    // and go on too early.
    void closeSettings()
    {
        root()->setSettingsPresented(false);
        QTRY_VERIFY(!visibleItem(QStringLiteral("settings-form")));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Nothing listens there: every session check fails at once.
        qputenv("TORVANE_API_BASE_URL", "http://127.0.0.1:9");
        // Settings, secret store and service address are all in place before the engine loads the
        // window, so nothing created from QML starts out with the real ones.
        m_settings = TestSupport::freshSharedSettings(this);
        m_store = std::make_shared<MemorySecretStore>();
        ShellContext::instance()->openAIKeychain()->setSecretStore(m_store);
        m_engine = new QQmlApplicationEngine(this);
        m_engine->load(QUrl(QStringLiteral("qrc:/qt-project.org/imports/Kov/Shell/Main.qml")));
        // A QML file that fails to load leaves this list empty, so the check has to come before
        // first().
        QCOMPARE(m_engine->rootObjects().size(), 1);
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
        QVERIFY(m_window);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        QVERIFY(TestSupport::waitForMainWindowViews(m_window));
        // The tests set the session state by hand, so the check made at start has to be over
        // first; a late answer could replace what they set.
        QTRY_VERIFY_WITH_TIMEOUT(browser()->workspaceSessionState().kind() != WorkspaceSessionState::Checking, 15000);
    }

    void cleanupTestCase()
    {
        // The engine also has this object as parent, but deleting it here takes down the window
        // and the QML scene earlier. A deleted QObject leaves its parent's list, so it is not
        // deleted twice.
        delete m_engine;
        m_engine = nullptr;
    }

    // Follows one key through its whole life: typed, saved, found again after reopening, then
    // removed, with the pane's text and the store's contents checked along the way.
    void savesAKeyFromThePane()
    {
        browser()->setWorkspaceSessionState(signedIn());
        openSettings();
        screenshot(QStringLiteral("signed-in"));
        // Fifteen items: the rooms of payments, messaging and the agent phone fill the five
        // places that said they were not built.
        for (const char *name : {"settings.usagePlan", "settings.wallet", "settings.connected-channels",
                                 "settings.channel-history", "agent-phone-section"})
            QVERIFY2(visibleItem(QLatin1String(name)), name);

        // Switches show the preferences as they are: these two start on and off.
        QVERIFY(visibleItem(QStringLiteral("settings.preference.useOpenAIFallback"))->property("checked").toBool());
        QVERIFY(!visibleItem(QStringLiteral("settings.voice-companion"))->property("checked").toBool());

        QQuickItem *field = visibleItem(QStringLiteral("settings.openai.key"));
        QVERIFY(field);
        reveal(field);
        QQuickItem *save = visibleItem(QStringLiteral("settings.openai.save"));
        // The field is still empty, and the rule for saving a key wants some text in it.
        QVERIFY(!save->isEnabled());
        // Reads the colour from the button's content item. A button without one gives an invalid
        // colour, so the later comparison needs a real label on both sides to mean anything.
        const auto labelColour = [](QQuickItem *button) {
            QObject *label = button->property("contentItem").value<QObject *>();
            return label ? label->property("color").value<QColor>() : QColor();
        };
        // A button that cannot act looks it.
        const QColor disabledLabel = labelColour(save);
        click(QStringLiteral("settings.openai.key"));
        // Key events go to the item with focus, so typing before this point could lose the first
        // letters.
        QTRY_VERIFY(field->hasActiveFocus());
        // The QByteArray leaves out the closing null character. Looping over a bare string literal
        // would include it and send one key press too many.
        for (const char c : QByteArrayLiteral("sk-from-the-keyboard"))
            QTest::keyClick(m_window, c);
        QCOMPARE(field->property("text").toString(), QStringLiteral("sk-from-the-keyboard"));
        QTRY_VERIFY(save->isEnabled());
        QVERIFY2(labelColour(save) != disabledLabel,
                 qPrintable(disabledLabel.name() + QLatin1Char(' ') + labelColour(save).name()));
        // click scrolls to the same button again, and doing it here first means that this second
        // scroll changes nothing. The y value read next can then be compared fairly with the one
        // after saving.
        reveal(save);
        const qreal buttonsAt = save->mapToScene(QPointF(0, 0)).y();
        click(QStringLiteral("settings.openai.save"));
        QQuickItem *status = visibleItem(QStringLiteral("settings.openai.status"));
        QVERIFY(status);
        QTRY_COMPARE(status->property("text").toString(),
                     QStringLiteral("API key saved in your keyring for this account."));
        // The status takes a line kept for it: the buttons stay where they were.
        QCOMPARE(save->mapToScene(QPointF(0, 0)).y(), buttonsAt);
        // The typed secret must not stay in the field once it is stored.
        QCOMPARE(field->property("text").toString(), QString());
        QVERIFY(visibleItem(QStringLiteral("settings.openai.remove"))->isEnabled());
        // Builds the store's key from the same service and account functions as the keychain, so
        // the lookup below shows that the key was filed under this user.
        const QString item = MemorySecretStore::itemKey(OpenAIKeychain::service(),
                                                        *OpenAIKeychain::account(QStringLiteral("user-ada")));
        QCOMPARE(m_store->items.value(item), QByteArray("sk-from-the-keyboard"));
        screenshot(QStringLiteral("key-saved"));

        // Another opening starts clean and shows the account's hint.
        closeSettings();
        openSettings();
        QTRY_COMPARE(visibleItem(QStringLiteral("settings.openai.status"))->property("text").toString(),
                     QStringLiteral("API key saved in your keyring for this account."));
        click(QStringLiteral("settings.openai.remove"));
        QTRY_COMPARE(visibleItem(QStringLiteral("settings.openai.status"))->property("text").toString(),
                     QStringLiteral("API key removed."));
        // The text alone would not prove the removal, so the store is asked as well.
        QVERIFY(!m_store->items.contains(item));
        closeSettings();
    }

    void themeCardsChooseTheTheme()
    {
        browser()->setWorkspaceSessionState(signedIn());
        openSettings();
        // The agent phone section above loads when shown and grows when its answer comes.
        QTRY_VERIFY(!browser()->isAgentPhoneActionInFlight());
        click(QStringLiteral("theme-cinematic"));
        // The choice has to reach the shared settings object, not just the look of the card.
        QTRY_COMPARE(m_settings->interfaceStyle(), QStringLiteral("cinematic"));
        QQuickItem *card = visibleItem(QStringLiteral("theme-cinematic"));
        QVERIFY(card->property("isSelected").toBool());
        // Only one card may be marked: picking the new theme must clear the old one.
        QVERIFY(!visibleItem(QStringLiteral("theme-studio"))->property("isSelected").toBool());
        screenshot(QStringLiteral("theme-picked"));
        // Switching back tests the other direction and leaves the later slots with the studio
        // theme.
        click(QStringLiteral("theme-studio"));
        QTRY_COMPARE(m_settings->interfaceStyle(), QStringLiteral("studio"));
        closeSettings();
    }

    void instructionEditorInTheView()
    {
        browser()->setWorkspaceSessionState(signedIn());
        AgentInstructionProfile builder;
        builder.id = QStringLiteral("developer");
        builder.name = QStringLiteral("Builder");
        builder.voice = QStringLiteral("ash");
        builder.role = QStringLiteral("Writes and reviews code");
        builder.instructions = {QStringLiteral("Prefer small, tested changes.")};
        // Equal lists and a false flag make the profile not customized, which is why the restore
        // button is expected to be disabled further down.
        builder.defaultInstructions = builder.instructions;
        builder.customized = false;
        browser()->setAgentInstructionProfiles({builder});
        openSettings();
        // The editor is hidden until its disclosure is clicked, so its items can be looked up only
        // after that.
        QVERIFY(!visibleItem(QStringLiteral("agent-instructions.developer.text")));
        click(QStringLiteral("agent-instructions.developer.disclosure"));
        QTRY_VERIFY(visibleItem(QStringLiteral("agent-instructions.developer.text")));
        QQuickItem *save = visibleItem(QStringLiteral("agent-instructions.developer.save"));
        QVERIFY(save && !save->isEnabled());
        QVERIFY(!visibleItem(QStringLiteral("agent-instructions.developer.restore"))->isEnabled());
        click(QStringLiteral("agent-instructions.developer.text"));
        // The click puts the cursor wherever the pointer landed; Ctrl+End moves it to the end, so
        // the typed line follows the existing text instead of splitting it.
        QTest::keyClick(m_window, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(m_window, Qt::Key_Return);
        for (const char c : QByteArrayLiteral("- Run the tests"))
            QTest::keyClick(m_window, c);
        // The text now gives two instructions, "Prefer small, tested changes." and "Run the
        // tests", against one in the profile, so there is something to save.
        QTRY_VERIFY(save->isEnabled());
        screenshot(QStringLiteral("instructions"));
        // Nothing answers at the service address: the error lands under the buttons and the
        // typed text stays.
        click(QStringLiteral("agent-instructions.developer.save"));
        QQuickItem *status = visibleItem(QStringLiteral("agent-instructions.developer.status"));
        // The status is looked up anew on each try, because it may not be visible yet right after
        // the click. The wait ends at the first text other than the one for a running save.
        QTRY_VERIFY_WITH_TIMEOUT((status = visibleItem(QStringLiteral("agent-instructions.developer.status")))
                                     && status->property("text").toString() != QStringLiteral("Saving\u2026"),
                                 15000);
        // The failed save is no longer in flight and the text still differs from the profile, so
        // the user can try again at once.
        QVERIFY(save->isEnabled());
        // Compares the raw text with its hyphen: the editor keeps what was typed and does not show
        // the normalised lines.
        QVERIFY(visibleItem(QStringLiteral("agent-instructions.developer.text"))
                    ->property("text")
                    .toString()
                    .endsWith(QStringLiteral("- Run the tests")));
        closeSettings();
        // The browser model outlives this slot, so the profile is taken out again for the ones
        // that follow.
        browser()->setAgentInstructionProfiles({});
    }

    void signedOutRules()
    {
        browser()->setWorkspaceSessionState(WorkspaceSessionState::signedOut());
        openSettings();
        QVERIFY(visibleItem(QStringLiteral("settings.sign-in")));
        QVERIFY(visibleItem(QStringLiteral("settings.create-account")));
        QVERIFY(visibleItem(QStringLiteral("agent-instructions.signed-out")));
        // These sections stay on screen when nobody is signed in but cannot be used, so both
        // conditions are checked together.
        for (const char *section : {"settings.section.model-routing", "settings.section.openai",
                                    "settings.section.workspace", "settings.section.approval-gates"}) {
            QQuickItem *item = visibleItem(QLatin1String(section));
            QVERIFY2(item && !item->isEnabled(), section);
        }
        // The voice companion switch and the theme cards need no account and must keep working.
        QVERIFY(visibleItem(QStringLiteral("settings.voice-companion"))->isEnabled());
        QVERIFY(visibleItem(QStringLiteral("theme-glass"))->isEnabled());
        QCOMPARE(visibleItem(QStringLiteral("settings.openai.status"))->property("text").toString(),
                 QStringLiteral("Sign in before saving a local API key."));
        screenshot(QStringLiteral("signed-out"));
        click(QStringLiteral("settings.sign-in"));
        QTRY_VERIFY(browser()->isAuthenticationPresented());
        // The sign-in prompt is put away by hand, so it does not stay open over the window for the
        // next slot.
        browser()->setAuthenticationPresented(false);
        closeSettings();
    }

    void supportPageActions()
    {
        browser()->setWorkspaceSessionState(signedIn());
        browser()->loadRoute(TorvaneRoute::Support);
        QTRY_VERIFY(visibleItem(QStringLiteral("SupportWorkspaceView")));
        screenshot(QStringLiteral("support"));

        click(QStringLiteral("support.copy-diagnostics"));
        // The clipboard holds the text that SupportPage::diagnosticsText builds, five lines joined
        // by line breaks with none at the end; one at the end would make the size six.
        const QStringList lines = QGuiApplication::clipboard()->text().split(u'\n');
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines.at(0), QStringLiteral("Kov AI Desktop"));
        QVERIFY(lines.at(1).startsWith(QStringLiteral("Version: ")));
        QCOMPARE(lines.at(2), QStringLiteral("Surface: Support"));
        // The full address can be expected here only because the support page's own address has no
        // user info, query or fragment, which the diagnostics would drop.
        QCOMPARE(lines.at(3), QStringLiteral("Current URL: ") + browser()->currentURLString());
        QCOMPARE(lines.at(4), QStringLiteral("Browser tabs: ") + QString::number(browser()->browserTabs().size()));
        QQuickItem *copyRow = visibleItem(QStringLiteral("support.copy-diagnostics"));
        // Checked without waiting, so the title has to change within the click itself. It must
        // then go back by itself within five seconds.
        QCOMPARE(copyRow->property("title").toString(), QStringLiteral("Diagnostics copied"));
        QTRY_COMPARE_WITH_TIMEOUT(copyRow->property("title").toString(), QStringLiteral("Copy diagnostics"), 5000);

        // Settings: the pane opens over the support route, which stays.
        click(QStringLiteral("support.settings"));
        QTRY_VERIFY(visibleItem(QStringLiteral("settings-form")));
        QCOMPARE(browser()->activeRoute().kind(), TorvaneRoute::Support);
        closeSettings();

        click(QStringLiteral("support.help-center"));
        // The help page opens in a browser tab inside the app, so unlike the settings pane it does
        // change the active route.
        QTRY_COMPARE(browser()->activeRoute().kind(), TorvaneRoute::BrowserWorkspace);
        // The new tab is expected at the end of the list, with its title already set.
        QCOMPARE(browser()->browserTabs().last().title, QStringLiteral("Kov AI Support"));
    }
};

KOV_TEST_MAIN(TestSettingsView)
#include "tst_settingsview.moc"
