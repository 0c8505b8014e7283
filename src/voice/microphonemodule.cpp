/*
 * Records from the default input and hands the sound on as speech-format PCM. A start opens the
 * device, connects its signals and arms a silence watch; from then on arriving data runs through
 * readAvailable() and the converter to the audio handler. A device error or an expired watch ends
 * in fail(), which stops the capture first and reports afterwards. One object can be started
 * again, because a start begins by stopping what still runs.
 */
#include "voice/microphonecapture.h"
#include "voice/speechpcm.h"

#include <QAudioDevice>
#include <QAudioSource>
#include <QMediaDevices>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace {

// The default input through Qt Multimedia. Its Qt objects are children of a context object
// made on the thread that starts the capture, so that they live there.
class MultimediaMicrophoneCapture final : public MicrophoneCapture
{
public:
    explicit MultimediaMicrophoneCapture(LogCategory log)
        : m_log(log)
    { }
    ~MultimediaMicrophoneCapture() override { stop(); }

    std::optional<SpeechStartError> start(Handlers handlers) override
    {
        stop();
        const QAudioDevice device = QMediaDevices::defaultAudioInput();
        if (device.isNull())
            return SpeechStartError{SpeechStartError::Kind::noInput, QStringLiteral("no microphone was found.")};
        // A device that cannot record the speech format is opened in its preferred one, and the
        // converter bridges the difference, for example from 48 kHz stereo to 16 kHz mono.
        QAudioFormat format = SpeechAudio::speechFormat();
        if (!device.isFormatSupported(format))
            format = device.preferredFormat();
        m_handlers = std::move(handlers);
        m_stopping = false;
        m_converter = std::make_unique<SpeechPcmConverter>(format);
        m_context = new QObject;
        m_audio = new QAudioSource(device, format, m_context);
        // Room for two seconds, so that a first start that loads the model loses no speech.
        m_audio->setBufferSize(format.bytesForDuration(2'000'000));
        QObject::connect(m_audio, &QAudioSource::stateChanged, m_context,
                         [this](QAudio::State state) { onStateChanged(state); });
        m_device = m_audio->start();
        if (!m_device || m_audio->error() != QAudio::NoError) {
            // A null device can come without an error code. OpenError then stands in, because
            // NoError would give the caller an empty description.
            const QAudio::Error error = m_audio->error() == QAudio::NoError ? QAudio::OpenError : m_audio->error();
            qCWarning(m_log) << "Microphone could not be opened error=" << int(error);
            stop();
            return SpeechStartError{SpeechStartError::Kind::openFailed, SpeechAudio::errorDescription(error)};
        }
        QObject::connect(m_device, &QIODevice::readyRead, m_context, [this] { readAvailable(); });
        m_silenceWatch = new QTimer(m_context);
        m_silenceWatch->setSingleShot(true);
        m_silenceWatch->setInterval(deviceLostAfterMs);
        QObject::connect(m_silenceWatch, &QTimer::timeout, m_context, [this] { fail(QAudio::IOError); });
        m_silenceWatch->start();
        qCInfo(m_log).noquote() << "Microphone opened rate=" << format.sampleRate()
                                << "channels=" << format.channelCount()
                                << "converted=" << !m_converter->isPassThrough();
        return std::nullopt;
    }

    void stop() override
    {
        if (!m_context)
            return;
        m_stopping = true;
        // No handler runs after stop().
        if (m_silenceWatch) {
            m_silenceWatch->stop();
            QObject::disconnect(m_silenceWatch, nullptr, m_context, nullptr);
        }
        if (m_device)
            QObject::disconnect(m_device, nullptr, m_context, nullptr);
        // Stopping the source changes its state, so the connection is cut first; otherwise an
        // ordinary stop would run through onStateChanged().
        QObject::disconnect(m_audio, nullptr, m_context, nullptr);
        m_audio->stop();
        // A failure stops the capture from inside the device's or the watch's own signal.
        m_context->deleteLater();
        // The objects are deleted later, but the pointers are cleared now: a second stop() returns
        // at once, and fail() and readAvailable() find nothing to work on.
        m_context = nullptr;
        m_audio = nullptr;
        m_device = nullptr;
        m_silenceWatch = nullptr;
    }

private:
    void readAvailable()
    {
        if (!m_device || !m_converter)
            return;
        const QByteArray data = m_device->readAll();
        if (data.isEmpty())
            return;
        // Data restarts the countdown. This comes before the handler call, since the handler may
        // call stop(), which clears m_silenceWatch.
        m_silenceWatch->start();
        const QByteArray pcm = m_converter->convert(data);
        if (!pcm.isEmpty() && m_handlers.audio)
            m_handlers.audio(pcm);
    }

    // Reacts to a stop that carries an error. Other states, such as idle, are left to the silence
    // watch.
    void onStateChanged(QAudio::State state)
    {
        if (m_stopping || !m_audio || state != QAudio::StoppedState)
            return;
        const QAudio::Error error = m_audio->error();
        if (error != QAudio::NoError)
            fail(error);
    }

    void fail(QAudio::Error error)
    {
        if (m_stopping || !m_audio)
            return;
        qCWarning(m_log) << "Microphone stopped error=" << int(error);
        // The handler is copied and called last, after stop(), so it finds the capture already
        // closed and no member is touched once it has run.
        const auto failed = m_handlers.failed;
        stop();
        if (failed)
            failed(SpeechAudio::errorDescription(error));
    }

    LogCategory m_log;
    Handlers m_handlers;
    QObject *m_context = nullptr; // owns the audio source and the watch
    QAudioSource *m_audio = nullptr;
    // The device belongs to the audio source; QPointer turns null if the source deletes it.
    QPointer<QIODevice> m_device;
    QTimer *m_silenceWatch = nullptr;
    std::unique_ptr<SpeechPcmConverter> m_converter;
    bool m_stopping = false;
};

} // namespace

// The caller owns the returned object and destroys it through the virtual destructor.
extern "C" Q_DECL_EXPORT MicrophoneCapture *kovCreateMicrophoneCapture(LogCategory log)
{
    return new MultimediaMicrophoneCapture(log);
}
