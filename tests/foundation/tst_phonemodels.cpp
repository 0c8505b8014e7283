// The agent phone records: strict decoding of the reply envelope, the exact request bodies
// and the call's time label.

#include "foundation/phonemodels.h"
#include "support/testmain.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// A complete line record. It has connectedAt as text and lastSyncedAt as null, so one optional
// time is filled and the other is not. syncError is empty text, which still counts as present.
QJsonObject lineObject()
{
    return TestSupport::
        json(R"({"id":"line-1","provider":"twilio","label":"Agent line", "phoneNumber":"+14155550101","maskedPhoneNumber":"+1415•••0101","agentId":"main", "agentName":"Kov","voice":"marin","inboundEnabled":true,"outboundEnabled":false, "allowedInboundCallers":["+14155550102"],"status":"active", "webhookUrl":"https://app.kov.ai/api/voice/twilio/line-1","connectedAt":"2025-05-03T16:05:00Z", "lastSyncedAt":null,"syncError":""})")
            .toObject();
}

// A complete call record without updatedAt, so decoding it also covers an optional key that is
// missing rather than null. The tests that need a faulty call start from this one and spoil a
// single key.
QJsonObject callObject()
{
    return TestSupport::
        json(R"({"id":"call-1","lineId":"line-1","direction":"inbound", "remoteNumber":"+14155550199","maskedRemoteNumber":"+1415•••0199","status":"in-progress", "agentId":"main","agentName":"Kov","purpose":"","startedAt":"2025-05-03T16:00:00Z", "durationSeconds":42})")
            .toObject();
}

// A successful reply with its sections filled in. It leaves out "error", which the whole-reply
// test expects to read as no value. The same call appears both in the list and on its own, so a
// test can spoil one and leave the other good.
QJsonObject envelopeObject()
{
    return QJsonObject{
        {QStringLiteral("ok"), true},
        {QStringLiteral("configuration"),
         TestSupport::json(
             R"({"ready":true,"missing":[],"model":"gpt-realtime", "provider":"Twilio + OpenAI Realtime SIP"})")},
        {QStringLiteral("line"), lineObject()},
        {QStringLiteral("calls"), QJsonArray{callObject()}},
        {QStringLiteral("agents"), TestSupport::json(R"([{"id":"main","name":"Kov","voice":"marin","role":"Main."}])")},
        {QStringLiteral("call"), callObject()},
        {QStringLiteral("warning"), QStringLiteral("Twilio is slow today.")},
    };
}

// Turns an object into the UTF-8 text that decode() takes, so the tests go through JSON parsing as
// well as field checks.
QByteArray bytes(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// A copy of the envelope with one nested value changed; an undefined value removes the key.
QJsonObject withNested(const QString &outer, const QString &key, const QJsonValue &value)
{
    // The outer key must name an object. toObject() gives an empty object for other values, so
    // naming a list such as "calls" would replace the whole list with an object.
    QJsonObject envelope = envelopeObject();
    QJsonObject inner = envelope.value(outer).toObject();
    if (value.isUndefined())
        inner.remove(key);
    else
        inner.insert(key, value);
    // The inner object is a copy, so the change does not reach the envelope until it is put back.
    envelope.insert(outer, inner);
    return envelope;
}

} // namespace

// The decoding tests start from one good reply and change a single thing, so a rejection can be
// traced to that change. Request bodies are compared as bytes, and the time label gets its locale
// and zone as arguments, so the results do not hang on the settings of the machine.
class TestPhoneModels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Reads at least one field from each section, so a section dropped during decoding would show.
    // The sections are optional and are dereferenced directly, which relies on the envelope having
    // carried them all.
    void decodesAWholeReply()
    {
        const Json::Decoded<AgentPhoneEnvelope> decoded = AgentPhoneEnvelope::decode(bytes(envelopeObject()));
        // Stops the test with the decoder's own message before the record is used.
        QVERIFY2(decoded.ok(), qPrintable(decoded.error()));
        QVERIFY(decoded->ok);
        QCOMPARE(decoded->configuration->model, QStringLiteral("gpt-realtime"));
        QCOMPARE(decoded->line->allowedInboundCallers, QStringList{QStringLiteral("+14155550102")});
        QCOMPARE(decoded->line->connectedAt, std::optional<QString>(QStringLiteral("2025-05-03T16:05:00Z")));
        // The key is there with null, and reads as no value.
        QVERIFY(!decoded->line->lastSyncedAt);
        QCOMPARE(decoded->calls->size(), 1);
        QCOMPARE(decoded->calls->first().durationSeconds, std::optional<qint64>(42));
        // Here the key is missing altogether, and the result is the same as for null.
        QVERIFY(!decoded->calls->first().updatedAt);
        QCOMPARE(decoded->agents->first().role, QStringLiteral("Main."));
        QCOMPARE(decoded->call->id, QStringLiteral("call-1"));
        QCOMPARE(decoded->warning, std::optional<QString>(QStringLiteral("Twilio is slow today.")));
        QVERIFY(!decoded->error);
    }

    // Each row says whether the whole reply decodes. A fault inside a nested record is expected to
    // fail the complete reply, while unknown keys are ignored at any of the levels tried here.
    void decoding_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("decodes");

        // "ok" is required, and the next row shows that null does not stand in for it. With "ok"
        // alone a reply is complete, since the sections may all be absent.
        QJsonObject noOk = envelopeObject();
        noOk.remove(QStringLiteral("ok"));
        QTest::newRow("no ok") << bytes(noOk) << false;
        QTest::newRow("ok null") << bytes(QJsonObject{{QStringLiteral("ok"), QJsonValue::Null}}) << false;
        QTest::newRow("only ok") << QByteArray(R"({"ok":true})") << true;
        // A good line has empty text here, but the key may be neither missing nor null. Compare
        // connectedAt below, which may be left out.
        QTest::newRow("line without syncError")
            << bytes(withNested(QStringLiteral("line"), QStringLiteral("syncError"), QJsonValue::Undefined)) << false;
        QTest::newRow("line with syncError null")
            << bytes(withNested(QStringLiteral("line"), QStringLiteral("syncError"), QJsonValue::Null)) << false;
        QTest::newRow("line without connectedAt")
            << bytes(withNested(QStringLiteral("line"), QStringLiteral("connectedAt"), QJsonValue::Undefined)) << true;
        // A null section reads like an absent one, unlike a section that is present but malformed.
        QTest::newRow("line null") << QByteArray(R"({"ok":true,"line":null})") << true;
        // The number 5 stands where text is needed. It is not converted to "5".
        QTest::newRow("malformed call") << bytes(withNested(QStringLiteral("call"), QStringLiteral("remoteNumber"), 5))
                                        << false;
        QTest::newRow("call without id") << bytes(
            withNested(QStringLiteral("call"), QStringLiteral("id"), QJsonValue::Undefined))
                                         << false;
        // Seconds are a whole number. 1.5 is refused rather than rounded or cut to 1.
        QTest::newRow("durationSeconds 1.5")
            << bytes(withNested(QStringLiteral("call"), QStringLiteral("durationSeconds"), 1.5)) << false;
        // A list without entries has to be sent as []; leaving the key out is an error.
        QTest::newRow("missing a string list")
            << bytes(withNested(QStringLiteral("configuration"), QStringLiteral("missing"), QJsonValue::Undefined))
            << false;
        // The entries are checked too, so a list holding the number 1 does not pass as a list of
        // texts.
        QTest::newRow("a number in a string list")
            << bytes(withNested(QStringLiteral("line"), QStringLiteral("allowedInboundCallers"), QJsonArray{1}))
            << false;
        // The first call is good and the second lacks "purpose". The reply is refused as a whole;
        // the good call is not kept as a shorter list.
        QJsonObject badCalls = envelopeObject();
        QJsonObject badCall = callObject();
        badCall.remove(QStringLiteral("purpose"));
        badCalls.insert(QStringLiteral("calls"), QJsonArray{callObject(), badCall});
        QTest::newRow("one bad call in the list") << bytes(badCalls) << false;
        // An empty object is not taken for an empty list.
        QTest::newRow("calls not a list") << QByteArray(R"({"ok":true,"calls":{}})") << false;
        QJsonObject extra = envelopeObject();
        extra.insert(QStringLiteral("future"), QStringLiteral("x"));
        extra = QJsonDocument::fromJson(bytes(extra)).object();
        // The added key sits inside the line record; the next two rows put one in the envelope and
        // in an agent.
        QTest::newRow("extra keys everywhere")
            << bytes(withNested(QStringLiteral("line"), QStringLiteral("carrier"), QStringLiteral("x"))) << true;
        QTest::newRow("extra key in the envelope") << bytes(extra) << true;
        QTest::newRow("extra key in an agent")
            << QByteArray(R"({"ok":true,"agents":[{"id":"a","name":"A","voice":"v","role":"r","avatar":"x"}]})")
            << true;
        // An error text does not excuse a missing "ok".
        QTest::newRow("error without ok") << QByteArray(R"({"error":"Nope"})") << false;
        // The last rows are bodies that are not a JSON object at all: a gateway's page, no bytes,
        // and an array that is valid JSON of the wrong kind.
        QTest::newRow("html") << QByteArray("<html><body>Bad gateway</body></html>") << false;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("array") << QByteArray("[]") << false;
    }

    // Failure must also carry a message, so callers have something to show or log.
    void decoding()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, decodes);
        const Json::Decoded<AgentPhoneEnvelope> decoded = AgentPhoneEnvelope::decode(body);
        QCOMPARE(decoded.ok(), decodes);
        if (!decodes)
            QVERIFY(!decoded.error().isEmpty());
    }

    // The comparison is byte for byte, so key order counts. A QJsonObject would sort the keys and
    // put agentId before label. The caller list was left unset and must still be written as [],
    // and false must be written out, not omitted.
    void routingBodyIsExact()
    {
        AgentPhoneRoutingRequest request;
        request.label = QStringLiteral("Agent line");
        request.agentId = QStringLiteral("main");
        request.inboundEnabled = true;
        request.outboundEnabled = false;
        const QByteArray expected = "{\"label\":\"Agent line\",\"agentId\":\"main\",\"inboundEnabled\":true,"
                                    "\"outboundEnabled\":false,\"allowedInboundCallers\":[]}";
        QCOMPARE(request.toJson(), expected);
    }

    void linkAndOutboundBodiesKeepTheirOrder()
    {
        AgentPhoneLinkRequest link;
        link.accountSid = QStringLiteral("AC1");
        // The quote inside the token checks escaping: t"k has to appear in the body as t\"k.
        link.authToken = QStringLiteral("t\"k");
        link.phoneNumber = QStringLiteral("+1");
        link.label = QStringLiteral("L");
        link.agentId = QStringLiteral("main");
        link.allowedInboundCallers = {QStringLiteral("+2"), QStringLiteral("+3")};
        // inboundEnabled and outboundEnabled were not set above, so the two true values here pin
        // the defaults of a new link request.
        const QByteArray linkBody = "{\"accountSid\":\"AC1\",\"authToken\":\"t\\\"k\",\"phoneNumber\":\"+1\","
                                    "\"label\":\"L\",\"agentId\":\"main\",\"inboundEnabled\":true,"
                                    "\"outboundEnabled\":true,\"allowedInboundCallers\":[\"+2\",\"+3\"]}";
        QCOMPARE(link.toJson(), linkBody);
        AgentPhoneOutboundRequest outbound{QStringLiteral("+14155550101"), QStringLiteral("Confirm the booking")};
        const QByteArray outboundBody = "{\"to\":\"+14155550101\",\"purpose\":\"Confirm the booking\"}";
        QCOMPARE(outbound.toJson(), outboundBody);
        // Fields left unset are written as empty text; the keys do not disappear.
        const QByteArray emptyBody = "{\"to\":\"\",\"purpose\":\"\"}";
        QCOMPARE(AgentPhoneOutboundRequest().toJson(), emptyBody);
    }

    // An invalid QVariant means the call has no such time. "Recently" is the label expected
    // whenever no exact time can be shown.
    void timestampLabel_data()
    {
        QTest::addColumn<QVariant>("updatedAt");
        QTest::addColumn<QVariant>("startedAt");
        QTest::addColumn<QString>("label");
        const QVariant none;
        // Shown in New York (UTC-4 in May).
        QTest::newRow("Z") << QVariant(QStringLiteral("2025-05-03T16:05:00Z")) << QVariant(QStringLiteral("garbage"))
                           << QStringLiteral("May 3, 2025, 12:05 PM");
        // 18:05 at two hours ahead of UTC is 16:05 UTC, and four hours less gives 12:05 PM, the
        // same instant as the row above.
        QTest::newRow("+02:00") << QVariant(QStringLiteral("2025-05-03T18:05:00+02:00")) << none
                                << QStringLiteral("May 3, 2025, 12:05 PM");
        // 23:40 on May 2 plus 5:30 is 05:10 UTC on May 3, which is 1:10 AM in New York. The date
        // in the label is that of the viewer's zone, not the one written in the text.
        QTest::newRow("-05:30 across midnight")
            << QVariant(QStringLiteral("2025-05-02T23:40:00-05:30")) << none << QStringLiteral("May 3, 2025, 1:10 AM");
        QTest::newRow("started only") << none << QVariant(QStringLiteral("2025-05-03T16:05:00Z"))
                                      << QStringLiteral("May 3, 2025, 12:05 PM");
        // The update time is chosen because it is present, even though its fraction cannot be
        // read. The valid start time is not tried as a second choice, so the label is "Recently"
        // and not 12:05 PM.
        QTest::newRow("fractional update, valid start")
            << QVariant(QStringLiteral("2025-05-03T16:05:00.123Z")) << QVariant(QStringLiteral("2025-05-03T16:05:00Z"))
            << QStringLiteral("Recently");
        // This and the next three rows each break the time format in one place: seconds, zone,
        // month range and the T between date and time must all be right.
        QTest::newRow("missing seconds") << QVariant(QStringLiteral("2025-05-03T16:05Z")) << none
                                         << QStringLiteral("Recently");
        QTest::newRow("missing zone") << QVariant(QStringLiteral("2025-05-03T16:05:00")) << none
                                      << QStringLiteral("Recently");
        QTest::newRow("month 13") << QVariant(QStringLiteral("2025-13-03T16:05:00Z")) << none
                                  << QStringLiteral("Recently");
        QTest::newRow("space for T") << QVariant(QStringLiteral("2025-05-03 16:05:00Z")) << none
                                     << QStringLiteral("Recently");
        QTest::newRow("neither") << none << none << QStringLiteral("Recently");
    }

    void timestampLabel()
    {
        QFETCH(QVariant, updatedAt);
        QFETCH(QVariant, startedAt);
        QFETCH(QString, label);
        AgentPhoneCall call;
        // Fields are filled only for valid variants, so a missing time reaches the label as
        // missing and not as empty text.
        if (updatedAt.isValid())
            call.updatedAt = updatedAt.toString();
        if (startedAt.isValid())
            call.startedAt = startedAt.toString();
        // A fixed locale and a named zone decide the month name, the 12-hour clock and the summer
        // time offset, so the expected texts hold wherever the test runs.
        const QString shown
            = call.timestampLabel(QLocale(QLocale::English, QLocale::UnitedStates), QTimeZone("America/New_York"));
        // Newer ICU data writes a narrow no-break space before AM/PM.
        QString normalised = shown;
        // Replaced by a plain space so that one expected text fits both forms.
        normalised.replace(QChar(0x202F), QLatin1Char(' '));
        QCOMPARE(normalised, label);
    }
};

KOV_TEST_MAIN(TestPhoneModels)
#include "tst_phonemodels.moc"
