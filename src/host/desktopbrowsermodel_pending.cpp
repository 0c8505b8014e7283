// PLACEHOLDERS. Operations of the model whose rooms are not built yet, with the least
// behaviour the host needs from them. Each room moves its operations into its own file
// (desktopbrowsermodel_<room>.cpp) and deletes them here.

#include "host/desktopbrowsermodel.h"

#include "foundation/json.h"
#include "foundation/torvanelog.h"
#include "foundation/torvaneruntime.h"
#include "foundation/torvanesettings.h"
#include "foundation/torvanetheme.h"
#include "host/javascript.h"
#include "foundation/appnotifier.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTimer>
#include <QUrlQuery>

// ---- Agent packs (packs room) ----------------------------------------------------------------

namespace AgentPackCatalog {

QList<AgentUseCasePack> all()
{
    return {};
}

QString canonicalPackID(const QString &id)
{
    if (id == QLatin1String("business-services"))
        return QStringLiteral("business-local-services");
    if (id == QLatin1String("business-software"))
        return QStringLiteral("business-saas");
    return id;
}

std::optional<AgentUseCasePack> pack(const QString &id)
{
    const QString canonical = canonicalPackID(id);
    for (const AgentUseCasePack &candidate : all()) {
        if (candidate.id == canonical)
            return candidate;
    }
    return std::nullopt;
}

} // namespace AgentPackCatalog

std::optional<AgentUseCasePack> DesktopBrowserModel::pack(const QString &id) const
{
    const QString canonical = AgentPackCatalog::canonicalPackID(id);
    for (const AgentUseCasePack &candidate : m_agentPackCatalog) {
        if (candidate.id == canonical)
            return candidate;
    }
    return AgentPackCatalog::pack(canonical);
}

void DesktopBrowserModel::refreshAgentPackCatalog()
{
    // No remote catalog yet: the built-in one stays.
}

void DesktopBrowserModel::openPackWorkspace(const AgentUseCasePack &pack, const std::optional<AgentPackHelper> &helper,
                                            const std::optional<QString> &starterPrompt)
{
    setActiveRoute(TorvaneRoute::packWorkspace(pack.id));
    setSelectedPackHelperID(helper ? std::optional<QString>(helper->id) : std::nullopt);
    const QString prompt = starterPrompt.value_or(QString()).trimmed();
    m_pendingPackWorkspacePrompt = prompt.isEmpty() ? std::nullopt : std::optional<QString>(prompt);
    m_isShowingDesktopChat = true;
    setCurrentURLString(QStringLiteral("torvane://workspace/") + pack.id);
    setTitle(pack.title + QStringLiteral(" Workspace"));
    const QUrl current = m_webView->url();
    loadChatPage(workspaceAPIBaseURL(TorvaneRuntime::apiBaseOverride(),
                                     current.isEmpty() ? std::nullopt : std::optional<QUrl>(current)));
}

void DesktopBrowserModel::configurePackWorkspace(const AgentUseCasePack &pack, double afterSeconds, int attempt)
{
    QPointer<DesktopBrowserModel> self(this);
    QTimer::singleShot(int(afterSeconds * 1000), this, [self, pack, attempt] {
        if (!self)
            return;
        const QString script = QStringLiteral("(function() {\n  if (!window.torvaneDesktopOpenPackWorkspace) {\n"
                                              "    return \"missing\";\n  }\n  window.torvaneDesktopOpenPackWorkspace(")
            + QString::fromUtf8(QJsonDocument(self->packWorkspacePayload(pack)).toJson(QJsonDocument::Compact))
            + QStringLiteral(");\n  return \"configured\";\n})();");
        self->m_webView->runJavaScript(script, [self, pack, attempt](const QVariant &result) {
            if (!self)
                return;
            if (result.toString() == QLatin1String("configured")) {
                self->m_pendingPackWorkspacePrompt.reset();
                return;
            }
            if (attempt < 11)
                self->configurePackWorkspace(pack, 0.35, attempt + 1);
        });
    });
}

QJsonObject DesktopBrowserModel::packWorkspacePayload(const AgentUseCasePack &pack) const
{
    QJsonArray helpers;
    for (const AgentPackHelper &helper : pack.helpers)
        helpers.append(QJsonObject{{QStringLiteral("id"), helper.id}, {QStringLiteral("name"), helper.name}});
    return QJsonObject{
        {QStringLiteral("id"), pack.id},
        {QStringLiteral("title"), pack.title},
        {QStringLiteral("workspaceName"), pack.title + QStringLiteral(" Workspace")},
        {QStringLiteral("helpers"), helpers},
        {QStringLiteral("selectedHelperId"),
         m_selectedPackHelperID ? QJsonValue(*m_selectedPackHelperID) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("starterPrompt"),
         m_pendingPackWorkspacePrompt ? QJsonValue(*m_pendingPackWorkspacePrompt) : QJsonValue(QJsonValue::Null)},
    };
}

