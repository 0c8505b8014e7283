/*
 * Refuses identifiers that cannot stand as one path segment and percent-encodes the rest: "a/b"
 * becomes "a%2Fb". Appending passes a refusal on to its caller.
 */
#include "foundation/urlpath.h"

#include <QUrl>

namespace UrlPath {

std::optional<QString> encodedSegment(const QString &id)
{
    if (id.isEmpty() || id == QLatin1String(".") || id == QLatin1String(".."))
        return std::nullopt;
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

std::optional<QString> appendingSegment(const QString &prefix, const QString &id)
{
    const auto segment = encodedSegment(id);
    if (!segment)
        return std::nullopt;
    return prefix + *segment;
}

} // namespace UrlPath
