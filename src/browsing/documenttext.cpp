/*
 * Extracts plain text from RTF, WordprocessingML and docx bytes under a character budget. RTF is
 * walked once by a small state machine with a stack of group states. XML goes in chunks through a
 * byte-level guard and then a streaming parser, and docx feeds that same path with the inflated
 * main part of the zip archive. An empty optional means the input was refused or unreadable. Text
 * longer than the budget means "too long", so callers must compare the length themselves, as
 * reading stops soon after the limit is passed.
 */
#include "browsing/documenttext.h"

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
    // Matched exactly and case-sensitively, and only against the first control word of a group.
    // Headers, footers and footnotes are in the set, so their text is missing from the result.
    static const QSet<QByteArray> names{"fonttbl",    "colortbl",
                                        "stylesheet", "info",
                                        "pict",       "object",
                                        "objdata",    "fldinst",
                                        "themedata",  "colorschememapping",
                                        "datastore",  "latentstyles",
                                        "listtable",  "listoverridetable",
                                        "rsidtbl",    "generator",
                                        "xmlnstbl",   "mmathPr",
                                        "header",     "headerl",
                                        "headerr",    "headerf",
                                        "footer",     "footerl",
                                        "footerr",    "footerf",
                                        "footnote",   "annotation",
                                        "atnid",      "atnauthor",
                                        "bkmkstart",  "bkmkend",
                                        "filetbl",    "revtbl",
                                        "private",    "userprops",
                                        "nonshppict", "shppict",
                                        "blipuid",    "pgdsctbl",
                                        "listtext",   "pntext",
                                        "pntxta",     "pntxtb",
                                        "txe",        "xe",
                                        "tc",         "wgrffmtfilter",
                                        "protusertbl"};
    return names;
}

QString decoderName(int codePage)
{
    switch (codePage) {
    case 10000:
        return QStringLiteral("macintosh");
    case 437:
        return QStringLiteral("IBM437");
    case 850:
        return QStringLiteral("IBM850");
    case 932:
        return QStringLiteral("Shift_JIS");
    case 936:
        return QStringLiteral("GBK");
    case 949:
        return QStringLiteral("EUC-KR");
    case 950:
        return QStringLiteral("Big5");
    case 65001:
        return QStringLiteral("UTF-8");
    default:
        // 1252 gives "windows-1252". A number without such a decoder still gives a name, and
        // setCodePage then falls back.
        return QStringLiteral("windows-%1").arg(codePage);
    }
}

// Good for one run: position, group stack and text are not reset. It keeps a reference to the
// data, which must outlive it.
class RtfReader
{
public:
    RtfReader(const QByteArray &data, qsizetype maximumCharacters)
        : m_data(data)
        , m_maximumCharacters(maximumCharacters)
    { }

