/*
 * Pins down the JSON that a huddle configuration is sent as and the JSON that a huddle snapshot is
 * read from. The configuration tests start from the default roster, change single rows and compare
 * the encoded bytes. The snapshot tests build one complete text from small helpers, then damage
 * one part per row to show which changes decoding tolerates and which make it fail. Further tests
 * cover how provider and mode words map to their enum values.
 */
#include "foundation/huddlemodels.h"
#include "support/testmain.h"

#include <QJsonDocument>

namespace {

const char turnJSON[] = R"({"id":"t1","kind":"agent","agentId":"seo","speaker":"SEO Agent","provider":"anthropic",)"
                        R"("model":"Fable 5","voice":"shimmer","text":"Hello","available":true,"createdAt":"now"})";

// The extra text goes in front of the "turns" key as it stands, so it must bring its own trailing
// comma, as in "counter":3, below.
QByteArray snapshotWith(const QByteArray &turn, const QByteArray &extra = {})
{
    return R"({"enabled":true,"mode":"relevant","status":"speaking","activeAgentId":"seo","microphoneMuted":false,)"
        + extra + R"("turns":[)" + turn + "]}";
}

// Cuts one key and its value out by exact text match. The first replace handles a pair with
// another after it; the second handles the last pair, such as "createdAt":"now", where the comma
// before it has to go to keep the JSON valid. Text that does not match is returned unchanged.
QByteArray without(const QByteArray &json, const QByteArray &keyAndValue)
{
    QByteArray copy = json;
    copy.replace(keyAndValue + ",", "");
    copy.replace("," + keyAndValue, "");
    return copy;
}

} // namespace

