#pragma once

#include "browsing/attachmenttext.h"
#include "platform/sandboxedhelper.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <variant>

class FileChooser;

// Documents the agent page asks for, reduced to their text: up to three files chosen by the
// user, one text record each. The client only looks at a file's name and size; its content is
// read by kov-attachment-reader, a helper process with limits, waited for away from the GUI
// thread. A helper that crashes, runs out of memory or CPU time, or passes its deadline
// answers "could not read" like any unreadable document.
class ChatAttachmentReader
{
public:
    struct Record
    {
        QString name;
        QString type;
        QString data; // the text as UTF-8, then base64
        QJsonObject toJson() const;
    };
    // The records in the order chosen (none when cancelled), or the first failure's text.
    using Result = std::variant<QList<Record>, QString>;
    using Completion = std::function<void(const Result &result)>;

    static constexpr int maximumDocuments = 3;
    static constexpr qint64 maximumFileBytes = AttachmentText::maximumFileBytes;
    static constexpr qsizetype maximumTextBytes = AttachmentText::maximumTextBytes;
    static constexpr qsizetype maximumNameCharacters = 170;

    static constexpr char helperName[] = "kov-attachment-reader";
    // Each document's helper. The largest accepted documents need a tenth of each or less
    // (bench_browsing: about 100 MiB and half a second of CPU); the figures bound what a hostile
    // one can take. The deadline leaves room for a busy machine.
    static constexpr qint64 helperMemoryBytes = 512LL * 1024 * 1024;
    static constexpr int helperCpuSeconds = 5;
    static constexpr int helperWallMilliseconds = 10'000;
    static SandboxedHelper::Limits helperLimits();

    // Shows the open dialog, then reads the files on a worker. The completion runs once, on
    // the GUI thread, while `context` exists.
    static void choose(FileChooser *chooser, QObject *context, Completion completion);
    // Reads the files in order on a worker; the first failure ends the batch.
    static void readAll(const QList<QUrl> &files, QObject *context, Completion completion);
    // One file to its record, or the failure text, through the helper. Blocks until the
    // helper answers or is stopped; safe on any thread.
    static std::variant<Record, QString> read(const QString &path);

    static QStringList acceptedExtensions();
    // Dialog filters with each pattern in both letter cases.
    static QStringList nameFilters();
    // The file name cut to 170 characters, with ".txt" after PDF, RTF and DOCX names.
    static QString recordName(const QString &fileName);

    // The texts of each refusal.
    static QString tooManyText() { return QStringLiteral("Choose up to three documents."); }
    static QString sizeText() { return QStringLiteral("Choose a document smaller than 5 MB."); }
    static QString pdfText()
    {
        return QStringLiteral("This PDF has no readable text. Export a text version of scanned pages first.");
    }
    static QString extensionText()
    {
        return QStringLiteral(
            "Choose TXT, Markdown, CSV, JSON, PDF, RTF, or DOCX. Image analysis is not available here yet.");
    }
    static QString textSizeText()
    {
        return QStringLiteral("The extracted text must be under 500 KB. Try a shorter document.");
    }
    static QString notUTF8Text() { return QStringLiteral("This document is not valid UTF-8 text."); }
    static QString unreadableText() { return QStringLiteral("Kov AI could not read this document."); }
};
