#include "browsing/attachmenttext.h"

#include "browsing/documenttext.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QPdfDocument>

#include <algorithm>

namespace AttachmentText {

namespace {

bool isBlank(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSpace(); });
}

// Page by page, joined by line feeds, stopping as soon as the text is past its budget: a
// document of many pages that share one text stream is not read to its end.
Outcome pdfText(QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    // A locked document reports IncorrectPassword: it has no text we may read.
    if (document.status() != QPdfDocument::Status::Ready || document.error() != QPdfDocument::Error::None)
        return Refused{Refusal::Pdf, {}};
    QString text;
    qsizetype utf8Bytes = 0;
    for (int page = 0; page < document.pageCount(); ++page) {
        const QString pageText = document.getAllText(page).text();
        if (page > 0) {
            text += QLatin1Char('\n');
            ++utf8Bytes;
        }
        text += pageText;
        utf8Bytes += pageText.toUtf8().size();
        if (utf8Bytes > maximumTextBytes)
            return Refused{Refusal::TextSize, {}};
    }
    if (isBlank(text))
        return Refused{Refusal::Pdf, {}};
    return text;
}

} // namespace

Outcome read(const QString &path)
{
    const QString extension = QFileInfo(path).suffix().toLower();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Refused{Refusal::Open, file.errorString()};
    // One read of at most one byte past the limit: a file that grows, or is swapped, after
    // its size was checked is refused, never read whole.
    const QByteArray bytes = file.read(maximumFileBytes + 1);
    if (file.error() != QFile::NoError)
        return Refused{Refusal::Open, file.errorString()};
    file.close();
    if (bytes.isEmpty() || bytes.size() > maximumFileBytes)
        return Refused{Refusal::Size, {}};
    if (!isReadKind(extension))
        return Refused{Refusal::Extension, {}};

    QString text;
    if (extension == QLatin1String("pdf")) {
        Outcome outcome = pdfText(bytes);
        if (std::holds_alternative<Refused>(outcome))
            return outcome;
        text = std::get<QString>(std::move(outcome));
    } else if (extension == QLatin1String("rtf") || extension == QLatin1String("docx")) {
        // Any text longer than the budget in UTF-16 is longer still in UTF-8.
        const std::optional<QString> extracted = extension == QLatin1String("rtf")
            ? DocumentText::rtf(bytes, maximumTextBytes)
            : DocumentText::docx(bytes, maximumInflatedDocumentBytes, maximumTextBytes);
        if (!extracted)
            return Refused{Refusal::Unreadable, {}};
        text = *extracted;
    } else {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = decoder.decode(bytes);
        if (decoder.hasError())
            return Refused{Refusal::NotUTF8, {}};
    }
    const qsizetype utf8Bytes = text.toUtf8().size();
    if (utf8Bytes == 0 || utf8Bytes > maximumTextBytes)
        return Refused{Refusal::TextSize, {}};
    return text;
}

} // namespace AttachmentText
