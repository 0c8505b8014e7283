#pragma once

#include <QByteArray>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QUrl>

// The built-in chat page: an HTML text the web view shows with the workspace's base URL (and
// so its origin and cookies), and the page's script, which the page loads from the client
// (PageResources) instead of carrying it in its text.
namespace ChatPage {

// The page's script files, in the order they run; the pure ones first, the page last.
const QStringList &scriptFiles();
// The text of one page resource (":/Kov/chat/page/<name>"); empty when missing.
QString resource(const QString &name);
// The page: head and styles, then one script element that loads scriptAddress().
QString html();
// Where the page loads its script from; served from the first html() on.
QUrl scriptAddress();
// The page's script, UTF-8: the theme application script (Washi Studio as the fallback and
// first theme), then the page's scripts. Assembled once and kept for the pages that follow;
// takes the copy assembleAhead() started, waiting for it if need be.
QByteArray script();
// Assembling the script takes the main thread 10-20 ms, on the way from a click to the page's
// start: this starts it on a worker, once. dropAhead() forgets the script (a signed-out
// launch); a later page has it assembled again.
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
