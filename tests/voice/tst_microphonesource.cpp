#include "support/testmain.h"
#include "voice/pocketsphinxrecognizer.h"
#include "voice/speechaudio.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

// The microphone as a person's desktop has it: a private PulseAudio server whose default
// source is a pipe the test speaks into. Qt Multimedia opens it on the recogniser's worker,
// and the spoken fixture comes back as a final transcript.
class TestMicrophoneSource : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QProcess m_pulse;

    QString path(const QString &name) const { return m_dir.filePath(name); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QProcess generate;
        generate.start(QStringLiteral(KOV_VOICE_FIXTURE_SCRIPT), {m_dir.path(), QStringLiteral("open_calendar")});
        QVERIFY(generate.waitForFinished(60000) && generate.exitCode() == 0);

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_dir.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path());
        m_pulse.setProcessEnvironment(env);
        m_pulse.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_pulse.start(QStringLiteral("pulseaudio"),
                      {"-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no", "--disallow-exit",
                       "--log-level=error", "-L",
                       "module-native-protocol-unix auth-anonymous=1 socket=" + path(QStringLiteral("native")), "-L",
                       "module-pipe-source source_name=testmic format=s16le rate=16000 channels=1 file="
                           + path(QStringLiteral("mic"))});
        QVERIFY2(m_pulse.waitForStarted(10000), "pulseaudio is missing (scripts/setup)");
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path(QStringLiteral("native"))), 10000);
        // Read when Qt Multimedia first connects, which is on the recogniser's worker.
        qputenv("PULSE_SERVER", ("unix:" + path(QStringLiteral("native"))).toUtf8());
    }

    void cleanupTestCase()
    {
        m_pulse.terminate();
        if (!m_pulse.waitForFinished(5000))
            m_pulse.kill();
        m_pulse.waitForFinished(5000);
    }

    void dictatesFromTheDefaultMicrophone()
    {
        const auto model = PocketSphinxRecognizer::installedModel(QLocale(QStringLiteral("en_US")));
        QVERIFY(model);
        PocketSphinxRecognizer recognizer(*model);
        QSignalSpy finals(&recognizer, &SpeechRecognizer::finalResult);
        QSignalSpy partials(&recognizer, &SpeechRecognizer::partialResult);
        QSignalSpy failures(&recognizer, &SpeechRecognizer::failed);
        QCOMPARE(recognizer.start(MicrophoneAudioSource::factory()), std::nullopt);

        // Speech, then silence, at the pace of real time.
        auto speech = WavFileAudioSource::readSpeechWav(path(QStringLiteral("open_calendar.wav")));
        QVERIFY(speech);
        speech->append(QByteArray(3 * 32000, '\0'));
        QFile mic(path(QStringLiteral("mic")));
        QVERIFY(mic.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        qsizetype offset = 0;
        QTimer feed;
        connect(&feed, &QTimer::timeout, this, [&] {
            if (offset >= speech->size())
                return feed.stop();
            const QByteArray chunk = speech->mid(offset, 3200);
            offset += chunk.size();
            mic.write(chunk);
        });
        feed.start(100);
        QVERIFY(finals.wait(30000));
        QCOMPARE(failures.size(), 0);
        QVERIFY(!partials.isEmpty());
        QCOMPARE(finals.size(), 1);
    }

    // Last: it ends the server. Qt reports no error when the sound server goes away, so a
    // device that delivers nothing any more fails the session; one that delivers silence
    // does not.
    void microphoneLostWhileListening()
    {
        const auto model = PocketSphinxRecognizer::installedModel(QLocale(QStringLiteral("en_US")));
        PocketSphinxRecognizer recognizer(*model);
        QSignalSpy finals(&recognizer, &SpeechRecognizer::finalResult);
        QSignalSpy failures(&recognizer, &SpeechRecognizer::failed);
        QCOMPARE(recognizer.start(MicrophoneAudioSource::factory()), std::nullopt);
        QFile mic(path(QStringLiteral("mic")));
        QVERIFY(mic.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        QTimer feed;
        connect(&feed, &QTimer::timeout, this, [&] { mic.write(QByteArray(3200, '\0')); });
        feed.start(100);
        QTest::qWait(MicrophoneAudioSource::deviceLostAfterMs + 1000);
        QCOMPARE(failures.size(), 0);

        // Writing into the pipe after the server is gone would end this process.
        feed.stop();
        mic.close();
        m_pulse.kill();
        QVERIFY(failures.wait(MicrophoneAudioSource::deviceLostAfterMs + 5000));
        QCOMPARE(failures.first().first().toString(), QStringLiteral("the microphone stopped delivering sound."));
        QCOMPARE(finals.size(), 0);
    }
};

KOV_TEST_MAIN(TestMicrophoneSource)
#include "tst_microphonesource.moc"
