/*
 * Items are looked up by object name, by walking the visual tree or asking a menu for its rows,
 * and then used through simulated mouse and key events. Since layout and scrolling may still be
 * under way, a test can wrap a lookup in settledItem and pass the result to click. The lookups
 * return null when nothing matches, and click turns that into a test failure.
 */
#include "support/finders.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace TestSupport {

QQuickItem *findVisible(QQuickItem *root, const QString &name)
{
    // A hidden item ends the search of its whole branch.
    if (!root || !root->isVisible())
        return nullptr;
    // An item with no width is passed over, but its children are still searched, depth first.
    if (root->objectName() == name && root->width() > 0)
        return root;
    const auto children = root->childItems();
    for (QQuickItem *child : children) {
        if (QQuickItem *found = findVisible(child, name))
            return found;
    }
    return nullptr;
}

QQuickItem *visibleItem(QQuickWindow *window, const QString &name)
{
    return window ? findVisible(window->contentItem(), name) : nullptr;
}

QString textOf(QQuickWindow *window, const QString &name)
{
    QQuickItem *item = visibleItem(window, name);
    return item ? item->property("text").toString() : QStringLiteral("<missing %1>").arg(name);
}

QQuickItem *settledItem(const std::function<QQuickItem *()> &find)
{
    QQuickItem *item = nullptr;
    // NaN equals nothing, so the first look at a laid-out item always counts as a move and starts
    // the clock before elapsed() is read.
    QPointF place(qQNaN(), qQNaN());
    QElapsedTimer kept;
    const bool settled = QTest::qWaitFor(
        [&] {
            item = find();
            if (!item || item->width() <= 0 || item->height() <= 0) {
                place = QPointF(qQNaN(), qQNaN());
                return false;
            }
            const QPointF now = item->mapToScene(QPointF(0, 0));
            // Any move restarts the wait: an item last seen moving at 20 ms is accepted at the
            // first look from 80 ms on.
            if (now != place) {
                place = now;
                kept.start();
                return false;
            }
            return kept.elapsed() >= 60;
        },
        10000);
    return settled ? item : nullptr;
}

void click(QQuickWindow *window, QQuickItem *item)
{
    // A failed check leaves only this function, so the calling test carries on after it.
    QVERIFY(window);
    QVERIFY(item);
    // An item of 40 by 20 whose corner is at (100, 50) in the scene is clicked at (120, 60).
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

QQuickItem *menuRow(QQuickWindow *window, const QString &menuName, const QString &rowName)
{
    QObject *menu = window ? window->findChild<QObject *>(menuName) : nullptr;
    if (!menu)
        return nullptr;
    // An object without a count property gives 0, so the loop is skipped and the result is null.
    const int count = menu->property("count").toInt();
    for (int i = 0; i < count; ++i) {
        QQuickItem *item = nullptr;
        // Calling by name needs no menu type here; item stays null if the call fails.
        QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, i));
        if (item && item->objectName() == rowName)
            return item;
    }
    return nullptr;
}

void typeText(QQuickWindow *window, const QString &text)
{
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}

void screenshot(QQuickWindow *window, const QString &fileName)
{
    QTest::qWait(150);
    const QImage image = window->grabWindow();
    QVERIFY(!image.isNull());
    // A later screenshot with the same name replaces the earlier one.
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(fileName + QStringLiteral(".png"));
    QVERIFY(image.save(path));
}

} // namespace TestSupport
