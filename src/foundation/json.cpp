/*
 * Reads JSON strictly and writes it compactly. Incoming bytes pass Qt's parser first and then a
 * grammar scan that refuses what Qt takes too freely. The resulting object is read key by key
 * through Reader, which holds on to its first error, so a caller can read all fields in a row and
 * look at the error once at the end. For output, OrderedObject and OrderedArray keep insertion
 * order, and they share one string writer and one number writer with Qt's own values, all
 * appending to a single byte buffer, so escapes and number formats agree.
 */
#include "foundation/json.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>
#include <memory>
#include <vector>

namespace Json {

namespace {

// Just the four bytes the grammar names. std::isspace would also accept vertical tab and form
// feed, and it depends on the locale.
bool isJsonSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isHexDigit(char c)
{
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Walks the text once by the grammar of RFC 8259 and reports where it first departs from
// it. Qt's parser is lenient where the grammar is not (numbers such as "2." or ".5", raw
// control characters inside strings, escapes such as "\x"), and a reply it would quietly
// accept must fail as undecodable. Values are left to Qt; only the text is judged here.
class GrammarScanner
{
public:
    // Holds pointers into the text without copying it, so the byte array must outlive the scanner.
    // The end is found by size, not by a zero byte.
    explicit GrammarScanner(const QByteArray &text)
        : m_p(text.constData())
        , m_end(text.constData() + text.size())
    { }

    // Empty when the text is exactly one JSON value with optional white space around it.
    QString check()
    {
        skipSpace();
        if (!value())
            return m_error;
        // value() stops right behind the value. For "1 2" it leaves the cursor after the 1, the
        // space is skipped here, and the 2 is then reported as garbage.
        skipSpace();
        if (m_p != m_end)
            return fail("garbage at the end of the document");
        return {};
    }

private:
    // Worded like Qt's own messages, which callers show after "could not read".
    QString fail(const char *what)
    {
        // The first message wins, so the cause found deep in the scan survives while the callers
        // unwind.
        if (m_error.isEmpty())
            m_error = QLatin1String(what);
        return m_error;
    }
    // Lets a scan step record its message and return false in one statement.
    bool failed(const char *what)
    {
        fail(what);
        return false;
    }

    void skipSpace()
    {
        while (m_p != m_end && isJsonSpace(*m_p))
            ++m_p;
    }

    bool literal(const char *word)
    {
        // Compares letter by letter and checks the end before each read, so "nul" fails at the end
        // of the text. In "truex" the word itself matches, and the x left over is refused by
        // whoever scans on.
        for (const char *w = word; *w; ++w, ++m_p) {
            if (m_p == m_end || *m_p != *w)
                return failed("illegal value");
        }
        return true;
    }

    // Needs at least one digit, which is what refuses "2." and "1e+" when it is called for the
    // fraction and the exponent.
    bool digits()
    {
        if (m_p == m_end || !isDigit(*m_p))
            return failed("illegal number");
        while (m_p != m_end && isDigit(*m_p))
            ++m_p;
        return true;
    }

    bool number()
    {
        // The caller has already seen a minus or a digit here, so this first read needs no check
        // against the end.
        if (*m_p == '-')
            ++m_p;
        if (m_p == m_end || !isDigit(*m_p))
            return failed("illegal number");
        // A leading zero stands alone. Of "01" the 0 is taken as the number, and the 1 left behind
        // fails as garbage or as a missing separator. The result of digits() can be ignored
        // because a digit was just seen.
        if (*m_p == '0')
            ++m_p;
        else
            digits();
        if (m_p != m_end && *m_p == '.') {
            ++m_p;
            if (!digits())
                return false;
        }
        if (m_p != m_end && (*m_p == 'e' || *m_p == 'E')) {
            ++m_p;
            if (m_p != m_end && (*m_p == '+' || *m_p == '-'))
                ++m_p;
            if (!digits())
                return false;
        }
        return true;
    }

    bool string()
    {
        ++m_p; // the opening quote
        while (m_p != m_end) {
            // Unsigned on purpose: where char is signed, the bytes of UTF-8 text from 0x80 up
            // would be negative and fail the control character test below.
            const auto c = static_cast<unsigned char>(*m_p);
            if (c == '"') {
                ++m_p;
                return true;
            }
            if (c < 0x20)
                return failed("control character in string");
            if (c != '\\') {
                ++m_p;
                continue;
            }
            ++m_p;
            // A backslash as the last byte. This break leaves the while loop, not a switch, and
            // ends at the unterminated string error.
            if (m_p == m_end)
                break;
            switch (*m_p) {
            case '"':
            case '\\':
            case '/':
            case 'b':
            case 'f':
            case 'n':
            case 'r':
            case 't':
                ++m_p;
                break;
            case 'u':
                ++m_p;
                for (int i = 0; i < 4; ++i, ++m_p) {
                    if (m_p == m_end || !isHexDigit(*m_p))
                        return failed("illegal escape sequence");
                }
                break;
            default:
                return failed("illegal escape sequence");
            }
        }
        return failed("unterminated string");
    }

    // Iterative, so that deep nesting costs no stack; Qt refuses the depth it cannot take.
    bool value()
    {
        enum Container : char { InArray = 'a', InObject = 'o' };
        // The containers still open, innermost last, one byte each. For {"a":[1]} the object is
        // pushed and its key read, then the array is pushed; after the 1, "]" pops the array and
        // "}" pops the object, and the empty stack means the value is complete.
        std::vector<char> open;
        for (;;) {
            if (m_p == m_end)
                return failed("illegal value");
            bool opened = false;
            switch (*m_p) {
            case '{':
                ++m_p;
                skipSpace();
                // An empty object is a finished value: it is not pushed, and opened stays false,
                // so the code after the switch treats it like a number or a string. Empty arrays
                // work the same way.
                if (m_p != m_end && *m_p == '}') {
                    ++m_p;
                    break;
                }
                open.push_back(InObject);
                // The first name and colon are consumed now, so that the outer loop starts each
                // round at a value, whichever container it is in.
                if (!key())
                    return false;
                opened = true;
                break;
            case '[':
                ++m_p;
                skipSpace();
                if (m_p != m_end && *m_p == ']') {
                    ++m_p;
                    break;
                }
                open.push_back(InArray);
                // The next round has to find a value, so "[,]" fails there as an illegal value.
                opened = true;
                break;
            case '"':
                if (!string())
                    return false;
                break;
            case 't':
                if (!literal("true"))
                    return false;
                break;
            case 'f':
                if (!literal("false"))
                    return false;
                break;
            case 'n':
                if (!literal("null"))
                    return false;
                break;
            default:
                if (*m_p == '-' || isDigit(*m_p)) {
                    if (!number())
                        return false;
                    break;
                }
                return failed("illegal value");
            }
            if (opened)
                continue; // the first member's value comes next
            // A value ended: close containers until one takes another member.
            for (;;) {
                // The outermost value has ended. Whatever follows it is left for check() to judge.
                if (open.empty())
                    return true;
                skipSpace();
                if (m_p == m_end)
                    return failed("unterminated array or object");
                // Only the closer of the innermost container fits. In "[1}" the brace is neither
                // "]" nor a comma, so it is reported as a missing separator.
                const char close = open.back() == InArray ? ']' : '}';
                if (*m_p == close) {
                    ++m_p;
                    open.pop_back();
                    continue;
                }
                if (*m_p != ',')
                    return failed("missing value separator");
                ++m_p;
                skipSpace();
                // After a comma another member is a must: {"a":1,} fails here for want of a key,
                // and "[1,]" fails in the next outer round, where "]" is no value.
                if (open.back() == InObject && !key())
                    return false;
                break;
            }
        }
    }

    // A member's name and colon, leaving the scanner at its value.
    bool key()
    {
        // Called after white space has been skipped, both for the first member and after a comma.
        // A false return leaves the message already recorded.
        if (m_p == m_end || *m_p != '"')
            return failed("missing object key");
        if (!string())
            return false;
        skipSpace();
        if (m_p == m_end || *m_p != ':')
            return failed("missing name separator");
        ++m_p;
        skipSpace();
        return true;
    }

    // The cursor does not pass m_end, because reads are guarded by a comparison with it or follow
    // one that was.
    const char *m_p;
    const char *m_end;
    QString m_error;
};

} // namespace

QString grammarError(const QByteArray &bytes)
{
    return GrammarScanner(bytes).check();
}

std::optional<QJsonValue> parseValue(const QByteArray &bytes, QString *error)
{
    // QJsonDocument parses only arrays and objects at the top; wrap to accept any value.
    QJsonParseError parseError{};
    // The brackets turn 5 into [5], which Qt accepts. The size test then refuses what the wrapping
    // would let through: empty input gives [] with no element, and "1,2" gives two.
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray("[") + bytes + QByteArray("]"), &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1) {
        if (error)
            *error = parseError.error != QJsonParseError::NoError ? parseError.errorString()
                                                                  : QStringLiteral("not a single JSON value");
        return std::nullopt;
    }
    // Text Qt took but the grammar does not allow.
    if (QString grammar = grammarError(bytes); !grammar.isEmpty()) {
        // A caller may pass a null error pointer. When given, it is written on failure and left
        // untouched on success.
        if (error)
            *error = std::move(grammar);
        return std::nullopt;
    }
    return doc.array().at(0);
}

std::optional<QJsonObject> parseObject(const QByteArray &bytes, QString *error)
{
    QJsonParseError parseError{};
    // No wrapping here, since an object is wanted at the top anyway. A top-level array still
    // parses, and is turned down by the isObject() test after the grammar check, so bad text is
    // reported before a wrong shape.
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        if (error)
            *error = parseError.errorString();
        return std::nullopt;
    }
    // Text Qt took but the grammar does not allow.
    if (QString grammar = grammarError(bytes); !grammar.isEmpty()) {
        if (error)
            *error = std::move(grammar);
        return std::nullopt;
    }
    if (!doc.isObject()) {
        if (error)
            *error = QStringLiteral("expected a JSON object");
        return std::nullopt;
    }
    return doc.object();
}

