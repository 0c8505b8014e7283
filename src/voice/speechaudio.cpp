#include "voice/speechaudio.h"

#include "foundation/torvanelog.h"

#include <QAudioDevice>
#include <QAudioSource>
#include <QFile>
#include <QMediaDevices>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace SpeechAudio {

QAudioFormat speechFormat()
{
    QAudioFormat format;
    format.setSampleRate(16000);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

QString errorDescription(QAudio::Error error)
{
    switch (error) {
    case QAudio::NoError:
        return {};
    case QAudio::OpenError:
        return QStringLiteral("the microphone could not be opened.");
    case QAudio::IOError:
        return QStringLiteral("the microphone stopped delivering sound.");
    case QAudio::UnderrunError:
        return QStringLiteral("the microphone delivered sound too slowly.");
    case QAudio::FatalError:
        return QStringLiteral("the audio system failed.");
    }
    return QStringLiteral("the microphone failed.");
}

} // namespace SpeechAudio

// ---- Conversion ------------------------------------------------------------------------------

SpeechPcmConverter::SpeechPcmConverter(const QAudioFormat &input) : m_input(input)
{
    const QAudioFormat target = SpeechAudio::speechFormat();
    m_passThrough = input.sampleRate() == target.sampleRate() && input.channelCount() == 1
        && input.sampleFormat() == QAudioFormat::Int16;
    if (input.sampleRate() > 0)
        m_step = double(input.sampleRate()) / target.sampleRate();
}

QByteArray SpeechPcmConverter::convert(const QByteArray &data)
{
    if (m_passThrough)
        return data;
    const int channels = std::max(1, m_input.channelCount());
    const int bytesPerSample = m_input.bytesPerSample();
    if (bytesPerSample <= 0)
        return {};
    const qsizetype frameBytes = qsizetype(channels) * bytesPerSample;
    const qsizetype frames = data.size() / frameBytes;

    // Mono float frames of this buffer, with the last frame of the previous one in front so
    // that interpolation runs across the boundary.
    std::vector<float> mono;
    mono.reserve(size_t(frames) + 1);
    if (m_havePrevious)
        mono.push_back(m_previous);
    const char *bytes = data.constData();
    for (qsizetype frame = 0; frame < frames; ++frame) {
        float sum = 0.0f;
        for (int channel = 0; channel < channels; ++channel)
            sum += m_input.normalizedSampleValue(bytes + frame * frameBytes + channel * bytesPerSample);
        mono.push_back(sum / channels);
    }
    if (mono.empty())
        return {};

    QByteArray out;
    const size_t last = mono.size() - 1;
    while (m_position <= double(last)) {
        const auto index = size_t(m_position);
        const double fraction = m_position - double(index);
        const float next = index < last ? mono[index + 1] : mono[index];
        const double value = mono[index] + (next - mono[index]) * fraction;
        const auto sample = qint16(std::lround(std::clamp(value, -1.0, 1.0) * 32767.0));
        char le[2];
        qToLittleEndian(sample, le);
        out.append(le, 2);
        m_position += m_step;
    }
    m_position -= double(last);
    m_previous = mono[last];
    m_havePrevious = true;
    return out;
}

