#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

// Strict decoding of the service's JSON, shared by every record.
//  - a missing or null optional key takes its default;
//  - a present value of the wrong JSON type fails the whole decode;
//  - integers accept only integral numbers;
//  - an unknown enumeration raw value fails.
// A JsonReader keeps the first failure; read everything, then check ok().
namespace Json {

// The outcome of decoding one record: a value or the reason it failed.
template<typename T> class Decoded
{
public:
    Decoded(T value)
        : m_value(std::move(value))
    { }
    static Decoded failure(QString error)
    {
        Decoded d;
        d.m_error = std::move(error);
        return d;
    }
    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }
    const T &value() const & { return *m_value; }
    T &&value() && { return std::move(*m_value); }
    const T &operator*() const { return *m_value; }
    const T *operator->() const { return &*m_value; }
    const QString &error() const { return m_error; }
    std::optional<T> toOptional() const { return m_value; }

private:
    Decoded() = default;
    std::optional<T> m_value;
    QString m_error;
};

// Where the text first departs from the JSON grammar (RFC 8259), empty when it is one
// well-formed value. The parsers below check this before Qt parses.
QString grammarError(const QByteArray &bytes);

// Parses bytes that must hold a JSON object.
std::optional<QJsonObject> parseObject(const QByteArray &bytes, QString *error = nullptr);
std::optional<QJsonValue> parseValue(const QByteArray &bytes, QString *error = nullptr);

const char *typeName(const QJsonValue &value);
std::optional<qint64> integralValue(const QJsonValue &value);

class Reader
{
public:
    explicit Reader(const QJsonObject &object, QString context = {});
    // Reads a record from a value that must be an object.
    explicit Reader(const QJsonValue &value, QString context = {});

    bool ok() const { return m_error.isEmpty(); }
    const QString &error() const { return m_error; }
    void fail(const QString &message);
    const QJsonObject &object() const { return m_object; }
    bool has(const QString &key) const; // present and not null

    QString string(const QString &key); // required
    QString string(const QString &key, const QString &fallback);
    std::optional<QString> optionalString(const QString &key);

    bool boolean(const QString &key); // required
    bool boolean(const QString &key, bool fallback);
    std::optional<bool> optionalBool(const QString &key);

    qint64 integer(const QString &key); // required
    qint64 integer(const QString &key, qint64 fallback);
    std::optional<qint64> optionalInteger(const QString &key);

    double number(const QString &key); // required
    double number(const QString &key, double fallback);
    std::optional<double> optionalNumber(const QString &key);

    QJsonObject objectValue(const QString &key); // required
    std::optional<QJsonObject> optionalObject(const QString &key);
    QJsonArray array(const QString &key); // required
    std::optional<QJsonArray> optionalArray(const QString &key);

    QStringList stringList(const QString &key); // required, every element a string
    std::optional<QStringList> optionalStringList(const QString &key);

    // Enumerations from a raw value; parse returns nullopt for unknown raw values.
    template<typename E>
    E enumeration(const QString &key, const std::function<std::optional<E>(const QString &)> &parse, E fallback)
    {
        const auto raw = optionalString(key);
        if (!raw)
            return fallback;
        if (auto value = parse(*raw))
            return *value;
        fail(QStringLiteral("unknown value \"%1\" for key \"%2\"").arg(*raw, key));
        return fallback;
    }

    // A nested record decoded with its own fromJson; its failure fails this reader.
    template<typename T>
    std::optional<T> record(const QString &key, const std::function<Decoded<T>(const QJsonValue &)> &decode,
                            bool required)
    {
        const QJsonValue v = m_object.value(key);
        if (v.isUndefined() || v.isNull()) {
            if (required)
                fail(QStringLiteral("missing key \"%1\"").arg(key));
            return std::nullopt;
        }
        Decoded<T> d = decode(v);
        if (!d) {
            fail(QStringLiteral("%1: %2").arg(key, d.error()));
            return std::nullopt;
        }
        return std::move(d).value();
    }

    // A list of records; any element that fails fails the whole list.
    template<typename T>
    std::vector<T> records(const QString &key, const std::function<Decoded<T>(const QJsonValue &)> &decode,
                           bool required)
    {
        std::vector<T> out;
        const std::optional<QJsonArray> items = required ? std::optional<QJsonArray>(array(key)) : optionalArray(key);
        if (!items)
            return out;
        int index = 0;
        for (const QJsonValue &item : *items) {
            Decoded<T> d = decode(item);
            if (!d) {
                fail(QStringLiteral("%1[%2]: %3").arg(key).arg(index).arg(d.error()));
                return {};
            }
            out.push_back(std::move(d).value());
            ++index;
        }
        return out;
    }

