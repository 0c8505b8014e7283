/*
 * Table-driven checks of the text helpers: counting and cutting by user-perceived characters,
 * trimming, word splitting, capitalising and date display. A function ending in _data fills the
 * rows for the test of the same name, and QFETCH reads each column by its title, so the column
 * names and types must agree on both sides. The samples go beyond ASCII on purpose, since counting
 * QChar units or testing only for the ASCII space would give other results.
 */
#include "support/testmain.h"

#include "foundation/text.h"

class TestText : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void graphemes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qsizetype>("count");
        QTest::newRow("empty") << QString() << qsizetype(0);
        QTest::newRow("ascii") << QStringLiteral("abc") << qsizetype(3);
        QTest::newRow("combining accent") << QStringLiteral("e\u0301") << qsizetype(1);
        QTest::newRow("emoji surrogate pair") << QStringLiteral("😀") << qsizetype(1);
        // Four emoji of two UTF-16 units each plus three joiners make 11 units, yet the expected
        // count is 1.
        QTest::newRow("family ZWJ sequence") << QStringLiteral("👨‍👩‍👧‍👦") << qsizetype(1);
        // Two regional indicators form the flag as one cluster, and the x after it is the second.
        QTest::newRow("flag") << QStringLiteral("🇩🇪x") << qsizetype(2);
        QTest::newRow("crlf is one") << QStringLiteral("\r\n") << qsizetype(1);
    }
    void graphemes()
    {
        QFETCH(QString, text);
        QFETCH(qsizetype, count);
        QCOMPARE(Text::graphemeCount(text), count);
        QCOMPARE(Text::graphemes(text).size(), count);
        // Joining the pieces must rebuild the input, so a split that drops or alters a character
        // fails even when the count is right.
        QCOMPARE(Text::graphemes(text).join(QString()), text);
    }

    void leftGraphemes()
    {
        // The whole family counts as the first of the two, so the cut falls after the a and not
        // inside the sequence.
        QCOMPARE(Text::leftGraphemes(QStringLiteral("👨‍👩‍👧‍👦ab"), 2),
                 QStringLiteral("👨‍👩‍👧‍👦a"));
        // A limit beyond the length returns the text as it is, without padding.
        QCOMPARE(Text::leftGraphemes(QStringLiteral("ab"), 5), QStringLiteral("ab"));
        QCOMPARE(Text::leftGraphemes(QStringLiteral("ab"), 0), QString());
    }

    void trimming_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("spaces and newlines") << QStringLiteral(" \n\t a b \r\n") << QStringLiteral("a b");
        QTest::newRow("no-break space") << QStringLiteral("\u00A0a\u00A0") << QStringLiteral("a");
        QTest::newRow("line separator") << QStringLiteral("\u2028a\u2029") << QStringLiteral("a");
        QTest::newRow("ideographic space") << QStringLiteral("\u3000a") << QStringLiteral("a");
        QTest::newRow("next line") << QStringLiteral("\u0085a") << QStringLiteral("a");
        QTest::newRow("inner kept") << QStringLiteral("  a  b  ") << QStringLiteral("a  b");
    }
    void trimming()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(Text::trimmed(text), expected);
    }

    void words()
    {
        // The no-break space between two plain spaces belongs to one separator run, so no empty
        // word appears between the names.
        QCOMPARE(Text::words(QStringLiteral("  Ada \u00A0 Lovelace\tKing ")),
                 QStringList({QStringLiteral("Ada"), QStringLiteral("Lovelace"), QStringLiteral("King")}));
        QVERIFY(Text::words(QStringLiteral("   ")).isEmpty());
    }

    void capitalized_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // The rest of each word is lowered too: LINE becomes Line, not LINE.
        QTest::newRow("words") << "agent LINE one"
                               << "Agent Line One";
        QTest::newRow("separators kept") << "  a\tb\nc  "
                                         << "  A\tB\nC  ";
        // Only spaces, tabs and line breaks split words: a hyphenated word is one word.
        QTest::newRow("hyphen") << "in-progress call"
                                << "In-progress Call";
        QTest::newRow("accented first letter") << "\u00e9t\u00c9"
                                               << "\u00c9t\u00e9";
        // The input is a plain e followed by a separate accent. Only the base letter changes, and
        // the accent stays a code point of its own instead of being composed.
        QTest::newRow("combining mark stays with its letter") << "e\u0301cole"
                                                              << "E\u0301cole";
        QTest::newRow("empty") << ""
                               << "";
    }

    void capitalized()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(Text::capitalized(text), expected);
    }

    // A date shown to a person: the month by its short name, never a numeric date whose
    // order differs between locales; no weekday, and the short time.
    void abbreviatedDateTime_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("expected");
        QTest::newRow("US English") << QLocale(QLocale::English, QLocale::UnitedStates) << "Jan 5, 2026, 3:04 PM";
        QTest::newRow("British English") << QLocale(QLocale::English, QLocale::UnitedKingdom) << "5 Jan 2026, 15:04";
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << "5. Jan. 2026, 15:04";
        QTest::newRow("Japanese, weekday last") << QLocale(QLocale::Japanese, QLocale::Japan) << "2026年1月5日, 15:04";
    }

    void abbreviatedDateTime()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, expected);
        // The 59 seconds show that the time is cut to the minute: rounding would give 15:05.
        const QDateTime moment(QDate(2026, 1, 5), QTime(15, 4, 59));
        QCOMPARE(Text::abbreviatedDateTime(moment, locale), expected);
    }
};

QTEST_GUILESS_MAIN(TestText)
#include "tst_text.moc"
