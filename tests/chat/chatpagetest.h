#pragma once

#include "chatpagefixture.h"

#include "chat/localopenaiservice.h"
#include "chat/openairules.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUuid>

using namespace std::chrono_literals;

// The built-in chat page in the real web engine, against the loopback stand-in: threads,
// messages followed to their final answer, the signed-out reset, remembered error turns,
// the direct OpenAI answer, and the native history it keeps in sync.
class ChatPageTest : public QObject
{
    Q_OBJECT

protected:
    ChatPageFixture f;

    int count(const QByteArray &method, const QString &path)
    {
        int n = 0;
        for (const auto &request : f.service.requests(path))
            n += request.method == method ? 1 : 0;
        return n;
    }
    bool answered(const QString &text)
    {
        return QTest::qWaitFor([&] { return f.text(QStringLiteral("messageList")).contains(text) && !f.isBusy(); },
                               20000);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(f.start(this)); }
    void cleanupTestCase() { f.stop(); }

    void init()
    {
        f.service.clearScripts();
        f.service.agent().streamEnabled = true;
        QVERIFY(f.showChat());
    }
};
