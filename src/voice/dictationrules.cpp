/*
 * Holds the wording and text handling of dictation as plain functions without state. An event
 * becomes a status with optional transcript and message, and updateScript turns that into a call
 * on the page's hook. Transcripts are expected to be merged with the draft before they are passed
 * in as event text.
 */
#include "voice/dictationrules.h"

#include "foundation/json.h"

namespace DictationRules {

SpeechUpdate updateFor(DictationEvent event, const QString &text)
{
    // The text is used as the transcript for results and as the reason in the two failure
    // messages; the other events ignore it. There is no default, so compilers can warn about an
    // event without a case.
    switch (event) {
    case DictationEvent::listening:
        return {QStringLiteral("recording"), std::nullopt, QStringLiteral("Listening...")};
    case DictationEvent::partialResult:
        return {QStringLiteral("recording"), text, QStringLiteral("Listening...")};
    case DictationEvent::finalResult:
        return {QStringLiteral("final"), text, QStringLiteral("Dictation added.")};
    case DictationEvent::stopped:
        return {QStringLiteral("stopped"), std::nullopt, QStringLiteral("Dictation stopped.")};
    case DictationEvent::recognizerUnavailable:
        return {QStringLiteral("error"), std::nullopt,
                QStringLiteral("Speech recognition is unavailable on this computer.")};
    case DictationEvent::noInput:
        return {QStringLiteral("error"), std::nullopt, QStringLiteral("No microphone input was found.")};
    case DictationEvent::startFailed:
        return {QStringLiteral("error"), std::nullopt, QStringLiteral("Could not start dictation: ") + text};
    case DictationEvent::recognitionFailed:
        return {QStringLiteral("error"), std::nullopt, QStringLiteral("Dictation stopped: ") + text};
    }
    return {};
}

QString draftPrefix(const QString &draft)
{
    return draft.trimmed();
}

QString mergeTranscript(const QString &prefix, const QString &recognized)
{
    // With prefix "Buy milk" and recognised " and eggs " the result is "Buy milk and eggs".
    // Recognised text of spaces only becomes empty and leaves the prefix unchanged. The prefix is
    // not trimmed here; draftPrefix does that.
    const QString text = recognized.trimmed();
    if (prefix.isEmpty())
        return text;
    if (text.isEmpty())
        return prefix;
    return prefix + QLatin1Char(' ') + text;
}

QString updateScript(const SpeechUpdate &update)
{
    Json::OrderedObject object;
    object.insert(QStringLiteral("status"), update.status);
    object.insertIfPresent(QStringLiteral("transcript"), update.transcript);
    object.insertIfPresent(QStringLiteral("message"), update.message);
    // The JSON text serves as the JavaScript argument, so quotes and line breaks in a transcript
    // arrive escaped and cannot end the string early.
    return QStringLiteral("if (window.torvaneDesktopSpeechUpdate) {\n  window.torvaneDesktopSpeechUpdate(")
        + QString::fromUtf8(object.toJson()) + QStringLiteral(");\n}");
}

} // namespace DictationRules
