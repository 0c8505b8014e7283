// The payments room's lists: the wallet's cards, the usage block's upgrade rows and the payment
// screen's categories. A new reply or draft changes the rows it changes and no others, so a
// pressed upgrade button or a focused category survives an update elsewhere in its list.

#include "payments/agentcardsettings.h"
#include "payments/agentpaymentscreen.h"
#include "payments/usageplansettings.h"
#include "support/modelsignallog.h"

#include <QAbstractItemModelTester>
#include <QTest>

namespace {

// Cards written as "last4:mode:status"; "-" leaves the last digits or the status out.
QList<AgentCardConnection::Card> cards(const QString &spec)
{
    QList<AgentCardConnection::Card> out;
    // Empty parts are skipped, so an empty spec gives an empty list. The row where the wallet is
    // disconnected depends on this.
    for (const QString &entry : spec.split(u' ', Qt::SkipEmptyParts)) {
        // Each entry needs all three parts, because they are read by position without a check; a
        // missing value is written as "-".
        const QStringList parts = entry.split(u':');
        AgentCardConnection::Card card;
        // With "-" the field stays unset, which is not the same as an empty text: the row then
        // shows a dash for the digits.
        if (parts.at(0) != QLatin1String("-"))
            card.last4 = parts.at(0);
        card.mode = parts.at(1);
        if (parts.at(2) != QLatin1String("-"))
            card.status = parts.at(2);
        out.append(card);
    }
    return out;
}

// A status reply on plan `current` whose plans are written as "id:price", a trailing "!" when the
// plan cannot be bought now; the name is the id with a capital.
std::optional<AccountPlan> plans(const QString &current, const QString &spec)
{
    AccountPlan state;
    state.plan = current;
    for (QString entry : spec.split(u' ', Qt::SkipEmptyParts)) {
        AccountPlan::Plan plan;
        plan.available = !entry.endsWith(u'!');
        // The mark must go before the entry is split. Otherwise "pro:200!" would give the price
        // text "200!", which toLongLong turns into 0.
        if (!plan.available)
            entry.chop(1);
        const QStringList parts = entry.split(u':');
        plan.id = parts.at(0);
        plan.name = parts.at(0).left(1).toUpper() + parts.at(0).mid(1);
        plan.monthlyPrice = parts.at(1).toLongLong();
        // Turns follow from the price, so 20 gives 2,000 and 200 gives 20,000. A new price
        // therefore changes both halves of the detail text.
        plan.turns = plan.monthlyPrice * 100;
        state.plans.append(plan);
    }
    return state;
}

// Categories written by raw value.
AgentPaymentCategories categories(const QString &spec)
{
    AgentPaymentCategories out;
    // Each word must be a raw value that fromRaw knows, since its result is dereferenced
    // unchecked.
    for (const QString &raw : spec.split(u' ', Qt::SkipEmptyParts))
        out.insert(*AgentPaymentCategory::fromRaw(raw));
    return out;
}

} // namespace

