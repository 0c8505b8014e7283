// The key store against the real Secret Service (gnome-keyring on the private session bus
// that scripts/test starts): the key is in the keyring, nowhere on disk in the clear, and
// a locked keyring is reported as locked, never as "no key".

#include "chat/openaikeychain.h"
#include "foundation/torvanesettings.h"
#include "platform/systemsecretstore.h"
#include "support/testmain.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>
#include <QUuid>

namespace {
const QString secrets = QStringLiteral("org.freedesktop.secrets");
const QString servicePath = QStringLiteral("/org/freedesktop/secrets");

// The Secret Service's secret record: session, parameters, value, content type.
struct ServiceSecret
{
    // Path of the session that OpenSession returned; the service reads the value by the algorithm
    // agreed for that session.
    QDBusObjectPath session;
    // Cipher parameters; empty in a plain session, which has no encryption to describe.
    QByteArray parameters;
    QByteArray value;
    QString contentType;
};
// The four fields go inside one structure and in this order, which gives the D-Bus signature
// (oayays) the Secret Service expects. The reading operator below has to mirror any change made
// here.
QDBusArgument &operator<<(QDBusArgument &argument, const ServiceSecret &secret)
{
    argument.beginStructure();
    argument << secret.session << secret.parameters << secret.value << secret.contentType;
    argument.endStructure();
    return argument;
}
const QDBusArgument &operator>>(const QDBusArgument &argument, ServiceSecret &secret)
{
    argument.beginStructure();
    argument >> secret.session >> secret.parameters >> secret.value >> secret.contentType;
    argument.endStructure();
    return argument;
}
} // namespace
// Lets QVariant::fromValue carry the record as a call argument. It has to stand outside the
// anonymous namespace, and QtDBus can marshal the type only after the registration in
// initTestCase.
Q_DECLARE_METATYPE(ServiceSecret)

class TestSecretService : public QObject
{
    Q_OBJECT

    TorvaneSettings *settings = nullptr;
    std::unique_ptr<OpenAIKeychain> keychain;
    // Random for each run, so the item never collides with a real account's or with one left by an
    // aborted run.
    QString accountID;
    // The exact bytes searched for on disk; being random, a match can only come from this run.
    QByteArray keyValue;
    // Stays false in the child process, where initTestCase does not probe; cleanupTestCase then
    // leaves the keyring alone.
    bool m_serviceAvailable = false;

    void requireService()
    {
        if (!m_serviceAvailable)
            QSKIP("No Secret Service on the session bus; scripts/test starts one.");
    }

    SystemSecretStore::Probe probe() const
    {
        // Doubles as the "answered" flag while the event loop runs. The callback writes into this
        // frame by reference, so a timeout ends the process instead of returning: a late answer
        // would write to a dead variable. The helpers below do the same.
        std::optional<SystemSecretStore::Probe> result;
        SystemSecretStore::probe(OpenAIKeychain::service(), *OpenAIKeychain::account(accountID),
                                 [&](const SystemSecretStore::Probe &p) { result = p; });
        if (!QTest::qWaitFor([&] { return result.has_value(); }, 10000))
            qFatal("the probe never answered");
        return *result;
    }
    std::optional<OpenAIKeychainError> save(const QString &key)
    {
        // An empty error means success, so it cannot also mean "no answer yet"; a separate flag
        // tells the two apart.
        bool done = false;
        std::optional<OpenAIKeychainError> error;
        keychain->saveAPIKey(key, accountID, this, [&](const auto &e) {
            error = e;
            done = true;
        });
        if (!QTest::qWaitFor([&] { return done; }, 15000))
            qFatal("save never completed");
        return error;
    }
    std::optional<OpenAIKeychainError> remove()
    {
        bool done = false;
        std::optional<OpenAIKeychainError> error;
        keychain->deleteAPIKey(accountID, this, [&](const auto &e) {
            error = e;
            done = true;
        });
        if (!QTest::qWaitFor([&] { return done; }, 15000))
            qFatal("delete never completed");
        return error;
    }
    std::optional<QString> readWithoutPrompt()
    {
        // The false passed below forbids interaction. An empty result can mean no key or a locked
        // keyring, so tests that need the difference also call probe().
        bool done = false;
        std::optional<QString> key;
        keychain->readAPIKey(accountID, false, this, [&](const std::optional<QString> &k) {
            key = k;
            done = true;
        });
        if (!QTest::qWaitFor([&] { return done; }, 15000))
            qFatal("read never completed");
        return key;
    }

