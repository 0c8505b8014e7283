// The messaging screen, the compose sheet and the two settings sections in the real root view,
// offscreen, against the stand-in: the route's QR, address and code, copying, regenerating,
// the relay verdict from a heartbeat file, an honest status from the sheet, and the linked
// channels, conversation choices and call PIN in the settings. Pictures land beside the test
// binary ("messaging-*.png").

#include "foundation/icons.h"
#include "foundation/torvanesettings.h"
#include "host/cookiemirror.h"
#include "host/desktopbrowsermodel.h"
#include "messaging/imessagebridgemodel.h"
#include "messagingroutes.h"
#include "shell/rootcontroller.h"
#include "shell/shellcontext.h"
#include "standinservice.h"
#include "support/fakeplatform.h"
#include "support/fakewebview.h"
#include "support/finders.h"
#include "support/standinclient.h"
#include "support/testmain.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

namespace {

const QString email = QStringLiteral("ada@example.com");

using TestSupport::sessionCookie;

using TestSupport::findVisible;

} // namespace

// One instance serves the whole run, so the fakes and the window carry their state from slot to
// slot. A slot that changes a shared fake has to put it back for the next one.
class TestMessagingScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<Standin::Service> m_service;
    // Holds both the stored session cookies and relay.json. The folder is deleted with this
    // object, so it has to last as long as the mirror and the heartbeat variable point into it.
    std::unique_ptr<QTemporaryDir> m_storage;
    // The model gets this as a raw pointer. It's declared before m_model so that the model would
    // be destroyed first even if cleanupTestCase() didn't run.
    std::unique_ptr<SessionCookieMirror> m_mirror;
    FakeWebViewFactory m_views;
    FakeDesktopLauncher m_launcher;
    FakeMicrophoneAuthorization m_microphone;
    FakeApplicationLauncher m_applications;
    FakeClipboard m_clipboard;
    std::unique_ptr<DesktopBrowserModel> m_model;
    // Parented to the test object, but deleted by hand in cleanupTestCase(), because the QML tree
    // has to go before the model it shows.
    QQmlApplicationEngine *m_engine = nullptr;
    // The engine's root object, not owned here; it dies with m_engine.
    QQuickWindow *m_window = nullptr;

    QQuickItem *visibleItem(const QString &name) const { return TestSupport::visibleItem(m_window, name); }
    // Looks below one parent because names such as "value", "copy" and "copied" occur in several
    // cards and rows, and a search of the whole window could find the wrong one.
    QQuickItem *within(const QString &parent, const QString &name) const
    {
        return findVisible(visibleItem(parent), name);
    }
    // An absent item gives "<missing>" rather than an empty string, so a failed comparison shows
    // whether the item was gone or its text was blank.
    QString textWithin(const QString &parent, const QString &name) const
    {
        QQuickItem *item = within(parent, name);
        return item ? item->property("text").toString() : QStringLiteral("<missing>");
    }
    void click(QQuickItem *item) { TestSupport::click(m_window, item); }
    // Scrolls a named item of the screen into view before a click, until it stays there: the
    // screen can still be settling from the last step (a control that gets the keyboard back
    // as it is enabled again is kept in view while its layout moves).
    void reveal(QQuickItem *item)
    {
        // Stops here on a null item, since the next line reads its parent.
        QVERIFY(item);
        // Climbs to the nearest scrolling ancestor. inherits() also accepts classes derived from
        // QQuickFlickable, such as the one behind ListView.
        QQuickItem *flick = item->parentItem();
        while (flick && !flick->inherits("QQuickFlickable"))
            flick = flick->parentItem();
        // An item outside any scrolling area can't be scrolled, so it's left where it is.
        if (!flick)
            return;
        // Its centre, where a click lands, inside the area.
        const auto shows = [&] {
            // Measured from the top of the visible area, not of the content. An item 20 high whose
            // top is at -5 has its centre at 5 and counts as shown, though its upper edge is cut
            // off.
            const qreal centre = item->mapToItem(flick, QPointF(item->width() / 2, item->height() / 2)).y();
            return centre >= 0 && centre <= flick->height();
        };
        // The lambda is called again on every poll, so each round scrolls anew from the current
        // layout, instead of scrolling once and waiting on a position that may have become stale.
        QTRY_VERIFY([&] {
            const QPointF inContent
                = item->mapToItem(flick->property("contentItem").value<QQuickItem *>(), QPointF(0, 0));
            // Aims to leave 40 pixels above the item, within the scroll range. With content 1000
            // high in an area of 600, maxY is 400: an item at 700 asks for 660 and gets 400, one
            // at 20 asks for -20 and gets 0. The qMax covers content shorter than the area, where
            // the upper bound would fall below the lower one.
            const qreal maxY = qMax(0.0, flick->property("contentHeight").toReal() - flick->height());
            flick->setProperty("contentY", qBound(0.0, inContent.y() - 40, maxY));
            // Lets the layout react to the scroll before the position is judged; otherwise the
            // check could pass on a place the item is about to leave.
            QTest::qWait(50);
            return shows();
        }());
    }
    void screenshot(const QString &name)
    {
        // Gives running transitions and pending layout time to finish, so the picture shows a
        // settled screen.
        QTest::qWait(120);
        const QImage image = m_window->grabWindow();
        QVERIFY(!image.isNull());
        QVERIFY(image.save(
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("messaging-%1.png").arg(name))));
    }
    // Null while the messaging route isn't visible, which is why the first wait on it tests
    // bridge() before reading its state.
    IMessageBridgeModel *bridge() const
    {
        QQuickItem *screen = visibleItem(QStringLiteral("route.messaging"));
        return screen ? screen->property("bridge").value<IMessageBridgeModel *>() : nullptr;
    }
    // Stamps the file with the current UTC time so that the relay counts as alive when it's read.
    // The variable stays set for later slots until one unsets it.
    void writeHeartbeat()
    {
        const QString path = m_storage->filePath(QStringLiteral("relay.json"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("{\"status\":\"watching\",\"online\":true,\"lastHeartbeatAt\":\""
                   + QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toUtf8() + "\"}");
        qputenv("TORVANE_RELAY_HEARTBEAT_FILE", path.toUtf8());
    }

private Q_SLOTS:
    // The order carries the setup: the service listens before its address goes into the
    // environment, the cookie is on disk before the mirror opens, and the signed-in model is in
    // the shell context before the QML that reads it is loaded.
    void initTestCase()
    {
        m_service = std::make_unique<Standin::Service>();
        QVERIFY(m_service->listen());
        m_service->addAccount(email, QStringLiteral("correct horse battery staple"), QStringLiteral("Ada Lovelace"));
        qputenv("TORVANE_LOCAL_QA", "1");
        qputenv("TORVANE_API_BASE_URL", m_service->baseUrl().toString().toUtf8());
        TorvaneSettings *settings = TestSupport::freshSharedSettings(this);
        m_storage = std::make_unique<QTemporaryDir>();
        {
            // This mirror lives just for the block. It writes the session cookie and is gone
            // before m_mirror opens the same folder, so the model signs in from stored cookies, as
            // it would after a restart.
            SessionCookieMirror seed(m_storage->path());
            seed.storeCookies({sessionCookie(m_service->startSession(email), m_service->baseUrl().host())});
        }
        m_mirror = std::make_unique<SessionCookieMirror>(m_storage->path());
        DesktopBrowserModel::Collaborators collaborators{settings, &m_views, &m_launcher, &m_microphone};
        collaborators.applications = &m_applications;
        collaborators.clipboard = &m_clipboard;
        m_model = std::make_unique<DesktopBrowserModel>(collaborators);
        m_model->setSessionCookieMirror(m_mirror.get());
        ShellContext::instance()->setBrowser(m_model.get());
        // The session check is a round trip to the service. Waiting for it here means the window
        // comes up with the account already present.
        QTRY_VERIFY_WITH_TIMEOUT(m_model->workspaceSessionState().isAuthenticated(), 15000);

        Icons::installTheme();
        m_engine = new QQmlApplicationEngine(this);
        m_engine->load(QUrl(QStringLiteral("qrc:/qt-project.org/imports/Kov/Shell/Main.qml")));
        // QQmlApplicationEngine reports a failed load by having no root object, so a QML error
        // shows up here as 0 instead of 1.
        QCOMPARE(m_engine->rootObjects().size(), 1);
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
        QVERIFY(m_window);
        // A fixed size keeps the layout, the amount of scrolling and the pictures comparable
        // between runs.
        m_window->resize(1366, 768);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        QVERIFY(TestSupport::waitForMainWindowViews(m_window));
        QTRY_VERIFY(visibleItem(QStringLiteral("authenticated-workspace")));
    }

    // Takes things down from the outside in: the QML tree with its bindings, then the context's
    // pointer, then the model. Freeing the model earlier would leave bindings or the context
    // pointing at a deleted object.
    void cleanupTestCase()
    {
        delete m_engine;
        m_engine = nullptr;
        ShellContext::instance()->setBrowser(nullptr);
        m_model.reset();
        qunsetenv("TORVANE_RELAY_HEARTBEAT_FILE");
    }

    void theRouteWithItsQRAddressAndCode()
    {
        writeHeartbeat();
        m_model->load(TorvaneRoute::messaging());
        QTRY_VERIFY_WITH_TIMEOUT(visibleItem(QStringLiteral("route.messaging")), 10000);
        // bridge() is tested first in the same expression because it's evaluated again on each
        // poll and may be null in any of them.
        QTRY_VERIFY_WITH_TIMEOUT(bridge() && bridge()->routeState().kind == MessagingRules::RouteStateKind::ready,
                                 10000);
        QTRY_VERIFY(!bridge()->isRefreshing());
        // A reference into the service's record, not a copy: after the code is regenerated below,
        // account.code reads the new one.
        const Standin::MessagingAccount &account = m_service->messaging().account(email);

        QCOMPARE(textWithin(QStringLiteral("messaging.card.relay"), QStringLiteral("value")), QStringLiteral("Online"));
        QCOMPARE(textWithin(QStringLiteral("messaging.card.route"), QStringLiteral("value")),
                 QStringLiteral("Ready to share"));
        QCOMPARE(textWithin(QStringLiteral("messaging.card.agent"), QStringLiteral("value")), QStringLiteral("Kov"));
        QVERIFY(!visibleItem(QStringLiteral("messaging.banner")));
        QVERIFY(visibleItem(QStringLiteral("messaging.new-message"))->isEnabled());
        QCOMPARE(textWithin(QStringLiteral("messaging.code"), QStringLiteral("value")), account.code);
        // The row shows the number masked down to its last four digits, while its copy button
        // further down yields the whole number.
        QCOMPARE(textWithin(QStringLiteral("messaging.address"), QStringLiteral("value")),
                 QString::fromUtf8("••• ••• 0101"));
        QCOMPARE(textWithin(QStringLiteral("messaging.relay-chip"), QStringLiteral("messaging.relay-chip.text")),
                 QStringLiteral("Relay online"));
        QCOMPARE(m_model->messagingSignal(), DesktopSurfaceSignal::Live);

        // The QR is drawn from the route's hand-off link, sharp, at (modules + 8) x 12 pixels.
        QQuickItem *image = within(QStringLiteral("messaging.qr"), QStringLiteral("qr-image"));
        QVERIFY(image);
        QTRY_COMPARE(image->property("status").toInt(), 1); // Image.Ready
        // A QR code of 21 modules gives (21 + 8) x 12 = 348 pixels. Testing for a multiple of 12
        // holds for every QR size, so the check doesn't depend on how long the link is.
        QVERIFY(image->property("sourceSize").toSize().width() % 12 == 0);
        // Smoothing would blur the module edges when the image is scaled.
        QVERIFY(!image->property("smooth").toBool());
        QVERIFY(!visibleItem(QStringLiteral("messaging.qr.note")));
        screenshot(QStringLiteral("live"));

        // Copying the code puts it on the clipboard and marks the row.
        reveal(visibleItem(QStringLiteral("messaging.code")));
        click(within(QStringLiteral("messaging.code"), QStringLiteral("copy")));
        QCOMPARE(m_clipboard.text, account.code);
        QQuickItem *screen = visibleItem(QStringLiteral("route.messaging"));
        QCOMPARE(screen->property("viewState").value<QObject *>()->property("copiedValue").toInt(), 2);
        QVERIFY(within(QStringLiteral("messaging.code"), QStringLiteral("copied")));
        // The mark belongs to the row copied last, so copying the code must leave the address row
        // unmarked.
        QVERIFY(!within(QStringLiteral("messaging.address"), QStringLiteral("copied")));
        click(within(QStringLiteral("messaging.address"), QStringLiteral("copy")));
        QCOMPARE(m_clipboard.text, QStringLiteral("+1 (415) 555-0101"));

        // Regenerating issues a new code and retires the old one.
        const QString before = account.code;
        reveal(visibleItem(QStringLiteral("messaging.rotate")));
        click(visibleItem(QStringLiteral("messaging.rotate")));
        // The route was already ready before the click, so waiting for that alone would pass at
        // once with the old code. The changed code is what shows that the new route has arrived.
        QTRY_VERIFY_WITH_TIMEOUT(bridge()->routeState().kind == MessagingRules::RouteStateKind::ready
                                     && bridge()->routeCode() != before,
                                 10000);
        QTRY_COMPARE(textWithin(QStringLiteral("messaging.code"), QStringLiteral("value")), account.code);
        QVERIFY(account.retiredCodes.contains(before));

        // No application takes text-message links here: the button says so.
        QCOMPARE(textWithin(QStringLiteral("messaging.scan-card"), QStringLiteral("messaging.open-messages.note")),
                 QStringLiteral("No application on this computer handles text-message links."));
    }

    // Starts on the route left open by the slot before, with the relay online; the compose button
    // is enabled in that state. No link handler is registered yet.
    void theComposeSheetIsHonest()
    {
        reveal(visibleItem(QStringLiteral("messaging.new-message")));
        click(visibleItem(QStringLiteral("messaging.new-message")));
        QTRY_VERIFY(visibleItem(QStringLiteral("messaging-sheet")));
        QVERIFY(!visibleItem(QStringLiteral("messaging-sheet.open"))->isEnabled());
        // Key events go to the item with focus, so typing has to wait until the recipient field
        // has it.
        QTRY_VERIFY(visibleItem(QStringLiteral("messaging-sheet.recipient"))->hasActiveFocus());
        for (const char c : QByteArrayLiteral("+1 415 555 0101"))
            QTest::keyClick(m_window, c);
        click(visibleItem(QStringLiteral("messaging-sheet.message")));
        for (const char c : QByteArrayLiteral("Hi there"))
            QTest::keyClick(m_window, c);
        QVERIFY(visibleItem(QStringLiteral("messaging-sheet.open"))->isEnabled());
        click(visibleItem(QStringLiteral("messaging-sheet.open")));
        // iMessage is the channel in use before any is picked. The fake knows no application for
        // its links, so the sheet falls back to the clipboard and says so.
        QTRY_COMPARE(visibleItem(QStringLiteral("messaging-sheet.status"))->property("text").toString(),
                     QStringLiteral("No application on this computer handles iMessage links. The message was copied "
                                    "to the clipboard."));
        QCOMPARE(m_clipboard.text, QStringLiteral("Hi there"));
        // The launcher must not even have been asked, since the sheet knew beforehand that nothing
        // would take the link.
        QVERIFY(m_launcher.opened.isEmpty());

        // With a handler for text messages, SMS opens.
        m_applications.handlers.insert(QStringLiteral("sms"), QStringLiteral("org.example.Messages.desktop"));
        click(visibleItem(QStringLiteral("messaging-sheet.channel.SMS")));
        QTRY_COMPARE(visibleItem(QStringLiteral("messaging-sheet.open"))->property("text").toString(),
                     QStringLiteral("Open SMS"));
        // The chosen channel is the dark segment, as in the app's other pickers.
        {
            // Both segments are read from this one frame, so a repaint between two grabs can't
            // affect the comparison.
            const QImage frame = m_window->grabWindow();
            const auto shade = [&](const QString &name) {
                QQuickItem *segment = visibleItem(name);
                // Five pixels in from the left edge at half height, to hit the segment's fill
                // rather than its label. The grabbed image is in device pixels, hence the scaling
                // below: at a ratio of 2, the scene point (105, 40) is pixel (210, 80).
                const QPointF edge = segment->mapToScene(QPointF(5, segment->height() / 2));
                return qGray(frame.pixel((edge * frame.devicePixelRatio()).toPoint()));
            };
            // Asks for a clear gap on the 0 to 255 grey scale: if the iMessage segment is at 200,
            // the SMS segment has to be below 140.
            QVERIFY(shade(QStringLiteral("messaging-sheet.channel.SMS")) + 60
                    < shade(QStringLiteral("messaging-sheet.channel.iMessage")));
        }
        click(visibleItem(QStringLiteral("messaging-sheet.open")));
        QTRY_COMPARE(visibleItem(QStringLiteral("messaging-sheet.status"))->property("text").toString(),
                     QStringLiteral("Opened SMS. The message was also copied to the clipboard."));
        // Compared fully encoded, because the default form of toString() would turn %20 back into
        // spaces and hide an encoding mistake. The recipient keeps the spaces as typed.
        QCOMPARE(m_launcher.opened.last().toString(QUrl::FullyEncoded),
                 QStringLiteral("sms:+1%20415%20555%200101?body=Hi%20there"));
        screenshot(QStringLiteral("sheet"));

        click(visibleItem(QStringLiteral("messaging-sheet.cancel")));
        QTRY_VERIFY(!visibleItem(QStringLiteral("messaging-sheet")));
        // The sheet and the controller's flag have to agree. A flag left true would claim a sheet
        // that is no longer on screen.
        QVERIFY(!ShellContext::instance()->root()->messagingPresented());
        // The next presentation starts empty.
        click(visibleItem(QStringLiteral("messaging.new-message")));
        QTRY_VERIFY(visibleItem(QStringLiteral("messaging-sheet")));
        QCOMPARE(visibleItem(QStringLiteral("messaging-sheet.recipient"))->property("text").toString(), QString());
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!visibleItem(QStringLiteral("messaging-sheet")));
        QVERIFY(!ShellContext::instance()->root()->messagingPresented());
        // Escape closed it; the compose action still opens it again, and the close button shuts it.
        click(visibleItem(QStringLiteral("messaging.new-message")));
        QTRY_VERIFY(visibleItem(QStringLiteral("messaging-sheet")));
        click(visibleItem(QStringLiteral("messaging-sheet.close")));
        QTRY_VERIFY(!visibleItem(QStringLiteral("messaging-sheet")));
        // A settings request hides the sheet.
        click(visibleItem(QStringLiteral("messaging.new-message")));
        QTRY_VERIFY(visibleItem(QStringLiteral("messaging-sheet")));
        m_model->requestSettings();
        QTRY_VERIFY(!visibleItem(QStringLiteral("messaging-sheet")));
        // Closes the settings again so that the next slot finds the messaging screen in front.
        ShellContext::instance()->root()->setSettingsPresented(false);
        QTRY_VERIFY(!visibleItem(QStringLiteral("settings-form")));
        // Both fakes are shared by the slots, so the handler and the opened link are dropped here.
        m_applications.handlers.clear();
        m_launcher.opened.clear();
    }

    void withoutARelayTheBannerSaysWhatToDo()
    {
        // Just the variable goes; relay.json stays on disk. The relay therefore reads as "Not
        // configured" after the next refresh.
        qunsetenv("TORVANE_RELAY_HEARTBEAT_FILE");
        QQuickItem *refresh = visibleItem(QStringLiteral("messaging.refresh"));
        reveal(refresh);
        click(refresh);
        QTRY_VERIFY_WITH_TIMEOUT(!bridge()->isRefreshing(), 10000);
        QCOMPARE(textWithin(QStringLiteral("messaging.card.relay"), QStringLiteral("value")),
                 QStringLiteral("Not configured"));
        QVERIFY(visibleItem(QStringLiteral("messaging.banner")));
        QCOMPARE(textWithin(QStringLiteral("messaging.banner"), QStringLiteral("messaging.banner.text")),
                 QStringLiteral("Start and configure the Kov AI iMessage relay before composing."));
        QCOMPARE(textWithin(QStringLiteral("messaging.banner"), QStringLiteral("messaging.banner.action")),
                 QStringLiteral("Retry"));
        QVERIFY(!visibleItem(QStringLiteral("messaging.new-message"))->isEnabled());
        QCOMPARE(m_model->messagingSignal(), DesktopSurfaceSignal::SetupRequired);
        screenshot(QStringLiteral("relay-not-configured"));

        // A 401: the banner offers the sign-in sheet instead.
        m_service->script("GET", QStringLiteral("/api/messaging/route"),
                          Standin::ScriptedReply::json(401, "{\"ok\":false}"), 1);
        // The scripted 401 is good for one request and this refresh uses it up, so the refresh at
        // the end of the slot gets the service's normal reply.
        click(visibleItem(QStringLiteral("messaging.refresh")));
        // The banner is already showing with "Retry", so its visibility proves nothing here; the
        // changed action is what has to be awaited.
        QTRY_COMPARE(textWithin(QStringLiteral("messaging.banner"), QStringLiteral("messaging.banner.action")),
                     QStringLiteral("Sign in"));
        // The refused request also takes away the code issued earlier, and with it the copy
        // button's use.
        QCOMPARE(textWithin(QStringLiteral("messaging.code"), QStringLiteral("value")), QStringLiteral("Not issued"));
        QVERIFY(!within(QStringLiteral("messaging.code"), QStringLiteral("copy"))->isEnabled());
        QTRY_VERIFY(visibleItem(QStringLiteral("messaging.qr")));
        QCOMPARE(textWithin(QStringLiteral("messaging.scan-card"), QStringLiteral("messaging.scan.title")),
                 QStringLiteral("Scan to view Messaging setup status"));
        screenshot(QStringLiteral("sign-in"));
        // Brings the route back to ready, so the settings slot doesn't inherit the refused state.
        click(visibleItem(QStringLiteral("messaging.refresh")));
        QTRY_VERIFY_WITH_TIMEOUT(bridge()->routeState().kind == MessagingRules::RouteStateKind::ready, 10000);
    }

    void theSettingsSections()
    {
        m_model->requestSettings();
        QTRY_VERIFY_WITH_TIMEOUT(visibleItem(QStringLiteral("settings.connected-channels")), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(visibleItem(QStringLiteral("history-settings-status")), 10000);
        QVERIFY(!visibleItem(QStringLiteral("settings.pending.Connected phone channels")));
        QVERIFY(!visibleItem(QStringLiteral("settings.pending.Save channel conversations")));
        QCOMPARE(visibleItem(QStringLiteral("history-settings-status"))->property("text").toString(),
                 QStringLiteral("Synced with your Kov AI account."));
        QTRY_VERIFY(
            within(QStringLiteral("settings.connected-channels"), QStringLiteral("settings.connected-channels.card")));
        QCOMPARE(m_model->messagingSignal(), DesktopSurfaceSignal::Ready);
        QVERIFY(
            within(QStringLiteral("settings.connected-channels"), QStringLiteral("settings.connected-channels.qr")));
        reveal(visibleItem(QStringLiteral("settings.connected-channels")));
        screenshot(QStringLiteral("settings-channels"));

        // Switching what is saved goes to the service, and the switch follows its reply.
        QQuickItem *imessage = visibleItem(QStringLiteral("settings.channel-history.imessage"));
        QVERIFY(imessage);
        QVERIFY(!imessage->property("checked").toBool());
        reveal(imessage);
        click(imessage);
        // Waits for the switch to be enabled as well as checked, so that the save is over before
        // the service's record is read on the next line.
        QTRY_VERIFY_WITH_TIMEOUT(imessage->property("checked").toBool() && imessage->isEnabled(), 10000);
        QVERIFY(m_service->messaging().account(email).saveImessage);
        QTRY_COMPARE(visibleItem(QStringLiteral("history-settings-status"))->property("text").toString(),
                     QStringLiteral("Saved across your devices."));

        // A new call PIN shows once.
        QQuickItem *create = visibleItem(QStringLiteral("settings.channel-history.create-pin"));
        reveal(create);
        click(create);
        QTRY_VERIFY_WITH_TIMEOUT(visibleItem(QStringLiteral("settings.channel-history.pin")), 10000);
        // The PIN is dereferenced without a test because the item on screen shows that the service
        // has issued one by now.
        QCOMPARE(visibleItem(QStringLiteral("settings.channel-history.pin"))->property("text").toString(),
                 *m_service->messaging().account(email).pin);
        screenshot(QStringLiteral("settings"));
        ShellContext::instance()->root()->setSettingsPresented(false);
        QTRY_VERIFY(!visibleItem(QStringLiteral("settings.connected-channels")));
    }
};

KOV_TEST_MAIN(TestMessagingScreen)
#include "tst_messagingscreen.moc"
