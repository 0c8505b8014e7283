#pragma once

#include "platform/secretstore.h"

// The desktop's keyring through QtKeychain (the Secret Service via libsecret on most
// desktops), never with QtKeychain's plain-file fallback. The Secret Service is asked
// directly, over the session bus, whatever QtKeychain cannot tell: whether the default
// collection or the item is locked (searching never prompts), so that a read without
// interaction never unlocks, and so that "not found" from a locked keyring is not
// believed.
class SystemSecretStore : public SecretStore
{
public:
    void read(const QString &service, const QString &account, bool allowInteraction, Done done) override;
    void write(const QString &service, const QString &account, const QByteArray &secret, Done done) override;
    void remove(const QString &service, const QString &account, Done done) override;

    // What the Secret Service says about an item without prompting.
    struct Probe
    {
        bool serviceAvailable = false; // a session bus and a Secret Service on it
        bool defaultCollectionLocked = false;
        bool itemUnlocked = false; // the item exists in an unlocked collection
        bool itemLocked = false; // the item exists in a locked collection
        QString detail; // why the service is unavailable
    };
    static void probe(const QString &service, const QString &account, std::function<void(const Probe &)> done);
};
