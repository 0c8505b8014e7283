/*
 * Supplies the recogniser with speech-format audio, either live from the microphone module or from
 * a WAV file. Both sources are made by a factory that the consumer calls on its own thread, and
 * both report through the same signals after a successful start. The microphone source forwards
 * what the module's capture delivers. The file source reads the whole file at the start and then
 * hands it out on timer ticks, closing with an end signal.
 */
#include "voice/speechaudio.h"

#include "foundation/runtimelibrary.h"
#include "foundation/torvanelog.h"

#include <QFile>
#include <QTimer>
#include <QtEndian>

#include <algorithm>

// ---- Microphone ------------------------------------------------------------------------------

namespace {

using CreateCapture = decltype(&kovCreateMicrophoneCapture);

// Opened once, by whichever worker starts the first dictation; null when the module is missing.
CreateCapture captureFactory()
{
    // The outcome is kept, including null, so a module that failed to load is not tried again in
    // this process.
    static const CreateCapture create = [] {
        RuntimeLibrary module(RuntimeLibrary::ClientModule{QLatin1String(microphoneModuleName)});
        CreateCapture function = nullptr;
        module.resolve(function, microphoneCaptureEntryPoint);
        if (!function)
            qCWarning(TorvaneLog::voice()) << "The microphone module could not be loaded:" << module.errorString();
        return function;
    }();
    return create;
}

} // namespace

MicrophoneAudioSource::~MicrophoneAudioSource()
{
    stop();
}

SpeechAudioSourceFactory MicrophoneAudioSource::factory()
{
    return [] { return std::make_unique<MicrophoneAudioSource>(); };
}

std::optional<SpeechStartError> MicrophoneAudioSource::start()
{
    stop();
    const CreateCapture create = captureFactory();
    if (!create)
        return SpeechStartError{SpeechStartError::Kind::openFailed, QStringLiteral("the audio system failed.")};
    // Any earlier capture was stopped above and is replaced here. The handlers below hold a plain
    // pointer to this source, which is valid because the source owns the capture.
    m_capture.reset(create(&TorvaneLog::voice));
    MicrophoneCapture::Handlers handlers;
    handlers.audio = [this](const QByteArray &pcm) { Q_EMIT audioReady(pcm); };
    handlers.failed = [this](const QString &description) { Q_EMIT failed(description); };
    std::optional<SpeechStartError> error = m_capture->start(std::move(handlers));
    if (error)
        m_capture.reset();
    return error;
}

// Keeps the capture object instead of destroying it, because the call may come from inside one of
// its handlers: an audio chunk can make the recogniser end the session, which stops this source.
void MicrophoneAudioSource::stop()
{
    if (m_capture)
        m_capture->stop();
}

// ---- WAV file --------------------------------------------------------------------------------

namespace {
constexpr qsizetype chunkSamples = 1024;
}

WavFileAudioSource::WavFileAudioSource(const QString &path, Pace pace, QObject *parent)
    : SpeechAudioSource(parent)
    , m_path(path)
    , m_pace(pace)
{ }

SpeechAudioSourceFactory WavFileAudioSource::factory(const QString &path, Pace pace)
{
    return [path, pace] { return std::make_unique<WavFileAudioSource>(path, pace); };
}

// Walks the chunks of the file until it reaches the data. The format chunk must come first and
// describe 16 kHz mono 16-bit samples, otherwise there is no result; chunks of other kinds are
// skipped.
std::optional<QByteArray> WavFileAudioSource::readSpeechWav(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return std::nullopt;
    bool formatOk = false;
    qsizetype offset = 12;
    while (offset + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(offset, 4);
        const quint32 size = qFromLittleEndian<quint32>(bytes.constData() + offset + 4);
        const qsizetype body = offset + 8;
        // The size is compared with the bytes that remain. A chunk reaching past the end is
        // refused unless it holds the data.
        if (qsizetype(size) > bytes.size() - body) {
            // sox writes streaming WAVs whose data size may be a placeholder: read to the end.
            if (id != "data")
                return std::nullopt;
        }
        if (id == "fmt ") {
            if (size < 16)
                return std::nullopt;
            const auto tag = qFromLittleEndian<quint16>(bytes.constData() + body);
            const auto channels = qFromLittleEndian<quint16>(bytes.constData() + body + 2);
            const auto rate = qFromLittleEndian<quint32>(bytes.constData() + body + 4);
            const auto bits = qFromLittleEndian<quint16>(bytes.constData() + body + 14);
            formatOk = (tag == 1 || tag == 0xFFFE) && channels == 1 && rate == 16000 && bits == 16;
        } else if (id == "data") {
            if (!formatOk)
                return std::nullopt;
            // Cuts the length to what the file holds and then to whole samples: with 32001 bytes
            // left and a larger size in the header, 32000 are returned, one second of sound.
            const qsizetype length = std::min<qsizetype>(size, bytes.size() - body) & ~qsizetype(1);
            return bytes.mid(body, length);
        }
        // Chunks are padded to an even length, so one of 5 bytes is followed by the next after 6.
        offset = body + size + (size & 1);
    }
    return std::nullopt;
}

std::optional<SpeechStartError> WavFileAudioSource::start()
{
    const auto samples = readSpeechWav(m_path);
    if (!samples)
        return SpeechStartError{SpeechStartError::Kind::openFailed,
                                QStringLiteral("the audio file could not be read.")};
    m_samples = *samples;
    m_offset = 0;
    m_timer = new QTimer(this);
    m_timer->setTimerType(Qt::PreciseTimer);
    // In real time a chunk of 1024 samples lasts 1024 * 1000 / 16000 = 64 ms. An interval of 0
    // fires whenever the event loop is free, so queued requests such as a cancel still get their
    // turn between chunks.
    m_timer->setInterval(m_pace == Pace::realTime ? int(chunkSamples * 1000 / 16000) : 0);
    connect(m_timer, &QTimer::timeout, this, &WavFileAudioSource::deliverNext);
    m_timer->start();
    return std::nullopt;
}

void WavFileAudioSource::stop()
{
    if (m_timer)
        m_timer->stop();
}

// Sends one chunk for each tick and reports the end on a tick of its own. 5000 bytes go out as
// 2048, 2048 and 904, and the fourth tick emits audioEnded().
void WavFileAudioSource::deliverNext()
{
    if (m_offset >= m_samples.size()) {
        m_timer->stop();
        Q_EMIT audioEnded();
        return;
    }
    const qsizetype length = std::min<qsizetype>(chunkSamples * 2, m_samples.size() - m_offset);
    const QByteArray chunk = m_samples.mid(m_offset, length);
    // Advanced before the signal, because a receiver may stop the source while handling the chunk.
    m_offset += length;
    Q_EMIT audioReady(chunk);
}
