// The "Agent phone" section in the real root view, offscreen, against the stand-in: a person
// opens the settings, links a Twilio number through the setup sheet, edits its routing,
// places a confirmed call and disconnects, by mouse and keyboard. Pictures land beside the
// test binary.

#include "host/desktopbrowsermodel.h"
#include "phoneroutes.h"
#include "shell/rootcontroller.h"
#include "shell/shellcontext.h"
#include "support/signedinrootview.h"
#include "support/testmain.h"

#include <QQuickItem>
#include <QQuickWindow>

// The one long test slot drives a single window through successive states, so each stage builds on
// the one before: the number linked first is the one later edited, called from and removed.
// Private helpers look up an item by name, scroll it into view and send real clicks and keys.
// Results are read from the view, from the requests m_service recorded and, at the end, from the
// model. QTRY_ checks wait for what arrives later, while plain QVERIFY marks what must already
// hold at that moment.
class TestPhoneScreen : public SignedInRootViewTest
{
    Q_OBJECT

public:
    TestPhoneScreen()
        : SignedInRootViewTest(QStringLiteral("phone"))
    { }

private:
    // Scrolls the settings form until the item is inside the window.
    void reveal(QQuickItem *item)
    {
        // Climbs from the item to its nearest ancestor with both contentY and interactive, the
        // properties of a Flickable, so the test need not know which view holds the form. An item
        // without such an ancestor stays where it is.
        for (QQuickItem *parent = item->parentItem(); parent; parent = parent->parentItem()) {
            if (parent->metaObject()->indexOfProperty("contentY") < 0 || !parent->property("interactive").isValid())
                continue;
            // Measured in the content item, not the viewport, so the value does not depend on how
            // far the view is already scrolled.
            const QPointF inContent
                = item->mapToItem(parent->property("contentItem").value<QQuickItem *>(), QPointF(0, 0));
            // Content shorter than the view would give a negative limit, and std::clamp needs its
            // upper bound not below the lower one. Content of 900 in a view of 600 gives 300;
            // content of 400 gives 0.
            const qreal maxY = std::max<qreal>(0, parent->property("contentHeight").toReal() - parent->height());
            // Leaves 80 pixels above the item where there is room: an item at 500 with a limit of
            // 300 scrolls to 300, one at 50 stays at 0.
            parent->setProperty("contentY", std::clamp<qreal>(inContent.y() - 80, 0, maxY));
            break;
        }
        // Lets the event loop run, so the new position is in effect before a click is aimed at the
        // item.
        QTest::qWait(30);
    }
    void press(const QString &name)
    {
        QQuickItem *item = nullptr;
        // The lookup is repeated on every try, so item ends up with the latest result. The name is
        // the failure message, since many steps share this helper.
        QTRY_VERIFY2((item = visibleItem(name)) != nullptr, qPrintable(name));
        reveal(item);
        // Waits for the item to become enabled, for instance after a running request, because a
        // disabled item would not react to the click.
        QTRY_VERIFY2(item->isEnabled(), qPrintable(name));
        click(item);
    }
    void typeInto(const QString &name, const QString &text)
    {
        press(name);
        // Keys go to whichever item has the focus, so typing must wait until the click has moved
        // it here.
        QTRY_VERIFY(visibleItem(name)->hasActiveFocus());
        typeText(text);
    }
    QString shown(const QString &name) const { return textOf(name); }

private Q_SLOTS:
    void initTestCase() { startSignedIn(); }
    void cleanupTestCase() { stop(); }

