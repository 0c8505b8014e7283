#include "chatpagefixture.h"

#include "packs/packrules.h"
#include "packs/storedpackcachepurger.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// A pack's workspace inside the chat page, in the real web engine against the loopback
// stand-in: the client hands the page a pack, helpers and workflows put their prompts in the
// composer, each selection gets one conversation the service confirmed, messages carry the
// pack's scope, the page keeps the conversation for the account, and sign-out removes it.
class TestChatPackWorkspace : public QObject
{
    Q_OBJECT

private:
    ChatPageFixture f;
    // The client's later hand-over attempts, held until a test lets them land.
    QList<std::function<void()>> m_heldHandOvers;

    void landHeldHandOvers()
    {
        const auto steps = std::exchange(m_heldHandOvers, {});
        for (const auto &step : steps)
            step();
        // Scripts run in order: this one answers after the hand-overs' scripts.
        f.evaluate(QStringLiteral("'landed'"));
    }

    int count(const QByteArray &method, const QString &path)
    {
        int n = 0;
        for (const auto &request : f.service.requests(path))
            n += request.method == method ? 1 : 0;
        return n;
    }
    QJsonObject lastBody(const QString &path)
    {
        const auto requests = f.service.requests(path);
        return requests.isEmpty() ? QJsonObject() : QJsonDocument::fromJson(requests.last().body).object();
    }
    QJsonObject json(const QString &expression)
    {
        return QJsonDocument::fromJson(f.evaluate(QStringLiteral("JSON.stringify(") + expression + QLatin1Char(')')).toUtf8())
            .object();
    }
    QString activeThread() { return f.evaluate(QStringLiteral("window.torvaneChatPageDebug.state().activeThreadId")); }
    QJsonObject confirmedSelection() { return json(QStringLiteral("window.torvaneChatPageDebug.state().activePackSelection")); }
    QString stored(const QString &key)
    {
        return f.evaluate(QStringLiteral("localStorage.getItem(%1) || ''").arg(javaScriptLiteral(key)));
    }
    QString editor() { return f.evaluate(QStringLiteral("document.getElementById('promptInput').innerText")); }
    QString textContent(const QString &id)
    {
        return f.evaluate(QStringLiteral("document.getElementById('%1').textContent").arg(id));
    }
    static QJsonObject selection(const QString &pack, int version, const QString &helper, const QString &workflow)
    {
        return QJsonObject{{QStringLiteral("packId"), pack},
                           {QStringLiteral("packVersion"), version},
                           {QStringLiteral("helperId"), helper.isEmpty() ? QJsonValue() : QJsonValue(helper)},
                           {QStringLiteral("workflowId"), workflow.isEmpty() ? QJsonValue() : QJsonValue(workflow)}};
    }

    // The conversation the page settled on for the selection, confirmed by the service.
    bool settledOn(const QJsonObject &expected)
    {
        return QTest::qWaitFor(
            [&] {
                return activeThread().startsWith(QStringLiteral("thread-")) && confirmedSelection() == expected
                    && json(QStringLiteral("window.torvaneChatPageDebug.packSelection()")) == expected;
            },
            20000);
    }

    // As from the packs browser: the chat page loads afresh and the client hands it the pack.
    void openFromPacksBrowser(const QString &packID, const QString &helperID = {})
    {
        f.evaluate(QStringLiteral("window.previousChatPage = true"));
        f.model->load(TorvaneRoute::agentPacks());
        f.model->openPackWorkspaceByID(packID, helperID);
        // What follows reads the new page, not the one it replaces.
        QTRY_COMPARE_WITH_TIMEOUT(f.evaluate(QStringLiteral("String(!window.previousChatPage && !!window.torvaneChatPageDebug)")),
                                  QStringLiteral("true"), 30000);
    }

