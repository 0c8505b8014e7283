/*
 * Checks how lists of notes are keyed, encoded, saved and loaded, each test working on a settings
 * file that init() opens and cleanup() deletes. Tests of saving often read back through a second
 * settings object on the same file. Tests of loading plant raw values under a key and look at what
 * comes back and where a rejected value went. The benchmarks at the end time saving, encoding and
 * loading with one shared list of 500 notes.
 */
#include "foundation/sessionmodels.h"
#include "foundation/torvanesettings.h"
#include "support/testmain.h"
#include "surfaces/notestore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <unistd.h>

#include <memory>

using namespace MonochromeNoteStore;

namespace {

// Only the id varies, because it is the part of the identity that the expected keys are built
// from.
WorkspaceSessionState signedInAs(const QString &id)
{
    WorkspaceIdentity identity;
    identity.id = id;
    identity.name = QStringLiteral("Ada");
    identity.email = QStringLiteral("ada@example.com");
    identity.authProvider = QStringLiteral("email");
    return WorkspaceSessionState::authenticated(identity);
}

// The body follows from the title: "n" gives "Body of n", and an empty title still gives "Body of
// ".
MonochromeNote note(const char *uuid, const QString &title, double savedAt)
{
    return MonochromeNote{QUuid::fromString(QLatin1String(uuid)), title, QStringLiteral("Body of ") + title, savedAt};
}

} // namespace

// The meeting-notes lists in a real settings file: the key of each scope, what reads as a
// list, what is kept aside, and what a failed write reports.
class TestNoteStore : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<TorvaneSettings> m_settings;
    // load() takes the current time as an argument; this fixed one, 10:00 UTC on 3 May 2026, makes
    // the ending of a set-aside key predictable: "20260503T100000.000Z".
    const qint64 m_now = QDateTime(QDate(2026, 5, 3), QTime(10, 0), QTimeZone::utc()).toMSecsSinceEpoch();

