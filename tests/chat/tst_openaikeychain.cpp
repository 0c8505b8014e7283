/*
 * Drives the key store through saves, deletes and reads, then checks three things: the bytes held
 * by the in-memory store, the hint in settings and the log of store calls. Operations finish
 * through callbacks, so save, remove and read turn them into blocking calls that run the event
 * loop. Tests about ordering, a deleted caller and the watchdog call the keychain directly,
 * because they need jobs still pending. In save and remove an empty optional means success, so
 * QVERIFY(!save(...)) asserts that the save worked. init builds fresh objects for each test and
 * cleanup takes them down in reverse.
 */
#include "chat/openaikeychain.h"
#include "foundation/torvanesettings.h"
#include "support/memorysecretstore.h"
#include "support/testmain.h"

#include <QCryptographicHash>
#include <QSignalSpy>
#include <QTest>

// Both enums travel through QTest data columns, which need types known to Qt's meta-type system.
Q_DECLARE_METATYPE(MemorySecretStore::Mode)
Q_DECLARE_METATYPE(OpenAIKeychainError::Kind)

// The key store over an in-memory keyring: per-account items and hints, the outcomes a
// user must be able to tell apart, one job at a time, and the watchdog.
class TestOpenAIKeychain : public QObject
{
    Q_OBJECT

    TorvaneSettings *settings = nullptr;
    // Shared with the keychain, so a test can switch the mode or edit items while the keychain
    // keeps using the same store.
    std::shared_ptr<MemorySecretStore> store;
    std::unique_ptr<OpenAIKeychain> keychain;

    const std::optional<QString> ada = QStringLiteral("user-ada");

    // The account is dereferenced unchecked, so the id must not be blank. A missing item gives
    // empty bytes here; use hasItem to tell absence from an empty value.
    QByteArray itemOf(const std::optional<QString> &accountID) const
    {
        return store->items.value(
            MemorySecretStore::itemKey(OpenAIKeychain::service(), *OpenAIKeychain::account(accountID)));
    }
    bool hasItem(const std::optional<QString> &accountID) const
    {
        return store->items.contains(
            MemorySecretStore::itemKey(OpenAIKeychain::service(), *OpenAIKeychain::account(accountID)));
    }
    // Keeps three states apart: nullopt when no hint was ever written, false when it was written
    // as cleared, true when a key is known to be saved.
    std::optional<bool> storedHint(const std::optional<QString> &accountID) const
    {
        const QString key = OpenAIKeychain::hintKey(*OpenAIKeychain::account(accountID));
        if (!settings->contains(key))
            return std::nullopt;
        return settings->boolValue(key, false);
    }

    // Runs an operation and waits for its one completion.
    std::optional<OpenAIKeychainError> save(const QString &key, const std::optional<QString> &accountID)
    {
        // The callback captures these locals by reference, so the function must not return before
        // the callback has run. The separate flag is needed because error also stays empty on
        // success.
        bool done = false;
        std::optional<OpenAIKeychainError> error;
        keychain->saveAPIKey(key, accountID, this, [&](const std::optional<OpenAIKeychainError> &e) {
            done = true;
            error = e;
        });
        // On a timeout qFatal ends the process; returning instead would leave a pending callback
        // with references to dead locals.
        if (!QTest::qWaitFor([&] { return done; }, 10000))
            qFatal("save never completed");
        return error;
    }
    std::optional<OpenAIKeychainError> remove(const std::optional<QString> &accountID)
    {
        bool done = false;
        std::optional<OpenAIKeychainError> error;
        keychain->deleteAPIKey(accountID, this, [&](const std::optional<OpenAIKeychainError> &e) {
            done = true;
            error = e;
        });
        if (!QTest::qWaitFor([&] { return done; }, 10000))
            qFatal("delete never completed");
        return error;
    }
    // An empty result covers no item, a locked keyring, no account and undecodable bytes alike, so
    // tests look at the hint or the call log to tell these apart.
    std::optional<QString> read(const std::optional<QString> &accountID, bool interactive)
    {
        bool done = false;
        std::optional<QString> key;
        keychain->readAPIKey(accountID, interactive, this, [&](const std::optional<QString> &k) {
            done = true;
            key = k;
        });
        if (!QTest::qWaitFor([&] { return done; }, 10000))
            qFatal("read never completed");
        return key;
    }

private Q_SLOTS:
    void init()
    {
        settings = TestSupport::freshSharedSettings(this);
        store = std::make_shared<MemorySecretStore>();
        keychain = std::make_unique<OpenAIKeychain>(settings, store);
    }

