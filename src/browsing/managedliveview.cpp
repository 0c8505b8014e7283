/*
 * Builds a workflow's browser-control address and decides which addresses a live view may use.
 * Text is parsed strictly first and then judged on its parsed scheme, host, port and path, and an
 * address that passes is handed back in parsed form. isAllowed tries the provider rule and then,
 * when a runner base is given, the runner rule. Both refuse user information. A refusal is an
 * empty optional or false and gives no reason.
 */
#include "browsing/managedliveview.h"

#include "foundation/text.h"
#include "productconfig.h"

namespace {

struct Origin
{
    QString scheme;
    QString host;
    int port = 0;
    friend bool operator==(const Origin &, const Origin &) = default;
};

// The search for "@" covers an authority that has the separator although its name and password are
// both empty.
bool hasUserInfo(const QUrl &url)
{
    return !url.userName(QUrl::FullyEncoded).isEmpty() || !url.password(QUrl::FullyEncoded).isEmpty()
        || url.authority(QUrl::FullyEncoded).contains(QLatin1Char('@'));
}

std::optional<QUrl> parse(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.isEmpty())
        return std::nullopt;
    return url;
}

std::optional<Origin> originOf(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return std::nullopt;
    if (hasUserInfo(url))
        return std::nullopt;
    const QString host = url.host(QUrl::FullyEncoded).toLower();
    if (host.isEmpty())
        return std::nullopt;
    return Origin{scheme, host, url.port(scheme == QLatin1String("https") ? 443 : 80)};
}

bool isHexDigit(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
        || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

} // namespace

std::optional<ManagedBrowserWorkflowReference> ManagedBrowserWorkflowReference::make(const QString &rawID)
{
    // Trimming comes first, so surrounding white space doesn't count towards the length limit.
    const QString id = Text::trimmed(rawID);
    if (id.isEmpty() || id.size() > maximumLength)
        return std::nullopt;
    // controlURL joins the identifier into a path without escaping it. This set leaves out "/",
    // "." and "%", so an identifier stays one path segment: "a/b" and ".." are refused, "wf_1"
    // passes.
    for (const QChar c : id) {
        const bool allowed = (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            || c == QLatin1Char('_') || c == QLatin1Char('-');
        if (!allowed)
            return std::nullopt;
    }
    return ManagedBrowserWorkflowReference(id);
}

std::optional<QUrl> ManagedBrowserWorkflowReference::controlURL(const QUrl &base) const
{
    const QString scheme = base.scheme().toLower();
    if ((scheme != QLatin1String("http") && scheme != QLatin1String("https")) || base.host().isEmpty()
        || hasUserInfo(base))
        return std::nullopt;
    QUrl control;
    control.setScheme(scheme);
    control.setHost(base.host());
    control.setPort(base.port());
    control.setPath(QStringLiteral("/api/platform/workflows/") + m_id + QStringLiteral("/browser-control"));
    if (!control.isValid())
        return std::nullopt;
    return control;
}

namespace ManagedLiveViewURLValidator {

QString productBrowserbaseDomain()
{
    return ProductConfig::liveViewDomain();
}

std::optional<QUrl> browserbaseURL(const std::optional<QString> &text, const QString &domain)
{
    const QString suffix = domain.trimmed().toLower();
    // Without a domain, every host would "end with" the empty one.
    if (!text || suffix.isEmpty())
        return std::nullopt;
    const auto url = parse(*text);
    if (!url || url->scheme().toLower() != QLatin1String("https") || hasUserInfo(*url))
        return std::nullopt;
    const QString host = url->host(QUrl::FullyEncoded).toLower();
    // The added dot keeps the match on a label boundary: for "live.example", "a.live.example"
    // passes and "notlive.example" doesn't.
    if (host.isEmpty() || (host != suffix && !host.endsWith(QLatin1Char('.') + suffix)))
        return std::nullopt;
    return url;
}

std::optional<QUrl> browserRunnerURL(const std::optional<QString> &text, const QUrl &runnerBase)
{
    if (!text)
        return std::nullopt;
    const auto candidate = parse(*text);
    if (!candidate || !runnerBase.isValid())
        return std::nullopt;
    const auto candidateOrigin = originOf(*candidate);
    const auto baseOrigin = originOf(runnerBase);
    if (!candidateOrigin || !baseOrigin || !(*candidateOrigin == *baseOrigin))
        return std::nullopt;
    // An empty query or fragment counts as well, so a lone "?" or "#" at the end is refused.
    if (candidate->hasQuery() || candidate->hasFragment())
        return std::nullopt;
    // The path stays percent-encoded, so an escaped slash is seen as "%2F" and can't pass for a
    // separator.
    if (!isBrowserRunnerControlPath(candidate->path(QUrl::FullyEncoded)))
        return std::nullopt;
    return candidate;
}

bool isAllowed(const QUrl &url, const std::optional<QUrl> &browserRunnerBase, const QString &browserbaseDomain)
{
    // The address goes through text so that both rules parse it strictly again, as they do for
    // addresses that arrive as strings.
    const QString text = url.toString(QUrl::FullyEncoded);
    if (browserbaseURL(text, browserbaseDomain))
        return true;
    if (!browserRunnerBase)
        return false;
    return browserRunnerURL(text, *browserRunnerBase).has_value();
}

bool isBrowserRunnerControlPath(const QString &encodedPath)
{
    static const QString prefix = QStringLiteral("/v1/sessions/");
    static const QString suffix = QStringLiteral("/control");
    constexpr qsizetype uuidLength = 36;
    if (encodedPath.size() < prefix.size() + suffix.size())
        return false;
    if (!encodedPath.startsWith(prefix) || !encodedPath.endsWith(suffix))
        return false;
    // The length must be exactly 13 + 36 + 8 = 57 characters, which leaves the middle part 36 long
    // and the loop below within its bounds.
    if (encodedPath.size() != prefix.size() + uuidLength + suffix.size())
        return false;
    // Position by position, the form of a UUID in either letter case (the nil UUID too).
    const QString middle = encodedPath.mid(prefix.size(), uuidLength);
    for (qsizetype i = 0; i < middle.size(); ++i) {
        // Hyphens at 8, 13, 18 and 23 split the 36 characters into groups of 8, 4, 4, 4 and 12.
        const bool hyphenPlace = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphenPlace ? middle.at(i) != QLatin1Char('-') : !isHexDigit(middle.at(i)))
            return false;
    }
    return true;
}

} // namespace ManagedLiveViewURLValidator
