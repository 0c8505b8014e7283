// The pack records, the built-in catalog, the served manifest and the rules of the pack
// operations, without a model.

#include "foundation/agentpackmanifest.h"
#include "foundation/agentpackmodels.h"
#include "packs/packrules.h"
#include "support/testmain.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace {

// A served pack with every required key; tests change one thing at a time.
QJsonObject servedPack(const QString &id, const QString &audience = QStringLiteral("business"))
{
    // The odd values are bait for manifestConversion. The connectors repeat the id "gmail" and add
    // "Gmail" in another case, the helper names an unknown id "nothing", and there are five
    // approval lines although the derived text uses three. Changing any of them changes the
    // results expected there.
    QJsonObject pack = TestSupport::json(R"({
        "id": "x", "version": 4, "audience": "business", "industry": "real_estate", "title": "Served",
        "symbol": "star", "outcome": "", "summary": "A served pack.",
        "execution": {"durableRuns": true, "scheduling": false, "receipts": true},
        "businessProfileFields": [],
        "domainContext": {"terminology": [], "sourcePriority": [], "factsNeverToInfer": []},
        "connectors": [{"id": "gmail", "name": "Gmail"}, {"id": "gmail", "name": "Second Gmail"},
                       {"id": "Gmail", "name": "Capital"}],
        "boundaries": {"automatic": [], "approvalRequired": ["A.", "B.", "C.", "D.", "E."], "forbidden": [],
                       "escalation": []},
        "helpers": [{"id": "h1", "name": "Helper", "symbol": "person", "role": "Role", "useWhen": [],
                     "doNotUseWhen": [], "requiredInputs": [], "procedure": ["One", "Two"], "outputContract": [],
                     "qualityChecks": [], "successCriteria": [], "connectorIds": ["gmail", "nothing", "gmail", "Gmail"],
                     "approvalRequired": [], "forbidden": []}],
        "workflows": [{"id": "w1", "title": "Flow", "symbol": "bolt", "summary": "Does it.", "helperIds": ["h1"],
                       "intake": [], "steps": ["not carried"], "expectedOutputs": [], "completionCriteria": [],
                       "failureStates": [], "starterPrompt": "Start it."}]
    })")
                           .toObject();
    // Replaces the "x" and "business" of the text above, so the arguments decide both values in
    // every pack returned.
    pack.insert(QStringLiteral("id"), id);
    pack.insert(QStringLiteral("audience"), audience);
    return pack;
}

QByteArray document(const QJsonObject &envelope)
{
    return QJsonDocument(envelope).toJson(QJsonDocument::Compact);
}

QByteArray builtInDocument()
{
    QFile file(QString::fromLatin1(AgentPackCatalog::builtInResource));
    // Stops the whole run. With an empty document the refusal rows that cut or alter the good one
    // would no longer test what their names say.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("The built-in agent packs are not in the resources");
    return file.readAll();
}

// Carries neither "ok" nor "catalog". Tests that need them insert them, and manifestConversion
// relies on "ok" being absent.
QJsonObject envelope(const QJsonArray &packs)
{
    return QJsonObject{{QStringLiteral("schemaVersion"), 1},
                       {QStringLiteral("contentVersion"), QStringLiteral("v7")},
                       {QStringLiteral("packs"), packs}};
}

} // namespace

