/*
 * Runs saves, removals and reads of an API key against a SecretStore and keeps a saved-or-not hint
 * in the settings in step with the store's answers. Public methods wrap their work in a Job of
 * callbacks for enqueue, and startNext runs one job at a time under m_watchdog. The store's answer
 * comes back on a posted turn to the job's finish, which updates the hint before it calls the
 * caller. m_jobSerial tells the running job's answer from one that arrives after its timeout.
 */
#include "chat/openaikeychain.h"

#include "foundation/text.h"
#include "foundation/torvanelog.h"
#include "foundation/torvanesettings.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QStringDecoder>

QString OpenAIKeychainError::description() const
{
    switch (kind) {
    case NoAccount:
        return QStringLiteral("Sign in to a Kov AI account first.");
    case Locked:
        return QStringLiteral("Your keyring is locked. Unlock it (for example in your desktop's Passwords and Keys) "
                              "and try again.");
    case Unavailable:
        return QStringLiteral("No keyring is available on this computer. Start a Secret Service keyring such as "
                              "GNOME Keyring or KWallet, then try again. The key is never stored in a plain file.");
    case TimedOut:
        return QStringLiteral("Your keyring did not answer. If it asked for its password, unlock it and try again.");
    case Failed:
        // Failed is the one kind whose text shows detail; errorFor also fills it for Unavailable,
        // where the fixed advice is shown instead.
        return detail.isEmpty() ? QStringLiteral("Your keyring refused the request.")
                                : QStringLiteral("Your keyring refused the request: ") + detail;
    }
    return {};
}

namespace {
// No value means success. NotFound ends up as Failed, so an operation for which a missing item is
// fine must sort that out first, as deleteAPIKey does.
std::optional<OpenAIKeychainError> errorFor(const SecretStoreResult &result)
{
    switch (result.kind) {
    case SecretStoreResult::Ok:
        return std::nullopt;
    case SecretStoreResult::Locked:
        return OpenAIKeychainError{OpenAIKeychainError::Locked, {}};
    case SecretStoreResult::Unavailable:
        return OpenAIKeychainError{OpenAIKeychainError::Unavailable, result.detail};
    case SecretStoreResult::NotFound:
    case SecretStoreResult::Failed:
        break;
    }
    return OpenAIKeychainError{OpenAIKeychainError::Failed, result.detail};
}

// Feeds the log line in startNext, which names the kind alone and leaves out both the detail and
// the secret.
const char *kindName(SecretStoreResult::Kind kind)
{
    switch (kind) {
    case SecretStoreResult::Ok:
        return "ok";
    case SecretStoreResult::NotFound:
        return "not-found";
    case SecretStoreResult::Locked:
        return "locked";
    case SecretStoreResult::Unavailable:
        return "unavailable";
    case SecretStoreResult::Failed:
        return "failed";
    }
    return "failed";
}

// Calls back only while the caller's context lives (a null context means "always").
template<typename Fn> auto guarded(QObject *context, Fn fn)
{
    // A null QPointer cannot tell a context that was never given from one destroyed since, so
    // hasContext records which it was. The test runs when the answer arrives, not when the
    // operation is queued. An empty fn is skipped, so a caller may pass no completion.
    return [hasContext = context != nullptr, context = QPointer<QObject>(context), fn = std::move(fn)](auto &&...args) {
        if (hasContext && !context)
            return;
        if (fn)
            fn(std::forward<decltype(args)>(args)...);
    };
}
} // namespace

