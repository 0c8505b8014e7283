#pragma once

#include <QJsonValue>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class WebViewHandle;

// The settled outcome of an async function body run in a page: its value as JSON (bools stay
// bools, undefined reads as null), or an error text.
struct AsyncEvaluationResult
{
    std::optional<QJsonValue> value;
    QString error;

    bool ok() const { return value.has_value(); }
};

// Runs body as the body of an async function in the page's own world, so that it may await
// and return. The engine's runJavaScript cannot wait for a promise, so the settled value is
// kept as JSON text under a random token in a page slot and polled for. The completion runs
// once on the main thread: with the value; with the error of a rejection, a throw or a
// script that does not parse; when the deadline passes; or when the page navigated away
// (the slot went with it). Nothing runs once context is gone.
void evaluateAsyncFunction(WebViewHandle *view, const QString &body, std::chrono::milliseconds deadline,
                           QObject *context, std::function<void(const AsyncEvaluationResult &)> completion);

namespace AsyncEvaluation {
// How often the slot is read while the body has not settled.
constexpr std::chrono::milliseconds pollInterval{50};
inline QString timedOutText()
{
    return QStringLiteral("The page did not answer in time.");
}
inline QString navigatedText()
{
    return QStringLiteral("The page changed before it answered.");
}
inline QString scriptErrorText()
{
    return QStringLiteral("The page could not run the script.");
}
} // namespace AsyncEvaluation
