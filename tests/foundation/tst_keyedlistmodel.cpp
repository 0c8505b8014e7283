/*
 * Replaces whole lists in a keyed list model and checks which row signals come out, and how
 * repeated records get distinct keys. A small subclass turns short text such as "a b=x" into rows
 * and back, so a test can set a list, read the signal log and compare the final text with its
 * input. The log is attached after a starting list is in place, so it holds just the signals of
 * later updates. Model testers run beside several of the tests and report signals that break the
 * item model contract as test failures.
 */
#include "foundation/keyedlistmodel.h"
#include "support/modelsignallog.h"

#include <QAbstractItemModelTester>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

namespace {

// Rows written as "key" or "key=value"; the value defaults to the key.
class Letters : public KeyedListModel
{
public:
    // The names follow the order of the values in a Row: key first, then value. The expected
    // signal texts, such as "change 1-1 value", use the second name.
    Letters()
        : KeyedListModel({"key", "value"}, nullptr)
    { }
    // Replaces the whole list in one call. Spaces separate entries and '=' separates key from
    // value, so neither character can be part of a key. "a b=x" becomes two rows with the values
    // {a, a} and {b, x}, and an empty text gives an empty list.
    void set(const QString &spec)
    {
        QList<Row> next;
        for (const QString &entry : spec.split(u' ', Qt::SkipEmptyParts)) {
            const QStringList parts = entry.split(u'=');
            next.append(Row{parts.at(0), {parts.at(0), parts.value(1, parts.at(0))}});
        }
        setRows(next);
    }
    // The inverse of set(). A value equal to its key is left out, so "a=a" reads back as "a".
    // Texts compared with this result must therefore be in the short form with single spaces.
    QString spec() const
    {
        QStringList out;
        for (const Row &row : rows())
            out.append(row.values.at(1) == row.key ? row.key : row.key + u'=' + row.values.at(1).toString());
        return out.join(u' ');
    }
    using KeyedListModel::distinctKeys;
};

} // namespace

