#pragma once

// One table per string enumeration: each row pairs a case with its raw text (and may carry
// further texts of that case beside them), and these lookups read any such table.
//
//   constexpr RawEnum::Row<Mode::Value> kModes[] = {{Mode::Relevant, "relevant"}, {Mode::All, "all"}};
//   RawEnum::fromRaw(kModes, text);   // the case whose raw text is exactly `text`, else none
//   RawEnum::raw(kModes, Mode::All);  // "all"
//
// A row type is any struct with members `value` (the case) and `raw` (UTF-8 text). Matching
// is exact: no trimming, no change of letter case. The first row is the table's fallback: a
// value that is in no row (only a cast can make one) reads as the first row.
//
// The value types that records and views carry (a gadget around the enumeration) share one
// shape, `RawEnum::Enumeration`, whose table stays in the type's source file:
//
//   class Mode : public RawEnum::Enumeration<Mode>
//   {
//       Q_GADGET
//   public:
//       enum Value { Relevant, All };
//       Q_ENUM(Value)
//       using Enumeration::Enumeration;
//       static RawEnum::Lookups<Value> rawLookups();  // { return RawEnum::lookupsOf<kModes>(); }
//   };

#include <QAnyStringView>
#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QUtf8StringView>

#include <concepts>
#include <cstddef>
#include <optional>
#include <type_traits>

namespace RawEnum {

template<typename E> struct Row
{
    E value;
    const char *raw;
};

// The row whose raw text is exactly `raw`, or null.
template<typename R, std::size_t N> const R *rowFor(const R (&table)[N], QAnyStringView raw)
{
    for (const R &row : table) {
        if (QAnyStringView::equal(raw, QUtf8StringView(row.raw)))
            return &row;
    }
    return nullptr;
}

// The row of `value`; the first row when no row has it.
template<typename R, std::size_t N> const R &rowOf(const R (&table)[N], decltype(R::value) value)
{
    for (const R &row : table) {
        if (row.value == value)
            return row;
    }
    return table[0];
}

template<typename R, std::size_t N> std::optional<decltype(R::value)> fromRaw(const R (&table)[N], QAnyStringView raw)
{
    if (const R *row = rowFor(table, raw))
        return row->value;
    return std::nullopt;
}

template<typename R, std::size_t N> QString raw(const R (&table)[N], decltype(R::value) value)
{
    return QString::fromUtf8(rowOf(table, value).raw);
}

// Every case in table order, each as W (the enumeration itself unless a wrapper is named).
template<typename W = void, typename R, std::size_t N> auto values(const R (&table)[N])
{
    using Out = std::conditional_t<std::is_void_v<W>, decltype(R::value), W>;
    QList<Out> out;
    out.reserve(qsizetype(N));
    for (const R &row : table)
        out.append(Out(row.value));
    return out;
}

// One table's lookups as plain functions, so that a type declared in a header reaches a
// table that its source file keeps to itself.
template<typename E> struct Lookups
{
    std::optional<E> (*fromRaw)(QAnyStringView raw);
    QString (*raw)(E value);
    QList<E> (*values)();
};

// The lookups of a constexpr table of static storage: `RawEnum::lookupsOf<kModes>()`.
template<const auto &table> constexpr auto lookupsOf()
{
    using E = std::remove_cvref_t<decltype(table[0].value)>;
    return Lookups<E>{
        [](QAnyStringView raw) { return RawEnum::fromRaw(table, raw); },
        [](E value) { return RawEnum::raw(table, value); },
        [] { return RawEnum::values(table); },
    };
}

// V is the enumeration that the value type W wraps (its nested `Value`). A concept, so that
// naming W::Value waits until W is complete: W is still being declared where it names its base.
template<typename V, typename W>
concept CaseOf = std::same_as<V, typename W::Value>;

// The shape of a value type around a string enumeration, written once. Derived declares the
// enumeration as `Value` (with its own Q_GADGET and Q_ENUM, which moc reads in that class),
// takes the constructors (`using Enumeration::Enumeration;`) and names its table through
// `static RawEnum::Lookups<Value> rawLookups()`. It converts from and to its Value, compares
// with itself and with a bare case, and hashes as its raw text. A default-made value is the
// case numbered 0, the first one declared.
template<typename Derived> class Enumeration
{
public:
    constexpr Enumeration() = default;
    template<typename V>
    requires CaseOf<V, Derived>
    constexpr Enumeration(V value)
        : m_value(int(value))
    { }

    // The case whose raw text is exactly `raw`; any other text is no case.
    static std::optional<Derived> fromRaw(const QString &raw)
    {
        if (const auto value = Derived::rawLookups().fromRaw(raw))
            return Derived(*value);
        return std::nullopt;
    }
    // Every case in table order.
    static QList<Derived> allCases()
    {
        const auto values = Derived::rawLookups().values();
        QList<Derived> cases;
        cases.reserve(values.size());
        for (const auto value : values)
            cases.append(Derived(value));
        return cases;
    }
    QString raw() const { return Derived::rawLookups().raw(value()); }

    // Both read Derived::Value, which is complete only once Derived is: hence `auto`.
    constexpr auto value() const { return static_cast<typename Derived::Value>(m_value); }
    constexpr operator auto() const { return value(); }

    friend constexpr bool operator==(Derived a, Derived b) { return a.value() == b.value(); }
    // Exact overload so that comparing with a bare case is not ambiguous with the built-in.
    template<typename V>
    requires CaseOf<V, Derived>
    friend constexpr bool operator==(Derived a, V b) { return a.value() == b; }
    friend size_t qHash(Derived value, size_t seed = 0) { return qHash(value.raw(), seed); }

private:
    int m_value = 0;
};

} // namespace RawEnum
