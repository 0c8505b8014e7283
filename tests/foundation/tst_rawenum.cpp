#include "foundation/rawenum.h"

#include <QMetaEnum>
#include <QSet>
#include <QTest>
#include <QVariant>

namespace {

enum class Shade { Light, Dark, Sepia };

constexpr RawEnum::Row<Shade> kShades[] = {
    {Shade::Light, "light"},
    {Shade::Dark, "dark"},
    // Raw texts are UTF-8; matching compares characters, not bytes of one encoding.
    {Shade::Sepia, "s\u00E9pia"},
};

// A table whose rows carry more texts of a case beside its raw value.
struct LabelledRow
{
    Shade value;
    const char *raw;
    const char *label;
};

constexpr LabelledRow kLabelled[] = {
    {Shade::Dark, "dark", "Dark"},
    {Shade::Light, "light", "Light"},
};

// A value type over the enumeration, as the records wrap theirs.
class Wrapped
{
public:
    constexpr Wrapped(Shade value = Shade::Light)
        : m_value(value)
    { }
    constexpr Shade value() const { return m_value; }

private:
    Shade m_value;
};

} // namespace

// A value type on the shared shape: its table lists the cases in another order than the
// enumeration declares them, so that table order and declaration order can be told apart.
class Tint : public RawEnum::Enumeration<Tint>
{
    Q_GADGET
    Q_PROPERTY(QString raw READ raw CONSTANT)

public:
    enum Value { Plain, Warm, Cool };
    Q_ENUM(Value)

    using Enumeration::Enumeration;
    static RawEnum::Lookups<Value> rawLookups();
    // A member of the type's own beside the shared ones.
    bool isTinted() const { return value() != Plain; }
};

namespace {
constexpr RawEnum::Row<Tint::Value> kTints[] = {
    {Tint::Warm, "warm"},
    {Tint::Plain, "plain"},
    {Tint::Cool, "cool"},
};
} // namespace

RawEnum::Lookups<Tint::Value> Tint::rawLookups()
{
    return RawEnum::lookupsOf<kTints>();
}

// What the shape must allow at compile time: made from a case, compared with a case either
// way round and with another value, all in constant expressions.
static_assert(Tint().value() == Tint::Plain);
static_assert(Tint(Tint::Cool) == Tint::Cool);
static_assert(Tint::Cool == Tint(Tint::Cool));
static_assert(Tint(Tint::Warm) != Tint(Tint::Cool));
static_assert(Tint(Tint::Warm) != Tint::Cool);
static_assert(!std::is_convertible_v<int, Tint>);
static_assert(std::is_convertible_v<Tint, Tint::Value>);

