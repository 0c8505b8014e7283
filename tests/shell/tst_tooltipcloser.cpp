/*
 * Drives a small QML window with simulated mouse input and watches one tool tip object that its
 * buttons share. init() builds the window anew before each test and returns with the tip of
 * "first" showing, so every test starts from an open tip and checks what closes it or keeps it
 * closed. cleanup() destroys the window, and the engine is kept for the next one.
 */
#include "shell/tooltipcloser.h"
#include "support/testmain.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

// The window's shared tool tip closes when anything is pressed, when its control is hidden,
// and when asked (a screen changing under the pointer), and stays closed until the pointer
// enters a control again.
class TestToolTipCloser : public QObject
{
    Q_OBJECT

    QQmlEngine m_engine;
    // Declared after the engine, so it is destroyed before it. m_window points to this same object
    // and is valid only between init() and cleanup().
    std::unique_ptr<QObject> m_root;
    QQuickWindow *m_window = nullptr;
    QObject *m_tip = nullptr;

    // Looks up by objectName and gives null for an unknown one, which the callers do not expect;
    // the names must match the QML in init().
    QQuickItem *item(const char *name) { return m_window->findChild<QQuickItem *>(QLatin1String(name)); }
    bool tipShown() { return m_tip->property("visible").toBool(); }
    void hover(QQuickItem *target)
    {
        // Mouse events take window coordinates, so the item's centre is mapped first: "second"
        // sits at y 40 and is 120 by 40, which gives (60, 60).
        QTest::mouseMove(m_window, target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
    }

private slots:
    void init()
    {
        QQmlComponent component(&m_engine);
        component.setData(R"(
            import QtQuick
            import QtQuick.Controls
            import Kov
            import Kov.Shell
            Window {
                id: window
                width: 300; height: 200; visible: true
                property alias closer: closer
                property QtObject tip: column.ToolTip.toolTip
                ToolTipCloser { id: closer; window: window; toolTip: column.ToolTip.toolTip }
                Column {
                    id: column
                    Button {
                        objectName: "first"; text: "First"; width: 120; height: 40; hoverEnabled: true
                        ToolTip.text: "First tip"; ToolTip.visible: hovered
                    }
                    Button {
                        objectName: "second"; text: "Second"; width: 120; height: 40; hoverEnabled: true
                        ToolTip.text: "Second tip"; ToolTip.visible: hovered
                    }
                    Button {
                        objectName: "delayed"; text: "Delayed"; width: 120; height: 40; hoverEnabled: true
                        ToolTip.text: "Delayed tip"; ToolTip.visible: hovered; ToolTip.delay: 300
                    }
                    Item { objectName: "away"; width: 120; height: 40 }
                }
            }
        )",
                          QUrl(QStringLiteral("qrc:/tooltipcloser-test.qml")));
        m_root.reset(component.create());
        QVERIFY2(m_root, qPrintable(component.errorString()));
        m_window = qobject_cast<QQuickWindow *>(m_root.get());
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        m_tip = m_root->property("tip").value<QObject *>();
        QVERIFY(m_tip);
        // Starting outside the buttons makes the next move a real entry into "first", wherever the
        // previous test left the pointer.
        hover(item("away"));
        hover(item("first"));
        QTRY_VERIFY(tipShown());
    }

    void cleanup() { m_root.reset(); }

    void pressingTheControlClosesItsTipForGood()
    {
        QQuickItem *first = item("first");
        QTest::mouseClick(m_window, Qt::LeftButton, {}, first->mapToScene(QPointF(10, 10)).toPoint());
        QTRY_VERIFY(!tipShown());
        // The pointer still rests on the button, so the tip has a chance to come back; the second
        // check shows that it does not.
        QTest::qWait(200);
        QVERIFY(!tipShown());
        // Entering another control shows its tip again.
        hover(item("second"));
        QTRY_VERIFY(tipShown());
        // The tip object is shared, so only its text tells which button it is showing for.
        QCOMPARE(m_tip->property("text").toString(), QStringLiteral("Second tip"));
    }

    void hidingTheControlClosesItsTip()
    {
        item("first")->setVisible(false);
        QTRY_VERIFY(!tipShown());
    }

    // A control clicked as soon as the pointer reaches it: its tip, still waiting out its
    // delay, never shows.
    void aPressBeforeTheDelayKeepsTheTipAway()
    {
        // init() left the tip of "first" open; it has to be gone before the final check can speak
        // for "delayed".
        hover(item("away"));
        QTRY_VERIFY(!tipShown());
        QQuickItem *delayed = item("delayed");
        hover(delayed);
        QTest::mouseClick(m_window, Qt::LeftButton, {}, delayed->mapToScene(QPointF(10, 10)).toPoint());
        // Twice the button's 300 ms delay, so a tip still pending would have shown by now.
        QTest::qWait(600);
        QVERIFY(!tipShown());
    }

    void askingClosesTheTip()
    {
        // The method is called by name, and a missing one makes invokeMethod return false. The
        // pointer does not move, so the closing comes from the call alone.
        QVERIFY(QMetaObject::invokeMethod(m_root->property("closer").value<QObject *>(), "close"));
        QTRY_VERIFY(!tipShown());
    }
};

KOV_TEST_MAIN(TestToolTipCloser)
#include "tst_tooltipcloser.moc"
