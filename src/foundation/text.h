#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>

// Text rules shared by every screen and record. "Characters" are user-perceived
// characters (grapheme clusters), as a person counts them.
namespace Text {

// Leading and trailing white space and line breaks removed (Unicode-aware).
QString trimmed(const QString &text);
bool isBlank(const QString &text);

qsizetype graphemeCount(const QString &text);
// The first n graphemes of text (all of it when shorter).
QString leftGraphemes(const QString &text, qsizetype n);
QStringList graphemes(const QString &text);

// Words split at any white space, empty pieces dropped.
QStringList words(const QString &text);

// Upper-case first letter of the text (not of every word); the rest unchanged.
QString capitalizedFirst(const QString &text);

// Each word's first letter upper-cased and the rest lower-cased; words are split only at
// spaces, tabs and line breaks, which are kept as they are ("agent LINE" -> "Agent Line").
QString capitalized(const QString &text);

// A date and time in the locale's abbreviated date style and short time style
// ("Jan 5, 2026, 3:04 PM" in US English), as the moment reads in the given time.
QString abbreviatedDateTime(const QDateTime &moment, const QLocale &locale = QLocale());

} // namespace Text
