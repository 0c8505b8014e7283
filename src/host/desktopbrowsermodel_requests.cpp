// The model's one funnel to the service: every store's request goes through the request
// layer, which reads the session cookies from the mirror the model was given.

#include "host/desktopbrowsermodel.h"

#include "host/cookiemirror.h"
#include "host/requestlayer.h"
#include "host/workspaceorigin.h"

#include <QTimer>

void DesktopBrowserModel::setSessionCookieMirror(SessionCookieMirror *mirror)
{
    if (m_sessionCookieMirror == mirror)
        return;
    m_sessionCookieMirror = mirror;
    // A server filling the cookie caps must not push the account's session out.
    if (mirror)
        mirror->setEvictedLast([](const QNetworkCookie &cookie) {
            return cookie.name() == WorkspaceOrigins::sessionCookieName().toUtf8();
        });
    // A layer reads one mirror for its whole life; the next request builds a new one.
    // Requests in flight finish on the old layer, which the model still parents.
    if (m_requestLayer)
        m_requestLayer->setObjectName(QStringLiteral("retiredRequestLayer"));
    m_requestLayer = nullptr;
}

SessionCookieMirror *DesktopBrowserModel::sessionCookieMirror() const
{
    return m_sessionCookieMirror;
}

void DesktopBrowserModel::performAuthenticatedAPIRequest(const QString &path, const QString &method,
                                                         const std::optional<QByteArray> &body,
                                                         const DesktopAPIHeaders &headers,
                                                         DesktopAPICompletion completion)
{
    SessionCookieMirror *mirror = sessionCookieMirror();
    if (!mirror) {
        // A model without cookies cannot authenticate anything; say so, never send blind.
        if (completion) {
            QTimer::singleShot(0, this, [completion = std::move(completion)] {
                completion(DesktopAPIResult(DesktopAPIRequestError::invalidURL()));
            });
        }
        return;
    }
    if (!m_requestLayer) {
        QPointer<DesktopBrowserModel> self(this);
        AuthenticatedRequestLayer::Context context{
            [self] { return self ? self->sessionGeneration() : QUuid(); },
            [self] { return self ? self->mainWebViewURL() : QUrl(); },
        };
        m_requestLayer = new AuthenticatedRequestLayer(std::move(context), mirror, this);
    }
    m_requestLayer->perform(path, method, body, headers, std::move(completion));
}

QUrl DesktopBrowserModel::workspaceAPIBaseURL(const std::optional<QString> &environmentValue,
                                              const std::optional<QUrl> &currentWebURL)
{
    return AuthenticatedRequestLayer::workspaceAPIBaseURL(environmentValue, currentWebURL);
}