OpenAIKeychain::OpenAIKeychain(TorvaneSettings *settings, std::shared_ptr<SecretStore> store, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_store(std::move(store))
{
    m_watchdog.setSingleShot(true);
    m_watchdog.setInterval(watchdogMs);
    connect(&m_watchdog, &QTimer::timeout, this, [this] {
        qCWarning(TorvaneLog::lifecycle()) << "Keyring did not answer within" << m_watchdog.interval() << "ms";
        // The callback is taken out and the running state cleared before it is called, so a
        // callback that asks for another operation finds no job running. A moved-from
        // std::function has unspecified content, hence the explicit reset.
        auto timedOut = std::move(m_runningTimedOut);
        m_runningTimedOut = nullptr;
        m_running = false;
        ++m_jobSerial; // the late answer, if any, no longer belongs to a waiting caller
        if (timedOut)
            timedOut();
        startNext();
        // If startNext took another job, busy never stopped being true and there is nothing to
        // signal.
        if (!isBusy())
            Q_EMIT busyChanged();
    });
}

// Jobs still waiting are dropped without calling their completions, and an answer still on its way
// finds its QPointer null and does nothing.
OpenAIKeychain::~OpenAIKeychain() = default;

// Ids that differ only in outer white space share one item: " u1 " and "u1" hash alike. The result
// is 72 characters, 8 of prefix and 64 of hex. Changing the trimming, the hash or the prefix would
// leave existing items and hints out of reach.
std::optional<QString> OpenAIKeychain::account(const std::optional<QString> &accountID)
{
    const QString trimmed = Text::trimmed(accountID.value_or(QString()));
    if (trimmed.isEmpty())
        return std::nullopt;
    return QStringLiteral("api-key-")
        + QString::fromLatin1(QCryptographicHash::hash(trimmed.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString OpenAIKeychain::hintKey(const QString &account)
{
    return QStringLiteral("Torvane.openAIKeyAvailable.") + account;
}

bool OpenAIKeychain::hasSavedAPIKeyHint(const std::optional<QString> &accountID) const
{
    const std::optional<QString> name = account(accountID);
    if (!name)
        return false;
    return m_settings->boolValue(hintKey(*name), false);
}

void OpenAIKeychain::setHint(const QString &account, bool value)
{
    const QString key = hintKey(account);
    // Compared before setValue, since afterwards the old value is gone. A first write counts as a
    // change even when it stores false, although hasSavedAPIKeyHint already returned false for the
    // missing key.
    const bool changed = !m_settings->contains(key) || m_settings->boolValue(key, !value) != value;
    m_settings->setValue(key, value);
    if (changed)
        Q_EMIT hintChanged(account);
}

void OpenAIKeychain::setSecretStore(std::shared_ptr<SecretStore> store)
{
    // Queued jobs look up m_store when they start, not when they are queued, so a swap while busy
    // would send the waiting ones to the new store.
    Q_ASSERT(!isBusy());
    m_store = std::move(store);
}

void OpenAIKeychain::enqueue(Job job)
{
    // Taken before the push, because the push itself makes isBusy() true; only the step from idle
    // to busy is signalled here.
    const bool wasBusy = isBusy();
    m_waiting.push_back(std::move(job));
    if (!wasBusy)
        Q_EMIT busyChanged();
    // Started on a later turn: callers are never answered inside their own call.
    QTimer::singleShot(0, this, &OpenAIKeychain::startNext);
}

void OpenAIKeychain::startNext()
{
    // Each enqueue posts a call and each finished job makes one too, so surplus calls are normal
    // and end here.
    if (m_running || m_waiting.empty())
        return;
    Job job = std::move(m_waiting.front());
    m_waiting.pop_front();
    m_running = true;
    // Example: a job starts with serial 1, its timeout raises the counter to 2 and the next job
    // gets 3. A late answer still carries 1 and cannot be taken for the new job's.
    const quint64 serial = ++m_jobSerial;
    m_runningTimedOut = job.timedOut;
    // start() also sets the timer's interval, so the timeout log shows this job's own limit.
    m_watchdog.start(job.watchdogMs);
    QPointer<OpenAIKeychain> self(this);
    auto finish = job.finish;
    job.start([self, serial, finish](const SecretStoreResult &result) {
        // Hand the answer over on a turn of our own, whatever thread or stack it came on.
        QTimer::singleShot(0, QCoreApplication::instance(), [self, serial, finish, result] {
            // The turn is tied to the application object, so it runs even after the keychain is
            // gone. This test is what lets the finish callbacks use self unchecked.
            if (!self)
                return;
            const bool current = self->m_running && serial == self->m_jobSerial;
            qCInfo(TorvaneLog::lifecycle()).noquote()
                << QStringLiteral("Keyring answered %1%2")
                       .arg(QLatin1String(kindName(result.kind)), current ? QString() : QStringLiteral(" late"));
            if (!current) {
                // The caller has already been told of the timeout, so only the hint is updated.
                // The watchdog and m_running are left alone, as they may belong to a newer job.
                finish(result, false);
                return;
            }
            self->m_watchdog.stop();
            // Cleared before finish for the same reason as in the timeout handler: the completion
            // may ask for another operation.
            self->m_running = false;
            self->m_runningTimedOut = nullptr;
            finish(result, true);
            self->startNext();
            if (!self->isBusy())
                Q_EMIT self->busyChanged();
        });
    });
}

void OpenAIKeychain::saveAPIKey(const QString &key, const std::optional<QString> &accountID, QObject *context,
                                Completion done)
{
    auto callback = guarded(context, std::move(done));
    const std::optional<QString> name = account(accountID);
    if (!name) {
        // Answered on a later turn but outside the queue, so busy does not change and this error
        // can overtake operations asked for earlier.
        QTimer::singleShot(0, this, [callback] { callback(OpenAIKeychainError{OpenAIKeychainError::NoAccount, {}}); });
        return;
    }
    const QString trimmed = Text::trimmed(key);
    if (trimmed.isEmpty()) {
        // callback is already guarded; deleteAPIKey wraps it once more, which does no harm.
        deleteAPIKey(accountID, context, callback);
        return;
    }
    QPointer<OpenAIKeychain> self(this);
    const QString itemAccount = *name;
    Job job;
    // Only start captures the secret, so the job's copy goes away when startNext returns, while
    // finish and timedOut live on without it.
    job.start = [self, itemAccount, secret = trimmed.toUtf8()](SecretStore::Done answer) {
        self->m_store->write(service(), itemAccount, secret, std::move(answer));
    };
    job.finish = [self, itemAccount, callback](const SecretStoreResult &result, bool callerWaiting) {
        // A failed write leaves the hint as it was, because an older key may still be in the
        // keyring.
        if (result.kind == SecretStoreResult::Ok)
            self->setHint(itemAccount, true);
        if (callerWaiting)
            callback(errorFor(result));
    };
    job.timedOut = [callback] { callback(OpenAIKeychainError{OpenAIKeychainError::TimedOut, {}}); };
    enqueue(std::move(job));
}

void OpenAIKeychain::deleteAPIKey(const std::optional<QString> &accountID, QObject *context, Completion done)
{
    auto callback = guarded(context, std::move(done));
    const std::optional<QString> name = account(accountID);
    if (!name) {
        QTimer::singleShot(0, this, [callback] { callback(OpenAIKeychainError{OpenAIKeychainError::NoAccount, {}}); });
        return;
    }
    QPointer<OpenAIKeychain> self(this);
    const QString itemAccount = *name;
    Job job;
    job.start = [self, itemAccount](SecretStore::Done answer) {
        self->m_store->remove(service(), itemAccount, std::move(answer));
    };
    job.finish = [self, itemAccount, callback](const SecretStoreResult &result, bool callerWaiting) {
        // Any other answer, such as Locked, keeps the hint, since the item may still exist.
        const bool gone = result.kind == SecretStoreResult::Ok || result.kind == SecretStoreResult::NotFound;
        if (gone)
            self->setHint(itemAccount, false);
        if (callerWaiting)
            callback(gone ? std::nullopt : errorFor(result));
    };
    job.timedOut = [callback] { callback(OpenAIKeychainError{OpenAIKeychainError::TimedOut, {}}); };
    enqueue(std::move(job));
}

void OpenAIKeychain::readAPIKey(const std::optional<QString> &accountID, bool allowUserInteraction, QObject *context,
                                KeyCompletion done)
{
    auto callback = guarded(context, std::move(done));
    const std::optional<QString> name = account(accountID);
    if (!name) {
        QTimer::singleShot(0, this, [callback] { callback(std::nullopt); });
        return;
    }
    QPointer<OpenAIKeychain> self(this);
    const QString itemAccount = *name;
    Job job;
    // This job keeps the default watchdog even with interaction. If the user takes 8 seconds to
    // unlock, the caller gets no key after 5, and the late answer still sets the hint.
    job.start = [self, itemAccount, allowUserInteraction](SecretStore::Done answer) {
        self->m_store->read(service(), itemAccount, allowUserInteraction, std::move(answer));
    };
    job.finish
        = [self, itemAccount, allowUserInteraction, callback](const SecretStoreResult &result, bool callerWaiting) {
              std::optional<QString> key;
              if (result.kind == SecretStoreResult::Ok) {
                  self->setHint(itemAccount, true);
                  const QByteArray bytes = result.secret.value_or(QByteArray());
                  QStringDecoder decoder(QStringDecoder::Utf8);
                  // Decoding happens in this conversion to QString, so hasError() means something
                  // only after it. Bytes that are not valid UTF-8 give no key, yet the hint stays
                  // true because an item exists.
                  const QString text = decoder(bytes);
                  if (!decoder.hasError())
                      key = text;
              } else if (allowUserInteraction || result.kind == SecretStoreResult::NotFound) {
                  // With interaction even Locked or Unavailable clears the hint, unlike in
                  // readKey. Without it, those answers say nothing about whether a key is saved.
                  self->setHint(itemAccount, false);
              }
              if (callerWaiting)
                  callback(key);
          };
    job.timedOut = [callback] { callback(std::nullopt); };
    enqueue(std::move(job));
}

void OpenAIKeychain::readKey(const QString &accountID, QObject *context,
                             std::function<void(const OpenAIKeyRead &)> done)
{
    auto callback = guarded(context, std::move(done));
    const std::optional<QString> name = account(accountID);
    if (!name) {
        QTimer::singleShot(0, this, [callback] { callback(OpenAIKeyRead()); });
        return;
    }
    QPointer<OpenAIKeychain> self(this);
    const QString itemAccount = *name;
    Job job;
    // Two minutes instead of five seconds, to leave time for typing a keyring password. Later jobs
    // wait in the queue meanwhile.
    job.watchdogMs = interactiveWatchdogMs;
    job.start = [self, itemAccount](SecretStore::Done answer) {
        self->m_store->read(service(), itemAccount, true, std::move(answer));
    };
    job.finish = [self, itemAccount, callback](const SecretStoreResult &result, bool callerWaiting) {
        OpenAIKeyRead read;
        if (result.kind == SecretStoreResult::Ok) {
            const QByteArray bytes = result.secret.value_or(QByteArray());
            QStringDecoder decoder(QStringDecoder::Utf8);
            const QString text = decoder(bytes);
            if (!decoder.hasError())
                read.key = text;
            self->setHint(itemAccount, true);
        } else if (result.kind == SecretStoreResult::NotFound) {
            self->setHint(itemAccount, false);
        }
        // Unavailable and Failed give neither a key nor locked, and leave the hint unchanged.
        read.locked = result.kind == SecretStoreResult::Locked;
        if (callerWaiting)
            callback(read);
    };
    // Silence is reported as locked, not as a missing key, since an unlock prompt may still be
    // open.
    job.timedOut = [callback] { callback(OpenAIKeyRead{std::nullopt, true}); };
    enqueue(std::move(job));
}
