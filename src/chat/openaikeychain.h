#pragma once

#include "chat/openaikeysource.h"

#include "platform/secretstore.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

class TorvaneSettings;

// Why a key operation did not happen, with a text that tells the user what to do.
struct OpenAIKeychainError
{
    enum Kind {
        NoAccount, // no signed-in account to file the key under
        Locked, // the keyring is locked
        Unavailable, // no keyring service on this computer
        TimedOut, // the keyring did not answer within the watchdog
        Failed, // the keyring refused; `detail` is its own message
    };
    Kind kind = Failed;
    QString detail;

    QString description() const;
};

// The user's OpenAI API key, one keyring item per signed-in account, and a "a key is
// saved" hint in the user defaults that screens read instead of the keyring.
//
// Item: service "com.torvane.desktop.openai", account "api-key-" + the lower-case hex
// SHA-256 of the trimmed account id (the raw id is stored nowhere). Hint key:
// "Torvane.openAIKeyAvailable." + that account name.
//
// Operations are asynchronous and run one at a time, in the order asked; each ends by its
// completion, called once on the GUI thread, unless the context object is gone. A keyring
// that stays silent for `watchdogMs` ends the operation with TimedOut; if it answers later
// after all, the hint still follows what it said.
class OpenAIKeychain : public QObject, public OpenAIKeySource
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The shell owns the one OpenAIKeychain.")

    // An operation is running or waiting; key buttons stay disabled meanwhile.
    Q_PROPERTY(bool busy READ isBusy NOTIFY busyChanged)

public:
    static constexpr int watchdogMs = 5000;
    static QString service() { return QStringLiteral("com.torvane.desktop.openai"); }

    // `settings` keeps the hints; the store is the keyring (shared, so that tests can keep
    // a handle on their double).
    OpenAIKeychain(TorvaneSettings *settings, std::shared_ptr<SecretStore> store, QObject *parent = nullptr);
    ~OpenAIKeychain() override;

    // The keyring's account name for an account id; none for an absent or blank id.
    static std::optional<QString> account(const std::optional<QString> &accountID);
    static QString hintKey(const QString &account);

    // Reads the hint only, never the keyring: false when nothing is known.
    bool hasSavedAPIKeyHint(const std::optional<QString> &accountID) const;

    using Completion = std::function<void(const std::optional<OpenAIKeychainError> &error)>;
    using KeyCompletion = std::function<void(const std::optional<QString> &key)>;

    // Trims the key; an empty key removes the item instead.
    void saveAPIKey(const QString &key, const std::optional<QString> &accountID, QObject *context, Completion done);
    // A missing item counts as removed.
    void deleteAPIKey(const std::optional<QString> &accountID, QObject *context, Completion done);
    // Any failure gives no key. With interaction the keyring may ask the user to unlock it
    // and any failure sets the hint false; without, a locked keyring is left locked, and
    // only a truthful "not found" sets the hint false.
    void readAPIKey(const std::optional<QString> &accountID, bool allowUserInteraction, QObject *context,
                    KeyCompletion done);
    // The read of a message sent on the chat page's direct path: the keyring may ask the user
    // to unlock it (the watchdog then waits `interactiveWatchdogMs`). A keyring that stays
    // locked answers `locked` and leaves the hint alone: the key is still saved.
    void readKey(const QString &accountID, QObject *context, std::function<void(const OpenAIKeyRead &)> done) override;
    static constexpr int interactiveWatchdogMs = 120000;

    bool isBusy() const { return m_running || !m_waiting.empty(); }
    // Replaces the keyring (tests). Only while idle.
    void setSecretStore(std::shared_ptr<SecretStore> store);
    SecretStore *secretStore() const { return m_store.get(); }

Q_SIGNALS:
    void busyChanged();
    // The hint of an account name changed (after any operation, a late one included).
    void hintChanged(const QString &account);

private:
    struct Job
    {
        std::function<void(SecretStore::Done)> start;
        // Applies the keyring's answer to the hint and the caller; `timedOut` calls the
        // caller with TimedOut instead.
        std::function<void(const SecretStoreResult &, bool callerWaiting)> finish;
        std::function<void()> timedOut;
        int watchdogMs = OpenAIKeychain::watchdogMs;
    };
    void enqueue(Job job);
    void startNext();
    void setHint(const QString &account, bool value);

    TorvaneSettings *m_settings = nullptr;
    std::shared_ptr<SecretStore> m_store;
    std::deque<Job> m_waiting;
    bool m_running = false;
    quint64 m_jobSerial = 0;
    QTimer m_watchdog;
    std::function<void()> m_runningTimedOut;
};
