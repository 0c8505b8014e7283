#include "browsing/pdftext.h"

#include <QPdfDocument>
#include <QStringList>

extern "C" Q_DECL_EXPORT bool kovPdfDocumentText(const QString &path, QString &text)
{
    QPdfDocument document;
    document.load(path);
    // A locked document reports IncorrectPassword: it has no text we may read.
    if (document.error() != QPdfDocument::Error::None)
        return false;
    QStringList pages;
    for (int page = 0; page < document.pageCount(); ++page)
        pages.append(document.getAllText(page).text());
    text = pages.join(QLatin1Char('\n'));
    return true;
}
