// The billing surface and the payments settings blocks in the real root view, offscreen,
// against the stand-in, by mouse: choosing a plan, Stripe setup through the checked tab, two
// Add Credit presses across a failure that make one top-up, editing and saving the policy, a
// service value outside a stepper's range, and in settings the checkout, the portal and the
// wallet connection. Pictures land beside the test binary ("billing-*.png").

#include "foundation/torvanesettings.h"
#include "host/desktopbrowsermodel.h"
#include "paymentroutes.h"
#include "payments/agentcardsettings.h"
#include "payments/agentpaymentstore.h"
#include "shell/rootcontroller.h"
#include "shell/shellcontext.h"
#include "support/signedinrootview.h"
#include "support/testmain.h"

#include <QJsonArray>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>

using namespace std::chrono_literals;

namespace {
const QString email = QStringLiteral("ada@example.com");
}

// One window and one service last for the whole run, and the tests build on each other in the
// order they are declared. The remembered section lets later tests open straight on the payment
// view, finished onboarding makes top-ups possible, and signing out stands last because it ends
// the session. Moving a test, or running one alone, changes what it starts from.
class TestBillingScreen : public SignedInRootViewTest
{
    Q_OBJECT

public:
    TestBillingScreen()
        : SignedInRootViewTest(QStringLiteral("billing"))
    { }

private:
    // Looked up by object name in the window on each call, since the window owns the store. The
    // result is null if no such object exists, which the first test checks.
    AgentPaymentStore *store() const
    {
        return m_window->findChild<AgentPaymentStore *>(QStringLiteral("agentPaymentStore"));
    }
    RootController *controller() const { return ShellContext::instance()->root(); }

