#pragma once

#include "platform/secretstore.h"

#include <QCoreApplication>
#include <QHash>
#include <QStringList>
#include <QTimer>

#include <vector>

// A keyring in memory behind the real interface. It can stand for a missing keyring
// service, a locked keyring, or one that never answers; it answers on a later turn of
// the event loop, like the real one, and counts how many calls overlap.
class MemorySecretStore final : public SecretStore
{
public:
    enum class Mode { Available, Missing, Locked, Hanging };
    Mode mode = Mode::Available;
    QHash<QString, QByteArray> items; // by "service/account"
    QStringList calls; // "read", "read-interactive", "write", "remove", in order
    int running = 0;
    int mostRunning = 0;
    std::vector<Done> hung; // answers held back by Hanging

    static QString itemKey(const QString &service, const QString &account) { return service + u'/' + account; }

    void read(const QString &service, const QString &account, bool allowInteraction, Done done) override
    {
        calls.append(allowInteraction ? QStringLiteral("read-interactive") : QStringLiteral("read"));
        const QString key = itemKey(service, account);
        answer(std::move(done), [this, key] {
            if (!items.contains(key))
                return SecretStoreResult::make(SecretStoreResult::NotFound);
            return SecretStoreResult::ok(items.value(key));
        });
    }
    void write(const QString &service, const QString &account, const QByteArray &secret, Done done) override
    {
        calls.append(QStringLiteral("write"));
        const QString key = itemKey(service, account);
        answer(std::move(done), [this, key, secret] {
            items.insert(key, secret);
            return SecretStoreResult::ok();
        });
    }
    void remove(const QString &service, const QString &account, Done done) override
    {
        calls.append(QStringLiteral("remove"));
        const QString key = itemKey(service, account);
        answer(std::move(done), [this, key] {
            items.remove(key);
            return SecretStoreResult::ok();
        });
    }

    // Lets the held-back answers through at last, with the given result.
    void releaseHung(const SecretStoreResult &result)
    {
        auto answers = std::move(hung);
        hung.clear();
        for (Done &done : answers) {
            --running;
            done(result);
        }
    }

private:
    template<typename Apply> void answer(Done done, Apply apply)
    {
        ++running;
        mostRunning = std::max(mostRunning, running);
        if (mode == Mode::Hanging) {
            hung.push_back(std::move(done));
            return;
        }
        const Mode now = mode;
        QTimer::singleShot(0, QCoreApplication::instance(), [this, done = std::move(done), apply, now] {
            --running;
            if (now == Mode::Missing)
                done(SecretStoreResult::make(SecretStoreResult::Unavailable, QStringLiteral("no session bus")));
            else if (now == Mode::Locked)
                done(SecretStoreResult::make(SecretStoreResult::Locked));
            else
                done(apply());
        });
    }
};
