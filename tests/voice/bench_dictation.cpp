// Recogniser benchmark over the spoken fixtures of tests/data/voice: for every engine, the
// word error rate and the real-time factor (decoding time / audio time, audio fed as fast as
// the engine takes it); for the engine the client uses, also the delay from the end of speech
// to the final transcript (audio fed at the pace of real time) and the CPU it takes while
// listening to silence. The first engine listed is the client's. Not part of the test suite.
//
//   build/tests/bench_dictation [silence-seconds]
//   build/tests/bench_dictation --microphone    (manual check: one utterance from the default
//                                                microphone, partial results as they come)

#include "voice/pocketsphinxrecognizer.h"
#include "voice/speechaudio.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>
#include <QTimer>

#include <ctime>
#include <functional>

namespace {

struct Engine
{
    QString name;
    QString package;
    qint64 modelBytes = 0;
    std::function<std::unique_ptr<SpeechRecognizer>()> make;
};

struct Outcome
{
    bool finished = false;
    QString text;
    double seconds = 0; // from start to the final transcript
};

double processCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

qint64 pathBytes(const QString &path)
{
    const QFileInfo info(path);
    if (info.isFile())
        return info.size();
    qint64 total = 0;
    QDirIterator it(path, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        total += QFileInfo(it.next()).size();
    return total;
}

Outcome run(SpeechRecognizer &recognizer, const QString &wav, WavFileAudioSource::Pace pace, int timeoutMs = 120000)
{
    Outcome outcome;
    QEventLoop loop;
    QElapsedTimer clock;
    const auto finalConnection = QObject::connect(&recognizer, &SpeechRecognizer::finalResult, &loop,
                                                  [&](const QString &text) {
                                                      outcome = {true, text, clock.nsecsElapsed() / 1e9};
                                                      loop.quit();
                                                  });
    const auto failedConnection = QObject::connect(&recognizer, &SpeechRecognizer::failed, &loop, [&](const QString &why) {
        qWarning("failed: %s", qPrintable(why));
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    clock.start();
    if (const auto error = recognizer.start(WavFileAudioSource::factory(wav, pace))) {
        qWarning("start failed: %s", qPrintable(error->description));
        return outcome;
    }
    loop.exec();
    recognizer.cancel();
    QObject::disconnect(finalConnection);
    QObject::disconnect(failedConnection);
    return outcome;
}

QStringList words(const QString &text)
{
    QString cleaned = text.toLower();
    cleaned.replace(QRegularExpression(QStringLiteral("[^a-z0-9' ]")), QStringLiteral(" "));
    return cleaned.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

int editDistance(const QStringList &a, const QStringList &b)
{
    std::vector<int> row(size_t(b.size()) + 1);
    for (int j = 0; j <= b.size(); ++j)
        row[size_t(j)] = j;
    for (int i = 1; i <= a.size(); ++i) {
        int diagonal = row[0];
        row[0] = i;
        for (int j = 1; j <= b.size(); ++j) {
            const int above = row[size_t(j)];
            row[size_t(j)] = std::min({above + 1, row[size_t(j - 1)] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[size_t(b.size())];
}

bool writeWav(const QString &path, const QByteArray &samples)
{
    QByteArray header("RIFF");
    const auto u32 = [&header](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        header.append(b, 4);
    };
    const auto u16 = [&header](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        header.append(b, 2);
    };
    u32(quint32(36 + samples.size()));
    header.append("WAVEfmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(16000);
    u32(32000);
    u16(2);
    u16(16);
    header.append("data");
    u32(quint32(samples.size()));
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(header + samples) == header.size() + samples.size();
}

// The time of the last sample louder than the noise floor: where speech ends.
double speechEndSeconds(const QByteArray &samples)
{
    const auto *data = reinterpret_cast<const qint16 *>(samples.constData());
    for (qsizetype i = samples.size() / 2 - 1; i >= 0; --i) {
        if (std::abs(int(qFromLittleEndian(data[i]))) > 300)
            return double(i + 1) / 16000.0;
    }
    return 0;
}

} // namespace

namespace {

int listenToMicrophone()
{
    auto recognizer = PocketSphinxRecognizer::forLocale(QLocale());
    if (!recognizer)
        return 1;
    QObject::connect(recognizer.get(), &SpeechRecognizer::partialResult,
                     [](const QString &text) { printf("partial: %s\n", qPrintable(text)); });
    QObject::connect(recognizer.get(), &SpeechRecognizer::finalResult, [](const QString &text) {
        printf("final: %s\n", qPrintable(text));
        QCoreApplication::exit(0);
    });
    QObject::connect(recognizer.get(), &SpeechRecognizer::failed, [](const QString &why) {
        printf("failed: %s\n", qPrintable(why));
        QCoreApplication::exit(1);
    });
    if (const auto error = recognizer->start(MicrophoneAudioSource::factory())) {
        printf("could not start: %s\n", qPrintable(error->description));
        return 1;
    }
    printf("listening...\n");
    fflush(stdout);
    QTimer::singleShot(30000, [] { QCoreApplication::exit(2); });
    return QCoreApplication::exec();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    setvbuf(stdout, nullptr, _IOLBF, 0);
    if (argc > 1 && qstrcmp(argv[1], "--microphone") == 0)
        return listenToMicrophone();
    const int silenceSeconds = argc > 1 ? std::max(1, atoi(argv[1])) : 10;

    QTemporaryDir wavs;
    QProcess generate;
    generate.setProcessChannelMode(QProcess::ForwardedChannels);
    generate.start(QStringLiteral(KOV_VOICE_FIXTURE_SCRIPT), {wavs.path()});
    if (!generate.waitForFinished(120000) || generate.exitCode() != 0) {
        fprintf(stderr, "bench: could not generate the fixtures\n");
        return 1;
    }
    QList<std::pair<QString, QString>> references;
    QFile referenceFile(QStringLiteral(KOV_VOICE_REFERENCES));
    if (!referenceFile.open(QIODevice::ReadOnly))
        return 1;
    for (const QByteArray &line : referenceFile.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() == 2)
            references.append({QString::fromUtf8(fields[0]), QString::fromUtf8(fields[1])});
    }

    QList<Engine> engines;
    if (const auto model = PocketSphinxRecognizer::installedModel(QLocale(QStringLiteral("en_US")))) {
        engines.append({QStringLiteral("pocketsphinx 0.8+5prealpha"), QStringLiteral("libpocketsphinx3, pocketsphinx-en-us"),
                        pathBytes(model->acousticModel) + pathBytes(model->languageModel) + pathBytes(model->dictionary),
                        [model] { return std::make_unique<PocketSphinxRecognizer>(*model); }});
        // The same engine with the first search pass alone: a quicker final, at what cost?
        engines.append({QStringLiteral("pocketsphinx, first pass only"), QStringLiteral("(same)"), engines.last().modelBytes,
                         [model] {
                             return std::make_unique<PocketSphinxRecognizer>(
                                 *model, QList<QByteArray>{"-fwdflat", "no", "-bestpath", "no"});
                         }});
    }
    if (engines.isEmpty()) {
        fprintf(stderr, "bench: no engine is installed (scripts/setup)\n");
        return 1;
    }

    printf("%d utterances\n\n", int(references.size()));
    printf("| engine | package | model size | WER | RTF | first-session load |\n|---|---|---|---|---|---|\n");
    for (const Engine &engine : engines) {
        auto recognizer = engine.make();
        // The first session loads the model; it is timed apart and not counted in the RTF.
        QElapsedTimer load;
        load.start();
        run(*recognizer, wavs.filePath(references.first().first + QStringLiteral(".wav")),
            WavFileAudioSource::Pace::asFastAsPossible);
        const double loadSeconds = load.nsecsElapsed() / 1e9;

        int errors = 0;
        int referenceWords = 0;
        double decodeSeconds = 0;
        double audioSeconds = 0;
        for (const auto &[name, text] : references) {
            const QString wav = wavs.filePath(name + QStringLiteral(".wav"));
            const auto samples = WavFileAudioSource::readSpeechWav(wav);
            const Outcome outcome = run(*recognizer, wav, WavFileAudioSource::Pace::asFastAsPossible);
            const QStringList expected = words(text);
            errors += editDistance(expected, words(outcome.text));
            referenceWords += int(expected.size());
            decodeSeconds += outcome.seconds;
            audioSeconds += samples ? samples->size() / 32000.0 : 0;
            printf("  %-22s %-48s -> %s\n", qPrintable(name), qPrintable(text),
                   outcome.finished ? qPrintable(outcome.text) : "(no final)");
        }
        printf("| %s | %s | %.1f MB | %.1f %% | %.3f | %.2f s |\n", qPrintable(engine.name), qPrintable(engine.package),
               engine.modelBytes / 1e6, 100.0 * errors / std::max(1, referenceWords), decodeSeconds / audioSeconds,
               loadSeconds);
    }

    // Live: audio at the pace of real time, with two seconds of silence after the speech so
    // that the end of the utterance is the engine's own decision. The first engine is the
    // client's.
    printf("\n");
    for (const Engine &engine : engines) {
        auto recognizer = engine.make();
        run(*recognizer, wavs.filePath(references.first().first + QStringLiteral(".wav")),
            WavFileAudioSource::Pace::asFastAsPossible);
        QList<double> delays;
        for (const auto &[name, text] : references) {
            auto samples = WavFileAudioSource::readSpeechWav(wavs.filePath(name + QStringLiteral(".wav")));
            if (!samples)
                continue;
            const double speechEnd = speechEndSeconds(*samples);
            samples->append(QByteArray(2 * 16000 * 2, '\0'));
            const QString padded = wavs.filePath(name + QStringLiteral("-padded.wav"));
            writeWav(padded, *samples);
            const Outcome outcome = run(*recognizer, padded, WavFileAudioSource::Pace::realTime);
            if (outcome.finished)
                delays.append(outcome.seconds - speechEnd);
        }
        std::sort(delays.begin(), delays.end());
        if (!delays.isEmpty())
            printf("%s: end of speech to final transcript: median %.2f s, max %.2f s (%d utterances, real-time feed)\n",
                   qPrintable(engine.name), delays.at(delays.size() / 2), delays.last(), int(delays.size()));

        const QString silence = wavs.filePath(QStringLiteral("silence.wav"));
        writeWav(silence, QByteArray(silenceSeconds * 16000 * 2, '\0'));
        const double cpuBefore = processCpuSeconds();
        const Outcome quiet = run(*recognizer, silence, WavFileAudioSource::Pace::realTime);
        const double cpu = processCpuSeconds() - cpuBefore;
        printf("%s: CPU while listening to %d s of silence: %.1f %% of one core (final: \"%s\")\n",
               qPrintable(engine.name), silenceSeconds, 100.0 * cpu / std::max(0.001, quiet.seconds),
               qPrintable(quiet.text));
    }
    return 0;
}
