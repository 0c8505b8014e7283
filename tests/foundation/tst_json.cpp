/*
 * Tests the JSON layer in both directions: reading typed fields from objects, writing objects in a
 * fixed key order, and judging raw text against the JSON grammar. Decoding runs in two steps,
 * first text to object and then object to record, and either step can fail. A small sample record
 * stands for the client's real ones and is also used as a nested list item. The grammar tests run
 * the same texts through the value parser and the object parser, so that the two cannot drift
 * apart.
 */
#include "support/testmain.h"

#include "foundation/json.h"

namespace {

// Has one field for each kind of read under test: a required string, a boolean and an integer with
// defaults, an optional string and an optional list.
struct Sample
{
    QString name;
    bool flag = true;
    qint64 count = 0;
    std::optional<QString> note;
    QStringList tags;

    static Json::Decoded<Sample> fromJson(const QJsonValue &value)
    {
        // The reads run one after another without checks in between. The reader remembers a
        // failure, and finish turns it into a failed result, so a half-filled record does not get
        // out as a good one.
        Json::Reader r(value, QStringLiteral("Sample"));
        Sample s;
        s.name = r.string(QStringLiteral("name"));
        s.flag = r.boolean(QStringLiteral("flag"), true);
        s.count = r.integer(QStringLiteral("count"), 0);
        s.note = r.optionalString(QStringLiteral("note"));
        // A missing list becomes an empty one, but a list with an element of the wrong type, such
        // as ["x",1], fails the whole record.
        s.tags = r.optionalStringList(QStringLiteral("tags")).value_or(QStringList());
        return r.finish(s);
    }
};

} // namespace