// The row-by-row following every list model of the client stands on.
class TestKeyedListModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The expected texts stand in the order the signals are sent. Ranges include both ends, and
    // each index counts rows as they are at that moment, after the earlier signals.
    void updatesSignalOnlyTheRowsThatChange_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("nothing changes") << "a b c"
                                         << "a b c" << QStringList();
        QTest::newRow("first rows") << ""
                                    << "a b" << QStringList{"insert 0-1"};
        QTest::newRow("all go") << "a b"
                                << "" << QStringList{"remove 0-1"};
        QTest::newRow("one value") << "a b c"
                                   << "a b=x c" << QStringList{"change 1-1 value"};
        QTest::newRow("inserted between") << "a d"
                                          << "a b c d" << QStringList{"insert 1-2"};
        // Removals run from the end. Taking row 4 first leaves rows 2 and 0 where they were, so no
        // index needs adjusting.
        QTest::newRow("removed apart") << "a b c d e"
                                       << "b d" << QStringList{"remove 4-4", "remove 2-2", "remove 0-0"};
        QTest::newRow("last to first") << "a b c"
                                       << "c a b" << QStringList{"move 2 to 0"};
        QTest::newRow("swap") << "a b"
                              << "b a" << QStringList{"move 1 to 0"};
        // Traced from "a b c d": removing 1-2 leaves a d, inserting at 0 gives n a d, moving 2 to
        // 1 gives n d a, and then row 1 takes the value x.
        QTest::newRow("everything at once")
            << "a b c d"
            << "n d=x a" << QStringList{"remove 1-2", "insert 0-0", "move 2 to 1", "change 1-1 value"};
        // Rows that cannot be told apart are taken whole.
        QTest::newRow("a key twice") << "a b"
                                     << "a a" << QStringList{"reset"};
    }

    void updatesSignalOnlyTheRowsThatChange()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QStringList, expected);
        Letters model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.set(before);
        // Attached after the first list is set, or the inserts for "before" would be logged too.
        TestSupport::ModelSignalLog log(&model);
        model.set(after);
        QCOMPARE(log.take(), expected);
        QCOMPARE(model.spec(), after);
        QCOMPARE(model.count(), int(after.split(u' ', Qt::SkipEmptyParts).size()));
    }

    // The first list takes the count from 0 to 2. The second moves a row and changes a value but
    // still has two rows, so the spy stays at 1 until the single-row list arrives.
    void countIsAnnouncedOnlyWhenItChanges()
    {
        Letters model;
        QSignalSpy count(&model, &KeyedListModel::countChanged);
        model.set(QStringLiteral("a b"));
        model.set(QStringLiteral("b a=x"));
        QCOMPARE(count.count(), 1);
        model.set(QStringLiteral("c"));
        QCOMPARE(count.count(), 2);
        QCOMPARE(model.indexOfKey(QStringLiteral("c")), 0);
        QCOMPARE(model.indexOfKey(QStringLiteral("a")), -1);
    }

    // Any sequence of lists ends in exactly the list given, through signals a view can follow.
    void randomUpdatesKeepViewsConsistent()
    {
        Letters model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // A fixed seed gives the same lists on each run, so a failing round can be repeated.
        QRandomGenerator random(28);
        const QString keys = QStringLiteral("abcdefghijkl");
        for (int round = 0; round < 400; ++round) {
            QString pool = keys;
            QStringList next;
            // The upper bound is exclusive, so the size runs from 0 to 12. The pool starts with 12
            // keys and loses one per draw, so it cannot be empty when a key is drawn.
            const int size = int(random.bounded(keys.size() + 1));
            for (int i = 0; i < size; ++i) {
                const QChar key = pool.at(int(random.bounded(pool.size())));
                pool.remove(key);
                // About one entry in four gets a value naming the round, such as "c=v17". It
                // differs from the values of earlier rounds, so kept keys also go through value
                // changes.
                next.append(random.bounded(4) == 0 ? QString(key) + QStringLiteral("=v") + QString::number(round)
                                                   : QString(key));
            }
            const QString spec = next.join(u' ');
            model.set(spec);
            QCOMPARE(model.spec(), spec);
        }
    }

    // The first record with an identity keeps it as its key. Later ones get the separator U+001F
    // and a number counting from 1, so the third "a" ends in 2. An empty identity follows the same
    // rule.
    void recordsWithoutIdsStillGetOneKeyEach_data()
    {
        QTest::addColumn<QStringList>("identities");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("none") << QStringList() << QStringList();
        QTest::newRow("all different") << QStringList{"a", "b"} << QStringList{"a", "b"};
        QTest::newRow("a repeat") << QStringList{"a", "b", "a", "a"}
                                  << QStringList{"a", "b", QStringLiteral("a\u001F1"), QStringLiteral("a\u001F2")};
        QTest::newRow("empty identities") << QStringList{"", ""} << QStringList{"", QStringLiteral("\u001F1")};
    }

    void recordsWithoutIdsStillGetOneKeyEach()
    {
        QFETCH(QStringList, identities);
        QFETCH(QStringList, expected);
        QCOMPARE(Letters::distinctKeys(identities), expected);
    }

    // The first of two alike records keeps its key whatever follows, so adding or removing the
    // second touches only the second's row.
    void aRepeatComesAndGoesAsItsOwnRow()
    {
        Letters model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The separator in a repeated key is neither a space nor '=', so the joined keys pass
        // through set() unbroken.
        const auto setIdentities
            = [&](const QStringList &identities) { model.set(Letters::distinctKeys(identities).join(u' ')); };
        setIdentities({"a", "b"});
        TestSupport::ModelSignalLog log(&model);
        setIdentities({"a", "b", "a"});
        QCOMPARE(log.take(), QStringList{"insert 2-2"});
        setIdentities({"a", "b"});
        QCOMPARE(log.take(), QStringList{"remove 2-2"});
    }
};

QTEST_GUILESS_MAIN(TestKeyedListModel)
#include "tst_keyedlistmodel.moc"
