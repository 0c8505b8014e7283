#pragma once

#include "voice/speechrecognizer.h"

#include <QAudio>
#include <QAudioFormat>
#include <QPointer>

class QAudioSource;
class QIODevice;
class QTimer;

namespace SpeechAudio {

// The format every recogniser reads: 16 kHz, mono, signed 16-bit.
QAudioFormat speechFormat();
// A short text for an audio error, fit to follow "Could not start dictation: ".
QString errorDescription(QAudio::Error error);

} // namespace SpeechAudio

// Turns audio of any format Qt delivers into the speech format: channels are averaged, the
// sample type is converted and the rate is changed by linear interpolation, carrying the
// position across buffers so that a stream converts the same in any chunking.
class SpeechPcmConverter
{
public:
    explicit SpeechPcmConverter(const QAudioFormat &input);
    bool isPassThrough() const { return m_passThrough; }
    QByteArray convert(const QByteArray &data);

private:
    QAudioFormat m_input;
    bool m_passThrough = false;
    double m_step = 1.0; // input frames per output frame
    double m_position = 0.0; // of the next output frame, relative to m_previous
    float m_previous = 0.0f; // the last input frame of the previous buffer
    bool m_havePrevious = false;
};

// The default microphone through Qt Multimedia. Lives on the recogniser's worker thread.
class MicrophoneAudioSource final : public SpeechAudioSource
{
    Q_OBJECT

public:
    using SpeechAudioSource::SpeechAudioSource;
    ~MicrophoneAudioSource() override;

    static SpeechAudioSourceFactory factory();
    // A device that delivers nothing at all for this long is gone: Qt 6.4 reports a sound
    // server that went away with no error, and the session would listen to nothing forever.
    static constexpr int deviceLostAfterMs = 3000;

    std::optional<SpeechStartError> start() override;
    void stop() override;

private:
    void readAvailable();
    void onStateChanged(QAudio::State state);
    void fail(QAudio::Error error);

    QAudioSource *m_audio = nullptr;
    QPointer<QIODevice> m_device;
    QTimer *m_silenceWatch = nullptr;
    std::unique_ptr<SpeechPcmConverter> m_converter;
    bool m_stopping = false;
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