    static QDBusMessage call(const QString &path, const QString &interface, const QString &method,
                             const QVariantList &arguments)
    {
        QDBusMessage message = QDBusMessage::createMethodCall(secrets, path, interface, method);
        message.setArguments(arguments);
        // Blocks for up to 10 seconds. A failed call comes back as an error message, so callers
        // look at the reply's type.
        return QDBusConnection::sessionBus().call(message, QDBus::Block, 10000);
    }
    static QString defaultCollection()
    {
        // The service resolves the alias to an object path, and answers "/" when no collection has
        // it.
        const QDBusMessage reply = call(servicePath, QStringLiteral("org.freedesktop.Secret.Service"),
                                        QStringLiteral("ReadAlias"), {QStringLiteral("default")});
        return reply.arguments().value(0).value<QDBusObjectPath>().path();
    }
    static void lockDefaultCollection()
    {
        const QDBusMessage reply
            = call(servicePath, QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("Lock"),
                   {QVariant::fromValue(QList<QDBusObjectPath>{QDBusObjectPath(defaultCollection())})});
        // A reply shows only that the call was accepted; the test confirms the lock itself through
        // probe().
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
    }
    // Unlocks with the keyring's password, without a prompt (gnome-keyring's own interface).
    static void unlockDefaultCollection()
    {
        // The plain algorithm takes an empty string wrapped in a variant as its input. The reply
        // holds the algorithm's output first and the session path second, hence value(1) below.
        const QDBusMessage session
            = call(servicePath, QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("OpenSession"),
                   {QStringLiteral("plain"), QVariant::fromValue(QDBusVariant(QString()))});
        QCOMPARE(session.type(), QDBusMessage::ReplyMessage);
        ServiceSecret secret{session.arguments().value(1).value<QDBusObjectPath>(),
                             {},
                             qgetenv("KOV_TEST_KEYRING_PASSWORD"),
                             QStringLiteral("text/plain")};
        const QDBusMessage reply
            = call(servicePath, QStringLiteral("org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface"),
                   QStringLiteral("UnlockWithMasterPassword"),
                   {QVariant::fromValue(QDBusObjectPath(defaultCollection())), QVariant::fromValue(secret)});
        QVERIFY2(reply.type() == QDBusMessage::ReplyMessage, qPrintable(reply.errorMessage()));
    }

    // Every file under a folder that holds the bytes.
    static QStringList filesHolding(const QString &folder, const QByteArray &bytes)
    {
        QStringList found;
        // Hidden files and folders count too. Sockets and pipes, as found in the runtime folder,
        // are not listed because QDir::System is not asked for, so opening one cannot block the
        // search.
        QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            // The size is tested first, so a file of 64 MiB or more is never read into memory.
            // Files that cannot be opened are passed over.
            if (file.size() < 64 * 1024 * 1024 && file.open(QIODevice::ReadOnly) && file.readAll().contains(bytes))
                found.append(file.fileName());
        }
        return found;
    }

