#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Plain text out of word-processor documents, without their layout.
namespace DocumentText {

// The text of an RTF document: groups, control words and symbols, "\'hh" bytes in the
// document's code page, "\uN" with its "\ucN" fallback count; destinations that hold no
// body text (font and colour tables, pictures, objects, "\*" groups, ...) and "\binN" data
// are skipped. None when the data is not RTF.
std::optional<QString> rtf(const QByteArray &data);

// The text of a DOCX file's main document part: w:t runs, w:tab, w:br and w:cr, and a line
// feed after each paragraph. None when the file is no DOCX archive, its part is missing or
// malformed, or it inflates beyond `maximumInflatedBytes`.
std::optional<QString> docx(const QString &path, qint64 maximumInflatedBytes);
// The same over the XML of the part (for tests and the archive reader).
std::optional<QString> wordprocessingML(const QByteArray &xml);

} // namespace DocumentText
