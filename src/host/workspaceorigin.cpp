/*
 * Reduces URLs to a normalised scheme, host and port, and decides from these which pages count as
 * the service's own and where a navigation of the main view goes. Parsed URLs and configured hosts
 * alike pass through make(), so later comparisons can be plain equality. The trusted list starts
 * with the production origins and may gain one override origin under local QA. Callers hand that
 * list to the checks, which keep no state of their own.
 */
#include "host/workspaceorigin.h"

#include "foundation/torvaneruntime.h"

#include <QHash>

std::optional<WorkspaceOrigin> WorkspaceOrigin::make(const std::optional<QString> &scheme,
                                                     const std::optional<QString> &host, std::optional<int> port)
{
    if (!scheme)
        return std::nullopt;
    const QString s = scheme->toLower();
    if (s != QLatin1String("https") && s != QLatin1String("http"))
        return std::nullopt;
    if (!host)
        return std::nullopt;
    const QString h = host->toLower();
    if (h.isEmpty())
        return std::nullopt;
    // A missing port and port 0 both become the scheme's default, so an https URL without a port
    // equals the same one with 443. A port of 70000 gives no origin at all.
    int p = 0;
    if (!port || *port == 0)
        p = s == QLatin1String("https") ? 443 : 80;
    else if (*port < 1 || *port > 65535)
        return std::nullopt;
    else
        p = *port;
    return WorkspaceOrigin{s, h, p};
}

bool WorkspaceOrigin::hasUserInfo(const QUrl &url)
{
    // userInfo() reports an empty user as none, but the authority keeps its '@'.
    return !url.userInfo().isEmpty() || url.authority().contains(QLatin1Char('@'));
}

std::optional<WorkspaceOrigin> WorkspaceOrigin::fromUrl(const QUrl &url)
{
    if (!url.isValid() || hasUserInfo(url))
        return std::nullopt;
    // QUrl answers -1 when no port is stated; it is passed on as none, so that make() fills in 443
    // or 80.
    const int port = url.port(-1);
    return make(url.scheme().isEmpty() ? std::nullopt : std::optional<QString>(url.scheme()),
                url.host().isEmpty() ? std::nullopt : std::optional<QString>(url.host()),
                port < 0 ? std::nullopt : std::optional<int>(port));
}

QString WorkspaceOrigin::toString() const
{
    return QStringLiteral("%1://%2:%3").arg(scheme, host).arg(port);
}

size_t qHash(const WorkspaceOrigin &origin, size_t seed)
{
    return qHashMulti(seed, origin.scheme, origin.host, origin.port);
}

namespace WorkspaceOrigins {

const QList<WorkspaceOrigin> &productionWorkspaceOrigins()
{
    static const QList<WorkspaceOrigin> origins = [] {
        QList<WorkspaceOrigin> list;
        for (const QString &host : TorvaneRuntime::productionHosts()) {
            if (const auto origin = WorkspaceOrigin::make(QStringLiteral("https"), host, 443))
                list.append(*origin);
        }
        return list;
    }();
    return origins;
}

QList<WorkspaceOrigin> trustedWorkspaceOrigins(const std::optional<QString> &apiBaseOverride, bool isLocalQA)
{
    QList<WorkspaceOrigin> origins = productionWorkspaceOrigins();
    if (!isLocalQA || !apiBaseOverride)
        return origins;
    // Strict parsing makes a malformed override invalid instead of repairing it, and the list then
    // stays at the production origins.
    const QUrl url(*apiBaseOverride, QUrl::StrictMode);
    if (!url.isValid())
        return origins;
    const auto origin = WorkspaceOrigin::fromUrl(url);
    if (!origin)
        return origins;
    // Plain http is accepted for loopback hosts only: http on localhost port 3000 is appended,
    // http on another host is dropped.
    if (origin->scheme == QLatin1String("https") || isLoopbackWorkspaceHost(origin->host))
        origins.append(*origin);
    return origins;
}

QList<WorkspaceOrigin> trustedWorkspaceOrigins()
{
    return trustedWorkspaceOrigins(TorvaneRuntime::apiBaseOverride(), TorvaneRuntime::isLocalQA());
}

bool isLoopbackWorkspaceHost(const QString &host)
{
    const QString h = host.toLower();
    return h == QLatin1String("localhost") || h == QLatin1String("127.0.0.1") || h == QLatin1String("[::1]")
        || h == QLatin1String("::1");
}

// Compares the host alone, so any scheme or port on a listed host matches; isTrustedOrigin() needs
// all three parts to agree.
bool isWorkspaceHost(const QString &host, const QList<WorkspaceOrigin> &trustedOrigins)
{
    const QString h = host.toLower();
    for (const WorkspaceOrigin &origin : trustedOrigins) {
        if (origin.host == h)
            return true;
    }
    return false;
}

bool isTrustedOrigin(const QUrl &url, const QList<WorkspaceOrigin> &trustedOrigins)
{
    const auto origin = WorkspaceOrigin::fromUrl(url);
    return origin && trustedOrigins.contains(*origin);
}

PrivilegedWorkspaceNavigationDisposition privilegedNavigationDisposition(const QUrl &url,
                                                                         std::optional<bool> targetFrameIsMainFrame,
                                                                         const QList<WorkspaceOrigin> &trustedOrigins)
{
    using D = PrivilegedWorkspaceNavigationDisposition;
    const QString scheme = url.scheme().toLower();
    D outcome = D::ignore;
    if (scheme == QLatin1String("mailto") || scheme == QLatin1String("tel")) {
        outcome = D::openExternally;
    } else if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        // Returns before the frame check below, so a trusted page gets loadInMainView in an
        // embedded frame too.
        if (isTrustedOrigin(url, trustedOrigins))
            return D::loadInMainView;
        outcome = D::openInAppTab;
    } else {
        return D::ignore;
    }
    // Only an explicit false is ignored: a mailto link in an embedded frame does nothing, while
    // one that asks for a new window (no value) still opens externally.
    if (targetFrameIsMainFrame && !*targetFrameIsMainFrame)
        return D::ignore;
    return outcome;
}

} // namespace WorkspaceOrigins