    template<typename T> Decoded<T> finish(T value) const
    {
        if (!ok())
            return Decoded<T>::failure(m_error);
        return Decoded<T>(std::move(value));
    }

private:
    // The value under key when it is present and not null; records a type error.
    std::optional<QJsonValue> present(const QString &key, bool required);
    void typeError(const QString &key, const char *expected, const QJsonValue &actual);

    QJsonObject m_object;
    QString m_context;
    QString m_error;
};

// The prologue every service reply's decoder shares: bytes that must hold one JSON object,
// then the record. `read` is either a filler, `read(reader, record)` over a reader of the
// object (finished by the reader, with `context` before its errors), or the record's own
// decoder, `read(object)` giving a Decoded<T>. A body that is no object fails with where it
// departed from the grammar, or with "expected a JSON object".
template<typename T, typename Read>
Decoded<T> decodeObject(const QByteArray &bytes, Read &&read, const QString &context = {})
{
    QString error;
    const std::optional<QJsonObject> object = parseObject(bytes, &error);
    if (!object)
        return Decoded<T>::failure(error);
    if constexpr (std::is_invocable_v<Read &, Reader &, T &>) {
        Reader reader(*object, context);
        T record;
        read(reader, record);
        return reader.finish(std::move(record));
    } else {
        return std::invoke(read, *object);
    }
}

// The same for records whose decoder takes any JSON value and refuses what is no object with
// its own context: the bytes must hold one JSON value of any type, handed to `decode`.
template<typename T, typename Decode> Decoded<T> decodeValue(const QByteArray &bytes, Decode &&decode)
{
    QString error;
    const std::optional<QJsonValue> value = parseValue(bytes, &error);
    if (!value)
        return Decoded<T>::failure(error);
    return std::invoke(decode, *value);
}

// A JSON writer that keeps keys in insertion order and writes compact bytes, for bodies
// whose key order or exact bytes matter. QJsonObject sorts its keys and cannot.
class OrderedObject;
class OrderedArray;
using OrderedValue = std::variant<std::nullptr_t, bool, qint64, double, QString, QJsonValue,
                                  std::shared_ptr<OrderedObject>, std::shared_ptr<OrderedArray>>;

struct WriteOptions
{
    bool escapeSlashes = false; // write "/" as "\/" (as the platform's JSON encoders do)
};

class OrderedObject
{
public:
    OrderedObject &insert(const QString &key, std::nullptr_t);
    OrderedObject &insert(const QString &key, bool value);
    OrderedObject &insert(const QString &key, int value) { return insert(key, qint64(value)); }
    OrderedObject &insert(const QString &key, qint64 value);
    OrderedObject &insert(const QString &key, double value);
    OrderedObject &insert(const QString &key, const QString &value);
    OrderedObject &insert(const QString &key, const char *value) { return insert(key, QString::fromUtf8(value)); }
    OrderedObject &insert(const QString &key, const QJsonValue &value);
    OrderedObject &insert(const QString &key, const OrderedObject &value);
    OrderedObject &insert(const QString &key, const OrderedArray &value);
    // Inserts only when the value is present.
    template<typename T> OrderedObject &insertIfPresent(const QString &key, const std::optional<T> &value)
    {
        if (value)
            insert(key, *value);
        return *this;
    }

    bool isEmpty() const { return m_entries.empty(); }
    QByteArray toJson(const WriteOptions &options = {}) const;
    void write(QByteArray &out, const WriteOptions &options) const;

private:
    std::vector<std::pair<QString, OrderedValue>> m_entries;
};

class OrderedArray
{
public:
    OrderedArray &append(const OrderedValue &value);
    OrderedArray &append(const QString &value) { return append(OrderedValue(value)); }
    OrderedArray &append(const OrderedObject &value);
    bool isEmpty() const { return m_items.empty(); }
    QByteArray toJson(const WriteOptions &options = {}) const;
    void write(QByteArray &out, const WriteOptions &options) const;

private:
    std::vector<OrderedValue> m_items;
};

// A JSON string literal, with the quotes.
void writeString(QByteArray &out, const QString &text, const WriteOptions &options);
QByteArray quoted(const QString &text, const WriteOptions &options = {});
// Any QJsonValue, compact, with object keys in QJsonObject's (sorted) order.
void writeValue(QByteArray &out, const QJsonValue &value, const WriteOptions &options);

} // namespace Json
