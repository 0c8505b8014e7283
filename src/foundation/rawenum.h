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

#include <QAnyStringView>
#include <QList>
#include <QString>
#include <QUtf8StringView>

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

} // namespace RawEnum
