/*
 * Decides how a realtime voice call is addressed, started, watched and ended, without touching a
 * web view. The scripts are JavaScript texts for a caller to run in the voice page, and the read
 * functions turn what the page answers back into plain values that fall to empty, unknown or none
 * when the answer has the wrong type. runStart ties them together: it waits, evaluates the start
 * script, reads the answer, and then completes or schedules itself again with the next attempt
 * number. The shared ticket is its cancel switch, which the owner sets and runStart checks before
 * the script is sent and again when the answer arrives.
 */
#include "voicerules.h"

#include "host/torvaneroute.h"

#include <QJsonObject>
#include <QUrlQuery>

namespace VoiceRules {

// This address already names the three items that realtimeAgentURL adds, so passing it through
// that function leaves the query without duplicates.
QUrl productionVoicePage()
{
    return WorkspaceAddresses::productionPage(QStringLiteral("/voice.html?source=mac_app&desktop=1&surface=voice"));
}

QUrl realtimeAgentURL(const std::optional<QString> &configuredValue, const QUrl &base)
{
    // The leading slash makes the path replace the whole path and query of base: a base ending in
    // "/app/chat?tab=2" gives "/voice.html" on the same host.
    QUrl defaultPage = base.resolved(QUrl(QStringLiteral("/voice.html")));
    // An empty or relative base resolves to an address without a host, which no view could load,
    // so the production page takes its place.
    if (!defaultPage.isValid() || defaultPage.isRelative() || defaultPage.host().isEmpty())
        defaultPage = productionVoicePage();

    QUrl candidate = defaultPage;
    const QString configured = configuredValue.value_or(QString()).trimmed();
    if (!configured.isEmpty()) {
        // Strict parsing rejects malformed text instead of repairing it, and a rejected setting
        // leaves the default page in place. Blank text has been trimmed to nothing and does not
        // get this far.
        const QUrl parsed(configured, QUrl::StrictMode);
        if (parsed.isValid() && !parsed.isEmpty())
            candidate = parsed;
    }
    if (!candidate.isValid())
        return productionVoicePage();

    QUrlQuery query(candidate);
    // An item the address already names keeps its value, even an empty one. For
    // "/voice.html?desktop=0" the result keeps desktop=0 and gains source=mac_app and
    // surface=voice.
    const auto appendUnlessNamed = [&query](const QString &name, const QString &value) {
        if (!query.hasQueryItem(name))
            query.addQueryItem(name, value);
    };
    appendUnlessNamed(QStringLiteral("source"), QStringLiteral("mac_app"));
    appendUnlessNamed(QStringLiteral("desktop"), QStringLiteral("1"));
    appendUnlessNamed(QStringLiteral("surface"), QStringLiteral("voice"));
    candidate.setQuery(query);
    return candidate.isValid() ? candidate : defaultPage;
}

// The text is a function body and not a whole script: it uses await and return at its top level,
// so it must be evaluated inside an async function. Each path returns an object with ok and
// connected, the shape that readStartAnswer expects.
QString startScript(const std::optional<QByteArray> &huddleJSON)
{
    // The leading semicolon ends the "var huddleConfig = ..." statement put in front of it. The
    // start call races a 30 s timer, and an object from either side is the answer. Any other
    // result means the page does not report its state, so the script then polls the status
    // elements every 150 ms for up to 30 s more. Both waits together take about 60 s, which fits
    // within startEvaluationDeadlineMs.
    static const QString body = QStringLiteral(R"JS(;
  if (huddleConfig !== null) {
    if (typeof window.torvaneConfigureHuddle !== "function") {
      return { ok: false, connected: false, code: "huddle_console_unavailable",
               error: "The multi-agent huddle console is not available on this Kov AI server yet." };
    }
    window.torvaneConfigureHuddle(huddleConfig);
  }
  if (typeof window.setWorkspaceSurface === "function") {
    window.setWorkspaceSurface("voice");
  } else {
    const surface = document.querySelector('[data-workspace-surface="voice"]');
    if (surface) surface.click();
  }
  if (typeof window.startRealtimeSession !== "function") {
    return { ok: false, connected: false, code: "console_unavailable", error: "The realtime console is not ready." };
  }
  const timeout = new Promise(function (resolve) {
    setTimeout(function () {
      resolve({ ok: false, connected: false, code: "startup_timeout",
                error: "Realtime voice did not connect within 30 seconds. Check microphone access and try again." });
    }, 30000);
  });
  const winner = await Promise.race([Promise.resolve(window.startRealtimeSession()), timeout]);
  if (winner !== null && typeof winner === "object") {
    return winner;
  }
  const deadline = Date.now() + 30000;
  const read = function (id) {
    const element = document.getElementById(id);
    return element ? String(element.textContent || "").trim() : "";
  };
  while (true) {
    const status = read("voiceStatus").toLowerCase();
    const detail = read("voiceTranscript");
    const widget = document.getElementById("voiceWidget");
    const mode = widget ? String(widget.getAttribute("data-mode") || "") : "";
    const connected = (status === "realtime" && detail.toLowerCase() === "listening")
      || (status === "speaking" && detail.length > 0);
    if (mode === "error") {
      return { ok: false, connected: false, code: "legacy_connection_failed",
               error: detail.length > 0 ? detail : "Realtime voice could not connect." };
    }
    if (connected) {
      return { ok: true, connected: true, compatibilityFallback: true };
    }
    if (Date.now() > deadline) {
      return { ok: false, connected: false, code: "legacy_startup_timeout",
               error: "Realtime voice did not become ready within 30 seconds." };
    }
    await new Promise(function (resolve) { setTimeout(resolve, 150); });
  }
)JS");
    // The JSON is pasted in as a JavaScript expression, so the bytes must be one complete JSON
    // value: empty or cut-off text would break the whole script before any of it runs. Without a
    // huddle the literal null makes the script skip the huddle step.
    return QStringLiteral("  var huddleConfig = ")
        + (huddleJSON ? QString::fromUtf8(*huddleJSON) : QStringLiteral("null")) + body;
}

// The page's own stop function is preferred. The button is the fallback and is clicked only while
// the body carries the listening class, so a page that shows no call is left alone.
QString stopScript()
{
    return QStringLiteral(R"JS((function () {
  if (typeof window.stopRealtimeSession === "function") {
    window.stopRealtimeSession("mac-app");
    return "stopped";
  }
  const button = document.getElementById("voiceButton");
  if (button && document.body && document.body.classList.contains("voice-listening")) {
    button.click();
    return "clicked";
  }
  return "missing";
})();)JS");
}