    QString handOver(const QString &packID)
    {
        const auto pack = f.model->pack(packID);
        return pack ? f.evaluate(*PackRules::openPackWorkspaceScript(f.model->packWorkspacePayload(*pack))) : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(f.start(this));
        f.model->setPackStepScheduler([this](int delayMs, std::function<void()> step) {
            if (delayMs == 0)
                QTimer::singleShot(0, f.model.get(), std::move(step));
            else
                m_heldHandOvers.append(std::move(step));
        });
        // The served catalog (with its pack at version 3) is in.
        QTRY_VERIFY_WITH_TIMEOUT(f.model->pack(QStringLiteral("business-bakery")).has_value(), 15000);
    }
    void cleanupTestCase() { f.stop(); }

    void init()
    {
        f.service.clearScripts();
        m_heldHandOvers.clear();
        QVERIFY(f.showChat());
        // Every case starts without remembered pack conversations.
        f.evaluate(QStringLiteral("localStorage.clear()"));
    }

    void openingAPackConfiguresThePage()
    {
        const int created = count("POST", QStringLiteral("/api/agent/new"));
        openFromPacksBrowser(QStringLiteral("business-commerce"));
        const QJsonObject scope = selection(QStringLiteral("business-commerce"), 1, {}, {});
        QVERIFY(settledOn(scope));
        const AgentUseCasePack pack = *f.model->pack(QStringLiteral("business-commerce"));

        QCOMPARE(textContent(QStringLiteral("workspaceTitle")), QStringLiteral("Commerce Workspace"));
        QCOMPARE(textContent(QStringLiteral("threadTitle")), QStringLiteral("What should Commerce handle?"));
        QCOMPARE(textContent(QStringLiteral("welcomeCopy")),
                 QStringLiteral("This chat and its active agents stay focused on ") + pack.subtitle.toLower() + QLatin1Char('.'));
        QCOMPARE(textContent(QStringLiteral("workspaceSectionTitle")), QStringLiteral("Commerce activity"));
        QVERIFY(textContent(QStringLiteral("runtimeMode")).startsWith(QStringLiteral("Commerce scope \u00b7 ")));
        QStringList helpers{QStringLiteral("Main operator")};
        for (const AgentPackHelper &helper : pack.helpers)
            helpers << helper.name;
        QCOMPARE(f.evaluate(QStringLiteral("Array.from(document.getElementById('modelSelect').options)"
                                           ".map(function(o) { return o.textContent; }).join('|')")),
                 helpers.join(QLatin1Char('|')));
        QStringList cards;
        for (const AgentPackWorkflow &workflow : pack.workflows.mid(0, 3))
            cards << workflow.title;
        QCOMPARE(f.evaluate(QStringLiteral("Array.from(document.querySelectorAll('#promptCards strong'))"
                                           ".map(function(c) { return c.textContent; }).join('|')")),
                 cards.join(QLatin1Char('|')));
        QVERIFY(f.evaluate(QStringLiteral("String(!document.getElementById('welcomePanel').hidden)")) == QLatin1String("true"));

        // The conversation was asked for with the pack's title and selection, and is remembered.
        QCOMPARE(count("POST", QStringLiteral("/api/agent/new")), created + 1);
        const QJsonObject asked = lastBody(QStringLiteral("/api/agent/new"));
        QCOMPARE(asked.value("title").toString(), QStringLiteral("Commerce"));
        QCOMPARE(asked.value("workspaceContext").toObject(), scope);
        const QString thread = activeThread();
        QCOMPARE(stored(QStringLiteral("torvane.pack.thread.user-1.business-commerce")), thread);

        // The client's later attempt and a view appearing hand the same pack over again: the
        // conversation carries on, no second one is created.
        QVERIFY(!m_heldHandOvers.isEmpty());
        landHeldHandOvers();
        QCOMPARE(handOver(QStringLiteral("business-commerce")), QStringLiteral("configured"));
        QCOMPARE(activeThread(), thread);
        QVERIFY(settledOn(scope));
        QCOMPARE(count("POST", QStringLiteral("/api/agent/new")), created + 1);

        // Back in the pack later: the remembered conversation is the one shown. The service
        // lists it without messages, so the kept copy shrinks to its selection alone.
        const QString key = QStringLiteral("torvane.pack.conversation.user-1.business-commerce.") + thread;
        QVERIFY(QJsonDocument::fromJson(stored(key).toUtf8()).object().contains(QStringLiteral("savedAt")));
        openFromPacksBrowser(QStringLiteral("business-commerce"));
        QVERIFY(settledOn(scope));
        QCOMPARE(activeThread(), thread);
        QCOMPARE(count("POST", QStringLiteral("/api/agent/new")), created + 1);
        QCOMPARE(QJsonDocument::fromJson(stored(key).toUtf8()).object(), (QJsonObject{{"packSelection", scope}}));
    }

