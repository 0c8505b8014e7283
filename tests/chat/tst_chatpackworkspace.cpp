#include "chatpackworkspacetest.h"

// Opening a pack, its prompts in the composer, one conversation per helper, leaving the pack.
class TestChatPackWorkspace : public ChatPackWorkspaceTest
{
    Q_OBJECT

private Q_SLOTS:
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
                 QStringLiteral("This chat and its active agents stay focused on ") + pack.subtitle.toLower()
                     + QLatin1Char('.'));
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
        QVERIFY(f.evaluate(QStringLiteral("String(!document.getElementById('welcomePanel').hidden)"))
                == QLatin1String("true"));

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
        QTest::newRow("a helper used from the pack screen") << "helper"
                                                            << "bakery-orders"
                                                            << ""
                                                            << "Pre-orders";
        QTest::newRow("a workflow chosen in the agent rail") << "rail workflow"
                                                             << ""
                                                             << "bakery-tomorrow"
                                                             << "Main operator";
        QTest::newRow("a workflow card on the page") << "card"
                                                     << ""
                                                     << "bakery-tomorrow"
                                                     << "Main operator";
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
            workspace(packID)->useHelper(helper);
            prompt = PackRules::helperStarterPrompt(*pack, pack->helpers.first());
        } else {
            openFromPacksBrowser(packID);
            QVERIFY(settledOn(selection(packID, 3, {}, {})));
            if (how == QLatin1String("rail workflow")) {
                workspace(packID)->prepareWorkflow(workflow);
                prompt = PackRules::workflowPrompt(*pack, pack->workflows.first());
            } else {
                QCOMPARE(f.evaluate(QStringLiteral(
                                        "(function() { document.querySelector('#promptCards [data-workflow-id=\"%1\"]')"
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
            QCOMPARE(f.evaluate(QStringLiteral("document.querySelector('#promptCards .selected').dataset.workflowId")),
                     workflow);
        }
    }

    void eachHelperGetsItsOwnConversation()
    {
        const QString packID = QStringLiteral("business-commerce");
        openFromPacksBrowser(packID);
        QVERIFY(settledOn(selection(packID, 1, {}, {})));
        const QString mainThread = activeThread();

        workspace(packID)->selectHelper(QStringLiteral("commerce-orders"));
        QVERIFY(settledOn(selection(packID, 1, QStringLiteral("commerce-orders"), {})));
        const QString ordersThread = activeThread();
        QVERIFY(ordersThread != mainThread);

        // The same helper again keeps its conversation.
        const int created = count("POST", QStringLiteral("/api/agent/new"));
        workspace(packID)->selectHelper(QStringLiteral("commerce-orders"));
        f.evaluate(QStringLiteral("'after the selection'"));
        QCOMPARE(activeThread(), ordersThread);
        QCOMPARE(count("POST", QStringLiteral("/api/agent/new")), created);

        // Two quick changes: the conversation created for the first one is answered after the
        // second, and only the second one's is adopted.
        const QJsonObject catalog = selection(packID, 1, QStringLiteral("commerce-catalog"), {});
        const QByteArray late
            = QJsonDocument(
                  QJsonObject{
                      {"ok", true},
                      {"activeThreadId", "thread-late"},
                      {"state", QJsonObject{{"activeThreadId", "thread-late"}, {"activePackSelection", catalog}}}})
                  .toJson();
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
        const auto careThread
            = std::find_if(threads.cbegin(), threads.cend(), [&](const auto &t) { return t.id == activeThread(); });
        QVERIFY(careThread != threads.cend());
        QCOMPARE(careThread->packSelection.value("helperId").toString(), QStringLiteral("commerce-care"));
    }

    void openingAThreadLeavesThePack()
    {
        openFromPacksBrowser(QStringLiteral("business-commerce"));
        QVERIFY(settledOn(selection(QStringLiteral("business-commerce"), 1, {}, {})));
        const QString thread = activeThread();
        f.model->openConversationThread(thread);
        QTRY_COMPARE_WITH_TIMEOUT(
            f.evaluate(QStringLiteral("JSON.stringify(window.torvaneChatPageDebug.packSelection())")),
            QStringLiteral("null"), 10000);
        QCOMPARE(activeThread(), thread);
        QCOMPARE(textContent(QStringLiteral("threadTitle")), QStringLiteral("What should Kov AI handle?"));
        QCOMPARE(f.evaluate(QStringLiteral("document.getElementById('modelSelect').options.length")),
                 QStringLiteral("7"));
    }
};

KOV_TEST_MAIN(TestChatPackWorkspace)
#include "tst_chatpackworkspace.moc"
