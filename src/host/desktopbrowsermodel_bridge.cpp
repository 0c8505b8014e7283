// What pages in the main web view reach through the page bridge, and the theme scripts
// every page of the main view receives.

#include "host/desktopbrowsermodel.h"

#include "foundation/json.h"
#include "foundation/torvanetheme.h"
#include "host/themeinjection.h"

#include <QVariantMap>

QString DesktopBrowserModel::desktopThemeApplicationScript(const TorvaneTheme &defaultTheme)
{
    return ThemeInjection::desktopThemeApplicationScript(defaultTheme);
}

QString DesktopBrowserModel::minimalDesktopThemeScript()
{
    return ThemeInjection::minimalDesktopThemeScript();
}

void DesktopBrowserModel::evaluateInMainView(const QString &script)
{
    if (m_webView)
        m_webView->runJavaScript(script);
}

void DesktopBrowserModel::handleDesktopActionRequest(const QJsonObject &request)
{
    handleDesktopActionRequest(request.toVariantMap());
}

void DesktopBrowserModel::handleLocalOpenAIRequest(const QJsonObject &request)
{
    // The direct OpenAI path is not part of this build yet: answer, so the page never waits.
    const QJsonValue id = request.value(QStringLiteral("id"));
    const bool isStatus = request.value(QStringLiteral("action")).toString() == QLatin1String("status");
    Json::OrderedObject answer;
    answer.insert(QStringLiteral("id"), id.isString() ? id.toString() : newUpperCaseUUID())
        .insert(QStringLiteral("ok"), false)
        .insert(QStringLiteral("kind"), isStatus ? QStringLiteral("status") : QStringLiteral("message"))
        .insert(QStringLiteral("enabled"), false)
        .insert(QStringLiteral("hasAPIKey"), false)
        .insert(QStringLiteral("error"), QStringLiteral("Direct OpenAI answers are not available yet."));
    evaluateInMainView(desktopOpenAIUpdateScript(answer));
}

void DesktopBrowserModel::applyConversationThreadSnapshot(const QJsonObject &snapshot)
{
    // Conversation history sync is not part of this build yet; the page keeps its own list.
    Q_UNUSED(snapshot)
}
