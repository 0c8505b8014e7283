#include "browsing/documenttext.h"

#include "foundation/runtimelibrary.h"
#include "foundation/torvanelog.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <zip.h>

#include <algorithm>
#include <cctype>
#include <vector>

namespace DocumentText {

namespace {

// Destinations whose content is no body text.
const QSet<QByteArray> &skippedDestinations()
{
    static const QSet<QByteArray> names{
        "fonttbl", "colortbl", "stylesheet", "info", "pict", "object", "objdata", "fldinst", "themedata",
        "colorschememapping", "datastore", "latentstyles", "listtable", "listoverridetable", "rsidtbl",
        "generator", "xmlnstbl", "mmathPr", "header", "headerl", "headerr", "headerf", "footer", "footerl",
        "footerr", "footerf", "footnote", "annotation", "atnid", "atnauthor", "bkmkstart", "bkmkend",
        "filetbl", "revtbl", "private", "userprops", "nonshppict", "shppict", "blipuid", "pgdsctbl",
        "listtext", "pntext", "pntxta", "pntxtb", "txe", "xe", "tc", "wgrffmtfilter", "protusertbl"};
    return names;
}

QString decoderName(int codePage)
{
    switch (codePage) {
    case 10000: return QStringLiteral("macintosh");
    case 437: return QStringLiteral("IBM437");
    case 850: return QStringLiteral("IBM850");
    case 932: return QStringLiteral("Shift_JIS");
    case 936: return QStringLiteral("GBK");
    case 949: return QStringLiteral("EUC-KR");
    case 950: return QStringLiteral("Big5");
    case 65001: return QStringLiteral("UTF-8");
    default: return QStringLiteral("windows-%1").arg(codePage);
    }
}

class RtfReader
{
public:
    explicit RtfReader(const QByteArray &data) : m_data(data) { }

    std::optional<QString> run()
    {
        if (!m_data.startsWith("{\\rtf"))
            return std::nullopt;
        m_states.push_back(State{});
        setCodePage(1252);
        while (m_pos < m_data.size()) {
            const char c = m_data.at(m_pos);
            if (c == '{') {
                flushBytes();
                ++m_pos;
                if (m_states.size() > maximumDepth)
                    return std::nullopt;
                State inner = m_states.back();
                inner.destinationStart = true;
                m_states.push_back(inner);
            } else if (c == '}') {
                flushBytes();
                ++m_pos;
                if (m_states.size() <= 1)
                    break;
                m_states.pop_back();
            } else if (c == '\\') {
                controlWord();
            } else if (c == '\r' || c == '\n') {
                ++m_pos;
            } else {
                ++m_pos;
                state().destinationStart = false;
                if (!consumeFallback())
                    appendByte(c);
            }
        }
        flushBytes();
        return m_text;
    }

private:
    struct State
    {
        bool skipping = false;
        bool destinationStart = false;
        int unicodeSkip = 1;
    };
    static constexpr std::size_t maximumDepth = 4096;

    State &state() { return m_states.back(); }

    void setCodePage(int codePage)
    {
        m_decoder = QStringDecoder(decoderName(codePage).toLatin1().constData());
        if (!m_decoder.isValid())
            m_decoder = QStringDecoder(QStringDecoder::Latin1);
    }

    // Characters still to drop after a "\u" (its fallback); true when this one was dropped.
    bool consumeFallback()
    {
        if (m_pendingFallback <= 0)
            return false;
        --m_pendingFallback;
        return true;
    }

    void appendByte(char byte)
    {
        if (state().skipping)
            return;
        m_bytes.append(byte);
    }

    void appendText(const QString &text)
    {
        if (state().skipping)
            return;
        flushBytes();
        m_text += text;
    }

    void flushBytes()
    {
        if (m_bytes.isEmpty())
            return;
        m_text += m_decoder.decode(m_bytes);
        m_bytes.clear();
    }

