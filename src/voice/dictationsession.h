#pragma once

#include "voice/dictationrules.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class DesktopBrowserModel;
class SpeechRecognizer;

// Dictation into the chat page for one model: the recogniser it listens to, whether a
// recognition task of its own runs, and the draft the transcript continues. The model's
// dictation operations (what the page's bridge asks for) forward here; every change goes back
// to the page's dictation hook through the model.
class DictationSession : public QObject
{
    Q_OBJECT

public:
    // recognizer: not owned; none: dictation is unavailable.
    DictationSession(DesktopBrowserModel *model, SpeechRecognizer *recognizer, QObject *parent = nullptr);

    void start(const QString &draft);
    void stop(bool notifyWeb, bool cancelTask);
    bool isDictating() const { return m_isDictating; }

    // Tells the model's page what dictation did (no model: nothing to tell).
    static void publish(DesktopBrowserModel *model, DictationRules::DictationEvent event, const QString &text = {});

private:
    // Starts a recording session; returns the audio's start error when it could not start.
    std::optional<QString> beginAudioRecognition(const QString &draft);
    QString mergeSpeechTranscript(const QString &recognized) const;

    QPointer<DesktopBrowserModel> m_model;
    SpeechRecognizer *m_recognizer = nullptr;
    QString m_draftPrefix;
    bool m_isDictating = false;
    // The recogniser's session belongs to this model and its results are wanted.
    bool m_hasRecognitionTask = false;
};