    // Scrolls the nearest flickable so that the item is in the window, then clicks its centre.
    void press(const QString &name)
    {
        QQuickItem *item = nullptr;
        QTRY_VERIFY2_WITH_TIMEOUT((item = visibleItem(name)) != nullptr, qPrintable(name), 10000);
        // A short pause for the layout to come to rest before positions are read, since the scroll
        // distance is worked out from them.
        QTest::qWait(30);
        for (QQuickItem *p = item->parentItem(); p; p = p->parentItem()) {
            if (!p->inherits("QQuickFlickable"))
                continue;
            // The item's vertical centre as seen from the flickable's top edge: below 0 it is
            // scrolled off above, beyond the height it lies below.
            const QPointF inFlick = item->mapToItem(p, QPointF(0, item->height() / 2));
            if (inFlick.y() < 0 || inFlick.y() > p->height()) {
                const qreal contentY = p->property("contentY").toReal();
                // Puts the centre in the middle of the view. With a height of 600, contentY at 100
                // and the centre at 900, contentY becomes 100 + 900 - 300 = 700 and the centre
                // lands at 300. The lower bound keeps it from scrolling above the start.
                p->setProperty("contentY", std::max<qreal>(0, contentY + inFlick.y() - p->height() / 2));
                QTest::qWait(30);
            }
            // Only the nearest flickable is moved; outer ones stay where they are.
            break;
        }
        // A click on a disabled item would simply do nothing, and the test would fail later at
        // some unrelated wait. Checking here names the control at fault.
        QVERIFY2(item->isEnabled(), qPrintable(name + QStringLiteral(" is disabled")));
        click(item);
    }
    // Scrolls the nearest flickable so that the item's top stands near the top of the view.
    void reveal(const QString &name)
    {
        QQuickItem *item = nullptr;
        QTRY_VERIFY2_WITH_TIMEOUT((item = visibleItem(name)) != nullptr, qPrintable(name), 10000);
        for (QQuickItem *p = item->parentItem(); p; p = p->parentItem()) {
            if (!p->inherits("QQuickFlickable"))
                continue;
            const qreal top = item->mapToItem(p, QPointF(0, 0)).y();
            const qreal contentY = p->property("contentY").toReal();
            // Leaves the item's top 24 pixels below the view's edge. With contentY at 100 and the
            // top at 500 it becomes 576, and the item moves up by 476 to 24. Pictures use this so
            // that a block is shown from its beginning.
            p->setProperty("contentY", std::max<qreal>(0, contentY + top - 24));
            QTest::qWait(30);
            return;
        }
    }
    // An item that is not shown counts as not enabled. Where that difference matters, check
    // visibleItem() as well.
    bool enabled(const QString &name) const
    {
        QQuickItem *item = visibleItem(name);
        return item && item->isEnabled();
    }
    void showPricing()
    {
        browser()->load(TorvaneRoute::pricing());
        QTRY_VERIFY_WITH_TIMEOUT(visibleItem(QStringLiteral("route.pricing")), 10000);
    }
    // Waits for the four kinds of request the store can have open, then a little longer so that
    // the controls on screen can catch up with the new state.
    void waitForStore()
    {
        QTRY_VERIFY_WITH_TIMEOUT(!store()->isRefreshing() && !store()->isSaving() && !store()->isSettingUp()
                                     && !store()->isAddingCredit(),
                                 10000);
        QTest::qWait(50);
    }
    // New tabs are expected at the end of the list. Call this only when there is at least one, as
    // last() needs a list that is not empty.
    BrowserTabSnapshot lastTab() const { return browser()->browserTabs().last(); }
    void openSettings()
    {
        controller()->setSettingsPresented(true);
        QTRY_VERIFY_WITH_TIMEOUT(visibleItem(QStringLiteral("settings.usagePlan")), 10000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Set before the window is created, since texts such as "$250" are formatted by the locale
        // and compared literally.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        startSignedIn();
    }
    void cleanupTestCase() { stop(); }

    void theStoreBelongsToTheWindow()
    {
        QVERIFY(store());
        QCOMPARE(store()->browser(), browser());
        // Bound from the start: it already serves the signed-in account.
        QVERIFY(store()->accountFence().accountKey);
        // The controller's request (the window became active on the pricing route) reaches it.
        m_service.clearRequests();
        // The log was emptied just before, so exactly one status request proves that this signal
        // reached the store and that it was not answered twice.
        Q_EMIT controller()->refreshPaymentsRequested();
        QTRY_COMPARE(m_service.requests(QStringLiteral("/api/agent-payments/status")).size(), 1);
        waitForStore();
    }

    void choosingAPlanOpensTheBillingPage()
    {
        showPricing();
        QVERIFY(visibleItem(QStringLiteral("billing.plans")));
        QCOMPARE(textOf(QStringLiteral("billing.plan.choose.free")), QStringLiteral("Review Free Plan"));
        QCOMPARE(textOf(QStringLiteral("billing.plan.choose.plus")), QStringLiteral("Choose Starter"));
        screenshot(QStringLiteral("plans"));
        // Counted before the press, because tabs from earlier tests stay open. The check is for
        // one more tab, not for a fixed number.
        const int tabs = int(browser()->browserTabs().size());
        press(QStringLiteral("billing.plan.choose.plus"));
        QTRY_COMPARE(int(browser()->browserTabs().size()), tabs + 1);
        QCOMPARE(lastTab().title, QStringLiteral("Kov AI Starter"));
        // The card labelled "Starter" has the id "plus"; the address carries the id and the tab
        // title the label. Opening the tab also leaves the pricing route for the browser
        // workspace.
        QVERIFY(lastTab().urlString.contains(QStringLiteral("plan=plus")));
        QCOMPARE(browser()->activeRoute(), TorvaneRoute::browserWorkspace());
    }

    // Each included item's mark stands beside its text's first line, in every card.
    void includedMarksStandBesideTheirLines()
    {
        showPricing();
        QTest::qWait(200);
        QList<QQuickItem *> rows;
        // A std::function and not a plain lambda, because it has to call itself. It walks the
        // visual children, which is where the repeated rows of the cards are found.
        const std::function<void(QQuickItem *)> collect = [&](QQuickItem *item) {
            if (item->objectName() == QLatin1String("billing.plan.included") && item->isVisible())
                rows.append(item);
            for (QQuickItem *child : item->childItems())
                collect(child);
        };
        collect(m_window->contentItem());
        // Guards the loop below: with no rows collected it would check nothing and still pass.
        QVERIFY(rows.size() >= 9);
        const auto child = [](QQuickItem *row, const QString &name) -> QQuickItem * {
            for (QQuickItem *item : row->childItems()) {
                if (item->objectName() == name)
                    return item;
            }
            return nullptr;
        };
        for (QQuickItem *row : std::as_const(rows)) {
            QQuickItem *mark = child(row, QStringLiteral("billing.plan.included.mark"));
            QQuickItem *text = child(row, QStringLiteral("billing.plan.included.text"));
            QVERIFY(mark && text);
            const int lines = text->property("lineCount").toInt();
            QVERIFY(lines > 0);
            // The height of one line, taken as an equal share of the whole text. A text 48 high in
            // three lines gives 16, so its first line is centred at 8. Using the middle of the
            // whole text would put the mark beside the second line.
            const qreal firstLine = text->property("contentHeight").toReal() / lines;
            // Both centres are mapped to the scene, since mark and text each have their own
            // coordinates. A difference of up to 2.5 pixels is accepted.
            const qreal markCentre = mark->mapToScene(QPointF(0, mark->height() / 2)).y();
            const qreal lineCentre = text->mapToScene(QPointF(0, firstLine / 2)).y();
            QVERIFY2(qAbs(markCentre - lineCentre) <= 2.5,
                     qPrintable(text->property("text").toString()
                                + QStringLiteral(": mark %1, line %2").arg(markCentre).arg(lineCentre)));
        }
    }

    void cardsFollowTheThemesCornerRadius()
    {
        showPricing();
        // Reads the radius from the card's first visual child. While the card is missing or still
        // empty it gives -1, which matches no expected value, so the waiting comparisons simply
        // try again.
        const auto radius = [this] {
            QQuickItem *card = visibleItem(QStringLiteral("billing.plan.pro"));
            return card && !card->childItems().isEmpty() ? card->childItems().first()->property("cornerRadius").toInt()
                                                         : -1;
        };
        QTRY_COMPARE(radius(), 4);
        m_settings->setInterfaceStyle(QStringLiteral("cinematic"));
        QTRY_COMPARE(radius(), 8);
        m_settings->setInterfaceStyle(QStringLiteral("quiet-aperture"));
        QTRY_COMPARE(radius(), 6);
        // Returns to the radius the test started with, so the later tests and their pictures are
        // not left in another style.
        m_settings->setInterfaceStyle(QStringLiteral("studio"));
        QTRY_COMPARE(radius(), 4);
    }

    void theSectionIsRemembered()
    {
        showPricing();
        // Nothing has been stored yet, so the default passed in applies. That holds only while no
        // earlier test changes the section.
        QCOMPARE(m_settings->stringValue(QStringLiteral("Torvane.billingSection"), QStringLiteral("plans")),
                 QStringLiteral("plans"));
        press(QStringLiteral("billing.section.1"));
        QTRY_VERIFY(visibleItem(QStringLiteral("agent-payment-view")));
        QCOMPARE(m_settings->stringValue(QStringLiteral("Torvane.billingSection")), QStringLiteral("agentPayment"));
        // Back and forth: the surface comes back on the section last chosen.
        browser()->load(TorvaneRoute::home());
        showPricing();
        QTRY_VERIFY(visibleItem(QStringLiteral("agent-payment-view")));
    }

    void setUpThroughTheCheckedTab()
    {
        showPricing();
        waitForStore();
        QCOMPARE(visibleItem(QStringLiteral("payment.fundingStatus"))->property("title").toString(),
                 QStringLiteral("SETUP REQUIRED"));
        QCOMPARE(textOf(QStringLiteral("payment.setup")), QStringLiteral("Set Up with Stripe"));
        screenshot(QStringLiteral("payment-setup"));
        const int tabs = int(browser()->browserTabs().size());
        press(QStringLiteral("payment.setup"));
        QTRY_COMPARE_WITH_TIMEOUT(int(browser()->browserTabs().size()), tabs + 1, 10000);
        QCOMPARE(lastTab().title, QStringLiteral("Stripe Agent Payment"));
        QCOMPARE(lastTab().urlString, QStringLiteral("https://connect.stripe.com/setup/s/standin"));
        // Opening the link is not the end of setup. The store asks the person to come back, and
        // the funding status changes only with a later status reply.
        QCOMPARE(*store()->confirmationMessage(),
                 QStringLiteral("Continue in Stripe's secure onboarding page, then return here and refresh."));

        // The person finishes onboarding in the tab and comes back.
        m_service.payments().completeOnboarding(email);
        showPricing();
        waitForStore();
        QTRY_COMPARE(visibleItem(QStringLiteral("payment.fundingStatus"))->property("title").toString(),
                     QStringLiteral("STRIPE READY"));
        QVERIFY(textOf(QStringLiteral("payment.fundingDetail")).contains(QStringLiteral("Virtual card •••• 4242.")));
    }

    void addCreditTwiceAcrossAFailureMakesOneTopup()
    {
        showPricing();
        waitForStore();
        // Covers only the first press. The second reaches the service's own handling, which then
        // records the top-up.
        m_service.script("POST", QStringLiteral("/api/agent-payments/topups"),
                         Standin::ScriptedReply::json(503, R"({"ok":false,"error":"The bank did not answer."})"), 1);
        press(QStringLiteral("payment.addCredit"));
        waitForStore();
        // The service sent its own wording with the failure, so the banner shows that text and not
        // the store's general message.
        QTRY_COMPARE(textOf(QStringLiteral("payment.banner.text")), QStringLiteral("The bank did not answer."));
        screenshot(QStringLiteral("payment-error"));
        press(QStringLiteral("payment.addCredit"));
        waitForStore();
        QTRY_COMPARE(
            textOf(QStringLiteral("payment.banner.text")),
            QStringLiteral("Stripe accepted the bank top-up. Funds remain pending until Stripe marks them available."));
        // Counted at the service, because the texts on screen could look right even if two top-ups
        // had been made.
        QCOMPARE(m_service.payments().account(email).topups.size(), 1);
        // The 25000 cents show up as "$250" pending. This text comes from the account data and not
        // from the banner, so it stays once the banner is closed.
        QTRY_VERIFY(textOf(QStringLiteral("payment.fundingDetail"))
                        .startsWith(QStringLiteral("$250 is pending bank settlement.")));
        press(QStringLiteral("payment.banner.close"));
        QTRY_VERIFY(!visibleItem(QStringLiteral("payment.banner")));
    }

    void editAndSaveThePolicy()
    {
        showPricing();
        waitForStore();
        QCOMPARE(visibleItem(QStringLiteral("payment.draftStatus"))->property("title").toString(),
                 QStringLiteral("PAUSED"));
        // Nothing has been edited yet, so there is nothing to save. The threshold is closed for
        // another reason: it has no use until automatic purchases are switched on.
        QVERIFY(!enabled(QStringLiteral("payment.save")));
        QVERIFY(!enabled(QStringLiteral("payment.threshold")));
        press(QStringLiteral("payment.paused"));
        QTRY_COMPARE(visibleItem(QStringLiteral("payment.draftStatus"))->property("title").toString(),
                     QStringLiteral("DRAFT"));
        press(QStringLiteral("payment.automatic"));
        QTRY_VERIFY(enabled(QStringLiteral("payment.threshold")));
        QCOMPARE(textOf(QStringLiteral("payment.summary.automatic.value")), QStringLiteral("Below approval threshold"));
        // One category that is allowed from the start and one that is not. Pressing the second
        // shows a change that cannot be mistaken for the default.
        QVERIFY(visibleItem(QStringLiteral("payment.category.advertising"))->property("allowed").toBool());
        QVERIFY(!visibleItem(QStringLiteral("payment.category.travel"))->property("allowed").toBool());
        press(QStringLiteral("payment.category.travel"));
        QTRY_VERIFY(visibleItem(QStringLiteral("payment.category.travel"))->property("allowed").toBool());
        press(QStringLiteral("payment.perPurchase.increase"));
        QTRY_COMPARE(textOf(QStringLiteral("payment.perPurchase.amount")), QStringLiteral("$105"));
        QVERIFY(textOf(QStringLiteral("payment.saveState")).startsWith(QStringLiteral("Unsaved changes.")));
        screenshot(QStringLiteral("payment-edited"));
        press(QStringLiteral("payment.save"));
        waitForStore();
        QTRY_COMPARE(textOf(QStringLiteral("payment.saveState")),
                     QStringLiteral("Policy is synchronized server-side and mirrored to Stripe card controls."));
        // Reads the policy the service now holds, so this covers the whole way from the controls
        // through the request. As before, the default for isPaused is the opposite of the expected
        // value.
        const QJsonObject saved = m_service.payments().account(email).policy;
        QCOMPARE(saved.value(QStringLiteral("isPaused")).toBool(true), false);
        QCOMPARE(saved.value(QStringLiteral("allowsAutomaticPurchases")).toBool(), true);
        QCOMPARE(saved.value(QStringLiteral("perPurchaseLimitCents")).toInteger(), 10500);
        QVERIFY(saved.value(QStringLiteral("allowedCategories")).toArray().contains(QStringLiteral("travel")));
        // Draft and saved policy are the same again after the save, which leaves nothing to
        // discard.
        QVERIFY(!enabled(QStringLiteral("payment.discard")));
    }

    void aServiceValueOutsideTheRangeShowsUntilStepped()
    {
        // Takes a copy, changes three limits and writes it back, so the fields saved by the
        // previous test stay as they were.
        QJsonObject policy = m_service.payments().account(email).policy;
        policy.insert(QStringLiteral("monthlyLimitCents"), 2000);
        policy.insert(QStringLiteral("perPurchaseLimitCents"), 1000);
        policy.insert(QStringLiteral("approvalThresholdCents"), 0);
        m_service.payments().account(email).policy = policy;
        showPricing();
        // The draft has no unsaved edits at this point, so the refresh takes over the service's
        // values. With an open edit the draft would be kept and "$20" would not appear.
        press(QStringLiteral("payment.refresh"));
        waitForStore();
        QTRY_COMPARE(textOf(QStringLiteral("payment.monthly.amount")), QStringLiteral("$20"));
        // The value already lies below what the stepper permits, so there is no way further down.
        // It is still shown and kept as 2000, not silently raised to the minimum, since that would
        // change a policy nobody had edited.
        QVERIFY(!enabled(QStringLiteral("payment.monthly.decrease")));
        QCOMPARE(store()->draftPolicy().monthlyLimitCents, 2000);
        screenshot(QStringLiteral("payment-out-of-range"));
        // One press adds 5000 cents to the value as it stands: 2000 becomes 7000, shown as "$70".
        // Discarding returns to the saved 2000, although it is out of range.
        press(QStringLiteral("payment.monthly.increase"));
        QTRY_COMPARE(textOf(QStringLiteral("payment.monthly.amount")), QStringLiteral("$70"));
        press(QStringLiteral("payment.discard"));
        QTRY_COMPARE(textOf(QStringLiteral("payment.monthly.amount")), QStringLiteral("$20"));
    }

    void settingsOpenCheckoutAndThePortal()
    {
        openSettings();
        QTRY_COMPARE_WITH_TIMEOUT(textOf(QStringLiteral("usage.plan")), QStringLiteral("Free"), 10000);
        QCOMPARE(textOf(QStringLiteral("usage.line")), QStringLiteral("8 of 20 turns remaining this month"));
        reveal(QStringLiteral("settings.usagePlan"));
        screenshot(QStringLiteral("settings-usage"));
        const int tabs = int(browser()->browserTabs().size());
        press(QStringLiteral("usage.upgrade.pro"));
        // The settings cover the window, so they close once the checkout tab opens. The wait is on
        // that, and the tab is checked afterwards.
        QTRY_VERIFY_WITH_TIMEOUT(!controller()->settingsPresented(), 10000);
        QCOMPARE(int(browser()->browserTabs().size()), tabs + 1);
        QCOMPARE(lastTab().title, QStringLiteral("Kov AI billing"));
        QCOMPARE(lastTab().urlString, QStringLiteral("https://checkout.stripe.com/c/pay/standin-pro"));

        // Opened afresh because the checkout closed the settings. The portal takes the same path
        // but ends on another address.
        openSettings();
        press(QStringLiteral("usage.portal"));
        QTRY_VERIFY_WITH_TIMEOUT(!controller()->settingsPresented(), 10000);
        QCOMPARE(lastTab().urlString, QStringLiteral("https://billing.stripe.com/p/session/standin"));
    }

    void settingsConnectTheWallet()
    {
        openSettings();
        // The object behind the wallet block, needed further down to set the permitted host; the
        // block itself has no control for it.
        auto *wallet = m_window->findChild<AgentCardSettings *>(QStringLiteral("settings.wallet.state"));
        QVERIFY(wallet);
        QTRY_COMPARE_WITH_TIMEOUT(textOf(QStringLiteral("wallet.status")), QStringLiteral("Not connected"), 10000);
        // The build names no Agentcard host: the link is refused.
        press(QStringLiteral("wallet.connect"));
        QTRY_COMPARE_WITH_TIMEOUT(textOf(QStringLiteral("wallet.error")),
                                  QStringLiteral("Invalid wallet connection link."), 10000);
        // A refused link opens no tab, so the settings stay up with the error where the person can
        // read it.
        QVERIFY(controller()->settingsPresented());
        reveal(QStringLiteral("settings.wallet"));
        screenshot(QStringLiteral("settings-wallet-refused"));

        // With the host option set to the stand-in's, the checked tab opens.
        wallet->setAuthorizationHost(QStringLiteral("auth.agentcard.test"));
        press(QStringLiteral("wallet.connect"));
        QTRY_VERIFY_WITH_TIMEOUT(!controller()->settingsPresented(), 10000);
        QCOMPARE(lastTab().title, QStringLiteral("Connect Agentcard"));

        // Marks the wallet as connected at the service, as if the person had finished in the tab.
        // Opening the settings again then has to show the new state.
        m_service.payments().markWalletConnected(email);
        openSettings();
        QTRY_COMPARE_WITH_TIMEOUT(textOf(QStringLiteral("wallet.status")), QStringLiteral("Connected"), 10000);
        QCOMPARE(textOf(QStringLiteral("wallet.cardCount")), QStringLiteral("2 cards in your wallet"));
        QVERIFY(visibleItem(QStringLiteral("wallet.card.1")));
        QVERIFY(!visibleItem(QStringLiteral("wallet.connect")));
        reveal(QStringLiteral("settings.wallet"));
        screenshot(QStringLiteral("settings-wallet"));
        // Closed by hand, as nothing in this last part opens a tab that would do it, and the next
        // test should start with the settings out of the way.
        controller()->setSettingsPresented(false);
    }

    void signingOutDropsThePaymentState()
    {
        // Makes sure there is something to lose: the account has been ready since the setup test.
        // Without that the comparison with unavailable() would hold even if signing out did
        // nothing.
        QVERIFY(store()->account().setupState == AgentPaymentSetupState::Ready);
        browser()->setWorkspaceSessionState(WorkspaceSessionState::signedOut());
        QCOMPARE(store()->account(), AgentPaymentAccountSnapshot::unavailable());
        // The draft falls back to the defaults too, so the limits and categories saved by one
        // account are not shown to whoever signs in next.
        QCOMPARE(store()->draftPolicy(), AgentPaymentPolicy::draftDefault());
    }
};

KOV_TEST_MAIN(TestBillingScreen)
#include "tst_billingscreen.moc"
