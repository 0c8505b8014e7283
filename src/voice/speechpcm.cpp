/*
 * Defines the speech format, words audio errors for the user, and converts device audio into that
 * format. The converter averages the channels of a frame and resamples by linear interpolation. It
 * carries its position and last frame from one buffer to the next, so one converter serves one
 * stream, with buffers passed in order.
 */
#include "voice/speechpcm.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <vector>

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

SpeechPcmConverter::SpeechPcmConverter(const QAudioFormat &input)
    : m_input(input)
{
    const QAudioFormat target = SpeechAudio::speechFormat();
    m_passThrough = input.sampleRate() == target.sampleRate() && input.channelCount() == 1
        && input.sampleFormat() == QAudioFormat::Int16;
    // Input frames to advance for each output sample: 3 for 48 kHz, 2.75625 for 44.1 kHz. A rate
    // of 0 is left out, since a step of 0 would keep the loop in convert() from ending.
    if (input.sampleRate() > 0)
        m_step = double(input.sampleRate()) / target.sampleRate();
}

QByteArray SpeechPcmConverter::convert(const QByteArray &data)
{
    if (m_passThrough)
        return data;
    const int channels = std::max(1, m_input.channelCount());
    const int bytesPerSample = m_input.bytesPerSample();
    // An unknown sample format has no size, and the division below needs one.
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
    // At 48 kHz, starting from position 0, a first buffer of 480 frames is read at 0, 3, up to 477
    // and gives 160 samples. The position ends at 480, and subtracting 479 leaves 1, which is the
    // first new frame once the kept one stands in front.
    while (m_position <= double(last)) {
        const auto index = size_t(m_position);
        const double fraction = m_position - double(index);
        const float next = index < last ? mono[index + 1] : mono[index];
        const double value = mono[index] + (next - mono[index]) * fraction;
        // Without the clamp, a value beyond full scale would not fit into 16 bits.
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
