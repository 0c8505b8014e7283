#include "browsing/chatattachmentreader.h"

#include "browsing/documenttext.h"
#include "browsing/pdftext.h"
#include "foundation/runtimelibrary.h"
#include "foundation/text.h"
#include "foundation/torvanelog.h"
#include "platform/filechooser.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStringDecoder>
#include <QThreadPool>

namespace {

using PdfText = decltype(&kovPdfDocumentText);

// Opened on the first PDF; null when the module is missing.
PdfText pdfTextFunction()
{
    static const PdfText function = [] {
        RuntimeLibrary module(RuntimeLibrary::ClientModule{QLatin1String(pdfTextModuleName)});
        PdfText resolved = nullptr;
        module.resolve(resolved, pdfTextEntryPoint);
        if (!resolved)
            qCWarning(TorvaneLog::browser()) << "The PDF module could not be loaded:" << module.errorString();
        return resolved;
    }();
    return function;
}

// The text of every page, joined by line feeds; none when the document gives no text.
std::optional<QString> extractPdfText(const QString &path)
{
    const PdfText documentText = pdfTextFunction();
    QString text;
    if (!documentText || !documentText(path, text) || Text::isBlank(text))
        return std::nullopt;
    return text;
}

} // namespace

QJsonObject ChatAttachmentReader::Record::toJson() const
{
    return QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("type"), type}, {QStringLiteral("data"), data}};
}

QStringList ChatAttachmentReader::acceptedExtensions()
{
    return {QStringLiteral("txt"), QStringLiteral("md"),  QStringLiteral("csv"), QStringLiteral("json"),
            QStringLiteral("pdf"), QStringLiteral("rtf"), QStringLiteral("docx")};
}

QStringList ChatAttachmentReader::nameFilters()
{
    QStringList patterns;
    for (const QString &extension : acceptedExtensions())
        patterns << QStringLiteral("*.") + extension << QStringLiteral("*.") + extension.toUpper();
    return {QStringLiteral("Documents (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')')};
}

QString ChatAttachmentReader::recordName(const QString &fileName)
{
    const QString extension = QFileInfo(fileName).suffix().toLower();
    QString name = Text::leftGraphemes(fileName, maximumNameCharacters);
    if (extension == QLatin1String("pdf") || extension == QLatin1String("rtf") || extension == QLatin1String("docx"))
        name += QStringLiteral(".txt");
    return name;
}

std::variant<ChatAttachmentReader::Record, QString> ChatAttachmentReader::read(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.errorString();
    }
    // The size decides before anything is opened, whatever the kind of file.
    const qint64 size = info.size();
    if (!info.isFile() || size <= 0 || size > maximumFileBytes)
        return sizeText();

    const QString extension = info.suffix().toLower();
    QString text;
    if (extension == QLatin1String("pdf")) {
        const auto extracted = extractPdfText(path);
        if (!extracted)
            return pdfText();
        text = *extracted;
    } else if (extension == QLatin1String("rtf") || extension == QLatin1String("docx")) {
        std::optional<QString> extracted;
        if (extension == QLatin1String("rtf")) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                return file.errorString();
            extracted = DocumentText::rtf(file.readAll());
        } else {
            extracted = DocumentText::docx(path, maximumInflatedDocumentBytes);
        }
        if (!extracted)
            return unreadableText();
        text = *extracted;
    } else if (extension == QLatin1String("txt") || extension == QLatin1String("md")
               || extension == QLatin1String("csv") || extension == QLatin1String("json")) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return file.errorString();
        const QByteArray bytes = file.readAll();
        if (file.error() != QFile::NoError)
            return file.errorString();
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = decoder.decode(bytes);
        if (decoder.hasError())
            return notUTF8Text();
    } else {
        return extensionText();
    }

    const QByteArray utf8 = text.toUtf8();
    if (utf8.isEmpty() || utf8.size() > maximumTextBytes)
        return textSizeText();
    return Record{recordName(info.fileName()), QStringLiteral("text/plain"), QString::fromLatin1(utf8.toBase64())};
}

void ChatAttachmentReader::readAll(const QList<QUrl> &files, QObject *context, Completion completion)
{
    QPointer<QObject> target(context);
    QThreadPool::globalInstance()->start([files, target, completion = std::move(completion)] {
        Result result = QList<Record>();
        for (const QUrl &file : files) {
            auto read = ChatAttachmentReader::read(file.isLocalFile() ? file.toLocalFile() : file.toString());
            if (auto *error = std::get_if<QString>(&read)) {
                result = *error;
                break;
            }
            std::get<QList<Record>>(result).append(std::get<Record>(read));
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [target, completion, result] {
                if (target)
                    completion(result);
            },
            Qt::QueuedConnection);
    });
}

void ChatAttachmentReader::choose(FileChooser *chooser, QObject *context, Completion completion)
{
    FileChooser::OpenOptions options;
    options.title = QStringLiteral("Attach documents");
    options.message = QStringLiteral("Up to three documents. PDF and Word text is extracted for analysis; images and "
                                     "page layout are not included.");
    options.nameFilters = nameFilters();
    options.allowsMultipleSelection = true;
    QPointer<QObject> target(context);
    chooser->chooseFilesToOpen(options, context, [target, completion](const std::optional<QList<QUrl>> &files) {
        if (!target)
            return;
        if (!files) {
            completion(QList<Record>());
            return;
        }
        if (files->size() > maximumDocuments) {
            completion(tooManyText());
            return;
        }
        readAll(*files, target, completion);
    });
}
