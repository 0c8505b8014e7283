// Attachment extraction of the largest documents the reader accepts (5 MB files), in this
// process and through the reader's helper process: time, this process's peak memory growth,
// the helper's CPU time and peak memory, and the GUI thread's longest stall while a worker
// waits; and the memory one more open tab adds (the client and its web engine processes
// together).
//
// Under ctest it runs once. By hand: bench_browsing -v2 (figures are printed with qInfo).
#include "browsing/attachmenttext.h"
#include "browsing/chatattachmentreader.h"
#include "foundation/torvanesettings.h"
#include "host/desktopbrowsermodel.h"
#include "host/webprofile.h"
#include "hostiledocuments.h"
#include "standinservice.h"
#include "support/fakeplatform.h"
#include "support/testmain.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

#include <zip.h>

#include <sys/resource.h>

namespace {

// Finds the line that starts with the label in the status file under /proc and returns the number
// after it, in KiB for the memory fields used here. The label must include its colon: "VmRSS:
// 5120 kB" loses the label, is trimmed to "5120 kB" and yields 5120. The pid may also be "self". A
// process that has gone, or a field that is absent, gives 0, so callers can add the result without
// a check.
qint64 statusField(const QString &pid, const char *field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toLongLong();
    }
    return 0;
}

// Resident memory in KiB of this process and every process below it.
qint64 treeRss()
{
    const QString self = QString::number(QCoreApplication::applicationPid());
    // The tree doubles as the set of known ancestors: a process belongs to it as soon as its
    // parent does.
    QList<QString> tree{self};
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList({QStringLiteral("[0-9]*")}, QDir::Dirs);
    bool grew = true;
    // One pass is not enough, because a child can be listed ahead of its parent: names sort as
    // text, so 1000 comes before 999. Passes repeat until one adds nothing.
    while (grew) {
        grew = false;
        for (const QString &pid : pids) {
            if (tree.contains(pid))
                continue;
            QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
            // A process may end between the listing and this open; it is then left out.
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            const QByteArray text = stat.readAll();
            // The command name stands in parentheses and may itself hold spaces or parentheses, so
            // splitting starts after the last closing one. For "42 (a b) S 7 ..." the fields are
            // S, 7 and so on, which puts the parent's pid at index 1.
            const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
            if (fields.size() > 1 && tree.contains(QString::fromLatin1(fields.at(1)))) {
                tree.append(pid);
                grew = true;
            }
        }
    }
    // Resident memory includes shared pages, so a page mapped by several of these processes counts
    // once for each. The total suits a before and after comparison better than an absolute
    // reading.
    qint64 total = 0;
    for (const QString &pid : tree)
        total += statusField(pid, "VmRSS:");
    return total;
}

// Writes one page with the picture and then pages of text, and returns the path. The file lives in
// the caller's directory and disappears with it.
QString largestPdf(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("large.pdf"));
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&writer);
    // A scanned-looking picture of noise brings the file near the size limit; the text stays
    // just under the text limit.
    QImage noise(1800, 1800, QImage::Format_RGB32);
    // A fixed seed gives the same picture, and so much the same file size, on each run. The
    // arithmetic wraps at 32 bits by design, and the upper 24 bits of each value become the colour
    // of an opaque pixel.
    quint32 seed = 12345;
    for (int y = 0; y < noise.height(); ++y) {
        auto *line = reinterpret_cast<quint32 *>(noise.scanLine(y));
        for (int x = 0; x < noise.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            line[x] = 0xFF000000u | (seed >> 8);
        }
    }
    painter.drawImage(QRectF(200, 200, 4000, 4000), noise);
    writer.newPage();
    QFont font = painter.font();
    font.setPointSize(7);
    painter.setFont(font);
    const QString line = QStringLiteral("Quarterly revenue by region, product line and channel, in thousands. ");
    qint64 text = 0;
    // Each row counts 69 characters of text plus 6 for its number and line end, so a page counts
    // 6,750. The limit is tested between pages: 72 pages are written and the count ends at
    // 486,000.
    for (int page = 0; text < 480'000; ++page) {
        // The page that follows the picture has been started already; another break here would
        // leave it blank.
        if (page > 0)
            writer.newPage();
        for (int row = 0; row < 90; ++row) {
            painter.drawText(QPointF(200, 200 + row * 110), line + QString::number(page * 90 + row));
            text += line.size() + 6;
        }
    }
    painter.end();
    return path;
}

