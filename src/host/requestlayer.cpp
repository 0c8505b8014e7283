#include "host/requestlayer.h"

#include "foundation/torvaneruntime.h"
#include "host/cookiemirror.h"
#include "host/torvaneroute.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimerEvent>

#include <algorithm>
#include <climits>
#include <utility>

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

using Fields = QList<std::pair<QByteArray, QByteArray>>;

bool sameField(const QByteArray &a, const QByteArray &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Returns the position of the field.
qsizetype setField(Fields &fields, const QByteArray &name, const QByteArray &value)
{
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (sameField(fields.at(i).first, name)) {
            fields[i].second = value;
            return i;
        }
    }
    fields.append({name, value});
    return fields.size() - 1;
}

// The fields that come before the cookies: ours, the caller's, and the body's type.
Fields leadingFields(bool hasBody, const DesktopAPIHeaders &callerHeaders)
{
    Fields fields;
    fields.reserve(callerHeaders.size() + 5);
    setField(fields, QByteArrayLiteral("Accept"), QByteArrayLiteral("application/json"));
    setField(fields, QByteArrayLiteral("X-Requested-With"), QByteArrayLiteral("TorvaneDesktop"));
    for (const auto &header : callerHeaders)
        setField(fields, header.first.toLatin1(), header.second.toUtf8());
    if (hasBody)
        setField(fields, QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json"));
    return fields;
}

QByteArray joinedCookies(const QList<QNetworkCookie> &cookies)
{
    QByteArray value;
    for (const QNetworkCookie &cookie : cookies) {
        if (!value.isEmpty())
            value += "; ";
        value += cookie.toRawForm(QNetworkCookie::NameAndValueOnly);
    }
    return value;
}

// text.toLower(), without its Unicode case tables for the usual host name that is lower-case
// ASCII already.
QString lowered(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80 || (c >= u'A' && c <= u'Z'))
            return text.toLower();
    }
    return text;
}

// The parts of a URL that decide which cookies go with it, taken once for all of them.
struct CookieTarget
{
    explicit CookieTarget(const QUrl &url)
        : host(lowered(url.host()))
        , path(url.path())
        , https(url.scheme() == QLatin1String("https"))
    {
        // A URL with no path at all is a request for "/".
        if (path.isEmpty())
            path = QStringLiteral("/");
    }

    bool accepts(const QNetworkCookie &cookie) const
    {
        if (host.isEmpty())
            return false;
        const QString cookieDomain = lowered(cookie.domain());
        QStringView domain(cookieDomain);
        while (domain.startsWith(u'.'))
            domain = domain.mid(1);
        while (domain.endsWith(u'.'))
            domain.chop(1);
        const qsizetype extra = host.size() - domain.size();
        const bool domainMatches = extra == 0
            ? QStringView(host) == domain
            : extra > 0 && host.at(extra - 1) == u'.' && QStringView(host).endsWith(domain);
        if (!domainMatches)
            return false;
        const QString cookiePath = cookie.path();
        if (!QStringView(path).startsWith(cookiePath.isEmpty() ? QStringView(u"/") : QStringView(cookiePath)))
            return false;
        return !cookie.isSecure() || https;
    }

    QString host;
    QString path;
    bool https;
};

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

// What a browser refuses before its domain rules: a name and value over 4096 bytes, a
// Secure cookie from a page that is not https, and a Domain attribute other than the address
// itself for an IP host (there is no parent domain to share with). A Domain equal to the IP
// makes an ordinary host-only cookie.
bool acceptableAsBrowserWould(QNetworkCookie &cookie, const QUrl &url)
{
    if (cookie.name().size() + cookie.value().size() > 4096)
        return false;
    if (cookie.isSecure() && url.scheme() != QLatin1String("https"))
        return false;
    const QString host = url.host().toLower();
    if (!cookie.domain().isEmpty() && !QHostAddress(host).isNull()) {
        QString domain = cookie.domain().toLower();
        while (domain.startsWith(QLatin1Char('.')))
            domain.remove(0, 1);
        if (domain != host)
            return false;
        cookie.setDomain(QString());
    }
    return true;
}

