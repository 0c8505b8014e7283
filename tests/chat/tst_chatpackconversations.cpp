#include "chatpackworkspacetest.h"
#include "packs/packworkspacedriver.h"

// The pack scope of messages, restricted packs, unconfirmed conversations, and sign-out.
class TestChatPackConversations : public ChatPackWorkspaceTest
{
    Q_OBJECT

private Q_SLOTS:
    void aMessageCarriesThePackScopeAndIsKeptForTheAccount()
    {
        const QString packID = QStringLiteral("business-commerce");
        openFromPacksBrowser(packID, QStringLiteral("commerce-orders"));
        const QJsonObject scope = selection(packID, 1, QStringLiteral("commerce-orders"), {});
        QVERIFY(settledOn(scope));
        const QString thread = activeThread();

        f.send(QStringLiteral("Which orders are late?"));
        QTRY_VERIFY_WITH_TIMEOUT(
            f.text(QStringLiteral("messageList")).contains(QStringLiteral("Nothing was sent anywhere else."))
                && !f.isBusy(),
            20000);
        QVERIFY(f.text(QStringLiteral("messageList")).contains(QStringLiteral("Kept to the business-commerce pack.")));
        const QJsonObject sent = lastBody(QStringLiteral("/api/agent/message"));
        QCOMPARE(sent.value("threadId").toString(), thread);
        QCOMPARE(sent.value("workspaceContext").toObject(),
                 (QJsonObject{{"packId", packID}, {"packVersion", "1"}, {"helperId", "commerce-orders"}}));
        QVERIFY(!sent.contains(QStringLiteral("packAccessContext")));

        // Kept under the account's key for the pack and thread, with its selection.
        const QJsonObject kept
            = QJsonDocument::fromJson(
                  stored(QStringLiteral("torvane.pack.conversation.user-1.business-commerce.") + thread).toUtf8())
                  .object();
        QCOMPARE(kept.value("packSelection").toObject(), scope);
        QVERIFY(kept.value("savedAt").toDouble() > 0);
        const QJsonArray messages = kept.value("messages").toArray();
        QVERIFY(messages.size() >= 2);
        QCOMPARE(messages.first().toObject().value("content").toString(), QStringLiteral("Which orders are late?"));
        QVERIFY(messages.last().toObject().value("content").toString().contains(
            QStringLiteral("Kept to the business-commerce pack.")));

        // Coming back to the pack continues that conversation.
        const int created = count("POST", QStringLiteral("/api/agent/new"));
        openFromPacksBrowser(packID, QStringLiteral("commerce-orders"));
        QTRY_VERIFY_WITH_TIMEOUT(
            f.text(QStringLiteral("messageList")).contains(QStringLiteral("Which orders are late?")), 20000);
        QVERIFY(settledOn(scope));
        QCOMPARE(activeThread(), thread);
        QCOMPARE(count("POST", QStringLiteral("/api/agent/new")), created);
    }

    void aRestrictedPackKeepsConnectedAppsOutAndDropsARefusedMessage()
    {
        // The client never opens a restricted pack; the page still honours a payload that has one.
        const QString packID = QStringLiteral("business-healthcare");
        const auto pack = f.model->pack(packID);
        QVERIFY(pack && pack->accessPolicy);
        QTRY_VERIFY_WITH_TIMEOUT(!f.isBusy(), 10000);
        QCOMPARE(handOver(packID), QStringLiteral("configured"));
        QVERIFY(settledOn(selection(packID, int(pack->version), {}, {})));
        const int connectorRequests = count("GET", QStringLiteral("/api/connectors"));
        QCOMPARE(f.evaluate(QStringLiteral("String(document.getElementById('connectorStrip').hidden)")),
                 QStringLiteral("true"));

        f.service.script("POST", QStringLiteral("/api/agent/message"),
                         Standin::ScriptedReply::json(403, R"({"ok":false,"error":"Attestation required."})"), 1);
        f.send(QStringLiteral("Draft an intake template"));
        QTRY_VERIFY_WITH_TIMEOUT(f.text(QStringLiteral("messageList")).contains(QStringLiteral("Attestation required."))
                                     && !f.isBusy(),
                                 20000);
        QVERIFY(!f.text(QStringLiteral("messageList")).contains(QStringLiteral("Draft an intake template")));
        QCOMPARE(editor(), QStringLiteral("Draft an intake template"));
        const QJsonObject sent = lastBody(QStringLiteral("/api/agent/message"));
        QCOMPARE(sent.value("packAccessContext").toObject(),
                 (QJsonObject{{"policyId", pack->accessPolicy->id},
                              {"dataMode", pack->accessPolicy->requiredDataMode},
                              {"attestationId", pack->accessPolicy->requiredAttestationID}}));
        QCOMPARE(count("GET", QStringLiteral("/api/connectors")), connectorRequests);
    }

