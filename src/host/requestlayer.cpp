#include "host/requestlayer.h"

#include "foundation/torvaneruntime.h"
#include "host/cookiemirror.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace {

// Exposes Qt's own acceptance rule for a reply's cookie (domain must match the request host
// and not be a public suffix); the jar itself is never used to store anything.
class CookieRules : public QNetworkCookieJar
{
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    bool accepts(const QNetworkCookie &cookie, const QUrl &url) const { return validateCookie(cookie, url); }
};

bool isAsciiLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// The scheme exactly as the text spells it, before any normalisation (QUrl lower-cases it).
QString writtenScheme(const QString &text)
{
    if (text.isEmpty() || !isAsciiLetter(text.front().unicode()))
        return {};
    for (qsizetype i = 1; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == u':')
            return text.left(i);
        if (!(isAsciiLetter(c) || (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.'))
            return {};
    }
    return {};
}

bool sameField(const QByteArray &a, const QByteArray &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

void setField(QList<std::pair<QByteArray, QByteArray>> &fields, const QByteArray &name, const QByteArray &value)
{
    for (auto &field : fields) {
        if (sameField(field.first, name)) {
            field.second = value;
            return;
        }
    }
    fields.append({name, value});
}

// Failures below HTTP: no reply, or one cut off. Qt also reports 4xx and 5xx statuses as
// errors; those are replies like any other.
bool isTransportFailure(QNetworkReply::NetworkError error)
{
    if (error == QNetworkReply::NoError)
        return false;
    if (error == QNetworkReply::ProtocolUnknownError || error == QNetworkReply::ProtocolFailure)
        return true;
    const int code = int(error);
    return code < 100 || (code < 200 && error != QNetworkReply::ProxyAuthenticationRequiredError);
}

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

} // namespace

// One request from perform() to its completion or drop; a child of the layer, so it ends
// silently with it.
class AuthenticatedRequest : public QObject
{
public:
    AuthenticatedRequest(AuthenticatedRequestLayer *layer, QUuid generation, QUrl url, QString method,
                         std::optional<QByteArray> body, DesktopAPIHeaders headers, DesktopAPICompletion completion)
        : QObject(layer),
          m_layer(layer),
          m_generation(generation),
          m_originalUrl(url),
          m_url(std::move(url)),
          m_method(std::move(method)),
          m_body(std::move(body)),
          m_headers(std::move(headers)),
          m_completion(std::move(completion))
    {
        ++m_layer->m_pending;
        m_idle.setSingleShot(true);
        m_deadline.setSingleShot(true);
        connect(&m_idle, &QTimer::timeout, this, &AuthenticatedRequest::checkIdle);
        connect(&m_deadline, &QTimer::timeout, this, [this] { abortWith(timedOut()); });
    }

    // Runs from the event loop after perform() returned, where the cookie read would answer.
    void start()
    {
        if (!generationCurrent()) {
            drop();
            return;
        }
        m_deadline.start(m_layer->m_overallDeadline);
        send();
    }

private:
    static DesktopAPIRequestError timedOut()
    {
        return DesktopAPIRequestError::transport(QNetworkReply::TimeoutError,
                                                 QStringLiteral("The request timed out."));
    }

    DesktopAPIRequestError tooLarge() const
    {
        return DesktopAPIRequestError::transport(
            QNetworkReply::UnknownContentError,
            QStringLiteral("The response from the service was larger than %1.")
                .arg(QLocale::c().formattedDataSize(m_layer->m_maximumBodySize, 0, QLocale::DataSizeIecFormat)));
    }

    bool generationCurrent() const
    {
        return m_layer && m_layer->m_context.sessionGeneration && m_layer->m_context.sessionGeneration() == m_generation;
    }

    void send()
    {
        QList<QNetworkCookie> cookies;
        if (m_layer->m_cookies)
            cookies = m_layer->m_cookies->allCookies();

        QNetworkRequest request(m_url);
        // Cookies go in and out by hand; Qt's redirect handling would replay them to any host.
        request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        const auto fields =
            AuthenticatedRequestLayer::requestHeaders(m_url, m_body.has_value(), m_headers, cookies);
        for (const auto &field : fields)
            request.setRawHeader(field.first, field.second);

        const QByteArray verb = m_method.toLatin1();
        m_reply = m_body ? m_layer->m_network->sendCustomRequest(request, verb, *m_body)
                         : m_layer->m_network->sendCustomRequest(request, verb);
        m_reply->setParent(this);
        m_data.clear();
        connect(m_reply, &QNetworkReply::metaDataChanged, this, &AuthenticatedRequest::onMetaData);
        connect(m_reply, &QNetworkReply::readyRead, this, &AuthenticatedRequest::onReadyRead);
        connect(m_reply, &QNetworkReply::uploadProgress, this, &AuthenticatedRequest::restartIdle);
        connect(m_reply, &QNetworkReply::downloadProgress, this, &AuthenticatedRequest::restartIdle);
        connect(m_reply, &QNetworkReply::finished, this, &AuthenticatedRequest::onFinished);
        restartIdle();
    }

    // Activity only notes the time; the timer re-arms itself for the rest of the interval,
    // which keeps timer registration off the path of every chunk that arrives.
    void restartIdle()
    {
        if (!m_reply)
            return;
        m_lastActivity.start();
        if (!m_idle.isActive())
            m_idle.start(m_layer->m_transferTimeout);
    }

    void checkIdle()
    {
        if (!m_reply)
            return;
        const auto idleFor = std::chrono::milliseconds(m_lastActivity.elapsed());
        if (idleFor >= m_layer->m_transferTimeout) {
            abortWith(timedOut());
            return;
        }
        m_idle.start(m_layer->m_transferTimeout - idleFor);
    }

    void onMetaData()
    {
        restartIdle();
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > m_layer->m_maximumBodySize)
            abortWith(tooLarge());
    }

    void onReadyRead()
    {
        restartIdle();
        m_data += m_reply->readAll();
        if (m_data.size() > m_layer->m_maximumBodySize)
            abortWith(tooLarge());
    }

    void abortWith(const DesktopAPIRequestError &reason)
    {
        if (!m_reply || m_abortReason)
            return;
        m_abortReason = reason;
        m_reply->abort();
    }

    void onFinished()
    {
        QNetworkReply *reply = m_reply;
        if (!reply)
            return;
        m_reply = nullptr;
        m_idle.stop();
        reply->deleteLater();
        if (m_abortReason) {
            finish(*m_abortReason);
            return;
        }
        m_data += reply->readAll();
        if (m_data.size() > m_layer->m_maximumBodySize) {
            finish(tooLarge());
            return;
        }
        if (!generationCurrent()) {
            drop();
            return;
        }

        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const QNetworkReply::NetworkError error = reply->error();
        if (!status.isValid()) {
            finish(error != QNetworkReply::NoError ? DesktopAPIRequestError::transport(error, reply->errorString())
                                                   : DesktopAPIRequestError::invalidResponse());
            return;
        }
        if (isTransportFailure(error)) {
            finish(DesktopAPIRequestError::transport(error, reply->errorString()));
            return;
        }

        const int statusCode = status.toInt();
        const QList<QNetworkCookie> cookies = replyCookies(reply);
        if (isRedirect(statusCode)) {
            const QUrl location = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
            const QUrl target = location.isEmpty() ? QUrl() : m_url.resolved(location);
            if (mayFollow(target)) {
                if (m_redirects >= AuthenticatedRequestLayer::MaximumRedirects) {
                    finish(DesktopAPIRequestError::transport(QNetworkReply::TooManyRedirectsError,
                                                             QStringLiteral("Too many redirects.")));
                    return;
                }
                ++m_redirects;
                storeCookies(cookies, [this, target, statusCode] {
                    if (!generationCurrent()) {
                        drop();
                        return;
                    }
                    follow(target, statusCode);
                });
                return;
            }
        }

        DesktopAPIResponse response{m_data, statusCode};
        storeCookies(cookies, [this, response] { finish(response); });
    }

    QList<QNetworkCookie> replyCookies(QNetworkReply *reply) const
    {
        QList<QNetworkCookie> out;
        const auto parsed = reply->header(QNetworkRequest::SetCookieHeader).value<QList<QNetworkCookie>>();
        for (QNetworkCookie cookie : parsed) {
            cookie.normalize(m_url);
            if (static_cast<CookieRules *>(m_layer->m_cookieRules)->accepts(cookie, m_url))
                out.append(cookie);
        }
        return out;
    }

    void storeCookies(const QList<QNetworkCookie> &cookies, std::function<void()> then)
    {
        if (cookies.isEmpty() || !m_layer->m_cookies) {
            then();
            return;
        }
        QPointer<AuthenticatedRequest> self(this);
        m_layer->m_cookies->storeCookies(cookies, [self, then = std::move(then)] {
            if (self)
                then();
        });
    }

    // A redirect is followed only within the request's own origin or to a trusted workspace
    // origin; anywhere else would receive the session cookie.
    bool mayFollow(const QUrl &target) const
    {
        const auto origin = WorkspaceOrigin::fromUrl(target);
        if (!origin)
            return false;
        const auto own = WorkspaceOrigin::fromUrl(m_originalUrl);
        return (own && *own == *origin) || WorkspaceOrigins::trustedWorkspaceOrigins().contains(*origin);
    }

    void follow(const QUrl &target, int status)
    {
        // The usual browser rule: 303 becomes GET, and so does a POST answered with 301 or 302.
        const bool toGet = (status == 303 && m_method != QLatin1String("HEAD"))
            || ((status == 301 || status == 302) && m_method == QLatin1String("POST"));
        if (toGet) {
            m_method = QStringLiteral("GET");
            m_body.reset();
        }
        m_url = target;
        send();
    }

    void finish(const DesktopAPIResult &result)
    {
        if (!generationCurrent()) {
            drop();
            return;
        }
        DesktopAPICompletion completion = std::move(m_completion);
        m_completion = nullptr;
        end();
        if (completion)
            completion(result);
    }

    void drop() { end(); }

    void end()
    {
        if (m_ended)
            return;
        m_ended = true;
        m_idle.stop();
        m_deadline.stop();
        if (m_layer)
            --m_layer->m_pending;
        deleteLater();
    }

    QPointer<AuthenticatedRequestLayer> m_layer;
    QUuid m_generation;
    QUrl m_originalUrl;
    QUrl m_url;
    QString m_method;
    std::optional<QByteArray> m_body;
    DesktopAPIHeaders m_headers;
    DesktopAPICompletion m_completion;
    QNetworkReply *m_reply = nullptr;
    QByteArray m_data;
    QTimer m_idle;
    QElapsedTimer m_lastActivity;
    QTimer m_deadline;
    std::optional<DesktopAPIRequestError> m_abortReason;
    int m_redirects = 0;
    bool m_ended = false;
};

AuthenticatedRequestLayer::AuthenticatedRequestLayer(Context context, SessionCookieMirror *cookies, QObject *parent)
    : QObject(parent),
      m_context(std::move(context)),
      m_cookies(cookies),
      m_network(new QNetworkAccessManager(this)),
      m_cookieRules(new CookieRules(this))
{
}

AuthenticatedRequestLayer::~AuthenticatedRequestLayer()
{
    // Requests end with the layer, without completing.
    const auto requests = findChildren<AuthenticatedRequest *>(Qt::FindDirectChildrenOnly);
    for (AuthenticatedRequest *request : requests)
        delete request;
}

void AuthenticatedRequestLayer::perform(const QString &path, const QString &method,
                                        const std::optional<QByteArray> &body, const DesktopAPIHeaders &headers,
                                        DesktopAPICompletion completion)
{
    const QUuid generation = m_context.sessionGeneration ? m_context.sessionGeneration() : QUuid();
    const QUrl currentWebURL = m_context.currentWebURL ? m_context.currentWebURL() : QUrl();
    const auto url = requestURL(path, TorvaneRuntime::apiBaseOverride(), currentWebURL,
                                WorkspaceOrigins::trustedWorkspaceOrigins());
    if (!url) {
        if (completion)
            completion(DesktopAPIRequestError::invalidURL());
        return;
    }
    auto *request = new AuthenticatedRequest(this, generation, *url, method, body, headers, std::move(completion));
    QMetaObject::invokeMethod(request, [request] { request->start(); }, Qt::QueuedConnection);
}

QUrl AuthenticatedRequestLayer::productionAgentPageURL()
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(TorvaneRuntime::productionHosts().value(0));
    url.setPath(QStringLiteral("/agent.html"));
    url.setQuery(QStringLiteral("source=mac_app"));
    return url;
}