bool isSafeHeaderText(const QString &text)
{
    return !text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')) && !text.contains(QChar(0));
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
        : QObject(layer)
        , m_layer(layer)
        , m_generation(generation)
        , m_originalUrl(url)
        , m_url(std::move(url))
        , m_method(std::move(method))
        , m_body(std::move(body))
        , m_headers(std::move(headers))
        , m_completion(std::move(completion))
    {
        m_layer->m_requests.append(this);
    }

    // A reply still running when the request goes (with the layer) goes with it, unanswered.
    ~AuthenticatedRequest() override { delete m_reply; }

    // Runs from the event loop after perform() returned, where the cookie read would answer.
    void start()
    {
        if (!generationCurrent()) {
            drop();
            return;
        }
        m_deadline = QDeadlineTimer(m_layer->m_overallDeadline);
        send();
    }

    // How long the running reply may still take before the idle time-out or the deadline
    // ends it; none while no reply runs.
    std::optional<std::chrono::nanoseconds> timeLeft() const
    {
        if (!m_reply || m_abortReason)
            return std::nullopt;
        const auto idleLeft = std::chrono::nanoseconds(m_layer->m_transferTimeout)
            - std::chrono::nanoseconds(m_lastActivity.nsecsElapsed());
        return std::min(idleLeft, m_deadline.remainingTimeAsDuration());
    }

    void expire() { abortWith(timedOut()); }

private:
    static DesktopAPIRequestError timedOut()
    {
        return DesktopAPIRequestError::transport(QNetworkReply::TimeoutError, QStringLiteral("The request timed out."));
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
        return m_layer && m_layer->m_context.sessionGeneration
            && m_layer->m_context.sessionGeneration() == m_generation;
    }

    void send()
    {
        const QNetworkRequest request = buildRequest();
        QNetworkAccessManager *network = m_layer->m_network;
        if (m_body)
            m_reply = network->sendCustomRequest(request, m_method.toLatin1(), *m_body);
        else if (m_method == QLatin1String("GET")) // the same on the wire, and Qt skips a request copy
            m_reply = network->get(request);
        else
            m_reply = network->sendCustomRequest(request, m_method.toLatin1());
        m_data.clear();
        // Qt's network thread stops reading once this much waits unread, so a reply streamed
        // at full speed reaches this thread in slices: without the bound, every chunk that
        // arrived while the thread was busy is delivered in one turn of its event loop.
        m_reply->setReadBufferSize(AuthenticatedRequestLayer::ReadSliceBytes);
        // Activity: headers, each chunk down (Qt's HTTP reply signals downloadProgress only
        // right after readyRead) and, with a body, each chunk up.
        connect(m_reply, &QNetworkReply::metaDataChanged, this, &AuthenticatedRequest::onMetaData);
        connect(m_reply, &QNetworkReply::readyRead, this, &AuthenticatedRequest::onReadyRead);
        if (m_body)
            connect(m_reply, &QNetworkReply::uploadProgress, this, &AuthenticatedRequest::noteActivity);
        connect(m_reply, &QNetworkReply::finished, this, &AuthenticatedRequest::onFinished);
        noteActivity();
        m_layer->watchExpiry(std::chrono::ceil<std::chrono::milliseconds>(*timeLeft()));
    }

    // The fields of requestHeaders(), set in that order on the layer's request template.
    QNetworkRequest buildRequest() const
    {
        const Fields leading = leadingFields(m_body.has_value(), m_headers);
        auto &last = m_layer->m_lastBuilt;
        if (last && last->url == m_url && last->leadingFields == leading && sameCookieField(last->cookies))
            return last->request;

        QList<QNetworkCookie> cookies;
        forEachCookieFor(m_url, [&cookies](const QNetworkCookie &cookie) { cookies.append(cookie); });
        Fields fields = leading;
        const qsizetype cookieField
            = cookies.isEmpty() ? -1 : setField(fields, QByteArrayLiteral("Cookie"), joinedCookies(cookies));
        const QByteArray origin = AuthenticatedRequestLayer::originHeader(m_url);
        if (!origin.isEmpty())
            setField(fields, QByteArrayLiteral("Origin"), origin);

        QNetworkRequest request(m_layer->m_requestTemplate);
        request.setUrl(m_url);
        for (qsizetype i = 0; i < fields.size(); ++i) {
            const auto &field = fields.at(i);
            // Set as cookies, Qt writes the same field without parsing it back into cookies.
            if (i == cookieField && field.first == "Cookie")
                request.setHeader(QNetworkRequest::CookieHeader, QVariant::fromValue(cookies));
            else
                request.setRawHeader(field.first, field.second);
        }
        last = AuthenticatedRequestLayer::BuiltRequest{m_url, leading, std::move(cookies), request};
        return request;
    }

    template<typename Visit> void forEachCookieFor(const QUrl &url, Visit &&visit) const
    {
        if (!m_layer->m_cookies)
            return;
        const CookieTarget target(url);
        m_layer->m_cookies->forEachCookie([&](const QNetworkCookie &cookie) {
            if (target.accepts(cookie))
                visit(cookie);
        });
    }

    // Whether the cookies for m_url now make the same "Cookie" field as built (which holds
    // names and values alone), compared without collecting them.
    bool sameCookieField(const QList<QNetworkCookie> &built) const
    {
        qsizetype matched = 0;
        bool same = true;
        forEachCookieFor(m_url, [&](const QNetworkCookie &cookie) {
            if (same && matched < built.size() && built.at(matched).name() == cookie.name()
                && built.at(matched).value() == cookie.value())
                ++matched;
            else
                same = false;
        });
        return same && matched == built.size();
    }

    // Activity only notes the time; the layer's expiry timer compares it when it fires.
    void noteActivity()
    {
        if (m_reply)
            m_lastActivity.start();
    }

    void onMetaData()
    {
        noteActivity();
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > m_layer->m_maximumBodySize)
            abortWith(tooLarge());
    }

    void onReadyRead()
    {
        noteActivity();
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

        storeCookies(cookies, [this, statusCode] { finish(DesktopAPIResponse{m_data, statusCode}); });
    }

    QList<QNetworkCookie> replyCookies(QNetworkReply *reply) const
    {
        QList<QNetworkCookie> out;
        const auto parsed = reply->header(QNetworkRequest::SetCookieHeader).value<QList<QNetworkCookie>>();
        for (QNetworkCookie cookie : parsed) {
            if (acceptableAsBrowserWould(cookie, m_url)) {
                cookie.normalize(m_url);
                if (static_cast<CookieRules *>(m_layer->m_cookieRules)->accepts(cookie, m_url))
                    out.append(cookie);
            }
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
        // The deadline covers the redirects too, and may have passed while cookies were stored.
        if (m_deadline.hasExpired()) {
            finish(timedOut());
            return;
        }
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
        if (m_layer) {
            m_layer->m_requests.removeOne(this);
            // An idle client must not wake up 20 s later to find nothing to expire.
            if (m_layer->m_requests.isEmpty())
                m_layer->m_expiryTimer.stop();
        }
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
    QElapsedTimer m_lastActivity;
    QDeadlineTimer m_deadline;
    std::optional<DesktopAPIRequestError> m_abortReason;
    int m_redirects = 0;
    bool m_ended = false;
};

AuthenticatedRequestLayer::AuthenticatedRequestLayer(Context context, SessionCookieMirror *cookies, QObject *parent)
    : QObject(parent)
    , m_context(std::move(context))
    , m_cookies(cookies)
    , m_network(new QNetworkAccessManager(this))
    , m_cookieRules(new CookieRules(this))
{
    // Cookies go in and out by hand; Qt's redirect handling would replay them to any host.
    m_requestTemplate.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    m_requestTemplate.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    m_requestTemplate.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // The request kept for reuse holds no cookie the mirror has let go of.
    if (cookies)
        connect(cookies, &SessionCookieMirror::cookiesChanged, this, [this] { m_lastBuilt.reset(); });
}

AuthenticatedRequestLayer::~AuthenticatedRequestLayer()
{
    // Requests end with the layer, without completing.
    const auto requests = std::exchange(m_requests, {});
    for (AuthenticatedRequest *request : requests)
        delete request;
}

void AuthenticatedRequestLayer::watchExpiry(std::chrono::milliseconds within)
{
    within = std::clamp(within, std::chrono::milliseconds(0), std::chrono::milliseconds(INT_MAX));
    const QDeadlineTimer due(within, Qt::PreciseTimer);
    // Requests made one after another all run out later than the one that armed the timer,
    // so the timer is left alone; it re-arms itself for whatever still runs when it fires.
    if (m_expiryTimer.isActive() && !(due < m_expiryDue))
        return;
    m_expiryDue = due;
    m_expiryTimer.start(int(within.count()), Qt::PreciseTimer, this);
}

void AuthenticatedRequestLayer::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_expiryTimer.timerId()) {
        QObject::timerEvent(event);
        return;
    }
    m_expiryTimer.stop();
    QList<QPointer<AuthenticatedRequest>> expired;
    std::optional<std::chrono::nanoseconds> next;
    for (AuthenticatedRequest *request : std::as_const(m_requests)) {
        const auto left = request->timeLeft();
        if (!left)
            continue;
        if (left->count() <= 0)
            expired.append(request);
        else
            next = next ? std::min(*next, *left) : *left;
    }
    if (next)
        watchExpiry(std::chrono::ceil<std::chrono::milliseconds>(*next));
    // A completion may start requests or end the layer itself.
    const QPointer<AuthenticatedRequestLayer> self(this);
    for (const auto &request : std::as_const(expired)) {
        if (!self)
            return;
        if (request)
            request->expire();
    }
}