    void promptsOfHelpersAndWorkflowsReachTheComposer_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("helper");
        QTest::addColumn<QString>("workflow");
        QTest::addColumn<QString>("specialist");
        QTest::newRow("a helper used from the pack screen") << "helper" << "bakery-orders" << "" << "Pre-orders";
        QTest::newRow("a workflow chosen in the agent rail") << "rail workflow" << "" << "bakery-tomorrow" << "Main operator";
        QTest::newRow("a workflow card on the page") << "card" << "" << "bakery-tomorrow" << "Main operator";
    }

    void promptsOfHelpersAndWorkflowsReachTheComposer()
    {
        QFETCH(QString, how);
        QFETCH(QString, helper);
        QFETCH(QString, workflow);
        QFETCH(QString, specialist);
        // A pack only the service serves, at version 3: the version travels as a number in
        // the selection and as text with messages.
        const QString packID = QStringLiteral("business-bakery");
        const auto pack = f.model->pack(packID);
        QVERIFY(pack);
        QCOMPARE(pack->version, qint64(3));
        QString prompt;
        if (how == QLatin1String("helper")) {
            f.model->load(TorvaneRoute::agentPacks());
            f.model->useAgentPackHelperByID(packID, helper);
            prompt = PackRules::helperStarterPrompt(*pack, pack->helpers.first());
        } else {
            openFromPacksBrowser(packID);
            QVERIFY(settledOn(selection(packID, 3, {}, {})));
            if (how == QLatin1String("rail workflow")) {
                f.model->preparePackWorkflowByID(packID, workflow);
                prompt = PackRules::workflowPrompt(*pack, pack->workflows.first());
            } else {
                QCOMPARE(f.evaluate(QStringLiteral("(function() { document.querySelector('#promptCards [data-workflow-id=\"%1\"]')"
                                                   ".click(); return 'clicked'; })()")
                                        .arg(workflow)),
                         QStringLiteral("clicked"));
                prompt = pack->workflows.first().prompt;
            }
        }
        QVERIFY(settledOn(selection(packID, 3, helper, workflow)));
        QTRY_COMPARE_WITH_TIMEOUT(editor(), prompt, 10000);
        // The client's later attempt repeats what it handed over before: the choice stands.
        landHeldHandOvers();
        QVERIFY(settledOn(selection(packID, 3, helper, workflow)));
        QCOMPARE(f.evaluate(QStringLiteral("document.getElementById('modelSelect').value")), specialist);
        QCOMPARE(lastBody(QStringLiteral("/api/agent/new")).value("workspaceContext").toObject(),
                 selection(packID, 3, helper, workflow));
        if (!workflow.isEmpty()) {
            QCOMPARE(f.evaluate(QStringLiteral("document.querySelector('#promptCards .selected').dataset.workflowId")), workflow);
        }
    }

    void eachHelperGetsItsOwnConversation()
    {
        const QString packID = QStringLiteral("business-commerce");
        openFromPacksBrowser(packID);
        QVERIFY(settledOn(selection(packID, 1, {}, {})));
        const QString mainThread = activeThread();

        f.model->selectPackHelperByID(packID, QStringLiteral("commerce-orders"));
        QVERIFY(settledOn(selection(packID, 1, QStringLiteral("commerce-orders"), {})));
        const QString ordersThread = activeThread();
        QVERIFY(ordersThread != mainThread);

        // The same helper again keeps its conversation.
        const int created = count("POST", QStringLiteral("/api/agent/new"));
        f.model->selectPackHelperByID(packID, QStringLiteral("commerce-orders"));
        f.evaluate(QStringLiteral("'after the selection'"));
        QCOMPARE(activeThread(), ordersThread);
        QCOMPARE(count("POST", QStringLiteral("/api/agent/new")), created);

        // Two quick changes: the conversation created for the first one is answered after the
        // second, and only the second one's is adopted.
        const QJsonObject catalog = selection(packID, 1, QStringLiteral("commerce-catalog"), {});
        const QByteArray late = QJsonDocument(QJsonObject{
            {"ok", true},
            {"activeThreadId", "thread-late"},
            {"state", QJsonObject{{"activeThreadId", "thread-late"}, {"activePackSelection", catalog}}}}).toJson();
        f.service.script("POST", QStringLiteral("/api/agent/new"),
                         Standin::ScriptedReply::json(200, late).delayed(std::chrono::milliseconds(1500)), 1);
        f.evaluate(QStringLiteral("torvaneDesktopSelectPackAgent('commerce-catalog'); 'asked'"));
        QTRY_COMPARE_WITH_TIMEOUT(count("POST", QStringLiteral("/api/agent/new")), created + 1, 10000);
        f.evaluate(QStringLiteral("torvaneDesktopSelectPackAgent('commerce-care'); 'asked'"));
        QVERIFY(settledOn(selection(packID, 1, QStringLiteral("commerce-care"), {})));
        QCOMPARE(count("POST", QStringLiteral("/api/agent/new")), created + 2);
        QVERIFY(activeThread() != QLatin1String("thread-late"));
        QCOMPARE(stored(QStringLiteral("torvane.pack.thread.user-1.business-commerce")), activeThread());
        const auto &threads = f.service.agent().threads(f.email);
        const auto careThread = std::find_if(threads.cbegin(), threads.cend(),
                                             [&](const auto &t) { return t.id == activeThread(); });
        QVERIFY(careThread != threads.cend());
        QCOMPARE(careThread->packSelection.value("helperId").toString(), QStringLiteral("commerce-care"));
    }

    void aMessageCarriesThePackScopeAndIsKeptForTheAccount()
    {
        const QString packID = QStringLiteral("business-commerce");
        openFromPacksBrowser(packID, QStringLiteral("commerce-orders"));
        const QJsonObject scope = selection(packID, 1, QStringLiteral("commerce-orders"), {});
        QVERIFY(settledOn(scope));
        const QString thread = activeThread();

        f.send(QStringLiteral("Which orders are late?"));
        QTRY_VERIFY_WITH_TIMEOUT(f.text(QStringLiteral("messageList")).contains(QStringLiteral("Nothing was sent anywhere else."))
                                     && !f.isBusy(),
                                 20000);
        QVERIFY(f.text(QStringLiteral("messageList")).contains(QStringLiteral("Kept to the business-commerce pack.")));
        const QJsonObject sent = lastBody(QStringLiteral("/api/agent/message"));
        QCOMPARE(sent.value("threadId").toString(), thread);
        QCOMPARE(sent.value("workspaceContext").toObject(),
                 (QJsonObject{{"packId", packID}, {"packVersion", "1"}, {"helperId", "commerce-orders"}}));
        QVERIFY(!sent.contains(QStringLiteral("packAccessContext")));

        // Kept under the account's key for the pack and thread, with its selection.
        const QJsonObject kept = QJsonDocument::fromJson(
                                     stored(QStringLiteral("torvane.pack.conversation.user-1.business-commerce.") + thread).toUtf8())
                                     .object();
        QCOMPARE(kept.value("packSelection").toObject(), scope);
        QVERIFY(kept.value("savedAt").toDouble() > 0);
        const QJsonArray messages = kept.value("messages").toArray();
        QVERIFY(messages.size() >= 2);
        QCOMPARE(messages.first().toObject().value("content").toString(), QStringLiteral("Which orders are late?"));
        QVERIFY(messages.last().toObject().value("content").toString().contains(QStringLiteral("Kept to the business-commerce pack.")));

        // Coming back to the pack continues that conversation.
        const int created = count("POST", QStringLiteral("/api/agent/new"));
        openFromPacksBrowser(packID, QStringLiteral("commerce-orders"));
        QTRY_VERIFY_WITH_TIMEOUT(f.text(QStringLiteral("messageList")).contains(QStringLiteral("Which orders are late?")), 20000);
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
        QCOMPARE(f.evaluate(QStringLiteral("String(document.getElementById('connectorStrip').hidden)")), QStringLiteral("true"));

        f.service.script("POST", QStringLiteral("/api/agent/message"),
                         Standin::ScriptedReply::json(403, R"({"ok":false,"error":"Attestation required."})"), 1);
        f.send(QStringLiteral("Draft an intake template"));
        QTRY_VERIFY_WITH_TIMEOUT(f.text(QStringLiteral("messageList")).contains(QStringLiteral("Attestation required.")) && !f.isBusy(),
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
            << QByteArray("400") << QByteArray(R"({"ok":false,"error":"Team limit reached."})") << "Team limit reached.";
        QTest::newRow("refused without words")
            << QByteArray("500") << QByteArray(R"({"ok":false})") << "Could not create your team conversation";
        QTest::newRow("created without the selection")
            << QByteArray("200") << QByteArray(R"({"ok":true,"activeThreadId":"thread-x","state":{"activeThreadId":"thread-x"}})")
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
        QTRY_COMPARE_WITH_TIMEOUT(f.text(QStringLiteral("statusText")), QStringLiteral("Could not prepare a fresh Agent Pack chat."),
                                  20000);
        QVERIFY(!f.isBusy());
        QCOMPARE(count("POST", QStringLiteral("/api/agent/message")), sends);
        QCOMPARE(editor(), QStringLiteral("Audit my catalog"));
    }

    void openingAThreadLeavesThePack()
    {
        openFromPacksBrowser(QStringLiteral("business-commerce"));
        QVERIFY(settledOn(selection(QStringLiteral("business-commerce"), 1, {}, {})));
        const QString thread = activeThread();
        f.model->openConversationThread(thread);
        QTRY_COMPARE_WITH_TIMEOUT(f.evaluate(QStringLiteral("JSON.stringify(window.torvaneChatPageDebug.packSelection())")),
                                  QStringLiteral("null"), 10000);
        QCOMPARE(activeThread(), thread);
        QCOMPARE(textContent(QStringLiteral("threadTitle")), QStringLiteral("What should Kov AI handle?"));
        QCOMPARE(f.evaluate(QStringLiteral("document.getElementById('modelSelect').options.length")), QStringLiteral("7"));
    }

    // Last: it ends the session.
    void signingOutRemovesTheKeptConversations()
    {
        f.model->setStoredPackCachePurgeStarter(StoredPackCachePurger::starter(f.profile.get()));
        openFromPacksBrowser(QStringLiteral("business-commerce"));
        QVERIFY(settledOn(selection(QStringLiteral("business-commerce"), 1, {}, {})));
        const QString keys = QStringLiteral("Object.keys(localStorage).filter(function(k) { return k.indexOf('torvane.pack.') === 0; }).length");
        QCOMPARE(f.evaluate(keys), QStringLiteral("2"));
        f.model->signOutWorkspace();
        QTRY_VERIFY_WITH_TIMEOUT(f.model->workspaceSessionState().kind() == WorkspaceSessionState::SignedOut, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!f.model->storedPackCachePurgeSchedule().isArmed, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(f.evaluate(keys), QStringLiteral("0"), 10000);
    }
};

KOV_TEST_MAIN(TestChatPackWorkspace)
#include "tst_chatpackworkspace.moc"