const char *typeName(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return "null";
    case QJsonValue::Bool:
        return "boolean";
    case QJsonValue::Double:
        return "number";
    case QJsonValue::String:
        return "string";
    case QJsonValue::Array:
        return "array";
    case QJsonValue::Object:
        return "object";
    case QJsonValue::Undefined:
        break;
    }
    // Reached for an undefined value, which is what Qt returns for a key that is not there. The
    // names are used in error messages and are literals, so the pointer stays valid.
    return "nothing";
}

std::optional<qint64> integralValue(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    // Exactly representable integers only: 2^53 is where doubles stop counting by one.
    constexpr double limit = 9007199254740992.0;
    // 3.0 passes as 3; 3.5, infinity and NaN do not. The range test has to come before the cast,
    // because converting a double that does not fit into qint64 is undefined behaviour.
    if (!std::isfinite(d) || std::trunc(d) != d || d > limit || d < -limit)
        return std::nullopt;
    return static_cast<qint64>(d);
}

Reader::Reader(const QJsonObject &object, QString context)
    : m_object(object)
    , m_context(std::move(context))
{ }

Reader::Reader(const QJsonValue &value, QString context)
    : m_object(value.toObject())
    , m_context(std::move(context))
{
    // toObject() gives an empty object for any other type, so later required reads would complain
    // of missing keys. Recording the real cause first keeps those messages out.
    if (!value.isObject())
        fail(QStringLiteral("expected an object, found %1").arg(QLatin1String(typeName(value))));
}

