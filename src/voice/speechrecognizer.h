#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// Why audio for a recognition session could not start.
struct SpeechStartError
{
    enum class Kind {
        noInput, // no input device exists
        openFailed, // the device (or file) exists but could not be opened
    };
    Kind kind = Kind::openFailed;
    QString description; // short, lower case, ends with a full stop: "the microphone could not be opened."

    bool operator==(const SpeechStartError &) const = default;
};

// What a recogniser listens to. It is made, started, read and destroyed on the recogniser's
// worker thread, never on the GUI thread.
class SpeechAudioSource : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Starts the audio; nothing is delivered before it returns.
    virtual std::optional<SpeechStartError> start() = 0;
    virtual void stop() = 0;

Q_SIGNALS:
    // Audio as 16 kHz mono signed 16-bit little-endian samples.
    void audioReady(const QByteArray &pcm);
    // No more audio will come (the end of a file).
    void audioEnded();
    // The device stopped working; no more audio will come.
    void failed(const QString &description);
};

using SpeechAudioSourceFactory = std::function<std::unique_ptr<SpeechAudioSource>()>;

// A speech recogniser. One session at a time: start() opens the audio, partial results follow
// while the person speaks, and the session ends with exactly one finalResult or failed, or
// silently with cancel(). Signals arrive on the thread the recogniser lives on.
class SpeechRecognizer : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Whether the recogniser has what it needs (its model) to recognise anything.
    virtual bool isAvailable() const = 0;
    // Starts a session over the audio the factory makes; returns once the audio has started
    // or failed. A failed start leaves no session. A running session is cancelled first.
    virtual std::optional<SpeechStartError> start(SpeechAudioSourceFactory source) = 0;
    // Ends the audio: what was heard so far comes as the final result.
    virtual void stop() = 0;
    // Ends the session: nothing more of it arrives.
    virtual void cancel() = 0;

Q_SIGNALS:
    // The running hypothesis of the utterance.
    void partialResult(const QString &text);
    // The end of the utterance (the engine heard silence, the audio ended, or stop()).
    void finalResult(const QString &text);
    // The engine or the audio failed; the session is over.
    void failed(const QString &description);
};

// The recogniser of the running system for the current locale, else for "en-US"; none when
// no speech model is installed.
std::unique_ptr<SpeechRecognizer> makeSystemSpeechRecognizer();