void AuthenticatedRequestLayer::perform(const QString &path, const QString &method,
                                        const std::optional<QByteArray> &body, const DesktopAPIHeaders &headers,
                                        DesktopAPICompletion completion)
{
    const QUuid generation = m_context.sessionGeneration ? m_context.sessionGeneration() : QUuid();
    const auto url = resolve(path);
    if (!url) {
        if (completion)
            completion(DesktopAPIRequestError::invalidURL());
        return;
    }
    // A line break in a caller's field would end it and start another on the wire.
    for (const auto &[name, value] : headers) {
        if (!isSafeHeaderText(name) || !isSafeHeaderText(value)) {
            if (completion)
                completion(DesktopAPIRequestError::invalidURL());
            return;
        }
    }
    auto *request = new AuthenticatedRequest(this, generation, *url, method, body, headers, std::move(completion));
    QMetaObject::invokeMethod(
        request, [request] { request->start(); }, Qt::QueuedConnection);
}

QUrl AuthenticatedRequestLayer::productionAgentPageURL()
{
    return WorkspaceAddresses::productionAgentPage();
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
    if (currentWebURL && WorkspaceOrigins::isTrustedOrigin(*currentWebURL, WorkspaceOrigins::trustedWorkspaceOrigins()))
        return *currentWebURL;
    return productionAgentPageURL();
}