QString callStateScript()
{
    // The page marks a call with the body's "voice-listening" class (what the stop script
    // reads too) or, on older pages, with the status elements the start reads as connected.
    // A page that has the call elements, shows neither and whose huddle (if it has one) is
    // idle has ended its call; anything less certain keeps the call.
    return QStringLiteral(R"JS((function () {
  const body = document.body;
  if (body && body.classList.contains("voice-listening")) {
    return "live";
  }
  const statusElement = document.getElementById("voiceStatus");
  const detailElement = document.getElementById("voiceTranscript");
  const status = statusElement ? (statusElement.textContent || "").trim().toLowerCase() : "";
  const detail = detailElement ? (detailElement.textContent || "").trim() : "";
  if ((status === "realtime" && detail.toLowerCase() === "listening") || (status === "speaking" && detail !== "")) {
    return "live";
  }
  if (!statusElement && !document.getElementById("voiceButton")) {
    return "unknown";
  }
  if (typeof window.torvaneHuddleSnapshot === "function") {
    try {
      const snapshot = window.torvaneHuddleSnapshot();
      if (!snapshot || snapshot.status !== "idle") {
        return "unknown";
      }
    } catch (error) {
      return "unknown";
    }
  }
  return "ended";
})();)JS");
}

PageCallState readCallState(const QVariant &answer)
{
    // The type is checked before the text because toString() would also convert numbers and other
    // types. The words are matched exactly, so "Live" reads as unknown.
    if (answer.typeId() != QMetaType::QString)
        return PageCallState::unknown;
    const QString text = answer.toString();
    if (text == QLatin1String("live"))
        return PageCallState::live;
    if (text == QLatin1String("ended"))
        return PageCallState::ended;
    return PageCallState::unknown;
}