    void cleanup()
    {
        // The keychain was built on the settings pointer and the store, so it goes first. The
        // shared pointer is cleared before the delete so that it never refers to a destroyed
        // object.
        keychain.reset();
        store.reset();
        TorvaneSettings::setShared(nullptr);
        delete settings;
    }

    void accountNameIsTheHashOfTheTrimmedID()
    {
        const std::optional<QString> name = OpenAIKeychain::account(QStringLiteral("user-ada"));
        QVERIFY(name);
        QCOMPARE(*name,
                 QStringLiteral("api-key-")
                     + QString::fromLatin1(QCryptographicHash::hash("user-ada", QCryptographicHash::Sha256).toHex()));
        // The prefix has 8 characters and a SHA-256 digest is 32 bytes, written as 64 hex digits:
        // 72 in all.
        QCOMPARE(name->size(), 8 + 64);
        QCOMPARE(OpenAIKeychain::account(QStringLiteral("  user-ada\n")), name);
        // A blank or absent id has no account name at all, rather than the hash of an empty
        // string.
        QVERIFY(!OpenAIKeychain::account(QStringLiteral(" \n ")));
        QVERIFY(!OpenAIKeychain::account(std::nullopt));
        // The hint key is written to settings, so it must carry the hash and not the readable id.
        QVERIFY(!OpenAIKeychain::hintKey(*name).contains(QStringLiteral("user-ada")));
        QCOMPARE(OpenAIKeychain::hintKey(*name), QStringLiteral("Torvane.openAIKeyAvailable.") + *name);
    }

    void saveReplaceAndRemove()
    {
        QVERIFY(!keychain->hasSavedAPIKeyHint(ada));
        // Whitespace around a pasted key is dropped before storing: "  sk-first \n" becomes
        // "sk-first".
        QVERIFY(!save(QStringLiteral("  sk-first \n"), ada));
        QCOMPARE(itemOf(ada), QByteArray("sk-first"));
        QVERIFY(keychain->hasSavedAPIKeyHint(ada));
        // The same account with spaces around its id addresses the same item.
        QVERIFY(!save(QStringLiteral("sk-second"), QStringLiteral(" user-ada ")));
        QCOMPARE(itemOf(ada), QByteArray("sk-second"));
        // One item after two saves shows that the second replaced the first instead of adding
        // another beside it.
        QCOMPARE(store->items.size(), 1);

        QVERIFY(!remove(ada));
        QVERIFY(!hasItem(ada));
        // Removal leaves an explicit false in settings; the entry itself is not deleted.
        QCOMPARE(storedHint(ada), std::optional<bool>(false));
        // Removing what is not there succeeds.
        QVERIFY(!remove(ada));
        QCOMPARE(storedHint(ada), std::optional<bool>(false));
    }

    void accountsAreKeptApart()
    {
        QVERIFY(!save(QStringLiteral("sk-ada"), ada));
        QVERIFY(!save(QStringLiteral("sk-bob"), QStringLiteral("user-bob")));
        QVERIFY(!remove(ada));
        QCOMPARE(itemOf(QStringLiteral("user-bob")), QByteArray("sk-bob"));
        QVERIFY(keychain->hasSavedAPIKeyHint(QStringLiteral("user-bob")));
        QVERIFY(!keychain->hasSavedAPIKeyHint(ada));
    }

    void savingBlankRemoves()
    {
        QVERIFY(!save(QStringLiteral("sk-first"), ada));
        QVERIFY(!save(QStringLiteral(" \n\t "), ada));
        QVERIFY(!hasItem(ada));
        QCOMPARE(storedHint(ada), std::optional<bool>(false));
        // The blank save reaches the store as a remove, not as a write of empty bytes.
        QCOMPARE(store->calls, (QStringList{"write", "remove"}));
    }