    void controlWord()
    {
        ++m_pos; // the backslash
        if (m_pos >= m_data.size())
            return;
        const char c = m_data.at(m_pos);
        const bool atDestinationStart = std::exchange(state().destinationStart, false);
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            ++m_pos;
            switch (c) {
            case '\\':
            case '{':
            case '}':
                if (!consumeFallback())
                    appendByte(c);
                return;
            case '~': appendText(QString(QChar(0x00A0))); return;
            case '_': appendText(QString(QChar(0x2011))); return;
            case '-': return;
            case '*':
                // An optional destination: nothing in it is body text we know.
                if (atDestinationStart)
                    state().skipping = true;
                return;
            case '\'': {
                const QByteArray hex = m_data.mid(m_pos, 2);
                m_pos += hex.size();
                bool ok = false;
                const int value = hex.toInt(&ok, 16);
                if (ok && !consumeFallback())
                    appendByte(char(value));
                return;
            }
            case '\r':
            case '\n': appendText(QStringLiteral("\n")); return;
            default: return;
            }
        }
        const qsizetype start = m_pos;
        while (m_pos < m_data.size() && std::isalpha(static_cast<unsigned char>(m_data.at(m_pos))))
            ++m_pos;
        const QByteArray word = m_data.mid(start, m_pos - start);
        bool hasParameter = false;
        qint64 parameter = 0;
        const qsizetype numberStart = m_pos;
        if (m_pos < m_data.size() && (m_data.at(m_pos) == '-' || std::isdigit(static_cast<unsigned char>(m_data.at(m_pos))))) {
            ++m_pos;
            while (m_pos < m_data.size() && std::isdigit(static_cast<unsigned char>(m_data.at(m_pos))) && m_pos - numberStart < 12)
                ++m_pos;
            parameter = m_data.mid(numberStart, m_pos - numberStart).toLongLong(&hasParameter);
        }
        if (m_pos < m_data.size() && m_data.at(m_pos) == ' ')
            ++m_pos;
        apply(word, hasParameter, parameter, atDestinationStart);
    }

    void apply(const QByteArray &word, bool hasParameter, qint64 parameter, bool atDestinationStart)
    {
        if (word == "bin") {
            // Binary data: its bytes are no text, whatever they look like.
            flushBytes();
            if (hasParameter && parameter > 0)
                m_pos = std::min<qint64>(m_data.size(), m_pos + parameter);
            return;
        }
        if (atDestinationStart && skippedDestinations().contains(word)) {
            state().skipping = true;
            return;
        }
        if (word == "ansicpg" && hasParameter) {
            flushBytes();
            setCodePage(int(parameter));
        } else if (word == "mac") {
            setCodePage(10000);
        } else if (word == "pc") {
            setCodePage(437);
        } else if (word == "pca") {
            setCodePage(850);
        } else if (word == "uc" && hasParameter) {
            state().unicodeSkip = int(std::clamp<qint64>(parameter, 0, 16));
        } else if (word == "u" && hasParameter) {
            qint64 code = parameter < 0 ? parameter + 65536 : parameter;
            appendUnicode(char16_t(code & 0xFFFF));
            m_pendingFallback = state().unicodeSkip;
        } else if (word == "par" || word == "line" || word == "row" || word == "sect" || word == "page") {
            appendText(QStringLiteral("\n"));
        } else if (word == "tab" || word == "cell") {
            appendText(QStringLiteral("\t"));
        } else if (word == "emdash") {
            appendText(QString(QChar(0x2014)));
        } else if (word == "endash") {
            appendText(QString(QChar(0x2013)));
        } else if (word == "bullet") {
            appendText(QString(QChar(0x2022)));
        } else if (word == "lquote") {
            appendText(QString(QChar(0x2018)));
        } else if (word == "rquote") {
            appendText(QString(QChar(0x2019)));
        } else if (word == "ldblquote") {
            appendText(QString(QChar(0x201C)));
        } else if (word == "rdblquote") {
            appendText(QString(QChar(0x201D)));
        }
    }

    // "\u" gives UTF-16 code units; a surrogate pair arrives as two of them.
    void appendUnicode(char16_t unit)
    {
        if (state().skipping)
            return;
        flushBytes();
        m_text += QChar(unit);
    }

    const QByteArray &m_data;
    qsizetype m_pos = 0;
    std::vector<State> m_states;
    QStringDecoder m_decoder;
    QByteArray m_bytes;
    QString m_text;
    int m_pendingFallback = 0;
};

} // namespace

std::optional<QString> rtf(const QByteArray &data)
{
    return RtfReader(data).run();
}

