/*
 * Runs the real PocketSphinx recogniser on speech files generated for the run and watches, through
 * signal spies, how a session ends. initTestCase makes the wav files and finds the installed
 * model; later cases share both and build their own recogniser from them. A session begins with
 * start(), which returns a start error or nullopt at once; partial and final results then arrive
 * while the event loop runs. Files fed as fast as possible serve cases that need a final, while
 * real-time pace leaves the cases that cancel, stop or destroy the recogniser time to act in
 * mid-speech.
 */
#include "support/testmain.h"
#include "voice/pocketsphinxrecognizer.h"
#include "voice/speechaudio.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

// The real offline recogniser over spoken fixtures, fed as its audio source. Accuracy is the
// benchmark's business: these tests only ask that sessions end as the interface promises.
class TestPocketSphinxRecognizer : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_wavs;
    // Filled by initTestCase and copied from there into the recognisers, so a missing model
    // package fails once at the start and not in each case.
    PocketSphinxRecognizer::ModelFiles m_model;

    QString wav(const QString &name) const { return m_wavs.filePath(name + QStringLiteral(".wav")); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_wavs.isValid());
        QProcess generate;
        // The script writes its files into m_wavs under the names given here, and wav() looks them
        // up by the same names. A case that wants another phrase has to add it to this list first.
        generate.start(QStringLiteral(KOV_VOICE_FIXTURE_SCRIPT),
                       {m_wavs.path(), QStringLiteral("open_inbox"), QStringLiteral("draft_reply")});
        QVERIFY(generate.waitForFinished(60000));
        // The exit code has a check of its own so that a failure prints what the script wrote to
        // its error output.
        QVERIFY2(generate.exitCode() == 0, generate.readAllStandardError().constData());
        const auto model = PocketSphinxRecognizer::installedModel(QLocale(QStringLiteral("en_US")));
        QVERIFY2(model, "the pocketsphinx-en-us package is missing (scripts/setup)");
        m_model = *model;
    }

    void modelForLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("folder");
        QTest::newRow("en-US") << "en_US"
                               << "en-us";
        QTest::newRow("no model for German: en-US") << "de_DE"
                                                    << "en-us";
        QTest::newRow("C locale: en-US") << "C"
                                         << "en-us";
    }

    void modelForLocale()
    {
        QFETCH(QString, locale);
        QFETCH(QString, folder);
        const auto model = PocketSphinxRecognizer::installedModel(QLocale(locale));
        QVERIFY(model);
        // The folder name appears twice at the end of the path, as in ".../en-us/en-us": the
        // directory and the model inside it share the name.
        QVERIFY(model->acousticModel.endsWith(QLatin1Char('/') + folder + QLatin1Char('/') + folder));
        QTemporaryDir empty;
        // With a search folder that holds no model, the fallback to en-US has nothing to find
        // either, so the result is empty even for the locales that succeeded above.
        QVERIFY(!PocketSphinxRecognizer::installedModel(QLocale(locale), empty.path()));
    }

    void transcribesTwoFixturesAndEndsIdle()
    {
        PocketSphinxRecognizer recognizer(m_model);
        QVERIFY(recognizer.isAvailable());
        QSignalSpy finals(&recognizer, &SpeechRecognizer::finalResult);
        QSignalSpy failures(&recognizer, &SpeechRecognizer::failed);
        QSignalSpy partials(&recognizer, &SpeechRecognizer::partialResult);
        for (const QString &name : {QStringLiteral("open_inbox"), QStringLiteral("draft_reply")}) {
            finals.clear();
            partials.clear();
            QCOMPARE(
                recognizer.start(WavFileAudioSource::factory(wav(name), WavFileAudioSource::Pace::asFastAsPossible)),
                std::nullopt);
            // Both spies were cleared before start(), so the counts below belong to this fixture
            // alone. The second pass also shows that one recogniser can run a new session after a
            // finished one.
            QVERIFY2(finals.wait(60000), qPrintable(name));
            QCOMPARE(finals.size(), 1);
            QVERIFY(!partials.isEmpty());
            QVERIFY(!finals.first().first().toString().trimmed().isEmpty());
            // Idle: the session is over, so stopping or cancelling it says nothing more.
            recognizer.stop();
            recognizer.cancel();
            QTest::qWait(300);
            QCOMPARE(finals.size(), 1);
        }
        QCOMPARE(failures.size(), 0);
    }

    // The engine's parser refuses an option named twice: a measurement's option replaces the
    // client's tuning instead of failing the model's load.
    void optionsReplaceTheTuning()
    {
        QVERIFY(PocketSphinxRecognizer::tuning().contains("-vad_postspeech"));
        // "-vad_postspeech" is in the tuning as well, as checked above, so this list would name it
        // twice if the two were simply joined.
        PocketSphinxRecognizer recognizer(m_model, {"-fwdflat", "yes", "-vad_postspeech", "30", "-bestpath", "yes"});
        QSignalSpy finals(&recognizer, &SpeechRecognizer::finalResult);
        QSignalSpy failures(&recognizer, &SpeechRecognizer::failed);
        QCOMPARE(recognizer.start(
                     WavFileAudioSource::factory(wav("open_inbox"), WavFileAudioSource::Pace::asFastAsPossible)),
                 std::nullopt);
        QVERIFY(finals.wait(60000));
        QCOMPARE(failures.size(), 0);
        QVERIFY(!finals.first().first().toString().trimmed().isEmpty());
    }

    void cancelSilencesTheSession()
    {
        PocketSphinxRecognizer recognizer(m_model);
        QSignalSpy finals(&recognizer, &SpeechRecognizer::finalResult);
        QSignalSpy partials(&recognizer, &SpeechRecognizer::partialResult);
        QCOMPARE(recognizer.start(WavFileAudioSource::factory(wav("draft_reply"), WavFileAudioSource::Pace::realTime)),
                 std::nullopt);
        QVERIFY(partials.wait(20000));
        recognizer.cancel();
        // Counted after cancel() has returned. The wait then runs the event loop, which would
        // deliver any result still queued from the worker, and the count must not move.
        const auto heard = partials.size();
        QTest::qWait(1500);
        QCOMPARE(partials.size(), heard);
        QCOMPARE(finals.size(), 0);
    }

    // The person's "stop" ends the audio; what was heard so far still comes as the final.
    void stopGivesTheFinalOfWhatWasHeard()
    {
        PocketSphinxRecognizer recognizer(m_model);
        QSignalSpy finals(&recognizer, &SpeechRecognizer::finalResult);
        QSignalSpy partials(&recognizer, &SpeechRecognizer::partialResult);
        QCOMPARE(recognizer.start(WavFileAudioSource::factory(wav("draft_reply"), WavFileAudioSource::Pace::realTime)),
                 std::nullopt);
        QVERIFY(partials.wait(20000));
        recognizer.stop();
        QVERIFY(finals.wait(10000));
        QCOMPARE(finals.size(), 1);
    }

    void unreadableAudioFailsTheStart()
    {
        PocketSphinxRecognizer recognizer(m_model);
        QTemporaryDir dir;
        QFile notWav(dir.filePath(QStringLiteral("x.wav")));
        QVERIFY(notWav.open(QIODevice::WriteOnly));
        // The length is given because the text contains zero bytes: 4 for RIFF, 4 zeros, 4 for
        // WAVE and 4 for junk make 16. Without it the write would end at the first zero, after 4
        // bytes.
        notWav.write("RIFF\0\0\0\0WAVEjunk", 16);
        notWav.close();
        for (const QString &path : {dir.filePath(QStringLiteral("missing.wav")), notWav.fileName()}) {
            const auto error = recognizer.start(WavFileAudioSource::factory(path, WavFileAudioSource::Pace::realTime));
            QCOMPARE(error,
                     (SpeechStartError{SpeechStartError::Kind::openFailed,
                                       QStringLiteral("the audio file could not be read.")}));
        }
        // The recogniser still works after a failed start.
        QSignalSpy finals(&recognizer, &SpeechRecognizer::finalResult);
        QCOMPARE(recognizer.start(
                     WavFileAudioSource::factory(wav("open_inbox"), WavFileAudioSource::Pace::asFastAsPossible)),
                 std::nullopt);
        QVERIFY(finals.wait(60000));
    }

    // Teardown mid-session: the destructor ends the worker thread before it returns (a thread
    // destroyed while running aborts the process).
    void destroyedWhileListening()
    {
        auto recognizer = std::make_unique<PocketSphinxRecognizer>(m_model);
        QSignalSpy partials(recognizer.get(), &SpeechRecognizer::partialResult);
        QCOMPARE(recognizer->start(WavFileAudioSource::factory(wav("draft_reply"), WavFileAudioSource::Pace::realTime)),
                 std::nullopt);
        // A first partial shows that the worker is decoding, so the reset below lands in the
        // middle of a session and not before it.
        QVERIFY(partials.wait(20000));
        recognizer.reset();
        QTest::qWait(200);
    }
};

KOV_TEST_MAIN(TestPocketSphinxRecognizer)
#include "tst_pocketsphinxrecognizer.moc"