void Reader::fail(const QString &message)
{
    // The first error stays. Reads that fail afterwards are often consequences of it and would
    // hide the cause.
    if (!m_error.isEmpty())
        return;
    // With the context "huddle turn" a message reads: huddle turn: missing key "id".
    m_error = m_context.isEmpty() ? message : m_context + QStringLiteral(": ") + message;
}

bool Reader::has(const QString &key) const
{
    const QJsonValue v = m_object.value(key);
    // Null counts as absent here and in present(). Asking this way records no error.
    return !v.isUndefined() && !v.isNull();
}

// The common first step of the typed reads below: it treats null like a missing key, and records
// an error for it when the key is required.
std::optional<QJsonValue> Reader::present(const QString &key, bool required)
{
    const QJsonValue v = m_object.value(key);
    if (v.isUndefined() || v.isNull()) {
        if (required)
            fail(QStringLiteral("missing key \"%1\"").arg(key));
        return std::nullopt;
    }
    return v;
}

void Reader::typeError(const QString &key, const char *expected, const QJsonValue &actual)
{
    fail(QStringLiteral("key \"%1\" should be a %2, found %3")
             .arg(key, QLatin1String(expected), QLatin1String(typeName(actual))));
}

std::optional<QString> Reader::optionalString(const QString &key)
{
    // The pattern of the optional reads: an absent key gives nothing and no error, a wrong type
    // gives nothing and an error. The return value looks the same in both cases, so only the
    // recorded error tells them apart.
    const auto v = present(key, false);
    if (!v)
        return std::nullopt;
    if (!v->isString()) {
        typeError(key, "string", *v);
        return std::nullopt;
    }
    return v->toString();
}