private Q_SLOTS:
    void init()
    {
        // The name holds the test function but not the data row, so every row of load() uses
        // "notes-load.ini" and relies on cleanup() to start without the values of the row before.
        m_settings = std::make_unique<TorvaneSettings>(
            m_dir.filePath(QStringLiteral("notes-%1.ini").arg(QTest::currentTestFunction())));
    }
    void cleanup()
    {
        // The order matters: the name is read while the object exists, and the object ends before
        // the file is removed, since QSettings writes pending changes as it ends and could bring
        // the file back.
        const QString file = m_settings->fileName();
        m_settings.reset();
        QFile::remove(file);
    }

    // A key is a fixed prefix, the account id and the pack, joined by dots, the last two in
    // Base64. "José" is five bytes in UTF-8, so its part is eight characters with one "=" as
    // padding.
    void scopeKey_data()
    {
        QTest::addColumn<WorkspaceSessionState>("session");
        QTest::addColumn<QString>("workspace");
        QTest::addColumn<QString>("key");
        // Signed out, the account part is empty, which leaves two dots in a row; a missing pack is
        // written as "general".
        QTest::newRow("signed out, no pack")
            << WorkspaceSessionState::signedOut() << QString() << "Dovi.monochrome.notes..Z2VuZXJhbA==";
        // A default-constructed session, with no identity yet, shares the key of a signed-out one.
        QTest::newRow("checking") << WorkspaceSessionState() << QString() << "Dovi.monochrome.notes..Z2VuZXJhbA==";
        QTest::newRow("pack general is no pack") << WorkspaceSessionState::signedOut() << "general"
                                                 << "Dovi.monochrome.notes..Z2VuZXJhbA==";
        QTest::newRow("account and pack") << signedInAs(QStringLiteral("user-1")) << "business-saas"
                                          << "Dovi.monochrome.notes.dXNlci0x.YnVzaW5lc3Mtc2Fhcw==";
        // UTF-8 bytes, standard alphabet, "+", "/" and "=" kept.
        QTest::newRow("non-ASCII id") << signedInAs(QStringLiteral("José")) << QString()
                                      << "Dovi.monochrome.notes.Sm9zw6k=.Z2VuZXJhbA==";
        QTest::newRow("plus slash equals") << signedInAs(QStringLiteral("?"
                                                                        "?>"))
                                           << "~~~"
                                           << "Dovi.monochrome.notes.Pz8+.fn5+";
        // Here the last byte is 3F instead of 3E, so the last six bits make 63, which is "/".
        QTest::newRow("slash") << signedInAs(QStringLiteral("?"
                                                            "?"
                                                            "?"))
                               << QString() << "Dovi.monochrome.notes.Pz8/.Z2VuZXJhbA==";
        // The id is taken as given, spaces included.
        QTest::newRow("untrimmed id") << signedInAs(QStringLiteral(" a ")) << QString()
                                      << "Dovi.monochrome.notes.IGEg.Z2VuZXJhbA==";
    }

    void scopeKey()
    {
        QFETCH(WorkspaceSessionState, session);
        QFETCH(QString, workspace);
        QFETCH(QString, key);
        // The namespace has to be spelled out: inside this class the plain name finds the test
        // slot, which hides the function under test. The same goes for load(), while save() and
        // encode() need no prefix.
        QCOMPARE(MonochromeNoteStore::scopeKey(session, workspace), key);
    }

    void encodesKeysInOrderWithUpperCaseIds()
    {
        // The id goes in with braces and lower-case letters and must come out with neither.
        const QList<MonochromeNote> notes{
            note("{0a1b2c3d-0000-4000-8000-00000000abcd}", QStringLiteral("A \"quoted\" title"), 12.5)};
        // The bytes are compared whole, so the order of the keys, the lack of spaces and the form
        // of the number all count.
        QCOMPARE(encode(notes).value(),
                 QByteArray("[{\"id\":\"0A1B2C3D-0000-4000-8000-00000000ABCD\",\"title\":\"A \\\"quoted\\\" title\","
                            "\"body\":\"Body of A \\\"quoted\\\" title\",\"savedAt\":12.5}]"));
        QCOMPARE(encode({}).value(), QByteArray("[]"));
        // JSON has no way to write NaN, so a list that holds one yields no encoding at all.
        QVERIFY(!encode({MonochromeNote{QUuid::createUuid(), {}, {}, qQNaN()}}));
    }

    void roundTripKeepsEveryFieldAndTheOrder()
    {
        // The values are picked to be easily lost: 0.1 + 0.2 differs from 0.3 only in the 17th
        // digit, the first time has a long fraction, the last is negative, and the titles include
        // an empty one and one beyond ASCII.
        const QList<MonochromeNote> notes{
            note("{11111111-1111-4111-8111-111111111111}", QStringLiteral("Latest"), 787'000'000.123456789),
            note("{22222222-2222-4222-8222-222222222222}", QString::fromUtf8("Ünïcode ✓"), 0.1 + 0.2),
            note("{33333333-3333-4333-8333-333333333333}", QString(), -5.0)};
        const QString scope = MonochromeNoteStore::scopeKey(signedInAs(QStringLiteral("user-1")), QString());
        QVERIFY(save(notes, scope, *m_settings));
        // Read back from the file, not the object's cache.
        TorvaneSettings reopened(m_settings->fileName());
        const LoadResult loaded = MonochromeNoteStore::load(scope, reopened, m_now);
        QVERIFY(!loaded.unreadable());
        QCOMPARE(loaded.notes, notes);
        QCOMPARE(loaded.notes.first().savedAt, 787'000'000.123456789);
    }

    // Base64 keeps "+", "/" and "="; QSettings reads "/" as a group separator, which must not
    // cost a list its place.
    void keysWithBase64PunctuationRoundTrip()
    {
        const QString scope = MonochromeNoteStore::scopeKey(signedInAs(QStringLiteral("?"
                                                                                      "?"
                                                                                      "?")),
                                                            QStringLiteral("~~~"));
        QCOMPARE(scope, QStringLiteral("Dovi.monochrome.notes.Pz8/.fn5+"));
        const QList<MonochromeNote> notes{note("{11111111-1111-4111-8111-111111111111}", QStringLiteral("n"), 1)};
        QVERIFY(save(notes, scope, *m_settings));
        TorvaneSettings reopened(m_settings->fileName());
        QCOMPARE(MonochromeNoteStore::load(scope, reopened, m_now).notes, notes);
        // The same account without a pack has a key that is identical up to and past the slash,
        // "Pz8/.", so an empty list here shows that the rest of the key still tells the two apart.
        QVERIFY(MonochromeNoteStore::load(MonochromeNoteStore::scopeKey(signedInAs(QStringLiteral("?"
                                                                                                  "?"
                                                                                                  "?")),
                                                                        QString()),
                                          reopened, m_now)
                    .notes.isEmpty());
    }

    void emptyListIsStoredAsAnEmptyArray()
    {
        // Saving an empty list writes two bytes under the key; it does not remove the key.
        QVERIFY(save({}, QStringLiteral("k"), *m_settings));
        QCOMPARE(m_settings->dataValue(QStringLiteral("k")).value(), QByteArray("[]"));
        QVERIFY(MonochromeNoteStore::load(QStringLiteral("k"), *m_settings, m_now).notes.isEmpty());
    }

    void load_data()
    {
        // The stored value is a QVariant because its type matters as much as its content: the same
        // characters count as a list in a byte array and not in a string.
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("setAside");
        // An invalid QVariant tells load() to store nothing. A missing key is an ordinary empty
        // list, not an unreadable one.
        QTest::newRow("missing") << QVariant() << 0 << false;
        // Reading accepts ids in lower case, although encode() writes upper case.
        QTest::newRow("lower-case id") << QVariant(QByteArray(
            "[{\"id\":\"0a1b2c3d-0000-4000-8000-00000000abcd\",\"title\":\"t\",\"body\":\"b\",\"savedAt\":1}]"))
                                       << 1 << false;
        QTest::newRow("extra keys ignored")
            << QVariant(QByteArray("[{\"id\":\"0A1B2C3D-0000-4000-8000-00000000ABCD\",\"title\":\"t\",\"body\":\"b\","
                                   "\"savedAt\":1,\"x\":[]}]"))
            << 1 << false;
        // The first note is whole, yet the count is 0: a list is taken entirely or not at all, and
        // the full value is set aside so that the next save cannot drop the good note.
        QTest::newRow("one without savedAt spoils all") << QVariant(QByteArray(
            "[{\"id\":\"0A1B2C3D-0000-4000-8000-00000000ABCD\",\"title\":\"t\",\"body\":\"b\",\"savedAt\":1},"
            "{\"id\":\"1A1B2C3D-0000-4000-8000-00000000ABCD\",\"title\":\"t\",\"body\":\"b\"}]"))
                                                        << 0 << true;
        QTest::newRow("savedAt as text") << QVariant(QByteArray(
            "[{\"id\":\"0A1B2C3D-0000-4000-8000-00000000ABCD\",\"title\":\"t\",\"body\":\"b\",\"savedAt\":\"1\"}]"))
                                         << 0 << true;
        QTest::newRow("id not a UUID") << QVariant(
            QByteArray("[{\"id\":\"note-1\",\"title\":\"t\",\"body\":\"b\",\"savedAt\":1}]"))
                                       << 0 << true;
        // QUuid itself parses the braced form, so refusing it takes a check beyond a successful
        // parse.
        QTest::newRow("braced id") << QVariant(QByteArray(
            "[{\"id\":\"{0A1B2C3D-0000-4000-8000-00000000ABCD}\",\"title\":\"t\",\"body\":\"b\",\"savedAt\":1}]"))
                                   << 0 << true;
        QTest::newRow("an object, not an array") << QVariant(QByteArray("{\"id\":\"x\"}")) << 0 << true;
        QTest::newRow("not JSON") << QVariant(QByteArray("[{")) << 0 << true;
        // "[]" would be an empty list as a byte array; as a string it is set aside.
        QTest::newRow("text, not data") << QVariant(QStringLiteral("[]")) << 0 << true;
    }

    void load()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, count);
        QFETCH(bool, setAside);
        const QString scope = QStringLiteral("Dovi.monochrome.notes..Z2VuZXJhbA==");
        if (stored.isValid())
            m_settings->setValue(scope, stored);
        // This call may also write: an unreadable value is moved to the set-aside key, which the
        // checks below follow.
        const LoadResult result = MonochromeNoteStore::load(scope, *m_settings, m_now);
        QCOMPARE(result.notes.size(), count);
        QCOMPARE(result.unreadable(), setAside);
        if (!setAside)
            return;
        // Kept, byte for byte and type for type, where no save will write.
        QCOMPARE(result.setAsideKey, scope + QStringLiteral(".unreadable.20260503T100000.000Z"));
        // Both sides are QVariants, so a string that came back as a byte array would fail here.
        QCOMPARE(m_settings->value(result.setAsideKey), stored);
        QVERIFY(!m_settings->contains(scope));
        // A new list starts under the key; the kept value stays.
        QVERIFY(save({note("{11111111-1111-4111-8111-111111111111}", QStringLiteral("n"), 1)}, scope, *m_settings));
        QCOMPARE(m_settings->value(result.setAsideKey), stored);
    }

    void setAsideNeverOverwritesAnEarlierOne()
    {
        // Both loads get the same m_now, so a key made from scope and time alone would be the same
        // twice; the second value must still find a place of its own. Neither "first" nor "second"
        // is JSON, which is what gets them set aside.
        const QString scope = QStringLiteral("scope");
        m_settings->setValue(scope, QByteArray("first"));
        const QString firstAside = MonochromeNoteStore::load(scope, *m_settings, m_now).setAsideKey;
        m_settings->setValue(scope, QByteArray("second"));
        const QString secondAside = MonochromeNoteStore::load(scope, *m_settings, m_now).setAsideKey;
        QVERIFY(firstAside != secondAside);
        QCOMPARE(m_settings->value(firstAside).toByteArray(), QByteArray("first"));
        QCOMPARE(m_settings->value(secondAside).toByteArray(), QByteArray("second"));
    }

    void otherScopesAreUntouched()
    {
        // The neighbour's value is broken on purpose: had load() looked at it, it would have been
        // moved away from its key.
        m_settings->setValue(QStringLiteral("other"), QByteArray("[{"));
        QVERIFY(save({}, QStringLiteral("mine"), *m_settings));
        QVERIFY(MonochromeNoteStore::load(QStringLiteral("mine"), *m_settings, m_now).notes.isEmpty());
        QCOMPARE(m_settings->value(QStringLiteral("other")).toByteArray(), QByteArray("[{"));
    }

    // A settings file that cannot be written: the save says so, and a later save to a
    // writable state reports its own outcome (QSettings keeps its first error otherwise).
    void unwritableSettingsReportTheSaveAsFailed()
    {
        // A folder of its own, because the permissions changed below must not touch the files of
        // the other tests.
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("locked"));
        QVERIFY(QDir().mkpath(folder));
        const QString file = folder + QStringLiteral("/settings.ini");
        {
            // The block ends the seeding object before the permissions change, so that it has
            // nothing left to write to the locked file.
            TorvaneSettings seed(file);
            seed.setValue(QStringLiteral("seed"), true);
            QVERIFY(seed.sync());
        }
        // File and folder are both locked, as a file can be changed in place or replaced by a new
        // one, and the second way needs only a writable folder.
        QFile::setPermissions(file, QFile::ReadOwner);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        // Root passes permission checks. For an ordinary user this is true; for root it is true
        // only if the folder still reports itself as not writable, and otherwise the failure check
        // is skipped.
        const bool enforced = !QFileInfo(folder).isWritable() || ::geteuid() != 0;
        // One object serves both the refused save and the later one; a fresh object for the second
        // would not show whether the first error sticks.
        TorvaneSettings settings(file);
        const QList<MonochromeNote> notes{note("{11111111-1111-4111-8111-111111111111}", QStringLiteral("n"), 1)};
        if (enforced) {
            QVERIFY(!save(notes, QStringLiteral("k"), settings));
        }
        // Write access to the folder is also what lets QTemporaryDir delete its contents at the
        // end.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        QVERIFY(save(notes, QStringLiteral("k"), settings));

        // Root writes through permissions: a settings path under a regular file cannot be
        // written by anyone.
        const QString blocker = dir.filePath(QStringLiteral("plain-file"));
        QFile plain(blocker);
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        TorvaneSettings blocked(blocker + QStringLiteral("/settings.ini"));
        QVERIFY(!save(notes, QStringLiteral("k"), blocked));
    }

    void dataValueIsOnlyData()
    {
        // The length is given because the data starts with a zero byte, where a plain C string
        // would end.
        m_settings->setValue(QStringLiteral("data"), QByteArray("\x00\xff", 2));
        m_settings->setValue(QStringLiteral("text"), QStringLiteral("abc"));
        QCOMPARE(m_settings->dataValue(QStringLiteral("data")).value(), QByteArray("\x00\xff", 2));
        // QVariant could convert the text to bytes, but the stored type decides: text gives no
        // value, just like a missing key.
        QVERIFY(!m_settings->dataValue(QStringLiteral("text")));
        QVERIFY(!m_settings->dataValue(QStringLiteral("missing")));
    }

    // The settings file is rewritten whole on each save, on the GUI thread.
    void benchmarkSave500Notes()
    {
        QList<MonochromeNote> notes = fiveHundredNotes();
        // It starts above every time in the list, whose largest is 787000000 + 499 / 7, about
        // 787000071, so each step yields a value not stored before.
        double savedAt = 800000000.0;
        // Every save changes the list, as a real one does (an unchanged value is not written).
        QBENCHMARK
        {
            notes.first().savedAt = ++savedAt;
            save(notes, QStringLiteral("bench"), *m_settings);
        }
    }

    void benchmarkEncode500Notes()
    {
        // The list is built outside the measured block, so only the encoding is timed, without the
        // settings file.
        const QList<MonochromeNote> notes = fiveHundredNotes();
        QBENCHMARK
        {
            encode(notes);
        }
    }

    void benchmarkLoad500Notes()
    {
        const QList<MonochromeNote> notes = fiveHundredNotes();
        QVERIFY(save(notes, QStringLiteral("bench"), *m_settings));
        // The settings object is opened anew in each pass, so that reading the file is part of the
        // time and not just decoding a value already in memory.
        QBENCHMARK
        {
            TorvaneSettings reopened(m_settings->fileName());
            MonochromeNoteStore::load(QStringLiteral("bench"), reopened, m_now);
        }
    }

private:
    // It stands under a plain "private:", since QtTest would run it as a test among the private
    // slots.
    static QList<MonochromeNote> fiveHundredNotes()
    {
        QList<MonochromeNote> notes;
        // With 4096 characters in each body, the 500 notes hold about two million characters of
        // text.
        const QString body = QString(4096, QLatin1Char('x'));
        // Dividing by 7 gives most notes a time with a long fraction, such as 787000000.142857 for
        // the second, so writing and parsing numbers has real work to do.
        for (int i = 0; i < 500; ++i)
            notes.append(
                MonochromeNote{QUuid::createUuid(), QStringLiteral("Note %1").arg(i), body, 787000000.0 + i / 7.0});
        return notes;
    }
};

// The macro supplies main(), which isolates the process before it creates the application and the
// test object. The include after it is needed because a class with Q_OBJECT is defined in this
// source file rather than in a header.
KOV_TEST_MAIN(TestNoteStore)
#include "tst_notestore.moc"
