/*
 * Trims, splits, counts and capitalises text by user-perceived characters, and renders a moment in
 * a locale's shortened date style. The functions build on each other: capitalized() passes each
 * word to capitalizedFirst(), which finds the first cluster through graphemes(), while
 * abbreviatedDateTime() takes its date pattern from a file-local helper. Nothing outlives a call
 * except the compiled white-space pattern in words().
 */
#include "foundation/text.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

namespace Text {

QString trimmed(const QString &text)
{
    // QString::trimmed() uses QChar::isSpace: Unicode separators, tab, line breaks, NEL.
    return text.trimmed();
}

bool isBlank(const QString &text)
{
    return trimmed(text).isEmpty();
}

QStringList graphemes(const QString &text)
{
    QStringList out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    // The finder starts at position 0, so the first boundary it reports is already the end of the
    // first cluster.
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        if (end > start)
            out.append(text.mid(start, end - start));
        start = end;
    }
    return out;
}

qsizetype graphemeCount(const QString &text)
{
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    // One boundary per cluster: "e" followed by a combining accent is two QChars but adds 1.
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

QString leftGraphemes(const QString &text, qsizetype n)
{
    if (n <= 0)
        return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype taken = 0;
    while (taken < n && finder.toNextBoundary() != -1)
        ++taken;
    // taken stays below n only when the boundaries ran out, so the whole text is shorter than n.
    // For "abc" and n = 2 the finder stops at 2, giving "ab".
    return taken < n ? text : text.left(finder.position());
}

QStringList words(const QString &text)
{
    // Without the Unicode option, \s would miss separators such as the no-break space.
    static const QRegularExpression space(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    return text.split(space, Qt::SkipEmptyParts);
}

QString capitalizedFirst(const QString &text)
{
    const QStringList parts = graphemes(text);
    if (parts.isEmpty())
        return text;
    // The rest is cut at the original cluster's size because upper-casing can lengthen it: "ß"
    // becomes "SS".
    return parts.first().toUpper() + text.mid(parts.first().size());
}

QString capitalized(const QString &text)
{
    const auto separates = [](QChar c) {
        return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r');
    };
    QString result;
    result.reserve(text.size());
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && !separates(text.at(end)))
            ++end;
        // Lower-casing comes first, or it would undo the capital. A hyphen does not separate, so
        // "well-KNOWN" gives "Well-known".
        if (end > start)
            result += capitalizedFirst(text.mid(start, end - start).toLower());
        while (end < text.size() && separates(text.at(end)))
            result += text.at(end++);
        start = end;
    }
    return result;
}

namespace {

// The locale's long date format without the weekday and with the month's short name: Qt has
// no abbreviated date style of its own, and the numeric short style ("1/5/26") reads
// ambiguously across locales.
QString abbreviatedDateFormat(const QLocale &locale)
{
    const QString longFormat = locale.dateFormat(QLocale::LongFormat);
    // Cuts the pattern into field runs, quoted literals and separators: "dddd, MMMM d, yyyy"
    // starts with "dddd", ", ", "MMMM". Each piece holds at least one character, which isSeparator
    // relies on.
    QStringList pieces;
    for (qsizetype i = 0; i < longFormat.size();) {
        const QChar c = longFormat.at(i);
        qsizetype end = i + 1;
        if (c == QLatin1Char('\'')) {
            while (end < longFormat.size() && longFormat.at(end) != QLatin1Char('\''))
                ++end;
            // Keeps the closing quote with its literal, so letters inside quotes are never read as
            // date fields; qMin covers an unclosed quote.
            end = qMin(end + 1, longFormat.size());
        } else if (c.isLetter()) {
            while (end < longFormat.size() && longFormat.at(end) == c)
                ++end;
        } else {
            while (end < longFormat.size() && !longFormat.at(end).isLetter() && longFormat.at(end) != QLatin1Char('\''))
                ++end;
        }
        pieces.append(longFormat.mid(i, end - i));
        i = end;
    }
    const auto isSeparator
        = [](const QString &piece) { return !piece.at(0).isLetter() && piece.at(0) != QLatin1Char('\''); };
    QString format;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const QString &piece = pieces.at(i);
        // Matches "ddd" and "dddd" but not the day numbers "d" and "dd". The example above ends as
        // "MMM d, yyyy".
        if (piece.startsWith(QLatin1String("ddd"))) {
            // The weekday goes with the separator that joins it to the rest.
            if (i + 1 < pieces.size() && isSeparator(pieces.at(i + 1)))
                ++i;
            else if (!format.isEmpty() && i > 0 && isSeparator(pieces.at(i - 1)))
                format.chop(pieces.at(i - 1).size());
            continue;
        }
        format += piece == QLatin1String("MMMM") ? QStringLiteral("MMM") : piece;
    }
    return format.trimmed();
}

} // namespace

QString abbreviatedDateTime(const QDateTime &moment, const QLocale &locale)
{
    // Date and time are read as the moment holds them, with no time zone conversion.
    return locale.toString(moment.date(), abbreviatedDateFormat(locale)) + QStringLiteral(", ")
        + locale.toString(moment.time(), locale.timeFormat(QLocale::ShortFormat));
}

} // namespace Text