    void linkEditCallAndDisconnect()
    {
        // The menu entry is looked up as a plain QObject and triggered through the meta-object, so
        // its concrete type does not matter here.
        QObject *menu = m_window->findChild<QObject *>(QStringLiteral("menu.settings"));
        QVERIFY(menu);
        QVERIFY(QMetaObject::invokeMethod(menu, "trigger"));
        QTRY_VERIFY(visibleItem(QStringLiteral("agent-phone-section")));
        reveal(visibleItem(QStringLiteral("agent-phone-section")));
        QTRY_VERIFY(visibleItem(QStringLiteral("agent-phone.empty")));
        QTRY_VERIFY(visibleItem(QStringLiteral("agent-phone.backend-ready")));
        screenshot(QStringLiteral("empty"));

        // Link a number.
        press(QStringLiteral("agent-phone.connect"));
        QTRY_VERIFY(visibleItem(QStringLiteral("agent-phone.setup-sheet")));
        QVERIFY(!visibleItem(QStringLiteral("agent-phone.sheet-confirm"))->isEnabled());
        typeInto(QStringLiteral("agent-phone.account-sid"), QStringLiteral("AC0123456789abcdef0123456789abcdef"));
        // One character short on purpose; the last "f" follows below.
        typeInto(QStringLiteral("agent-phone.auth-token"), QStringLiteral("0123456789abcdef0123456789abcde"));
        typeInto(QStringLiteral("agent-phone.phone-number"), QStringLiteral("+14155550101"));
        // 31 characters of token: not yet.
        QVERIFY(!visibleItem(QStringLiteral("agent-phone.sheet-confirm"))->isEnabled());
        press(QStringLiteral("agent-phone.auth-token"));
        // The click may put the cursor anywhere in the text; End makes the next character land
        // behind the other 31.
        QTest::keyClick(m_window, Qt::Key_End);
        typeText(QStringLiteral("f"));
        QTRY_VERIFY(visibleItem(QStringLiteral("agent-phone.sheet-confirm"))->isEnabled());
        QVERIFY(visibleItem(QStringLiteral("agent-phone.agent-note")));
        screenshot(QStringLiteral("setup"));
        press(QStringLiteral("agent-phone.sheet-confirm"));
        QTRY_VERIFY(!visibleItem(QStringLiteral("agent-phone.setup-sheet")));
        QTRY_VERIFY(visibleItem(QStringLiteral("agent-phone.line")));
        QCOMPARE(shown(QStringLiteral("agent-phone.number")), QStringLiteral("+14155550101"));
        QCOMPARE(shown(QStringLiteral("agent-phone.status")), QStringLiteral("Active"));
        QCOMPARE(shown(QStringLiteral("agent-phone.capability.inbound")), QStringLiteral("Any caller"));
        QString sent;
        // Keeps the body of the last POST and skips other methods on the same path. Without a
        // POST, sent stays empty and the check below fails.
        for (const Standin::RecordedRequest &request : m_service.requests(QStringLiteral("/api/account/phone")))
            if (request.method == "POST")
                sent = QString::fromUtf8(request.body);
        QVERIFY(sent.contains(QStringLiteral("\"authToken\":\"0123456789abcdef0123456789abcdef\"")));
        screenshot(QStringLiteral("card"));

        // The refresh button brings the service's warning, shown under the card.
        m_service.phone().account(QStringLiteral("ada@example.com")).warning
            = QStringLiteral("Twilio reports a delay.");
        press(QStringLiteral("agent-phone.refresh"));
        QTRY_COMPARE(visibleItem(QStringLiteral("agent-phone.warning")) != nullptr, true);
        QVERIFY(!visibleItem(QStringLiteral("agent-phone.error")));
        // Cleared so that later answers do not carry it along.
        m_service.phone().account(QStringLiteral("ada@example.com")).warning.clear();

        // Edit the routing: approve one caller.
        press(QStringLiteral("agent-phone.edit"));
        QTRY_VERIFY(visibleItem(QStringLiteral("agent-phone.setup-sheet")));
        // Editing asks for no credentials and shows the linked number as text.
        QVERIFY(!visibleItem(QStringLiteral("agent-phone.account-sid")));
        QCOMPARE(shown(QStringLiteral("agent-phone.edit-number")), QStringLiteral("+14155550101"));
        // The line accepted any caller, so this field starts empty and the typed number is the
        // whole list.
        press(QStringLiteral("agent-phone.callers"));
        typeText(QStringLiteral("+14155550102"));
        press(QStringLiteral("agent-phone.sheet-confirm"));
        QTRY_VERIFY(!visibleItem(QStringLiteral("agent-phone.setup-sheet")));
        QTRY_COMPARE(shown(QStringLiteral("agent-phone.capability.inbound")), QStringLiteral("1 approved"));

        // Escape closes a sheet without sending.
        press(QStringLiteral("agent-phone.edit"));
        QTRY_VERIFY(visibleItem(QStringLiteral("agent-phone.setup-sheet")));
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!visibleItem(QStringLiteral("agent-phone.setup-sheet")));
        // Escape must close the sheet alone and leave the settings behind it open.
        QVERIFY(visibleItem(QStringLiteral("settings-form")));

        // Place a call, confirmed a second time.
        press(QStringLiteral("agent-phone.place-call"));
        QTRY_VERIFY(visibleItem(QStringLiteral("agent-phone.outbound-sheet")));
        typeInto(QStringLiteral("agent-phone.destination"), QStringLiteral("+14155550199"));
        typeInto(QStringLiteral("agent-phone.purpose"), QStringLiteral("Confirm Friday"));
        press(QStringLiteral("agent-phone.sheet-confirm"));
        QTRY_VERIFY(visibleItem(QStringLiteral("agent-phone.call-confirmation")));
        QCOMPARE(shown(QStringLiteral("agent-phone.confirmation-message")),
                 QStringLiteral("The Kov will call +14155550199."));
        // Accepting the sheet only raises the second question; nothing may reach the service
        // before that is answered.
        QVERIFY(m_service.requests(QStringLiteral("/api/account/phone/calls")).isEmpty());
        screenshot(QStringLiteral("confirm-call"));
        press(QStringLiteral("agent-phone.confirmation-accept"));
        QTRY_VERIFY(!visibleItem(QStringLiteral("agent-phone.outbound-sheet")));
        // Exactly one request: two would mean a call placed twice.
        QCOMPARE(m_service.requests(QStringLiteral("/api/account/phone/calls")).size(), 1);

        // The call under "Recent calls", collapsed until opened.
        QTRY_VERIFY(visibleItem(QStringLiteral("agent-phone.recent-calls")));
        QVERIFY(!visibleItem(QStringLiteral("agent-phone.calls")));
        press(QStringLiteral("agent-phone.recent-calls"));
        QTRY_VERIFY(visibleItem(QStringLiteral("agent-phone.calls")));
        screenshot(QStringLiteral("recent-calls"));

        // Disconnect, confirmed from the keyboard: the destructive action has the focus.
        press(QStringLiteral("agent-phone.disconnect"));
        QTRY_VERIFY(visibleItem(QStringLiteral("agent-phone.disconnect-confirmation")));
        // Return acts on the focused button, so the key must not be sent before the focus has
        // arrived.
        QTRY_VERIFY(visibleItem(QStringLiteral("agent-phone.confirmation-accept"))->hasActiveFocus());
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_VERIFY(visibleItem(QStringLiteral("agent-phone.empty")));
        // The model must have dropped the line too, not just the view.
        QVERIFY(!browser()->agentPhoneState().line);
    }
};

KOV_TEST_MAIN(TestPhoneScreen)
#include "tst_phonescreen.moc"
