/*
 * Pins down how untrusted JSON becomes thread data, and which script text is sent to the page's
 * hooks. The cases build on one another: the identifier rule decides whether an entry is kept,
 * entries make up a list, and lists appear inside page snapshots and service replies. Bad optional
 * fields fall back to defaults, while a bad identifier drops the entry and a bad account or reply
 * rejects the whole. The functions under test are called directly with values, so no model, page
 * or service is needed, and most cases are rows of data tables.
 */
#include "chat/conversationrules.h"
#include "support/testmain.h"

#include <QJsonArray>
#include <QJsonObject>

using namespace ConversationRules;

// Lets an optional string be a column type, so that the identifier table can hold "no identifier"
// as an expected value.
Q_DECLARE_METATYPE(std::optional<QString>)

// What the client accepts of a thread list from the chat page or the service.
class TestConversationRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void threadIDRule_data()
    {
        QTest::addColumn<QJsonValue>("input");
        QTest::addColumn<std::optional<QString>>("expected");
        const auto none = std::optional<QString>();
        QTest::newRow("plain") << QJsonValue("thread-1_a") << std::optional<QString>("thread-1_a");
        QTest::newRow("surrounding spaces trimmed") << QJsonValue("  t1 \n") << std::optional<QString>("t1");
        // The letter e with an acute accent and an Arabic-Indic digit pass, so the rule goes by
        // Unicode letters and digits and not by ASCII.
        QTest::newRow("unicode letters and digits") << QJsonValue(QStringLiteral("fil\u00e9_\u0663"))
                                                    << std::optional<QString>(QStringLiteral("fil\u00e9_\u0663"));
        QTest::newRow("space inside") << QJsonValue("a b") << none;
        QTest::newRow("full stop") << QJsonValue("a.b") << none;
        QTest::newRow("slash") << QJsonValue("a/b") << none;
        // The limit is inclusive: 96 characters pass unchanged, while 97 are refused outright and
        // not cut to fit.
        QTest::newRow("96 characters") << QJsonValue(QString(96, QLatin1Char('x')))
                                       << std::optional<QString>(QString(96, QLatin1Char('x')));
        QTest::newRow("97 characters") << QJsonValue(QString(97, QLatin1Char('x'))) << none;
        // Three spaces trim to nothing, and an empty identifier counts as none.
        QTest::newRow("empty") << QJsonValue("   ") << none;
        // A JSON number is not converted to text, so 12 does not become the identifier "12".
        QTest::newRow("number") << QJsonValue(12) << none;
        QTest::newRow("emoji") << QJsonValue(QStringLiteral("a\U0001F600")) << none;
    }

    void threadIDRule()
    {
        QFETCH(QJsonValue, input);
        QFETCH(std::optional<QString>, expected);
        // Compares the optionals themselves, so a refused input must give an empty optional and
        // not an empty string.
        QCOMPARE(normalizedConversationThreadID(input), expected);
    }

    void threadEntryRules_data()
    {
        QTest::addColumn<QJsonValue>("entry");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("preview");
        QTest::addColumn<QString>("updatedAt");
        QTest::addColumn<qint64>("messageCount");

        // Two spaces and 300 letters show the order of the steps. Trimming first and then cutting
        // gives 240 letters; cutting first would leave 238 once the spaces were gone.
        const QString longPreview = QStringLiteral("  ") + QString(300, QLatin1Char('p'));
        QTest::newRow("complete") << TestSupport::json(
            R"({"id":"t1","title":" Plan ","preview":"p","updatedAt":"2026","messageCount":4})")
                                  << true << "Plan"
                                  << "p"
                                  << "2026" << qint64(4);
        QTest::newRow("missing fields") << TestSupport::json(R"({"id":"t1"})") << true << "New chat"
                                        << ""
                                        << "" << qint64(0);
        // A title of blanks is treated like a missing one, so the default is chosen after
        // trimming.
        QTest::newRow("blank title") << TestSupport::json(R"({"id":"t1","title":"   "})") << true << "New chat"
                                     << ""
                                     << "" << qint64(0);
        QTest::newRow("title not text") << TestSupport::json(R"({"id":"t1","title":5})") << true << "New chat"
                                        << ""
                                        << "" << qint64(0);
        QTest::newRow("preview cut after trimming")
            << QJsonValue(QJsonObject{{"id", "t1"}, {"preview", longPreview}}) << true << "New chat"
            << QString(240, QLatin1Char('p')) << "" << qint64(0);
        // Unlike title and preview, this field is passed on untrimmed.
        QTest::newRow("updatedAt keeps leading spaces")
            << TestSupport::json(R"({"id":"t1","updatedAt":"  x"})") << true << "New chat"
            << ""
            << "  x" << qint64(0);
        // Counts are held within 0 and 1000000: -5 becomes 0 here, and 5000000 becomes 1000000 in
        // the next row.
        QTest::newRow("negative count") << TestSupport::json(R"({"id":"t1","messageCount":-5})") << true << "New chat"
                                        << ""
                                        << "" << qint64(0);
        QTest::newRow("huge count") << TestSupport::json(R"({"id":"t1","messageCount":5000000})") << true << "New chat"
                                    << ""
                                    << "" << qint64(1000000);
        QTest::newRow("text count") << TestSupport::json(R"({"id":"t1","messageCount":"7"})") << true << "New chat"
                                    << ""
                                    << "" << qint64(0);
        // A fraction is not rounded or truncated to 2; it counts as no usable number and gives 0,
        // as text does.
        QTest::newRow("fractional count")
            << TestSupport::json(R"({"id":"t1","messageCount":2.5})") << true << "New chat"
            << ""
            << "" << qint64(0);
        // For rows that are not kept, the remaining columns are fillers, since the test returns
        // before it reads them.
        QTest::newRow("invalid id") << TestSupport::json(R"({"id":"a/b","title":"x"})") << false << ""
                                    << ""
                                    << "" << qint64(0);
        QTest::newRow("not an object") << QJsonValue("t1") << false << ""
                                       << ""
                                       << "" << qint64(0);
    }

    void threadEntryRules()
    {
        QFETCH(QJsonValue, entry);
        QFETCH(bool, kept);
        const auto thread = conversationThread(entry);
        QCOMPARE(thread.has_value(), kept);
        // A rejected entry has no thread to look at, so the test must stop before it dereferences
        // the empty optional.
        if (!kept)
            return;
        QTEST(thread->title, "title");
        QTEST(thread->preview, "preview");
        QTEST(thread->updatedAt, "updatedAt");
        QTEST(thread->messageCount, "messageCount");
    }

    void titleCountsUserPerceivedCharacters()
    {
        // 130 flags of two scalars each: cut to 120 characters, not 120 code units.
        QString flags;
        // Each scalar here takes two UTF-16 units, so a flag is four units and the title 520.
        // Keeping 120 flags leaves 480 units, the 120 * 4 compared below; a cut at 120 units would
        // leave 30 flags.
        for (int i = 0; i < 130; ++i)
            flags += QStringLiteral("\U0001F1E9\U0001F1EA");
        const auto thread = conversationThread(QJsonObject{{"id", "t"}, {"title", flags}});
        QVERIFY(thread);
        QCOMPARE(thread->title.size(), 120 * 4);
    }

    void listReadsAtMostFiveHundredInOrder()
    {
        QJsonArray entries;
        for (int i = 0; i < 600; ++i)
            entries.append(QJsonObject{{"id", QStringLiteral("t%1").arg(i)}});
        // The invalid entry still uses up one of the 500 places read. So t0 to t499 are looked at,
        // t1 is dropped, 499 remain and the last is t499, not t500.
        entries[1] = QJsonObject{{"id", "bad id"}};
        const QList<DesktopConversationThread> threads = desktopConversationThreads(entries);
        QCOMPARE(threads.size(), 499);
        QCOMPARE(threads.first().id, QStringLiteral("t0"));
        QCOMPARE(threads.at(1).id, QStringLiteral("t2"));
        QCOMPARE(threads.last().id, QStringLiteral("t499"));
        // Anything but an array gives an empty list, even an object that would be a valid entry by
        // itself.
        QVERIFY(desktopConversationThreads(QJsonObject{{"id", "t"}}).isEmpty());
        QVERIFY(desktopConversationThreads(QJsonValue(QJsonValue::Undefined)).isEmpty());
    }

    void snapshot_data()
    {
        QTest::addColumn<QJsonValue>("body");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("active");
        QTest::addColumn<int>("threadCount");
        QTest::newRow("complete") << TestSupport::json(
            R"({"accountID":"u1","activeThreadId":" t2 ","threads":[{"id":"t1"},{"id":"t2"}]})")
                                  << true << "t2" << 2;
        // Without a usable active identifier the snapshot is still accepted, and "default" takes
        // its place; the next row shows the same for an invalid one.
        QTest::newRow("no active id") << TestSupport::json(R"({"accountID":"u1","threads":[]})") << true << "default"
                                      << 0;
        QTest::newRow("invalid active id")
            << TestSupport::json(R"({"accountID":"u1","activeThreadId":"a b"})") << true << "default" << 0;
        // The account has to be a string. Null or a number rejects the whole snapshot, however
        // good its threads are.
        QTest::newRow("account is null") << TestSupport::json(R"({"accountID":null,"threads":[{"id":"t1"}]})") << false
                                         << "" << 0;
        QTest::newRow("account is a number") << TestSupport::json(R"({"accountID":7})") << false << "" << 0;
        // A threads value of the wrong type reads as an empty list and does not reject the
        // snapshot.
        QTest::newRow("threads not a list")
            << TestSupport::json(R"({"accountID":"u1","threads":{"id":"t1"}})") << true << "default" << 0;
    }

    void snapshot()
    {
        QFETCH(QJsonValue, body);
        QFETCH(bool, accepted);
        const auto parsed = conversationSnapshot(body.toObject());
        QCOMPARE(parsed.has_value(), accepted);
        if (!accepted)
            return;
        QTEST(parsed->activeThreadID, "active");
        QTEST(int(parsed->threads.size()), "threadCount");
    }

    void nativeReply_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // Zero and -1 must stay apart: zero is a successful reply that empties the list, -1 a
        // reply that must not touch it.
        QTest::addColumn<int>("threads"); // -1: a failure
        // The second entry has a space in its identifier and is dropped without failing the reply,
        // which leaves one thread.
        QTest::newRow("ok") << 200 << QByteArray(R"({"ok":true,"threads":[{"id":"t1"},{"id":"x y"}]})") << 1;
        QTest::newRow("ok without threads empties") << 200 << QByteArray(R"({"ok":true})") << 0;
        QTest::newRow("201 is no success") << 201 << QByteArray(R"({"ok":true,"threads":[{"id":"t1"}]})") << -1;
        QTest::newRow("ok false") << 200 << QByteArray(R"({"ok":false,"threads":[]})") << -1;
        // Success needs the JSON boolean true; the text "true" is not converted.
        QTest::newRow("ok as text") << 200 << QByteArray(R"({"ok":"true"})") << -1;
        QTest::newRow("ok missing") << 200 << QByteArray(R"({"threads":[]})") << -1;
        QTest::newRow("array body") << 200 << QByteArray("[]") << -1;
        QTest::newRow("unparsable") << 200 << QByteArray("<html>") << -1;
    }

    void nativeReply()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, threads);
        const auto read = nativeHistoryThreads(status, body);
        // A present result may hold an empty list, so success is judged by the optional and not by
        // the number of threads.
        QCOMPARE(read.has_value(), threads >= 0);
        if (read)
            QCOMPARE(int(read->size()), threads);
    }

    void hookScriptsQuoteTheIdentifier()
    {
        // Compares the whole text, as the page receives it. The check around the call makes the
        // script do nothing on a page that has not defined the hook, and the identifier goes in as
        // a quoted string.
        QCOMPARE(openThreadScript(QStringLiteral("t1")),
                 QStringLiteral("(function() {\n  if (window.torvaneDesktopOpenThread) {\n"
                                "    window.torvaneDesktopOpenThread(\"t1\");\n  }\n})();"));
        QCOMPARE(newThreadScript(),
                 QStringLiteral("(function() {\n  if (window.torvaneDesktopNewThread) {\n"
                                "    window.torvaneDesktopNewThread();\n  }\n})();"));
        // The reporting form must carry the plain script unchanged within it. Code that searches
        // the page's scripts for the plain text, as the history test does for opening a thread,
        // relies on such embedding.
        QVERIFY(reportingHookScript(QStringLiteral("torvaneDesktopNewThread"), newThreadScript())
                    .contains(newThreadScript()));
    }
};

// Runs without a GUI application, which is enough because the rules work on plain values.
QTEST_GUILESS_MAIN(TestConversationRules)
#include "tst_conversationrules.moc"
