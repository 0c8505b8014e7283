#pragma once

#include <QString>
#include <QUuid>

#include <optional>

// Which account a store serves, and a token that changes with it. A request copies the
// fence into a snapshot when it starts; its reply is applied only while the snapshot still
// equals the fence, so a reply that comes back after a sign-out, a switch of account or a
// new sign-in of the same account changes nothing.
struct ConnectorSessionFence
{
    struct Snapshot
    {
        std::optional<QString> accountKey;
        QUuid generation;

        friend bool operator==(const Snapshot &, const Snapshot &) = default;
    };

    // Trimmed and lower-cased; never empty when present.
    std::optional<QString> accountKey;
    QUuid generation = QUuid::createUuid();

    // Moves the fence to the account of candidate (trimmed, lower-cased; blank or absent
    // means nobody). True when the account changed, which also mints a new generation.
    bool transition(const std::optional<QString> &candidate);

    Snapshot snapshot() const { return {accountKey, generation}; }
    bool matches(const Snapshot &snapshot) const { return snapshot == this->snapshot(); }
};
