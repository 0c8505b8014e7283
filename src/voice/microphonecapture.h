#pragma once

#include "voice/speechrecognizer.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QString>

#include <functional>
#include <optional>

// The default microphone, delivering the speech format. It is built into the kov-microphone
// module, which alone links Qt Multimedia and, through it, the sound server's and codecs'
// libraries: a launch that never dictates loads none of them. Made, used and destroyed on one
// thread; the interface is plain C++ so that nothing but the entry point crosses into the
// module by name.
class MicrophoneCapture
{
public:
    struct Handlers
    {
        std::function<void(const QByteArray &pcm)> audio; // 16 kHz mono signed 16-bit little-endian
        std::function<void(const QString &description)> failed; // no more audio will come
    };

    // A device that delivers nothing at all for this long is gone: Qt 6.4 reports a sound
    // server that went away with no error, and the session would listen to nothing forever.
    static constexpr int deviceLostAfterMs = 3000;

    virtual ~MicrophoneCapture() = default;
    // Opens the default input; the handlers are called from this thread's event loop.
    virtual std::optional<SpeechStartError> start(Handlers handlers) = 0;
    virtual void stop() = 0;
};

using LogCategory = const QLoggingCategory &(*)();

// The module's entry point, found by this name. The log category is the caller's, so that the
// module writes to the voice channel like the rest of dictation.
extern "C" MicrophoneCapture *kovCreateMicrophoneCapture(LogCategory log);
inline constexpr char microphoneCaptureEntryPoint[] = "kovCreateMicrophoneCapture";
inline constexpr char microphoneModuleName[] = "kov-microphone";