class TestRawEnum : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fromRaw_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<int>("expected"); // -1: no case

        QTest::newRow("first") << QStringLiteral("light") << int(Shade::Light);
        QTest::newRow("middle") << QStringLiteral("dark") << int(Shade::Dark);
        QTest::newRow("non-ASCII raw") << QStringLiteral("s\u00E9pia") << int(Shade::Sepia);
        QTest::newRow("letter case differs") << QStringLiteral("Dark") << -1;
        QTest::newRow("surrounding space") << QStringLiteral(" dark") << -1;
        QTest::newRow("prefix of a raw") << QStringLiteral("dar") << -1;
        QTest::newRow("raw with more after it") << QStringLiteral("darker") << -1;
        QTest::newRow("decomposed accent is another text") << QStringLiteral("se\u0301pia") << -1;
        QTest::newRow("empty") << QString() << -1;
        QTest::newRow("embedded nul") << QString::fromUtf8("dark\0", 5) << -1;
    }

    void fromRaw()
    {
        QFETCH(QString, raw);
        QFETCH(int, expected);
        const std::optional<Shade> found = RawEnum::fromRaw(kShades, raw);
        QCOMPARE(found.has_value(), expected >= 0);
        if (found)
            QCOMPARE(int(*found), expected);
        // Any string view reads the same.
        QCOMPARE(RawEnum::fromRaw(kShades, QStringView(raw)), found);
        QCOMPARE(RawEnum::fromRaw(kShades, raw.toUtf8()), found);
    }

    void rawRoundTrips()
    {
        for (const RawEnum::Row<Shade> &row : kShades) {
            QCOMPARE(RawEnum::raw(kShades, row.value), QString::fromUtf8(row.raw));
            QCOMPARE(RawEnum::fromRaw(kShades, RawEnum::raw(kShades, row.value)), std::optional<Shade>(row.value));
        }
        QCOMPARE(RawEnum::raw(kShades, Shade::Sepia), QStringLiteral("s\u00E9pia"));
    }

    void valueInNoRowReadsAsTheFirstRow()
    {
        QCOMPARE(RawEnum::raw(kLabelled, Shade::Sepia), QStringLiteral("dark"));
        QCOMPARE(QString::fromUtf8(RawEnum::rowOf(kLabelled, Shade::Sepia).label), QStringLiteral("Dark"));
        QCOMPARE(RawEnum::raw(kShades, Shade(42)), QStringLiteral("light"));
    }

    void rowsCarryTheirOtherTexts()
    {
        QCOMPARE(QString::fromUtf8(RawEnum::rowOf(kLabelled, Shade::Light).label), QStringLiteral("Light"));
        const LabelledRow *row = RawEnum::rowFor(kLabelled, QStringLiteral("dark"));
        QVERIFY(row);
        QCOMPARE(QString::fromUtf8(row->label), QStringLiteral("Dark"));
        QVERIFY(!RawEnum::rowFor(kLabelled, QStringLiteral("sepia")));
    }

    void valuesKeepTableOrder()
    {
        QCOMPARE(RawEnum::values(kShades), (QList<Shade>{Shade::Light, Shade::Dark, Shade::Sepia}));
        QCOMPARE(RawEnum::values(kLabelled), (QList<Shade>{Shade::Dark, Shade::Light}));
        const QList<Wrapped> wrapped = RawEnum::values<Wrapped>(kLabelled);
        QCOMPARE(wrapped.size(), 2);
        QCOMPARE(wrapped.at(0).value(), Shade::Dark);
        QCOMPARE(wrapped.at(1).value(), Shade::Light);
    }

    void fromRawConvertsToTheWrapper()
    {
        const std::optional<Wrapped> wrapped = RawEnum::fromRaw(kShades, QStringLiteral("dark"));
        QVERIFY(wrapped);
        QCOMPARE(wrapped->value(), Shade::Dark);
        const std::optional<Wrapped> none = RawEnum::fromRaw(kShades, QStringLiteral("dusk"));
        QVERIFY(!none);
    }

    void enumerationReadsItsTable_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<int>("expected"); // -1: no case

        QTest::newRow("first row") << QStringLiteral("warm") << int(Tint::Warm);
        QTest::newRow("case numbered 0") << QStringLiteral("plain") << int(Tint::Plain);
        QTest::newRow("last row") << QStringLiteral("cool") << int(Tint::Cool);
        QTest::newRow("letter case differs") << QStringLiteral("Cool") << -1;
        QTest::newRow("trailing space") << QStringLiteral("cool ") << -1;
        QTest::newRow("empty") << QString() << -1;
    }

    void enumerationReadsItsTable()
    {
        QFETCH(QString, raw);
        QFETCH(int, expected);
        const std::optional<Tint> found = Tint::fromRaw(raw);
        QCOMPARE(found.has_value(), expected >= 0);
        if (!found)
            return;
        QCOMPARE(int(found->value()), expected);
        QCOMPARE(found->raw(), raw);
    }

    void enumerationListsCasesInTableOrder()
    {
        const QList<Tint> cases = Tint::allCases();
        QCOMPARE(cases.size(), 3);
        QCOMPARE(cases.at(0).value(), Tint::Warm);
        QCOMPARE(cases.at(1).value(), Tint::Plain);
        QCOMPARE(cases.at(2).value(), Tint::Cool);
    }

    void enumerationDefaultsToTheCaseNumberedZero()
    {
        // Not the table's first row: a default-made value is the first case declared.
        QCOMPARE(Tint().value(), Tint::Plain);
        QCOMPARE(Tint().raw(), QStringLiteral("plain"));
        QVERIFY(!Tint().isTinted());
        QVERIFY(Tint(Tint::Cool).isTinted());
    }

    void enumerationValueInNoRowReadsAsTheFirstRow() { QCOMPARE(Tint(Tint::Value(7)).raw(), QStringLiteral("warm")); }

    void enumerationConvertsToItsCase()
    {
        const Tint tint = Tint::Cool;
        const Tint::Value value = tint;
        QCOMPARE(value, Tint::Cool);
        int branch = -1;
        switch (tint) {
        case Tint::Plain:
            branch = 0;
            break;
        case Tint::Warm:
            branch = 1;
            break;
        case Tint::Cool:
            branch = 2;
            break;
        }
        QCOMPARE(branch, 2);
    }

    void enumerationHashesAsItsRawText()
    {
        // Sets and hashes keyed by these types hash the raw text, with the seed.
        QCOMPARE(qHash(Tint(Tint::Warm)), qHash(QStringLiteral("warm")));
        QCOMPARE(qHash(Tint(Tint::Cool), 17), qHash(QStringLiteral("cool"), 17));
        const QSet<Tint> set{Tint::Warm, Tint::Warm, Tint::Cool};
        QCOMPARE(set.size(), 2);
        QVERIFY(set.contains(Tint::Cool));
        QVERIFY(!set.contains(Tint::Plain));
    }

    void enumerationIsAGadgetOfItsOwn()
    {
        // moc reads Q_ENUM and the properties in the derived class itself.
        const QMetaObject &meta = Tint::staticMetaObject;
        QCOMPARE(meta.className(), "Tint");
        const QMetaEnum values = meta.enumerator(meta.indexOfEnumerator("Value"));
        QVERIFY(values.isValid());
        QCOMPARE(values.keyCount(), 3);
        QCOMPARE(values.valueToKey(Tint::Cool), "Cool");
        const Tint tint = Tint::Warm;
        const QMetaProperty raw = meta.property(meta.indexOfProperty("raw"));
        QCOMPARE(raw.readOnGadget(&tint).toString(), QStringLiteral("warm"));
        // A variant of the type compares by value.
        QCOMPARE(QVariant::fromValue(tint), QVariant::fromValue(Tint(Tint::Warm)));
        QVERIFY(QVariant::fromValue(tint) != QVariant::fromValue(Tint(Tint::Cool)));
    }
};

QTEST_GUILESS_MAIN(TestRawEnum)
#include "tst_rawenum.moc"