QString Reader::string(const QString &key)
{
    // The pattern of the required reads: present() records a missing key, then the optional read
    // checks the type. Either failure returns a plain default, which means nothing until the error
    // has been checked.
    if (!present(key, true))
        return {};
    return optionalString(key).value_or(QString());
}

QString Reader::string(const QString &key, const QString &fallback)
{
    // The fallback is returned for a wrong type as well, but the error is recorded all the same;
    // it is a default for absent keys, not a pardon for bad ones.
    return optionalString(key).value_or(fallback);
}

std::optional<bool> Reader::optionalBool(const QString &key)
{
    const auto v = present(key, false);
    if (!v)
        return std::nullopt;
    if (!v->isBool()) {
        typeError(key, "boolean", *v);
        return std::nullopt;
    }
    return v->toBool();
}

bool Reader::boolean(const QString &key)
{
    // False comes back for a missing key, a wrong type and a real false; the recorded error
    // separates them.
    if (!present(key, true))
        return false;
    return optionalBool(key).value_or(false);
}

bool Reader::boolean(const QString &key, bool fallback)
{
    return optionalBool(key).value_or(fallback);
}

std::optional<qint64> Reader::optionalInteger(const QString &key)
{
    const auto v = present(key, false);
    if (!v)
        return std::nullopt;
    const auto i = integralValue(*v);
    if (!i) {
        // A number that is not an acceptable integer gets its value into the message. The general
        // wording would say "should be an integer, found number", which hides what is wrong.
        if (v->isDouble())
            fail(QStringLiteral("key \"%1\" should be an integer, found %2").arg(key).arg(v->toDouble()));
        else
            typeError(key, "integer", *v);
        return std::nullopt;
    }
    return i;
}

qint64 Reader::integer(const QString &key)
{
    if (!present(key, true))
        return 0;
    return optionalInteger(key).value_or(0);
}

qint64 Reader::integer(const QString &key, qint64 fallback)
{
    return optionalInteger(key).value_or(fallback);
}

std::optional<double> Reader::optionalNumber(const QString &key)
{
    const auto v = present(key, false);
    if (!v)
        return std::nullopt;
    // Whole numbers pass too, as JSON has one number type; unlike the integer reads, no range or
    // fraction is checked.
    if (!v->isDouble()) {
        typeError(key, "number", *v);
        return std::nullopt;
    }
    return v->toDouble();
}

double Reader::number(const QString &key)
{
    if (!present(key, true))
        return 0;
    return optionalNumber(key).value_or(0);
}

double Reader::number(const QString &key, double fallback)
{
    return optionalNumber(key).value_or(fallback);
}

std::optional<QJsonObject> Reader::optionalObject(const QString &key)
{
    const auto v = present(key, false);
    if (!v)
        return std::nullopt;
    if (!v->isObject()) {
        typeError(key, "object", *v);
        return std::nullopt;
    }
    return v->toObject();
}

QJsonObject Reader::objectValue(const QString &key)
{
    // An empty object in the data and a missing key both give an empty result here, but the second
    // leaves an error.
    if (!present(key, true))
        return {};
    return optionalObject(key).value_or(QJsonObject());
}

std::optional<QJsonArray> Reader::optionalArray(const QString &key)
{
    const auto v = present(key, false);
    if (!v)
        return std::nullopt;
    // Checks the container alone; the types of the elements are up to the caller, as in
    // optionalStringList() below.
    if (!v->isArray()) {
        typeError(key, "array", *v);
        return std::nullopt;
    }
    return v->toArray();
}

QJsonArray Reader::array(const QString &key)
{
    if (!present(key, true))
        return {};
    return optionalArray(key).value_or(QJsonArray());
}

