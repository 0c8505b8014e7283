#pragma once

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
// script (Washi Studio as the fallback and first theme) and the page's scripts.
QString html();
// The connector slugs that have a logo file on the service.
QStringList logoSlugs();

} // namespace ChatPage
