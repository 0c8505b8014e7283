// The compose sheet's hand-off (which link goes to the desktop, when, and what the sheet says)
// and the two settings blocks against the loopback stand-in: the linked channels with their
// actions and the messaging chip, the conversation choices, the call PIN, and session changes
// while a request is under way.

#include "foundation/torvanesettings.h"
#include "host/cookiemirror.h"
#include "host/desktopbrowsermodel.h"
#include "messaging/channelhistoryblock.h"
#include "messaging/connectedchannelsblock.h"
#include "messaging/messagingsheetstate.h"
#include "messagingroutes.h"
#include "standinservice.h"
#include "support/fakeplatform.h"
#include "support/fakewebview.h"
#include "support/standinclient.h"
#include "support/testmain.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

const QString email = QStringLiteral("ada@example.com");
const QString otherEmail = QStringLiteral("grace@example.com");
const QString password = QStringLiteral("correct horse battery staple");

QVariant role(const ChannelBindingsModel &model, int row, ChannelBindingsModel::Role r)
{
    return model.data(model.index(row), r);
}

} // namespace

// Qt Test runs the test functions and their data rows on one object of this class, so init()
// rebuilds the service and client and resets the fakes before each run. The class is defined in a
// .cpp file, hence the moc include at the end.
class TestMessagingBlocks : public QObject
{
    Q_OBJECT

    std::unique_ptr<Standin::Service> service;
    // Built from the service and tied to it, so the service has to exist first and go last.
    std::unique_ptr<TestSupport::StandinClient> client;
    FakeApplicationLauncher applications;
    FakeClipboard clipboard;
    // Borrowed from the client, which keeps ownership. Call startClient() first, since that is
    // where the model gets built.
    DesktopBrowserModel *model() const { return client->model.get(); }

    // With network false the model is only built, with no stored session, which is enough for the
    // compose sheet. With network true a session for the first account is stored and the client
    // started, so the settings blocks can load at once.
    void startClient(bool network = true)
    {
        // Routes handler lookups and clipboard writes to the fakes. The model keeps plain pointers
        // to them, so they must outlive the client; cleanup() sees to that by resetting the client
        // itself.
        const auto handOff = [this](DesktopBrowserModel::Collaborators &collaborators) {
            collaborators.applications = &applications;
            collaborators.clipboard = &clipboard;
        };
        if (!network) {
            client->build(handOff);
            return;
        }
        client->storeSession(email);
        QVERIFY(client->start(true, handOff));
        // Drops what the start-up sent, so that a test can count its own requests from zero.
        service->clearRequests();
    }
    Standin::MessagingAccount &account(const QString &who = email) { return service->messaging().account(who); }
    // Signs in as the second account over the running session. The wait spins the event loop until
    // the model reports the new identity, so blocks can react to the change before this returns.
    void switchAccount()
    {
        model()->submitPasswordAuthentication(DesktopAuthIntent::SignIn, {}, otherEmail, password, {});
        QVERIFY(
            QTest::qWaitFor([&] { return model()->workspaceSessionState().identity().email == otherEmail; }, 10000));
    }

private Q_SLOTS:
    void init()
    {
        // The order matters: the service must be listening before its base URL is read, and the
        // environment must be set before startClient() builds the model.
        service = std::make_unique<Standin::Service>();
        QVERIFY(service->listen());
        service->addAccount(email, password, QStringLiteral("Ada Lovelace"));
        service->addAccount(otherEmail, password, QStringLiteral("Grace Hopper"));
        client = std::make_unique<TestSupport::StandinClient>(*service);
        qputenv("TORVANE_API_BASE_URL", service->baseUrl().toString().toUtf8());
        qputenv("TORVANE_LOCAL_QA", "1");
        client->launcher.opened.clear();
        client->launcher.accepts = true;
        // These fakes are members and survive from one run to the next. Without the reset, the
        // "iMessage, no handler" row would still find the imessage handler of the row before it,
        // and the check for an untouched clipboard would see old events.
        applications.handlers.clear();
        clipboard = FakeClipboard();
    }

    void cleanup()
    {
        // The client goes first because it still refers to the service and to the fakes.
        client.reset();
        service.reset();
        qunsetenv("TORVANE_API_BASE_URL");
        qunsetenv("TORVANE_LOCAL_QA");
    }

    // ---- The compose sheet