// Builds the XML in memory and packs it as the single entry of a zip archive. A paragraph takes
// about 2,200 bytes of XML for 13 characters of text, so some 14,900 paragraphs carry only about
// 193,000 characters.
QString largestDocx(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("large.docx"));
    QByteArray xml = "<?xml version=\"1.0\"?><w:document xmlns:w=\"http://schemas.openxmlformats.org/"
                     "wordprocessingml/2006/main\"><w:body>";
    // Formatting-heavy runs, as word processors write them: much XML for little text. The part
    // nears the inflation limit (32 MiB) while its text stays under the text limit: the
    // largest DOCX that is accepted.
    QByteArray properties;
    for (int i = 0; i < 24; ++i)
        properties += "<w:rFonts w:ascii=\"Calibri\" w:hAnsi=\"Calibri\" w:cs=\"Arial\"/><w:color w:val=\"1F3864\"/>";
    const QByteArray run = "<w:p><w:pPr><w:spacing w:after=\"0\"/></w:pPr><w:r><w:rPr><w:b/><w:sz w:val=\"20\"/>"
        + properties + "</w:rPr><w:t xml:space=\"preserve\">Line of text </w:t></w:r></w:p>";
    // The size is tested with the next paragraph included, so the body never passes 31 MiB and the
    // closing tags still fit below 32 MiB.
    while (xml.size() + run.size() < 31 * 1024 * 1024)
        xml += run;
    xml += "</w:body></w:document>";
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    // The last argument, 0, leaves the buffer with the caller. libzip reads it when the archive is
    // closed, so the XML must stay alive and unchanged until then.
    zip_source_t *source = zip_source_buffer(archive, xml.constData(), zip_uint64_t(xml.size()), 0);
    zip_file_add(archive, "word/document.xml", source, ZIP_FL_OVERWRITE);
    zip_close(archive);
    return path;
}

QString largestRtf(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("large.rtf"));
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Helvetica;}}";
    // As UTF-8 this reads as "Café € line of text with formatting" and a line end. The accented
    // letter takes 2 bytes, the euro sign 3 and the other 34 characters 1 each, which makes the 39
    // counted below. The question mark is the fallback for readers without Unicode and adds no
    // text.
    const QByteArray paragraph
        = "{\\pard\\f0\\fs20\\b Caf\\'e9\\b0  \\u8364? line of text with \\i formatting\\i0 \\par}\n";
    // Text just under the text limit, then a picture (hex data, no text) up to the size limit:
    // the largest RTF that is accepted.
    for (qsizetype text = 0; text < 480'000; text += 39) // 39 bytes of UTF-8 text each
        rtf += paragraph;
    rtf += "{\\pict\\pngblip ";
    // A row is 66 hex digits and a line end. The condition lets the last row end at 4,999,000
    // bytes at most, before the two closing braces.
    while (rtf.size() + 66 < 4'999'000)
        rtf += "89504e470d0a1a0a0000000d49484452000000100000001008060000001ff3ff61\n";
    rtf += "}}";
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(rtf);
    return path;
}

} // namespace

// Prints figures instead of judging them: a test fails when its setup goes wrong or an awaited
// answer does not come in time, not when a number is large. The temporary directory is a member
// because the data function writes the hostile files there and the test function opens them later,
// row by row.
class BenchBrowsing : public QObject
{
    Q_OBJECT

    QTemporaryDir m_hostile;

private Q_SLOTS:
    void initTestCase() { TestSupport::prepareEnvironment(); }

