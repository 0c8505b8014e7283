#pragma once

#include "foundation/torvanetheme.h"

#include <QList>
#include <QString>
#include <QWebEngineScript>

class QQuickItem;

// Carries the native theme into the pages of the main web view. The texts have no side
// effects and are built on demand; the only state lives in the pages (the local-storage key
// and the document marks).
namespace ThemeInjection {

// Where a page remembers the last applied theme across loads.
inline QString storageKey()
{
    return QStringLiteral("torvane-native-theme");
}

// Every theme's CSS custom properties, {"<theme id>": {"--accent": "#BB2D1E", ...}}, as
// compact JSON with sorted keys; "{}" if it cannot be written.
QString desktopThemePaletteMapJSON();

// Defines window.torvaneApplyDesktopTheme(theme) and applies, at once, the saved theme, else
// the document's marked theme, else defaultTheme. Unknown themes fall back to "studio".
QString desktopThemeApplicationScript(TorvaneTheme defaultTheme);

// Turns a hosted page into the narrow desktop shell: marks, the theme (Washi Studio as last
// resort), the desktop style sheet, the AI disclaimer under the composer and
// window.torvaneDesktopUseSubagent(title). Does nothing on the built-in chat page.
QString minimalDesktopThemeScript();

// The style sheet inside the minimal script.
QString desktopStyleSheet();

// Makes the page take a theme now (the account's theme after every finished load).
QString applyDesktopThemeScript(TorvaneTheme theme);

// The two user scripts of the main web view, main frame only: the application script at
// document creation, the minimal script when the document is ready.
QList<QWebEngineScript> userScripts(TorvaneTheme startTheme);
// Adds userScripts(startTheme) to a WebEngineView item.
bool install(QQuickItem *webEngineView, TorvaneTheme startTheme);

} // namespace ThemeInjection