QUrl AuthenticatedRequestLayer::workspaceAPIBaseURL(const std::optional<QString> &environmentValue,
                                                    const std::optional<QUrl> &currentWebURL)
{
    if (environmentValue) {
        const QUrl url(*environmentValue, QUrl::StrictMode);
        const QString scheme = url.scheme().toLower();
        if (url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
            && !url.host().isEmpty() && !WorkspaceOrigin::hasUserInfo(url))
            return url;
    }
    if (currentWebURL
        && WorkspaceOrigins::isTrustedOrigin(*currentWebURL, WorkspaceOrigins::trustedWorkspaceOrigins()))
        return *currentWebURL;
    return productionAgentPageURL();
}

std::optional<QUrl> AuthenticatedRequestLayer::requestURL(const QString &path,
                                                          const std::optional<QString> &apiBaseOverride,
                                                          const QUrl &currentWebURL,
                                                          const QList<WorkspaceOrigin> &trustedOrigins)
{
    QUrl base;
    QString baseScheme;
    if (apiBaseOverride) {
        const QUrl url(*apiBaseOverride, QUrl::StrictMode);
        if (url.isValid()) {
            base = url;
            baseScheme = writtenScheme(*apiBaseOverride);
        }
    }
    if (base.isEmpty()) {
        if (WorkspaceOrigins::isTrustedOrigin(currentWebURL, trustedOrigins)) {
            base = currentWebURL;
            baseScheme = currentWebURL.scheme();
        } else {
            base = productionAgentPageURL();
            baseScheme = base.scheme();
        }
    }

    const QUrl reference(path, QUrl::StrictMode);
    if (!reference.isValid() && !path.isEmpty())
        return std::nullopt;
    const QUrl absolute = base.resolved(reference);
    if (!absolute.isValid())
        return std::nullopt;
    const QString scheme = reference.scheme().isEmpty() ? baseScheme : writtenScheme(path);
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
        return std::nullopt;
    return absolute;
}

