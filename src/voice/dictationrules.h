#pragma once

#include <QString>

#include <optional>

// The decisions of dictation that need no model: how a transcript joins the page's draft,
// which status and message the page hears for each event, and the script that tells it.
namespace DictationRules {

// One report to the page's dictation hook.
struct SpeechUpdate
{
    QString status; // "recording", "final", "stopped" or "error"
    std::optional<QString> transcript;
    std::optional<QString> message;

    bool operator==(const SpeechUpdate &) const = default;
};

// What happened to dictation, as far as the page is concerned.
enum class DictationEvent {
    listening, // recording started
    partialResult, // the running hypothesis changed (text: the merged transcript)
    finalResult, // the utterance ended (text: the merged transcript)
    stopped, // a recording session ended
    recognizerUnavailable, // no recogniser or no model for it
    noInput, // no microphone exists
    startFailed, // the microphone could not be started (text: why)
    recognitionFailed, // the recogniser or the microphone failed while recording (text: why)
};

SpeechUpdate updateFor(DictationEvent event, const QString &text = {});

// The page's draft as the prefix that transcripts are appended to.
QString draftPrefix(const QString &draft);
// The text the page shows: the prefix, one space and the recognised text, either alone when
// the other is empty.
QString mergeTranscript(const QString &prefix, const QString &recognized);

// The script that hands one update to the page; a page without the hook ignores it.
QString updateScript(const SpeechUpdate &update);

} // namespace DictationRules
