// Realtime voice: the allowance each account has, and a fixture voice page with the
// functions and elements the client relies on. The page records what it is asked to do at
// the stand-in's report path, so that tests can tell whether its microphone is live.
#include "standinservice.h"

#include <QJsonDocument>

namespace Standin {

namespace {

// Query items: startDelay (ms before the start answers), unavailable (how many starts find
// the console missing), start=never (the start never answers), start=fail (the page
// refuses), legacy=1 (only the older elements tell the outcome), huddle=0 (no huddle hook),
// unmuteAfter (ms after a mute at which the page unmutes itself), turnsAfter (ms after the
// connection at which turns arrive).
const char fixtureVoiceScript[] = R"JS(
(function () {
  const params = new URLSearchParams(location.search);
  const number = function (name, fallback) {
    const value = parseInt(params.get(name) || '', 10);
    return isNaN(value) ? fallback : value;
  };
  const state = { microphoneLive: false, muted: false, status: 'idle', activeAgentId: '', turns: [],
                  huddle: null, surfaceCalls: 0, startPending: false, snapshotReads: 0 };
  window.kovVoice = state;
  const statusEl = document.getElementById('voiceStatus');
  const detailEl = document.getElementById('voiceTranscript');
  const widget = document.getElementById('voiceWidget');
  const button = document.getElementById('voiceButton');
  function show(status, detail) {
    statusEl.textContent = status;
    detailEl.textContent = detail;
    button.textContent = state.microphoneLive ? 'End call' : 'Talk';
    document.body.classList.toggle('voice-listening', state.microphoneLive);
  }
  function record(event) {
    return fetch('/__standin/report', { method: 'POST', headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ kind: 'voice', payload: { event: event, microphone: state.microphoneLive } }) });
  }
  let turnNumber = 0;
  function addTurn(kind, agentId, speaker, text) {
    turnNumber += 1;
    state.turns.push({ id: 'turn-' + turnNumber, kind: kind, agentId: agentId, speaker: speaker,
      provider: kind === 'user' ? '' : 'openai', model: kind === 'user' ? '' : '5.6 SOL',
      voice: kind === 'user' ? null : 'marin', text: text, available: true, createdAt: new Date().toISOString() });
  }
  function connect() {
    state.microphoneLive = true;
    state.status = 'listening';
    show('realtime', 'listening');
    record('connected');
    setTimeout(function () {
      if (!state.microphoneLive) return;
      addTurn('user', 'user', 'You', 'What should we ship first?');
      addTurn('agent', 'main', 'Main Agent', 'Start with the onboarding flow; the SEO agent will follow up.');
      state.status = 'speaking';
      state.activeAgentId = 'main';
    }, number('turnsAfter', 300));
  }
  window.setWorkspaceSurface = function (surface) {
    state.surfaceCalls += 1;
    document.body.dataset.surface = surface;
    if (state.surfaceCalls > number('unavailable', 0) && params.get('legacy') !== 'only')
      window.startRealtimeSession = startRealtimeSession;
  };
  function startRealtimeSession() {
    record('start');
    if (params.get('start') === 'fail')
      return Promise.resolve({ ok: false, connected: false, code: 'mic_denied', error: 'Microphone access was denied.' });
    if (params.get('start') === 'never')
      return new Promise(function () {});
    state.startPending = true;
    return new Promise(function (resolve) {
      setTimeout(function () {
        state.startPending = false;
        connect();
        resolve(params.get('legacy') === '1' ? undefined : { ok: true, connected: true });
      }, number('startDelay', 50));
    });
  }
  if (params.get('huddle') !== '0') {
    window.torvaneConfigureHuddle = function (config) {
      state.huddle = config;
      record('configure:' + config.mode + ':' + config.participants.map(function (p) { return p.id; }).join(','));
    };
  }
  window.stopRealtimeSession = function (reason) {
    state.microphoneLive = false;
    state.status = 'idle';
    state.activeAgentId = '';
    show('idle', '');
    record('stop:' + reason);
  };
  window.torvaneSetHuddleMicrophoneMuted = function (muted) {
    state.muted = !!muted;
    record('mute:' + state.muted);
    const after = number('unmuteAfter', -1);
    if (muted && after >= 0)
      setTimeout(function () { state.muted = false; }, after);
  };
  window.torvaneInterruptHuddleResponse = function () {
    state.status = 'listening';
    state.activeAgentId = '';
    record('interrupt');
  };
  window.torvaneHuddleSnapshot = function () {
    state.snapshotReads += 1;
    return { enabled: state.huddle !== null, mode: state.huddle ? state.huddle.mode : 'relevant',
             status: state.status, activeAgentId: state.activeAgentId, microphoneMuted: state.muted,
             turns: state.turns, pageCounter: turnNumber };
  };
  // A person in the companion's panel starts and ends the call here.
  button.addEventListener('click', function () {
    if (state.microphoneLive || state.startPending) {
      window.stopRealtimeSession('button');
      return;
    }
    if (!window.startRealtimeSession)
      window.setWorkspaceSurface('voice');
    if (window.startRealtimeSession) {
      show('connecting', '');
      window.startRealtimeSession();
    }
  });
  widget.dataset.mode = 'idle';
  show('idle', '');
})();
)JS";