    void sheetHandOff_data()
    {
        // Channel indexes follow the sheet: 0 is iMessage, 1 is SMS and 2 is WhatsApp. The
        // handlers column lists the URL schemes that have an application, and accepts is the
        // launcher's answer to each link.
        QTest::addColumn<int>("channel");
        QTest::addColumn<QStringList>("handlers");
        QTest::addColumn<bool>("accepts");
        QTest::addColumn<QString>("message");
        // The links given to the launcher in order, refused ones included, so a failed attempt can
        // still list some.
        QTest::addColumn<QStringList>("opened");
        QTest::addColumn<QString>("status");
        const QStringList none;
        QTest::newRow("iMessage opened") << 0 << QStringList{"imessage"} << true << "Hi there"
                                         << QStringList{"imessage:Front%20desk?body=Hi%20there"}
                                         << "Opened iMessage. The message was also copied to the clipboard.";
        // Handlers for other schemes do not help iMessage: no link is tried, yet the message still
        // reaches the clipboard.
        QTest::newRow("iMessage, no handler")
            << 0 << QStringList{"sms", "https"} << true << "Hi there" << none
            << "No application on this computer handles iMessage links. The message was copied to the clipboard.";
        // With no message the status leaves out the sentence about the copy, because nothing was
        // copied.
        QTest::newRow("SMS, no handler, no message")
            << 1 << none << true << "" << none << "No application on this computer handles SMS links.";
        // A handler exists but the launcher says no, so the link was tried and the status blames
        // the opening rather than a missing application. An empty message also drops the body part
        // of the link.
        QTest::newRow("SMS refused")
            << 1 << QStringList{"sms"} << false << "" << QStringList{"sms:Front%20desk"}
            << "Could not open SMS. Check that the app is installed and the recipient is valid.";
        // With both schemes available the app link is used, and once it is accepted the web link
        // is not tried. For the recipient "Front desk" the phone part comes out empty.
        QTest::newRow("WhatsApp app") << 2 << QStringList{"whatsapp", "https"} << true << "Hi there"
                                      << QStringList{"whatsapp://send?phone=&text=Hi%20there"}
                                      << "Opened WhatsApp. The message was also copied to the clipboard.";
        // Without a whatsapp handler the sheet falls back to https, on the click-to-chat host that
        // the test sets to chat.test.
        QTest::newRow("WhatsApp web") << 2 << QStringList{"https"} << true << "Hi there"
                                      << QStringList{"https://chat.test/?text=Hi%20there"}
                                      << "Opened WhatsApp. The message was also copied to the clipboard.";
        QTest::newRow("WhatsApp, no handler")
            << 2 << QStringList{"sms"} << true << "Hi" << none
            << "No application on this computer handles WhatsApp links. The message was copied to the clipboard.";
        // A refused app link leads to a second try on the web, and only then to one failure
        // status. Unlike the SMS body, the text part stays in the link when the message is empty.
        QTest::newRow("WhatsApp refused twice")
            << 2 << QStringList{"whatsapp", "https"} << false << ""
            << QStringList{"whatsapp://send?phone=&text=", "https://chat.test/?text="}
            << "Could not open WhatsApp. Check that the app is installed and the recipient is valid.";
    }
    void sheetHandOff()
    {
        QFETCH(int, channel);
        QFETCH(QStringList, handlers);
        QFETCH(bool, accepts);
        QFETCH(QString, message);
        QFETCH(QStringList, opened);
        QFETCH(QString, status);
        startClient(false);
        for (const QString &scheme : handlers)
            applications.handlers.insert(scheme, scheme + QStringLiteral(".desktop"));
        client->launcher.accepts = accepts;
        MessagingSheetState sheet;
        sheet.setBrowser(model());
        sheet.setClickToChatHost(QStringLiteral("chat.test"));
        sheet.setChannelIndex(channel);
        // The surrounding blanks must be trimmed and the inner one kept: "  Front desk\n" becomes
        // Front%20desk in the expected links.
        sheet.setRecipient(QStringLiteral("  Front desk\n"));
        sheet.setMessage(message);
        // Old clipboard content, so the rows without a message prove that it is cleared and not
        // just left alone.
        clipboard.text = QStringLiteral("earlier");
        sheet.openMessage();
        QStringList handed;
        // Fully encoded, so that a space compares as %20; the default form of toString() could
        // show it decoded.
        for (const QUrl &url : client->launcher.opened)
            handed.append(url.toString(QUrl::FullyEncoded));
        QCOMPARE(handed, opened);
        QCOMPARE(sheet.status(), status);
        // Cleared, then holding the message when there is one.
        QCOMPARE(clipboard.text, message.isEmpty() ? std::nullopt : std::optional<QString>(message));
        // The final text alone could not tell a clear followed by a write from a plain overwrite,
        // so the order is checked through the event log.
        QCOMPARE(clipboard.events.first(), QStringLiteral("clear"));
    }