// Each test builds its own input from the helpers above or copies a pack out of the catalog, so
// the order of the tests doesn't matter. The catalog itself is only read, through const
// references. Slots ending in _data supply the rows for the slot of the same name.
class TestPackRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Walks the whole catalog once for the rules that hold for each pack, then spot-checks single
    // texts. Editing the resource therefore means editing the values here.
    void builtInCatalogHoldsTheSevenPacks()
    {
        const QList<AgentUseCasePack> &all = AgentPackCatalog::all();
        QStringList ids;
        for (const AgentUseCasePack &pack : all) {
            ids.append(pack.id);
            QCOMPARE(pack.helpers.size(), 3);
            QCOMPARE(pack.workflows.size(), 3);
            QCOMPARE(pack.audience, AgentPackAudience::Business);
            // Healthcare must be the one restricted pack, and the restriction goes together with
            // helpers that have no connectors, where the other packs' helpers have three.
            QCOMPARE(pack.isRestricted(), pack.id == QLatin1String("business-healthcare"));
            for (const AgentPackHelper &helper : pack.helpers) {
                QCOMPARE(helper.status, QStringLiteral("available"));
                QCOMPARE(helper.connectors.size(), pack.isRestricted() ? 0 : 3);
            }
        }
        // The order matters as well as the ids: other tests take first() as the commerce pack, and
        // the index 4 used below is business-saas.
        QCOMPARE(ids,
                 (QStringList{"business-commerce", "business-restaurants", "business-healthcare",
                              "business-real-estate", "business-saas", "business-agency", "business-local-services"}));
        // The lookup returns an optional that is dereferenced unchecked. The list check above
        // comes first because QCOMPARE leaves the function on a mismatch, so the id is known to be
        // in the catalog.
        const AgentUseCasePack healthcare = *AgentPackCatalog::pack(QStringLiteral("business-healthcare"));
        QCOMPARE(healthcare.version, 2);
        QCOMPARE(healthcare.accessPolicy->requiredAttestationID,
                 QStringLiteral("no-patient-identifiers-or-record-data"));
        QCOMPARE(healthcare.accessPolicy->prohibitedData.size(), 4);
        // Helpers and connectors are addressed by position, so reordering them in the resource
        // fails here even if no text changes.
        const AgentPackHelper care = all.first().helpers.at(2);
        QCOMPARE(care.name, QStringLiteral("Customer Care"));
        QCOMPARE(care.connectors.at(1).name, QStringLiteral("Messages"));
        QCOMPARE(care.connectors.at(1).tone, AccentTone(AccentTone::Mint));
        QCOMPARE(all.at(4).workflows.at(2).prompt,
                 QStringLiteral("Prepare SaaS release communication from current implementation, test, deployment, "
                                "live-behavior, and release evidence. Keep those states distinct and hold every public "
                                "claim or send for approval."));
    }

    // Each row breaks the shipped document in one place, or replaces it, and gives the start of
    // the expected reason. Working from the real resource keeps everything else valid, so the
    // refusal can only come from the change.
    void builtInDocumentRefusal_data()
    {
        QTest::addColumn<QByteArray>("document");
        // An empty value fits every reason, because each string starts with the empty one. The
        // rows "empty" and "cut short" use this and leave the wording open.
        QTest::addColumn<QString>("error"); // the start of the reason

        const QByteArray good = builtInDocument();
        const QJsonObject root = QJsonDocument::fromJson(good).object();
        // Qt's JSON values are copies, so a changed pack has to be put back into the array and the
        // array back into the root. Without either step the row would hold the unchanged, valid
        // document.
        const auto withFirstPack = [&root](const std::function<void(QJsonObject &)> &change) {
            QJsonObject copy = root;
            QJsonArray packs = copy.value(QStringLiteral("packs")).toArray();
            QJsonObject first = packs.first().toObject();
            change(first);
            packs.replace(0, first);
            copy.insert(QStringLiteral("packs"), packs);
            return document(copy);
        };
        // Goes one level deeper in the same way: the connector returns to its array and the array
        // to the pack, and withFirstPack does the rest.
        const auto withFirstConnector = [&withFirstPack](const std::function<void(QJsonObject &)> &change) {
            return withFirstPack([&change](QJsonObject &pack) {
                QJsonArray connectors = pack.value(QStringLiteral("connectors")).toArray();
                QJsonObject first = connectors.first().toObject();
                change(first);
                connectors.replace(0, first);
                pack.insert(QStringLiteral("connectors"), connectors);
            });
        };

        QTest::newRow("empty") << QByteArray() << QString();
        QTest::newRow("cut short") << good.left(good.size() / 2) << QString();
        QTest::newRow("an array") << QByteArray("[]") << QStringLiteral("expected a JSON object");
        QTest::newRow("no packs") << document(
            QJsonObject{{"schemaVersion", 1}, {"contentVersion", "v"}, {"packs", QJsonArray()}})
                                  << QStringLiteral("no packs");
        // A served pack is valid for AgentPackManifestEnvelope, but the built-in format also
        // demands the presentation texts. The first one missed is "subtitle".
        QTest::newRow("a served pack lacks the presentation")
            << document(envelope(QJsonArray{servedPack("a")}))
            << QStringLiteral("manifest: packs[0]: pack: missing key \"subtitle\"");
        // The key is present but holds an array, which is refused just like a missing key. The
        // expected reason stops after the key name, so the rest of the wording is free.
        QTest::newRow("approval detail of the wrong type")
            << withFirstPack([](QJsonObject &p) { p.insert(QStringLiteral("approvalDetail"), QJsonArray{"x"}); })
            << QStringLiteral("manifest: packs[0]: pack: key \"approvalDetail\"");
        // Built-in connectors must bring their own symbol. Served ones carry only an id and a
        // name, and their symbol is derived.
        QTest::newRow("chip without a symbol")
            << withFirstConnector([](QJsonObject &c) { c.remove(QStringLiteral("symbol")); })
            << QStringLiteral("manifest: packs[0]: pack: connectors[0]: connector: missing key \"symbol\"");
        QTest::newRow("chip of an unknown tone")
            << withFirstConnector([](QJsonObject &c) { c.insert(QStringLiteral("tone"), QStringLiteral("Blue")); })
            << QStringLiteral(
                   "manifest: packs[0]: pack: connectors[0]: connector: unknown value \"Blue\" for key \"tone\"");
        // The reason names the pack by its id and not by its index, unlike the decoding errors
        // above. A served document is treated differently: there a pack with an unknown audience
        // is skipped and the others are kept.
        QTest::newRow("unknown audience")
            << withFirstPack([](QJsonObject &p) { p.insert(QStringLiteral("audience"), QStringLiteral("team")); })
            << QStringLiteral("pack \"business-commerce\": unknown audience \"team\"");
        // Renames the first pack, commerce, to the id that the fifth pack already has, so the
        // document stays well formed and only the repeated id can be refused.
        QTest::newRow("an id twice") << withFirstPack([](QJsonObject &p) {
            p.insert(QStringLiteral("id"), QStringLiteral("business-saas"));
        }) << QStringLiteral("pack \"business-saas\" appears twice");
    }

    void builtInDocumentRefusal()
    {
        QFETCH(QByteArray, document);
        QFETCH(QString, error);
        const auto decoded = AgentPackCatalog::decodeBuiltIn(document);
        QVERIFY(!decoded.ok());
        QVERIFY2(!decoded.error().isEmpty(), "a refusal says why");
        QVERIFY2(decoded.error().startsWith(error), qPrintable(decoded.error()));
    }

    // Decodes the resource afresh and compares the result with the list that the rest of the
    // program gets from all(), so both ways of reading it must agree.
    void builtInDocumentDecodesStrictly()
    {
        const auto decoded = AgentPackCatalog::decodeBuiltIn(builtInDocument());
        QVERIFY2(decoded.ok(), qPrintable(decoded.error()));
        // This comparison is only as strong as the packs' equality operator, which
        // equalityCoversEveryField checks.
        QCOMPARE(*decoded, AgentPackCatalog::all());
        QStringList ids;
        for (const AgentUseCasePack &pack : *decoded)
            ids.append(pack.id);
        QCOMPARE(ids,
                 (QStringList{"business-commerce", "business-restaurants", "business-healthcare",
                              "business-real-estate", "business-saas", "business-agency", "business-local-services"}));
    }

    void servedDocumentIgnoresPresentationKeys()
    {
        // The served format has no presentation texts: a served document that sends them, even
        // of the wrong type, keeps the derived texts.
        QJsonObject pack = servedPack("a");
        // A number where the built-in format wants text, so the decoding below fails if the served
        // format starts to read this key.
        pack.insert(QStringLiteral("subtitle"), 5);
        pack.insert(QStringLiteral("approvalTitle"), QStringLiteral("Gate"));
        QJsonArray connectors = pack.value(QStringLiteral("connectors")).toArray();
        QJsonObject chip = connectors.first().toObject();
        chip.insert(QStringLiteral("symbol"), QStringLiteral("safari"));
        // The built-in decoder refuses an unknown tone; here it must have no effect at all.
        chip.insert(QStringLiteral("tone"), QStringLiteral("no such tone"));
        connectors.replace(0, chip);
        pack.insert(QStringLiteral("connectors"), connectors);
        const auto decoded = AgentPackManifestEnvelope::decode(document(envelope(QJsonArray{pack})));
        QVERIFY2(decoded.ok(), qPrintable(decoded.error()));
        const AgentUseCasePack display = *decoded->packs.first().makeDisplayPack();
        // Derived from the industry: "real_estate" becomes "Real Estate", then " operations" is
        // added. The 5 sent above leaves no trace.
        QCOMPARE(display.subtitle, QStringLiteral("Real Estate operations"));
        QCOMPARE(display.approvalTitle, QStringLiteral("Owner approval boundary"));
        // Symbol and tone follow from the connector id "gmail", not from the "safari" inserted
        // above.
        QCOMPARE(display.helpers.first().connectors.first().symbol, QStringLiteral("envelope.fill"));
        QCOMPARE(display.helpers.first().connectors.first().tone, AccentTone(AccentTone::Clay));
    }

    // Changes one field in each copy, one deep inside a helper and one on the pack itself, and
    // expects inequality both times. Other tests compare whole packs, so a field left out of the
    // comparison would weaken them too.
    void equalityCoversEveryField()
    {
        const AgentUseCasePack commerce = AgentPackCatalog::all().first();
        AgentUseCasePack checked = commerce;
        checked.helpers[0].qualityChecks.append(QStringLiteral("Prices match"));
        QVERIFY(checked != commerce);
        AgentUseCasePack restricted = commerce;
        // A policy with nothing filled in is enough: its presence alone makes the pack restricted
        // and different from commerce.
        restricted.accessPolicy = AgentPackAccessPolicy{};
        QVERIFY(restricted != commerce);
        QVERIFY(restricted.isRestricted());
        // Equal packs must hash alike, or a QSet could hold the same pack twice.
        QCOMPARE(qHash(AgentUseCasePack(commerce)), qHash(commerce));
        // Four entries go in and three remain, since the repeated commerce merges while the two
        // changed copies stay apart.
        QCOMPARE(QSet<AgentUseCasePack>({commerce, commerce, restricted, checked}).size(), 3);
    }

    void commerceScopeInstructionIsExact()
    {
        // The text is compared character by character. Steps are joined with " -> ". The commerce
        // pack lists no quality checks or completion criteria, yet their labels stay, each
        // followed by a space before the line break. There are also no terminology or escalation
        // lines between the outcome and the playbooks.
        const QString expected = QStringLiteral(
            "This conversation belongs to the dedicated Commerce Workspace. The outcome is: A launch-and-operations "
            "team for product catalogs, fulfillment, customer care, and quality review.\n"
            "\n"
            "Specialist playbooks:\n"
            "Catalog: Curate product data and prepare publish-ready listings Procedure: Collect product inputs -> "
            "Check variants -> Prepare listing. Quality checks: \n"
            "Orders: Track fulfillment and organize exceptions Procedure: Read order status -> Flag exceptions -> "
            "Draft next step. Quality checks: \n"
            "Customer Care: Draft clear customer replies using order context Procedure: Review history -> Draft "
            "response -> Queue approval. Quality checks: \n"
            "Supported workflows:\n"
            "Prepare a product launch: Coordinate listings, customer messaging, and a final review. Completion: \n"
            "Triage order exceptions: Sort delays, missing details, and customer follow-ups. Completion: \n"
            "Audit the catalog: Find incomplete listings and inconsistent product data. Completion: \n"
            "If a request is unrelated to this pack, explain that it belongs in the general Kov AI Agent or a "
            "different pack and do not perform it here. Keep this approval rule in force: Publishing, customer sends, "
            "refunds, price changes, and purchases always require owner approval.");
        QCOMPARE(AgentPackCatalog::all().first().workspaceScopeInstruction(), expected);
    }

    // Starts from an empty pack and fills only a few fields, so the expected text shows which
    // parts are fixed and which appear only with content.
    void scopeInstructionDomainLines()
    {
        AgentUseCasePack pack;
        pack.title = QStringLiteral("T");
        // A single space counts as an outcome: it is printed untrimmed, which gives the two spaces
        // after "is:", and the overview isn't used in its place.
        pack.outcome = QStringLiteral(" ");
        pack.overview = QStringLiteral("unused");
        pack.terminology = {QStringLiteral("A"), QStringLiteral("B")};
        pack.escalationRules = {QStringLiteral("C")};
        // Each filled list gets one line with its items joined by "; ", and lists left empty get
        // none. The headings for playbooks and workflows stay even with nothing under them, each
        // followed by a blank line.
        QCOMPARE(pack.workspaceScopeInstruction(),
                 QStringLiteral("This conversation belongs to the dedicated T Workspace. The outcome is:  \n"
                                "Industry terminology: A; B\nEscalation rules: C\nSpecialist playbooks:\n\n"
                                "Supported workflows:\n\nIf a request is unrelated to this pack, explain that it "
                                "belongs in the general Kov AI Agent or a different pack and do not perform it here. "
                                "Keep this approval rule in force: "));
    }

    // Two legacy ids lead to current packs. Every other id must match exactly, without trimming or
    // case folding. An empty "found" means that no pack is returned.
    void lookups_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("found");
        QTest::newRow("legacy services") << "business-services"
                                         << "business-local-services";
        QTest::newRow("legacy software") << "business-software"
                                         << "business-saas";
        QTest::newRow("current id") << "business-local-services"
                                    << "business-local-services";
        // The lookup itself doesn't fall back. It is visiblePack that turns this same id into the
        // commerce pack.
        QTest::newRow("default selection is no pack") << "business-ecommerce"
                                                      << "";
        QTest::newRow("other letter case") << "Business-Commerce"
                                           << "";
        QTest::newRow("surrounding space") << " business-commerce"
                                           << "";
    }

    void lookups()
    {
        QFETCH(QString, id);
        QFETCH(QString, found);
        const auto pack = AgentPackCatalog::pack(id);
        // A null QString equals an empty one, so the rows without a pack compare equal to "".
        QCOMPARE(pack ? pack->id : QString(), found);
    }

    // Unlike the plain lookup, the selection falls back to the first pack when the chosen id isn't
    // in the list, so a stale choice still shows something.
    void visiblePack()
    {
        const QList<AgentUseCasePack> &all = AgentPackCatalog::all();
        QCOMPARE(AgentPackSelection::visiblePack(AgentPackAudience::Business, "business-ecommerce", all)->id,
                 QStringLiteral("business-commerce"));
        QCOMPARE(AgentPackSelection::visiblePack(AgentPackAudience::Business, "business-software", all)->id,
                 QStringLiteral("business-saas"));
        // The id names an existing business pack, but the audience asked for has none. The result
        // is then empty, as it is for an empty list.
        QVERIFY(!AgentPackSelection::visiblePack(AgentPackAudience::Personal, "business-saas", all));
        QVERIFY(!AgentPackSelection::visiblePack(AgentPackAudience::Business, "x", {}));
        // A served pack named by a legacy id can never be chosen by it.
        AgentUseCasePack legacy = all.first();
        // The choice "business-services" is first translated to "business-local-services". Neither
        // pack in this list has that id, so the fallback returns the first one, although the other
        // carries the legacy id literally.
        legacy.id = QStringLiteral("business-services");
        AgentUseCasePack second = all.at(1);
        QCOMPARE(
            AgentPackSelection::visiblePack(AgentPackAudience::Business, "business-services", {second, legacy})->id,
            second.id);
        // Audience names are matched by exact case. That is why manifestAcceptance can use
        // "Business" as an unknown audience.
        QVERIFY(!AgentPackAudiences::fromRaw(QStringLiteral("Business")));
        QVERIFY(!AgentPackAudiences::fromRaw(QString()));
    }

    // The rows separate two outcomes: a pack with an unknown audience is dropped alone, while a
    // malformed pack or envelope costs the whole document.
    void manifestAcceptance_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("accepted"); // empty: not taken

        // "a" is valid, and "b" differs in the capital letter of its audience, so only "a" may
        // come through.
        const QJsonArray two{servedPack("a"), servedPack("b", QStringLiteral("Business"))};
        QTest::newRow("unknown audience skipped") << document(envelope(two)) << 200 << QStringList{"a"};
        QJsonObject withOk = envelope(two);
        withOk.insert(QStringLiteral("ok"), false);
        QTest::newRow("ok false") << document(withOk) << 200 << QStringList{};
        // insert replaces the false set above. An explicit null must act like a missing "ok", so
        // the same body is accepted again.
        withOk.insert(QStringLiteral("ok"), QJsonValue::Null);
        QTest::newRow("ok null counts as absent") << document(withOk) << 200 << QStringList{"a"};
        QJsonObject schema2 = envelope(two);
        schema2.insert(QStringLiteral("schemaVersion"), 2);
        QTest::newRow("another schema") << document(schema2) << 200 << QStringList{};
        QJsonObject fractional = envelope(two);
        // Cutting 1.5 down to a whole number would give the supported schema 1, so the fraction
        // itself has to cause the refusal.
        fractional.insert(QStringLiteral("schemaVersion"), 1.5);
        QTest::newRow("fractional schema number") << document(fractional) << 200 << QStringList{};
        // The body is the one accepted in the first row; the status alone turns it away.
        QTest::newRow("status 503") << document(envelope(two)) << 503 << QStringList{};
        QTest::newRow("no convertible pack")
            << document(envelope(QJsonArray{servedPack("b", QStringLiteral("team"))})) << 200 << QStringList{};
        // An empty "packs" list still counts as given, so the usable pack under "catalog" must not
        // be taken.
        QTest::newRow("empty packs never read catalog")
            << document(QJsonObject{{"schemaVersion", 1},
                                    {"contentVersion", "v"},
                                    {"packs", QJsonArray()},
                                    {"catalog", QJsonArray{servedPack("c")}}})
            << 200 << QStringList{};
        // Differs from the row above only in null instead of an empty list, and now "catalog" is
        // read in its place.
        QTest::newRow("null packs read catalog") << document(QJsonObject{{"schemaVersion", 1},
                                                                         {"contentVersion", "v"},
                                                                         {"packs", QJsonValue::Null},
                                                                         {"catalog", QJsonArray{servedPack("c")}}})
                                                 << 200 << QStringList{"c"};
        QTest::newRow("neither list") << document(QJsonObject{{"schemaVersion", 1}, {"contentVersion", "v"}}) << 200
                                      << QStringList{};
        QJsonObject unknownKeys = envelope(QJsonArray{servedPack("a")});
        unknownKeys.insert(QStringLiteral("extra"), QJsonObject{{"anything", 1}});
        QTest::newRow("unknown keys ignored") << document(unknownKeys) << 200 << QStringList{"a"};
        QJsonObject badHelper = servedPack("b");
        QJsonArray helpers = badHelper.value(QStringLiteral("helpers")).toArray();
        QJsonObject helper = helpers.first().toObject();
        // The number among the texts makes the procedure invalid. The helper, the helper list and
        // the pack are each written back, because Qt hands out copies.
        helper.insert(QStringLiteral("procedure"), QJsonArray{"ok", 3});
        helpers.replace(0, helper);
        badHelper.insert(QStringLiteral("helpers"), helpers);
        // Pack "a" is faultless and still isn't accepted: a decoding error anywhere refuses the
        // whole document.
        QTest::newRow("one bad helper fails the document")
            << document(envelope(QJsonArray{servedPack("a"), badHelper})) << 200 << QStringList{};
        QJsonObject stringVersion = servedPack("b");
        // The text "4" isn't converted to a number, and again the valid pack beside it is refused
        // too.
        stringVersion.insert(QStringLiteral("version"), QStringLiteral("4"));
        QTest::newRow("version as text fails")
            << document(envelope(QJsonArray{servedPack("a"), stringVersion})) << 200 << QStringList{};
        QJsonObject missingWorkflows = servedPack("b");
        missingWorkflows.remove(QStringLiteral("workflows"));
        QTest::newRow("missing key fails") << document(envelope(QJsonArray{missingWorkflows})) << 200 << QStringList{};
        QTest::newRow("not JSON") << QByteArray("<html>") << 200 << QStringList{};
    }

    void manifestAcceptance()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QStringList, accepted);
        // The first argument stays true for every row, so status and body decide. The ids are
        // gathered in order, which means the accepted packs must keep the order of the document.
        const auto result = PackRules::acceptedCatalog(true, status, body);
        QStringList ids;
        if (result) {
            for (const AgentUseCasePack &pack : result->packs)
                ids.append(pack.id);
        }
        QCOMPARE(ids, accepted);
        // With the first argument false, even a valid document with status 200 yields nothing.
        QVERIFY(!PackRules::acceptedCatalog(false, 200, document(envelope(QJsonArray{servedPack("a")}))));
    }

    // Follows one served pack from JSON to the pack that is displayed, and a second one for the
    // access policy. Most expected values come straight from servedPack.
    void manifestConversion()
    {
        QJsonObject restricted = servedPack("r");
        restricted.insert(QStringLiteral("accessPolicy"),
                          TestSupport::json(R"({"id": "p", "status": "open", "requiredDataMode": "m",
                              "requiredAttestationId": "att", "connectedApps": "on", "prohibitedData": [],
                              "unlockRequirements": ["u"]})"));
        const auto decoded
            = AgentPackManifestEnvelope::decode(document(envelope(QJsonArray{servedPack("a"), restricted})));
        QVERIFY2(decoded.ok(), qPrintable(decoded.error()));
        QCOMPARE(decoded->contentVersion, QStringLiteral("v7"));
        // An absent "ok" stays without a value and doesn't become false, because false makes
        // acceptedCatalog refuse the document.
        QCOMPARE(decoded->ok, std::nullopt);
        const AgentUseCasePack pack = *decoded->packs.first().makeDisplayPack();
        QCOMPARE(pack.subtitle, QStringLiteral("Real Estate operations"));
        QCOMPARE(pack.approvalTitle, QStringLiteral("Owner approval boundary"));
        // Of the five lines "A." to "E." the detail text joins the first three with spaces, while
        // the full list below keeps all five.
        QCOMPARE(pack.approvalDetail, QStringLiteral("A. B. C."));
        QCOMPARE(pack.approvalRequired.size(), 5);
        QCOMPARE(pack.version, 4);
        // Scheduling is the only flag that servedPack sets to false, so mixing it up with either
        // neighbour shows here.
        QVERIFY(pack.supportsDurableRuns && !pack.supportsScheduling && pack.supportsReceipts);
        QVERIFY(!pack.isRestricted());
        // Unknown connector ids are skipped, a repeated one repeats the chip, the first
        // object of an id names it, and ids are matched case-sensitively.
        const QList<AgentPackConnector> chips = pack.helpers.first().connectors;
        // The helper lists gmail, nothing, gmail, Gmail. "nothing" has no connector and drops out,
        // which leaves three chips: gmail twice, then Gmail.
        QCOMPARE(chips.size(), 3);
        QCOMPARE(chips.at(0), chips.at(1));
        // Two connectors share the id "gmail"; the name must come from the first, not from "Second
        // Gmail".
        QCOMPARE(chips.at(0).name, QStringLiteral("Gmail"));
        QCOMPARE(chips.at(0).symbol, QStringLiteral("envelope.fill"));
        QCOMPARE(chips.at(0).tone, AccentTone(AccentTone::Clay));
        // "Gmail" with a capital is a connector of the document but not an id with its own symbol,
        // so it gets the general symbol and the slate tone.
        QCOMPARE(chips.at(2).symbol, QStringLiteral("point.3.connected.trianglepath.dotted"));
        QCOMPARE(chips.at(2).tone, AccentTone(AccentTone::Slate));
        // Some names change on the way: a helper's "procedure" becomes its steps, a workflow's
        // "summary" its detail and "starterPrompt" its prompt.
        QCOMPARE(pack.helpers.first().steps, (QStringList{"One", "Two"}));
        QCOMPARE(pack.workflows.first().detail, QStringLiteral("Does it."));
        QCOMPARE(pack.workflows.first().prompt, QStringLiteral("Start it."));
        QCOMPARE(pack.workflows.first().helperIDs, QStringList{"h1"});
        const AgentUseCasePack restrictedPack = *decoded->packs.at(1).makeDisplayPack();
        QVERIFY(restrictedPack.isRestricted());
        QCOMPARE(restrictedPack.accessPolicy->requiredAttestationID, QStringLiteral("att"));
    }

    // Underscores and dashes both separate words, and empty pieces are dropped: "_-food__hall-"
    // leaves "food" and "hall", hence "Food Hall". Only the first letter of a word is raised and
    // the rest stays as it is, so "eCommerce" becomes "ECommerce".
    void industryDisplayNames_data()
    {
        QTest::addColumn<QString>("industry");
        QTest::addColumn<QString>("display");
        QTest::newRow("underscores") << "real_estate"
                                     << "Real Estate";
        QTest::newRow("dashes keep the rest") << "b2b-saas"
                                              << "B2b Saas";
        QTest::newRow("stray separators") << "_-food__hall-"
                                          << "Food Hall";
        QTest::newRow("inner capitals stay") << "eCommerce"
                                             << "ECommerce";
        QTest::newRow("empty") << ""
                               << "";
    }

    void industryDisplayNames()
    {
        QFETCH(QString, industry);
        QFETCH(QString, display);
        QCOMPARE(RemoteAgentPack::displayName(industry), display);
    }

    void workspacePayload()
    {
        // Looked up by a legacy id on purpose: the thread id below must be built from the current
        // id, "business-saas".
        const AgentUseCasePack saas = *AgentPackCatalog::pack(QStringLiteral("business-software"));
        const QJsonObject payload
            = PackRules::workspacePayload(saas, QStringLiteral("saas-support"), std::nullopt, QStringLiteral("Go."));
        QCOMPARE(payload.value("threadId").toString(), QStringLiteral("pack-business-saas"));
        QCOMPARE(payload.value("workspaceName").toString(), QStringLiteral("SaaS Growth & Support Workspace"));
        QCOMPARE(payload.value("version").toInteger(), 1);
        QCOMPARE(payload.value("selectedHelperId").toString(), QStringLiteral("saas-support"));
        QCOMPARE(payload.value("selectedWorkflowId").toString(), QString());
        // toString() also gives an empty string for a missing or null key, so the line above can't
        // tell them apart. This check requires the key to be there as text.
        QVERIFY(payload.value("selectedWorkflowId").isString());
        QCOMPARE(payload.value("starterPrompt").toString(), QStringLiteral("Go."));
        QCOMPARE(payload.value("scopeInstruction").toString(), saas.workspaceScopeInstruction());
        QCOMPARE(payload.value("helpers").toArray().at(1).toObject().value("steps").toArray().size(), 4);
        QCOMPARE(payload.value("workflows").toArray().at(0).toObject().value("prompt").toString(),
                 saas.workflows.first().prompt);
        // An unrestricted pack leaves the key out altogether; the healthcare pack below must carry
        // it.
        QVERIFY(!payload.contains("accessPolicy"));
        // With helper, workflow and prompt all absent the payload is still built, and the helper
        // selection is an empty text.
        const QJsonObject restricted = PackRules::workspacePayload(
            *AgentPackCatalog::pack(QStringLiteral("business-healthcare")), std::nullopt, std::nullopt, std::nullopt);
        QCOMPARE(restricted.value("accessPolicy").toObject().value("requiredAttestationId").toString(),
                 QStringLiteral("no-patient-identifiers-or-record-data"));
        QCOMPARE(restricted.value("selectedHelperId").toString(), QString());
    }

    // Covers the three prompt builders, which all end with the approval rule. Here the steps are
    // joined with commas, not with the arrows of workspaceScopeInstruction.
    void promptTexts()
    {
        const AgentUseCasePack commerce = AgentPackCatalog::all().first();
        const AgentPackHelper catalog = commerce.helpers.first();
        QCOMPARE(PackRules::helperStarterPrompt(commerce, catalog),
                 QStringLiteral("Use the Catalog helper in the Commerce Workspace. Your role is: Curate product data "
                                "and prepare publish-ready listings. Begin by asking for the minimum context you need, "
                                "then follow this sequence: Collect product inputs, Check variants, Prepare listing. "
                                "Keep this approval rule in force: ")
                     + commerce.approvalDetail);
        // Without steps the sentence isn't dropped: "follow this sequence: " is followed directly
        // by its full stop.
        AgentPackHelper stepless = catalog;
        stepless.steps.clear();
        QVERIFY(PackRules::helperPromptOutsideWorkspace(QStringLiteral("Old"), stepless, QStringLiteral("Rule."))
                    .endsWith(QStringLiteral("follow this sequence: . Keep this approval rule in force: Rule.")));
        // The workflow's own prompt is placed unchanged between the workspace sentence and the
        // approval rule.
        QCOMPARE(PackRules::workflowPrompt(commerce, commerce.workflows.first()),
                 QStringLiteral("Use the Commerce Workspace. ") + commerce.workflows.first().prompt
                     + QStringLiteral(" Keep this approval rule in force: ") + commerce.approvalDetail);
    }

    // The stored names are one text with a name on each line. Activation keeps the user's own
    // names, removes the helper names of the built-in packs and appends the helpers of the new
    // pack.
    void activationNames_data()
    {
        QTest::addColumn<QString>("packID");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");
        // "planner" repeats "Planner" in another case and goes, the blank line goes, " Scout " is
        // trimmed, and "Menu" goes as a helper of the restaurant pack. Planner and Scout remain,
        // followed by the three commerce helpers.
        QTest::newRow("commerce over a messy list") << "business-commerce"
                                                    << "Planner\nplanner\n\n Scout \nMenu"
                                                    << "Planner\nScout\nCatalog\nOrders\nCustomer Care";
        QTest::newRow("restaurants replaces commerce helpers") << "business-restaurants"
                                                               << "Planner\nScout\nCatalog\nOrders\nCustomer Care"
                                                               << "Planner\nScout\nReservations\nMenu\nGuest Care";
        // The pack's own helpers are removed and then appended again in the same order, so
        // activating it twice changes nothing.
        QTest::newRow("activating again is stable") << "business-restaurants"
                                                    << "Planner\nScout\nReservations\nMenu\nGuest Care"
                                                    << "Planner\nScout\nReservations\nMenu\nGuest Care";
        // Untrimmed: a padded built-in name is the user's own name and stays, once.
        QTest::newRow("padded built-in name") << "business-commerce"
                                              << " catalog "
                                              << "catalog\nOrders\nCustomer Care";
    }

    void activationNames()
    {
        QFETCH(QString, packID);
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        const AgentUseCasePack pack = *AgentPackCatalog::pack(packID);
        // In the padded row " catalog " doesn't equal the built-in "Catalog" while untrimmed, so
        // it is kept and then trimmed. The pack's "Catalog" is now a repeat apart from case and
        // isn't added, which leaves catalog, Orders, Customer Care.
        QCOMPARE(PackRules::customSubagentTitlesAfterActivating(pack, stored), expected);
        // The 3 is fixed in the expected text, which holds because each built-in pack has three
        // helpers.
        QCOMPARE(PackRules::activationMessage(pack),
                 pack.title + QStringLiteral(" Workspace is ready with 3 focused helpers."));
    }

    void skillsSearch_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("ids");
        // All ids in library order. Filtering must keep that order, as the found ids are compared
        // as a list.
        const QStringList all{"launch-review", "content-audit", "support-triage",
                              "storefront-qa", "catalog-seo",   "workflow-router"};
        // The query is trimmed before use, and what remains of three spaces is empty and matches
        // everything.
        QTest::newRow("spaces only") << "   " << all;
        // Both the padding and the capitals are ignored. "content-audit" is found although its id
        // lacks "seo", so more than the id is searched.
        QTest::newRow("padded seo") << " SEO " << QStringList{"content-audit", "catalog-seo"};
        QTest::newRow("tools") << "gmail" << QStringList{"launch-review", "support-triage"};
        // Operations is the team of the Launch Review skill, as its prompt below shows, yet the
        // word finds nothing.
        QTest::newRow("teams are not searched") << "operations" << QStringList{};
        // The query is looked for as one phrase, and it occurs in the skill's objective, "Check a
        // launch surface".
        QTest::newRow("no word splitting") << "launch surface" << QStringList{"launch-review"};
        QTest::newRow("nothing") << "zebra" << QStringList{};
    }

    void skillsSearch()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, ids);
        QStringList found;
        for (const TorvaneSkill &skill : SkillsLibrary::visible(SkillsLibrary::builtIn(), query))
            found.append(skill.id);
        QCOMPARE(found, ids);
        // Checks only the opening of the prompt, which puts the skill's name, team and objective
        // together in that order.
        QVERIFY(SkillsLibrary::builtIn().first().agentPrompt().startsWith(
            QStringLiteral("Use the Launch Review skill from the Operations team. Objective: Check a launch surface")));
    }
};

// The test class is declared in a .cpp file, so the moc output included below is needed for its
// Q_OBJECT code to be built.
KOV_TEST_MAIN(TestPackRules)
#include "tst_packrules.moc"
