/*
 * Builds the scripts that carry a native theme into web pages and registers them with a web view.
 * Script and style texts come from Qt resources, and their placeholders are replaced with the
 * palette map, the default theme and the style sheet. The minimal script embeds the whole
 * application script, so a change to the latter reaches pages by both routes.
 */
#include "host/themeinjection.h"

#include "foundation/json.h"
#include "foundation/torvanelog.h"
#include "host/javascript.h"
#include "host/pagebridge.h"

#include <QFile>
#include <QJsonObject>

namespace ThemeInjection {

namespace {

QString resourceText(const char *name)
{
    const QString path = QStringLiteral(":/Kov/host/bridge/") + QLatin1String(name);
    QFile file(path);
    // A missing resource is logged and yields empty text; the callers carry on, and their
    // replacements then find nothing to replace.
    if (!file.open(QIODevice::ReadOnly)) {
        qCCritical(TorvaneLog::navigation()) << "Missing theme resource" << path;
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

} // namespace

QString desktopThemePaletteMapJSON()
{
    QJsonObject map;
    for (const TorvaneTheme &theme : TorvaneTheme::all()) {
        QJsonObject variables;
        for (const auto &[name, value] : theme.webPalette().cssVariables())
            variables.insert(name, value);
        map.insert(theme.id(), variables);
    }
    // QJsonObject keeps its keys sorted, which is the order the pages have always received.
    QByteArray out;
    Json::writeValue(out, map, Json::WriteOptions{.escapeSlashes = true});
    // Empty output means the write failed; "{}" still leaves a valid object literal where the map
    // is pasted into the script.
    return out.isEmpty() ? QStringLiteral("{}") : QString::fromUtf8(out);
}

QString desktopThemeApplicationScript(TorvaneTheme defaultTheme)
{
    QString script = resourceText("theme-application.js");
    // The map goes in as bare JSON, to be read as an object, while the theme ID below is turned
    // into a string literal first.
    script.replace(QLatin1String("__TORVANE_PALETTE_MAP__"), desktopThemePaletteMapJSON());
    script.replace(QLatin1String("__TORVANE_DEFAULT_THEME__"), javaScriptLiteral(defaultTheme.id()));
    return script;
}

QString desktopStyleSheet()
{
    return resourceText("desktop-minimal.css");
}

QString minimalDesktopThemeScript()
{
    QString script = resourceText("minimal-desktop.js");
    // The style sheet first: the theme script text carries no placeholder of its own.
    script.replace(QLatin1String("__TORVANE_DESKTOP_STYLE_SHEET__"), javaScriptLiteral(desktopStyleSheet()));
    script.replace(QLatin1String("__TORVANE_THEME_APPLICATION_SCRIPT__"),
                   desktopThemeApplicationScript(TorvaneTheme::WashiStudio));
    return script;
}

QString applyDesktopThemeScript(TorvaneTheme theme)
{
    // The `&&` test makes the call do nothing on a page that has not defined the function. For the
    // ID "studio" the text ends in `('studio')`; the ID is placed between the quotes as it is, so
    // it must hold no quote or backslash.
    return QStringLiteral("window.torvaneApplyDesktopTheme && window.torvaneApplyDesktopTheme('") + theme.id()
        + QStringLiteral("')");
}

QList<QWebEngineScript> userScripts(TorvaneTheme startTheme)
{
    QWebEngineScript application;
    application.setName(QStringLiteral("torvane-theme-application"));
    application.setSourceCode(desktopThemeApplicationScript(startTheme));
    application.setInjectionPoint(QWebEngineScript::DocumentCreation);
    // The main world shares `window` with the page's own scripts, so a function defined there can
    // be reached by them.
    application.setWorldId(QWebEngineScript::MainWorld);
    application.setRunsOnSubFrames(false);

    QWebEngineScript minimal;
    minimal.setName(QStringLiteral("torvane-desktop-minimal"));
    minimal.setSourceCode(minimalDesktopThemeScript());
    minimal.setInjectionPoint(QWebEngineScript::DocumentReady);
    minimal.setWorldId(QWebEngineScript::MainWorld);
    minimal.setRunsOnSubFrames(false);
    return {application, minimal};
}

bool install(QQuickItem *webEngineView, TorvaneTheme startTheme)
{
    bool ok = true;
    for (const QWebEngineScript &script : userScripts(startTheme))
        ok = PageBridge::insertUserScript(webEngineView, script) && ok;
    return ok;
}

} // namespace ThemeInjection
