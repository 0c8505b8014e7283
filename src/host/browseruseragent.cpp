/*
 * Builds the application name from the best version text available. A well-formed given version
 * comes first, then an installed one, then the system's major.minor.
 */
#include "host/browseruseragent.h"

#include <QRegularExpression>
#include <QStringList>
#include <QSysInfo>

namespace BrowserUserAgentPolicy {

std::optional<QString> normalizedVersion(const std::optional<QString> &version)
{
    // Every part must be non-empty digits: "17..4", "17." and "v17" are all refused, and so is an
    // empty text, which splits into one empty part.
    if (!version)
        return std::nullopt;
    const QStringList parts = version->split(QLatin1Char('.'), Qt::KeepEmptyParts);
    if (parts.isEmpty())
        return std::nullopt;
    for (const QString &part : parts) {
        if (part.isEmpty())
            return std::nullopt;
        for (const QChar c : part) {
            if (!c.isDigit())
                return std::nullopt;
        }
    }
    return version;
}

std::optional<QString> installedSafariVersion()
{
    return std::nullopt;
}

std::optional<QString> majorMinorVersion(const QString &versionText)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d+)(?:\\.(\\d+))?"));
    const auto match = pattern.match(versionText.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    bool majorOk = false;
    const qulonglong major = match.captured(1).toULongLong(&majorOk);
    if (!majorOk)
        return std::nullopt;
    // A missing minor counts as 0, so "12" gives "12.0". Parts are parsed as numbers, so leading
    // zeros go: "22.04" gives "22.4". A major too large for 64 bits was refused above.
    const qulonglong minor = match.captured(2).isEmpty() ? 0 : match.captured(2).toULongLong();
    return QStringLiteral("%1.%2").arg(major).arg(minor);
}

QString operatingSystemVersion()
{
    // A product version that does not start with a digit falls through to the kernel's, where
    // "6.1.0-13-amd64" gives "6.1".
    if (const auto version = majorMinorVersion(QSysInfo::productVersion()))
        return *version;
    return majorMinorVersion(QSysInfo::kernelVersion()).value_or(QStringLiteral("0.0"));
}

QString safariCompatibleApplicationName(const std::optional<QString> &safariVersion,
                                        const std::optional<QString> &installedVersion, const QString &systemVersion)
{
    QString version;
    if (const auto given = normalizedVersion(safariVersion))
        version = *given;
    else if (const auto installed = normalizedVersion(installedVersion))
        version = *installed;
    else
        version = systemVersion;
    return QStringLiteral("Version/") + version + QStringLiteral(" Safari/605.1.15 TorvaneDesktop/1.0");
}

QString safariCompatibleApplicationName(const std::optional<QString> &safariVersion)
{
    return safariCompatibleApplicationName(safariVersion, installedSafariVersion(), operatingSystemVersion());
}

} // namespace BrowserUserAgentPolicy
