#pragma once

#include "chatpagefixture.h"

#include "packs/packrules.h"
#include "packs/packsbrowser.h"
#include "packs/storedpackcachepurger.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// A pack's workspace inside the chat page, in the real web engine against the loopback
// stand-in: the client hands the page a pack, helpers and workflows put their prompts in the
// composer, each selection gets one conversation the service confirmed, messages carry the
// pack's scope, the page keeps the conversation for the account, and sign-out removes it.
class ChatPackWorkspaceTest : public QObject
{
    Q_OBJECT

protected:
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
        return QJsonDocument::fromJson(
                   f.evaluate(QStringLiteral("JSON.stringify(") + expression + QLatin1Char(')')).toUtf8())
            .object();
    }
    QString activeThread() { return f.evaluate(QStringLiteral("window.torvaneChatPageDebug.state().activeThreadId")); }
    QJsonObject confirmedSelection()
    {
        return json(QStringLiteral("window.torvaneChatPageDebug.state().activePackSelection"));
    }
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
        workspace(packID)->open(helperID);
        // What follows reads the new page, not the one it replaces.
        QTRY_COMPARE_WITH_TIMEOUT(
            f.evaluate(QStringLiteral("String(!window.previousChatPage && !!window.torvaneChatPageDebug)")),
            QStringLiteral("true"), 30000);
    }

    // A pack's workspace as its screen holds it: its rail's rows act through it.
    std::unique_ptr<AgentPackWorkspace> workspace(const QString &packID)
    {
        auto workspace = std::make_unique<AgentPackWorkspace>();
        workspace->setBrowser(f.model.get());
        workspace->setPackID(packID);
        return workspace;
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
};
