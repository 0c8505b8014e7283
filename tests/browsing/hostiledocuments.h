#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Hostile documents for the attachment reader, written at test time (none is committed): each
// is small on disk and aims at one parser's weakness. Paths are in `folder`.
namespace HostileDocuments {

// A DOCX whose part declares a 4,000-character entity and refers to it 8.4 million times.
QString docxEntityAmplification(const QString &folder);
// A DOCX with one element carrying 200,000 attributes.
QString docxManyAttributes(const QString &folder);
// A DOCX whose part opens 6 million elements and closes none.
QString docxDeepNesting(const QString &folder);
// A DOCX whose document part inflates to 512 MiB of well-formed white space.
QString docxZipBomb(const QString &folder);
// A PDF whose one page's content inflates to 512 MiB.
QString pdfInflateBomb(const QString &folder);
// A small PDF whose one page holds 4 MiB of inflated content: 600,000 strings shown in one text object.
QString pdfSlowInflate(const QString &folder);
// A PDF of 20,000 pages that all show the same text stream.
QString pdfSharedStreamPages(const QString &folder);
// A PDF with text, cut off in the middle of its content stream.
QString pdfTruncated(const QString &folder);
// An RTF that opens 100,000 groups.
QString rtfDeepNesting(const QString &folder);

// A PDF with the given page content streams (uncompressed, Helvetica as /F1), for other tests.
QByteArray pdf(const QList<QByteArray> &pageContents);

} // namespace HostileDocuments