namespace {

// Reads the main document part as it arrives, so that only its text is held, never the
// whole inflated XML.
class WordprocessingReader
{
public:
    void add(const QByteArray &bytes)
    {
        m_reader.addData(bytes);
        drain();
    }
    std::optional<QString> finish()
    {
        drain();
        if (m_reader.hasError() || !m_ended)
            return std::nullopt;
        return m_text;
    }

private:
    void drain()
    {
        static const QString main = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");
        while (!m_reader.atEnd()) {
            const auto token = m_reader.readNext();
            if (token == QXmlStreamReader::Invalid)
                return; // more data needed, or a real error (seen at finish)
            if (token == QXmlStreamReader::EndDocument)
                m_ended = true;
            if (token == QXmlStreamReader::StartElement && m_reader.namespaceUri() == main) {
                const auto name = m_reader.name();
                if (name == QLatin1String("t"))
                    ++m_inText;
                else if (name == QLatin1String("tab"))
                    m_text += QLatin1Char('\t');
                else if (name == QLatin1String("br") || name == QLatin1String("cr"))
                    m_text += QLatin1Char('\n');
            } else if (token == QXmlStreamReader::EndElement && m_reader.namespaceUri() == main) {
                const auto name = m_reader.name();
                if (name == QLatin1String("t"))
                    m_inText = std::max(0, m_inText - 1);
                else if (name == QLatin1String("p"))
                    m_text += QLatin1Char('\n');
            } else if (token == QXmlStreamReader::Characters && m_inText > 0) {
                m_text += m_reader.text();
            }
        }
    }

    QXmlStreamReader m_reader;
    QString m_text;
    int m_inText = 0;
    bool m_ended = false;
};

struct ZipLibrary
{
    decltype(&zip_open) open = nullptr;
    decltype(&zip_name_locate) locate = nullptr;
    decltype(&zip_fopen_index) openIndex = nullptr;
    decltype(&zip_fread) read = nullptr;
    decltype(&zip_fclose) closeFile = nullptr;
    decltype(&zip_discard) discard = nullptr;

    bool usable() const { return open && locate && openIndex && read && closeFile && discard; }
};

const ZipLibrary &zipLibrary()
{
    // Resolved once, from any thread (attachments are read on the pool).
    static const ZipLibrary loaded = [] {
        ZipLibrary api;
        RuntimeLibrary library(QStringLiteral("zip"), 4);
        if (!library.isLoaded()) {
            qCWarning(TorvaneLog::browser()) << "libzip could not be loaded:" << library.errorString();
            return api;
        }
        library.resolve(api.open, "zip_open");
        library.resolve(api.locate, "zip_name_locate");
        library.resolve(api.openIndex, "zip_fopen_index");
        library.resolve(api.read, "zip_fread");
        library.resolve(api.closeFile, "zip_fclose");
        library.resolve(api.discard, "zip_discard");
        return api;
    }();
    return loaded;
}

} // namespace

std::optional<QString> wordprocessingML(const QByteArray &xml)
{
    WordprocessingReader reader;
    reader.add(xml);
    return reader.finish();
}

std::optional<QString> docx(const QString &path, qint64 maximumInflatedBytes)
{
    const ZipLibrary &zip = zipLibrary();
    if (!zip.usable())
        return std::nullopt;
    int error = 0;
    zip_t *archive = zip.open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!archive)
        return std::nullopt;
    std::optional<QString> result;
    const zip_int64_t index = zip.locate(archive, "word/document.xml", 0);
    if (index >= 0) {
        if (zip_file_t *part = zip.openIndex(archive, zip_uint64_t(index), 0)) {
            // The stored size is the archive's claim; the inflated bytes are counted as they come.
            WordprocessingReader reader;
            qint64 inflated = 0;
            bool ok = true;
            QByteArray buffer(64 * 1024, Qt::Uninitialized);
            for (;;) {
                const zip_int64_t got = zip.read(part, buffer.data(), zip_uint64_t(buffer.size()));
                if (got < 0) {
                    ok = false;
                    break;
                }
                if (got == 0)
                    break;
                inflated += got;
                if (inflated > maximumInflatedBytes) {
                    ok = false;
                    break;
                }
                reader.add(buffer.left(qsizetype(got)));
            }
            zip.closeFile(part);
            if (ok)
                result = reader.finish();
        }
    }
    zip.discard(archive);
    return result;
}

} // namespace DocumentText