std::optional<QStringList> Reader::optionalStringList(const QString &key)
{
    const auto items = optionalArray(key);
    if (!items)
        return std::nullopt;
    QStringList out;
    out.reserve(items->size());
    for (const QJsonValue &item : *items) {
        // All or nothing: for ["a", null] the "a" is dropped too, and the message says that null
        // was found. An empty array gives an empty list without error.
        if (!item.isString()) {
            fail(QStringLiteral("key \"%1\" should hold only strings, found %2")
                     .arg(key, QLatin1String(typeName(item))));
            return std::nullopt;
        }
        out.append(item.toString());
    }
    return out;
}

QStringList Reader::stringList(const QString &key)
{
    if (!present(key, true))
        return {};
    return optionalStringList(key).value_or(QStringList());
}

// ---- writing ----

void writeString(QByteArray &out, const QString &text, const WriteOptions &options)
{
    static const char hex[] = "0123456789abcdef";
    out.append('"');
    const QByteArray utf8 = text.toUtf8();
    for (const char ch : utf8) {
        // Unsigned, so that UTF-8 bytes from 0x80 up do not pass for control characters in the
        // test below. They are copied as they are, which JSON allows.
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"':
            out.append("\\\"");
            break;
        case '\\':
            out.append("\\\\");
            break;
        case '\n':
            out.append("\\n");
            break;
        case '\r':
            out.append("\\r");
            break;
        case '\t':
            out.append("\\t");
            break;
        case '\b':
            out.append("\\b");
            break;
        case '\f':
            out.append("\\f");
            break;
        case '/':
            // An escaped slash reads back as the same text. It matters when the JSON is placed
            // inside a script element, where "</script>" would end the element but "<\/script>"
            // does not.
            if (options.escapeSlashes)
                out.append("\\/");
            else
                out.append('/');
            break;
        default:
            if (c < 0x20) {
                out.append("\\u00");
                out.append(hex[c >> 4]);
                out.append(hex[c & 0xF]);
            } else {
                out.append(ch);
            }
        }
    }
    out.append('"');
}

QByteArray quoted(const QString &text, const WriteOptions &options)
{
    QByteArray out;
    writeString(out, text, options);
    return out;
}

namespace {

void writeNumber(QByteArray &out, double value)
{
    // Whole numbers up to 2^53 in size are written as plain digits, so 3.0 becomes 3. Larger ones,
    // such as 1e20, take the floating-point path below.
    if (const auto i = integralValue(QJsonValue(value))) {
        out.append(QByteArray::number(*i));
        return;
    }
    // JSON has no notation for infinity or NaN; null keeps the output parseable.
    if (!std::isfinite(value)) {
        out.append("null");
        return;
    }
    // Shortest text that reads back as the same double.
    out.append(QByteArray::number(value, 'g', QLocale::FloatingPointShortest));
}

void writeOrdered(QByteArray &out, const OrderedValue &value, const WriteOptions &options)
{
    std::visit(
        [&](const auto &v) {
            using T = std::decay_t<decltype(v)>;
            // The branch is chosen at compile time for each type the variant can hold. The last
            // one takes the pointers to nested objects and arrays, whose write() comes back here
            // for their own members; it dereferences without a test, so a stored pointer must not
            // be null.
            if constexpr (std::is_same_v<T, std::nullptr_t>)
                out.append("null");
            else if constexpr (std::is_same_v<T, bool>)
                out.append(v ? "true" : "false");
            else if constexpr (std::is_same_v<T, qint64>)
                out.append(QByteArray::number(v));
            else if constexpr (std::is_same_v<T, double>)
                writeNumber(out, v);
            else if constexpr (std::is_same_v<T, QString>)
                writeString(out, v, options);
            else if constexpr (std::is_same_v<T, QJsonValue>)
                writeValue(out, v, options);
            else
                v->write(out, options);
        },
        value);
}

} // namespace

