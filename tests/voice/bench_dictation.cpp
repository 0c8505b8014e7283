// Recogniser benchmark over the synthetic voice of tests/data/voice and the human speech of
// Debian's pocketsphinx-testdata: for the client's tuning and the engine's default search, the
// word error rate on each voice and the real-time factor (decoding time / audio time, audio
// fed as fast as the engine takes it); the word error rate across end-of-speech settings; the
// delay from the end of speech to the final transcript (audio fed at the pace of real time);
// and the CPU the client's tuning takes while listening to silence. Not part of the test suite.
//
//   build/tests/bench_dictation [silence-seconds]
//   build/tests/bench_dictation --end-of-speech  (the end-of-speech table alone)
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
#include <QTimer>
#include <QtEndian>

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
    // Tells an empty final transcript from no transcript at all: after a failure or a timeout the
    // whole outcome keeps its defaults, and text is empty in both cases.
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

// Works for a single file as well as for a directory, which is summed with its subdirectories. A
// path that does not exist counts as 0.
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

// Runs one recognition session and blocks in a local event loop until a final transcript, a
// failure or the timeout. Just the final transcript fills the outcome, so callers check finished
// or take the empty text as nothing heard. The same recogniser can be passed in again for the next
// clip.
Outcome run(SpeechRecognizer &recognizer, const QString &wav, WavFileAudioSource::Pace pace, int timeoutMs = 120000)
{
    Outcome outcome;
    QEventLoop loop;
    QElapsedTimer clock;
    // The lambdas refer to locals of this call; the loop serves as context object, so the
    // connections end with it even on the early return below.
    const auto finalConnection
        = QObject::connect(&recognizer, &SpeechRecognizer::finalResult, &loop, [&](const QString &text) {
              outcome = {true, text, clock.nsecsElapsed() / 1e9};
              loop.quit();
          });
    const auto failedConnection
        = QObject::connect(&recognizer, &SpeechRecognizer::failed, &loop, [&](const QString &why) {
              qWarning("failed: %s", qPrintable(why));
              loop.quit();
          });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    // Started before start(), so the time to open the source, and to load the model in a first
    // session, is part of seconds.
    clock.start();
    if (const auto error = recognizer.start(WavFileAudioSource::factory(wav, pace))) {
        qWarning("start failed: %s", qPrintable(error->description));
        return outcome;
    }
    loop.exec();
    // After a timeout the session may still be running, so it is ended before the caller starts
    // the next one on the same recogniser.
    recognizer.cancel();
    QObject::disconnect(finalConnection);
    QObject::disconnect(failedConnection);
    return outcome;
}

