// Dictation: the page asks, the microphone and the recogniser listen, and every change goes
// back to the page's dictation hook.

#include "host/desktopbrowsermodel.h"

#include "foundation/torvanelog.h"
#include "voice/dictationrules.h"
#include "voice/speechaudio.h"
#include "voice/speechrecognizer.h"

using DictationRules::DictationEvent;

namespace {

void publish(DesktopBrowserModel *model, DictationEvent event, const QString &text = {})
{
    const DictationRules::SpeechUpdate update = DictationRules::updateFor(event, text);
    model->publishSpeechUpdate(update.status, update.transcript, update.message);
}

} // namespace

void DesktopBrowserModel::prepareDictation()
{
    if (!m_speechRecognizer)
        return;
    // Results arrive on this thread, queued by the recogniser; only the session this model
    // started, and has not given up, is listened to.
    connect(m_speechRecognizer, &SpeechRecognizer::partialResult, this, [this](const QString &text) {
        if (m_hasRecognitionTask)
            publish(this, DictationEvent::partialResult, mergeSpeechTranscript(text));
    });
    connect(m_speechRecognizer, &SpeechRecognizer::finalResult, this, [this](const QString &text) {
        if (!m_hasRecognitionTask)
            return;
        publish(this, DictationEvent::finalResult, mergeSpeechTranscript(text));
        stopSpeechRecognition(true, false);
    });
    connect(m_speechRecognizer, &SpeechRecognizer::failed, this, [this](const QString &description) {
        if (!m_hasRecognitionTask || !m_isDictating)
            return;
        qCWarning(TorvaneLog::voice()).noquote() << "Dictation failed:" << description;
        publish(this, DictationEvent::recognitionFailed, description);
        stopSpeechRecognition(true, true);
    });
}

void DesktopBrowserModel::startSpeechRecognition(const QString &draft)
{
    // Linux has no speech permission, and no per-application microphone permission outside
    // sandboxes: whether dictation may listen is whether an input device exists and opens,
    // which the start itself finds out.
    if (const auto error = beginAudioRecognition(draft)) {
        publish(this, DictationEvent::startFailed, *error);
        stopSpeechRecognition(false, true);
    }
}

std::optional<QString> DesktopBrowserModel::beginAudioRecognition(const QString &draft)
{
    stopSpeechRecognition(false, true);
    if (!m_speechRecognizer || !m_speechRecognizer->isAvailable()) {
        publish(this, DictationEvent::recognizerUnavailable);
        return std::nullopt;
    }
    m_speechDraftPrefix = DictationRules::draftPrefix(draft);
    const std::optional<SpeechStartError> error = m_speechRecognizer->start(MicrophoneAudioSource::factory());
    if (error) {
        qCInfo(TorvaneLog::voice()).noquote() << "Dictation could not start:" << error->description;
        if (error->kind == SpeechStartError::Kind::noInput) {
            publish(this, DictationEvent::noInput);
            return std::nullopt;
        }
        return error->description;
    }
    m_hasRecognitionTask = true;
    m_isDictating = true;
    qCInfo(TorvaneLog::voice()) << "Dictation started";
    publish(this, DictationEvent::listening);
    return std::nullopt;
}

void DesktopBrowserModel::stopSpeechRecognition(bool notifyWeb, bool cancelTask)
{
    if (m_hasRecognitionTask && m_speechRecognizer) {
        if (cancelTask)
            m_speechRecognizer->cancel();
        else
            m_speechRecognizer->stop();
    }
    m_hasRecognitionTask = false;
    m_speechDraftPrefix.clear();
    const bool wasDictating = m_isDictating;
    m_isDictating = false;
    if (notifyWeb && wasDictating)
        publish(this, DictationEvent::stopped);
}

QString DesktopBrowserModel::mergeSpeechTranscript(const QString &recognized) const
{
    return DictationRules::mergeTranscript(m_speechDraftPrefix, recognized);
}

void DesktopBrowserModel::publishSpeechUpdate(const QString &status, const std::optional<QString> &transcript,
                                              const std::optional<QString> &message)
{
    if (m_webView)
        m_webView->runJavaScript(DictationRules::updateScript({status, transcript, message}));
}