void writeValue(QByteArray &out, const QJsonValue &value, const WriteOptions &options)
{
    switch (value.type()) {
    case QJsonValue::Null:
    // Undefined has no JSON form. Writing null keeps an array or object around it well-formed.
    case QJsonValue::Undefined:
        out.append("null");
        break;
    case QJsonValue::Bool:
        out.append(value.toBool() ? "true" : "false");
        break;
    case QJsonValue::Double:
        writeNumber(out, value.toDouble());
        break;
    case QJsonValue::String:
        writeString(out, value.toString(), options);
        break;
    case QJsonValue::Array: {
        out.append('[');
        bool first = true;
        for (const QJsonValue &item : value.toArray()) {
            // The comma goes in front of each element but the first, so none is left before the
            // closing bracket.
            if (!first)
                out.append(',');
            first = false;
            writeValue(out, item, options);
        }
        out.append(']');
        break;
    }
    case QJsonValue::Object: {
        out.append('{');
        // Kept in a local so that begin() and end() belong to the same object; two calls of
        // toObject() would give iterators of two temporaries.
        const QJsonObject object = value.toObject();
        bool first = true;
        // QJsonObject walks its keys in sorted order, not in the order they were inserted. Where
        // the order matters, OrderedObject is the type to build.
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (!first)
                out.append(',');
            first = false;
            writeString(out, it.key(), options);
            out.append(':');
            writeValue(out, it.value(), options);
        }
        out.append('}');
        break;
    }
    }
}

OrderedObject &OrderedObject::insert(const QString &key, std::nullptr_t)
{
    // Entries are appended without looking for the key, here and in the other overloads, so
    // inserting a key twice writes it twice. Returning the object allows the calls to be chained.
    m_entries.emplace_back(key, OrderedValue(nullptr));
    return *this;
}
OrderedObject &OrderedObject::insert(const QString &key, bool value)
{
    m_entries.emplace_back(key, OrderedValue(value));
    return *this;
}
OrderedObject &OrderedObject::insert(const QString &key, qint64 value)
{
    m_entries.emplace_back(key, OrderedValue(value));
    return *this;
}
OrderedObject &OrderedObject::insert(const QString &key, double value)
{
    m_entries.emplace_back(key, OrderedValue(value));
    return *this;
}
OrderedObject &OrderedObject::insert(const QString &key, const QString &value)
{
    m_entries.emplace_back(key, OrderedValue(value));
    return *this;
}
OrderedObject &OrderedObject::insert(const QString &key, const QJsonValue &value)
{
    m_entries.emplace_back(key, OrderedValue(value));
    return *this;
}
OrderedObject &OrderedObject::insert(const QString &key, const OrderedObject &value)
{
    // Stores a copy, so later changes to the argument do not show up here. It sits behind a
    // pointer because a variant cannot directly hold a type that itself contains that variant.
    m_entries.emplace_back(key, OrderedValue(std::make_shared<OrderedObject>(value)));
    return *this;
}
OrderedObject &OrderedObject::insert(const QString &key, const OrderedArray &value)
{
    // Copied like a nested object: an array has to be filled before it is inserted.
    m_entries.emplace_back(key, OrderedValue(std::make_shared<OrderedArray>(value)));
    return *this;
}

void OrderedObject::write(QByteArray &out, const WriteOptions &options) const
{
    // Appends to whatever the buffer already holds, which lets nested objects and arrays write
    // into the same one. Without entries the result is {}.
    out.append('{');
    bool first = true;
    for (const auto &[key, value] : m_entries) {
        if (!first)
            out.append(',');
        first = false;
        writeString(out, key, options);
        out.append(':');
        writeOrdered(out, value, options);
    }
    out.append('}');
}

QByteArray OrderedObject::toJson(const WriteOptions &options) const
{
    QByteArray out;
    write(out, options);
    return out;
}

OrderedArray &OrderedArray::append(const OrderedValue &value)
{
    // If the value holds a pointer to a nested object or array, the pointer is copied and both
    // sides share what it points to; the overload for an OrderedObject makes its own copy instead.
    m_items.push_back(value);
    return *this;
}

OrderedArray &OrderedArray::append(const OrderedObject &value)
{
    m_items.emplace_back(std::make_shared<OrderedObject>(value));
    return *this;
}

void OrderedArray::write(QByteArray &out, const WriteOptions &options) const
{
    out.append('[');
    bool first = true;
    for (const OrderedValue &value : m_items) {
        if (!first)
            out.append(',');
        first = false;
        // Elements appear in the order they were appended, and the options travel down, so slash
        // escaping applies at each depth.
        writeOrdered(out, value, options);
    }
    out.append(']');
}

QByteArray OrderedArray::toJson(const WriteOptions &options) const
{
    QByteArray out;
    write(out, options);
    return out;
}

} // namespace Json
