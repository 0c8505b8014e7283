#pragma once

#include <QAudio>
#include <QAudioFormat>
#include <QByteArray>
#include <QString>

// Part of the kov-microphone module: it uses Qt Multimedia's audio types.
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