private Q_SLOTS:
    void initTestCase()
    {
        qDBusRegisterMetaType<ServiceSecret>();
        accountID = QStringLiteral("integration-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        settings = TestSupport::freshSharedSettings(this);
        keychain = std::make_unique<OpenAIKeychain>(settings, std::make_shared<SystemSecretStore>());
        keyValue = "sk-it-" + QUuid::createUuid().toByteArray(QUuid::Id128);
        // The child has no bus to probe here; saveWithoutABus does its own probe and expects it to
        // fail.
        if (qEnvironmentVariable("KOV_SECRET_CHILD") != QLatin1String("1"))
            m_serviceAvailable = probe().serviceAvailable;
    }

    void cleanupTestCase()
    {
        // Has to come before the reset, as remove() works through the keychain. Its result is
        // dropped: after a full run the item is already gone, and this matters only when an
        // earlier test stopped halfway.
        if (keychain && m_serviceAvailable)
            remove();
        keychain.reset();
        TorvaneSettings::setShared(nullptr);
    }

    void savedKeyIsInTheKeyringAndNotOnDiskInTheClear()
    {
        requireService();
        // The padding must not reach the keyring: the read below expects the bare key back,
        // without the two spaces and the newline.
        QVERIFY(!save(QString::fromLatin1("  " + keyValue + "\n")));
        QVERIFY(keychain->hasSavedAPIKeyHint(accountID));
        const SystemSecretStore::Probe found = probe();
        QVERIFY(found.itemUnlocked);
        QCOMPARE(readWithoutPrompt(), std::optional<QString>(QString::fromLatin1(keyValue)));

        // The keyring keeps its collection on disk, encrypted; nothing writable by this test
        // holds the key in the clear: not the keyring's folder, not the settings, not the
        // application's folders.
        const QString keyringFolder = qEnvironmentVariable("KOV_TEST_KEYRING_DIR");
        QStringList folders{QFileInfo(settings->fileName()).absolutePath(),
                            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
                            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
                            QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation),
                            qEnvironmentVariable("XDG_RUNTIME_DIR")};
        if (!keyringFolder.isEmpty()) {
            folders.prepend(keyringFolder);
            // Puts pending settings on disk so the search sees them. The wait below does the same
            // for the keyring: in a folder still empty, finding no key would prove nothing.
            settings->sync();
            QTRY_VERIFY_WITH_TIMEOUT(!QDir(keyringFolder).entryList(QDir::Files).isEmpty(), 5000);
        }
        for (const QString &folder : folders) {
            if (folder.isEmpty())
                continue;
            const QStringList holders = filesHolding(folder, keyValue);
            QVERIFY2(holders.isEmpty(), qPrintable(holders.join(u',')));
        }
        // The hint names the account only by its hash.
        QVERIFY(filesHolding(QFileInfo(settings->fileName()).absolutePath(), accountID.toUtf8()).isEmpty());
    }

    // Test functions run in the order they are declared. This one leaves "sk-replaced" in the
    // keyring, which the locked-keyring test reads back at its end.
    void replacingUpdatesTheItemInPlace()
    {
        requireService();
        QVERIFY(!save(QStringLiteral("sk-replaced")));
        QCOMPARE(readWithoutPrompt(), std::optional<QString>(QStringLiteral("sk-replaced")));
    }

    void aLockedKeyringIsNeitherReadNorBelieved()
    {
        requireService();
        if (qEnvironmentVariable("KOV_TEST_KEYRING_PASSWORD").isEmpty())
            QSKIP("Needs the keyring password scripts/test sets, to unlock again afterwards.");
        lockDefaultCollection();
        // A failed check returns from the function early; the guard still unlocks the keyring, so
        // the tests after this one do not meet it locked.
        auto unlockAgain = qScopeGuard([] { unlockDefaultCollection(); });
        QVERIFY(probe().defaultCollectionLocked);

        // Without interaction: no key, no prompt, and the hint keeps what it knew.
        QVERIFY(!readWithoutPrompt());
        QVERIFY(keychain->hasSavedAPIKeyHint(accountID));
        QVERIFY(probe().defaultCollectionLocked);

        // The keyring cannot ask for its password here: a delete that removed nothing is
        // reported as locked, not as done.
        const auto removed = remove();
        QVERIFY(removed);
        QVERIFY2(removed->kind == OpenAIKeychainError::Locked || removed->kind == OpenAIKeychainError::TimedOut,
                 qPrintable(removed->description()));
        QVERIFY(keychain->hasSavedAPIKeyHint(accountID));
        const auto saved = save(QStringLiteral("sk-while-locked"));
        QVERIFY(saved);
        QVERIFY2(saved->kind == OpenAIKeychainError::Locked || saved->kind == OpenAIKeychainError::TimedOut,
                 qPrintable(saved->description()));

        // Dismissed first, so that the unlock runs once, here, and the checks below see its
        // effect.
        unlockAgain.dismiss();
        unlockDefaultCollection();
        QVERIFY(!probe().defaultCollectionLocked);
        // Still the value from before the lock: neither the refused delete nor the refused save of
        // "sk-while-locked" touched the item.
        QCOMPARE(readWithoutPrompt(), std::optional<QString>(QStringLiteral("sk-replaced")));
    }

    void removeDeletesTheItem()
    {
        requireService();
        QVERIFY(!remove());
        const SystemSecretStore::Probe gone = probe();
        // Neither flag set means there is no item at all, as opposed to one hidden behind a lock.
        QVERIFY(!gone.itemUnlocked && !gone.itemLocked);
        QVERIFY(!keychain->hasSavedAPIKeyHint(accountID));
        QVERIFY(!readWithoutPrompt());
    }

    // Without a session bus there is no keyring: saving fails as unavailable, and nothing
    // lands in a file instead. Runs in a child process whose bus address leads nowhere.
    void withoutASessionBusTheKeyringIsUnavailable()
    {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                           QStringLiteral("unix:path=/nonexistent/kov-bus"));
        environment.insert(QStringLiteral("KOV_SECRET_CHILD"), QStringLiteral("1"));
        // Leaves the child no display on which a password prompt could appear.
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        child.setProcessEnvironment(environment);
        // Failures inside the child show up in this test's own output.
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        // Runs this same program with one function name, so Qt Test executes only that function
        // between initTestCase and cleanupTestCase.
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("saveWithoutABus")});
        QVERIFY(child.waitForFinished(60000));
        // Checked before the exit code, which means something only after a normal exit; a qFatal
        // in a helper ends the child as a crash.
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
    }

    void saveWithoutABus()
    {
        // In a full run the parent reaches this slot too, with a working bus, and has to pass it
        // by.
        if (qEnvironmentVariable("KOV_SECRET_CHILD") != QLatin1String("1"))
            QSKIP("The body of withoutASessionBusTheKeyringIsUnavailable, run in its child process.");
        QVERIFY(!probe().serviceAvailable);
        const auto saved = save(QString::fromLatin1(keyValue));
        QVERIFY(saved);
        QVERIFY2(saved->kind == OpenAIKeychainError::Unavailable, qPrintable(saved->description()));
        QVERIFY(!keychain->hasSavedAPIKeyHint(accountID));
        QVERIFY(!readWithoutPrompt());
        for (const QString &folder : {QFileInfo(settings->fileName()).absolutePath(),
                                      QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
                                      QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)}) {
            const QStringList holders = filesHolding(folder, keyValue);
            QVERIFY2(holders.isEmpty(), qPrintable(holders.join(u',')));
        }
    }
};

KOV_TEST_MAIN(TestSecretService)
#include "tst_secretservice.moc"