// Both JSON bodies of voiceRoute go through here, so the status replies share one form without
// spaces or line breaks.
QByteArray compactJson(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

// This is also the fallback in voiceRoute: an account for which no status was set gets this
// object, so a test calls setVoiceStatus only when it wants something else.
QJsonObject Service::voiceStatusReady()
{
    return {{QStringLiteral("realtimeReady"), true},
            {QStringLiteral("realtimeAuthRequired"), false},
            {QStringLiteral("realtimeUpgradeRequired"), false}};
}

// The shape differs from the other two: none of the realtime keys is present, and the refusal is
// told by available being false together with a reason. A reader that looks only for
// realtimeUpgradeRequired finds nothing here.
QJsonObject Service::voiceStatusUpgrade()
{
    return {{QStringLiteral("available"), false}, {QStringLiteral("reason"), QStringLiteral("allowance")}};
}

// All three flags are false, so neither signing in nor upgrading is asked for; realtimeReason is
// what tells this state apart from a reply that is merely not ready.
QJsonObject Service::voiceStatusBusy()
{
    return {{QStringLiteral("realtimeReady"), false},
            {QStringLiteral("realtimeAuthRequired"), false},
            {QStringLiteral("realtimeUpgradeRequired"), false},
            {QStringLiteral("realtimeReason"), QStringLiteral("busy")}};
}

// Picks the event names out of m_fixtureReports, which other fixture pages may share, so the kind
// filter matters. A start followed by the page's button gives "start", "connected", "stop:button".
// Clearing the fixture reports empties this list too.
QStringList Service::voiceEvents() const
{
    QStringList events;
    for (const QJsonObject &report : m_fixtureReports) {
        // A report without a kind yields an undefined value, which is unequal to "voice", and is
        // skipped. A voice report without an event still adds an empty string, so the list keeps
        // one entry per voice report.
        if (report.value(QStringLiteral("kind")) == QLatin1String("voice"))
            events.append(report.value(QStringLiteral("payload")).toObject().value(QStringLiteral("event")).toString());
    }
    return events;
}

// The answer is the microphone flag of the latest voice report, and false when there is none. For
// "start", "connected", "mute:true" the flags are false, true, true: muting leaves the microphone
// live, and a stop report turns the result false.
bool Service::voiceMicrophoneLive() const
{
    bool live = false;
    // The loop runs to the end instead of stopping at a match, because each later voice report
    // replaces what the earlier ones said. The page posts its reports asynchronously, so a test
    // has to wait for the report it expects before it asks.
    for (const QJsonObject &report : m_fixtureReports) {
        if (report.value(QStringLiteral("kind")) == QLatin1String("voice"))
            live = report.value(QStringLiteral("payload")).toObject().value(QStringLiteral("microphone")).toBool();
    }
    return live;
}

// Answers the two GET requests of the voice fixture and returns nullopt for everything else,
// including another method on the same path, which leaves the request to the caller. An empty
// result therefore means "not a voice route", not an error.
std::optional<Service::Reply> Service::voiceRoute(const RecordedRequest &request)
{
    const HeaderList json{{"Content-Type", "application/json"}};
    if (request.method == "GET" && request.path == QLatin1String("/api/voice/status")) {
        const Account *signedIn = sessionAccount(request);
        if (!signedIn) {
            // A request without a session is still answered with status 200; the client learns
            // that it must sign in from realtimeAuthRequired in the body, not from a 401.
            return Reply{200, json,
                         compactJson({{QStringLiteral("realtimeReady"), false},
                                      {QStringLiteral("realtimeAuthRequired"), true},
                                      {QStringLiteral("realtimeUpgradeRequired"), false}})};
        }
        return Reply{200, json, compactJson(m_voiceStatus.value(signedIn->email, voiceStatusReady()))};
    }
    if (request.method == "GET" && request.path == QLatin1String("/voice.html")) {
        // The script stands at the end of the body because it looks up voiceStatus,
        // voiceTranscript, voiceWidget and voiceButton as soon as it runs; placed before them it
        // would get null and stop at its first use. Those four ids must match the names in the
        // script.
        const QByteArray page
            = "<!doctype html><html><head><meta charset=\"utf-8\"><title>Kov AI Voice</title></head><body>"
              "<header>Kov AI</header><main><p class=\"intro\">Realtime voice</p><p class=\"hint\">Speak naturally.</p>"
              "<h1>Voice</h1><div id=\"voiceWidget\" data-mode=\"idle\"><div id=\"voiceStatus\"></div>"
              "<div id=\"voiceTranscript\"></div><button id=\"voiceButton\">Talk</button></div>"
              "<div id=\"meeting\"></div><div id=\"transcript\"></div></main><footer>Fixture</footer><script>"
            + QByteArray(fixtureVoiceScript) + "</script></body></html>";
        return Reply{200, {{"Content-Type", "text/html; charset=utf-8"}, {"Cache-Control", "no-store"}}, page};
    }
    return std::nullopt;
}

} // namespace Standin