    std::optional<QString> run()
    {
        if (!m_data.startsWith("{\\rtf"))
            return std::nullopt;
        // A base state below all groups keeps state() valid even outside braces. The closing brace
        // branch does not pop it.
        m_states.push_back(State{});
        // The code page used until the document names its own.
        setCodePage(1252);
        while (m_pos < m_data.size() && !overBudget()) {
            const char c = m_data.at(m_pos);
            if (c == '{') {
                flushBytes();
                ++m_pos;
                // The base state counts as one, so 4096 groups may be open at once and the next
                // opening brace gives up on the document.
                if (m_states.size() > maximumDepth)
                    return std::nullopt;
                // The copy makes a group inherit skipping and the fallback count, so all groups
                // inside a skipped one are skipped too. Popping restores the outer values.
                State inner = m_states.back();
                inner.destinationStart = true;
                m_states.push_back(inner);
            } else if (c == '}') {
                flushBytes();
                ++m_pos;
                // A closing brace with no open group ends the reading, and the text so far is the
                // answer.
                if (m_states.size() <= 1)
                    break;
                m_states.pop_back();
            } else if (c == '\\') {
                controlWord();
            } else if (c == '\r' || c == '\n') {
                // Raw line breaks only lay out the source; breaks in the text come from control
                // words. The destination flag stays set, so a destination word may follow on the
                // next line.
                ++m_pos;
            } else {
                ++m_pos;
                // Once a group has begun with plain text, a later word such as "info" no longer
                // turns it into a skipped destination.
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

    // The reference is good only until the next push or pop, since the stack is a vector.
    State &state() { return m_states.back(); }
    // Past the budget the rest cannot change the answer (too long), so it is not read.
    bool overBudget() const { return m_text.size() + m_bytes.size() > m_maximumCharacters; }

    void setCodePage(int codePage)
    {
        m_decoder = QStringDecoder(decoderName(codePage).toLatin1().constData());
        // Latin-1 maps every byte to a character, so text in an unknown code page still comes
        // through, if perhaps with wrong letters.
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
        // Bytes are gathered, not decoded singly, because a character may take several of them, as
        // in Shift_JIS.
        m_bytes.append(byte);
    }

    void appendText(const QString &text)
    {
        if (state().skipping)
            return;
        // Pending bytes came earlier in the document, so they must be decoded first or the text
        // would be out of order.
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
        // Reads the flag and clears it in one step, so only the first control in a group can see
        // it set.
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
            case '~':
                appendText(QString(QChar(0x00A0)));
                return;
            case '_':
                appendText(QString(QChar(0x2011)));
                return;
            case '-':
                return;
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
                // "\'e9" yields byte 0xE9, which is "é" in windows-1252. The two characters are
                // passed over even if they are not hex, but only a valid pair counts as a fallback
                // character.
                if (ok && !consumeFallback())
                    appendByte(char(value));
                return;
            }
            case '\r':
            case '\n':
                // A backslash before a line break means a new paragraph, unlike a bare line break.
                appendText(QStringLiteral("\n"));
                return;
            default:
                return;
            }
        }
        const qsizetype start = m_pos;
        while (m_pos < m_data.size() && std::isalpha(static_cast<unsigned char>(m_data.at(m_pos))))
            ++m_pos;
        const QByteArray word = m_data.mid(start, m_pos - start);
        bool hasParameter = false;
        qint64 parameter = 0;
        const qsizetype numberStart = m_pos;
        if (m_pos < m_data.size()
            && (m_data.at(m_pos) == '-' || std::isdigit(static_cast<unsigned char>(m_data.at(m_pos))))) {
            ++m_pos;
            // At most 12 characters, sign included, are taken, so the number fits in 64 bits. A
            // lone "-" is consumed but leaves hasParameter false.
            while (m_pos < m_data.size() && std::isdigit(static_cast<unsigned char>(m_data.at(m_pos)))
                   && m_pos - numberStart < 12)
                ++m_pos;
            parameter = m_data.mid(numberStart, m_pos - numberStart).toLongLong(&hasParameter);
        }
        // One space ends a control word and belongs to it. A second space is text.
        if (m_pos < m_data.size() && m_data.at(m_pos) == ' ')
            ++m_pos;
        apply(word, hasParameter, parameter, atDestinationStart);
    }

    void apply(const QByteArray &word, bool hasParameter, qint64 parameter, bool atDestinationStart)
    {
        if (word == "bin") {
            // Binary data: its bytes are no text, whatever they look like.
            flushBytes();
            // The jump is needed because a brace or backslash in the data would otherwise be read
            // as markup. A length past the end stops at the end.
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
            // The parameter is a signed 16-bit number, so high units arrive negative: -10179
            // becomes 55357 (0xD83D) and -8704 becomes 56832 (0xDE00), together U+1F600.
            qint64 code = parameter < 0 ? parameter + 65536 : parameter;
            appendUnicode(char16_t(code & 0xFFFF));
            m_pendingFallback = state().unicodeSkip;
        } else if (word == "par" || word == "line" || word == "row" || word == "sect" || word == "page") {
            // Table rows end in a line break and cells in a tab, which keeps a table readable as
            // plain text.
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
    const qsizetype m_maximumCharacters;
    qsizetype m_pos = 0;
    std::vector<State> m_states;
    QStringDecoder m_decoder;
    QByteArray m_bytes;
    QString m_text;
    int m_pendingFallback = 0;
};

} // namespace

// Text of exactly maximumCharacters is within budget; only a longer one stops the reading. The
// result may run past the limit, as it is not cut.
std::optional<QString> rtf(const QByteArray &data, qsizetype maximumCharacters)
{
    return RtfReader(data, maximumCharacters).run();
}

namespace {

// Watches the raw bytes of an XML part before the XML reader sees them, for what that reader
// handles badly: a DTD (entities that multiply the text; the entity limit is per reference),
// a start tag with very many attributes (its duplicate check is quadratic) and elements
// nested without end (it keeps every open one). Comments, CDATA and processing instructions
// are skipped; a quote inside a tag hides what it holds.
class MarkupGuard
{
public:
    // False once the part is refused.
    bool add(const QByteArray &bytes)
    {
        // The state lives in members, so a tag or comment split between two chunks is followed as
        // if it were whole.
        for (const char c : bytes) {
            if (!step(c))
                return false;
        }
        return true;
    }

