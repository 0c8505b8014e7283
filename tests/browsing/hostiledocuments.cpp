/*
 * Generates DOCX, PDF and RTF files that are costly or malformed to read: huge once inflated,
 * deeply nested, full of attributes or pages, or cut short. Each public function that takes a
 * folder writes one file under a fixed name and returns its path; pdf() returns the bytes instead.
 * DOCX content goes through deflateStream and zipWithOneEntry, and PDF content is wrapped by
 * streamObject, numbered by pdfWithPages and given its cross-reference table by pdfFile. Large
 * content is compressed piece by piece, so it never exists in memory as a whole.
 */
#include "hostiledocuments.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

#include <zlib.h>

#include <functional>

namespace HostileDocuments {

namespace {

// A failed or short write ends the program, so a returned path names a file that took all its
// bytes. An existing file of that name is replaced.
QString write(const QString &folder, const QString &name, const QByteArray &bytes)
{
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// The compressed bytes, with the checksum and length of the content before compression, as a zip
// header needs them.
struct Deflated
{
    QByteArray data;
    quint32 crc = 0;
    qint64 size = 0;
};

// Deflates `total` bytes made of `head`, then `filler` repeated (cut to fit), then `tail`,
// never holding them all: zlib-wrapped for PDF streams, raw for zip entries.
Deflated deflateStream(const QByteArray &head, const QByteArray &filler, qint64 total, const QByteArray &tail, bool raw)
{
    z_stream stream{};
    // Negative window bits give a bare deflate stream, as zip entries hold; positive ones add the
    // zlib header and checksum that PDF's FlateDecode expects.
    deflateInit2(&stream, 9, Z_DEFLATED, raw ? -15 : 15, 9, Z_DEFAULT_STRATEGY);
    Deflated out;
    out.crc = quint32(crc32(0, nullptr, 0));
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    auto feed = [&](const QByteArray &chunk, bool finish) {
        // zlib's input pointer is not const by default, though deflate only reads through it.
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(chunk.constData()));
        stream.avail_in = uInt(chunk.size());
        out.crc = quint32(crc32(out.crc, reinterpret_cast<const Bytef *>(chunk.constData()), uInt(chunk.size())));
        out.size += chunk.size();
        int status = Z_OK;
        // A completely filled output buffer means more may be waiting, so the loop goes on. When
        // finishing, it also goes on until zlib reports the end of the stream.
        do {
            stream.next_out = reinterpret_cast<Bytef *>(buffer.data());
            stream.avail_out = uInt(buffer.size());
            status = deflate(&stream, finish ? Z_FINISH : Z_NO_FLUSH);
            out.data.append(buffer.constData(), buffer.size() - qsizetype(stream.avail_out));
        } while (stream.avail_out == 0 || (finish && status != Z_STREAM_END));
    };
    feed(head, false);
    // Zero or less when head and tail already fill the total; the filler is then not used and may
    // be empty. Whenever bytes remain it must not be empty, or the loop that builds the block
    // would never end.
    qint64 remaining = total - head.size() - tail.size();
    QByteArray block;
    // The block holds whole copies of the filler and is at least 1 MiB. For the 3-byte "&a;" that
    // is 349,526 copies or 1,048,578 bytes. Each chunk but the last is the full block, so a copy
    // can be cut only at the very end.
    while (remaining > 0 && block.size() < (1 << 20))
        block += filler;
    while (remaining > 0) {
        const QByteArray chunk = block.left(qsizetype(std::min<qint64>(remaining, block.size())));
        feed(chunk, false);
        remaining -= chunk.size();
    }
    feed(tail, true);
    deflateEnd(&stream);
    return out;
}

// Zip fields are little-endian whatever the machine's own byte order is.
void put16(QByteArray &out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}
void put32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

// A zip archive with one deflated entry, written by hand so that its sizes are what we say.
QByteArray zipWithOneEntry(const QByteArray &name, const Deflated &entry)
{
    QByteArray zip;
    // The local and the central header share most of their fields in the same order, so one lambda
    // writes both and adds the fields that belong to the central one.
    auto header = [&](bool central) {
        put32(zip, central ? 0x02014b50 : 0x04034b50);
        if (central)
            put16(zip, 20); // made by
        put16(zip, 20); // needed
        put16(zip, 0); // flags
        put16(zip, 8); // deflate
        put16(zip, 0); // time
        put16(zip, 0x21); // date
        put32(zip, entry.crc);
        put32(zip, quint32(entry.data.size()));
        put32(zip, quint32(entry.size));
        put16(zip, quint16(name.size()));
        put16(zip, 0); // extra
        if (central) {
            put16(zip, 0); // comment
            put16(zip, 0); // disk
            put16(zip, 0); // internal attributes
            put32(zip, 0); // external attributes
            // The single entry starts the file, so its local header is at offset 0.
            put32(zip, 0); // local header offset
        }
        zip += name;
    };
    header(false);
    zip += entry.data;
    // Start and size of the central directory are taken from the growing archive and repeated in
    // the end record, from which a reader finds the directory. The order must stay: local header,
    // data, central header, end record.
    const auto centralStart = quint32(zip.size());
    header(true);
    const auto centralSize = quint32(zip.size()) - centralStart;
    put32(zip, 0x06054b50);
    put16(zip, 0);
    put16(zip, 0);
    put16(zip, 1);
    put16(zip, 1);
    put32(zip, centralSize);
    put32(zip, centralStart);
    put16(zip, 0);
    return zip;
}

const QByteArray documentStart = "<?xml version=\"1.0\"?><w:document xmlns:w=\"http://schemas.openxmlformats.org/"
                                 "wordprocessingml/2006/main\"><w:body>";
const QByteArray documentEnd = "</w:body></w:document>";

QString docx(const QString &folder, const QString &name, const QByteArray &head, const QByteArray &filler, qint64 total,
             const QByteArray &tail)
{
    return write(folder, name, zipWithOneEntry("word/document.xml", deflateStream(head, filler, total, tail, true)));
}

// Objects in order from 1; the catalog is object 1. Offsets are counted as written.
QByteArray pdfFile(const QList<QByteArray> &objects)
{
    QByteArray out = "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        // The offset is noted before the object is appended, so it points at the object's number.
        offsets.append(out.size());
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    // A cross-reference entry must be exactly 20 bytes, since readers compute its position: 10
    // digits of offset and 10 more characters, including the space before the line end.
    for (const qsizetype offset : offsets)
        out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
        + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

// The length is that of the bytes as stored, so data marked as Flate must arrive already
// compressed.
QByteArray streamObject(const QByteArray &data, bool flate)
{
    return "<< /Length " + QByteArray::number(data.size()) + (flate ? " /Filter /FlateDecode" : "") + " >>\nstream\n"
        + data + "\nendstream";
}

// Catalog 1, pages 2, font 3, contents from 4 (one per distinct stream), then the pages, each
// showing `contentOf(page)`.
QByteArray pdfWithPages(const QList<QByteArray> &contentObjects, int pageCount,
                        const std::function<int(int)> &contentOf)
{
    QList<QByteArray> objects;
    // With two content streams, these are objects 4 and 5 and the first page is object 6. The
    // objects must be appended below in exactly this order, as their position gives their number.
    // The callback returns an index from 0 into the content streams.
    const int firstPage = 4 + int(contentObjects.size());
    QByteArray kids;
    for (int page = 0; page < pageCount; ++page)
        kids += QByteArray::number(firstPage + page) + " 0 R ";
    objects << "<< /Type /Catalog /Pages 2 0 R >>";
    objects << "<< /Type /Pages /Count " + QByteArray::number(pageCount) + " /Kids [" + kids + "] >>";
    objects << "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
    objects += contentObjects;
    for (int page = 0; page < pageCount; ++page)
        objects << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> "
                   "/Contents "
                + QByteArray::number(4 + contentOf(page)) + " 0 R >>";
    return pdfFile(objects);
}

} // namespace

// Gives each page its own uncompressed content stream, in the order of the list.
QByteArray pdf(const QList<QByteArray> &pageContents)
{
    QList<QByteArray> streams;
    for (const QByteArray &content : pageContents)
        streams << streamObject(content, false);
    return pdfWithPages(streams, int(pageContents.size()), [](int page) { return page; });
}

// The body is exactly 8,400,000 references of 3 bytes, about 25 MB of XML. Each stands for 4,000
// characters, so full expansion would come to 33.6 billion.
QString docxEntityAmplification(const QString &folder)
{
    const QByteArray head = "<?xml version=\"1.0\"?><!DOCTYPE w:document [<!ENTITY a \"" + QByteArray(4000, 'x')
        + "\">]><w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
          "<w:body><w:p><w:r><w:t>";
    const QByteArray tail = "</w:t></w:r></w:p>" + documentEnd;
    return docx(folder, QStringLiteral("entities.docx"), head, "&a;", head.size() + 8'400'000LL * 3 + tail.size(),
                tail);
}

// The attribute names a0 to a199999 all differ, so the element stays well-formed. The complete XML
// is passed as the head with a total equal to its size, which leaves no room for filler.
QString docxManyAttributes(const QString &folder)
{
    QByteArray element = "<w:p";
    for (int i = 0; i < 200'000; ++i)
        element += " a" + QByteArray::number(i) + "=\"\"";
    element += "><w:r><w:t>x</w:t></w:r></w:p>";
    const QByteArray xml = documentStart + element + documentEnd;
    return docx(folder, QStringLiteral("attributes.docx"), xml, {}, xml.size(), {});
}

// Opens 6,000,000 paragraphs of 5 bytes each, 30 MB in all, and closes none of them; the document
// ends at the deepest level.
QString docxDeepNesting(const QString &folder)
{
    return docx(folder, QStringLiteral("nested.docx"), documentStart, "<w:p>", documentStart.size() + 6'000'000LL * 5,
                {});
}

// Spaces between the body tags bring the XML to 512 MiB, which deflate shrinks roughly a
// thousandfold.
QString docxZipBomb(const QString &folder)
{
    return docx(folder, QStringLiteral("bomb.docx"), documentStart, " ", 512LL * 1024 * 1024, documentEnd);
}

// The text is drawn by the first few bytes of the stream; the rest of the 512 MiB is white space
// that still has to be inflated.
QString pdfInflateBomb(const QString &folder)
{
    const Deflated content
        = deflateStream("BT /F1 12 Tf 72 700 Td (Bomb) Tj ET\n", " ", 512LL * 1024 * 1024, "\n", false);
    return write(folder, QStringLiteral("bomb.pdf"),
                 pdfWithPages({streamObject(content.data, true)}, 1, [](int) { return 0; }));
}

// About 600,000 operations, each showing one letter, in 4 MiB of content: the load lies in the
// number of operations more than in the inflated size.
QString pdfSlowInflate(const QString &folder)
{
    const QByteArray head = "BT /F1 1 Tf 10 10 Td ";
    const QByteArray operation = "(a) Tj ";
    const Deflated content
        = deflateStream(head, operation, 4 * 1024 * 1024 / operation.size() * operation.size(), "ET", false);
    return write(folder, QStringLiteral("slow.pdf"),
                 pdfWithPages({streamObject(content.data, true)}, 1, [](int) { return 0; }));
}

// All 20,000 pages refer to the same content object, so a stream with 100 letters stands for
// 2,000,000 letters of page text.
QString pdfSharedStreamPages(const QString &folder)
{
    const QByteArray content = "BT /F1 12 Tf 72 700 Td (" + QByteArray(100, 'w') + ") Tj ET";
    return write(folder, QStringLiteral("pages.pdf"),
                 pdfWithPages({streamObject(content, false)}, 20'000, [](int) { return 0; }));
}

QString pdfTruncated(const QString &folder)
{
    QByteArray content;
    for (int line = 0; line < 200; ++line)
        content += "BT /F1 10 Tf 72 " + QByteArray::number(760 - line * 3) + " Td (Line " + QByteArray::number(line)
            + ") Tj ET\n";
    const QByteArray whole = pdf({content});
    // The first "stream" keyword with its line end is 7 bytes long, so the cut falls halfway
    // through the content. The end of the stream, the cross-reference table and the trailer are
    // all lost.
    const qsizetype cut = whole.indexOf("stream\n") + 7 + content.size() / 2;
    return write(folder, QStringLiteral("truncated.pdf"), whole.left(cut));
}

// The braces balance, so the file is complete; the single letter sits 100,001 groups deep.
QString rtfDeepNesting(const QString &folder)
{
    return write(folder, QStringLiteral("deep.rtf"),
                 "{\\rtf1 " + QByteArray(100'000, '{') + "x" + QByteArray(100'000, '}') + "}");
}

} // namespace HostileDocuments