namespace {

// The base when no override applies: the current page when its origin is trusted, else the
// production agent page. The second value is the base's scheme as written.
std::pair<QUrl, QString> pageBase(const QUrl &currentWebURL, const QList<WorkspaceOrigin> &trustedOrigins)
{
    if (WorkspaceOrigins::isTrustedOrigin(currentWebURL, trustedOrigins))
        return {currentWebURL, currentWebURL.scheme()};
    QUrl production = AuthenticatedRequestLayer::productionAgentPageURL();
    QString scheme = production.scheme();
    return {std::move(production), std::move(scheme)};
}

std::optional<QUrl> resolveAgainst(const QString &path, const QUrl &base, const QString &baseScheme)
{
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

} // namespace

std::optional<QUrl> AuthenticatedRequestLayer::requestURL(const QString &path,
                                                          const std::optional<QString> &apiBaseOverride,
                                                          const QUrl &currentWebURL,
                                                          const QList<WorkspaceOrigin> &trustedOrigins)
{
    if (apiBaseOverride) {
        const QUrl url(*apiBaseOverride, QUrl::StrictMode);
        if (url.isValid() && !url.isEmpty())
            return resolveAgainst(path, url, writtenScheme(*apiBaseOverride));
    }
    const auto [base, scheme] = pageBase(currentWebURL, trustedOrigins);
    return resolveAgainst(path, base, scheme);
}

std::optional<QUrl> AuthenticatedRequestLayer::resolve(const QString &path)
{
    // The same rule as requestURL(), reading the runtime once and the page and the trusted
    // origins only when the override does not decide.
    const std::optional<QString> apiBaseOverride = TorvaneRuntime::apiBaseOverride();
    if (apiBaseOverride) {
        if (*apiBaseOverride != m_overrideText || m_overrideText.isNull()) {
            m_overrideText = *apiBaseOverride;
            m_overrideUrl = QUrl(m_overrideText, QUrl::StrictMode);
            m_lastResolved.reset();
        }
        if (m_overrideUrl.isValid() && !m_overrideUrl.isEmpty()) {
            if (!m_lastResolved || m_lastResolved->first != path)
                m_lastResolved.emplace(path, resolveAgainst(path, m_overrideUrl, writtenScheme(m_overrideText)));
            return m_lastResolved->second;
        }
    }
    const QUrl currentWebURL = m_context.currentWebURL ? m_context.currentWebURL() : QUrl();
    const auto [base, scheme] = pageBase(
        currentWebURL, WorkspaceOrigins::trustedWorkspaceOrigins(apiBaseOverride, TorvaneRuntime::isLocalQA()));
    return resolveAgainst(path, base, scheme);
}

bool AuthenticatedRequestLayer::cookieAppliesTo(const QNetworkCookie &cookie, const QUrl &url)
{
    return CookieTarget(url).accepts(cookie);
}

QByteArray AuthenticatedRequestLayer::cookieHeader(const QList<QNetworkCookie> &cookies, const QUrl &url)
{
    const CookieTarget target(url);
    QByteArray value;
    for (const QNetworkCookie &cookie : cookies) {
        if (!target.accepts(cookie))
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
    const QString host = url.host(QUrl::FullyEncoded);
    if (scheme.isEmpty() || host.isEmpty())
        return {};
    const bool bracketed = host.contains(QLatin1Char(':'));
    const int port = url.port();
    QString origin;
    origin.reserve(scheme.size() + host.size() + 11);
    origin += scheme;
    origin += QLatin1String("://");
    if (bracketed)
        origin += QLatin1Char('[');
    origin += host;
    if (bracketed)
        origin += QLatin1Char(']');
    if (port != -1) {
        origin += QLatin1Char(':');
        origin += QString::number(port);
    }
    return origin.toLatin1();
}

QList<std::pair<QByteArray, QByteArray>>
AuthenticatedRequestLayer::requestHeaders(const QUrl &url, bool hasBody, const DesktopAPIHeaders &callerHeaders,
                                          const QList<QNetworkCookie> &cookies)
{
    Fields fields = leadingFields(hasBody, callerHeaders);
    const QByteArray cookie = cookieHeader(cookies, url);
    if (!cookie.isEmpty())
        setField(fields, QByteArrayLiteral("Cookie"), cookie);
    const QByteArray origin = originHeader(url);
    if (!origin.isEmpty())
        setField(fields, QByteArrayLiteral("Origin"), origin);
    return fields;
}

#include "moc_requestlayer.cpp"