    void sheetNeedsARecipient()
    {
        startClient(false);
        MessagingSheetState sheet;
        sheet.setBrowser(model());
        QCOMPARE(sheet.channelName(), QStringLiteral("iMessage"));
        QCOMPARE(sheet.openTitle(), QStringLiteral("Open iMessage"));
        QCOMPARE(sheet.recipientPlaceholder(), QStringLiteral("Phone number or Apple ID"));
        // A recipient of nothing but white space counts as missing, even though a message is
        // there.
        sheet.setRecipient(QStringLiteral(" \n\t "));
        sheet.setMessage(QStringLiteral("Hi"));
        QVERIFY(!sheet.canOpen());
        // Called despite canOpen() being false: openMessage() has to refuse by itself, leaving
        // both clipboard and status untouched.
        sheet.openMessage();
        QVERIFY(clipboard.events.isEmpty());
        QCOMPARE(sheet.status(), QString());
        // A channel change keeps what was typed.
        sheet.setChannelIndex(2);
        QCOMPARE(sheet.recipientPlaceholder(), QStringLiteral("Phone number"));
        QCOMPARE(sheet.channelSymbol(), QStringLiteral("phone.bubble.left"));
        QCOMPARE(sheet.message(), QStringLiteral("Hi"));
        // Index 7 names no channel, and the selection stays on 2.
        sheet.setChannelIndex(7);
        QCOMPARE(sheet.channelIndex(), 2);
        // Another attempt replaces the status.
        applications.handlers.insert(QStringLiteral("sms"), QStringLiteral("sms.desktop"));
        // Only sms has a handler while WhatsApp is still selected, so this attempt fails with a
        // status that the SMS attempt below must replace.
        sheet.setRecipient(QStringLiteral("+1 (415) 555-0101"));
        sheet.openMessage();
        QCOMPARE(sheet.status(),
                 QStringLiteral("No application on this computer handles WhatsApp links. The message "
                                "was copied to the clipboard."));
        sheet.setChannelIndex(1);
        sheet.openMessage();
        QCOMPARE(sheet.status(), QStringLiteral("Opened SMS. The message was also copied to the clipboard."));
        // Recipient and message carried over from the WhatsApp attempt. Inside the number the plus
        // sign and brackets stay as typed and only the spaces are encoded.
        QCOMPARE(client->launcher.opened.last().toString(QUrl::FullyEncoded),
                 QStringLiteral("sms:+1%20(415)%20555-0101?body=Hi"));
    }

    // ---- Connected channels

