#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

// What a keyring said about one item, already told apart: a missing item, a locked
// keyring and a missing keyring service are different answers, and a keyring that claims
// "not found" while it is locked is reported as locked.
struct SecretStoreResult
{
    enum Kind {
        Ok, // done; for a read, the secret is in `secret`
        NotFound, // the item does not exist (a delete of a missing item is Ok)
        Locked, // the keyring is locked and was not (or could not be) unlocked
        Unavailable, // no keyring service answers (no session bus, no Secret Service)
        Failed, // the keyring refused for another reason; `detail` says which
    };
    Kind kind = Failed;
    QString detail;
    std::optional<QByteArray> secret;

    static SecretStoreResult ok(std::optional<QByteArray> secret = std::nullopt) { return {Ok, {}, std::move(secret)}; }
    static SecretStoreResult make(Kind kind, const QString &detail = {}) { return {kind, detail, std::nullopt}; }
};

// A keyring of generic passwords addressed by service and account. Every call answers
// once, on the GUI thread and never inside the call itself, or not at all when the
// keyring hangs: callers keep their own watchdog. Secrets are never logged.
class SecretStore
{
public:
    using Done = std::function<void(const SecretStoreResult &result)>;
    virtual ~SecretStore() = default;

    // Without interaction the keyring is never asked to unlock (no password prompt): a
    // locked keyring answers Locked.
    virtual void read(const QString &service, const QString &account, bool allowInteraction, Done done) = 0;
    // Creates the item or replaces its secret in place.
    virtual void write(const QString &service, const QString &account, const QByteArray &secret, Done done) = 0;
    virtual void remove(const QString &service, const QString &account, Done done) = 0;
};
