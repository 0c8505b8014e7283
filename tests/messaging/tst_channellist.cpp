// The linked phone channels as the settings block lists them: a reload that changes one binding
// changes that row, so the card a person is using (an open number, a pressed button) stays.

#include "messaging/connectedchannelsblock.h"
#include "support/modelsignallog.h"

#include <QTest>

namespace {

using MessagingRules::ChannelBinding;

// Bindings written as "channel:sender>recipient", a trailing "*" when the call PIN is set.
std::vector<ChannelBinding> bindings(const QString &spec)
{
    std::vector<ChannelBinding> out;
    // Each entry is a copy because the marker is cut off it below. Empty parts are skipped, so an
    // empty spec gives no bindings, which the "all unlinked" row relies on.
    for (QString entry : spec.split(u' ', Qt::SkipEmptyParts)) {
        ChannelBinding binding;
        // The star has to go before the entry is sliced, or it would end up in the recipient as
        // "+9*".
        binding.pinConfigured = entry.endsWith(u'*');
        if (binding.pinConfigured)
            entry.chop(1);
        // For "sms:+1>+9" the colon is at 3 and the arrow at 6, so the sender is the 2 characters
        // from 4, "+1", and the recipient is what follows the arrow, "+9".
        const qsizetype colon = entry.indexOf(u':');
        const qsizetype arrow = entry.indexOf(u'>');
        binding.channel = entry.left(colon);
        binding.sender = entry.mid(colon + 1, arrow - colon - 1);
        binding.recipient = entry.mid(arrow + 1);
        out.push_back(binding);
    }
    return out;
}

} // namespace

class TestChannelList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The expected signals are written as text: "change first-last roles", "insert first-last",
    // "remove first-last" and "move from to to". An empty list means the second reply must cause
    // no signal at all.
    void updatesSignalOnlyTheirRows_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("enabledBefore");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("enabledAfter");
        QTest::addColumn<QStringList>("expected");

        const QString two = QStringLiteral("sms:+1>+9 imessage:+1>+8");
        QTest::newRow("the same reply again") << two << true << two << true << QStringList();
        // Only the roles that depend on the PIN are named, so the number and QR code of the open
        // card are left alone.
        QTest::newRow("a call PIN is made") << two << true << "sms:+1>+9* imessage:+1>+8" << true
                                            << QStringList{"change 0-0 pinConfigured,canCall,caption"};
        // The enabled flag belongs to the whole list, so both rows change. Only the sms row gains
        // canCall, because iMessage cannot call either way.
        QTest::newRow("sending is enabled")
            << "sms:+1>+9* imessage:+1>+8" << false << "sms:+1>+9* imessage:+1>+8" << true
            << QStringList{"change 0-0 stateLine,canOpen,canCall", "change 1-1 stateLine,canOpen"};
        // The recipient is not part of what identifies a row: with the same channel and sender the
        // row stays and reports two changed roles. A new sender, in a later row, replaces the row
        // instead.
        QTest::newRow("the agent's number changes")
            << two << true << "sms:+1>+7 imessage:+1>+8" << true << QStringList{"change 0-0 recipient,qrPayload"};
        QTest::newRow("a channel is linked")
            << two << true << "sms:+1>+9 sms:+2>+9 imessage:+1>+8" << true << QStringList{"insert 1-1"};
        QTest::newRow("a channel is unlinked") << two << true << "imessage:+1>+8" << true << QStringList{"remove 0-0"};
        // Channel and sender may repeat. The existing row is kept for the first occurrence and the
        // repeat gets a row of its own at the end.
        QTest::newRow("the same channel and sender again")
            << two << true << "sms:+1>+9 imessage:+1>+8 sms:+1>+9" << true << QStringList{"insert 2-2"};
        // The first of the two alike rows survives and the second, row 1, is removed.
        QTest::newRow("one of two alike bindings goes")
            << "sms:+1>+9 sms:+1>+9 imessage:+1>+8" << true << two << true << QStringList{"remove 1-1"};
        // A move keeps the row alive, where a removal and an insertion would lose the state of its
        // card.
        QTest::newRow("the service reorders")
            << two << true << "imessage:+1>+8 sms:+1>+9" << true << QStringList{"move 1 to 0"};
        QTest::newRow("another sender") << two << true << "sms:+3>+9 imessage:+1>+8" << true
                                        << QStringList{"remove 0-0", "insert 0-0"};
        // Neighbouring rows go in one removal covering 0 to 1, not in two signals.
        QTest::newRow("all unlinked") << two << true << "" << true << QStringList{"remove 0-1"};
    }

    void updatesSignalOnlyTheirRows()
    {
        QFETCH(QString, before);
        QFETCH(bool, enabledBefore);
        QFETCH(QString, after);
        QFETCH(bool, enabledAfter);
        QFETCH(QStringList, expected);
        // The first function sets up the starting rows and the second makes the update whose
        // signals are compared.
        const TestSupport::ListUpdate update = TestSupport::updateList<ChannelBindingsModel>(
            [&](ChannelBindingsModel &list) { list.setBindings(bindings(before), enabledBefore); },
            [&](ChannelBindingsModel &list) { list.setBindings(bindings(after), enabledAfter); });
        QCOMPARE(update.signalled, expected);
        // Correct signals do not prove correct data, so the rows left by the update are compared
        // as well.
        QCOMPARE(update.rows, update.freshRows);
    }

    // The upper-case "SMS" binding shows where case matters: it shares the label and symbol of
    // "sms" but does not get its ability to call.
    void rowsSayWhatEachBindingAllows()
    {
        ChannelBindingsModel list;
        list.setBindings(bindings(QStringLiteral("sms:+1>+9* imessage:+1>+8 SMS:+1>+7")), true);
        QCOMPARE(TestSupport::column(&list, "label"),
                 (QStringList{"Text messages & calls", "iMessage", "Text messages & calls"}));
        QCOMPARE(TestSupport::column(&list, "symbol"), (QStringList{"phone", "message", "phone"}));
        // The payload is an sms: link to the recipient for both kinds of channel, iMessage
        // included.
        QCOMPARE(TestSupport::column(&list, "qrPayload"), (QStringList{"sms:+9", "sms:+8", "sms:+7"}));
        QCOMPARE(TestSupport::column(&list, "senderLine").first(), QStringLiteral("Send from your linked number: +1"));
        // Only "sms", exactly, calls.
        QCOMPARE(TestSupport::column(&list, "canCall"), (QStringList{"true", "false", "false"}));
        QCOMPARE(TestSupport::column(&list, "caption"),
                 (QStringList{"Calls ask for your account PIN. Preview calls last up to two minutes.",
                              "Use the enrolled Apple phone number. iMessage availability depends on Photon and "
                              "Apple Messages.",
                              ""}));
        // The block's actions read the binding of the row they are given.
        QCOMPARE(list.bindings().size(), size_t(3));
        QCOMPARE(list.bindings().at(1).recipient, QStringLiteral("+8"));
        QVERIFY(list.enabled());
        // A second call replaces the bindings and the flag together, so one row is left and it
        // cannot be opened.
        list.setBindings(bindings(QStringLiteral("sms:+1>+9")), false);
        QCOMPARE(TestSupport::column(&list, "stateLine"),
                 QStringList{"This connection is being set up. Sending is not enabled yet."});
        QCOMPARE(TestSupport::column(&list, "canOpen"), QStringList{"false"});
    }
};

QTEST_GUILESS_MAIN(TestChannelList)
#include "tst_channellist.moc"