// Normalises a reference or a transcript so that case and punctuation do not count as errors.
// Characters other than letters a to z, digits, the apostrophe and the space become spaces: "Don't
// stop, now!" gives don't, stop, now, and a hyphenated word splits in two.
QStringList words(const QString &text)
{
    QString cleaned = text.toLower();
    cleaned.replace(QRegularExpression(QStringLiteral("[^a-z0-9' ]")), QStringLiteral(" "));
    return cleaned.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Fewest word insertions, deletions and substitutions that turn a into b, found with one row of
// the usual table instead of the whole. For "go home now" against "go now" the row starts as 0 1 2
// and becomes 1 0 1, then 2 1 1, then 3 2 1, so the distance is 1.
int editDistance(const QStringList &a, const QStringList &b)
{
    std::vector<int> row(size_t(b.size()) + 1);
    for (int j = 0; j <= b.size(); ++j)
        row[size_t(j)] = j;
    for (int i = 1; i <= a.size(); ++i) {
        // Holds the value up and to the left, which the assignment in the inner loop would
        // otherwise overwrite before the next column needs it.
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

// Writes 16 kHz mono 16-bit PCM. The samples must already be little-endian, as they are copied
// unchanged behind a 44-byte header. Returns false if the file cannot be opened or takes fewer
// bytes than asked.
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
    // The RIFF size leaves out the first 8 bytes: 44 bytes of header less 8 is 36, plus the
    // samples.
    u32(quint32(36 + samples.size()));
    header.append("WAVEfmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(16000);
    // Bytes per second: 16000 samples of 2 bytes on one channel. It must change together with the
    // rate, the channels or the sample width.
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
    // Scans from the end so that pauses inside the speech do not matter. Sample i ends at (i + 1)
    // / 16000 s, so a last loud sample at index 31999 gives 2.0 s; a recording with none gives 0.
    for (qsizetype i = samples.size() / 2 - 1; i >= 0; --i) {
        if (std::abs(int(qFromLittleEndian(data[i]))) > 300)
            return double(i + 1) / 16000.0;
    }
    return 0;
}

} // namespace

namespace {

// Its result is the exit code of the program: 0 after a final transcript, 1 if no recogniser
// exists for the locale or it fails or cannot start, 2 if 30 seconds pass without either.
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

struct Clip
{
    QString name;
    QString text;
    QString wav;
};

struct Score
{
    int errors = 0;
    int referenceWords = 0;
    int heardWords = 0;
    double decodeSeconds = 0;
    double audioSeconds = 0;

    // Insertions count as errors, so the rate can exceed 100: 3 errors against 2 reference words
    // give 150. With no clips the divisor is 1 and the rate 0.
    double wer() const { return 100.0 * errors / std::max(1, referenceWords); }
};

// Decodes every clip as fast as the engine takes it.
Score score(SpeechRecognizer &recognizer, const QList<Clip> &clips, bool print)
{
    Score total;
    for (const Clip &clip : clips) {
        const auto samples = WavFileAudioSource::readSpeechWav(clip.wav);
        // A clip without a final transcript is scored as empty text, so each of its reference
        // words counts as an error.
        const Outcome outcome = run(recognizer, clip.wav, WavFileAudioSource::Pace::asFastAsPossible);
        const QStringList expected = words(clip.text);
        const QStringList heard = words(outcome.text);
        total.errors += editDistance(expected, heard);
        total.referenceWords += int(expected.size());
        total.heardWords += int(heard.size());
        total.decodeSeconds += outcome.seconds;
        total.audioSeconds += samples ? samples->size() / 32000.0 : 0;
        if (print)
            printf("  %-30s %s\n  %-30s -> %s\n", qPrintable(clip.name), qPrintable(clip.text), "",
                   outcome.finished ? qPrintable(outcome.text) : "(no final)");
    }
    return total;
}

// Human speech: the LibriVox clips of Debian's pocketsphinx-testdata (16 kHz mono), each one
// sentence read aloud, and two passages of consecutive sentences joined as they were read,
// where an end-of-speech setting that is too short ends the utterance at the first pause.
QList<Clip> humanSpeech(const QString &folder, const QString &scratch)
{
    QList<Clip> clips;
    QFile transcription(folder + QStringLiteral("/transcription"));
    if (!transcription.open(QIODevice::ReadOnly))
        return clips;
    // Captures the sentence between the start and end marks, then the id in parentheses that names
    // the audio file. Lines of another form, such as blank ones, are skipped.
    static const QRegularExpression line(QStringLiteral("^<s>\\s*(.*?)\\s*</s>\\s*\\(([^)]+)\\)\\s*$"));
    for (const QByteArray &raw : transcription.readAll().split('\n')) {
        const auto match = line.match(QString::fromUtf8(raw).trimmed());
        if (!match.hasMatch())
            continue;
        const QString wav = folder + QLatin1Char('/') + match.captured(2) + QStringLiteral(".wav");
        // Clips whose audio cannot be read are left out, which is what the passages below rely on
        // when they dereference a second read of the same file. The part of the id after its last
        // hyphen serves as the name: "reader-book-0001" becomes "0001".
        if (WavFileAudioSource::readSpeechWav(wav))
            clips.append({match.captured(2).section(QLatin1Char('-'), -1), match.captured(1), wav});
    }
    const auto passage = [&](const QList<int> &parts) {
        Clip joined;
        QByteArray samples;
        for (int index : parts) {
            if (index >= clips.size())
                return;
            joined.name += (joined.name.isEmpty() ? QString() : QStringLiteral("+")) + clips.at(index).name;
            joined.text += (joined.text.isEmpty() ? QString() : QStringLiteral(" ")) + clips.at(index).text;
            samples += *WavFileAudioSource::readSpeechWav(clips.at(index).wav);
        }
        joined.wav = scratch + QStringLiteral("/passage-") + joined.name + QStringLiteral(".wav");
        if (writeWav(joined.wav, samples))
            clips.append(joined);
    };
    // The indices assume the five sentences in transcription order, so passages are made only if
    // exactly five were loaded. Each is appended at the end, so indices 3 and 4 still mean the
    // same sentences after the first.
    if (clips.size() == 5) {
        passage({0, 1, 2});
        passage({3, 4});
    }
    return clips;
}

// Live: audio at the pace of real time, with three seconds of silence after the speech so
// that the end of the utterance is the engine's own decision.
QList<double> endOfSpeechDelays(SpeechRecognizer &recognizer, const QList<Clip> &clips, const QString &scratch)
{
    QList<double> delays;
    for (const Clip &clip : clips) {
        auto samples = WavFileAudioSource::readSpeechWav(clip.wav);
        if (!samples)
            continue;
        const double speechEnd = speechEndSeconds(*samples);
        samples->append(QByteArray(3 * 16000 * 2, '\0'));
        const QString padded = scratch + QLatin1Char('/') + clip.name + QStringLiteral("-padded.wav");
        writeWav(padded, *samples);
        const Outcome outcome = run(recognizer, padded, WavFileAudioSource::Pace::realTime);
        // With speech ending at 2.4 s and the final at 3.1 s the delay is 0.7 s; this holds only
        // because the feed keeps real time. A final that comes at an earlier pause gives a
        // smaller, even negative, value.
        if (outcome.finished)
            delays.append(outcome.seconds - speechEnd);
    }
    // Sorted because main() reads the median from the middle and the maximum from the end.
    std::sort(delays.begin(), delays.end());
    return delays;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    setvbuf(stdout, nullptr, _IOLBF, 0);
    if (argc > 1 && qstrcmp(argv[1], "--microphone") == 0)
        return listenToMicrophone();
    const bool endOfSpeechOnly = argc > 1 && qstrcmp(argv[1], "--end-of-speech") == 0;
    // Text that is not a number is read as 0 and raised to 1 second.
    const int silenceSeconds = argc > 1 && !endOfSpeechOnly ? std::max(1, atoi(argv[1])) : 10;

    QTemporaryDir wavs;
    QProcess generate;
    generate.setProcessChannelMode(QProcess::ForwardedChannels);
    generate.start(QStringLiteral(KOV_VOICE_FIXTURE_SCRIPT), {wavs.path()});
    if (!generate.waitForFinished(120000) || generate.exitCode() != 0) {
        fprintf(stderr, "bench: could not generate the fixtures\n");
        return 1;
    }
    QList<Clip> synthetic;
    QFile referenceFile(QStringLiteral(KOV_VOICE_REFERENCES));
    if (!referenceFile.open(QIODevice::ReadOnly))
        return 1;
    for (const QByteArray &line : referenceFile.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        // A line is a name, a tab and the reference text; others, such as the empty piece after
        // the last newline, are skipped.
        if (fields.size() == 2) {
            const QString name = QString::fromUtf8(fields[0]);
            synthetic.append({name, QString::fromUtf8(fields[1]), wavs.filePath(name + QStringLiteral(".wav"))});
        }
    }
    const QList<Clip> human = humanSpeech(QStringLiteral(KOV_HUMAN_SPEECH_DIR), wavs.path());
    if (human.isEmpty())
        fprintf(stderr, "bench: no human speech in %s (scripts/setup installs pocketsphinx-testdata)\n",
                KOV_HUMAN_SPEECH_DIR);

    const auto model = PocketSphinxRecognizer::installedModel(QLocale(QStringLiteral("en_US")));
    if (!model) {
        fprintf(stderr, "bench: no engine is installed (scripts/setup)\n");
        return 1;
    }
    const qint64 modelBytes
        = pathBytes(model->acousticModel) + pathBytes(model->languageModel) + pathBytes(model->dictionary);
    const auto engine = [&model](const QList<QByteArray> &options) {
        return std::make_unique<PocketSphinxRecognizer>(*model, options);
    };
    const QList<std::pair<QString, QList<QByteArray>>> engines{
        {QStringLiteral("pocketsphinx, the client's tuning (first pass only, end of speech %1 ms)")
             .arg(PocketSphinxRecognizer::endOfSpeechFrames * 10),
         {}},
        // The engine's default search: the second pass and the lattice search after the first.
        {QStringLiteral("pocketsphinx, all three search passes"), {"-fwdflat", "yes", "-bestpath", "yes"}},
    };

    printf("%d synthetic utterances (espeak-ng), %d human (LibriVox)\n", int(synthetic.size()), int(human.size()));
    printf("pocketsphinx 0.8+5prealpha (libpocketsphinx3, pocketsphinx-en-us): model %.1f MB\n\n", modelBytes / 1e6);
    QList<std::pair<QString, QString>> rows;
    // An empty list skips this loop and, with rows left empty, the table after it.
    for (const auto &[name, options] : endOfSpeechOnly ? decltype(engines){} : engines) {
        auto recognizer = engine(options);
        // The first session loads the model; it is timed apart and not counted in the RTF.
        QElapsedTimer load;
        load.start();
        run(*recognizer, synthetic.first().wav, WavFileAudioSource::Pace::asFastAsPossible);
        const double loadSeconds = load.nsecsElapsed() / 1e9;
        printf("%s\n", qPrintable(name));
        const Score voice = score(*recognizer, synthetic, true);
        const Score people = score(*recognizer, human, true);
        rows.append({name,
                     QStringLiteral("%1 % | %2 % | %3 | %4 s")
                         .arg(voice.wer(), 0, 'f', 1)
                         .arg(people.wer(), 0, 'f', 1)
                         .arg((voice.decodeSeconds + people.decodeSeconds)
                                  / std::max(0.001, voice.audioSeconds + people.audioSeconds),
                              0, 'f', 3)
                         .arg(loadSeconds, 0, 'f', 2)});
        printf("\n");
    }
    if (!rows.isEmpty())
        printf("| engine | WER, synthetic voice | WER, human speech | RTF | first-session load "
               "|\n|---|---|---|---|---|\n");
    for (const auto &[name, row] : rows)
        printf("| %s | %s |\n", qPrintable(name), qPrintable(row));

    // The end-of-speech setting: too short, and an utterance ends at the speaker's first
    // pause (words lost); too long, and the final text waits. Measured on both voices.
    printf("\n| end of speech | WER, synthetic | words heard, synthetic | WER, human | words heard, human |\n"
           "|---|---|---|---|---|\n");
    for (const int frames : {30, 50, 60, 70, 80, 100, 150, 200}) {
        // The settings are in frames of 10 ms, so 30 means 300 ms. Each new recogniser loads its
        // model during the first clip, which does not matter here because only word counts and
        // rates are printed, not times.
        auto recognizer = engine({"-vad_postspeech", QByteArray::number(frames)});
        const Score voice = score(*recognizer, synthetic, false);
        const Score people = score(*recognizer, human, false);
        // Words heard well below the reference count point to an utterance cut short, which the
        // error rate alone cannot tell from misheard words.
        printf("| %d ms%s | %.1f %% | %d/%d | %.1f %% | %d/%d |\n", frames * 10,
               frames == PocketSphinxRecognizer::endOfSpeechFrames ? " (client)" : "", voice.wer(), voice.heardWords,
               voice.referenceWords, people.wer(), people.heardWords, people.referenceWords);
    }

    if (endOfSpeechOnly)
        return 0;

    printf("\n");
    for (const auto &[name, options] : engines) {
        auto recognizer = engine(options);
        // Loads the model beforehand; otherwise the delay of the first clip would include the
        // load.
        run(*recognizer, synthetic.first().wav, WavFileAudioSource::Pace::asFastAsPossible);
        for (const auto &[voice, clips] : {std::pair{"synthetic", synthetic}, std::pair{"human", human}}) {
            const QList<double> delays = endOfSpeechDelays(*recognizer, clips, wavs.path());
            if (!delays.isEmpty())
                printf("%s: end of speech to final transcript, %s voice: median %.2f s, max %.2f s (%d utterances, "
                       "real-time feed)\n",
                       qPrintable(name), voice, delays.at(delays.size() / 2), delays.last(), int(delays.size()));
        }
    }

    auto recognizer = engine({});
    const QString silence = wavs.filePath(QStringLiteral("silence.wav"));
    writeWav(silence, QByteArray(silenceSeconds * 16000 * 2, '\0'));
    // Both readings cover the whole process, so the feeding of the audio is counted together with
    // the recogniser: 0.5 s used in a 10 s session prints 5.0 %.
    const double cpuBefore = processCpuSeconds();
    const Outcome quiet = run(*recognizer, silence, WavFileAudioSource::Pace::realTime);
    const double cpu = processCpuSeconds() - cpuBefore;
    printf("%s: CPU while listening to %d s of silence: %.1f %% of one core (final: \"%s\")\n",
           qPrintable(engines.first().first), silenceSeconds, 100.0 * cpu / std::max(0.001, quiet.seconds),
           qPrintable(quiet.text));
    return 0;
}