    void withoutAccountNothingReachesTheKeyring()
    {
        // The missing account is refused before the store is asked, which the empty call log at
        // the end confirms. A blank id counts as no account too.
        const auto saved = save(QStringLiteral("sk"), std::nullopt);
        QVERIFY(saved);
        QCOMPARE(saved->kind, OpenAIKeychainError::NoAccount);
        const auto removed = remove(QStringLiteral("  "));
        QVERIFY(removed);
        QCOMPARE(removed->kind, OpenAIKeychainError::NoAccount);
        QVERIFY(!read(std::nullopt, true));
        QVERIFY(store->calls.isEmpty());
    }

    void keyringTroubleIsReportedAndChangesNothing_data()
    {
        QTest::addColumn<MemorySecretStore::Mode>("mode");
        QTest::addColumn<OpenAIKeychainError::Kind>("kind");
        QTest::newRow("missing keyring service")
            << MemorySecretStore::Mode::Missing << OpenAIKeychainError::Unavailable;
        QTest::newRow("locked keyring") << MemorySecretStore::Mode::Locked << OpenAIKeychainError::Locked;
    }

    void keyringTroubleIsReportedAndChangesNothing()
    {
        QFETCH(MemorySecretStore::Mode, mode);
        QFETCH(OpenAIKeychainError::Kind, kind);
        // Saved while the store still works, so there is an item and a true hint for the failing
        // calls to leave untouched.
        QVERIFY(!save(QStringLiteral("sk-kept"), ada));
        store->mode = mode;
        const auto saved = save(QStringLiteral("sk-new"), ada);
        QVERIFY(saved);
        QCOMPARE(saved->kind, kind);
        QVERIFY(!saved->description().isEmpty());
        const auto removed = remove(ada);
        QVERIFY(removed);
        QCOMPARE(removed->kind, kind);
        // The hint still says what was last known: a key is saved.
        QVERIFY(keychain->hasSavedAPIKeyHint(ada));
        QCOMPARE(itemOf(ada), QByteArray("sk-kept"));
        // A read that must not prompt says nothing and leaves the hint alone ...
        QVERIFY(!read(ada, false));
        QVERIFY(keychain->hasSavedAPIKeyHint(ada));
        // ... one that may prompt and still fails clears it.
        QVERIFY(!read(ada, true));
        QCOMPARE(storedHint(ada), std::optional<bool>(false));
    }

    void readsSetTheHint()
    {
        QVERIFY(!save(QStringLiteral("sk-read"), ada));
        // The save already set the hint to true. Dropping it first means that the true seen below
        // can only come from the read.
        settings->remove(OpenAIKeychain::hintKey(*OpenAIKeychain::account(ada)));
        QCOMPARE(read(ada, false), std::optional<QString>(QStringLiteral("sk-read")));
        QCOMPARE(storedHint(ada), std::optional<bool>(true));
        // The store logs "read" or "read-interactive", so the log shows whether the interactive
        // flag was passed on.
        QCOMPARE(store->calls.last(), QStringLiteral("read"));
        // A truthful "not found" without interaction clears the hint.
        store->items.clear();
        QVERIFY(!read(ada, false));
        QCOMPARE(storedHint(ada), std::optional<bool>(false));
    }

    void bytesThatAreNotUtf8GiveNoKey()
    {
        QVERIFY(!save(QStringLiteral("sk"), ada));
        // 0xff cannot occur in valid UTF-8. The item exists but yields no key, and the hint stays
        // true even though this read was interactive.
        store->items.insert(MemorySecretStore::itemKey(OpenAIKeychain::service(), *OpenAIKeychain::account(ada)),
                            QByteArray("\xff\xfe", 2));
        QVERIFY(!read(ada, true));
        QVERIFY(keychain->hasSavedAPIKeyHint(ada));
    }

    void readKeyForTheChatPage()
    {
        QVERIFY(!save(QStringLiteral("sk-chat"), ada));
        std::optional<QString> got;
        bool done = false;
        // Starts as true so that the first check for false proves the callback really set it.
        bool locked = true;
        const auto readForSending = [&] {
            // Reset on each call, since the lambda runs twice and a leftover true would end the
            // second wait at once.
            done = false;
            keychain->readKey(QStringLiteral("user-ada"), this, [&](const OpenAIKeyRead &read) {
                got = read.key;
                locked = read.locked;
                done = true;
            });
            return QTest::qWaitFor([&] { return done; });
        };
        QVERIFY(readForSending());
        QCOMPARE(got, std::optional<QString>(QStringLiteral("sk-chat")));
        QVERIFY(!locked);
        // Sending may ask the keyring to unlock itself.
        QCOMPARE(store->calls.last(), QStringLiteral("read-interactive"));

        // A keyring that stays locked says so and keeps the hint: the key is still saved.
        store->mode = MemorySecretStore::Mode::Locked;
        QVERIFY(readForSending());
        // The first read left "sk-chat" here, so nullopt shows that the locked read overwrote it.
        // Unlike an interactive readAPIKey, readKey keeps the hint when the keyring is locked.
        QCOMPARE(got, std::nullopt);
        QVERIFY(locked);
        QVERIFY(keychain->hasSavedAPIKeyHint(ada));
    }