class TestHuddleModels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void configurationSendsOnlyIncludedParticipantsWithFiveKeys()
    {
        HuddleConfiguration configuration{HuddleSelectionMode::All, HuddleParticipant::defaultRoster()};
        // Starting at 1 leaves just the first participant, main, included.
        for (qsizetype i = 1; i < configuration.participants.size(); ++i)
            configuration.participants[i].isIncluded = false;
        // Comparing bytes fixes the key order and the compact form as well as the values. The
        // isIncluded flag decides whether a row is sent but is not itself written.
        QCOMPARE(configuration.toJson(),
                 QByteArray(R"({"mode":"all","participants":[{"id":"main","name":"Main Agent","role":)"
                            R"("Facilitates, resolves conflicts, and names the next step.","voice":"Marin",)"
                            R"("modelMode":"openai"}]})"));
        for (HuddleParticipant &participant : configuration.participants)
            participant.isIncluded = false;
        configuration.mode = HuddleSelectionMode::Relevant;
        // With nobody included the list is still written, as an empty array, and the key is not
        // dropped.
        QCOMPARE(configuration.toJson(), QByteArray(R"({"mode":"relevant","participants":[]})"));
    }

    void configurationsDifferingOnlyInExcludedRowsAreUnequalButEncodeAlike()
    {
        HuddleConfiguration a{HuddleSelectionMode::Relevant, HuddleParticipant::defaultRoster()};
        a.participants[2].isIncluded = false;
        HuddleConfiguration b = a;
        // Row 2 was excluded before the copy, so this change makes the configurations unequal
        // without reaching the JSON.
        b.participants[2].modelMode = QStringLiteral("openai");
        QVERIFY(!(a == b));
        QCOMPARE(a.toJson(), b.toJson());
    }

    void providerReadsAndWrites_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("read");
        QTest::addColumn<int>("written");
        QTest::addColumn<QString>("storedAfter");
        QTest::newRow("anthropic") << "anthropic" << int(TorvaneModelProvider::Anthropic)
                                   << int(TorvaneModelProvider::Anthropic) << "anthropic";
        // Matching is case-sensitive, and writing back what was read replaces the odd spelling:
        // "Anthropic" reads as OpenAI and is then stored as "openai".
        QTest::newRow("capital A reads OpenAI")
            << "Anthropic" << int(TorvaneModelProvider::OpenAI) << int(TorvaneModelProvider::OpenAI) << "openai";
        // Cursor has no stored word of its own here, so setting it and reading again would give
        // OpenAI.
        QTest::newRow("cursor stores openai")
            << "anthropic" << int(TorvaneModelProvider::Anthropic) << int(TorvaneModelProvider::Cursor) << "openai";
        QTest::newRow("automatic stores openai")
            << "" << int(TorvaneModelProvider::OpenAI) << int(TorvaneModelProvider::Automatic) << "openai";
    }

    void providerReadsAndWrites()
    {
        QFETCH(QString, stored);
        QFETCH(int, read);
        QFETCH(int, written);
        QFETCH(QString, storedAfter);
        HuddleParticipant participant = HuddleParticipant::defaultRoster().first();
        participant.modelMode = stored;
        QCOMPARE(int(participant.provider().value()), read);
        // The table carries enum values as plain ints, so they are cast back before the call.
        participant.setProvider(TorvaneModelProvider::Value(written));
        QCOMPARE(participant.modelMode, storedAfter);
    }

    void snapshotDecoding_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("decodes");
        QTest::addColumn<QString>("voice"); // "-" for none
        const QByteArray turn(turnJSON);
        QTest::newRow("complete") << snapshotWith(turn) << true << "shimmer";
        // A missing voice and a null voice both decode to no value; the number voice row further
        // down shows that a wrong type still fails.
        QTest::newRow("turn without voice") << snapshotWith(without(turn, R"("voice":"shimmer")")) << true << "-";
        QTest::newRow("turn with null voice")
            << snapshotWith(QByteArray(turn).replace(R"("shimmer")", "null")) << true << "-";
        QTest::newRow("extra key") << snapshotWith(turn, R"("counter":3,)") << true << "shimmer";
        // Decoding accepts a mode word that HuddleSelectionMode::fromRaw rejects, so a new word
        // does not cost the whole snapshot.
        QTest::newRow("unknown mode word")
            << QByteArray(snapshotWith(turn)).replace(R"("relevant")", R"("panel")") << true << "shimmer";
        QTest::newRow("no microphoneMuted") << without(snapshotWith(turn), R"("microphoneMuted":false)") << false << "";
        QTest::newRow("turn without createdAt") << snapshotWith(without(turn, R"("createdAt":"now")")) << false << "";
        QTest::newRow("bool where a string belongs")
            << snapshotWith(QByteArray(turn).replace(R"("speaker":"SEO Agent")", R"("speaker":true)")) << false << "";
        QTest::newRow("string where a bool belongs")
            << snapshotWith(QByteArray(turn).replace(R"("available":true)", R"("available":"yes")")) << false << "";
        QTest::newRow("number voice") << snapshotWith(QByteArray(turn).replace(R"("shimmer")", "7")) << false << "";
        // Written out in full because snapshotWith always adds a "turns" key. A missing list is an
        // error and is not read as an empty one.
        QTest::newRow("no turns") << QByteArray(R"({"enabled":true,"mode":"relevant","status":"idle",)"
                                                R"("activeAgentId":"","microphoneMuted":false})")
                                  << false << "";
        QTest::newRow("not an object") << QByteArray("[]") << false << "";
        QTest::newRow("not JSON") << QByteArray("{\"enabled\":") << false << "";
    }

    void snapshotDecoding()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, decodes);
        QFETCH(QString, voice);
        const auto snapshot = HuddleSnapshot::fromJson(json);
        QCOMPARE(snapshot.ok(), decodes);
        // A failed decode has no snapshot to look into, so the checks below must not run.
        if (!decodes)
            return;
        QCOMPARE(snapshot->turns.size(), 1);
        QCOMPARE(snapshot->turns.first().voice,
                 voice == QLatin1String("-") ? std::nullopt : std::optional<QString>(voice));
        QCOMPARE(snapshot->turns.first().agentId, QStringLiteral("seo"));
    }

    void modeRawValuesAreExact()
    {
        // The expected value is wrapped in an optional so that both sides of the comparison have
        // the same type.
        QCOMPARE(HuddleSelectionMode::fromRaw(QStringLiteral("all")), std::optional(HuddleSelectionMode::All));
        QCOMPARE(HuddleSelectionMode::fromRaw(QStringLiteral("panel")), std::nullopt);
        QCOMPARE(HuddleSelectionMode::fromRaw(QStringLiteral("All")), std::nullopt);
    }
};

KOV_TEST_MAIN(TestHuddleModels)
#include "tst_huddlemodels.moc"
