/*
 * Reduces a candidate account to its trimmed, lower-cased key and mints a new generation just when
 * that key changes: " ABC " after "abc" leaves existing snapshots matching.
 */
#include "connectors/connectorsessionfence.h"

#include "foundation/text.h"

bool ConnectorSessionFence::transition(const std::optional<QString> &candidate)
{
    const QString normalized = candidate ? Text::trimmed(*candidate).toLower() : QString();
    if (!normalized.isEmpty()) {
        if (accountKey && *accountKey == normalized)
            return false;
        accountKey = normalized;
    } else {
        if (!accountKey)
            return false;
        accountKey.reset();
    }
    generation = QUuid::createUuid();
    return true;
}
