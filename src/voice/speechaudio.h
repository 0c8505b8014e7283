#pragma once

#include "voice/microphonecapture.h"
#include "voice/speechrecognizer.h"

#include <memory>

class QTimer;

// The default microphone. Lives on the recogniser's worker thread; the capture itself is in the
// kov-microphone module, opened on the first start.
class MicrophoneAudioSource final : public SpeechAudioSource
{
    Q_OBJECT

public:
    using SpeechAudioSource::SpeechAudioSource;
    ~MicrophoneAudioSource() override;

    static SpeechAudioSourceFactory factory();
    static constexpr int deviceLostAfterMs = MicrophoneCapture::deviceLostAfterMs;

    std::optional<SpeechStartError> start() override;
    void stop() override;

private:
    std::unique_ptr<MicrophoneCapture> m_capture;
};

// A WAV file (16 kHz mono 16-bit PCM) as an audio source, delivered in chunks of 1024
// samples, at the pace of real time or as fast as the worker takes them.
class WavFileAudioSource final : public SpeechAudioSource
{
    Q_OBJECT

public:
    enum class Pace { realTime, asFastAsPossible };
    WavFileAudioSource(const QString &path, Pace pace, QObject *parent = nullptr);

    static SpeechAudioSourceFactory factory(const QString &path, Pace pace);
    // The samples of a WAV file in the speech format; none when it is not one.
    static std::optional<QByteArray> readSpeechWav(const QString &path);

    std::optional<SpeechStartError> start() override;
    void stop() override;

private:
    void deliverNext();

    QString m_path;
    Pace m_pace;
    QByteArray m_samples;
    qsizetype m_offset = 0;
    QTimer *m_timer = nullptr;
};