// The update tests share one pattern: fill a model with the state before, apply the state after,
// then compare the signals sent with the expected ones. The rows are compared as well, because
// correct signals alone would not prove that the data behind them is correct.
class TestPaymentLists : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The detail texts contain grouped numbers such as "2,000", so the locale is fixed for every
    // machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // ---- The wallet's cards

    void cardUpdatesSignalOnlyTheirRows_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        // Expected signals are written as text: the kind, the first and last row counted from 0,
        // and for a change the names of the roles. An empty list means that no signal may be sent.
        QTest::addColumn<QStringList>("expected");

        const QString two = QStringLiteral("4242:virtual:active 1881:physical:active");
        QTest::newRow("the same wallet again") << two << two << QStringList();
        // The status is part of the "mode" text ("Physical · active"), so freezing a card reports
        // that role and leaves the number alone.
        QTest::newRow("a card is frozen")
            << two << "4242:virtual:active 1881:physical:frozen" << QStringList{"change 1-1 mode"};
        QTest::newRow("a card is added") << two << "4242:virtual:active 1881:physical:active 5005:virtual:-"
                                         << QStringList{"insert 2-2"};
        QTest::newRow("a card is closed") << two << "1881:physical:active" << QStringList{"remove 0-0"};
        // A card that changes place must be moved, not removed and inserted again, or whatever is
        // focused in its row would be lost.
        QTest::newRow("the service reorders")
            << two << "1881:physical:active 4242:virtual:active" << QStringList{"move 1 to 0"};
        // Without digits the two cards cannot be told apart by number. The first must still keep
        // its row and the second count as new.
        QTest::newRow("a second card without digits")
            << "-:virtual:active"
            << "-:virtual:active -:virtual:pending" << QStringList{"insert 1-1"};
        // Both rows go in one signal covering the range 0 to 1.
        QTest::newRow("the wallet is disconnected") << two << "" << QStringList{"remove 0-1"};
    }

    void cardUpdatesSignalOnlyTheirRows()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QStringList, expected);
        const TestSupport::ListUpdate update
            = TestSupport::updateList<WalletCardModel>([&](WalletCardModel &list) { list.setCards(cards(before)); },
                                                       [&](WalletCardModel &list) { list.setCards(cards(after)); });
        QCOMPARE(update.signalled, expected);
        QCOMPARE(update.rows, update.freshRows);
    }

    void cardRowsReadAsTheCardSays()
    {
        WalletCardModel list;
        list.setCards(cards(QStringLiteral("4242:virtual:active -:physical:-")));
        // A card without digits keeps the dots and shows a dash, so its row still reads as a card.
        QCOMPARE(TestSupport::column(&list, "number"),
                 (QStringList{QStringLiteral("•••• 4242"), QStringLiteral("•••• —")}));
        QCOMPARE(TestSupport::column(&list, "mode"),
                 (QStringList{QStringLiteral("Virtual · active"), QStringLiteral("Physical · Unknown")}));
    }

    // ---- The upgrade rows

    void upgradeUpdatesSignalOnlyTheirRows_data()
    {
        QTest::addColumn<QString>("currentBefore");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("currentAfter");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QStringList>("expected");

        // The free plan gets no row, so starter is row 0 and pro is row 1 in the expectations
        // below.
        const QString three = QStringLiteral("free:0 starter:20 pro:200");
        QTest::newRow("the same status again") << "free" << three << "free" << three << QStringList();
        // Only starter's row changes: its button now says "Current plan". Leaving the free plan
        // signals nothing, as that plan has no row.
        QTest::newRow("an upgrade to starter")
            << "free" << three << "starter" << three << QStringList{"change 0-0 buttonTitle,isCurrent"};
        // Two rows change here, since starter gives up the mark of the current plan and pro takes
        // it.
        QTest::newRow("from starter to pro")
            << "starter" << three << "pro" << three
            << QStringList{"change 0-0 buttonTitle,isCurrent", "change 1-1 buttonTitle,isCurrent"};
        // At 25 the text becomes "$25/month · 2,500 turns". Price and turns share the one "detail"
        // role, so a single role is reported.
        QTest::newRow("a price changes") << "free" << three << "free"
                                         << "free:0 starter:25 pro:200" << QStringList{"change 0-0 detail"};
        QTest::newRow("a plan cannot be bought now")
            << "free" << three << "free"
            << "free:0 starter:20 pro:200!" << QStringList{"change 1-1 available"};
        // The new plan stands between starter and pro, so it is inserted as row 1 and pro moves
        // down without a signal of its own.
        QTest::newRow("a plan is added") << "free" << three << "free"
                                         << "free:0 starter:20 team:80 pro:200" << QStringList{"insert 1-1"};
        // Starter and pro keep their order when the free plan goes last, so the visible list is
        // the same and must stay silent.
        QTest::newRow("the free plan moves") << "free" << three << "free"
                                             << "starter:20 pro:200 free:0" << QStringList();
    }

    void upgradeUpdatesSignalOnlyTheirRows()
    {
        QFETCH(QString, currentBefore);
        QFETCH(QString, before);
        QFETCH(QString, currentAfter);
        QFETCH(QString, after);
        QFETCH(QStringList, expected);
        const TestSupport::ListUpdate update = TestSupport::updateList<UpgradePlanModel>(
            [&](UpgradePlanModel &list) { list.setState(plans(currentBefore, before)); },
            [&](UpgradePlanModel &list) { list.setState(plans(currentAfter, after)); });
        QCOMPARE(update.signalled, expected);
        QCOMPARE(update.rows, update.freshRows);
    }

    void upgradeRowsLeaveOutTheFreePlan()
    {
        UpgradePlanModel list;
        QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
        list.setState(plans(QStringLiteral("starter"), QStringLiteral("free:0 starter:20 pro:200!")));
        QCOMPARE(TestSupport::column(&list, "planID"), (QStringList{"starter", "pro"}));
        QCOMPARE(TestSupport::column(&list, "name"), (QStringList{"Starter", "Pro"}));
        // Pro cannot be bought now, yet its button text is the usual one; only the "available"
        // role tells the difference.
        QCOMPARE(TestSupport::column(&list, "buttonTitle"), (QStringList{"Current plan", "Upgrade to Pro"}));
        QCOMPARE(TestSupport::column(&list, "detail"),
                 (QStringList{QStringLiteral("$20/month · 2,000 turns"), QStringLiteral("$200/month · 20,000 turns")}));
        QCOMPARE(TestSupport::column(&list, "isCurrent"), (QStringList{"true", "false"}));
        QCOMPARE(TestSupport::column(&list, "available"), (QStringList{"true", "false"}));
        // A failed status read leaves no rows.
        TestSupport::ModelSignalLog log(&list);
        list.setState(std::nullopt);
        QCOMPARE(log.take(), QStringList{"remove 0-1"});
    }

    // ---- The payment screen's categories

    void categoryUpdatesSignalOnlyTheirRows_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QStringList>("expected");
        // The rows are fixed in the order advertising, software, supplies, travel, services,
        // numbered 0 to 4. Travel is therefore row 3 and software row 1 in the expectations.
        QTest::newRow("the same draft") << "software travel"
                                        << "software travel" << QStringList();
        QTest::newRow("one allowed") << "software"
                                     << "software travel" << QStringList{"change 3-3 allowed"};
        QTest::newRow("one no longer allowed") << "software travel"
                                               << "travel" << QStringList{"change 1-1 allowed"};
        // Rows 0 and 4 are reported one by one. A single change from 0 to 4 would also touch the
        // three categories between them, which stay as they were.
        QTest::newRow("all cleared") << "advertising services"
                                     << "" << QStringList{"change 0-0 allowed", "change 4-4 allowed"};
    }

    void categoryUpdatesSignalOnlyTheirRows()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QStringList, expected);
        // setAllowed receives the whole set each time, not a difference, so the model has to work
        // out for itself which rows changed.
        const TestSupport::ListUpdate update = TestSupport::updateList<PaymentCategoryModel>(
            [&](PaymentCategoryModel &list) { list.setAllowed(categories(before)); },
            [&](PaymentCategoryModel &list) { list.setAllowed(categories(after)); });
        QCOMPARE(update.signalled, expected);
        QCOMPARE(update.rows, update.freshRows);
    }

    void categoryRowsCarryTheirTexts()
    {
        PaymentCategoryModel list;
        // The five rows exist before any draft is set. A draft only switches "allowed" on or off,
        // which is why the updates above never insert or remove rows.
        QCOMPARE(list.rowCount(), 5);
        QCOMPARE(TestSupport::column(&list, "label"),
                 (QStringList{"Advertising", "Software", "Supplies", "Travel", "Services"}));
        QCOMPARE(TestSupport::column(&list, "symbol").at(4), QStringLiteral("person.crop.circle.badge.checkmark"));
        // Until a draft allows something, every category is off.
        QCOMPARE(TestSupport::column(&list, "allowed"), (QStringList{"false", "false", "false", "false", "false"}));
    }
};

// The models need no window or GUI application, so the test runs with a core application only.
QTEST_GUILESS_MAIN(TestPaymentLists)
#include "tst_paymentlists.moc"
