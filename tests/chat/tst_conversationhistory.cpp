/*
 * Checks how the model keeps its native thread history, using a client signed in to a loopback
 * service. Lists reach that history in two ways: snapshots handed to the model as the chat page
 * would post them, and fetches from the agent state endpoint. The tests read the result back
 * through the model's history value, and wait on it because snapshots are applied a turn later and
 * fetches finish later still. A last case follows opening a thread from the home page, where the
 * open script has to wait until the chat page reports ready. The service, client and model are
 * built afresh for each test and torn down in reverse.
 */
#include "agentroutes.h"
#include "chat/conversationrules.h"
#include "foundation/torvanesettings.h"
#include "host/cookiemirror.h"
#include "host/desktopbrowsermodel.h"
#include "standinservice.h"
#include "support/fakeplatform.h"
#include "support/fakewebview.h"
#include "support/standinclient.h"
#include "support/testmain.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkCookie>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUuid>

// The native history: snapshots from the chat page, the service's list for the Monochrome
// surface, and opening threads, on a model signed in to a loopback stand-in.
class TestConversationHistory : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Standin::Service> m_service;
    std::unique_ptr<TestSupport::StandinClient> m_client;
    // Borrowed from m_client, which owns the model; it is valid from the end of init() until
    // cleanup() resets the client.
    DesktopBrowserModel *m_model = nullptr;
    QString m_email = QStringLiteral("ada@example.com");

    // Returns the history by value, so every call reads the model again. The QTRY macros below
    // depend on that to see a change while they poll.
    DesktopConversationHistory history() const { return m_model->nativeHistory(); }
    // Builds the message the chat page would post. The active thread defaults to t1 even when the
    // list passed in has no such thread.
    QJsonObject snapshot(const QString &account, const QJsonArray &threads,
                         const QString &active = QStringLiteral("t1"))
    {
        return QJsonObject{{"id", "thread-sync-1"},
                           {"action", "syncConversationThreads"},
                           {"accountID", account},
                           {"activeThreadId", active},
                           {"threads", threads}};
    }
    // Counts the state requests whose query is exactly surface=desktop, so requests to the same
    // path with another query do not disturb the number.
    int historyRequests() const
    {
        int count = 0;
        for (const auto &request : m_service->requests(QStringLiteral("/api/agent/state")))
            count += request.query == QLatin1String("surface=desktop") ? 1 : 0;
        return count;
    }

