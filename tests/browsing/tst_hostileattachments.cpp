#include "browsing/chatattachmentreader.h"
#include "hostiledocuments.h"
#include "support/testmain.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// This process's peak resident memory in KiB since the last reset.
qint64 peakResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return 0;
}

// Writing 5 to clear_refs resets the peak to the current size.
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

} // namespace

// Small hostile documents, each aimed at one parser: the client gets a refusal (or the text),
// while its own memory stays where it was: the parsing happens in the helper process.
class TestHostileAttachments : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        TestSupport::prepareEnvironment();
        QVERIFY(m_folder.isValid());
    }

    void refusedWithoutTouchingTheClient_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("error"); // empty: read
        const QString folder = m_folder.path();
        QTest::newRow("DOCX entity amplification")
            << HostileDocuments::docxEntityAmplification(folder) << ChatAttachmentReader::unreadableText();
        QTest::newRow("DOCX with 200,000 attributes on one element")
            << HostileDocuments::docxManyAttributes(folder) << ChatAttachmentReader::unreadableText();
        QTest::newRow("DOCX nesting 6 million elements")
            << HostileDocuments::docxDeepNesting(folder) << ChatAttachmentReader::unreadableText();
        QTest::newRow("DOCX zip bomb") << HostileDocuments::docxZipBomb(folder)
                                       << ChatAttachmentReader::unreadableText();
        QTest::newRow("PDF inflate bomb")
            << HostileDocuments::pdfInflateBomb(folder) << ChatAttachmentReader::unreadableText();
        QTest::newRow("PDF inflating to 4 MiB") << HostileDocuments::pdfSlowInflate(folder) << "";
        QTest::newRow("PDF of 20,000 pages sharing one stream")
            << HostileDocuments::pdfSharedStreamPages(folder) << ChatAttachmentReader::textSizeText();
        QTest::newRow("truncated PDF") << HostileDocuments::pdfTruncated(folder) << ChatAttachmentReader::pdfText();
        QTest::newRow("RTF nesting 100,000 groups")
            << HostileDocuments::rtfDeepNesting(folder) << ChatAttachmentReader::unreadableText();
    }
    void refusedWithoutTouchingTheClient()
    {
        QFETCH(QString, path);
        QFETCH(QString, error);
        QVERIFY(QFile(path).size() <= ChatAttachmentReader::maximumFileBytes);
        resetPeak();
        const qint64 before = peakResidentKiB();
        const auto read = ChatAttachmentReader::read(path);
        const qint64 growth = peakResidentKiB() - before;
        const auto *refusal = std::get_if<QString>(&read);
        QCOMPARE(refusal ? *refusal : QString(), error);
        // What the helper sends is bounded by the text limit; the rest is the process's own noise.
        QVERIFY2(growth < 8 * 1024, qPrintable(QStringLiteral("the client grew by %1 KiB").arg(growth)));
    }

private:
    QTemporaryDir m_folder;
};

KOV_TEST_MAIN(TestHostileAttachments)
#include "tst_hostileattachments.moc"
