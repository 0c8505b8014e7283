#include "support/testmain.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>

// Starts the real QML root offscreen and quits cleanly.
class TestSmoke : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void rootLoadsAndQuits()
    {
        // Nothing listens there: the first session check never reaches a real host.
        qputenv("TORVANE_API_BASE_URL", "http://127.0.0.1:9");
        TestSupport::freshSharedSettings(this);
        QQmlApplicationEngine engine;
        engine.load(QUrl(QStringLiteral("qrc:/Kov/shell/Main.qml")));
        QCOMPARE(engine.rootObjects().size(), 1);
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
        QVERIFY(window);
        QCOMPARE(window->title(), QStringLiteral("Kov AI"));
        QVERIFY(window->minimumWidth() >= 1080);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->close();
    }
};

KOV_TEST_MAIN(TestSmoke)
#include "tst_smoke.moc"
