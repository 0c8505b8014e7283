#pragma once

#include <QString>

#include <optional>

// Identifiers that come from the service or a page go into request paths. Each must stay
// exactly one path segment whatever it holds: a "/" or "?" inside it, or an identifier that
// is itself a dot segment, would otherwise reach a different resource than the caller named.
namespace UrlPath {

// The identifier percent-encoded as one path segment (everything but letters, digits and
// "-", ".", "_", "~" is encoded). None for an empty identifier, "." and "..": those cannot be
// one segment, since a URL resolver removes or climbs them.
std::optional<QString> encodedSegment(const QString &id);

// prefix followed by the encoded segment; prefix should end with "/". None when the
// identifier is refused.
std::optional<QString> appendingSegment(const QString &prefix, const QString &id);

} // namespace UrlPath
