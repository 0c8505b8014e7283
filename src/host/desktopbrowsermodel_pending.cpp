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
