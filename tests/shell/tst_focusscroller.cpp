/*
 * Checks a scroller that brings the focused control into view, first as plain arithmetic and then
 * in live QML windows. The arithmetic test feeds one position calculation from a table of rows.
 * The window tests build a scene from inline QML with a FocusScroller in it, move the focus by Tab
 * or by forceActiveFocus, and look at where the scrolled areas end up. Items are looked up by
 * object name through the visual tree, and each scene needs its window exposed before focus moves.
 */
#include "shell/focusscroller.h"
#include "support/testmain.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

// Keyboard focus moving below the fold of a scrolled area scrolls it into view, through
// nested areas, and leaves alone what already shows.
class TestFocusScroller : public QObject
{
    Q_OBJECT

    // Repeated items belong to their column only as visual children.
    static QQuickItem *find(QQuickItem *item, const QString &name)
    {
        // Depth first, starting with the item itself, so the first match in child order wins; null
        // means no item below has the name.
        if (item->objectName() == name)
            return item;
        for (QQuickItem *child : item->childItems()) {
            if (QQuickItem *found = find(child, name))
                return found;
        }
        return nullptr;
    }

private Q_SLOTS:
    void initTestCase() { TestSupport::prepareEnvironment(); }

    void scrolledPosition_data()
    {
        // Qt Test runs the function of the same name once for each row here. The numbers are
        // wrapped in qreal because a row must stream exactly its column's type; a bare int would
        // be rejected at run time.
        QTest::addColumn<qreal>("position");
        QTest::addColumn<qreal>("start");
        QTest::addColumn<qreal>("end");
        QTest::addColumn<qreal>("expected");
        // A viewport of 100 over content 0..1000, margin 10.
        QTest::newRow("already shown") << qreal(0) << qreal(20) << qreal(60) << qreal(0);
        // The end plus the margin lands on the viewport's bottom edge: 230 + 10 - 100 = 140.
        QTest::newRow("below the fold") << qreal(0) << qreal(200) << qreal(230) << qreal(140);
        // Upwards the start leads instead: 250 - 10 = 240.
        QTest::newRow("above the top") << qreal(300) << qreal(250) << qreal(280) << qreal(240);
        // 1000 + 10 - 100 would give 910, past the last position, so the limit of 900 wins.
        QTest::newRow("near the end stops at the end") << qreal(0) << qreal(980) << qreal(1000) << qreal(900);
        QTest::newRow("near the start stops at the start") << qreal(500) << qreal(5) << qreal(30) << qreal(0);
        // 350 long in a viewport of 100, it can't fit; part of it already shows in 100..200, so
        // moving would only jolt the view.
        QTest::newRow("larger and partly shown stays") << qreal(100) << qreal(50) << qreal(400) << qreal(100);
        // Nothing of 500..800 shows in 0..100, so its start is brought in with the margin: 500 -
        // 10 = 490.
        QTest::newRow("larger and out of sight shows its start") << qreal(0) << qreal(500) << qreal(800) << qreal(490);
    }

    void scrolledPosition()
    {
        QFETCH(qreal, position);
        QFETCH(qreal, start);
        QFETCH(qreal, end);
        QFETCH(qreal, expected);
        // The limits are 0 and 900 because content of 1000 less a viewport of 100 leaves 900 to
        // scroll.
        QCOMPARE(FocusScroller::scrolledPosition(position, 100, start, end, 10, 0, 900), expected);
    }

