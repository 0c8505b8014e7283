#include "browsing/attachmenttext.h"
#include "browsing/chatattachmentreader.h"
#include "browsing/documenttext.h"
#include "support/fakeplatform.h"
#include "support/testmain.h"

#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QThread>

namespace {

using Read = std::variant<ChatAttachmentReader::Record, QString>;

QString fixture(const QString &name)
{
    return TestSupport::dataPath(QStringLiteral("browsing/") + name);
}

QString textOf(const Read &read)
{
    const auto *record = std::get_if<ChatAttachmentReader::Record>(&read);
    return record ? QString::fromUtf8(QByteArray::fromBase64(record->data.toLatin1())) : QString();
}

QString errorOf(const Read &read)
{
    const auto *error = std::get_if<QString>(&read);
    return error ? *error : QString();
}

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

} // namespace

// Documents reduced to their text: each kind, the limits, and a batch read away from the GUI thread.
class TestChatAttachments : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { TestSupport::prepareEnvironment(); }

    void readsEachKind_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text"); // empty: see error
        QTest::addColumn<QString>("error");
        QTest::newRow("text") << "notes.txt"
                              << "notes.txt" << QStringLiteral("First line\nZweite Zeile ü\n") << "";
        QTest::newRow("upper-case extension") << "README.MD"
                                              << "README.MD"
                                              << "# Upper-case extension\n"
                                              << "";
        QTest::newRow("DOCX") << "letter.docx"
                              << "letter.docx.txt" << QStringLiteral("Dear team, \nName\tValue\nCafé – ok\n\n") << "";
        QTest::newRow("RTF") << "sample.rtf"
                             << "sample.rtf.txt"
                             << QStringLiteral("Café naïve {braces} back\\slash\nTab\tend\nnext\nBold nested text\n"
                                               "€ euro, —dash, \uF0B7nowman-ish\nbin:after\n“quoted”—•\n")
                             << "";
        QTest::newRow("RTF in another code page") << "cyrillic.rtf"
                                                  << "cyrillic.rtf.txt" << QStringLiteral("Привет\n") << "";
        QTest::newRow("scanned PDF") << "scanned.pdf"
                                     << ""
                                     << "" << ChatAttachmentReader::pdfText();
        QTest::newRow("locked PDF") << "locked.pdf"
                                    << ""
                                    << "" << ChatAttachmentReader::pdfText();
        QTest::newRow("DOCX whose text passes the limit as it inflates") << "inflating.docx"
                                                                         << ""
                                                                         << "" << ChatAttachmentReader::textSizeText();
        QTest::newRow("DOCX without its document") << "no-document.docx"
                                                   << ""
                                                   << "" << ChatAttachmentReader::unreadableText();
        QTest::newRow("DOCX that is no archive") << "not-a-zip.docx"
                                                 << ""
                                                 << "" << ChatAttachmentReader::unreadableText();
        QTest::newRow("RTF without text") << "empty.rtf"
                                          << ""
                                          << "" << ChatAttachmentReader::textSizeText();
        QTest::newRow("not RTF") << "broken.rtf"
                                 << ""
                                 << "" << ChatAttachmentReader::unreadableText();
        QTest::newRow("invalid UTF-8") << "latin1.txt"
                                       << ""
                                       << "" << ChatAttachmentReader::notUTF8Text();
        QTest::newRow("image") << "photo.png"
                               << ""
                               << "" << ChatAttachmentReader::extensionText();
        QTest::newRow("missing file") << "nothing-here.txt"
                                      << ""
                                      << ""
                                      << "No such file or directory";
    }
    void readsEachKind()
    {
        QFETCH(QString, file);
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, error);
        const Read read = ChatAttachmentReader::read(fixture(file));
        QCOMPARE(errorOf(read), error);
        QCOMPARE(textOf(read), text);
        if (const auto *record = std::get_if<ChatAttachmentReader::Record>(&read)) {
            QCOMPARE(record->name, name);
            QCOMPARE(record->type, QStringLiteral("text/plain"));
            QCOMPARE(record->toJson().keys(), (QStringList{"data", "name", "type"}));
        }
    }

    void pdfTextJoinsPages()
    {
        const QString text = textOf(ChatAttachmentReader::read(fixture(QStringLiteral("text.pdf"))));
        QVERIFY2(text.contains(QStringLiteral("Quarterly report")) && text.contains(QStringLiteral("Revenue grew.")),
                 qPrintable(text));
    }

    void sizeAndTextLimits_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("error");
        QTest::newRow("5,000,000 bytes pass the size check")
            << "big.png" << qint64(5'000'000) << ChatAttachmentReader::extensionText();
        QTest::newRow("5,000,001 bytes") << "big.png" << qint64(5'000'001) << ChatAttachmentReader::sizeText();
        QTest::newRow("empty") << "empty.txt" << qint64(0) << ChatAttachmentReader::sizeText();
        QTest::newRow("512,000 bytes of text") << "long.txt" << qint64(512'000) << "";
        QTest::newRow("512,001 bytes of text") << "long.txt" << qint64(512'001) << ChatAttachmentReader::textSizeText();
    }
    void sizeAndTextLimits()
    {
        QFETCH(QString, name);
        QFETCH(qint64, bytes);
        QFETCH(QString, error);
        QTemporaryDir dir;
        const QString path = writeFile(dir, name, QByteArray(bytes, 'a'));
        const Read read = ChatAttachmentReader::read(path);
        QCOMPARE(errorOf(read), error);
        if (error.isEmpty())
            QCOMPARE(textOf(read).size(), qsizetype(bytes));
    }

    void recordNames_data()
    {
        const QString emoji = QStringLiteral("👨‍👩‍👧");
        QString graphemes;
        for (int i = 0; i < 200; ++i)
            graphemes += (i % 2) ? emoji : QStringLiteral("é");
        QString first170;
        for (int i = 0; i < 170; ++i)
            first170 += (i % 2) ? emoji : QStringLiteral("é");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("name");
        QTest::newRow("markdown unchanged") << "notes.md"
                                            << "notes.md";
        QTest::newRow("DOCX gets .txt") << "Letter.DOCX"
                                        << "Letter.DOCX.txt";
        QTest::newRow("200 graphemes with emoji") << graphemes + ".rtf" << first170 + ".txt";
        QTest::newRow("200 characters") << QString(196, QLatin1Char('x')) + ".pdf"
                                        << QString(170, QLatin1Char('x')) + ".txt";
    }
    void recordNames()
    {
        QFETCH(QString, file);
        QFETCH(QString, name);
        QCOMPARE(ChatAttachmentReader::recordName(file), name);
    }

    void batchStopsAtTheFirstFailure()
    {
        QTemporaryDir dir;
        const QList<QUrl> files{QUrl::fromLocalFile(fixture(QStringLiteral("notes.txt"))),
                                QUrl::fromLocalFile(fixture(QStringLiteral("photo.png"))),
                                QUrl::fromLocalFile(dir.filePath(QStringLiteral("never-opened.txt")))};
        std::optional<ChatAttachmentReader::Result> result;
        ChatAttachmentReader::readAll(files, this, [&](const ChatAttachmentReader::Result &r) { result = r; });
        QVERIFY(!result);
        QTRY_VERIFY(result);
        QCOMPARE(std::get<QString>(*result), ChatAttachmentReader::extensionText());
    }

    void threeDocumentsOnAWorker()
    {
        const QList<QUrl> files{QUrl::fromLocalFile(fixture(QStringLiteral("text.pdf"))),
                                QUrl::fromLocalFile(fixture(QStringLiteral("letter.docx"))),
                                QUrl::fromLocalFile(fixture(QStringLiteral("sample.rtf")))};
        std::optional<ChatAttachmentReader::Result> result;
        ChatAttachmentReader::readAll(files, this, [&](const ChatAttachmentReader::Result &r) {
            QCOMPARE(QThread::currentThread(), qApp->thread());
            result = r;
        });
        QTRY_VERIFY(result);
        const auto records = std::get<QList<ChatAttachmentReader::Record>>(*result);
        QCOMPARE(records.size(), 3);
        QCOMPARE(records.at(0).name, QStringLiteral("text.pdf.txt"));
        QCOMPARE(records.at(2).name, QStringLiteral("sample.rtf.txt"));
    }

    void choosing_data()
    {
        QTest::addColumn<int>("chosen"); // -1: cancelled
        QTest::addColumn<int>("records");
        QTest::addColumn<QString>("error");
        QTest::newRow("cancelled") << -1 << 0 << "";
        QTest::newRow("four files") << 4 << 0 << ChatAttachmentReader::tooManyText();
        QTest::newRow("three files") << 3 << 3 << "";
    }
    void choosing()
    {
        QFETCH(int, chosen);
        QFETCH(int, records);
        QFETCH(QString, error);
        FakeFileChooser chooser;
        if (chosen >= 0)
            chooser.openAnswers.append(QList<QUrl>(chosen, QUrl::fromLocalFile(fixture(QStringLiteral("notes.txt")))));
        std::optional<ChatAttachmentReader::Result> result;
        ChatAttachmentReader::choose(&chooser, this, [&](const ChatAttachmentReader::Result &r) { result = r; });
        QTRY_VERIFY(result);
        QCOMPARE(chooser.openRequests.first().title, QStringLiteral("Attach documents"));
        QVERIFY(chooser.openRequests.first().nameFilters.first().contains(QStringLiteral("*.docx *.DOCX")));
        QVERIFY(chooser.openRequests.first().allowsMultipleSelection);
        if (!error.isEmpty())
            QCOMPARE(std::get<QString>(*result), error);
        else
            QCOMPARE(std::get<QList<ChatAttachmentReader::Record>>(*result).size(), records);
    }

    void wordprocessingMarkup_data()
    {
        const QByteArray start
            = "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>";
        const QByteArray end = "</w:body></w:document>";
        auto paragraph = [](int attributes, const QByteArray &text) {
            QByteArray element = "<w:p";
            for (int i = 0; i < attributes; ++i)
                element += " a" + QByteArray::number(i) + "='1'";
            return element + "><w:r><w:t>" + text + "</w:t></w:r></w:p>";
        };
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("text"); // "<none>": refused
        QTest::newRow("a DTD without entities")
            << "<?xml version=\"1.0\"?><!DOCTYPE w:document []>" + start + paragraph(0, "x") + end << "<none>";
        QTest::newRow("512 attributes on one element") << start + paragraph(512, "x") + end << "x\n";
        QTest::newRow("513 attributes on one element") << start + paragraph(513, "x") + end << "<none>";
        QTest::newRow("markup in a comment and CDATA")
            << start + "<!-- <w:p a=1 b=2> <!DOCTYPE x> -->" + paragraph(0, "<![CDATA[<!DOCTYPE y> a=b>]]>") + end
            << "<!DOCTYPE y> a=b>\n";
        QTest::newRow("nesting 1,024 deep, with empty elements and closings")
            << start.chopped(8) + QByteArray("<w:p>").repeated(1021) + "<w:br/><w:r><w:t>z</w:t></w:r>"
                + QByteArray("</w:p>").repeated(1021) + "<w:p/><w:p/>" + end.sliced(9)
            << "\nz" + QString(1023, QLatin1Char('\n'));
        QTest::newRow("nesting 1,025 deep") << start.chopped(8) + QByteArray("<w:p>").repeated(1022)
                + "<w:r><w:t>z</w:t></w:r>" + QByteArray("</w:p>").repeated(1022)
                + end.sliced(9) << "<none>";
        QTest::newRow("'>' and '=' inside an attribute value")
            << start + "<w:p w:rsid=\"a>b=c\" w:x='=>'><w:r><w:t>y</w:t></w:r></w:p>" + end << "y\n";
    }
    void wordprocessingMarkup()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, text);
        QCOMPARE(DocumentText::wordprocessingML(xml).value_or(QStringLiteral("<none>")), text);
    }

    // Past the text budget the parsers stop, answering what they have: more than the budget.
    void parsersStopAtTheBudget()
    {
        QByteArray xml
            = "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>";
        QByteArray rtf = "{\\rtf1 ";
        for (int i = 0; i < 1000; ++i) {
            xml += "<w:p><w:r><w:t>0123456789</w:t></w:r></w:p>";
            rtf += "0123456789\\par ";
        }
        // Unfinished documents: what follows the budget is never looked at.
        const QString docx = DocumentText::wordprocessingML(xml, 100).value_or(QString());
        QVERIFY2(docx.size() > 100 && docx.size() < 200, qPrintable(QString::number(docx.size())));
        const QString text = DocumentText::rtf(rtf, 100).value_or(QString());
        QVERIFY2(text.size() > 100 && text.size() < 200, qPrintable(QString::number(text.size())));
    }

    // A file that is larger than it said (it grew, or was swapped) is read to one byte past
    // the limit, never whole.
    void endlessFilesAreReadToTheLimitOnly_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("TXT") << "endless.txt";
        QTest::newRow("RTF") << "endless.rtf";
        QTest::newRow("PDF") << "endless.pdf";
        QTest::newRow("DOCX") << "endless.docx";
    }
    void endlessFilesAreReadToTheLimitOnly()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        const AttachmentText::Outcome outcome = AttachmentText::read(path);
        QVERIFY(std::holds_alternative<AttachmentText::Refused>(outcome));
        QCOMPARE(std::get<AttachmentText::Refused>(outcome).refusal, AttachmentText::Refusal::Size);
        // The client itself refuses what is no regular file before starting the helper.
        QCOMPARE(errorOf(ChatAttachmentReader::read(path)), ChatAttachmentReader::sizeText());
    }

    void rtfEdgeCases_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("text");
        QTest::newRow("surrogate pair") << QByteArray("{\\rtf1\\uc0\\u-10179\\u-8704 }") << QStringLiteral("😀");
        QTest::newRow("unbalanced close ends") << QByteArray("{\\rtf1 a}} b") << QStringLiteral("a");
        QTest::newRow("binary with braces") << QByteArray("{\\rtf1 x\\bin3 {{{y}") << QStringLiteral("xy");
        QTest::newRow("hex across a word") << QByteArray("{\\rtf1\\ansi\\'41\\'42c}") << QStringLiteral("ABc");
        QTest::newRow("fallback of \\u counted over an escape")
            << QByteArray("{\\rtf1\\uc1\\u233\\'e9x}") << QStringLiteral("éx");
    }
    void rtfEdgeCases()
    {
        QFETCH(QByteArray, rtf);
        QFETCH(QString, text);
        QCOMPARE(DocumentText::rtf(rtf).value_or(QStringLiteral("<none>")), text);
    }
};

KOV_TEST_MAIN(TestChatAttachments)
#include "tst_chatattachments.moc"
