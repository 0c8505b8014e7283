// The model's dictation operations: what the page's bridge asks for goes to the voice room's
// DictationSession, which holds the recogniser, the task and the draft; its changes come
// back to the page's dictation hook here.

#include "host/desktopbrowsermodel.h"

#include "foundation/torvanelog.h"
#include "voice/dictationrules.h"
#include "voice/dictationsession.h"

using DictationRules::DictationEvent;

void DesktopBrowserModel::startSpeechRecognition(const QString &draft)
{
    if (m_dictation)
        m_dictation->start(draft);
    else
        DictationSession::publish(this, DictationEvent::recognizerUnavailable);
}

void DesktopBrowserModel::stopSpeechRecognition(bool notifyWeb, bool cancelTask)
{
    if (m_dictation)
        m_dictation->stop(notifyWeb, cancelTask);
}

bool DesktopBrowserModel::isDictating() const
{
    return m_dictation && m_dictation->isDictating();
}

void DesktopBrowserModel::publishSpeechUpdate(const QString &status, const std::optional<QString> &transcript,
                                              const std::optional<QString> &message)
{
    if (m_webView)
        m_webView->runJavaScript(DictationRules::updateScript({status, transcript, message}));
}