// The flag is appended as a bare JavaScript literal that becomes the argument of the function, so
// the text ends in "})(true);" or "})(false);".
QString muteScript(bool muted)
{
    return QStringLiteral(R"JS((function (muted) {
  if (typeof window.torvaneSetHuddleMicrophoneMuted !== "function") {
    return "missing";
  }
  window.torvaneSetHuddleMicrophoneMuted(muted);
  return "updated";
})()JS") + (muted ? QStringLiteral("true") : QStringLiteral("false"))
        + QStringLiteral(");");
}

// The snapshot is returned as JSON text and not as an object, because readSnapshot accepts only a
// string. A page without the snapshot function gives null, which reads as no snapshot.
QString snapshotScript()
{
    return QStringLiteral(R"JS((function () {
  if (typeof window.torvaneHuddleSnapshot !== "function") {
    return null;
  }
  return JSON.stringify(window.torvaneHuddleSnapshot());
})();)JS");
}

// The two words tell the caller whether the page had the function to call, not whether a response
// was being spoken.
QString interruptScript()
{
    return QStringLiteral(R"JS((function () {
  if (typeof window.torvaneInterruptHuddleResponse !== "function") {
    return "missing";
  }
  window.torvaneInterruptHuddleResponse();
  return "interrupted";
})();)JS");
}

QString companionStopScript()
{
    // The guard makes this a harmless expression on a page that has not defined the function,
    // where a direct call would throw.
    return QStringLiteral("window.stopRealtimeSession && window.stopRealtimeSession('companion-closed')");
}

QString companionStyleScript()
{
    // The style sheet hides whatever carries kov-companion-hidden directly inside main, and the
    // script then gives that class to one hint. The class name must stay the same in both places.
    // Each run appends another style element. The root element takes the style when the document
    // has no head.
    return QStringLiteral(R"JS((function () {
  const style = document.createElement("style");
  style.textContent = [
    "body { min-width: 0 !important; padding: 12px !important; }",
    "header, footer, .intro, .mode, #team, main > .kov-companion-hidden { display: none !important; }",
    "main { width: 100% !important; max-width: none !important; margin: 0 !important; }",
    "h1 { font-size: 20px !important; }",
    "#meeting { padding: 12px !important; }",
    "#transcript { max-height: 120px !important; overflow: auto !important; }"
  ].join("\n");
  // Only the first hint directly inside main goes; a selector cannot name it alone.
  const hint = document.querySelector("main > .hint");
  if (hint) hint.classList.add("kov-companion-hidden");
  (document.head || document.documentElement).appendChild(style);
})();)JS");
}

StartAnswer readStartAnswer(const QJsonValue &answer)
{
    // toObject() gives an empty object for any other kind of value, so the reads below need no
    // check of their own and leave ok and connected false and the code empty.
    StartAnswer read;
    const QJsonObject object = answer.toObject();
    read.ok = object.value(QStringLiteral("ok")).isBool() && object.value(QStringLiteral("ok")).toBool();
    read.connected
        = object.value(QStringLiteral("connected")).isBool() && object.value(QStringLiteral("connected")).toBool();
    read.code = object.value(QStringLiteral("code")).toString();
    // A missing error stays unset while an empty string is kept, and decideAfterAnswer puts its
    // own text only in place of an unset one.
    if (object.value(QStringLiteral("error")).isString())
        read.error = object.value(QStringLiteral("error")).toString();
    return read;
}