    void oneJobAtATimeInOrder()
    {
        QSignalSpy busy(keychain.get(), &OpenAIKeychain::busyChanged);
        QStringList order;
        keychain->saveAPIKey(QStringLiteral("sk-1"), ada, this, [&](const auto &) { order << "save-1"; });
        keychain->saveAPIKey(QStringLiteral("sk-2"), ada, this, [&](const auto &) { order << "save-2"; });
        keychain->deleteAPIKey(QStringLiteral("user-bob"), this, [&](const auto &) { order << "delete"; });
        // The keychain is busy as soon as jobs are queued, before the event loop has run again.
        QVERIFY(keychain->isBusy());
        QTRY_COMPARE(order.size(), 3);
        QCOMPARE(order, (QStringList{"save-1", "save-2", "delete"}));
        QCOMPARE(store->mostRunning, 1);
        // Both saves target one account, so the surviving value also shows that the second save
        // ran last.
        QCOMPARE(itemOf(ada), QByteArray("sk-2"));
        QVERIFY(!keychain->isBusy());
        QCOMPARE(busy.count(), 2); // busy once, idle once
    }

    void aGoneCallerIsNotCalled()
    {
        auto *context = new QObject;
        bool called = false;
        keychain->saveAPIKey(QStringLiteral("sk"), ada, context, [&](const auto &) { called = true; });
        // The context dies before control returns to the event loop, while the save is still
        // pending.
        delete context;
        // With no callback to wait for, the idle state is the sign that the job has ended.
        QTRY_VERIFY(!keychain->isBusy());
        QVERIFY(!called);
        // The keyring still did what it was asked, and the hint says so.
        QVERIFY(keychain->hasSavedAPIKeyHint(ada));
    }

    void watchdogEndsASilentKeyringAndALateAnswerStillCounts()
    {
        store->mode = MemorySecretStore::Mode::Hanging;
        QSignalSpy hints(keychain.get(), &OpenAIKeychain::hintChanged);
        int calls = 0;
        std::optional<OpenAIKeychainError> error;
        keychain->saveAPIKey(QStringLiteral("sk-slow"), ada, this, [&](const std::optional<OpenAIKeychainError> &e) {
            ++calls;
            error = e;
        });
        // A job queued behind the silent one runs once the watchdog has ended it.
        bool secondDone = false;
        keychain->readAPIKey(QStringLiteral("user-bob"), false, this, [&](const auto &) { secondDone = true; });
        // Waiting up to three times the watchdog period leaves room for a slow machine.
        QTRY_COMPARE_WITH_TIMEOUT(calls, 1, OpenAIKeychain::watchdogMs * 3);
        QVERIFY(error);
        QCOMPARE(error->kind, OpenAIKeychainError::TimedOut);
        // No success has been reported yet, so the hint must not claim a saved key.
        QVERIFY(!keychain->hasSavedAPIKeyHint(ada));

        // The store is still hanging, so the queued read gets stuck as well. Two held jobs prove
        // that it started after the watchdog gave up on the save.
        QTRY_COMPARE_WITH_TIMEOUT(int(store->hung.size()), 2, OpenAIKeychain::watchdogMs * 3);
        store->mode = MemorySecretStore::Mode::Available;
        store->releaseHung(SecretStoreResult::ok());
        // The late "saved" reaches the hint, never the caller a second time.
        QTRY_VERIFY(keychain->hasSavedAPIKeyHint(ada));
        QVERIFY(hints.count() >= 1);
        QTRY_VERIFY(secondDone);
        QCOMPARE(calls, 1);
    }
};

KOV_TEST_MAIN(TestOpenAIKeychain)
#include "tst_openaikeychain.moc"
