#pragma once

#include "foundation/huddlemodels.h"

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

// The decisions of realtime voice that need no web view: the voice page address, the
// scripts the client runs in the voice page, how their answers read, and the start's
// bounded retry.
namespace VoiceRules {

// The production voice page, with the client's three query items.
QUrl productionVoicePage();
// The voice page: the configured address when it parses, else "/voice.html" on base; the
// items source=mac_app, desktop=1 and surface=voice are added unless named already.
QUrl realtimeAgentURL(const std::optional<QString> &configuredValue, const QUrl &base);

constexpr int startDelayMs = 1000;
constexpr int retryDelayMs = 650;
// The page may take 30 s for its start function and 30 s more for its older elements.
constexpr int startEvaluationDeadlineMs = 65000;
constexpr int snapshotEvaluationDeadlineMs = 5000;

// The body of the async function that starts a call; huddle JSON null starts plain voice.
QString startScript(const std::optional<QByteArray> &huddleJSON);
QString stopScript();
QString muteScript(bool muted);
QString snapshotScript();
QString interruptScript();
QString companionStopScript();
// Asks the voice page whether its call still runs: "live", "ended", or "unknown" for a page
// that shows neither the listening mark nor the older call elements.
QString callStateScript();
enum class PageCallState { live, ended, unknown };
// An answer that is not one of the three words (an error, no page) reads as unknown.
PageCallState readCallState(const QVariant &answer);
// Appends the style that fits the voice page into the companion's small panel.
QString companionStyleScript();

// What the page's start answer says.
struct StartAnswer
{
    bool ok = false;
    bool connected = false;
    QString code;
    std::optional<QString> error;
};
// Anything but an object reads as an empty answer; flags that are not bools read false.
StartAnswer readStartAnswer(const QJsonValue &answer);

// Why a start ended (a foundation record, since the model's start operation completes with it).
using StartOutcome = RealtimeVoiceStartOutcome;

inline QString signInRequiredText()
{
    return QStringLiteral("Sign in to Kov AI before starting a realtime call.");
}
inline QString noLiveConnectionText()
{
    return QStringLiteral("Realtime voice did not establish a live connection.");
}
inline QString cancelledText()
{
    return QStringLiteral("The realtime start was cancelled.");
}

// What follows one answer of attempt n (0, 1 or 2).
struct StartDecision
{
    enum Kind { succeed, retry, fail };
    Kind kind = fail;
    QString message; // fail only
};
StartDecision decideAfterAnswer(const StartAnswer &answer, int attempt);
// An evaluation error is retried twice, then passed on.
bool retriesAfterEvaluationError(int attempt);

// The snapshot script's result: a JSON text that decodes, else none.
std::optional<HuddleSnapshot> readSnapshot(const QVariant &result);

// One start in flight. A stop cancels it; a newer start supersedes it.
class StartTicket
{
public:
    enum State { running, stopped, superseded };
    State state = running;
};

// What a start needs of its surroundings, so that tests can drive it with their own clock
// and page.
struct StartEnvironment
{
    // Runs step after delayMs on the main thread, unless the owner is gone.
    std::function<void(int delayMs, std::function<void()> step)> schedule;
    // Evaluates an async function body; the answer is a value, or an error text.
    std::function<void(const QString &body,
                       std::function<void(const std::optional<QJsonValue> &value, const QString &error)> answer)>
        evaluate;
    // Ends the page's call at once (a cancelled start whose page connected after all).
    std::function<void()> stopPage;
};

// One scheduled run of the start script, with its retries; completion runs exactly once
// while the environment lives.
void runStart(const std::shared_ptr<StartEnvironment> &environment, const std::shared_ptr<StartTicket> &ticket,
              int delayMs, int attempt, const std::optional<QByteArray> &huddleJSON,
              std::function<void(const StartOutcome &)> completion);

} // namespace VoiceRules
