#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// A web origin of the service: lower-cased scheme ("https" or "http"), lower-cased host
// and port (the scheme's default when none is stated). It decides which pages may use
// privileged features; a URL that carries user information is never an origin.
struct WorkspaceOrigin
{
    QString scheme;
    QString host;
    int port = 0;

    static std::optional<WorkspaceOrigin> make(const std::optional<QString> &scheme, const std::optional<QString> &host,
                                               std::optional<int> port);
    static std::optional<WorkspaceOrigin> fromUrl(const QUrl &url);

    // True when the URL's authority names a user or password, even an empty one
    // ("https://@host"): QUrl reports an empty user name as none.
    static bool hasUserInfo(const QUrl &url);

    friend bool operator==(const WorkspaceOrigin &, const WorkspaceOrigin &) = default;
    QString toString() const;
};

size_t qHash(const WorkspaceOrigin &origin, size_t seed = 0);

// What the main web view does with a navigation.
enum class PrivilegedWorkspaceNavigationDisposition { loadInMainView, openExternally, openInAppTab, ignore };

namespace WorkspaceOrigins {

// The service's session cookie on a workspace host; the client never reads its value.
inline QString sessionCookieName()
{
    return QStringLiteral("torvane_session");
}

// The three production origins, workspace host first.
const QList<WorkspaceOrigin> &productionWorkspaceOrigins();
QList<WorkspaceOrigin> trustedWorkspaceOrigins(const std::optional<QString> &apiBaseOverride, bool isLocalQA);
// The trusted list of this moment, from the runtime configuration (never cached).
QList<WorkspaceOrigin> trustedWorkspaceOrigins();

bool isLoopbackWorkspaceHost(const QString &host);
bool isWorkspaceHost(const QString &host, const QList<WorkspaceOrigin> &trustedOrigins);
bool isTrustedOrigin(const QUrl &url, const QList<WorkspaceOrigin> &trustedOrigins);

// targetFrameIsMainFrame is empty when the navigation asks for a new window.
PrivilegedWorkspaceNavigationDisposition privilegedNavigationDisposition(const QUrl &url,
                                                                         std::optional<bool> targetFrameIsMainFrame,
                                                                         const QList<WorkspaceOrigin> &trustedOrigins);

} // namespace WorkspaceOrigins