bool AuthenticatedRequestLayer::cookieAppliesTo(const QNetworkCookie &cookie, const QUrl &url)
{
    const QString host = url.host().toLower();
    if (host.isEmpty())
        return false;
    QString domain = cookie.domain().toLower();
    while (domain.startsWith(QLatin1Char('.')))
        domain.remove(0, 1);
    while (domain.endsWith(QLatin1Char('.')))
        domain.chop(1);
    if (host != domain && !host.endsWith(QLatin1Char('.') + domain))
        return false;
    const QString cookiePath = cookie.path().isEmpty() ? QStringLiteral("/") : cookie.path();
    // A URL with no path at all is a request for "/".
    const QString urlPath = url.path().isEmpty() ? QStringLiteral("/") : url.path();
    if (!urlPath.startsWith(cookiePath))
        return false;
    return !cookie.isSecure() || url.scheme() == QLatin1String("https");
}

QByteArray AuthenticatedRequestLayer::cookieHeader(const QList<QNetworkCookie> &cookies, const QUrl &url)
{
    QByteArray value;
    for (const QNetworkCookie &cookie : cookies) {
        if (!cookieAppliesTo(cookie, url))
            continue;
        if (!value.isEmpty())
            value += "; ";
        value += cookie.toRawForm(QNetworkCookie::NameAndValueOnly);
    }
    return value;
}