    void aConversationTheServiceDoesNotConfirmStopsSending_data()
    {
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("shown");
        QTest::newRow("refused with the service's words")
            << QByteArray("400") << QByteArray(R"({"ok":false,"error":"Team limit reached."})")
            << "Team limit reached.";
        QTest::newRow("refused without words")
            << QByteArray("500") << QByteArray(R"({"ok":false})") << "Could not create your team conversation";
        QTest::newRow("created without the selection")
            << QByteArray("200")
            << QByteArray(R"({"ok":true,"activeThreadId":"thread-x","state":{"activeThreadId":"thread-x"}})")
            << "The team conversation was not confirmed. Please try again.";
    }

    void aConversationTheServiceDoesNotConfirmStopsSending()
    {
        QFETCH(QByteArray, status);
        QFETCH(QByteArray, reply);
        QFETCH(QString, shown);
        f.service.script("POST", QStringLiteral("/api/agent/new"), Standin::ScriptedReply::json(status.toInt(), reply));
        const int sends = count("POST", QStringLiteral("/api/agent/message"));
        openFromPacksBrowser(QStringLiteral("business-commerce"));
        QTRY_COMPARE_WITH_TIMEOUT(f.text(QStringLiteral("statusText")), shown, 20000);
        QCOMPARE(activeThread(), QStringLiteral("default"));
        // A failed opening is tried again when the client hands the pack over again.
        const int asked = count("POST", QStringLiteral("/api/agent/new"));
        landHeldHandOvers();
        QTRY_VERIFY_WITH_TIMEOUT(count("POST", QStringLiteral("/api/agent/new")) > asked, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(f.text(QStringLiteral("statusText")), shown, 20000);

        f.send(QStringLiteral("Audit my catalog"));
        QTRY_COMPARE_WITH_TIMEOUT(f.text(QStringLiteral("statusText")),
                                  QStringLiteral("Could not prepare a fresh Agent Pack chat."), 20000);
        QVERIFY(!f.isBusy());
        QCOMPARE(count("POST", QStringLiteral("/api/agent/message")), sends);
        QCOMPARE(editor(), QStringLiteral("Audit my catalog"));
    }

    // Last: it ends the session.
    void signingOutRemovesTheKeptConversations()
    {
        f.model->packWorkspaceDriver()->setPurgeStarter(StoredPackCachePurger::starter(f.profile.get()));
        openFromPacksBrowser(QStringLiteral("business-commerce"));
        QVERIFY(settledOn(selection(QStringLiteral("business-commerce"), 1, {}, {})));
        const QString keys = QStringLiteral(
            "Object.keys(localStorage).filter(function(k) { return k.indexOf('torvane.pack.') === 0; }).length");
        QCOMPARE(f.evaluate(keys), QStringLiteral("2"));
        f.model->signOutWorkspace();
        QTRY_VERIFY_WITH_TIMEOUT(f.model->workspaceSessionState().kind() == WorkspaceSessionState::SignedOut, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!f.model->packWorkspaceDriver()->isPurgeArmed(), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(f.evaluate(keys), QStringLiteral("0"), 10000);
    }
};

KOV_TEST_MAIN(TestChatPackConversations)
#include "tst_chatpackconversations.moc"
