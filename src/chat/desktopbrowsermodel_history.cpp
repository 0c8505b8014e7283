// Conversation history: the chat page's thread-list snapshots, the native fetch of the
// Monochrome surface, and opening threads through the chat page's hooks.

#include "host/desktopbrowsermodel.h"

#include "chat/conversationrules.h"
#include "foundation/text.h"
#include "foundation/torvanelog.h"
#include "foundation/torvanesettings.h"
#include "foundation/torvanetheme.h"

#include <QPointer>
#include <QTimer>

// The page's message either reports that it is ready or carries a thread list. A list is stored
// only for the account the native history currently holds, and the ready report is handled first
// because it needs no account to be acted on.
void DesktopBrowserModel::applyConversationThreadSnapshot(const QJsonObject &snapshot)
{
    if (snapshot.value(QLatin1String("action")).toString() == ConversationRules::pageReadyAction()) {
        pageReportedReady();
        return;
    }
    const auto parsed = ConversationRules::conversationSnapshot(snapshot);
    if (!parsed)
        return;
    // The generation is captured now and compared again in the deferred step, so a snapshot taken
    // under one history epoch is dropped if the epoch changes before the timer fires, even when
    // the account id is the same.
    const QUuid generation = m_nativeHistory.generation;
    if (!m_nativeHistory.accountID || *m_nativeHistory.accountID != parsed->accountID)
        return;

    // One turn later, and only if the account and its history epoch are still the same.
    QPointer<DesktopBrowserModel> self(this);
    QTimer::singleShot(0, this, [self, generation, value = *parsed] {
        if (!self)
            return;
        const DesktopConversationHistory &current = self->m_nativeHistory;
        if (!current.accountID || *current.accountID != value.accountID || current.generation != generation)
            return;
        qCInfo(TorvaneLog::navigation()).noquote()
            << QStringLiteral("Conversation state synced threadCount=%1").arg(value.threads.size());
        // Working on a copy of the current history keeps its loading flag and error, so a page
        // snapshot that arrives during a native fetch does not end that fetch.
        DesktopConversationHistory next = current;
        if (next.threads != value.threads)
            next.threads = value.threads;
        if (next.activeThreadID != value.activeThreadID)
            next.activeThreadID = value.activeThreadID;
        // The page posts periodically: an unchanged list must not redraw the sidebars.
        if (next != current)
            self->setNativeHistory(next);
    });
}

// Two sources can be refreshed in one call: the native list, under the Monochrome theme only, and
// the page's own list, when the chat page is showing. The native part checks the sign-in itself,
// so it can run before the check here.
void DesktopBrowserModel::refreshConversationHistory()
{
    if (TorvaneTheme::current(*m_settings).id() == TorvaneTheme(TorvaneTheme::DoviMonochrome).id())
        refreshMonochromeHistory();
    if (!m_workspaceSessionState.isAuthenticated())
        return;
    if (m_isShowingDesktopChat)
        m_webView->runJavaScript(ConversationRules::refreshConversationHistoryScript());
}

// The loading flag doubles as a lock: a second call while a fetch is running returns at once. Only
// that flag and the error change at the start, so the old threads stay in place until the reply
// arrives.
void DesktopBrowserModel::refreshMonochromeHistory()
{
    if (!m_workspaceSessionState.isAuthenticated() || m_nativeHistory.loading)
        return;
    const QString accountID = m_workspaceSessionState.identity().id;
    const QUuid generation = m_nativeHistory.generation;
    DesktopConversationHistory loading = m_nativeHistory;
    loading.loading = true;
    loading.error.reset();
    setNativeHistory(loading);

    QPointer<DesktopBrowserModel> self(this);
    performAuthenticatedAPIRequest(
        ConversationRules::nativeHistoryPath(), QStringLiteral("GET"), std::nullopt, {},
        [self, accountID, generation](const DesktopAPIResult &result) {
            // The result is captured by value because this step runs a turn after the callback,
            // when its reference may no longer be valid.
            QTimer::singleShot(0, self, [self, accountID, generation, result] {
                if (!self)
                    return;
                DesktopConversationHistory next = self->m_nativeHistory;
                if (!next.accountID || *next.accountID != accountID || next.generation != generation)
                    return;
                next.loading = false;
                // Threads come back only for a successful result that also passes the stricter
                // reply check, so a 204 ends as an error. An empty list still counts as success,
                // since the optional is tested and not its size. On failure the earlier threads
                // are kept beside the error.
                const auto threads = result.isSuccess()
                    ? ConversationRules::nativeHistoryThreads(result.response().statusCode, result.response().data)
                    : std::nullopt;
                if (threads)
                    next.threads = *threads;
                else
                    next.error = ConversationRules::historyRefreshError();
                self->setNativeHistory(next);
            });
        });
}

// An id that fails the rules changes nothing, not even the route: " abc " opens "abc", while "a/b"
// is ignored.
void DesktopBrowserModel::openConversationThread(const QString &threadID)
{
    const auto id = ConversationRules::normalizedConversationThreadID(std::optional<QString>(threadID));
    if (!id)
        return;
    setActiveRoute(TorvaneRoute::agent());
    if (m_isShowingDesktopChat) {
        // While the page is still starting its hook is missing; it is called once the page reports ready.
        runPageHookWhenReady(QStringLiteral("torvaneDesktopOpenThread"),
                             ConversationRules::reportingHookScript(QStringLiteral("torvaneDesktopOpenThread"),
                                                                    ConversationRules::openThreadScript(*id)));
        return;
    }
    load(TorvaneRoute::agent());
    QPointer<DesktopBrowserModel> self(this);
    // The retry runs the whole method again with the normalized id. If the chat page is showing by
    // then, it takes the hook path above; otherwise it loads the route once more and waits again.
    QTimer::singleShot(900, this, [self, value = *id] {
        if (self)
            self->openConversationThread(value);
    });
}