    void tabScrollsNestedAreas()
    {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQuick
            import QtQuick.Controls
            import Kov
            import Kov.Shell
            Window {
                id: window
                width: 300; height: 200; visible: true
                FocusScroller { window: window }
                ScrollView {
                    objectName: "outer"
                    anchors.fill: parent
                    Column {
                        width: 280
                        Repeater {
                            model: 12
                            Button { objectName: "outer." + index; text: "Outer " + index; height: 40 }
                        }
                        Flickable {
                            objectName: "inner"
                            width: 280; height: 80
                            clip: true
                            contentHeight: innerColumn.height
                            Column {
                                id: innerColumn
                                Repeater {
                                    model: 6
                                    Button { objectName: "inner." + index; text: "Inner " + index; height: 40 }
                                }
                            }
                        }
                    }
                }
            }
        )",
                          QUrl(QStringLiteral("qrc:/focusscroller-test.qml")));
        // Declared after the engine, so the scene is destroyed before the engine it runs in.
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        QVERIFY(QTest::qWaitForWindowExposed(window));

        QVERIFY(find(window->contentItem(), QStringLiteral("outer.0")));
        // True when the item lies inside the viewport of each Flickable around it, so an inner
        // button fails if either its own list or the outer area hides it. Only the vertical extent
        // is checked.
        const auto shown = [window](const QString &name) {
            QQuickItem *item = find(window->contentItem(), name);
            if (!item)
                return false;
            for (QQuickItem *area = item->parentItem(); area; area = area->parentItem()) {
                if (!area->inherits("QQuickFlickable"))
                    continue;
                // Mapping to the Flickable itself, not to its content, gives viewport coordinates
                // that already include the scroll position. The half pixel on both sides absorbs
                // rounding.
                const QRectF rect = item->mapRectToItem(area, QRectF(0, 0, item->width(), item->height()));
                if (rect.top() < -0.5 || rect.bottom() > area->height() + 0.5)
                    return false;
            }
            return true;
        };
        find(window->contentItem(), QStringLiteral("outer.0"))->forceActiveFocus(Qt::TabFocusReason);
        QVERIFY(shown(QStringLiteral("outer.0")));
        // Starts at 1 because outer.0 already holds the focus; each Tab moves one button on.
        for (int i = 1; i < 12; ++i) {
            QTest::keyClick(window, Qt::Key_Tab);
            QTRY_VERIFY2(shown(QStringLiteral("outer.%1").arg(i)), qPrintable(QString::number(i)));
        }
        // The first Tab here leaves outer.11 for inner.0. The inner list shows 80 of its 240, two
        // buttons at a time, so both areas have to move.
        for (int i = 0; i < 6; ++i) {
            QTest::keyClick(window, Qt::Key_Tab);
            QTRY_VERIFY2(shown(QStringLiteral("inner.%1").arg(i)), qPrintable(QString::number(i)));
        }
        // Back to the top: the outer area follows upwards.
        find(window->contentItem(), QStringLiteral("outer.0"))->forceActiveFocus(Qt::TabFocusReason);
        // Checked without waiting: the scroll has to happen within the focus change itself.
        QVERIFY(shown(QStringLiteral("outer.0")));
    }

    // The control that has the focus is shown when the focus comes to it, and again while its
    // layout settles; an area scrolled elsewhere meanwhile (a person's wheel, a screen showing
    // another part) stays where it was put.
    void aScrollAfterTheFocusMoveIsKept()
    {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQuick
            import QtQuick.Controls
            import Kov
            import Kov.Shell
            Window {
                id: window
                width: 300; height: 200; visible: true
                FocusScroller { window: window }
                Flickable {
                    objectName: "area"
                    anchors.fill: parent
                    contentHeight: column.height
                    Column {
                        id: column
                        width: 280
                        Repeater {
                            model: 20
                            Button { objectName: "row." + index; text: "Row " + index; height: 40 }
                        }
                    }
                }
            }
        )",
                          QUrl(QStringLiteral("qrc:/focusscroller-kept-test.qml")));
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QQuickItem *area = find(window->contentItem(), QStringLiteral("area"));
        QVERIFY(area);
        find(window->contentItem(), QStringLiteral("row.10"))->forceActiveFocus(Qt::TabFocusReason);
        // Row 10 spans 400 to 440 in a window 200 high, so it can't show at position 0. The value
        // is read before any event runs, which proves the focus move itself scrolled.
        const qreal revealed = area->property("contentY").toReal();
        QVERIFY(revealed > 0);
        // Puts the focused row out of sight again while it keeps the focus, so a scroller still
        // following it would move the area back.
        area->setProperty("contentY", 0);
        // Well past the frames that follow a focus move.
        for (int i = 0; i < 8; ++i) {
            // Requests a frame each round, since an idle window may draw none and late scrolling
            // tied to frames would then go unnoticed.
            window->update();
            QTest::qWait(20);
        }
        // The fuzzy comparison of doubles accepts nothing but zero against zero, so even a slight
        // scroll fails.
        QCOMPARE(area->property("contentY").toReal(), 0.0);
    }
};

KOV_TEST_MAIN(TestFocusScroller)
#include "tst_focusscroller.moc"
