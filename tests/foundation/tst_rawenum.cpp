#include "foundation/rawenum.h"

#include <QTest>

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
};

QTEST_GUILESS_MAIN(TestRawEnum)
#include "tst_rawenum.moc"
