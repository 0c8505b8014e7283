/*
 * Checks the rules as plain functions from input to output, with no network or keyring involved.
 * The tests roughly follow one message: the page request is parsed, the role line and workspace
 * policy are built, the history is cut down, the current message is added, the body and address
 * are formed, and the reply becomes an answer or an error. A slot ending in _data fills the table
 * for the slot of the same name, which QtTest then runs once per row. The last test covers the
 * settings key under which the saved-key hint is kept.
 */
#include "chat/openairules.h"
#include "support/testmain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace OpenAIRules;

// Lets a column hold an optional text, so a row can expect no policy at all as opposed to an empty
// one.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {
// pageRequest takes its id generator as an argument; this fixed one lets rows expect an exact id
// where a fresh one is made.
QString fixedID()
{
    return QStringLiteral("NEW-ID");
}
} // namespace

// The direct OpenAI path's rules: what a page request means, what goes to OpenAI, what
// comes back.
class TestOpenAIRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pageRequest_data()
    {
        QTest::addColumn<QJsonValue>("body");
        // The action is stored as int, so the enum needs no meta-type declaration and the cast is
        // repeated when comparing.
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("specialist");
        using A = PageRequest::Action;
        QTest::newRow("no action is a message")
            << TestSupport::json(R"({"id":"a","message":"  hi \n"})") << int(A::message) << "a"
            << "hi"
            << "";
        QTest::newRow("no id gets a fresh one")
            << TestSupport::json(R"({"action":"status"})") << int(A::status) << "NEW-ID"
            << ""
            << "";
        // A value of the wrong type counts as absent: the number 5 is not turned into "5" but
        // replaced by a fresh id.
        QTest::newRow("id not text") << TestSupport::json(R"({"id":5,"action":"openSettings"})") << int(A::openSettings)
                                     << "NEW-ID"
                                     << ""
                                     << "";
        QTest::newRow("action not text") << TestSupport::json(R"({"id":"a","action":3,"message":"x"})")
                                         << int(A::message) << "a"
                                         << "x"
                                         << "";
        // The chosen mode is trimmed, so " Ads " gives "Ads", and modelMode is ignored while
        // agentMode is text.
        QTest::newRow("agentMode wins") << TestSupport::json(R"({"id":"a","agentMode":" Ads ","modelMode":"SEO"})")
                                        << int(A::message) << "a"
                                        << ""
                                        << "Ads";
        QTest::newRow("modelMode when agentMode is not text")
            << TestSupport::json(R"({"id":"a","agentMode":1,"modelMode":"SEO"})") << int(A::message) << "a"
            << ""
            << "SEO";
        // Cancelling only makes sense for an id the page already knows. With "a" the action stays
        // cancel; without an id the next row falls back to a message under a fresh id, whereas
        // status above keeps its action without one.
        QTest::newRow("cancel needs the page's id")
            << TestSupport::json(R"({"id":"a","action":"cancel"})") << int(A::cancel) << "a"
            << ""
            << "";
        QTest::newRow("cancel without id is a message")
            << TestSupport::json(R"({"action":"cancel"})") << int(A::message) << "NEW-ID"
            << ""
            << "";
    }

    void pageRequest()
    {
        QFETCH(QJsonValue, body);
        // The namespace is spelled out because this slot has the same name and would hide the
        // function despite the using directive.
        const PageRequest request = OpenAIRules::pageRequest(body.toObject(), fixedID);
        QTEST(int(request.action), "action");
        QTEST(request.id, "id");
        QTEST(request.message, "message");
        QTEST(request.specialist, "specialist");
    }

    void roleLine_data()
    {
        QTest::addColumn<QString>("specialist");
        QTest::addColumn<QString>("line");
        // Shared by three rows: "Main operator", "Auto" and an empty name all mean the main
        // operator.
        const QString main = QStringLiteral("Act as Kov AI's main operator.");
        QTest::newRow("specialist") << "Ads"
                                    << "Act as Kov AI's Ads subagent.";
        QTest::newRow("main operator") << "Main operator" << main;
        QTest::newRow("Auto") << "Auto" << main;
        QTest::newRow("empty") << "" << main;
        // The match on "Auto" is case-sensitive, so "auto" is treated as a specialist's name.
        QTest::newRow("lower-case auto is a name") << "auto"
                                                   << "Act as Kov AI's auto subagent.";
    }

    void roleLine()
    {
        QFETCH(QString, specialist);
        QTEST(OpenAIRules::roleLine(specialist), "line");
    }

    void workspacePolicy_data()
    {
        QTest::addColumn<QJsonValue>("context");
        QTest::addColumn<std::optional<QString>>("policy");
        // Starts with the full stop that closes the helper list and ends just before the approval
        // detail, so a row without a detail ends on "Approval policy: ".
        const QString tail = QStringLiteral(".\nDo not answer or act on unrelated requests in this workspace. Route "
                                            "those requests to the general Kov AI "
                                            "Agent or the appropriate pack instead.\nApproval policy: ");
        // The scope instruction alone decides whether there is a policy; the other fields cannot
        // bring one about.
        QTest::newRow("no scope, everything else set") << TestSupport::json(
            R"({"workspaceName":"W","activeAgent":"A","approvalDetail":"D","helpers":[{"name":"H"}]})")
                                                       << std::optional<QString>();
        QTest::newRow("blank scope") << TestSupport::json(R"({"scopeInstruction":"  "})") << std::optional<QString>();
        QTest::newRow("not an object") << QJsonValue("scope") << std::optional<QString>();
        // With only a scope given, the workspace and agent names fall back to defaults, while the
        // helper list and the approval detail stay empty.
        QTest::newRow("defaults") << TestSupport::json(R"({"scopeInstruction":" Only ads. "})")
                                  << std::optional<QString>(
                                         QStringLiteral(
                                             "You are working inside Dedicated Workspace. Only ads.\nThe currently "
                                             "selected agent is Main operator. The only available specialist "
                                             "helpers are: ")
                                         + tail);
        // Scope, workspace name and approval detail are trimmed, but helper names are kept as they
        // are: " Copy" after "are: " gives two spaces. The empty name and the entry without a name
        // are dropped without leaving a stray comma.
        QTest::newRow("helpers untrimmed, blanks skipped")
            << TestSupport::json(
                   R"({"scopeInstruction":"S","workspaceName":" Ads ","activeAgent":"Lead","approvalDetail":" Ask ",
                                     "helpers":[{"name":" Copy"},{"name":""},{"id":"x"},{"name":"Media"}]})")
            << std::optional<QString>(
                   QStringLiteral("You are working inside Ads. S\nThe currently selected agent is Lead. "
                                  "The only available specialist helpers are:  Copy, Media")
                   + tail + QStringLiteral("Ask"));
    }

    void workspacePolicy()
    {
        QFETCH(QJsonValue, context);
        QTEST(localWorkspaceInstruction(context), "policy");
    }

    void historyKeepsTheLastTenUsableTurns()
    {
        QJsonArray entries;
        for (int i = 0; i < 15; ++i)
            entries.append(QJsonObject{{"role", "user"}, {"content", QStringLiteral("m%1").arg(i)}});
        // The last three of the fifteen entries are replaced, so the unusable roles fall inside
        // the ten that are considered.
        entries[12] = QJsonObject{{"role", "system"}, {"content", "s"}};
        entries[13]
            = QJsonObject{{"role", "Assistant"}, {"content", QStringLiteral("  ") + QString(5000, QLatin1Char('a'))}};
        entries[14] = QJsonObject{{"role", "tool"}, {"content", "t"}};
        const QList<Turn> turns = localConversationHistory(entries);
        // The window is cut before filtering. Entries 5 to 11 give seven user turns and entry 13
        // the eighth; filtering first would have left thirteen usable entries and a result of ten.
        QCOMPARE(turns.size(), 8); // entries 5..14 minus system and tool
        QCOMPARE(turns.first(), (Turn{"user", "m5"}));
        // The entry said "Assistant", so roles are matched without regard to case and passed on in
        // lower case.
        QCOMPARE(turns.last().role, QStringLiteral("assistant"));
        // The content had two spaces and 5000 letters; it is cut to 4000 characters.
        QCOMPARE(turns.last().content.size(), 4000);
        // One element that is not an object empties the whole history, including the valid turn
        // before it.
        QVERIFY(localConversationHistory(TestSupport::json(R"([{"role":"user","content":"a"}, "b"])")).isEmpty());
    }

    void currentMessageIsNotSentTwice()
    {
        const QList<Turn> asked{{"assistant", "a"}, {"user", "hello"}};
        // The history already ends with this user message, so it comes back unchanged. In the next
        // check the last turn is "hi", so "hello" is added and makes two.
        QCOMPARE(inputTurns(asked, QStringLiteral("hello")), asked);
        QCOMPARE(inputTurns({{"user", "hi"}}, QStringLiteral("hello")).size(), 2);
        QCOMPARE(inputTurns({}, QStringLiteral("hello")), (QList<Turn>{{"user", "hello"}}));
    }

    void requestBodyShape()
    {
        // The body is parsed back instead of compared as bytes, so key order and spacing do not
        // matter.
        const QJsonObject body
            = QJsonDocument::fromJson(requestBody(modelIdentifier(), QStringLiteral("I"), {{"user", "x"}})).object();
        QCOMPARE(body.value("model").toString(), QStringLiteral("gpt-5.6-sol"));
        QCOMPARE(body.value("reasoning").toObject().value("effort").toString(), QStringLiteral("high"));
        QCOMPARE(body.value("instructions").toString(), QStringLiteral("I"));
        QCOMPARE(body.value("input").toArray().at(0).toObject().value("content").toString(), QStringLiteral("x"));
        const QString text = instructions(QStringLiteral("Ads"), QStringLiteral("P"));
        // Only the two ends are pinned: the role line must come near the start and the policy
        // last, while the text between them may change.
        QVERIFY(text.startsWith(QStringLiteral(
            "You are Kov AI, a Codex-style AI teammate for Linux. Act as Kov AI's Ads subagent.\n\nBehave like")));
        QVERIFY(text.endsWith(QStringLiteral("run next.\n\n\nDedicated workspace policy:\nP")));
    }

    void endpoint_data()
    {
        QTest::addColumn<QString>("base");
        // Expected address for the base; the test turns a refusal into an empty string so that one
        // text column covers both outcomes.
        QTest::addColumn<QString>("endpoint"); // empty: refused
        QTest::newRow("default") << defaultAPIBase() << "https://api.openai.com/v1/responses";
        // The port is kept and the trailing slash does not become a double one before "v1".
        QTest::newRow("https with port and slash") << "https://proxy.example:8443/"
                                                   << "https://proxy.example:8443/v1/responses";
        // Plain http is accepted only in the three loopback rows, by IPv4 address, by name and by
        // bracketed IPv6 address; the same scheme to another host is refused.
        QTest::newRow("loopback http") << "http://127.0.0.1:9000"
                                       << "http://127.0.0.1:9000/v1/responses";
        QTest::newRow("localhost http") << "http://localhost:9000"
                                        << "http://localhost:9000/v1/responses";
        QTest::newRow("ipv6 loopback http") << "http://[::1]:9000"
                                            << "http://[::1]:9000/v1/responses";
        QTest::newRow("plain http elsewhere") << "http://api.openai.com"
                                              << "";
        QTest::newRow("http to a loopback-looking name") << "http://127.0.0.1.evil.example"
                                                         << "";
        QTest::newRow("user info") << "https://user:pw@api.openai.com"
                                   << "";
        // A base that brings its own path is refused, not merged with "/v1/responses".
        QTest::newRow("a path") << "https://api.openai.com/v2"
                                << "";
        QTest::newRow("a query") << "https://api.openai.com?x=1"
                                 << "";
        QTest::newRow("another scheme") << "ftp://api.openai.com"
                                        << "";
        QTest::newRow("garbage") << "not a url"
                                 << "";
    }

    void endpoint()
    {
        QFETCH(QString, base);
        QFETCH(QString, endpoint);
        const auto url = responsesEndpoint(base);
        // The empty expected string stands for no address, which keeps refused and accepted rows
        // in one comparison.
        QCOMPARE(url ? url->toString() : QString(), endpoint);
    }

    void replyOutcome_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("error");
        QTest::newRow("output_text trimmed") << 200 << QByteArray(R"({"output_text":"  Hi \n"})") << "Hi"
                                             << "";
        // A present output_text takes precedence even when blank; the "x" in output is not used as
        // a substitute.
        QTest::newRow("output_text of spaces is empty")
            << 200 << QByteArray(R"({"output_text":"   ","output":[{"type":"text","text":"x"}]})") << ""
            << "OpenAI returned an empty response.";
        // Parts from both messages are trimmed one by one, empty ones are dropped and the rest are
        // joined by a blank line. Trimming only the joined text would have left "A \n\nB".
        QTest::newRow("parts joined in document order")
            << 200
            << QByteArray(
                   R"({"output":[{"type":"message","content":[{"type":"output_text","text":" A "},{"type":"text","text":""}]},
                                         {"type":"message","content":[{"type":"output_text","text":"B"}]}]})")
            << "A\n\nB"
            << "";
        QTest::newRow("no text") << 200 << QByteArray(R"({"output":[]})") << ""
                                 << "OpenAI returned an empty response.";
        QTest::newRow("401 with message")
            << 401 << QByteArray(R"({"error":{"message":"Incorrect API key provided."}})") << ""
            << "Incorrect API key provided.";
        // Here error is a string and not an object with a message, so the text falls back to the
        // status code.
        QTest::newRow("500 without message") << 500 << QByteArray(R"({"error":"x"})") << ""
                                             << "OpenAI request failed with HTTP 500.";
        // PARSER is a marker, not the expected text: the exact wording includes parser detail, so
        // the test checks its opening words only.
        QTest::newRow("502 HTML is a parser error") << 502 << QByteArray("<html>Bad gateway</html>") << ""
                                                    << "PARSER";
    }

    void replyOutcome()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, answer);
        QFETCH(QString, error);
        const auto outcome = responseOutcome(status, body);
        // The outcome is a variant of answer or error. A row with an answer expects the text
        // alternative; std::get throws if the other one is held, which fails the test.
        if (!answer.isEmpty()) {
            QCOMPARE(std::get<QString>(outcome), answer);
            return;
        }
        const QString description = std::get<LocalOpenAIError>(outcome).description();
        if (error == QLatin1String("PARSER")) {
            QVERIFY2(description.startsWith(QStringLiteral("The OpenAI reply could not be read")),
                     qPrintable(description));
            // An unreadable body is reported as such even with a failing status, so the 502 must
            // not turn up as an HTTP message.
            QVERIFY(!description.contains(QStringLiteral("HTTP")));
        } else {
            QCOMPARE(description, error);
        }
    }

    void keyHintNeverHoldsTheRawAccount()
    {
        const auto key = keyHintSettingsKey(QStringLiteral(" user-1 "));
        QVERIFY(key);
        // Spaces around the id make no difference, so both spellings share one hint.
        QCOMPARE(*key, *keyHintSettingsKey(QStringLiteral("user-1")));
        QVERIFY(!key->contains(QStringLiteral("user-1")));
        QVERIFY(key->startsWith(QStringLiteral("Torvane.openAIKeyAvailable.api-key-")));
        // What follows the fixed prefix is 64 characters long, the length of a SHA-256 digest in
        // hex, whatever the length of the id.
        QCOMPARE(key->size(), qsizetype(QStringLiteral("Torvane.openAIKeyAvailable.api-key-").size() + 64));
        QVERIFY(!keyHintSettingsKey(QStringLiteral("  ")));
    }
};

// Runs under a plain QCoreApplication, which is enough because these tests use no windows and need
// no display.
QTEST_GUILESS_MAIN(TestOpenAIRules)
#include "tst_openairules.moc"
