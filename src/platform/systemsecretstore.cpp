/*
 * Reads, writes and deletes keyring secrets through QtKeychain jobs, and questions the Secret
 * Service over D-Bus where a job's own result does not settle the matter. Each operation starts a
 * job and returns; the job's handler either answers directly or runs a probe of two chained bus
 * calls, whose findings decide the result. A read without interaction reverses this and probes
 * before any job exists. The callbacks carry copies of their strings and of the completion and
 * never refer to the store object, so nothing here depends on it once a call has returned.
 */
#include "platform/systemsecretstore.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QMap>
#include <QPointer>
#include <QTimer>

#include <qt6keychain/keychain.h>

#include <memory>

namespace {

const QString secretsService = QStringLiteral("org.freedesktop.secrets");
const QString secretsPath = QStringLiteral("/org/freedesktop/secrets");
// Shorter than the caller's watchdog, so that a silent bus still gets classified.
constexpr int busTimeoutMs = 3000;

using StringMap = QMap<QString, QString>;

// The attributes QtKeychain's libsecret backend gives its items.
StringMap itemAttributes(const QString &service, const QString &account)
{
    // The search matches on these two attributes. With other names an existing item would not be
    // found: a read without interaction would answer NotFound, and a delete would report success
    // on the strength of the empty search.
    return {{QStringLiteral("server"), service}, {QStringLiteral("user"), account}};
}

// D-Bus can only marshal the attribute map and object path lists once their types are registered,
// so this must run before the first search message is filled. The static's initializer runs a
// single time, however often the function is called.
void registerTypes()
{
    static const bool registered = [] {
        qDBusRegisterMetaType<StringMap>();
        qDBusRegisterMetaType<QList<QDBusObjectPath>>();
        return true;
    }();
    Q_UNUSED(registered);
}

// Runs a bus call and hands its reply message to `done` on the GUI thread.
void callBus(const QDBusMessage &message, std::function<void(const QDBusMessage &)> done)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The call returns at once. A service that stays silent produces an error reply after the
    // timeout, so the completion still runs and must check the reply's type.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(message, busTimeoutMs));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [done = std::move(done)](QDBusPendingCallWatcher *self) {
                         // The watcher has no parent and is still emitting its signal here, so it
                         // is released through the event loop rather than deleted on the spot.
                         self->deleteLater();
                         done(self->reply());
                     });
}

void configure(QKeychain::Job *job, const QString &account)
{
    // The job deletes itself after reporting, so a handler copies the error and message it needs
    // before it starts a probe, which answers later.
    job->setAutoDelete(true);
    // Never a plain file: without a keyring the job fails and the user is told.
    job->setInsecureFallback(false);
    job->setKey(account);
}

// Turns a probe into the reason for a failed job. Availability is tested first, because the lock
// flags keep their false defaults when the service never answered and would otherwise lead to
// Failed.
SecretStoreResult classified(const SystemSecretStore::Probe &probe, const QString &keychainMessage)
{
    if (!probe.serviceAvailable)
        return SecretStoreResult::make(SecretStoreResult::Unavailable, probe.detail);
    if (probe.defaultCollectionLocked || probe.itemLocked)
        return SecretStoreResult::make(SecretStoreResult::Locked);
    return SecretStoreResult::make(SecretStoreResult::Failed, keychainMessage);
}

} // namespace

void SystemSecretStore::probe(const QString &service, const QString &account, std::function<void(const Probe &)> done)
{
    registerTypes();
    // Shared, because the findings are filled in by two later replies and read by a timer, all
    // after this function has returned.
    auto result = std::make_shared<Probe>();
    auto finish = [result, done](const QString &detail = {}) {
        // Deferred, so that no caller is ever answered inside its own call.
        result->detail = detail;
        QTimer::singleShot(0, QCoreApplication::instance(), [result, done] { done(*result); });
    };
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        finish(QStringLiteral("There is no desktop session bus."));
        return;
    }
    QDBusMessage search = QDBusMessage::createMethodCall(
        secretsService, secretsPath, QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("SearchItems"));
    search << QVariant::fromValue(itemAttributes(service, account));
    callBus(search, [result, finish](const QDBusMessage &reply) {
        // A search reply carries two lists, the item's paths in unlocked collections and those in
        // locked ones. An error reply, a timeout included, ends the probe here with the service
        // marked unavailable.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2) {
            finish(QStringLiteral("No Secret Service answers on the session bus (%1).").arg(reply.errorName()));
            return;
        }
        result->serviceAvailable = true;
        const auto paths
            = [](const QVariant &value) { return qdbus_cast<QList<QDBusObjectPath>>(value.value<QDBusArgument>()); };
        result->itemUnlocked = !paths(reply.arguments().at(0)).isEmpty();
        result->itemLocked = !paths(reply.arguments().at(1)).isEmpty();
        QDBusMessage locked
            = QDBusMessage::createMethodCall(secretsService, secretsPath + QStringLiteral("/aliases/default"),
                                             QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        locked << QStringLiteral("org.freedesktop.Secret.Collection") << QStringLiteral("Locked");
        callBus(locked, [result, finish](const QDBusMessage &lockedReply) {
            // No default collection yet: nothing is locked; the first write creates it.
            if (lockedReply.type() == QDBusMessage::ReplyMessage && !lockedReply.arguments().isEmpty())
                result->defaultCollectionLocked
                    = lockedReply.arguments().first().value<QDBusVariant>().variant().toBool();
            finish();
        });
    });
}

