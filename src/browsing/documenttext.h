#pragma once

#include <QByteArray>
#include <QString>

#include <limits>
#include <optional>

// Plain text out of word-processor documents, without their layout. These parsers see files
// from anywhere: they run in the attachment reader's helper process (attachmenttext.h), and
// each stops as soon as its text is longer than `maximumCharacters`, answering what it has
// (too long, whatever follows).
namespace DocumentText {

inline constexpr qsizetype unlimited = std::numeric_limits<qsizetype>::max();

// The text of an RTF document: groups, control words and symbols, "\'hh" bytes in the
// document's code page, "\uN" with its "\ucN" fallback count; destinations that hold no
// body text (font and colour tables, pictures, objects, "\*" groups, ...) and "\binN" data
// are skipped. None when the data is not RTF or nests groups deeper than 4,096.
std::optional<QString> rtf(const QByteArray &data, qsizetype maximumCharacters = unlimited);

// The text of a DOCX archive's main document part: w:t runs, w:tab, w:br and w:cr, and a line
// feed after each paragraph. None when the data is no DOCX archive, its part is missing,
// malformed or carries a DTD, a start tag in it has more than 512 attributes, its elements
// nest deeper than 1,024, or it inflates beyond `maximumInflatedBytes`.
std::optional<QString> docx(const QByteArray &archive, qint64 maximumInflatedBytes,
                            qsizetype maximumCharacters = unlimited);
// The same over the XML of the part (for tests and the archive reader).
std::optional<QString> wordprocessingML(const QByteArray &xml, qsizetype maximumCharacters = unlimited);

} // namespace DocumentText
