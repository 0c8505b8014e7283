#include "foundation/icons.h"
#include "foundation/torvanesettings.h"
#include "host/desktopbrowsermodel.h"
#include "host/webprofile.h"
#include "platform/filechooser.h"
#include "shell/shellcontext.h"
#include "standinservice.h"
#include "support/fakeplatform.h"
#include "support/finders.h"
#include "support/testmain.h"

#include <QDir>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QWheelEvent>

// The browser screen in the real root view, offscreen, driven by mouse and keyboard, with
// pages of the stand-in in its tabs. A picture with three tabs lands beside the binary.
class TestBrowserScreen : public QObject
{
    Q_OBJECT

    Standin::Service m_service;
    QTemporaryDir m_storage;
    // The view factory is built on this profile and the profile on folders in m_storage, so they
    // are declared in that order and released in the reverse one.
    std::unique_ptr<WebProfile> m_profile;
    std::unique_ptr<WebEngineViewFactory> m_views;
    FakeDesktopLauncher m_launcher;
    FakeMicrophoneAuthorization m_microphone;
    FakeApplicationLauncher m_applications;
    FakeFileChooser m_files;
    DesktopBrowserModel *m_model = nullptr;
    QQmlApplicationEngine *m_engine = nullptr;
    QQuickWindow *m_window = nullptr;

    QString page(const QString &name) const
    {
        return m_service.baseUrl().toString() + QStringLiteral("/pages/") + name;
    }

    // Returns null while nothing visible has the name, which lets callers poll for an item to
    // appear or to go away.
    QQuickItem *visibleItem(const QString &name) const
    {
        if (QQuickItem *found = TestSupport::visibleItem(m_window, name))
            return found;
        // Popups (the hand-off menu) live in the window's overlay.
        const auto items = m_window->findChildren<QQuickItem *>(name);
        for (QQuickItem *item : items) {
            if (item->isVisible())
                return item;
        }
        return nullptr;
    }

