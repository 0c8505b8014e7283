#pragma once

#include <QRectF>
#include <QString>
#include <QStringList>

// The built-in chat page: one HTML text made of the page's resource files, so that the
// web view can show it with the workspace's base URL (and so its origin and cookies).
namespace ChatPage {

// The page's script files, in the order they run; the pure ones first, the page last.
const QStringList &scriptFiles();
// The text of one page resource (":/Kov/chat/page/<name>"); empty when missing.
QString resource(const QString &name);
// The whole page: head and styles, then one script element holding the theme application
// script (Washi Studio as the fallback and first theme) and the page's scripts. Takes the
// copy assembleAhead() made, waiting for it if need be; assembles the page itself without one.
QString html();
// Assembling the page takes the main thread 10-20 ms, on the way from a click to the page's
// load: this starts it on a worker, once, for the next html() to take. dropAhead() forgets
// a copy no load will take (a signed-out launch).
void assembleAhead();
void dropAhead();
// The connector slugs that have a logo file on the service.
QStringList logoSlugs();

// How far from its right edge the page keeps its composer so that something floating over
// the window (the voice companion's avatar) covers none of its controls: from the
// obstacle's left edge to the page's right edge plus a gap, 0 when they do not meet, and
// never more than half the page. Both rectangles are in window coordinates.
int cornerClearance(const QRectF &page, const QRectF &obstacle);
// The page hook that takes the clearance, and the script that calls it (reporting "missing"
// while the page has not installed it).
QString cornerClearanceHook();
QString cornerClearanceScript(int pixels);

} // namespace ChatPage