// ---- Microphone ------------------------------------------------------------------------------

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
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull())
        return SpeechStartError{SpeechStartError::Kind::noInput, QStringLiteral("no microphone was found.")};
    QAudioFormat format = SpeechAudio::speechFormat();
    if (!device.isFormatSupported(format))
        format = device.preferredFormat();
    m_converter = std::make_unique<SpeechPcmConverter>(format);
    m_audio = new QAudioSource(device, format, this);
    // Room for two seconds, so that a first start that loads the model loses no speech.
    m_audio->setBufferSize(format.bytesForDuration(2'000'000));
    connect(m_audio, &QAudioSource::stateChanged, this, &MicrophoneAudioSource::onStateChanged);
    m_device = m_audio->start();
    if (!m_device || m_audio->error() != QAudio::NoError) {
        const QAudio::Error error = m_audio->error() == QAudio::NoError ? QAudio::OpenError : m_audio->error();
        qCWarning(TorvaneLog::voice()) << "Microphone could not be opened error=" << int(error);
        stop();
        return SpeechStartError{SpeechStartError::Kind::openFailed, SpeechAudio::errorDescription(error)};
    }
    connect(m_device, &QIODevice::readyRead, this, &MicrophoneAudioSource::readAvailable);
    m_silenceWatch = new QTimer(this);
    m_silenceWatch->setSingleShot(true);
    m_silenceWatch->setInterval(deviceLostAfterMs);
    connect(m_silenceWatch, &QTimer::timeout, this, [this] { fail(QAudio::IOError); });
    m_silenceWatch->start();
    qCInfo(TorvaneLog::voice()).noquote() << "Microphone opened rate=" << format.sampleRate()
                                          << "channels=" << format.channelCount()
                                          << "converted=" << !m_converter->isPassThrough();
    return std::nullopt;
}

void MicrophoneAudioSource::stop()
{
    if (!m_audio)
        return;
    m_stopping = true;
    if (m_silenceWatch)
        m_silenceWatch->stop();
    if (m_device)
        disconnect(m_device, nullptr, this, nullptr);
    disconnect(m_audio, nullptr, this, nullptr);
    m_audio->stop();
    // A failure stops the source from inside the device's own signal.
    m_audio->deleteLater();
    m_audio = nullptr;
    m_device = nullptr;
}

void MicrophoneAudioSource::readAvailable()
{
    if (!m_device || !m_converter)
        return;
    const QByteArray data = m_device->readAll();
    if (data.isEmpty())
        return;
    m_silenceWatch->start();
    const QByteArray pcm = m_converter->convert(data);
    if (!pcm.isEmpty())
        Q_EMIT audioReady(pcm);
}

void MicrophoneAudioSource::onStateChanged(QAudio::State state)
{
    if (m_stopping || !m_audio || state != QAudio::StoppedState)
        return;
    const QAudio::Error error = m_audio->error();
    if (error != QAudio::NoError)
        fail(error);
}

void MicrophoneAudioSource::fail(QAudio::Error error)
{
    if (m_stopping || !m_audio)
        return;
    qCWarning(TorvaneLog::voice()) << "Microphone stopped error=" << int(error);
    stop();
    Q_EMIT failed(SpeechAudio::errorDescription(error));
}

// ---- WAV file --------------------------------------------------------------------------------

namespace {
constexpr qsizetype chunkSamples = 1024;
}

WavFileAudioSource::WavFileAudioSource(const QString &path, Pace pace, QObject *parent)
    : SpeechAudioSource(parent), m_path(path), m_pace(pace)
{
}

SpeechAudioSourceFactory WavFileAudioSource::factory(const QString &path, Pace pace)
{
    return [path, pace] { return std::make_unique<WavFileAudioSource>(path, pace); };
}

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
            const qsizetype length = std::min<qsizetype>(size, bytes.size() - body) & ~qsizetype(1);
            return bytes.mid(body, length);
        }
        offset = body + size + (size & 1);
    }
    return std::nullopt;
}

std::optional<SpeechStartError> WavFileAudioSource::start()
{
    const auto samples = readSpeechWav(m_path);
    if (!samples)
        return SpeechStartError{SpeechStartError::Kind::openFailed, QStringLiteral("the audio file could not be read.")};
    m_samples = *samples;
    m_offset = 0;
    m_timer = new QTimer(this);
    m_timer->setTimerType(Qt::PreciseTimer);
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

void WavFileAudioSource::deliverNext()
{
    if (m_offset >= m_samples.size()) {
        m_timer->stop();
        Q_EMIT audioEnded();
        return;
    }
    const qsizetype length = std::min<qsizetype>(chunkSamples * 2, m_samples.size() - m_offset);
    const QByteArray chunk = m_samples.mid(m_offset, length);
    m_offset += length;
    Q_EMIT audioReady(chunk);
}