void SystemSecretStore::read(const QString &service, const QString &account, bool allowInteraction, Done done)
{
    // Kept as a callable that owns its captures, since it runs either right away or after the
    // probe has answered.
    const auto keychainRead = [service, account, done] {
        auto *job = new QKeychain::ReadPasswordJob(service);
        configure(job, account);
        QObject::connect(job, &QKeychain::Job::finished, [service, account, done](QKeychain::Job *finished) {
            auto *read = static_cast<QKeychain::ReadPasswordJob *>(finished);
            if (read->error() == QKeychain::NoError) {
                done(SecretStoreResult::ok(read->binaryData()));
                return;
            }
            if (read->error() == QKeychain::NoBackendAvailable) {
                done(SecretStoreResult::make(SecretStoreResult::Unavailable, read->errorString()));
                return;
            }
            // "Not found" is believed only from a keyring that is unlocked.
            const bool notFound = read->error() == QKeychain::EntryNotFound;
            const QString message = read->errorString();
            probe(service, account, [done, notFound, message](const Probe &probe) {
                if (notFound && probe.serviceAvailable && !probe.defaultCollectionLocked && !probe.itemLocked)
                    done(SecretStoreResult::make(SecretStoreResult::NotFound));
                else
                    done(classified(probe, message));
            });
        });
        job->start();
    };

    if (allowInteraction) {
        keychainRead();
        return;
    }
    // Without interaction the keyring is only searched first: a search never prompts, a
    // read of a locked item would ask for the keyring's password.
    probe(service, account, [done, keychainRead](const Probe &probe) {
        // The order matters: a locked default collection answers Locked even when the search found
        // nothing, so NotFound needs it unlocked. An item found only in a locked collection is
        // Locked too; one found in both kinds goes on to the read.
        if (!probe.serviceAvailable)
            done(SecretStoreResult::make(SecretStoreResult::Unavailable, probe.detail));
        else if (probe.defaultCollectionLocked || (probe.itemLocked && !probe.itemUnlocked))
            done(SecretStoreResult::make(SecretStoreResult::Locked));
        else if (!probe.itemUnlocked)
            done(SecretStoreResult::make(SecretStoreResult::NotFound));
        else
            keychainRead();
    });
}

void SystemSecretStore::write(const QString &service, const QString &account, const QByteArray &secret, Done done)
{
    auto *job = new QKeychain::WritePasswordJob(service);
    configure(job, account);
    // Text data: the keyring holds the key's own UTF-8 bytes, as other tools show them.
    job->setTextData(QString::fromUtf8(secret));
    QObject::connect(job, &QKeychain::Job::finished, [service, account, done](QKeychain::Job *finished) {
        if (finished->error() == QKeychain::NoError) {
            done(SecretStoreResult::ok());
            return;
        }
        if (finished->error() == QKeychain::NoBackendAvailable) {
            done(SecretStoreResult::make(SecretStoreResult::Unavailable, finished->errorString()));
            return;
        }
        // Writing has no NotFound case, so the probe only separates an absent service and a lock
        // from other failures.
        const QString message = finished->errorString();
        probe(service, account, [done, message](const Probe &probe) { done(classified(probe, message)); });
    });
    job->start();
}

void SystemSecretStore::remove(const QString &service, const QString &account, Done done)
{
    auto *job = new QKeychain::DeletePasswordJob(service);
    configure(job, account);
    QObject::connect(job, &QKeychain::Job::finished, [service, account, done](QKeychain::Job *finished) {
        const QKeychain::Error error = finished->error();
        if (error == QKeychain::NoBackendAvailable) {
            done(SecretStoreResult::make(SecretStoreResult::Unavailable, finished->errorString()));
            return;
        }
        // An item that was already missing counts as deleted, but this is only the job's claim,
        // which the probe then checks.
        const bool claimedGone = error == QKeychain::NoError || error == QKeychain::EntryNotFound;
        const QString message = finished->errorString();
        // A locked keyring deletes nothing and may still say so politely: look again.
        probe(service, account, [done, claimedGone, message](const Probe &probe) {
            if (!probe.serviceAvailable) {
                // A keyring other than the Secret Service (QtKeychain chose it) has the last word.
                done(claimedGone ? SecretStoreResult::ok() : classified(probe, message));
                return;
            }
            // The search covers locked collections as well, so two empty lists mean the item is
            // gone, whatever error the job gave.
            if (!probe.itemUnlocked && !probe.itemLocked) {
                done(SecretStoreResult::ok());
                return;
            }
            // The item still exists. For example, a job that reports NoError while the item sits
            // in a locked collection gives itemLocked true, and the answer is Locked instead of
            // Ok.
            if (probe.itemLocked || probe.defaultCollectionLocked)
                done(SecretStoreResult::make(SecretStoreResult::Locked));
            else
                done(SecretStoreResult::make(SecretStoreResult::Failed,
                                             claimedGone ? QStringLiteral("The keyring kept the key.") : message));
        });
    });
    job->start();
}
