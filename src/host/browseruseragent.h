#pragma once

#include <QString>

#include <optional>

// The application name that every web view appends to the engine's own user agent, so that
// the service and other sites see a Safari-like browser that also names this client.
namespace BrowserUserAgentPolicy {

// The text unchanged when it is dot-separated runs of digits ("17.4.1"); otherwise none.
std::optional<QString> normalizedVersion(const std::optional<QString> &version);
// Safari does not exist on Linux: always none.
std::optional<QString> installedSafariVersion();
// The running system's "major.minor" (the distribution release, else the kernel's).
QString operatingSystemVersion();
// "major.minor" of a version text such as "12", "22.04" or "6.1.0-13-amd64"; none when it
// does not start with a number.
std::optional<QString> majorMinorVersion(const QString &versionText);

// "Version/<version> Safari/605.1.15 TorvaneDesktop/1.0".
QString safariCompatibleApplicationName(const std::optional<QString> &safariVersion = std::nullopt);
// The same, with the system version given (tests).
QString safariCompatibleApplicationName(const std::optional<QString> &safariVersion,
                                        const std::optional<QString> &installedSafariVersion,
                                        const QString &operatingSystemVersion);

} // namespace BrowserUserAgentPolicy
