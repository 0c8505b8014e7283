#pragma once

#include "host/apiresponse.h"
#include "host/workspaceorigin.h"

#include <QBasicTimer>
#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QNetworkCookie>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <chrono>
#include <functional>
#include <optional>

class AuthenticatedRequest;
class QNetworkAccessManager;
class QNetworkCookieJar;
class SessionCookieMirror;

// The one funnel of every call to the service: resolves the path against the workspace
// API base, sends the caller's request once with the desktop client's headers and the
// session cookies of the mirror, stores the reply's cookies in both cookie stores, and hands
// the raw body and status back on the GUI thread. The status is never judged here.
//
// A request captures the session generation when it is made; if the generation has changed
// by the time the cookies are read, the reply arrives, or its cookies are stored, the request
// ends without calling its completion, so no caller sees data of a previous account.
class AuthenticatedRequestLayer : public QObject
{
    Q_OBJECT

public:
    struct Context
    {
        // The current session generation; read on the GUI thread at each check.
        std::function<QUuid()> sessionGeneration;
        // The main web view's current URL (empty when it shows nothing).
        std::function<QUrl()> currentWebURL;
    };

    static constexpr std::chrono::milliseconds DefaultTransferTimeout{20000};
    static constexpr std::chrono::milliseconds DefaultOverallDeadline{60000};
    static constexpr qint64 DefaultMaximumBodySize = 16 * 1024 * 1024;
    static constexpr int MaximumRedirects = 10;
    // The most reply data Qt holds unread for a request (see send()).
    static constexpr qint64 ReadSliceBytes = 512 * 1024;

    AuthenticatedRequestLayer(Context context, SessionCookieMirror *cookies, QObject *parent = nullptr);
    ~AuthenticatedRequestLayer() override;

    // Called on the GUI thread. The completion runs at most once, on the GUI thread; it runs
    // before perform() returns only for a URL that cannot be built, or a caller's header name
    // or value holding a line break (CR, LF) or NUL (both invalidURL; nothing is sent). A request
    // dropped for a changed session generation, or still running when the layer is destroyed,
    // never completes.
    void perform(const QString &path, const QString &method, const std::optional<QByteArray> &body,
                 const DesktopAPIHeaders &headers, DesktopAPICompletion completion);

    // Requests started and not yet ended (completed or dropped).
    int pendingRequestCount() const { return int(m_requests.size()); }

    // With no activity for this long a request fails with a time-out (QNetworkReply::TimeoutError).
    void setTransferTimeout(std::chrono::milliseconds timeout) { m_transferTimeout = timeout; }
    std::chrono::milliseconds transferTimeout() const { return m_transferTimeout; }
    // No request, redirects included, runs longer than this, however steadily data arrives.
    void setOverallDeadline(std::chrono::milliseconds deadline) { m_overallDeadline = deadline; }
    std::chrono::milliseconds overallDeadline() const { return m_overallDeadline; }
    // A reply body larger than this fails the request.
    void setMaximumBodySize(qint64 bytes) { m_maximumBodySize = bytes; }
    qint64 maximumBodySize() const { return m_maximumBodySize; }

    // The base for other operations that need a page or URL base: a well-formed http(s)
    // override without user information, else the current page when its origin is trusted,
    // else the production agent page.
    static QUrl workspaceAPIBaseURL(const std::optional<QString> &environmentValue,
                                    const std::optional<QUrl> &currentWebURL);
    // "https://<production workspace host>/agent.html?source=mac_app".
    static QUrl productionAgentPageURL();

    // The absolute URL of one request under the request's own base rule, or none when it
    // cannot be built or its scheme (as written) is neither "https" nor "http".
    static std::optional<QUrl> requestURL(const QString &path, const std::optional<QString> &apiBaseOverride,
                                          const QUrl &currentWebURL, const QList<WorkspaceOrigin> &trustedOrigins);

    // True when the cookie is sent with a request to url (domain, path prefix and secure rules;
    // expiry, HttpOnly, SameSite and ports are not looked at).
    static bool cookieAppliesTo(const QNetworkCookie &cookie, const QUrl &url);
    // The "Cookie" value for url from cookies in their order; empty when none applies.
    static QByteArray cookieHeader(const QList<QNetworkCookie> &cookies, const QUrl &url);
    // The "Origin" value of url: scheme "://" host, and ":" port only when url states one;
    // empty when url has no scheme or host.
    static QByteArray originHeader(const QUrl &url);
    // The header fields of one request, in the order they are set; a later setting of a field
    // replaces the value of an earlier one in place (names compare case-insensitively).
    static QList<std::pair<QByteArray, QByteArray>> requestHeaders(const QUrl &url, bool hasBody,
                                                                   const DesktopAPIHeaders &callerHeaders,
                                                                   const QList<QNetworkCookie> &cookies);

    // Whether a timer still runs for the time-outs of running requests (none once all ended).
    bool isWatchingExpiry() const { return m_expiryTimer.isActive(); }

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    friend class AuthenticatedRequest;

    // The base of one request: the override when it parses, else the trusted page or the
    // production agent page. The override's parse is kept for as long as its text stays.
    std::optional<QUrl> resolve(const QString &path);
    // Makes sure the expiry timer fires no later than `within` from now.
    void watchExpiry(std::chrono::milliseconds within);

    Context m_context;
    QPointer<SessionCookieMirror> m_cookies;
    QNetworkAccessManager *m_network = nullptr;
    QNetworkCookieJar *m_cookieRules = nullptr;
    // What every request carries apart from its URL and header fields.
    QNetworkRequest m_requestTemplate;
    // The request built last, reused while requests go to the same URL with the same fields
    // (Qt parses some fields as they are set, the cookies above all).
    struct BuiltRequest
    {
        QUrl url;
        QList<std::pair<QByteArray, QByteArray>> leadingFields;
        QList<QNetworkCookie> cookies;
        QNetworkRequest request;
    };
    std::optional<BuiltRequest> m_lastBuilt;
    QList<AuthenticatedRequest *> m_requests;
    // One timer watches the idle time-out and deadline of every running request, so that a
    // request neither registers nor kills a timer of its own.
    QBasicTimer m_expiryTimer;
    QDeadlineTimer m_expiryDue;
    QString m_overrideText;
    QUrl m_overrideUrl;
    // The path resolved last against the override, and its URL.
    std::optional<std::pair<QString, std::optional<QUrl>>> m_lastResolved;
    std::chrono::milliseconds m_transferTimeout = DefaultTransferTimeout;
    std::chrono::milliseconds m_overallDeadline = DefaultOverallDeadline;
    qint64 m_maximumBodySize = DefaultMaximumBodySize;
};
