#pragma once

#include "voice/speechrecognizer.h"

#include <QStringList>

// A recogniser whose engine the test plays: it records what it is asked, answers start()
// with the error the test set, and speaks (partial, final, failure) when the test says so.
class ScriptedSpeechRecognizer : public SpeechRecognizer
{
public:
    using SpeechRecognizer::SpeechRecognizer;

    bool available = true;
    // The answer of the next start() only.
    std::optional<SpeechStartError> nextStartError;
    // "start", "stop", "cancel", in order.
    QStringList calls;

    bool isAvailable() const override { return available; }
    std::optional<SpeechStartError> start(SpeechAudioSourceFactory) override
    {
        calls << QStringLiteral("start");
        return std::exchange(nextStartError, std::nullopt);
    }
    void stop() override { calls << QStringLiteral("stop"); }
    void cancel() override { calls << QStringLiteral("cancel"); }

    // The engine's part.
    void hear(const QString &text) { Q_EMIT partialResult(text); }
    void finish(const QString &text) { Q_EMIT finalResult(text); }
    void fail(const QString &description) { Q_EMIT failed(description); }
};