    // Counted as "=" signs outside quotes within one tag: 512 pass and the next one refuses the
    // part.
    static constexpr int maximumAttributes = 512;
    static constexpr int maximumDepth = 1024;

private:
    enum class Where { Text, Open, Bang, Tag, Quoted, Skipped };

    bool step(char c)
    {
        switch (m_where) {
        case Where::Text:
            if (c == '<')
                m_where = Where::Open;
            return true;
        case Where::Open:
            if (c == '!') {
                m_where = Where::Bang;
                m_marker.clear();
            } else if (c == '?') {
                skipUntil("?>");
            } else {
                // The first character after "<" tells a closing tag from an opening one, and the
                // attribute count starts anew for each tag.
                m_where = Where::Tag;
                m_attributes = 0;
                m_closing = c == '/';
                m_previous = c;
            }
            return true;
        case Where::Bang:
            m_marker += c;
            if (m_marker == "--") {
                skipUntil("-->");
            } else if (m_marker == "[CDATA[") {
                // This must be tested before the length limit below, because "[CDATA[" is itself
                // seven characters long.
                skipUntil("]]>");
            } else if (m_marker.size() >= 7) {
                // For "<!DOCTYPE" the marker has grown to "DOCTYPE", seven characters that match
                // neither opening, so the part is refused before the declaration's body is read.
                return false; // <!DOCTYPE, <!ENTITY and the like: a DTD
            }
            return true;
        case Where::Tag:
            if (c == '"' || c == '\'') {
                m_quote = c;
                m_where = Where::Quoted;
            } else if (c == '=') {
                if (++m_attributes > maximumAttributes)
                    return false;
            } else if (c == '>') {
                m_where = Where::Text;
                // "</w:p>" goes up a level but not below zero, "<w:br/>" changes nothing because
                // "/" came just before ">", and "<w:p>" goes one level deeper.
                if (m_closing)
                    m_depth = std::max(0, m_depth - 1);
                else if (m_previous != '/' && ++m_depth > maximumDepth)
                    return false;
            }
            // On an opening quote this stores the quote, and Quoted leaves it alone. A value
            // ending in "/" just before the ">" is therefore not taken for a self-closing tag.
            m_previous = c;
            return true;
        case Where::Quoted:
            if (c == m_quote)
                m_where = Where::Tag;
            return true;
        case Where::Skipped:
            // The marker is a sliding window over the last characters, as long as the end mark.
            // That way "--->" still ends a comment: the window goes from "---" to "-->".
            m_marker += c;
            if (m_marker.size() > m_end.size())
                m_marker.remove(0, 1);
            if (m_marker == m_end)
                m_where = Where::Text;
            return true;
        }
        return true;
    }

    void skipUntil(const char *end)
    {
        m_where = Where::Skipped;
        m_end = end;
        // Emptied so that the characters that opened the section cannot count towards its end.
        m_marker.clear();
    }

    Where m_where = Where::Text;
    QByteArray m_marker;
    QByteArray m_end;
    char m_quote = 0;
    char m_previous = 0;
    bool m_closing = false;
    int m_attributes = 0;
    int m_depth = 0;
};

// Reads the main document part as it arrives, so that only its text is held, never the
// whole inflated XML, and stops as soon as the text is past its budget or the part is
// refused.
class WordprocessingReader
{
public:
    explicit WordprocessingReader(qsizetype maximumCharacters)
        : m_maximumCharacters(maximumCharacters)
    { }

    // False once nothing more is worth reading: the answer is known.
    bool add(const QByteArray &bytes)
    {
        if (done())
            return false;
        // The guard must see the bytes before the parser does; a refused chunk is not handed on at
        // all.
        if (!m_guard.add(bytes)) {
            m_refused = true;
            return false;
        }
        m_reader.addData(bytes);
        // Parsing after each chunk keeps the parser's backlog small and lets the budget stop the
        // reading early.
        drain();
        return !done();
    }
    std::optional<QString> finish()
    {
        if (!done())
            drain();
        // Past its budget the text is answered as it is: too long, whatever follows.
        if (overBudget())
            return m_text;
        // A part that breaks off gives no text: the parser must have reached the end of the
        // document, and here even a premature end counts as an error.
        if (m_refused || m_reader.hasError() || !m_ended)
            return std::nullopt;
        return m_text;
    }

private:
    bool overBudget() const { return m_text.size() > m_maximumCharacters; }
    bool failed() const
    {
        // Between chunks the parser reports a premature end whenever it runs out of bytes. That
        // only means "wait for more", so it is not a failure yet.
        return m_refused || (m_reader.hasError() && m_reader.error() != QXmlStreamReader::PrematureEndOfDocumentError);
    }
    bool done() const { return overBudget() || failed(); }