    void screenshot(const QString &name)
    {
        const QImage image = m_window->grabWindow();
        QVERIFY(!image.isNull());
        QVERIFY(image.save(
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("browserscreen-%1.png").arg(name))));
    }

    // Pills are named by their position in the strip, not by their tab: once the first tab is
    // closed, index 0 means the tab that was second. With n tabs, pill(n) is null.
    QQuickItem *pill(int index) const { return visibleItem(QStringLiteral("browser.tab.%1").arg(index)); }

    QQuickItem *inside(QQuickItem *parent, const QString &name) const { return TestSupport::findVisible(parent, name); }

    void click(QQuickItem *item)
    {
        // A missing item fails the test here, before its size is read.
        QVERIFY(item);
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        // Hover first, as a pointer does: a tooltip left open by the previous hover (a slow
        // machine lets its delay run out) closes and cannot take the click.
        QTest::mouseMove(m_window, centre.toPoint());
        QTest::qWait(50);
        QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    }

    QString pillTitle(int index) const
    {
        QQuickItem *title = inside(pill(index), QStringLiteral("tabPill.title"));
        return title ? title->property("text").toString() : QString();
    }

    // The page item placed in the screen: the selected tab's engine view.
    QQuickItem *placedPage() const
    {
        QQuickItem *holder = visibleItem(QStringLiteral("browser.page"));
        if (!holder)
            return nullptr;
        // The class is matched by part of its name, because QML can add a prefix or a suffix to
        // it. Hidden children are passed over, so the result is the page on show.
        for (QQuickItem *child : holder->childItems()) {
            if (child->isVisible()
                && QString::fromLatin1(child->metaObject()->className()).contains(QLatin1String("WebEngineView")))
                return child;
        }
        return nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_service.listen() > 0);
        Icons::installTheme();
        // Nothing listens at the service address; the stand-in only serves ordinary web pages.
        qputenv("TORVANE_API_BASE_URL", "http://127.0.0.1:9");
        TorvaneSettings *settings = TestSupport::freshSharedSettings(this);
        m_profile = std::make_unique<WebProfile>(m_storage.filePath(QStringLiteral("data")),
                                                 m_storage.filePath(QStringLiteral("cache")));
        m_views = std::make_unique<WebEngineViewFactory>(m_profile.get());
        // The model gets plain pointers to these fakes. They are members of the test, so they are
        // still there when cleanupTestCase() deletes the model.
        DesktopBrowserModel::Collaborators c{settings, m_views.get(), &m_launcher, &m_microphone};
        c.applications = &m_applications;
        c.files = &m_files;
        // With only Chromium's entry present, the hand-off menu is expected to offer Chromium in
        // the place where Chrome could stand.
        m_applications.installed = {QStringLiteral("chromium.desktop")};
        m_model = new DesktopBrowserModel(c, this);
        // Set before Main.qml is loaded, so the root view is built with a browser already in
        // place.
        ShellContext::instance()->setBrowser(m_model);

        m_engine = new QQmlApplicationEngine(this);
        m_engine->load(QUrl(QStringLiteral("qrc:/qt-project.org/imports/Kov/Shell/Main.qml")));
        // load() returns nothing, and a QML error shows only as a missing root object.
        QCOMPARE(m_engine->rootObjects().size(), 1);
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
        QVERIFY(m_window);
        // A fixed size keeps the layout the same on each run: later tests click at fixed points in
        // a page and count on eleven tabs being too wide for the strip.
        m_window->resize(1366, 768);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        QVERIFY(TestSupport::waitForMainWindowViews(m_window));
        // The model's own session check has to end first; a result arriving later could replace
        // the signed-in state set below.
        QTRY_VERIFY_WITH_TIMEOUT(m_model->workspaceSessionState().kind() != WorkspaceSessionState::Checking, 15000);
        WorkspaceIdentity identity;
        identity.id = QStringLiteral("user-1");
        identity.name = QStringLiteral("Ada Lovelace");
        identity.email = QStringLiteral("ada@example.com");
        identity.authProvider = QStringLiteral("email");
        m_model->setWorkspaceSessionState(WorkspaceSessionState::authenticated(identity));
    }

    void cleanupTestCase()
    {
        // The engine goes first, since its items use the model and show the views. The shell
        // context then lets go of the model before it is deleted, and the factory goes before the
        // profile it was given.
        delete m_engine;
        m_engine = nullptr;
        ShellContext::instance()->setBrowser(nullptr);
        delete m_model;
        m_views.reset();
        m_profile.reset();
        qunsetenv("TORVANE_API_BASE_URL");
    }

    void theFirstTabLoadsWhenFirstShown()
    {
        // The agent opened a tab beside the first one, which was never loaded.
        m_model->openInAppBrowserTab(QUrl(page(QStringLiteral("alpha"))));
        QTRY_VERIFY(pill(1));
        // The first tab exists in the model, but its view has no address until the tab is shown.
        QVERIFY(m_model->browserTabSessions().front()->webView->url().isEmpty());
        click(inside(pill(0), QStringLiteral("tabPill.select")));
        QTRY_COMPARE(visibleItem(QStringLiteral("browser.address"))->property("text").toString(),
                     WorkspaceAddresses::gmailInbox().toString());
        QCOMPARE(m_model->browserTabSessions().front()->webView->url(), WorkspaceAddresses::gmailInbox());
        QTRY_VERIFY(placedPage());
        QCOMPARE(placedPage()->property("url").toUrl(), WorkspaceAddresses::gmailInbox());
        // Reload reaches the same view.
        click(visibleItem(QStringLiteral("browser.reload")));
        QTRY_COMPARE(placedPage()->property("url").toUrl(), WorkspaceAddresses::gmailInbox());
        // Leaves the first tab alone in the strip, which is the state the next test counts from.
        m_model->closeBrowserTab(m_model->browserTabs().at(1).id);
        QTRY_VERIFY(!pill(1));
    }

    void tabsOpenedElsewhereShowInTheStrip()
    {
        // One tab is left from the test before, so these three become pills 1 to 3 and the last of
        // them, Gamma, ends up selected.
        for (const char *name : {"alpha", "beta", "gamma"})
            m_model->openInAppBrowserTab(QUrl(page(QLatin1String(name))));
        QTRY_VERIFY(visibleItem(QStringLiteral("route.browser")));
        QTRY_VERIFY(pill(3));
        // The first tab is closed with its close button: three remain.
        // The row places the pills on a later frame.
        QTRY_VERIFY(pill(3)->x() > pill(2)->x() && pill(2)->x() > pill(1)->x() && pill(1)->x() > pill(0)->x());
        click(inside(pill(0), QStringLiteral("tabPill.close")));
        // Closing pill 0 moves the others down by one: Alpha, Beta and Gamma are now 0, 1 and 2,
        // and index 3 no longer exists.
        QTRY_VERIFY(!pill(3));
        QTRY_VERIFY(pill(2)->x() > pill(1)->x() && pill(1)->x() > pill(0)->x());
        QTRY_COMPARE_WITH_TIMEOUT(pillTitle(0), QStringLiteral("Alpha"), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(pillTitle(1), QStringLiteral("Beta"), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(pillTitle(2), QStringLiteral("Gamma"), 20000);
        QCOMPARE(visibleItem(QStringLiteral("browser.address"))->property("text").toString(),
                 page(QStringLiteral("gamma")));
        // Gamma has loaded a single page, so there is nothing to go back to.
        QVERIFY(!visibleItem(QStringLiteral("browser.back"))->isEnabled());
    }

    void clickingAPillShowsItsPage()
    {
        // Gamma is still selected from the test before. Its view is kept to show that a switch
        // puts another view in place and hides this one without destroying it.
        QQuickItem *gammaView = placedPage();
        QVERIFY(gammaView);
        click(inside(pill(0), QStringLiteral("tabPill.select")));
        QTRY_COMPARE(m_model->selectedBrowserTabID(), std::optional<QUuid>(m_model->browserTabs().at(0).id));
        // Between the two pages the holder may be empty for a moment, so a null result must not
        // pass as a different view.
        QTRY_VERIFY(placedPage() && placedPage() != gammaView);
        QVERIFY(!gammaView->isVisible());
        QTRY_COMPARE(visibleItem(QStringLiteral("browser.address"))->property("text").toString(),
                     page(QStringLiteral("alpha")));
    }

    void typingAnAddressLoadsItIntoTheSelectedTab()
    {
        QQuickItem *field = visibleItem(QStringLiteral("browser.address"));
        click(field);
        QTRY_VERIFY(field->hasActiveFocus());
        // The field already holds the page's address; selecting it all makes the typed text
        // replace it instead of being added to it.
        QTest::keySequence(m_window, QKeySequence::SelectAll);
        for (const QChar c : page(QStringLiteral("delta")))
            QTest::keyClick(m_window, c.toLatin1());
        // Typing alone loads nothing.
        QTest::qWait(100);
        QCOMPARE(m_model->browserTabs().at(0).urlString, page(QStringLiteral("alpha")));
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(pillTitle(0), QStringLiteral("Delta"), 20000);
        // The address was loaded into the same tab: still three tabs, and now a history of two
        // pages, alpha and delta, which enables the back button.
        QCOMPARE(m_model->browserTabs().size(), 3);
        QTRY_VERIFY_WITH_TIMEOUT(visibleItem(QStringLiteral("browser.back"))->isEnabled(), 10000);
    }

    // A new tab is opened to go somewhere: what the person types next is its address.
    void aNewTabTakesTheTypedAddress()
    {
        // Also the index of the tab about to be opened: with three tabs before, the new pill is
        // number 3.
        const int tabs = m_model->browserTabs().size();
        const std::optional<QUuid> selected = m_model->selectedBrowserTabID();
        click(visibleItem(QStringLiteral("browser.newTab")));
        QTRY_COMPARE(m_model->browserTabs().size(), tabs + 1);
        QQuickItem *field = visibleItem(QStringLiteral("browser.address"));
        // No click on the field comes before this: opening the tab has to move the focus there by
        // itself.
        QTRY_VERIFY(field->hasActiveFocus());
        QTest::qWait(100);
        for (const QChar c : page(QStringLiteral("alpha")))
            QTest::keyClick(m_window, c.toLatin1());
        // The new tab's own address arriving meanwhile leaves what was typed alone.
        QTest::qWait(300);
        QCOMPARE(field->property("text").toString(), page(QStringLiteral("alpha")));
        // The button is used here, where the test for typing an address pressed Return.
        click(visibleItem(QStringLiteral("browser.go")));
        QTRY_COMPARE_WITH_TIMEOUT(pillTitle(tabs), QStringLiteral("Alpha"), 20000);
        // Tab count and selection go back to what they were, because later tests rely on tab 0
        // being the selected one.
        m_model->closeBrowserTab(m_model->browserTabs().at(tabs).id);
        QTRY_COMPARE(m_model->browserTabs().size(), tabs);
        m_model->selectBrowserTab(*selected);
        QTRY_COMPARE(m_model->selectedBrowserTabID(), selected);
    }

    void handOffMenuNamesTheInstalledBrowser()
    {
        // Neither Chrome nor Chromium: the default browser alone is offered.
        const QStringList installed = m_applications.installed;
        // The list is changed while the screen is running, and the menu is expected to follow at
        // its next opening. A browser list read once at startup would fail here.
        m_applications.installed.clear();
        click(visibleItem(QStringLiteral("browser.handOff")));
        QTRY_VERIFY(visibleItem(QStringLiteral("browser.handOff.default")));
        QVERIFY(!visibleItem(QStringLiteral("browser.handOff.chrome")));
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!visibleItem(QStringLiteral("browser.handOff.default")));
        m_applications.installed = installed;
        click(visibleItem(QStringLiteral("browser.handOff")));
        QTRY_VERIFY(visibleItem(QStringLiteral("browser.handOff.chrome")));
        QCOMPARE(visibleItem(QStringLiteral("browser.handOff.default"))->property("text").toString(),
                 QStringLiteral("Default browser"));
        QCOMPARE(visibleItem(QStringLiteral("browser.handOff.chrome"))->property("text").toString(),
                 QStringLiteral("Chromium"));
        click(visibleItem(QStringLiteral("browser.handOff.chrome")));
        QTRY_COMPARE(m_applications.launches.size(), 1);
        QCOMPARE(m_applications.launches.first().first, QStringLiteral("chromium.desktop"));
        // The page handed over is that of the selected tab, which the typing test moved from alpha
        // to delta.
        QCOMPARE(m_applications.launches.first().second, QList<QUrl>{QUrl(page(QStringLiteral("delta")))});
    }

    void aTabPastTheStripsEdgeCanBeReached()
    {
        const qsizetype before = m_model->browserTabs().size();
        const auto selected = m_model->selectedBrowserTabID();
        // Eight more tabs on top of the three there make eleven, so last is 10 and the pills no
        // longer fit side by side.
        for (int i = 0; i < 8; ++i)
            m_model->openInAppBrowserTab(QUrl(page(QStringLiteral("alpha"))));
        const int last = int(m_model->browserTabs().size()) - 1;
        QTRY_VERIFY(pill(last));
        // Three parents up from a pill is the Flickable that scrolls the strip. The check below
        // catches a change in that nesting.
        QQuickItem *scroller = pill(last)->parentItem()->parentItem()->parentItem();
        QVERIFY(scroller->inherits("QQuickFlickable"));
        // True when the whole width of the item lies inside the visible part of the strip. Half a
        // pixel is allowed on either side for fractional positions: a left edge at -0.3 counts as
        // shown, one at -2 does not.
        const auto shown = [scroller](QQuickItem *item) {
            const QRectF rect = item->mapRectToItem(scroller, QRectF(0, 0, item->width(), item->height()));
            return rect.left() >= -0.5 && rect.right() <= scroller->width() + 0.5;
        };
        QTRY_VERIFY(scroller->property("contentWidth").toReal() > scroller->width());
        // The new tab is selected, and shows whole rather than under "+".
        QTRY_VERIFY(shown(pill(last)));
        QVERIFY(!shown(pill(0)));
        // The mouse wheel brings the first pills back.
        const QPointF at = scroller->mapToScene(QPointF(scroller->width() / 2, scroller->height() / 2));
        // Each event is one ordinary wheel notch (120 units) away from the person, with a pause
        // for the strip to move. The loop ends as soon as the first pill is whole; twenty notches
        // are the limit, and the check after it fails if they were not enough.
        for (int i = 0; i < 20 && !shown(pill(0)); ++i) {
            QWheelEvent wheel(at, m_window->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(m_window, &wheel);
            QTest::qWait(20);
        }
        QVERIFY(shown(pill(0)));
        // New tabs are added at the end, so closing from the end removes just the eight opened
        // here and leaves the older ones in place.
        while (m_model->browserTabs().size() > before)
            m_model->closeBrowserTab(m_model->browserTabs().last().id);
        QTRY_VERIFY(!pill(int(before)));
        if (selected)
            m_model->selectBrowserTab(*selected);
    }

    // A pill lives as long as its tab: a press on one survives a tab opening beside it and
    // the strip being republished before the release.
    void aClickOnAPillSurvivesUpdatesOfTheStrip()
    {
        const auto selected = m_model->selectedBrowserTabID();
        const int tabs = int(m_model->browserTabs().size());
        QVERIFY(tabs >= 2);
        // A QPointer turns null when its object is destroyed, so it shows whether the strip threw
        // the pressed pill away.
        QPointer<QQuickItem> held = inside(pill(1), QStringLiteral("tabPill.select"));
        QVERIFY(held);
        const QPoint centre = held->mapToScene(QPointF(held->width() / 2, held->height() / 2)).toPoint();
        QTest::mouseMove(m_window, centre);
        QTest::qWait(50);
        QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, centre);
        // The tab opens between press and release. If the strip rebuilt its pills for it, the
        // pressed item would be gone and the release would select nothing.
        m_model->openInAppBrowserTab(QUrl(page(QStringLiteral("alpha"))));
        QTRY_VERIFY(pill(tabs));
        m_model->refreshBrowserTabSnapshots();
        QTest::qWait(50);
        QVERIFY(held);
        // Being alive is not enough: the strip must still show the same item at this place, not a
        // fresh one beside the old.
        QCOMPARE(inside(pill(1), QStringLiteral("tabPill.select")), held.data());
        QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, centre);
        // Opening the extra tab moved the selection to it, so finding tab 1 selected shows that
        // the click was completed.
        QTRY_COMPARE(m_model->selectedBrowserTabID(), std::optional<QUuid>(m_model->browserTabs().at(1).id));
        m_model->closeBrowserTab(m_model->browserTabs().last().id);
        QTRY_VERIFY(!pill(tabs));
        if (selected)
            m_model->selectBrowserTab(*selected);
    }

    void pictureWithThreeTabs()
    {
        QTRY_VERIFY_WITH_TIMEOUT(!m_model->isLoading(), 10000);
        // Loading being over does not mean the pages are painted; this leaves time for the last
        // frames before the picture is taken.
        QTest::qWait(500);
        const QImage image = m_window->grabWindow();
        QVERIFY(!image.isNull());
        QVERIFY(image.save(
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("browserscreen-three-tabs.png"))));
    }

    void realDialogsAnswerOnce_data()
    {
        QTest::addColumn<bool>("saving");
        QTest::addColumn<bool>("accept");
        QTest::newRow("open, cancelled") << false << false;
        QTest::newRow("save, cancelled") << true << false;
        QTest::newRow("save, accepted") << true << true;
    }
    void realDialogsAnswerOnce()
    {
        QFETCH(bool, saving);
        QFETCH(bool, accept);
        // The real chooser is used here in place of the fake that the model was given.
        QuickFileChooser chooser;
        int answers = 0;
        std::optional<QUrl> saved;
        if (saving) {
            FileChooser::SaveOptions options;
            options.title = QStringLiteral("Save image");
            options.suggestedName = QStringLiteral("Kov-AI-image.jpg");
            options.nameFilters = {QStringLiteral("JPEG image (*.jpg *.jpeg *.JPG *.JPEG)")};
            chooser.chooseFileToSave(options, this, [&](const std::optional<QUrl> &file) {
                ++answers;
                saved = file;
            });
        } else {
            chooser.chooseFilesToOpen(
                {QStringLiteral("Attach documents"), QString(), {QStringLiteral("Documents (*.txt)")}, true}, this,
                [&](const std::optional<QList<QUrl>> &files) {
                    ++answers;
                    // Cancelling is reported as no value at all, which differs from an empty list
                    // of files.
                    QVERIFY(!files);
                });
        }
        QObject *dialog = nullptr;
        // Searches all of the window's objects by class name, since visibleItem() looks only at
        // items with a known object name. The dialog may take a moment to be created, so this is
        // called until it finds one.
        auto findDialog = [&] {
            for (QObject *object : m_window->findChildren<QObject *>()) {
                if (QString::fromLatin1(object->metaObject()->className()).contains(QLatin1String("FileChooserDialog")))
                    dialog = object;
            }
            return dialog != nullptr;
        };
        QTRY_VERIFY(findDialog());
        QVERIFY(dialog->property("visible").toBool());
        QCOMPARE(dialog->property("title").toString(),
                 saving ? QStringLiteral("Save image") : QStringLiteral("Attach documents"));
        // The suggested name must already be filled in; the folder before it is left open, as it
        // depends on the machine.
        if (saving)
            QVERIFY(dialog->property("selectedFile").toUrl().toString().endsWith(QLatin1String("/Kov-AI-image.jpg")));
        // Calls the dialog's own accept or reject, so the test does not depend on how its buttons
        // are laid out.
        QMetaObject::invokeMethod(dialog, accept ? "accept" : "reject");
        QTRY_COMPARE(answers, 1);
        QPointer<QObject> gone(dialog);
        QTRY_VERIFY(!gone);
        // Counted again once the dialog is destroyed: closing and destroying it must not bring a
        // second answer.
        QCOMPARE(answers, 1);
        if (saving)
            QCOMPARE(saved.has_value(), accept);
    }

    void closingTheSelectedPillSelectsItsNeighbour()
    {
        // The tabs are Delta, Beta and Gamma, with Delta selected. Closing it makes Beta number 0,
        // and the selection and the address field are expected to move to it.
        click(inside(pill(0), QStringLiteral("tabPill.close")));
        QTRY_VERIFY(!pill(2));
        QTRY_VERIFY(pill(1)->x() > pill(0)->x());
        QTRY_COMPARE(pillTitle(0), QStringLiteral("Beta"));
        QCOMPARE(m_model->selectedBrowserTabID(), std::optional<QUuid>(m_model->browserTabs().at(0).id));
        QTRY_COMPARE(visibleItem(QStringLiteral("browser.address"))->property("text").toString(),
                     page(QStringLiteral("beta")));
    }

    // A page's title is text: markup in it draws nothing and fetches nothing.
    void tabTitlesShowMarkupAsText()
    {
        const QString beacon = m_service.baseUrl().toString() + QStringLiteral("/__markup/tab.png");
        const QString title = QStringLiteral("<img src=\"%1\">Quarterly plan").arg(beacon);
        QUrl hostile(page(QStringLiteral("hostile")));
        QUrlQuery query;
        // The title travels in the page's query, and the comparison below expects it back
        // character for character, with the markup still in it.
        query.addQueryItem(QStringLiteral("title"), title);
        hostile.setQuery(query);
        m_model->openInAppBrowserTab(hostile);
        const int index = int(m_model->browserTabs().size()) - 1;
        QTRY_COMPARE_WITH_TIMEOUT(pillTitle(index), title, 20000);
        QCOMPARE(inside(pill(index), QStringLiteral("tabPill.title"))->property("textFormat").toInt(),
                 int(0)); // PlainText
        // Drawing a frame gives the pill its chance to fetch the picture, if it were to treat the
        // title as markup.
        QVERIFY(!m_window->grabWindow().isNull());
        // The same text in a label of the automatic format fetches the picture: the stand-in
        // would have seen the pill's fetch.
        QQmlComponent component(m_engine);
        component.setData("import QtQuick\nText {}", QUrl());
        std::unique_ptr<QQuickItem> label(qobject_cast<QQuickItem *>(component.create()));
        QVERIFY(label);
        label->setProperty("text", QString(title).replace(QLatin1String("tab.png"), QLatin1String("label.png")));
        label->setParentItem(m_window->contentItem());
        QTRY_VERIFY_WITH_TIMEOUT(!m_service.requests(QStringLiteral("/__markup/label.png")).isEmpty(), 10000);
        // Checked only after the label's fetch has arrived. The pill got its title earlier and so
        // had more time, which makes an empty record mean something.
        QVERIFY(m_service.requests(QStringLiteral("/__markup/tab.png")).isEmpty());

        // The pill's tool tip repeats the page's address: the window's one shared tool tip
        // draws plain text too.
        QQmlComponent tip(m_engine);
        // The shared tool tip is reached through an attached property, which is easiest to read
        // from QML; this small item copies its text format into a plain property.
        tip.setData("import QtQuick\nimport QtQuick.Controls\nItem { property int format: "
                    "ToolTip.toolTip.contentItem.textFormat }",
                    QUrl());
        std::unique_ptr<QObject> reader(tip.create());
        QVERIFY2(reader, qPrintable(tip.errorString()));
        QCOMPARE(reader->property("format").toInt(), 0); // Text.PlainText
    }

    // A site in a tab hands a mail address to the desktop only from the person's click in its
    // main frame, once, and only after the person confirms it.
    void mailLinksLeaveOnlyAfterARealClickAndAConfirmation()
    {
        // The launcher's record is shared by the whole class, and the counts below start from
        // nothing.
        m_launcher.opened.clear();
        m_model->openInAppBrowserTab(QUrl(m_service.baseUrl().toString() + QStringLiteral("/fixtures/handoff.html")));
        const int index = int(m_model->browserTabs().size()) - 1;
        QTRY_COMPARE_WITH_TIMEOUT(pillTitle(index), QStringLiteral("Hand-off fixture"), 20000);
        // The frame is a document of its own. Its request and the end of loading are awaited so
        // that the clicks and scripts below find it in place.
        QTRY_VERIFY_WITH_TIMEOUT(!m_service.requests(QStringLiteral("/fixtures/handoff-frame.html")).isEmpty(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!m_model->isLoading(), 20000);
        QTRY_VERIFY(placedPage());
        QQuickItem *view = placedPage();
        HandOffPrompt *prompt = m_model->handOffPrompt();
        // Runs a script in the page with no mouse or key event behind it. The call returns before
        // the script has run, so results have to be waited for.
        const auto run = [view](const QString &script) {
            QVERIFY(QMetaObject::invokeMethod(view, "runJavaScript", Q_ARG(QString, script)));
        };
        // Takes a point in the page's own coordinates and sends a real mouse click through the
        // window, the same way a person's click arrives.
        const auto clickPage = [this, view](QPointF at) {
            const QPoint scene = view->mapToScene(at).toPoint();
            QTest::mouseMove(m_window, scene);
            QTest::qWait(50);
            QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, scene);
        };
        // Time for the page's own twenty tries after a click (300 ms on) to come and go.
        const auto nothingReached = [&](const char *what) {
            // All three signs are checked after the wait: no question pending, nothing opened, no
            // button on the screen. The text passed in names the step that failed.
            QTest::qWait(1200);
            QVERIFY2(!prompt->isActive(), what);
            QVERIFY2(m_launcher.opened.isEmpty(), what);
            QVERIFY2(!visibleItem(QStringLiteral("handoff-prompt.open")), what);
        };

        run(QStringLiteral("location.href = 'mailto:script@example.com'"));
        nothingReached("script navigation");
        // Clicks made by script, here and in the next step, run the link's handlers, but the
        // browser does not count them as input from a person.
        run(QStringLiteral("document.getElementById('mail').click()"));
        nothingReached("synthetic click");
        run(QStringLiteral("document.getElementById('mail').dispatchEvent("
                           "new MouseEvent('click', {bubbles: true, cancelable: true, view: window}))"));
        nothingReached("dispatched click");
        // The name picks what the frame tries and also serves as the message if that try gets
        // through.
        for (const char *what : {"self", "top", "click"}) {
            run(QStringLiteral("kovFrame('%1')").arg(QLatin1String(what)));
            nothingReached(what);
        }
        // The person's own click in the other origin's frame, on its link to the top window.
        clickPage(QPointF(200, 180));
        nothingReached("click in the cross-origin frame");

        // The person's click on the page's link asks once, though the page tries twenty more.
        clickPage(QPointF(180, 50));
        QTRY_VERIFY_WITH_TIMEOUT(visibleItem(QStringLiteral("handoff-prompt.open")), 5000);
        QCOMPARE(prompt->address(), QUrl(QStringLiteral("mailto:ada@example.com?subject=Quarterly%20plan")));
        // The message names the page's host and the recipient. The subject is part of the address
        // handed over, but it does not appear here.
        QCOMPARE(visibleItem(QStringLiteral("handoff-prompt.message"))->property("text").toString(),
                 QStringLiteral("127.0.0.1 wants to open your mail app with a new message to ada@example.com."));
        screenshot(QStringLiteral("handoff-prompt"));
        click(visibleItem(QStringLiteral("handoff-prompt.cancel")));
        QTRY_VERIFY(!prompt->isActive());
        // The wait inside covers the page's further tries, so declining once must also hold
        // against those.
        nothingReached("declined");

        // By keyboard: Enter on the focused link asks too, and Escape declines.
        view->forceActiveFocus();
        run(QStringLiteral("document.getElementById('mail').focus()"));
        // The focus script runs in the page's own process, so it gets time to take effect before
        // the key is sent.
        QTest::qWait(200);
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(visibleItem(QStringLiteral("handoff-prompt.open")), 5000);
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!prompt->isActive());
        nothingReached("escape");

        // The same click as before, this time confirmed. Having declined twice does not stop a
        // fresh click from asking again.
        clickPage(QPointF(180, 50));
        QTRY_VERIFY_WITH_TIMEOUT(visibleItem(QStringLiteral("handoff-prompt.open")), 5000);
        click(visibleItem(QStringLiteral("handoff-prompt.open")));
        QTRY_COMPARE(m_launcher.opened.size(), 1);
        QCOMPARE(m_launcher.opened.first(), QUrl(QStringLiteral("mailto:ada@example.com?subject=Quarterly%20plan")));
        // Waits out the page's remaining tries: one confirmation opens one address, and no second
        // prompt follows.
        QTest::qWait(1200);
        QCOMPARE(m_launcher.opened.size(), 1);
        QVERIFY(!prompt->isActive());
    }
};

KOV_TEST_MAIN(TestBrowserScreen)
#include "tst_browserscreen.moc"
