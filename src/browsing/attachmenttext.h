#pragma once

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <QStringList>

#include <optional>
#include <variant>

// One attached document reduced to its text, or why not. The reading runs in
// kov-attachment-reader, a helper process with limits (see ChatAttachmentReader), never in the
// client: a hostile file may exhaust the parsers behind it (Qt Pdf's engine, libzip, the XML
// reader), and only the helper pays. The limits are the client's, so that the in-process read
// (benchmarks) and the helper agree.
namespace AttachmentText {

inline constexpr qint64 maximumFileBytes = 5'000'000;
inline constexpr qsizetype maximumTextBytes = 512'000;
// A DOCX's document part may inflate to this much and no more.
inline constexpr qint64 maximumInflatedDocumentBytes = 32 * 1024 * 1024;

enum class Refusal : char {
    Size = 's', // empty, not a file, or larger than the limit
    Pdf = 'p', // a PDF without readable text (scanned, locked or broken)
    Extension = 'e', // a kind that is not read
    TextSize = 't', // no text, or more than the limit
    NotUTF8 = 'u',
    Unreadable = 'r', // a malformed or refused RTF or DOCX
    Open = 'o', // the file could not be opened; the detail says why
};
struct Refused
{
    Refusal refusal;
    QString detail;
};
// The text, at most maximumTextBytes of UTF-8 and not blank, or the refusal.
using Outcome = std::variant<QString, Refused>;

// The extensions read, in lower case.
inline QStringList kinds()
{
    return {QStringLiteral("txt"), QStringLiteral("md"),  QStringLiteral("csv"), QStringLiteral("json"),
            QStringLiteral("pdf"), QStringLiteral("rtf"), QStringLiteral("docx")};
}
inline bool isReadKind(const QString &extension)
{
    return kinds().contains(extension.toLower());
}

// Reads the file within the limits, in this process: at most maximumFileBytes + 1 bytes of
// it, each parser stopping at the text limit.
Outcome read(const QString &path);

// What the helper writes to its standard output: "T" and the text as UTF-8, or "R", the
// refusal's letter and its detail as UTF-8.
inline QByteArray encode(const Outcome &outcome)
{
    if (const auto *text = std::get_if<QString>(&outcome))
        return 'T' + text->toUtf8();
    const auto &refused = std::get<Refused>(outcome);
    return QByteArray("R") + char(refused.refusal) + refused.detail.toUtf8();
}

// None when the bytes are not what `encode` writes: the helper is not trusted either.
inline std::optional<Outcome> decode(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    if (bytes.startsWith('T')) {
        QString text = utf8.decode(QByteArrayView(bytes).sliced(1));
        if (utf8.hasError() || bytes.size() - 1 > maximumTextBytes)
            return std::nullopt;
        return Outcome(std::move(text));
    }
    if (bytes.size() < 2 || !bytes.startsWith('R'))
        return std::nullopt;
    const auto refusal = Refusal(bytes.at(1));
    switch (refusal) {
    case Refusal::Size:
    case Refusal::Pdf:
    case Refusal::Extension:
    case Refusal::TextSize:
    case Refusal::NotUTF8:
    case Refusal::Unreadable:
    case Refusal::Open: {
        // A detail is a system error text: short.
        QString detail = utf8.decode(QByteArrayView(bytes).sliced(2).first(std::min<qsizetype>(512, bytes.size() - 2)));
        if (utf8.hasError())
            return std::nullopt;
        return Outcome(Refused{refusal, std::move(detail)});
    }
    }
    return std::nullopt;
}

} // namespace AttachmentText