    void drain()
    {
        // Elements are matched by namespace, not by prefix, so a document that binds another
        // prefix than "w" reads the same.
        static const QString main = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");
        while (!m_reader.atEnd() && !overBudget()) {
            const auto token = m_reader.readNext();
            if (token == QXmlStreamReader::Invalid)
                return; // more data needed, or a real error (seen at finish)
            if (token == QXmlStreamReader::DTD) {
                m_refused = true;
                return;
            }
            if (token == QXmlStreamReader::EndDocument)
                m_ended = true;
            if (token == QXmlStreamReader::StartElement && m_reader.namespaceUri() == main) {
                const auto name = m_reader.name();
                // Only characters inside "t" elements are text; whitespace and the content of
                // other elements are dropped.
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
                // One run of text may arrive as several tokens, for instance across a chunk
                // border, so it is appended piece by piece.
                m_text += m_reader.text();
            }
        }
    }

    const qsizetype m_maximumCharacters;
    MarkupGuard m_guard;
    QXmlStreamReader m_reader;
    QString m_text;
    int m_inText = 0;
    bool m_ended = false;
    bool m_refused = false;
};

} // namespace

std::optional<QString> wordprocessingML(const QByteArray &xml, qsizetype maximumCharacters)
{
    // The whole part goes in as a single chunk. The result of add can be ignored because finish
    // looks at the same state.
    WordprocessingReader reader(maximumCharacters);
    reader.add(xml);
    return reader.finish();
}

std::optional<QString> docx(const QByteArray &archiveBytes, qint64 maximumInflatedBytes, qsizetype maximumCharacters)
{
    // The archive is read from memory: the file was read once, within its size limit.
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the buffer: it borrows archiveBytes, which must stay alive
    // until the archive is discarded.
    zip_source_t *source
        = zip_source_buffer_create(archiveBytes.constData(), zip_uint64_t(archiveBytes.size()), 0, &error);
    zip_t *archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    zip_error_fini(&error);
    if (!archive) {
        // A successful open hands the source to the archive. After a failed one it is still ours
        // to free.
        if (source)
            zip_source_free(source);
        return std::nullopt;
    }
    std::optional<QString> result;
    // Only this fixed name is looked up. An archive without it leaves the result empty, though it
    // opened as a zip.
    const zip_int64_t index = zip_name_locate(archive, "word/document.xml", 0);
    if (index >= 0) {
        if (zip_file_t *part = zip_fopen_index(archive, zip_uint64_t(index), 0)) {
            // The stored size is the archive's claim; the inflated bytes are counted as they come.
            WordprocessingReader reader(maximumCharacters);
            qint64 inflated = 0;
            bool ok = true;
            // One 64 KiB buffer serves all reads, so the inflated part is not held in memory as a
            // whole.
            QByteArray buffer(64 * 1024, Qt::Uninitialized);
            for (;;) {
                const zip_int64_t got = zip_fread(part, buffer.data(), zip_uint64_t(buffer.size()));
                if (got < 0) {
                    ok = false;
                    break;
                }
                if (got == 0)
                    break;
                // Counted before the chunk reaches the reader, so bytes past the limit are not
                // parsed. Passing this limit gives no text at all, unlike passing the character
                // budget.
                inflated += got;
                if (inflated > maximumInflatedBytes) {
                    ok = false;
                    break;
                }
                // Leaves ok true on purpose: finish tells text past the budget, which is returned,
                // from a refused or malformed part, which is not.
                if (!reader.add(buffer.left(qsizetype(got))))
                    break; // refused, malformed or past the text budget: the answer is known
            }
            zip_fclose(part);
            if (ok)
                result = reader.finish();
        }
    }
    // The archive was opened read-only, so there is nothing to write back.
    zip_discard(archive); // frees the source too
    return result;
}

} // namespace DocumentText