QByteArray AuthenticatedRequestLayer::originHeader(const QUrl &url)
{
    const QString scheme = url.scheme();
    QString host = url.host(QUrl::FullyEncoded);
    if (scheme.isEmpty() || host.isEmpty())
        return {};
    if (host.contains(QLatin1Char(':')))
        host = QLatin1Char('[') + host + QLatin1Char(']');
    QString origin = scheme + QLatin1String("://") + host;
    if (url.port() != -1)
        origin += QLatin1Char(':') + QString::number(url.port());
    return origin.toLatin1();
}

QList<std::pair<QByteArray, QByteArray>> AuthenticatedRequestLayer::requestHeaders(
    const QUrl &url, bool hasBody, const DesktopAPIHeaders &callerHeaders, const QList<QNetworkCookie> &cookies)
{
    QList<std::pair<QByteArray, QByteArray>> fields;
    setField(fields, "Accept", "application/json");
    setField(fields, "X-Requested-With", "TorvaneDesktop");
    for (const auto &header : callerHeaders)
        setField(fields, header.first.toLatin1(), header.second.toUtf8());
    if (hasBody)
        setField(fields, "Content-Type", "application/json");
    const QByteArray cookie = cookieHeader(cookies, url);
    if (!cookie.isEmpty())
        setField(fields, "Cookie", cookie);
    const QByteArray origin = originHeader(url);
    if (!origin.isEmpty())
        setField(fields, "Origin", origin);
    return fields;
}