void DesktopBrowserModel::selectPackHelper(const std::optional<AgentPackHelper> &helper, const AgentUseCasePack &)
{
    m_webView->runJavaScript(
        QStringLiteral("(function() {\n  if (!window.torvaneDesktopSelectPackAgent) {\n    return \"missing\";\n  }\n"
                       "  window.torvaneDesktopSelectPackAgent(")
        + (helper ? javaScriptLiteral(helper->id) : QStringLiteral("null"))
        + QStringLiteral(");\n  return \"selected\";\n})();"));
}

void DesktopBrowserModel::prepareAgentPrompt(const QString &prompt, const QString &subagent)
{
    const auto pending =
        PendingAgentPrompt::make(prompt, subagent.isEmpty() ? std::nullopt : std::optional<QString>(subagent));
    if (!pending)
        return;
    m_pendingAgentPrompt = pending;
    setActiveRoute(TorvaneRoute::agent());
    if (!m_isShowingDesktopChat) {
        load(TorvaneRoute::agent());
        return;
    }
    QPointer<DesktopBrowserModel> self(this);
    const PendingAgentPrompt value = *pending;
    injectAgentPrompt(value.prompt(), value.subagent(), [self, value](bool prepared) {
        if (self && prepared && self->m_pendingAgentPrompt == value)
            self->m_pendingAgentPrompt.reset();
    });
}

void DesktopBrowserModel::useSubagent(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return;
    prepareAgentPrompt(QStringLiteral("Act as the ") + trimmed
                           + QStringLiteral(" helper. Start by defining your role, the inputs you need, the decisions "
                                            "you can make, and what needs owner approval."),
                       trimmed);
}

void DesktopBrowserModel::useAgentPackHelper(const QString &packTitle, const AgentPackHelper &helper,
                                             const QString &approvalRule)
{
    // The placeholder helper record has no role or steps yet: the pack is opened with the
    // helper when the catalog knows it, otherwise the chat gets the shortest honest prompt.
    for (const AgentUseCasePack &candidate : m_agentPackCatalog) {
        if (candidate.title == packTitle) {
            openPackWorkspace(candidate, helper, std::nullopt);
            return;
        }
    }
    prepareAgentPrompt(QStringLiteral("Use the ") + helper.name + QStringLiteral(" helper from my ") + packTitle
                           + QStringLiteral(" pack. Keep this approval rule in force: ") + approvalRule,
                       helper.name);
}

void DesktopBrowserModel::injectAgentPrompt(const QString &prompt, const std::optional<QString> &subagent,
                                            std::function<void(bool prepared)> completion)
{
    const QString script =
        QStringLiteral("(function() {\n  const prompt = ") + javaScriptLiteral(prompt) + QStringLiteral(";\n  const title = ")
        + (subagent ? javaScriptLiteral(*subagent) : QStringLiteral("null"))
        + QStringLiteral(";\n  if (window.torvaneDesktopPreparePrompt) {\n"
                         "    window.torvaneDesktopPreparePrompt(prompt, title || null);\n    return \"prepared\";\n  }\n"
                         "  return \"missing\";\n})();");
    m_webView->runJavaScript(script, [completion = std::move(completion)](const QVariant &result) {
        if (completion)
            completion(result.toString() == QLatin1String("prepared"));
    });
}

// ---- Voice and dictation (voice room) --------------------------------------------------------

// ---- Agent phone (phone room) ----------------------------------------------------------------

void DesktopBrowserModel::refreshAgentPhone()
{
    if (!m_workspaceSessionState.isAuthenticated() || m_isAgentPhoneActionInFlight)
        return;
    setAgentPhoneActionInFlight(true);
    QPointer<DesktopBrowserModel> self(this);
    performAuthenticatedAPIRequest(QStringLiteral("/api/account/phone"), QStringLiteral("GET"), std::nullopt, {},
                                   [self](const DesktopAPIResult &result) {
                                       if (!self)
                                           return;
                                       self->setAgentPhoneActionInFlight(false);
                                       if (!result.isSuccess())
                                           self->setAgentPhoneError(result.error().description());
                                       else if (result.response().statusCode >= 200 && result.response().statusCode < 300)
                                           self->setAgentPhoneError(QString());
                                   });
}