    void extraction_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("helper");
        for (const char *kind : {"pdf", "docx", "rtf"}) {
            QTest::addRow("%s in process", kind) << QString::fromLatin1(kind) << false;
            QTest::addRow("%s through the helper", kind) << QString::fromLatin1(kind) << true;
        }
    }
    // Makes the document first, then starts the clocks, runs one of the two readers and reports.
    // Both readers are awaited by running the event loop on this thread, which lets the ticker
    // measure how long the GUI thread was kept from its events.
    void extraction()
    {
        QFETCH(QString, kind);
        QFETCH(bool, helper);
        QTemporaryDir dir;
        const QString path = kind == QLatin1String("pdf") ? largestPdf(dir)
            : kind == QLatin1String("docx")               ? largestDocx(dir)
                                                          : largestRtf(dir);
        const qint64 size = QFileInfo(path).size();
        // A file over the limit would time a refusal instead of an extraction.
        QVERIFY2(size <= ChatAttachmentReader::maximumFileBytes, qPrintable(QString::number(size)));

        // Writing 5 to clear_refs resets the peak to the current size, so that making the
        // document does not count.
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (clear.open(QIODevice::WriteOnly))
            clear.write("5");
        clear.close();
        // This is the high-water mark, which can only rise until it is reset, so the later reading
        // minus this one is the growth caused by the extraction.
        const qint64 peakBefore = statusField(QStringLiteral("self"), "VmHWM:");
        qint64 longestStall = 0;
        QElapsedTimer gap;
        gap.start();
        QTimer ticker;
        ticker.setInterval(2);
        // Each tick takes the time since the previous one and restarts the clock. Gaps of 2, 3 and
        // 40 ms leave 40; an idle thread still shows about the 2 ms interval.
        connect(&ticker, &QTimer::timeout, this, [&] { longestStall = std::max(longestStall, gap.restart()); });
        ticker.start();
        // These totals cover child processes that have ended and been waited for. CPU time adds up
        // over them, so the value from before is subtracted. The peak memory is that of the
        // largest child yet and cannot be subtracted, so a later row may repeat the figure of an
        // earlier one.
        rusage children{};
        getrusage(RUSAGE_CHILDREN, &children);
        const auto cpuMs = [](const rusage &usage) {
            return qint64(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000
                + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
        };
        const qint64 childCpuBefore = cpuMs(children);
        std::optional<QString> error;
        QElapsedTimer timer;
        qint64 elapsed = 0;
        timer.start();
        if (helper) {
            std::optional<ChatAttachmentReader::Result> result;
            ChatAttachmentReader::readAll({QUrl::fromLocalFile(path)}, this,
                                          [&](const ChatAttachmentReader::Result &r) {
                                              // The time is taken inside the callback, so the
                                              // polling interval of the wait below does not add to
                                              // it.
                                              elapsed = timer.elapsed();
                                              result = r;
                                          });
            QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 120000);
            // The string alternative carries an error message. It is printed with the figures and
            // does not fail the test.
            if (const auto *text = std::get_if<QString>(&*result))
                error = *text;
        } else {
            std::optional<AttachmentText::Outcome> outcome;
            // The worker writes no shared variable itself. It posts a copy of its outcome to this
            // thread, where the time and the result are stored while the wait runs the event loop,
            // so no lock is needed.
            QThreadPool::globalInstance()->start([&] {
                AttachmentText::Outcome read = AttachmentText::read(path);
                QMetaObject::invokeMethod(
                    this,
                    [&, read] {
                        elapsed = timer.elapsed();
                        outcome = read;
                    },
                    Qt::QueuedConnection);
            });
            QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), 120000);
            // The refusal's enum value is printed as a single character.
            if (const auto *refused = std::get_if<AttachmentText::Refused>(&*outcome))
                error = QStringLiteral("refused (%1)").arg(QChar::fromLatin1(char(refused->refusal)));
        }
        ticker.stop();
        const qint64 peakAfter = statusField(QStringLiteral("self"), "VmHWM:");
        getrusage(RUSAGE_CHILDREN, &children);
        qInfo("%s %s: %lld bytes read in %lld ms, peak memory +%lld KiB, longest GUI stall %lld ms, %s",
              qPrintable(kind), helper ? "through the helper" : "in process", size, elapsed, peakAfter - peakBefore,
              longestStall, error ? qPrintable(*error) : "text extracted");
        if (helper)
            qInfo("  the helper: %lld ms of CPU, peak resident memory of the helpers so far %ld KiB",
                  cpuMs(children) - childCpuBefore, children.ru_maxrss);
    }

    // Each hostile document through the helper: the time to its answer (the helper's own
    // deadline bounds it) and the client's peak memory growth meanwhile.
    void hostileDocuments_data()
    {
        QTest::addColumn<QString>("path");
        const QString folder = m_hostile.path();
        QTest::newRow("DOCX entity amplification") << HostileDocuments::docxEntityAmplification(folder);
        QTest::newRow("DOCX 200,000 attributes") << HostileDocuments::docxManyAttributes(folder);
        QTest::newRow("DOCX 6 million nested elements") << HostileDocuments::docxDeepNesting(folder);
        QTest::newRow("DOCX zip bomb") << HostileDocuments::docxZipBomb(folder);
        QTest::newRow("PDF inflate bomb") << HostileDocuments::pdfInflateBomb(folder);
        QTest::newRow("PDF inflating to 4 MiB") << HostileDocuments::pdfSlowInflate(folder);
        QTest::newRow("PDF 20,000 pages") << HostileDocuments::pdfSharedStreamPages(folder);
        QTest::newRow("truncated PDF") << HostileDocuments::pdfTruncated(folder);
        QTest::newRow("RTF deep nesting") << HostileDocuments::rtfDeepNesting(folder);
    }
    // Calls the reader directly and blocks until it answers. Either answer is accepted, an error
    // or extracted text; the row reports which one came and what it cost.
    void hostileDocuments()
    {
        QFETCH(QString, path);
        // Without a reset for each row, the peak of an earlier document would hide the growth
        // caused by this one.
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (clear.open(QIODevice::WriteOnly))
            clear.write("5");
        clear.close();
        const qint64 peakBefore = statusField(QStringLiteral("self"), "VmHWM:");
        QElapsedTimer timer;
        timer.start();
        const auto read = ChatAttachmentReader::read(path);
        const qint64 elapsed = timer.elapsed();
        const auto *error = std::get_if<QString>(&read);
        qInfo("%s: answered in %lld ms, client peak memory +%lld KiB, %s", QTest::currentDataTag(), elapsed,
              statusField(QStringLiteral("self"), "VmHWM:") - peakBefore,
              error ? qPrintable(*error) : "text extracted");
    }

    // Opens one tab, measures, opens a second and measures again. The first tab bears the cost of
    // starting the web engine, so the difference comes closer to what a further tab adds.
    void memoryOfOneMoreTab()
    {
        Standin::Service service;
        QVERIFY(service.listen() > 0);
        TorvaneSettings *settings = TestSupport::freshSharedSettings(this);
        QTemporaryDir storage;
        WebProfile profile(storage.filePath(QStringLiteral("data")), storage.filePath(QStringLiteral("cache")));
        QQmlEngine engine;
        WebEngineViewFactory views(&profile);
        FakeDesktopLauncher launcher;
        FakeMicrophoneAuthorization microphone;
        FakeApplicationLauncher applications;
        DesktopBrowserModel::Collaborators c{settings, &views, &launcher, &microphone};
        c.applications = &applications;
        {
            // The inner scope destroys the model before the views, profile, launchers and settings
            // it was given pointers to.
            DesktopBrowserModel model(c);
            views.setQmlEngine(&engine);
            auto openAndSettle = [&](int index) {
                model.openInAppBrowserTab(
                    QUrl(service.baseUrl().toString() + QStringLiteral("/pages/tab%1").arg(index)));
                // The title shows that the page has loaded: index 2 opens /pages/tab2 and waits
                // for "Tab2". The pause that follows gives memory time to settle before it is
                // read.
                QTRY_VERIFY_WITH_TIMEOUT(model.browserTabs().last().title == QStringLiteral("Tab%1").arg(index), 20000);
                QTest::qWait(1500);
            };
            openAndSettle(1);
            const qint64 before = treeRss();
            openAndSettle(2);
            const qint64 after = treeRss();
            qInfo("one more open tab: +%lld KiB resident (client and engine processes; %lld KiB in all)",
                  after - before, after);
        }
    }
};

KOV_TEST_MAIN(BenchBrowsing)
#include "bench_browsing.moc"
