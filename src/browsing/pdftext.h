#pragma once

#include <QString>

// The text of a PDF document's pages, joined by line feeds. It is built into the kov-pdftext
// module, which alone links Qt Pdf and the PDF engine inside it: a launch that never reads a
// PDF loads none of it. False when the document cannot be opened, is locked or has no text.
extern "C" bool kovPdfDocumentText(const QString &path, QString &text);
inline constexpr char pdfTextEntryPoint[] = "kovPdfDocumentText";
inline constexpr char pdfTextModuleName[] = "kov-pdftext";