StartDecision decideAfterAnswer(const StartAnswer &answer, int attempt)
{
    // Both flags are needed: an answer with ok true and connected false is a failure, since the
    // script ran but no call is live.
    if (answer.ok && answer.connected)
        return {StartDecision::succeed, {}};
    // These two codes say that the page has not defined its functions, which may change as it
    // finishes loading. The other codes, such as the timeouts, fail at once, because the script
    // has already waited as long as it may. Attempts 0 and 1 can retry and attempt 2 cannot, so
    // the script runs at most three times.
    if (attempt < 2
        && (answer.code == QLatin1String("console_unavailable")
            || answer.code == QLatin1String("huddle_console_unavailable")))
        return {StartDecision::retry, {}};
    return {StartDecision::fail, answer.error.value_or(noLiveConnectionText())};
}

bool retriesAfterEvaluationError(int attempt)
{
    // This is the same bound as in decideAfterAnswer. Both kinds of retry advance one counter, so
    // an evaluation error on attempt 0 and a missing console on attempt 1 still leave just attempt
    // 2.
    return attempt <= 1;
}

std::optional<HuddleSnapshot> readSnapshot(const QVariant &result)
{
    // The script's null for a page without a huddle function ends here, before any decoding.
    if (result.typeId() != QMetaType::QString)
        return std::nullopt;
    return HuddleSnapshot::fromJson(result.toString().toUtf8()).toOptional();
}

// The first call passes attempt 0, and the function calls itself with attempt + 1 and
// retryDelayMs. With a first delay of 1000 ms, and leaving out the time each evaluation takes, the
// second run follows 650 ms after the first answer and the third 650 ms after the second.
void runStart(const std::shared_ptr<StartEnvironment> &environment, const std::shared_ptr<StartTicket> &ticket,
              int delayMs, int attempt, const std::optional<QByteArray> &huddleJSON,
              std::function<void(const StartOutcome &)> completion)
{
    // The pending steps hold the environment weakly, so a waiting timer or evaluation does not
    // keep it alive. Once its owner drops it, the start ends silently and completion is not
    // called.
    const std::weak_ptr<StartEnvironment> weak = environment;
    environment->schedule(delayMs, [weak, ticket, attempt, huddleJSON, completion] {
        const auto environment = weak.lock();
        if (!environment)
            return;
        // A start the user left, or that a newer start replaced, sends nothing more.
        if (ticket->state != StartTicket::running) {
            completion(StartOutcome::failure(StartOutcome::cancelled, cancelledText()));
            return;
        }
        environment->evaluate(
            startScript(huddleJSON),
            [weak, ticket, attempt, huddleJSON, completion](const std::optional<QJsonValue> &value,
                                                            const QString &error) {
                const auto environment = weak.lock();
                if (!environment)
                    return;
                if (ticket->state != StartTicket::running) {
                    // The page connected after the user left: the microphone must not stay live.
                    if (ticket->state == StartTicket::stopped && value) {
                        // Only a stopped start hangs up the page. A superseded one must not,
                        // because the page has a single call and the newer start is using it.
                        const StartAnswer answer = readStartAnswer(*value);
                        if (answer.ok && answer.connected && environment->stopPage)
                            environment->stopPage();
                    }
                    completion(StartOutcome::failure(StartOutcome::cancelled, cancelledText()));
                    return;
                }
                if (!value) {
                    // No value means that the script gave no answer at all, for instance because
                    // the page was navigating. The error text reaches the caller only when the
                    // attempts are used up.
                    if (retriesAfterEvaluationError(attempt))
                        runStart(environment, ticket, retryDelayMs, attempt + 1, huddleJSON, completion);
                    else
                        completion(StartOutcome::failure(StartOutcome::evaluationFailed, error));
                    return;
                }
                const StartDecision decision = decideAfterAnswer(readStartAnswer(*value), attempt);
                switch (decision.kind) {
                case StartDecision::succeed:
                    completion(StartOutcome::success());
                    return;
                case StartDecision::retry:
                    // The same ticket goes along, so a stop during the 650 ms pause is seen before
                    // the script is sent again.
                    runStart(environment, ticket, retryDelayMs, attempt + 1, huddleJSON, completion);
                    return;
                case StartDecision::fail:
                    completion(StartOutcome::failure(StartOutcome::connectionFailed, decision.message));
                    return;
                }
            });
    });
}

} // namespace VoiceRules
