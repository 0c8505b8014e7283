#pragma once

#include <QString>

#include <functional>

class QQuickItem;
class QQuickWindow;

// Finding and using the items of a real window as a person would. Items that repeaters and
// views make have no QObject parent to find them by, so these walk the visual tree.
namespace TestSupport {

// The first item under `root` named `name` that a person can see: it and every item above it
// visible, and laid out (wider than nothing). Null when there is none.
QQuickItem *findVisible(QQuickItem *root, const QString &name);
// The same over the whole window; the overlay of popups and menus is a child of its content
// item too.
QQuickItem *visibleItem(QQuickWindow *window, const QString &name);
// The "text" of the named visible item, or "<missing name>".
QString textOf(QQuickWindow *window, const QString &name);
// The item `find` gives once it is laid out and has kept its place in the scene for a while,
// asking `find` again at each look (a list may rebuild its rows meanwhile); null when it does
// not settle within ten seconds. On a loaded machine an item can be found before its list or
// form has laid it out or scrolled to it, and a click at its first place lands elsewhere.
QQuickItem *settledItem(const std::function<QQuickItem *()> &find);
// A left click at the item's centre. The item must exist (a failed check returns early).
void click(QQuickWindow *window, QQuickItem *item);
// A menu's row by the row's name: menus hold their rows outside the window's object tree.
QQuickItem *menuRow(QQuickWindow *window, const QString &menuName, const QString &rowName);
// Types Latin-1 text key by key into the focused item.
void typeText(QQuickWindow *window, const QString &text);
// Saves the window beside the test binary as "<fileName>.png" once the last frame has settled.
void screenshot(QQuickWindow *window, const QString &fileName);

} // namespace TestSupport