private Q_SLOTS:
    void init()
    {
        m_service = std::make_unique<Standin::Service>();
        QVERIFY(m_service->listen() > 0);
        // The address is set before the client is built and started, so that the sign-in below
        // already talks to the loopback service. cleanup() unsets it again.
        qputenv("TORVANE_API_BASE_URL", m_service->baseUrl().toString().toUtf8());
        m_service->addAccount(m_email, QStringLiteral("pw"), QStringLiteral("Ada"));
        m_client = std::make_unique<TestSupport::StandinClient>(*m_service);
        m_client->storeSession(m_email);
        QVERIFY(m_client->start());
        m_model = m_client->model.get();
        // The snapshots below name user-1 as their account, so the tests rest on the sign-in
        // having produced this identifier.
        QCOMPARE(history().accountID.value_or(QString()), QStringLiteral("user-1"));
    }

    void cleanup()
    {
        // The order matters: the model belongs to the client, and the client was built on a
        // reference to the service, so the service has to go last.
        m_model = nullptr;
        m_client.reset();
        m_service.reset();
        qunsetenv("TORVANE_API_BASE_URL");
    }

    void snapshotOfTheSignedInAccountIsApplied()
    {
        QSignalSpy changed(m_model, &DesktopBrowserModel::nativeHistoryChanged);
        // Of the two entries one survives: " t1 " is trimmed to t1, and bad/id is dropped because
        // of its slash. That is why one thread is expected below.
        const QJsonArray threads{QJsonObject{{"id", " t1 "}, {"title", "Plan"}, {"messageCount", 3}},
                                 QJsonObject{{"id", "bad/id"}}};
        m_model->applyConversationThreadSnapshot(snapshot(QStringLiteral("user-1"), threads));
        QCOMPARE(changed.size(), 0); // applied one turn later
        QTRY_COMPARE(changed.size(), 1);
        QCOMPARE(history().threads.size(), 1);
        QCOMPARE(history().threads.first().id, QStringLiteral("t1"));
        QCOMPARE(history().activeThreadID, QStringLiteral("t1"));

        // The page posts the same list again: nothing is published.
        m_model->applyConversationThreadSnapshot(snapshot(QStringLiteral("user-1"), threads));
        // There is no signal to wait for when nothing should happen, so a fixed pause gives a
        // wrong second publication time to arrive.
        QTest::qWait(50);
        QCOMPARE(changed.size(), 1);
    }

    void snapshotsOfOtherAccountsOrEpochsAreDropped()
    {
        // All three snapshots carry t9, so a single one slipping through would leave the list
        // non-empty at the end.
        const QJsonArray threads{QJsonObject{{"id", "t9"}}};
        m_model->applyConversationThreadSnapshot(snapshot(QStringLiteral("user-2"), threads));
        QJsonObject withoutAccount = snapshot(QStringLiteral("user-1"), threads);
        withoutAccount.remove("accountID");
        m_model->applyConversationThreadSnapshot(withoutAccount);
        // Valid when posted, but the history's epoch changes before it is applied.
        m_model->applyConversationThreadSnapshot(snapshot(QStringLiteral("user-1"), threads));
        // The copy keeps account and threads and differs just in its generation. That alone must
        // make the snapshot already queued above out of date.
        DesktopConversationHistory renewed = history();
        renewed.generation = QUuid::createUuid();
        m_model->setNativeHistory(renewed);
        QTest::qWait(50);
        QVERIFY(history().threads.isEmpty());
    }

    void monochromeFetchesTheListOnce()
    {
        // First is appended before Second, yet the history is expected to begin with Second.
        m_service->agent().threads(m_email).append(
            {QStringLiteral("t1"), QStringLiteral("First"), {}, QStringLiteral("2026")});
        m_service->agent().threads(m_email).append(
            {QStringLiteral("t2"), QStringLiteral("Second"), {}, QStringLiteral("2026")});
        m_client->settings->setInterfaceStyle(QStringLiteral("dovi-monochrome"));
        m_model->refreshConversationHistory();
        // Loading is set before the call returns. The second refresh comes while the first is
        // still under way and must not send another request, hence the count of one.
        QVERIFY(history().loading);
        m_model->refreshMonochromeHistory();
        QTRY_VERIFY(!history().loading);
        QCOMPARE(historyRequests(), 1);
        QCOMPARE(history().threads.size(), 2);
        QCOMPARE(history().threads.first().title, QStringLiteral("Second"));
        QVERIFY(!history().error);
    }

    void failedFetchKeepsTheListAndSaysSo_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // The body would be a valid empty list; the status alone makes it a failure. If it were
        // accepted, the kept thread would vanish.
        QTest::newRow("201 counts as failure") << 201 << QByteArray(R"({"ok":true,"threads":[]})");
        QTest::newRow("ok false") << 200 << QByteArray(R"({"ok":false})");
        QTest::newRow("not JSON") << 200 << QByteArray("<html>");
        QTest::newRow("server error") << 500 << QByteArray(R"({"ok":false,"error":"boom"})");
    }

    void failedFetchKeepsTheListAndSaysSo()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        // Fills the list first, so that the test can tell a list that was kept from one that was
        // empty anyway.
        m_model->applyConversationThreadSnapshot(
            snapshot(QStringLiteral("user-1"), QJsonArray{QJsonObject{{"id", "kept"}}}));
        QTRY_COMPARE(history().threads.size(), 1);
        m_service->script("GET", QStringLiteral("/api/agent/state"), Standin::ScriptedReply::json(status, body), 1);
        m_model->refreshMonochromeHistory();
        QTRY_VERIFY(!history().loading);
        QCOMPARE(history().error.value_or(QString()),
                 QStringLiteral("Task history could not be refreshed. Try again."));
        QCOMPARE(history().threads.first().id, QStringLiteral("kept"));
    }

    void okWithoutThreadsEmptiesTheList()
    {
        m_model->applyConversationThreadSnapshot(
            snapshot(QStringLiteral("user-1"), QJsonArray{QJsonObject{{"id", "old"}}}));
        QTRY_COMPARE(history().threads.size(), 1);
        // A reply with ok true and no threads field is a success with an empty list, unlike the
        // failures above: the old thread goes and no error is set.
        m_service->script("GET", QStringLiteral("/api/agent/state"),
                          Standin::ScriptedReply::json(200, R"({"ok":true})"), 1);
        m_model->refreshMonochromeHistory();
        QTRY_VERIFY(!history().loading);
        QVERIFY(history().threads.isEmpty());
        QVERIFY(!history().error);
    }

    void openingAThreadFromAnotherPageLoadsTheChatFirst()
    {
        FakeWebView *page = m_client->views.mainView;
        m_model->load(TorvaneRoute::home());
        // Taken after the home page has loaded, so the comparisons below count just the loads
        // caused by opening a thread.
        const qsizetype loads = page->htmlLoads.size();
        // An identifier with a space inside is invalid, so the call changes neither the loaded
        // page nor the route.
        m_model->openConversationThread(QStringLiteral("a b"));
        QCOMPARE(page->htmlLoads.size(), loads);
        QCOMPARE(m_model->activeRoute().kind(), TorvaneRoute::Home);

        // Drops the scripts run so far, so that opened() judges what the valid opening below
        // causes.
        page->scripts.clear();
        m_model->openConversationThread(QStringLiteral(" t1 "));
        QCOMPARE(m_model->activeRoute().kind(), TorvaneRoute::Agent);
        QCOMPARE(page->htmlLoads.size(), loads + 1);
        const QString open = ConversationRules::openThreadScript(QStringLiteral("t1"));
        // Captures by reference and so looks at the current scripts on each call. It searches for
        // the open script as a part, which also matches when it runs inside a larger one.
        auto opened = [&] {
            return std::any_of(page->scripts.cbegin(), page->scripts.cend(),
                               [&](const QString &s) { return s.contains(open); });
        };
        // 0.9 s later the open is retried; the new page has not reported ready, so it waits.
        QTest::qWait(1200);
        QVERIFY(!opened());
        // The ready report releases the waiting open within the call itself, so the check that
        // follows needs no wait.
        m_model->pageReportedReady();
        QVERIFY(opened());
    }
};

KOV_TEST_MAIN(TestConversationHistory)
#include "tst_conversationhistory.moc"
