#pragma once

#include <QByteArray>

namespace Standin {

// The pack manifest the stand-in serves at "GET /api/agent-packs" to a signed-in account:
// one business pack that only the service knows and one personal pack.
QByteArray agentPackManifest();

} // namespace Standin