class TestJson : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void decoding_data()
    {
        // In rows that fail, the flag and count columns are fillers that the test does not
        // compare.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("flag");
        QTest::addColumn<qint64>("count");

        QTest::newRow("required only") << QByteArray(R"({"name":"a"})") << true << true << qint64(0);
        // For a field with a default, null counts as absent. A value of the wrong type is an error
        // and does not fall back to the default.
        QTest::newRow("null optional takes default")
            << QByteArray(R"({"name":"a","flag":null,"count":null})") << true << true << qint64(0);
        QTest::newRow("values") << QByteArray(R"({"name":"a","flag":false,"count":42})") << true << false << qint64(42);
        // What counts is the number and not its spelling: 3.0 reads as 3 and 1e3 as 1000, while
        // 3.5 is refused and not rounded.
        QTest::newRow("integral double") << QByteArray(R"({"name":"a","count":3.0})") << true << true << qint64(3);
        QTest::newRow("exponent integer") << QByteArray(R"({"name":"a","count":1e3})") << true << true << qint64(1000);
        QTest::newRow("fraction fails") << QByteArray(R"({"name":"a","count":3.5})") << false << true << qint64(0);
        QTest::newRow("count as text fails") << QByteArray(R"({"name":"a","count":"3"})") << false << true << qint64(0);
        QTest::newRow("flag as text fails")
            << QByteArray(R"({"name":"a","flag":"true"})") << false << true << qint64(0);
        QTest::newRow("flag as number fails") << QByteArray(R"({"name":"a","flag":1})") << false << true << qint64(0);
        QTest::newRow("missing required") << QByteArray(R"({"flag":true})") << false << true << qint64(0);
        QTest::newRow("null required") << QByteArray(R"({"name":null})") << false << true << qint64(0);
        QTest::newRow("required wrong type") << QByteArray(R"({"name":7})") << false << true << qint64(0);
        QTest::newRow("tag list with a number")
            << QByteArray(R"({"name":"a","tags":["x",1]})") << false << true << qint64(0);
        // 1e300 is a whole number but far outside the range of qint64, so it has to fail and not
        // wrap or clamp.
        QTest::newRow("huge integer") << QByteArray(R"({"name":"a","count":1e300})") << false << true << qint64(0);
        QTest::newRow("unknown keys ignored")
            << QByteArray(R"({"name":"a","extra":{"x":[1]}})") << true << true << qint64(0);
    }
    void decoding()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, ok);
        const auto object = Json::parseObject(json);
        // Every row must be a valid JSON object, so that a failure below comes from the record's
        // own rules and not from the parser.
        QVERIFY(object);
        const auto decoded = Sample::fromJson(*object);
        QCOMPARE(decoded.ok(), ok);
        if (!ok) {
            QVERIFY(!decoded.error().isEmpty());
            return;
        }
        QFETCH(bool, flag);
        QFETCH(qint64, count);
        QCOMPARE(decoded->flag, flag);
        QCOMPARE(decoded->count, count);
    }

    void notAnObject()
    {
        // The first two values get as far as the record reader and are refused there; the three
        // texts below are already refused by parseObject.
        QVERIFY(!Sample::fromJson(QJsonValue(QStringLiteral("x"))).ok());
        QVERIFY(!Sample::fromJson(QJsonArray()).ok());
        QVERIFY(!Json::parseObject("[1]"));
        QVERIFY(!Json::parseObject("<html>"));
        QVERIFY(!Json::parseObject(""));
    }

    void firstErrorIsKept()
    {
        Json::Reader r(QJsonObject{{QStringLiteral("a"), 1}, {QStringLiteral("b"), true}});
        r.string(QStringLiteral("a"));
        r.integer(QStringLiteral("b"));
        // Both reads meet a wrong type. The error must name "a", the field read first, so the
        // second failure may not overwrite it.
        QVERIFY(r.error().contains(QLatin1String("\"a\"")));
    }

    void enumerationRejectsUnknown()
    {
        enum class Mode { Auto, Manual };
        const std::function<std::optional<Mode>(const QString &)> parse
            = [](const QString &raw) -> std::optional<Mode> {
            if (raw == QLatin1String("auto"))
                return Mode::Auto;
            if (raw == QLatin1String("manual"))
                return Mode::Manual;
            return std::nullopt;
        };
        Json::Reader known(QJsonObject{{QStringLiteral("m"), QStringLiteral("manual")}});
        // The fallback is Auto, so getting Manual proves that the word was parsed and the default
        // was not used.
        QCOMPARE(known.enumeration(QStringLiteral("m"), parse, Mode::Auto), Mode::Manual);
        QVERIFY(known.ok());
        Json::Reader cased(QJsonObject{{QStringLiteral("m"), QStringLiteral("Manual")}});
        cased.enumeration(QStringLiteral("m"), parse, Mode::Auto);
        // A word that is present but unknown is an error even with a fallback; the fallback covers
        // the missing key tested next.
        QVERIFY(!cased.ok());
        Json::Reader missing(QJsonObject{});
        QCOMPARE(missing.enumeration(QStringLiteral("m"), parse, Mode::Auto), Mode::Auto);
        QVERIFY(missing.ok());
    }

    void nestedRecordFailureFailsParent()
    {
        const auto object = Json::parseObject(R"({"items":[{"name":"a"},{"name":2}]})");
        Json::Reader r(*object);
        const auto items = r.records<Sample>(QStringLiteral("items"), &Sample::fromJson, true);
        QVERIFY(!r.ok());
        // The first item is valid, but the result is empty all the same: one bad item discards the
        // list. The error gives the zero-based position, items[1] for the second item.
        QVERIFY(items.empty());
        QVERIFY(r.error().contains(QLatin1String("items[1]")));
    }

    void orderedWriterKeepsOrder()
    {
        Json::OrderedObject inner;
        // The keys are inserted out of alphabetical order on purpose: QJsonObject would sort them,
        // and the expected text would then start with "alpha".
        inner.insert(QStringLiteral("z"), 1).insert(QStringLiteral("a"), QStringLiteral("x"));
        Json::OrderedObject o;
        o.insert(QStringLiteral("zeta"), true)
            .insert(QStringLiteral("alpha"), nullptr)
            .insert(QStringLiteral("mid"), inner)
            .insert(QStringLiteral("n"), 2.5)
            .insert(QStringLiteral("list"), Json::OrderedArray().append(QStringLiteral("a")).append(inner));
        QCOMPARE(
            o.toJson(),
            QByteArray(R"({"zeta":true,"alpha":null,"mid":{"z":1,"a":"x"},"n":2.5,"list":["a",{"z":1,"a":"x"}]})"));
    }

    void stringEscaping_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("escapeSlashes");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("plain") << QStringLiteral("abc") << false << QByteArray(R"("abc")");
        QTest::newRow("quote and backslash")
            << QStringLiteral("a\"b\\c") << false
            << QByteArray("\"a\\\"b\\\\c\"") /* moc misreads this one as a raw string */;
        QTest::newRow("controls") << QStringLiteral("\n\t\r\b\f") << false << QByteArray(R"("\n\t\r\b\f")");
        QTest::newRow("other control") << QString(QChar(0x01)) << false << QByteArray(R"("\u0001")");
        QTest::newRow("slash kept") << QStringLiteral("a/b") << false << QByteArray(R"("a/b")");
        // The escaped form no longer contains the closing tag, so it can stand inside an HTML
        // script element, and JSON still reads \/ as a plain slash.
        QTest::newRow("slash escaped") << QStringLiteral("</script>") << true << QByteArray(R"("<\/script>")");
        QTest::newRow("unicode raw") << QStringLiteral("é😀") << false << QStringLiteral("\"é😀\"").toUtf8();
    }
    void stringEscaping()
    {
        QFETCH(QString, text);
        QFETCH(bool, escapeSlashes);
        QFETCH(QByteArray, expected);
        Json::WriteOptions options;
        options.escapeSlashes = escapeSlashes;
        QCOMPARE(Json::quoted(text, options), expected);
        // What we write must read back as the same text.
        const auto back = Json::parseValue(expected);
        // Reading the expected text is as good as reading the output, since the comparison above
        // has shown them equal.
        QVERIFY(back);
        QCOMPARE(back->toString(), text);
    }

    // The text itself must follow the JSON grammar; Qt's parser alone lets some through.
    void grammar_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("ok");
        const auto row = [](const char *name, const QByteArray &text, bool ok) { QTest::newRow(name) << text << ok; };
        row("integer", "2", true);
        row("negative fraction exponent", "-0.5e-3", true);
        row("upper exponent with plus", "1E+2", true);
        row("zero", "0", true);
        row("nested", R"( {"a":[1,{"b":null},"x"],"c":{}} )", true);
        row("empty containers", "[[],{}]", true);
        // Covers each escape that JSON allows, including a surrogate pair that together makes one
        // character.
        row("all escapes", "\"\\\" \\\\ \\/ \\b \\f \\n \\r \\t \\u00e9 \\uD83D\\uDE00\"", true);
        row("raw non-ASCII", "\"\xc3\xa9\"", true);
        row("white space around", " \t\r\n true \n", true);
        // JSON wants at least one digit on both sides of the dot, which is why 2. and .2e-3 and
        // 0.e1 all fail.
        row("trailing dot", "2.", false);
        row("negative trailing dot", "-2.", false);
        row("leading dot", ".2e-3", false);
        row("dot before exponent", "0.e1", false);
        row("in an object", R"({"n":2.})", false);
        row("leading zero", "01", false);
        row("plus sign", "+1", false);
        row("bare minus", "-", false);
        row("exponent without digits", "1e", false);
        row("hexadecimal", "0x10", false);
        row("raw tab in string", "\"a\tb\"", false);
        row("raw line feed in string", "\"a\nb\"", false);
        row("raw control in key", QByteArray("{\"a\x01\":1}", 8), false);
        // The length is passed explicitly because a plain C string would end at the NUL, leaving
        // an unterminated string and testing something else.
        row("raw NUL in string", QByteArray("\"a\0b\"", 5), false);
        row("escape x", "\"\\x41\"", false);
        row("escape zero", "\"\\0\"", false);
        row("escape capital U", "\"\\U0041\"", false);
        row("short unicode escape", "\"\\u12\"", false);
        row("non-hex unicode escape", "\"\\u12G4\"", false);
        row("single quotes", "'a'", false);
        row("trailing comma", "[1,]", false);
        row("trailing comma in object", R"({"a":1,})", false);
        row("missing colon", R"({"a" 1})", false);
        row("unquoted key", "{a:1}", false);
        row("two values", "1 2", false);
        row("unterminated string", "\"abc", false);
        row("unterminated array", "[1", false);
        row("capital literal", "True", false);
        row("empty", "", false);
        row("NaN", "NaN", false);
    }
    void grammar()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, ok);
        QString error;
        QCOMPARE(Json::parseValue(text, &error).has_value(), ok);
        // The message must be set exactly when parsing fails, so callers can rely on it being
        // empty after success.
        QCOMPARE(error.isEmpty(), ok);
        // The object reader holds the same line.
        const QByteArray wrapped = "{\"v\":" + text + "}";
        QCOMPARE(Json::parseObject(wrapped).has_value(), ok && !text.trimmed().isEmpty());
    }

    void messagesReadLikeQts()
    {
        QString error;
        QVERIFY(!Json::parseObject("{\"n\":2.}", &error));
        // The exact wording is compared, so a number refused by the grammar check reads like a
        // message from Qt.
        QCOMPARE(error, QStringLiteral("illegal number"));
        // What Qt itself refuses keeps Qt's own message.
        QVERIFY(!Json::parseObject("<html>", &error));
        QCOMPARE(error, QStringLiteral("illegal value"));
    }

    void deepNestingDoesNotCrash()
    {
        const QByteArray deep = QByteArray(200000, '[') + QByteArray(200000, ']');
        // The grammar check must get through 200000 open brackets without using up the stack, and
        // it accepts the text because every bracket is closed.
        QVERIFY(Json::grammarError(deep).isEmpty());
        QVERIFY(!Json::parseValue(deep)); // beyond the depth Qt's parser takes
        // The same depth without closing brackets must come back as an error.
        QVERIFY(!Json::grammarError(QByteArray(200000, '[')).isEmpty());
    }

    void numbers()
    {
        Json::OrderedObject o;
        // This is 2^53 - 1. It must come out digit for digit, without an exponent or rounding.
        o.insert(QStringLiteral("i"), qint64(9007199254740991))
            .insert(QStringLiteral("d"), 0.1)
            .insert(QStringLiteral("w"), 3.0);
        // Doubles take their short form: 0.1 without stray digits, and 3.0 as 3, which an integer
        // read accepts again.
        QCOMPARE(o.toJson(), QByteArray(R"({"i":9007199254740991,"d":0.1,"w":3})"));
    }
};

// A core application without a GUI is enough, as nothing here draws or needs a display.
QTEST_GUILESS_MAIN(TestJson)
#include "tst_json.moc"

#include <QJsonArray>
#include <QJsonObject>
