// The connectors screen in the real root view, offscreen, against the stand-in: load
// failure and retry, the loading row, the list with Featured and sections, search and
// filters by keyboard and mouse, both sheets, the disconnect confirmation and the logos.
// Pictures land beside the test binary ("connectors-*.png").

#include "connectorroutes.h"
#include "connectors/connectorsviewstate.h"
#include "connectors/workspacestore.h"
#include "foundation/icons.h"
#include "foundation/torvanesettings.h"
#include "host/cookiemirror.h"
#include "host/desktopbrowsermodel.h"
#include "shell/rootcontroller.h"
#include "shell/shellcontext.h"
#include "standinservice.h"
#include "support/fakeplatform.h"
#include "support/fakewebview.h"
#include "support/modelsignallog.h"
#include "support/standinclient.h"
#include "support/testmain.h"

#include <QCoreApplication>
#include <QDir>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUuid>

using namespace std::chrono_literals;

namespace {

// The same address is used to create the account, to start its session and to mark Slack as
// connected, so all three act on one user.
const QString email = QStringLiteral("ada@example.com");
const QString listPath = QStringLiteral("/api/connectors");

using TestSupport::sessionCookie;

} // namespace

// Runs one long session against a window, model and service that are built once. Qt Test calls the
// private slots in declaration order, and the order matters: the first test leaves a loaded list
// behind, the add sheet test leaves Slack connected and the details test leaves Gmail
// disconnected. Scope, filter, search text and scroll position also carry over, so tests put these
// back or scroll to the top before they click. Checks look items up by object name in the visual
// tree and compare them with the store, the view state and the requests the service recorded.
class TestConnectorsScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<Standin::Service> m_service;
    std::unique_ptr<QTemporaryDir> m_storage;
    // The model gets this as a raw pointer, so it has to outlive the model. Members are destroyed
    // in reverse order, which keeps the mirror and the fakes below alive longer than the model.
    std::unique_ptr<SessionCookieMirror> m_mirror;
    FakeWebViewFactory m_views;
    FakeDesktopLauncher m_launcher;
    FakeMicrophoneAuthorization m_microphone;
    std::unique_ptr<DesktopBrowserModel> m_model;
    // Deleted by hand in cleanupTestCase, before the model goes. Deleting it also takes it off
    // this object's child list, so the parent does not delete it a second time.
    QQmlApplicationEngine *m_engine = nullptr;
    // A root object of the engine and owned by it, so this pointer is valid only between the load
    // in initTestCase and the delete in cleanupTestCase.
    QQuickWindow *m_window = nullptr;

    WorkspaceStore *store() const { return ShellContext::instance()->workspaceStore(); }

    // Delegates of views and repeaters hang in the visual tree, not always in the object
    // tree: walk the items.
    static void collect(QQuickItem *item, const QString &name, QList<QQuickItem *> &out)
    {
        if (item->objectName() == name)
            out.append(item);
        // Hidden children are walked too, parents before their children. Counts taken from items()
        // therefore include invisible items.
        for (QQuickItem *child : item->childItems())
            collect(child, name, out);
    }
    // Because this flushes pending deletions, an item pointer kept from an earlier lookup can be
    // destroyed by a later one if its delegate was rebuilt in between. Look an item up again after
    // anything that may rebuild rows.
    QList<QQuickItem *> items(const QString &name) const
    {
        // Rebuilt delegates leave their old items until the loop deletes them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QList<QQuickItem *> out;
        collect(m_window->contentItem(), name, out);
        return out;
    }
    // Returns the first visible match in tree order, or null both when nothing has the name and
    // when all matches are hidden, so "not shown" checks cover both cases. Visibility follows the
    // ancestors as well, but an item scrolled out of the window still counts as visible.
    QQuickItem *visibleItem(const QString &name) const
    {
        for (QQuickItem *item : items(name)) {
            if (item->isVisible())
                return item;
        }
        return nullptr;
    }
    // Prefers a visible item and otherwise searches the window's object tree, which also finds
    // objects that are not items, or items that are not visible at the moment.
    QObject *object(const QString &name) const
    {
        QQuickItem *item = visibleItem(name);
        return item ? item : m_window->findChild<QObject *>(name);
    }
    // Null unless the connectors route is showing. The tests dereference the result directly, so
    // they must be on that screen when they ask.
    ConnectorsViewState *viewState() const
    {
        QQuickItem *screen = visibleItem(QStringLiteral("route.connectors"));
        return screen ? qvariant_cast<ConnectorsViewState *>(screen->property("viewState")) : nullptr;
    }

    // A click where a person would click; items scrolled out of the window are scrolled in first.
    void click(QQuickItem *item)
    {
        // Let layouts that were just rebuilt settle before reading positions.
        QTest::qWait(40);
        QVERIFY(item);
        QVERIFY(item->isVisible());
        QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        // Scrolls so that the item lands mid-window. With a height of 768, an item centred at 900
        // while contentY is 0 gives 0 + 900 - 384 = 516, which moves its centre to 384. An item
        // above the top works the same way, with the result held at 0 so the view never scrolls
        // past its start.
        if (centre.y() > m_window->height() - 4 || centre.y() < 0) {
            QQuickItem *flickable = visibleItem(QStringLiteral("connectors.scroller"));
            QVERIFY(flickable);
            const qreal contentY = flickable->property("contentY").toReal();
            flickable->setProperty("contentY", std::max<qreal>(0, contentY + centre.y() - m_window->height() / 2));
            QTest::qWait(30);
            // The scroll moved the item, so the position read before it no longer holds.
            centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        }
        QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    }

    // Saves what the window shows now; the name "list" gives connectors-list.png. The short wait
    // lets the latest changes be drawn before the grab.
    void screenshot(const QString &name)
    {
        QTest::qWait(80);
        const QImage image = m_window->grabWindow();
        QVERIFY(!image.isNull());
        QVERIFY(image.save(
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("connectors-%1.png").arg(name))));
    }

    // Undoes the scrolling that click() may have done in an earlier test. Does nothing when the
    // scroller is not visible.
    void scrollToTop()
    {
        if (QQuickItem *flickable = visibleItem(QStringLiteral("connectors.scroller")))
            flickable->setProperty("contentY", 0);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_service = std::make_unique<Standin::Service>();
        QVERIFY(m_service->listen());
        m_service->addAccount(email, QStringLiteral("correct horse battery staple"), QStringLiteral("Ada Lovelace"));
        // The shell loads the connected apps as soon as the account is known: that first load,
        // and the screen's own, fail (the first test offers "Try again").
        m_service->script("GET", listPath, Standin::ScriptedReply::json(503, R"({"ok":false})"), 2);
        // Both variables are set before the settings and the model are created, so whatever these
        // read while starting up already points at the local service.
        qputenv("TORVANE_LOCAL_QA", "1");
        qputenv("TORVANE_API_BASE_URL", m_service->baseUrl().toString().toUtf8());
        TorvaneSettings *settings = TestSupport::freshSharedSettings(this);
        m_storage = std::make_unique<QTemporaryDir>();
        {
            // Writes a signed-in session cookie for the service's host into the storage folder.
            // The inner scope closes this mirror before the real one opens the same folder, and
            // the model then starts out signed in without going through a login form.
            SessionCookieMirror seed(m_storage->path());
            seed.storeCookies({sessionCookie(m_service->startSession(email), m_service->baseUrl().host())});
        }
        m_mirror = std::make_unique<SessionCookieMirror>(m_storage->path());
        m_model = std::make_unique<DesktopBrowserModel>(
            DesktopBrowserModel::Collaborators{settings, &m_views, &m_launcher, &m_microphone});
        // The mirror has to be in place before the model is handed to the shell and before the
        // wait below, since the sign-in rests on its cookie.
        m_model->setSessionCookieMirror(m_mirror.get());
        ShellContext::instance()->setBrowser(m_model.get());
        // Sign-in is confirmed asynchronously, so wait for it here; the window is then loaded with
        // the account already known.
        QTRY_VERIFY_WITH_TIMEOUT(m_model->workspaceSessionState().isAuthenticated(), 15000);

        Icons::installTheme();
        m_engine = new QQmlApplicationEngine(this);
        m_engine->load(QUrl(QStringLiteral("qrc:/qt-project.org/imports/Kov/Shell/Main.qml")));
        // A qrc file loads synchronously, so a QML error shows up right here as an empty list of
        // root objects.
        QCOMPARE(m_engine->rootObjects().size(), 1);
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
        QVERIFY(m_window);
        // A fixed size, because later checks depend on the layout: the row width limit, Slack's
        // place in the right-hand column and the distance between its menu and the window edge.
        m_window->resize(1366, 768);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        QVERIFY(TestSupport::waitForMainWindowViews(m_window));
        QTRY_VERIFY(visibleItem(QStringLiteral("authenticated-workspace")));
    }

    void cleanupTestCase()
    {
        // Order matters: the QML goes first, while the shell context and the model it is bound to
        // still exist. Then the shared context drops its pointer, and only then is the model
        // destroyed.
        delete m_engine;
        m_engine = nullptr;
        ShellContext::instance()->setBrowser(nullptr);
        m_model.reset();
    }

    void aFailedFirstLoadOffersTryAgain()
    {
        // Wait until the shell's own load has gone out before opening the screen, so that it uses
        // up the first scripted failure and the screen's load meets the second.
        QTRY_VERIFY_WITH_TIMEOUT(!m_service->requests(listPath).isEmpty(), 10000);
        m_model->load(TorvaneRoute::connectors());
        QTRY_VERIFY_WITH_TIMEOUT(visibleItem(QStringLiteral("connectors.loadFailure")), 10000);
        // From here the service answers normally again, apart from the single hanging reply
        // scripted below.
        m_service->clearScripts();
        QVERIFY(!visibleItem(QStringLiteral("connectors.loading")));
        QVERIFY(!visibleItem(QStringLiteral("connectors.empty")));
        QCOMPARE(
            visibleItem(QStringLiteral("connectors.status.text"))->property("text").toString(),
            QStringLiteral(
                "Connected apps are temporarily unavailable. Your saved connections are unchanged. Try refreshing."));
        screenshot(QStringLiteral("load-failure"));

        // "Try again" forces a request; while it is out and nothing is listed, the loading row shows.
        m_service->script("GET", listPath, Standin::ScriptedReply::hang(), 1);
        // This request takes the one hanging reply and stays out, which holds the loading state
        // still long enough to check it and take its picture.
        click(visibleItem(QStringLiteral("connectors.tryAgain")));
        QTRY_VERIFY(visibleItem(QStringLiteral("connectors.loading")));
        QVERIFY(!visibleItem(QStringLiteral("connectors.loadFailure")));
        QVERIFY(store()->isRefreshingConnectors());
        screenshot(QStringLiteral("loading"));
        // End the hanging request the way an account epoch change does, then load for real.
        m_model->invalidatePendingSessionRequests();
        // The button is looked up before click() does its waiting, so the failure notice has to be
        // back as soon as the pending request is dropped. The hanging reply is spent, so this
        // request gets the service's real list.
        click(visibleItem(QStringLiteral("connectors.tryAgain")));
        // Both conditions are needed: the later tests read the loaded list and must not start
        // while a refresh is still out.
        QTRY_VERIFY_WITH_TIMEOUT(store()->hasLoadedConnectorState() && !store()->isRefreshingConnectors(), 10000);
    }

    void theListShowsFeaturedAndSections()
    {
        QTRY_VERIFY(visibleItem(QStringLiteral("connectors.section.Featured")));
        // The section name doubles as the failure message, so a failed check tells which section
        // is missing.
        for (const char *section : {"Productivity", "Commerce", "Marketing", "CRM"})
            QVERIFY2(visibleItem(QStringLiteral("connectors.section.") + QLatin1String(section)), section);
        // Every featured connector in the service's list is drawn once, in Featured.
        QCOMPARE(items(QStringLiteral("connectors.row.gmail")).size(), 1);
        QVERIFY(visibleItem(QStringLiteral("connectors.row.drive")));
        QVERIFY(!visibleItem(QStringLiteral("connectors.section.Development"))); // github is featured
        // The rail lays out its new rows on its next polish.
        QTRY_VERIFY(visibleItem(QStringLiteral("connectors.installed.gmail")));
        QVERIFY(visibleItem(QStringLiteral("connectors.installed.calendar")));
        QVERIFY(!visibleItem(QStringLiteral("connectors.loadFailure")));
        // The button's label follows the connection: Gmail is connected and offers "Manage", Slack
        // is not yet and offers "Connect".
        QCOMPARE(visibleItem(QStringLiteral("connectors.row.gmail.use"))->property("text").toString(),
                 QStringLiteral("Manage"));
        QCOMPARE(visibleItem(QStringLiteral("connectors.row.slack.use"))->property("text").toString(),
                 QStringLiteral("Connect"));
        // Apps that cannot be connected yet say why, and their button cannot be pressed.
        for (const auto &[slug, label] :
             {std::pair{"quickbooks", "Coming soon"}, std::pair{"whatsapp", "Unavailable"}}) {
            QQuickItem *button = visibleItem(QStringLiteral("connectors.row.%1.use").arg(QLatin1String(slug)));
            QVERIFY2(button, slug);
            QCOMPARE(button->property("text").toString(), QLatin1String(label));
            QVERIFY(!button->isEnabled());
        }
        // Gmail and Calendar are the two connected accounts. The add sheet test relies on the same
        // numbers: 14 - 2 leaves 12 to offer.
        QCOMPARE(visibleItem(QStringLiteral("connectors.status.text"))->property("text").toString(),
                 QStringLiteral("2 of 14 accounts connected."));
        screenshot(QStringLiteral("list"));
        // A lone row keeps the width of a row beside another.
        QCOMPARE(visibleItem(QStringLiteral("connectors.row.whatsapp"))->width(),
                 visibleItem(QStringLiteral("connectors.row.gmail"))->width());
        // In a window 1366 wide, a row below 500 shows that rows sit in columns and do not stretch
        // across the page.
        QVERIFY(visibleItem(QStringLiteral("connectors.row.gmail"))->width() < 500);

        // A refresh that brings the same list keeps the rows as they are.
        QVERIFY(viewState()->sectionList()->section(QStringLiteral("Messaging")));
        // The logs start only now, after the list has settled, so that anything they record comes
        // from the refresh below.
        TestSupport::ModelSignalLog installed(viewState()->installedList());
        TestSupport::ModelSignalLog featured(viewState()->featuredList());
        TestSupport::ModelSignalLog sections(viewState()->sectionList());
        TestSupport::ModelSignalLog messaging(viewState()->sectionList()->section(QStringLiteral("Messaging")));
        // Kept to compare the pointer after the refresh: the same address means the delegate was
        // kept and not rebuilt.
        QQuickItem *row = visibleItem(QStringLiteral("connectors.row.slack"));
        // Forget the earlier loads, so that the count of one below is this refresh alone.
        m_service->clearRequests();
        click(visibleItem(QStringLiteral("connectors.refresh")));
        QTRY_COMPARE(m_service->requests(listPath).size(), 1);
        // A recorded request only shows that the refresh was sent. The logs mean something once
        // the store has finished with the reply.
        QTRY_VERIFY(!store()->isRefreshingConnectors());
        for (TestSupport::ModelSignalLog *log : {&installed, &featured, &sections, &messaging})
            QCOMPARE(log->take(), QStringList());
        QCOMPARE(visibleItem(QStringLiteral("connectors.row.slack")), row);
    }

    void bothSettingsButtonsOpenTheSettings()
    {
        scrollToTop();
        for (const char *name : {"connectors.settings", "connectors.installed.settings"}) {
            // Each press has to produce a new request ID, so comparing with the previous one
            // proves that this button asked, even when the other one asked before it.
            const QUuid before = m_model->settingsRequestID();
            click(visibleItem(QLatin1String(name)));
            QVERIFY2(m_model->settingsRequestID() != before, name);
            QTRY_VERIFY(ShellContext::instance()->root()->settingsPresented());
            ShellContext::instance()->root()->setSettingsPresented(false);
            // The connectors screen must be showing again before the next button can be looked up.
            QTRY_VERIFY(visibleItem(QStringLiteral("connectors.search")));
        }
    }

    void typingASearchThatMatchesNothing()
    {
        scrollToTop();
        // The click gives the field keyboard focus; the keys below go to the window and reach
        // whichever item has it.
        click(visibleItem(QStringLiteral("connectors.search")));
        for (const QChar c : QStringLiteral("  zzq "))
            QTest::keyClick(m_window, c.toLatin1());
        // The view state keeps the text exactly as typed, two spaces before and one after, while
        // the message below quotes it trimmed as "zzq".
        QCOMPARE(viewState()->searchText(), QStringLiteral("  zzq "));
        QTRY_VERIFY(visibleItem(QStringLiteral("connectors.empty")));
        QCOMPARE(visibleItem(QStringLiteral("connectors.empty.description"))->property("text").toString(),
                 QString::fromUtf8("No connectors match \u201Czzq\u201D. Try another name or clear the search."));
        QCOMPARE(visibleItem(QStringLiteral("connectors.emptyButton"))->property("text").toString(),
                 QStringLiteral("Clear search"));
        // The search narrows the list only; the rail of connected apps stays as it was.
        QVERIFY(visibleItem(QStringLiteral("connectors.installed.gmail")));
        screenshot(QStringLiteral("no-results"));
        // Set a filter as well, to show that "Clear search" resets both the text and the filter.
        // The empty state stays up meanwhile, as the text still matches nothing.
        viewState()->setSelectedFilter(QStringLiteral("connected"));
        click(visibleItem(QStringLiteral("connectors.emptyButton")));
        QTRY_VERIFY(!visibleItem(QStringLiteral("connectors.empty")));
        QCOMPARE(viewState()->searchText(), QString());
        QCOMPARE(viewState()->selectedFilter(), QStringLiteral("all"));
        // The field itself must be emptied too, not just the view state behind it.
        QCOMPARE(visibleItem(QStringLiteral("connectors.search"))->property("text").toString(), QString());
    }

    void scopeTabsAndTheFilterMenu()
    {
        scrollToTop();
        click(visibleItem(QStringLiteral("connectors.scope.personal")));
        QCOMPARE(viewState()->selectedScope(), QStringLiteral("personal"));
        QTRY_VERIFY(visibleItem(QStringLiteral("connectors.row.calendar")));
        QVERIFY(!visibleItem(QStringLiteral("connectors.row.slack")));
        QVERIFY(!visibleItem(QStringLiteral("connectors.section.Featured")));

        // Choosing a scope alone does not count as an active filter.
        QVERIFY(!viewState()->isFilterActive());
        click(visibleItem(QStringLiteral("connectors.filter")));
        QTRY_VERIFY(visibleItem(QStringLiteral("connectors.filter.available")));
        click(visibleItem(QStringLiteral("connectors.filter.available")));
        QCOMPARE(viewState()->selectedFilter(), QStringLiteral("available"));
        QVERIFY(viewState()->isFilterActive());
        // Calendar is connected: personal and available leaves nothing but WhatsApp.
        QTRY_VERIFY(!visibleItem(QStringLiteral("connectors.row.calendar")));
        // WhatsApp stays although its button reads "Unavailable": the "available" filter keeps
        // apps that are not connected, whether or not they can be connected yet.
        QVERIFY(visibleItem(QStringLiteral("connectors.row.whatsapp")));
        // The view state lives on between tests, so put scope and filter back for the ones that
        // follow.
        viewState()->setSelectedScope(QStringLiteral("all"));
        viewState()->setSelectedFilter(QStringLiteral("all"));
    }

    void theAddSheetConnectsThroughTheBrowser()
    {
        scrollToTop();
        click(visibleItem(QStringLiteral("connectors.add")));
        QTRY_VERIFY(visibleItem(QStringLiteral("connectors.addSheet.list")));
        QCOMPARE(viewState()->availableList()->rowCount(), 12);
        screenshot(QStringLiteral("add-sheet"));
        // The launcher is a fake that records addresses. Clearing it makes the count below stand
        // for this sign-in only.
        m_launcher.opened.clear();
        // Emits the button's signal directly instead of clicking, since click() can scroll only
        // the main page and not a list inside the sheet.
        QVERIFY(QMetaObject::invokeMethod(object(QStringLiteral("connectors.addSheet.connect.slack")), "clicked"));
        QTRY_VERIFY(!visibleItem(QStringLiteral("connectors.addSheet.list")));
        QVERIFY(!viewState()->isAddingConnector());
        // The sheet closes first and the browser is opened later, hence the longer wait.
        QTRY_COMPARE_WITH_TIMEOUT(m_launcher.opened.size(), 1, 10000);
        QCOMPARE(m_launcher.opened.first().host(), QStringLiteral("connect.composio.dev"));
        QVERIFY(store()->isAwaitingConnectorSignIn());
        // The row waits with the sign-in.
        QQuickItem *slackButton = visibleItem(QStringLiteral("connectors.row.slack.use"));
        QTRY_COMPARE(slackButton->property("text").toString(), QString::fromUtf8("Waiting\u2026"));
        QVERIFY(!slackButton->isEnabled());
        QVERIFY(visibleItem(QStringLiteral("connectors.row.slack.waiting")));
        QCOMPARE(visibleItem(QStringLiteral("connectors.status.text"))->property("text").toString(),
                 QString::fromUtf8("Finish Slack sign-in in your browser. Waiting for confirmation\u2026"));
        // The provider confirms; the window becomes active again and the shell refreshes.
        QVERIFY(m_service->connectors().markConnected(email, QStringLiteral("slack")));
        // The service now has Slack connected, but the app does not know it until it asks.
        // Activation triggers that refresh, and the status text, the rail and the row follow from
        // its reply.
        ShellContext::instance()->root()->applicationActivated();
        QTRY_COMPARE_WITH_TIMEOUT(visibleItem(QStringLiteral("connectors.status.text"))->property("text").toString(),
                                  QStringLiteral("Slack is connected. You can use it with Kov AI now."), 10000);
        // The rail lays out its new row on its next polish.
        QTRY_VERIFY(visibleItem(QStringLiteral("connectors.installed.slack")));
        QTRY_COMPARE(visibleItem(QStringLiteral("connectors.row.slack.use"))->property("text").toString(),
                     QStringLiteral("Manage"));
    }

    void rowMenusKeepClearOfTheWindowEdge()
    {
        scrollToTop();
        // Slack sits in the right-hand column of Featured.
        QQuickItem *button = visibleItem(QStringLiteral("connectors.row.slack.menu"));
        QVERIFY(button);
        click(button);
        // The popup is looked up as a plain object under the button, because a popup is not itself
        // part of the item tree that visibleItem() walks.
        QObject *menu = button->findChild<QObject *>(QStringLiteral("connectors.row.slack.menuPopup"));
        QVERIFY(menu);
        QTRY_VERIFY(menu->property("opened").toBool());
        QQuickItem *content = menu->property("contentItem").value<QQuickItem *>();
        QVERIFY(content);
        // Mapped to scene coordinates so that the menu's right edge can be compared with the
        // window: at a width of 1366 it may reach 1358 at most.
        const QRectF shown = content->mapRectToScene(QRectF(0, 0, content->width(), content->height()));
        QVERIFY2(shown.right() <= m_window->width() - 8, qPrintable(QString::number(shown.right())));
        screenshot(QStringLiteral("row-menu"));
        QTest::keyClick(m_window, Qt::Key_Escape);
        // Wait until the menu has closed, so that it cannot take the next test's first click.
        QTRY_VERIFY(!menu->property("opened").toBool());
    }

    void detailsThenConfirmThenDisconnect()
    {
        scrollToTop();
        click(visibleItem(QStringLiteral("connectors.row.gmail.menu")));
        screenshot(QStringLiteral("row-menu"));
        QTRY_VERIFY(visibleItem(QStringLiteral("connectors.row.gmail.details")));
        click(visibleItem(QStringLiteral("connectors.row.gmail.details")));
        QTRY_VERIFY(visibleItem(QStringLiteral("connectors.detailsSheet.primary")));
        QCOMPARE(visibleItem(QStringLiteral("connectors.detailsSheet.primary"))->property("text").toString(),
                 QStringLiteral("Manage"));
        // The detail rows are named after their label, and each holds a child called "value" with
        // the text on the right.
        QQuickItem *status = visibleItem(QStringLiteral("connectors.detailsSheet.row.Status"));
        QVERIFY(status);
        QCOMPARE(status->findChild<QQuickItem *>(QStringLiteral("value"))->property("text").toString(),
                 QStringLiteral("Connected"));
        QCOMPARE(visibleItem(QStringLiteral("connectors.detailsSheet.row.Access"))
                     ->findChild<QQuickItem *>(QStringLiteral("value"))
                     ->property("text")
                     .toString(),
                 QStringLiteral("Ask first"));
        QCOMPARE(visibleItem(QStringLiteral("connectors.detailsSheet.panel"))->property("radius").toInt(), 4);
        screenshot(QStringLiteral("details-sheet"));

        // For a connected app the primary button does not disconnect at once: it replaces the
        // sheet with a confirmation.
        click(visibleItem(QStringLiteral("connectors.detailsSheet.primary")));
        QTRY_VERIFY(visibleItem(QStringLiteral("connectors.confirm.disconnect")));
        QVERIFY(!visibleItem(QStringLiteral("connectors.detailsSheet.primary")));
        QCOMPARE(visibleItem(QStringLiteral("connectors.confirm.disconnect"))->property("text").toString(),
                 QStringLiteral("Disconnect Gmail"));
        screenshot(QStringLiteral("confirmation"));

        // Cancel asks nothing of the store.
        m_service->clearRequests();
        click(visibleItem(QStringLiteral("connectors.confirm.cancel")));
        QTRY_VERIFY(!visibleItem(QStringLiteral("connectors.confirm.disconnect")));
        QVERIFY(!viewState()->isConfirmingDisconnect());
        // Nothing is expected to happen, so there is no event to wait for. The pause gives an
        // unwanted request time to reach the service before the check.
        QTest::qWait(50);
        QVERIFY(m_service->requests(QStringLiteral("/api/connectors/gmail")).isEmpty());

        // Again, and this time disconnect.
        click(visibleItem(QStringLiteral("connectors.row.gmail.menu")));
        QTRY_VERIFY(visibleItem(QStringLiteral("connectors.row.gmail.details")));
        click(visibleItem(QStringLiteral("connectors.row.gmail.details")));
        QTRY_VERIFY(visibleItem(QStringLiteral("connectors.detailsSheet.primary")));
        click(visibleItem(QStringLiteral("connectors.detailsSheet.primary")));
        QTRY_VERIFY(visibleItem(QStringLiteral("connectors.confirm.disconnect")));
        click(visibleItem(QStringLiteral("connectors.confirm.disconnect")));
        // The records were cleared before the cancel, so a count of one means that only the
        // confirmed disconnect sent a request.
        QTRY_COMPARE_WITH_TIMEOUT(m_service->requests(QStringLiteral("/api/connectors/gmail")).size(), 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!visibleItem(QStringLiteral("connectors.installed.gmail")), 10000);
        // Disconnecting takes Gmail off the rail but leaves its row in the list, ready to be
        // connected again.
        QCOMPARE(visibleItem(QStringLiteral("connectors.row.gmail.use"))->property("text").toString(),
                 QStringLiteral("Connect"));
    }

    // What the home dashboard and the billing screens read of the store, from QML.
    void theStoreReadsFromQml()
    {
        // Built on the window's own engine, so the QML reads the same shell context as the running
        // screens.
        QQmlComponent component(m_engine);
        component.setData(R"(
            import QtQml
            import Kov
            import Kov.Shell
            QtObject {
                readonly property var store: ShellContext.workspaceStore
                readonly property int connected: store.connectedCount
                readonly property int agentCount: store.agents.length
                readonly property string firstAgent: store.agents[0].name
                readonly property string featuredPlan: store.plans[1].name
                readonly property int connectorCount: store.connectors.length
                readonly property string section: store.selectedSection.raw
            }
        )",
                          QUrl(QStringLiteral("qrc:/store-read-test.qml")));
        std::unique_ptr<QObject> reader(component.create());
        QVERIFY2(reader, qPrintable(component.errorString()));
        // Compared with the store and not with a fixed number, because earlier tests changed the
        // connections: Slack was added and Gmail removed.
        QCOMPARE(reader->property("connected").toInt(), store()->connectedCount());
        QCOMPARE(reader->property("agentCount").toInt(), 8);
        QCOMPARE(reader->property("firstAgent").toString(), QStringLiteral("Main Agent"));
        QCOMPARE(reader->property("featuredPlan").toString(), QStringLiteral("Starter"));
        QCOMPARE(reader->property("connectorCount").toInt(), store()->connectors().size());
        // The connectors route opened in the first test is still the selected section.
        QCOMPARE(reader->property("section").toString(), QStringLiteral("connectors"));
    }

    void logosAtBadgeSize()
    {
        QQuickView view;
        view.setColor(Qt::white);
        // The view takes its size from the grid. With badges 48 wide, six columns come to 6 × 48 +
        // 5 × 12 + 2 × 16 = 380 pixels.
        view.setResizeMode(QQuickView::SizeViewToRootObject);
        QQmlComponent component(view.engine());
        component.setData(R"(
            import QtQuick
            import Kov
            import Kov.Connectors
            Grid {
                columns: 6
                spacing: 12
                padding: 16
                Repeater {
                    model: ["gmail", "drive", "slack", "notion", "chrome", "docs", "sheets", "slides",
                            "pdf", "calendar", "github", "shopify", "stripe", "quickbooks", "meta",
                            "whatsapp", "browser", "hubspot", "Gmail", "x", "", "drive_v2"]
                    delegate: ConnectorIconBadge {
                        required property var modelData
                        connector: ({ id: modelData })
                        size: 48
                    }
                }
            }
        )",
                          QUrl(QStringLiteral("qrc:/logos-test.qml")));
        QObject *root = component.create(view.engine()->rootContext());
        QVERIFY2(root, qPrintable(component.errorString()));
        view.setContent(QUrl(), &component, root);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTest::qWait(100);
        // Every known mark is drawn; the rest get lettered tiles.
        QList<QQuickItem *> logos;
        // A std::function, because the lambda has to call itself by name. It collects the root and
        // everything below it, including the delegates the Repeater creates.
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            logos.append(item);
            for (QQuickItem *child : item->childItems())
                walk(child);
        };
        walk(qobject_cast<QQuickItem *>(root));
        int letters = 0;
        int marks = 0;
        for (QQuickItem *item : logos) {
            // Tested before the prefix, since "connectorLogo.letters" also starts with
            // "connectorLogo." and would otherwise be counted as a mark.
            if (item->objectName() == QLatin1String("connectorLogo.letters"))
                ++letters;
            else if (item->objectName().startsWith(QLatin1String("connectorLogo.")))
                ++marks;
        }
        QCOMPARE(letters, 5);
        // The model holds 22 ids, and 17 marks plus 5 lettered tiles account for all of them.
        // Adding an id means raising one of the two numbers.
        QCOMPARE(marks, 17);
        const QImage image = view.grabWindow();
        QVERIFY(
            image.save(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("connectors-logos.png"))));
        // An enlarged copy for looking at by eye. The default scaling repeats pixels without
        // smoothing, so a 48-pixel badge becomes 144 pixels with its edges unchanged.
        QVERIFY(
            image.scaled(image.width() * 3, image.height() * 3)
                .save(
                    QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("connectors-logos-3x.png"))));
    }
};

// The class is declared in a .cpp file, so its moc output has to be included here, after the full
// declaration.
KOV_TEST_MAIN(TestConnectorsScreen)
#include "tst_connectorsscreen.moc"