    void channelsListAndActions()
    {
        startClient();
        // Messages can be opened but calls cannot, which is why only the call note has text
        // further down.
        applications.handlers = {{QStringLiteral("sms"), QStringLiteral("m.desktop")}};
        ConnectedChannelsBlock block;
        // Attached before the first load, so the tester watches the rows being filled and
        // refreshed as well and reports a broken model contract as a test failure.
        QAbstractItemModelTester tester(block.bindings(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        block.setBrowser(model());
        // Loading counts as true even before start(), which keeps the empty card from showing
        // while nothing is known yet.
        QVERIFY(block.loading());
        QVERIFY(!block.showsEmptyCard());
        // Set to a different value first, so that the change to Connecting can only come from
        // start().
        model()->setMessagingSignal(DesktopSurfaceSignal::Offline);
        block.start();
        QCOMPARE(model()->messagingSignal(), DesktopSurfaceSignal::Connecting);
        QVERIFY(QTest::qWaitFor([&] { return !block.loading(); }, 10000));
        // One request in total: setting the browser does not load by itself.
        QCOMPARE(service->requests(QStringLiteral("/api/settings/channels")).size(), 1);
        QCOMPARE(model()->messagingSignal(), DesktopSurfaceSignal::Ready);
        ChannelBindingsModel &rows = *block.bindings();
        QCOMPARE(rows.rowCount(), 2);
        QVERIFY(block.enabled());
        QCOMPARE(role(rows, 0, ChannelBindingsModel::LabelRole), QStringLiteral("Text messages & calls"));
        QCOMPARE(role(rows, 1, ChannelBindingsModel::LabelRole), QStringLiteral("iMessage"));
        QCOMPARE(role(rows, 0, ChannelBindingsModel::QrPayloadRole), QStringLiteral("sms:+14155550123"));
        QCOMPARE(role(rows, 0, ChannelBindingsModel::CanCallRole), false); // no PIN yet
        QCOMPARE(role(rows, 0, ChannelBindingsModel::CaptionRole),
                 QString::fromUtf8("Create your call PIN in Settings → Calls & messages before calling."));
        QCOMPARE(role(rows, 1, ChannelBindingsModel::IsSmsRole), false);
        QCOMPARE(block.messagesHandlerNote(), QString());
        QCOMPARE(block.callHandlerNote(), QStringLiteral("No application on this computer handles phone-call links."));

        // Row 0 is the text channel and row 1 is iMessage. Of these three calls only the first may
        // reach the launcher, and the number copied is that of row 1.
        block.openMessages(0);
        block.callAgent(0); // no PIN: nothing
        block.copyNumber(1);
        QCOMPARE(client->launcher.opened, (QList<QUrl>{QUrl(QStringLiteral("sms:+14155550123"))}));
        QCOMPARE(clipboard.text, QStringLiteral("+14155550101"));

        // A PIN made elsewhere shows only at the next refresh.
        ChannelHistoryBlock history;
        // A second block on the same model. The PIN it creates changes the account on the service,
        // but the channel rows keep what their last reply said.
        history.setBrowser(model());
        history.start();
        QVERIFY(QTest::qWaitFor([&] { return history.available(); }, 10000));
        history.generatePin();
        QVERIFY(QTest::qWaitFor([&] { return !history.pinLoading(); }, 10000));
        QCOMPARE(role(rows, 0, ChannelBindingsModel::CanCallRole), false);
        block.refresh();
        QVERIFY(QTest::qWaitFor([&] { return !block.loading(); }, 10000));
        QCOMPARE(role(rows, 0, ChannelBindingsModel::CanCallRole), true);
        QCOMPARE(role(rows, 0, ChannelBindingsModel::CaptionRole),
                 QStringLiteral("Calls ask for your account PIN. Preview calls last up to two minutes."));
        // No application takes phone-call links yet: nothing is handed over.
        block.callAgent(0);
        QCOMPARE(client->launcher.opened.size(), 1);
        // The handler is looked up when needed: the call link works and the note disappears
        // without another refresh.
        applications.handlers.insert(QStringLiteral("tel"), QStringLiteral("calls.desktop"));
        block.callAgent(0);
        QCOMPARE(client->launcher.opened.last(), QUrl(QStringLiteral("tel:+14155550123")));
        QCOMPARE(block.callHandlerNote(), QString());

        // A failure keeps the cards and says so once.
        service->script("GET", QStringLiteral("/api/settings/channels"),
                        Standin::ScriptedReply::json(201, R"({"ok":true,"enabled":true,"bindings":[]})"), 1);
        // The scripted reply has status 201 with an otherwise good body, and the block treats it
        // as a failure. Had it been accepted, its empty list would have cut the rows from 2 to 0.
        block.refresh();
        QVERIFY(QTest::qWaitFor([&] { return !block.loading(); }, 10000));
        QCOMPARE(block.error(), QStringLiteral("Could not load your connections. Check your sign-in and try again."));
        QCOMPARE(rows.rowCount(), 2);
        QCOMPARE(model()->messagingSignal(), DesktopSurfaceSignal::Offline);

        // "Conversation settings" asks the host for the settings.
        QSignalSpy settings(model(), &DesktopBrowserModel::settingsRequestIDChanged);
        block.showConversationSettings();
        QCOMPARE(settings.count(), 1);
    }

    void channelsNotEnabled()
    {
        startClient();
        account().channelsEnabled = false;
        // Changed before start(), so the first reply already carries it. The fields are channel,
        // sender and recipient.
        account().bindings.append({QStringLiteral("SMS"), QStringLiteral("+1"), QStringLiteral("+2")});
        account().bindings.append(account().bindings.first()); // the same channel and sender twice
        ConnectedChannelsBlock block;
        block.setBrowser(model());
        block.start();
        QVERIFY(QTest::qWaitFor([&] { return !block.loading(); }, 10000));
        ChannelBindingsModel &rows = *block.bindings();
        // The two default bindings, the "SMS" one as row 2 and the copy of row 0 as row 3.
        // Duplicates are kept as separate rows, not merged.
        QCOMPARE(rows.rowCount(), 4);
        QCOMPARE(model()->messagingSignal(), DesktopSurfaceSignal::SetupRequired);
        QCOMPARE(role(rows, 0, ChannelBindingsModel::StateLineRole),
                 QStringLiteral("This connection is being set up. Sending is not enabled yet."));
        QCOMPARE(role(rows, 0, ChannelBindingsModel::CanOpenRole), false);
        // "SMS" is not "sms": no call, no caption.
        QCOMPARE(role(rows, 2, ChannelBindingsModel::IsSmsRole), false);
        QCOMPARE(role(rows, 2, ChannelBindingsModel::CaptionRole), QString());
        QCOMPARE(role(rows, 2, ChannelBindingsModel::LabelRole), QStringLiteral("Text messages & calls"));
        block.openMessages(0);
        QVERIFY(client->launcher.opened.isEmpty());

        service->script("GET", QStringLiteral("/api/settings/channels"),
                        Standin::ScriptedReply::json(200, R"({"ok":true})"), 1);
        // A reply that is ok but names no bindings counts as an empty list, not as a failure, so
        // the empty card replaces the four rows.
        block.refresh();
        QVERIFY(QTest::qWaitFor([&] { return !block.loading(); }, 10000));
        QVERIFY(block.showsEmptyCard());
        QCOMPARE(model()->messagingSignal(), DesktopSurfaceSignal::SetupRequired);
    }

    void channelsReloadForANewAccount()
    {
        startClient();
        // One binding instead of the default two, with its own recipient, so the row count and
        // number below show whose list is on screen.
        account(otherEmail).bindings = {{QStringLiteral("imessage"), QStringLiteral("+9"), QStringLiteral("+8")}};
        ConnectedChannelsBlock block;
        block.setBrowser(model());
        // The first account's reply never comes; the new account's list replaces the view.
        service->script("GET", QStringLiteral("/api/settings/channels"), Standin::ScriptedReply::hang(), 1);
        block.start();
        // Waits until the first account's request has arrived. That makes the switch happen in the
        // middle of it and uses up the hanging reply, leaving a normal one for the second account.
        QVERIFY(QTest::qWaitFor([&] { return service->requests(QStringLiteral("/api/settings/channels")).size() == 1; },
                                10000));
        switchAccount();
        // The first request gets no answer, so loading can only end through the session change and
        // the load for the new account.
        QVERIFY(QTest::qWaitFor([&] { return !block.loading(); }, 10000));
        QCOMPARE(block.bindings()->rowCount(), 1);
        QCOMPARE(role(*block.bindings(), 0, ChannelBindingsModel::RecipientRole), QStringLiteral("+8"));
    }

    // ---- Conversation saving and the call PIN

    void conversationChoices()
    {
        startClient();
        ChannelHistoryBlock block;
        block.setBrowser(model());
        QVERIFY(block.loading());
        QVERIFY(!block.available());
        QVERIFY(!block.canCreatePin());
        // The three choices read as on until the first reply. The stored iMessage choice is off,
        // so its change below shows that the reply was applied.
        QVERIFY(block.saveCalls() && block.saveSms() && block.saveImessage());
        block.start();
        QVERIFY(QTest::qWaitFor([&] { return !block.loading(); }, 10000));
        QVERIFY(block.available());
        QVERIFY(!block.saveImessage());
        QCOMPARE(block.status(), QStringLiteral("Synced with your Kov AI account."));

        block.setChoice(ChannelHistoryBlock::IMessage, true);
        QVERIFY(block.loading());
        QVERIFY(!block.switchesEnabled());
        QVERIFY(!block.saveImessage()); // until the reply says so
        QCOMPARE(block.status(), QString());
        QVERIFY(QTest::qWaitFor([&] { return !block.loading(); }, 10000));
        const auto saves = service->requests(QStringLiteral("/api/settings/conversations"));
        QCOMPARE(saves.last().method, QByteArray("POST"));
        // A save sends the full set, not just the changed choice: calls and SMS as loaded, plus
        // the new iMessage value.
        QCOMPARE(saves.last().body, QByteArray(R"({"saveCalls":true,"saveSms":true,"saveImessage":true})"));
        QVERIFY(block.saveImessage());
        QCOMPARE(block.status(), QStringLiteral("Saved across your devices."));

        // A failed save keeps the stored values and the switches usable.
        service->script("POST", QStringLiteral("/api/settings/conversations"),
                        Standin::ScriptedReply::json(500, R"({"ok":false,"error":"Storage is down."})"), 1);
        // The switch is asked to go off, but the stored value only moves on a good reply, so
        // saveCalls() stays true after the error.
        block.setChoice(ChannelHistoryBlock::Calls, false);
        QVERIFY(QTest::qWaitFor([&] { return !block.loading(); }, 10000));
        QVERIFY(block.saveCalls());
        QVERIFY(block.available());
        QVERIFY(block.switchesEnabled());
        // The service's own text, "Storage is down.", is not shown; saving and loading share this
        // fixed sentence. The PIN request differs and passes the service's text on.
        QCOMPARE(block.status(),
                 QStringLiteral("Could not save or load your preferences. Check your connection and "
                                "sign-in, then try again."));

        // A load without preferences is a failure: nothing is usable until "Try again".
        service->script("GET", QStringLiteral("/api/settings/conversations"),
                        Standin::ScriptedReply::json(200, R"({"ok":true})"), 1);
        block.load();
        QVERIFY(QTest::qWaitFor([&] { return !block.loading(); }, 10000));
        QVERIFY(!block.available());
        QVERIFY(!block.switchesEnabled());
        QVERIFY(!block.canCreatePin());
        // The broken reply was scripted for one request only, so this load gets the normal answer
        // and the block recovers without being rebuilt.
        block.load();
        QVERIFY(QTest::qWaitFor([&] { return !block.loading(); }, 10000));
        QVERIFY(block.available());
    }

    void callPin()
    {
        startClient();
        ChannelHistoryBlock block;
        block.setBrowser(model());
        block.start();
        // A PIN can be created only once the preferences are loaded, so generating has to wait for
        // that.
        QVERIFY(QTest::qWaitFor([&] { return block.available(); }, 10000));
        block.generatePin();
        // Busy at once, before the event loop runs, so a second press is already ruled out by
        // canCreatePin().
        QVERIFY(block.pinLoading());
        QVERIFY(!block.canCreatePin());
        QVERIFY(QTest::qWaitFor([&] { return !block.pinLoading(); }, 10000));
        const auto sent = service->requests(QStringLiteral("/api/settings/call-pin"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().body, QByteArray(R"({"generate":true})"));
        QCOMPARE(block.callPin(), *account().pin);
        QCOMPARE(block.pinStatus(), QStringLiteral("Keep this PIN private. It is only displayed here after creation."));

        // The next press removes the shown PIN at once.
        service->script("POST", QStringLiteral("/api/settings/call-pin"),
                        Standin::ScriptedReply::json(429, R"({"ok":false,"error":"Too many PINs today."})"), 1);
        block.generatePin();
        QCOMPARE(block.callPin(), QString());
        QCOMPARE(block.pinStatus(), QString());
        QVERIFY(QTest::qWaitFor([&] { return !block.pinLoading(); }, 10000));
        // The text comes straight from the reply. The old PIN does not return after the failure,
        // and another try is allowed.
        QCOMPARE(block.pinStatus(), QStringLiteral("Too many PINs today."));
        QCOMPARE(block.callPin(), QString());
        QVERIFY(block.canCreatePin());
    }

    void sessionChangeMidRequestLeavesNothingBusy()
    {
        startClient();
        ChannelHistoryBlock block;
        block.setBrowser(model());
        block.start();
        QVERIFY(QTest::qWaitFor([&] { return block.available(); }, 10000));
        block.generatePin();
        QVERIFY(QTest::qWaitFor([&] { return !block.pinLoading(); }, 10000));
        // A PIN has to be on display here, or the check that the switch removes it would prove
        // nothing.
        QVERIFY(!block.callPin().isEmpty());
        // The PIN request of the first account hangs; the account changes under it.
        service->script("POST", QStringLiteral("/api/settings/call-pin"), Standin::ScriptedReply::hang(), 1);
        block.generatePin();
        QVERIFY(block.pinLoading());
        switchAccount();
        // Checked without a further wait: the busy state must be released by the session change
        // itself, as the hanging request gets no reply to end it. The first account's PIN must be
        // gone by the same moment.
        QVERIFY(!block.pinLoading());
        QCOMPARE(block.callPin(), QString());
        QCOMPARE(block.pinStatus(), QString());
        // The block loads the new account's preferences on its own; start() is not called again.
        QVERIFY(QTest::qWaitFor([&] { return !block.loading() && block.available(); }, 10000));
        QVERIFY(!block.pinLoading());
        QVERIFY(block.canCreatePin());
        QCOMPARE(block.status(), QStringLiteral("Synced with your Kov AI account."));
    }
};

KOV_TEST_MAIN(TestMessagingBlocks)
#include "tst_messagingblocks.moc"
