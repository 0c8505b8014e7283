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


// ---- Chat page (chat page room) --------------------------------------------------------------

QString DesktopBrowserModel::desktopChatHTML()
{
    return QStringLiteral("<!doctype html><html><head><meta charset=\"utf-8\"><title>Kov AI</title></head>"
                          "<body></body></html>");
}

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

// ---- In-app browser tabs and desktop actions (browsing room) ---------------------------------

BrowserTabSnapshot BrowserTabSession::snapshot() const
{
    const QUrl current = webView->url();
    return BrowserTabSnapshot{id, webView->title().value_or(fallbackTitle),
                              (current.isEmpty() ? requestedURL : current).toString(QUrl::FullyEncoded),
                              webView->isLoading()};
}

BrowserTabSession *DesktopBrowserModel::selectedBrowserSession() const
{
    for (const auto &session : m_browserTabSessions) {
        if (m_selectedBrowserTabID && session->id == *m_selectedBrowserTabID)
            return session.get();
    }
    return m_browserTabSessions.front().get();
}

void DesktopBrowserModel::refreshBrowserTabSnapshots()
{
    QList<BrowserTabSnapshot> snapshots;
    for (const auto &session : m_browserTabSessions)
        snapshots.append(session->snapshot());
    setBrowserTabs(snapshots);
}

void DesktopBrowserModel::refreshBrowserTabSnapshot(WebViewHandle *webView)
{
    const BrowserTabSession *session = sessionFor(webView);
    if (!session)
        return;
    QList<BrowserTabSnapshot> snapshots = m_browserTabs;
    for (BrowserTabSnapshot &snapshot : snapshots) {
        if (snapshot.id == session->id)
            snapshot = session->snapshot();
    }
    setBrowserTabs(snapshots);
}

void DesktopBrowserModel::loadCurrentBrowserTab(const QUrl &url, const QString &title)
{
    BrowserTabSession *session = selectedBrowserSession();
    session->requestedURL = url;
    session->fallbackTitle = title;
    session->webView->load(url);
    updateState(session->webView);
}

void DesktopBrowserModel::openInAppBrowserTab(const QUrl &url, const QString &title)
{
    WebViewHandle *view = makeBrowserWebView();
    auto session = std::make_unique<BrowserTabSession>(view, url, title.isEmpty() ? displayTitle(url) : title);
    const QUuid id = session->id;
    m_browserTabSessions.push_back(std::move(session));
    qCInfo(TorvaneLog::browser()).noquote()
        << QStringLiteral("Opened in-app tab host=%1 tabs=%2")
               .arg(url.host().isEmpty() ? QStringLiteral("unknown") : url.host())
               .arg(m_browserTabSessions.size());
    setSelectedBrowserTabID(id);
    refreshBrowserTabSnapshots();
    setActiveRoute(TorvaneRoute::browserWorkspace());
    view->load(url);
    updateState(view);
}

QUrl DesktopBrowserModel::managedBrowserBaseURL() const
{
    const QUrl current = m_webView->url();
    return workspaceAPIBaseURL(TorvaneRuntime::apiBaseOverride(),
                               current.isEmpty() ? std::nullopt : std::optional<QUrl>(current));
}

void DesktopBrowserModel::handleDesktopActionRequest(const QVariantMap &body)
{
    if (body.value(QStringLiteral("action")).toString() == QLatin1String("syncConversationThreads"))
        return;
    publishDesktopActionUpdate(body.value(QStringLiteral("id")).toString(), false, std::nullopt,
                               QStringLiteral("Kov AI does not know that desktop action yet."));
}

void DesktopBrowserModel::publishDesktopActionUpdate(const QString &id, bool ok, const std::optional<QString> &text,
                                                     const std::optional<QString> &error)
{
    m_webView->runJavaScript(desktopActionUpdateScript(id, ok, text, error));
}

// ---- Voice and dictation (voice room) --------------------------------------------------------

void DesktopBrowserModel::loadRealtimeVoiceAgent()
{
    setVoiceLoadError(std::nullopt);
    setVoiceSignal(DesktopSurfaceSignal::Connecting);
    setActiveRoute(TorvaneRoute::voice());
    m_isShowingDesktopChat = false;
    QUrl page;
    const QString override = qEnvironmentVariable("TORVANE_REALTIME_AGENT_URL");
    if (!override.isEmpty())
        page = QUrl(override, QUrl::StrictMode);
    if (!page.isValid() || page.isEmpty())
        page = managedBrowserBaseURL().resolved(QUrl(QStringLiteral("/voice.html?source=mac_app&desktop=1&surface=voice")));
    setCurrentURLString(page.toString(QUrl::FullyEncoded));
    m_webView->load(page);
}

void DesktopBrowserModel::startSpeechRecognition(const QString &draft)
{
    m_speechDraftPrefix = draft;
    Json::OrderedObject update;
    update.insert(QStringLiteral("status"), "error")
        .insert(QStringLiteral("message"), "Speech recognition is unavailable on this computer.");
    m_webView->runJavaScript(QStringLiteral("if (window.torvaneDesktopSpeechUpdate) {\n  window.torvaneDesktopSpeechUpdate(")
                             + QString::fromUtf8(update.toJson(Json::WriteOptions{true})) + QStringLiteral(");\n}"));
}

void DesktopBrowserModel::stopSpeechRecognition(bool notifyWeb, bool /*cancelTask*/)
{
    m_isDictating = false;
    if (!notifyWeb || !m_webView)
        return;
    m_webView->runJavaScript(QStringLiteral(
        "if (window.torvaneDesktopSpeechUpdate) {\n  window.torvaneDesktopSpeechUpdate({\"status\":\"stopped\"});\n}"));
}

// ---- Connectors (connectors room) ------------------------------------------------------------

std::optional<QString> DesktopBrowserModel::connectorCallbackSlug(const QUrl &url)
{
    if (!WorkspaceOrigins::isTrustedOrigin(url, WorkspaceOrigins::trustedWorkspaceOrigins())
        || url.path() != QLatin1String("/agent.html"))
        return std::nullopt;
    const QUrlQuery query(url);
    if (query.queryItemValue(QStringLiteral("surface"), QUrl::FullyDecoded) != QLatin1String("connectors"))
        return std::nullopt;
    static const QRegularExpression slugPattern(QStringLiteral("^[a-z0-9_]+$"));
    const QString slug = query.queryItemValue(QStringLiteral("connector"), QUrl::FullyDecoded);
    if (!slugPattern.match(slug).hasMatch())
        return std::nullopt;
    return slug;
}

void DesktopBrowserModel::completeConnectorAuthorization(const QString &slug)
{
    load(TorvaneRoute::connectors());
    Q_EMIT AppNotifier::instance()->connectorAuthorizationCompleted(slug);
}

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
