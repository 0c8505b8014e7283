/*
 * Turns documents chosen by the user into text records, or into one message that says why not. The
 * path runs from choose, which shows the dialog and checks the count, through readAll, which works
 * on a pool thread, to read, which checks name and size and leaves the content to the helper
 * process. The helper's answer is decoded, and each refusal is mapped to its message. The
 * completion is queued back to the application object's thread.
 */
#include "browsing/chatattachmentreader.h"

#include "browsing/attachmenttext.h"
#include "foundation/text.h"
#include "foundation/torvanelog.h"
#include "platform/filechooser.h"
#include "platform/sandboxedhelper.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>

QJsonObject ChatAttachmentReader::Record::toJson() const
{
    return QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("type"), type}, {QStringLiteral("data"), data}};
}

QStringList ChatAttachmentReader::acceptedExtensions()
{
    return AttachmentText::kinds();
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
    // The extension was taken from the full name, so cutting it off here does not change the
    // choice below. The suffix comes after the cut, so a name can reach 174 characters;
    // "report.pdf" becomes "report.pdf.txt".
    QString name = Text::leftGraphemes(fileName, maximumNameCharacters);
    if (extension == QLatin1String("pdf") || extension == QLatin1String("rtf") || extension == QLatin1String("docx"))
        name += QStringLiteral(".txt");
    return name;
}

SandboxedHelper::Limits ChatAttachmentReader::helperLimits()
{
    SandboxedHelper::Limits limits;
    limits.memoryBytes = helperMemoryBytes;
    limits.cpuSeconds = helperCpuSeconds;
    limits.wallMilliseconds = helperWallMilliseconds;
    // The text, its marker, and a refusal's detail at most.
    limits.outputBytes = maximumTextBytes + 1024;
    return limits;
}

std::variant<ChatAttachmentReader::Record, QString> ChatAttachmentReader::read(const QString &path)
{
    const QFileInfo info(path);
    // The open is tried only to obtain the system's own text for the failure.
    if (!info.exists()) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.errorString();
    }
    // The size decides before anything is opened, whatever the kind of file.
    const qint64 size = info.size();
    if (!info.isFile() || size <= 0 || size > maximumFileBytes)
        return sizeText();
    if (!AttachmentText::isReadKind(info.suffix()))
        return extensionText();

    // The content itself is read in the helper only.
    const SandboxedHelper::Result answer = SandboxedHelper::run(SandboxedHelper::path(QLatin1String(helperName)),
                                                                {QStringLiteral("--"), path}, helperLimits());
    if (const auto *failure = std::get_if<SandboxedHelper::Failure>(&answer)) {
        // The log names the kind of failure but not the document; the user gets the general
        // message.
        qCWarning(TorvaneLog::browser()) << "The attachment reader" << SandboxedHelper::failureName(*failure);
        return unreadableText();
    }
    const std::optional<AttachmentText::Outcome> outcome = AttachmentText::decode(std::get<QByteArray>(answer));
    if (!outcome) {
        qCWarning(TorvaneLog::browser()) << "The attachment reader answered out of form";
        return unreadableText();
    }
    if (const auto *refused = std::get_if<AttachmentText::Refused>(&*outcome)) {
        switch (refused->refusal) {
        case AttachmentText::Refusal::Size:
            return sizeText();
        case AttachmentText::Refusal::Pdf:
            return pdfText();
        case AttachmentText::Refusal::Extension:
            return extensionText();
        case AttachmentText::Refusal::TextSize:
            return textSizeText();
        case AttachmentText::Refusal::NotUTF8:
            return notUTF8Text();
        case AttachmentText::Refusal::Unreadable:
            return unreadableText();
        case AttachmentText::Refusal::Open:
            return refused->detail.isEmpty() ? unreadableText() : refused->detail;
        }
        return unreadableText();
    }
    const QByteArray utf8 = std::get<QString>(*outcome).toUtf8();
    // The decoder accepts a bare "T" as an empty text, so blankness in that form is caught here.
    if (utf8.isEmpty() || utf8.size() > maximumTextBytes)
        return textSizeText();
    return Record{recordName(info.fileName()), QStringLiteral("text/plain"), QString::fromLatin1(utf8.toBase64())};
}

void ChatAttachmentReader::readAll(const QList<QUrl> &files, QObject *context, Completion completion)
{
    // The context may be destroyed while the worker runs. The worker only carries this guarded
    // pointer and leaves the test to the queued call.
    QPointer<QObject> target(context);
    QThreadPool::globalInstance()->start([files, target, completion = std::move(completion)] {
        Result result = QList<Record>();
        for (const QUrl &file : files) {
            auto read = ChatAttachmentReader::read(file.isLocalFile() ? file.toLocalFile() : file.toString());
            if (auto *error = std::get_if<QString>(&read)) {
                // The error replaces the list, and records already read are dropped. The loop must
                // end here, because the std::get below needs the list to be the active
                // alternative.
                result = *error;
                break;
            }
            std::get<QList<Record>>(result).append(std::get<Record>(read));
        }
        // The test of the target and the completion run in one queued call on the application
        // object's thread. A context that lives on that thread cannot vanish between the two.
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
        // No list means the dialog gave no choice, which is reported as an empty success, not as
        // an error.
        if (!files) {
            completion(QList<Record>());
            return;
        }
        // The count is checked before any file is read, so four documents are refused as a whole
        // instead of being cut to three.
        if (files->size() > maximumDocuments) {
            completion(tooManyText());
            return;
        }
        readAll(*files, target, completion);
    });
}
