/*
 * Runs one dictation at a time for a model: it starts the recogniser, joins its results to the
 * draft and reports each step to the page through publish. Two flags steer it, one for whether
 * results are wanted and one for whether recording is under way. Both go up only after a
 * successful start and come down in stop, which also clears the draft prefix. A result therefore
 * has to be merged before stop is called.
 */
#include "voice/dictationsession.h"

#include "foundation/torvanelog.h"
#include "host/desktopbrowsermodel.h"
#include "voice/dictationrules.h"
#include "voice/speechaudio.h"
#include "voice/speechrecognizer.h"

using DictationRules::DictationEvent;

void DictationSession::publish(DesktopBrowserModel *model, DictationEvent event, const QString &text)
{
    if (!model)
        return;
    const DictationRules::SpeechUpdate update = DictationRules::updateFor(event, text);
    model->publishSpeechUpdate(update.status, update.transcript, update.message);
}

DictationSession::DictationSession(DesktopBrowserModel *model, SpeechRecognizer *recognizer, QObject *parent)
    : QObject(parent)
    , m_model(model)
    , m_recognizer(recognizer)
{
    // Without a recogniser there is nothing to connect; a later start reports it as unavailable.
    if (!m_recognizer)
        return;
    // Results arrive on this thread, queued by the recogniser; only the session this model
    // started, and has not given up, is listened to.
    connect(m_recognizer, &SpeechRecognizer::partialResult, this, [this](const QString &text) {
        if (m_hasRecognitionTask)
            publish(m_model, DictationEvent::partialResult, mergeSpeechTranscript(text));
    });
    connect(m_recognizer, &SpeechRecognizer::finalResult, this, [this](const QString &text) {
        if (!m_hasRecognitionTask)
            return;
        // Published first because stop clears the prefix the merge needs. The page hears "final"
        // and then "stopped".
        publish(m_model, DictationEvent::finalResult, mergeSpeechTranscript(text));
        stop(true, false);
    });
    connect(m_recognizer, &SpeechRecognizer::failed, this, [this](const QString &description) {
        if (!m_hasRecognitionTask || !m_isDictating)
            return;
        qCWarning(TorvaneLog::voice()).noquote() << "Dictation failed:" << description;
        publish(m_model, DictationEvent::recognitionFailed, description);
        stop(true, true);
    });
}

void DictationSession::start(const QString &draft)
{
    // Linux has no speech permission, and no per-application microphone permission outside
    // sandboxes: whether dictation may listen is whether an input device exists and opens,
    // which the start itself finds out.
    if (const auto error = beginAudioRecognition(draft)) {
        // Only a failure that has not been reported comes back as an error. An unavailable
        // recogniser and missing input are published inside beginAudioRecognition and return
        // nullopt, so the page is not told twice.
        publish(m_model, DictationEvent::startFailed, *error);
        stop(false, true);
    }
}

std::optional<QString> DictationSession::beginAudioRecognition(const QString &draft)
{
    // A running dictation is cancelled without telling the page. This has to come before the new
    // prefix is stored, because stop clears it.
    stop(false, true);
    if (!m_recognizer || !m_recognizer->isAvailable()) {
        publish(m_model, DictationEvent::recognizerUnavailable);
        return std::nullopt;
    }
    m_draftPrefix = DictationRules::draftPrefix(draft);
    const std::optional<SpeechStartError> error = m_recognizer->start(MicrophoneAudioSource::factory());
    if (error) {
        qCInfo(TorvaneLog::voice()).noquote() << "Dictation could not start:" << error->description;
        if (error->kind == SpeechStartError::Kind::noInput) {
            publish(m_model, DictationEvent::noInput);
            return std::nullopt;
        }
        return error->description;
    }
    // Set only once the recogniser has started. Results are queued, so none is handled before the
    // flags are up.
    m_hasRecognitionTask = true;
    m_isDictating = true;
    qCInfo(TorvaneLog::voice()) << "Dictation started";
    publish(m_model, DictationEvent::listening);
    return std::nullopt;
}

void DictationSession::stop(bool notifyWeb, bool cancelTask)
{
    if (m_hasRecognitionTask && m_recognizer) {
        if (cancelTask)
            m_recognizer->cancel();
        else
            m_recognizer->stop();
    }
    m_hasRecognitionTask = false;
    m_draftPrefix.clear();
    // Remembered before the flag is cleared, so "stopped" is sent only if recording was under way.
    // A second stop in a row reports nothing.
    const bool wasDictating = m_isDictating;
    m_isDictating = false;
    if (notifyWeb && wasDictating)
        publish(m_model, DictationEvent::stopped);
}

QString DictationSession::mergeSpeechTranscript(const QString &recognized) const
{
    return DictationRules::mergeTranscript(m_draftPrefix, recognized);
}
