// The built-in chat page: state, threads, sending and following runs, rendering, the
// composer, and the hooks through which the client drives it.
(function () {
  "use strict";

  var Stream = window.TorvaneEventStream;
  var Markdown = window.TorvaneMarkdown;
  var Mentions = window.TorvaneMentions;
  var Actions = window.TorvaneDesktopActions;
  var Pack = window.TorvanePackScope;

  function byId(id) { return document.getElementById(id); }
  var el = {
    workspaceTitle: byId("workspaceTitle"), runtimeMode: byId("runtimeMode"), modelSelect: byId("modelSelect"),
    accountBadge: byId("accountBadge"), refreshButton: byId("refreshButton"), threadScroll: byId("threadScroll"),
    welcomePanel: byId("welcomePanel"), promptCards: byId("promptCards"), messageList: byId("messageList"),
    threadTitle: byId("threadTitle"), welcomeCopy: byId("welcomeCopy"), workspaceSectionTitle: byId("workspaceSectionTitle"),
    workspaceMeta: byId("workspaceMeta"), usageMeta: byId("usageMeta"), eventList: byId("eventList"),
    composer: byId("composer"), mentionMenu: byId("mentionMenu"), connectorStrip: byId("connectorStrip"),
    attachButton: byId("newThreadButton"), promptInput: byId("promptInput"), micButton: byId("micButton"),
    sendButton: byId("sendButton"), attachmentStrip: byId("attachmentStrip"), statusText: byId("statusText")
  };

  // Each handler is looked up once: a page outside the client has none.
  var messageHandlers = (window.webkit && window.webkit.messageHandlers) || {};
  var handlers = {
    speech: messageHandlers.torvaneSpeech || null,
    openAI: messageHandlers.torvaneOpenAI || null,
    action: messageHandlers.torvaneDesktopAction || null,
    conversation: messageHandlers.torvaneConversationState || null
  };

  if (typeof window.torvaneProductAgentPage === "string") {
    Actions.setProductAgentPage(window.torvaneProductAgentPage);
  }

  var SURFACE = "mac_app";
  var LOADING_ACCOUNT = "Loading this account\u2019s workspace...";
  var PROMPT_CARDS = [
    { title: "Status report", detail: "Check the live operator surface",
      prompt: "Give me a concise status report on what Kov AI can do right now." },
    { title: "Ads plan", detail: "Route work to a specialist",
      prompt: "Act as the Ads subagent and draft a simple campaign plan with approval checkpoints." },
    { title: "Desktop release", detail: "Plan the build and checks",
      prompt: "Act as the Architect subagent and design the next release path for this desktop app." }
  ];

  // ---- State -----------------------------------------------------------------------------

  function emptyState(threadId, mode, guest) {
    return {
      activeThreadId: threadId || "default", messages: [], events: [], threads: [],
      account: { user: { guest: guest !== false }, usage: {} }, runtime: { mode: mode || "Live backend" },
      jobs: [], artifacts: []
    };
  }

  var state = emptyState("default");
  var busy = false;
  var attaching = false;
  var epoch = 0;
  var loadRevision = 0;
  var backgroundLoading = false;
  var provider = { mode: "auto", title: "Auto" };
  var openAIStatus = { checked: false, enabled: true, hasAPIKey: false, model: "gpt-5.5" };
  var connected = { apps: [], refreshedAt: 0, refreshing: false, error: "" };
  var attachments = [];
  var dictating = false;
  var pending = { openAI: new Map(), action: new Map() };
  var threadCache = new Map();
  var hostedRequestIds = new Map();
  var rejectedReplies = new Map();
  // Turns answered with the user's own OpenAI key, by account and thread (see "Direct turns").
  var directTurns = new Map();
  var DIRECT_PREFIX = "torvane.direct.conversation.";
  // The agent chat's unsent text, per account: the page is built afresh each time the chat is
  // shown, and a prompt prepared elsewhere (Skills) must still be there on coming back.
  var DRAFT_PREFIX = "torvane.composer.draft.";
  var draftRestored = false;
  var restoredDraft = null;
  var imageCache = new Map();
  var activity = { current: "", list: [], summary: "", turn: 0 };
  var lastSnapshot = "";
  var statusTimer = null;
  // The open agent pack (its payload) and the workflow chosen in it; none outside packs.
  var openPack = null;
  var selectedWorkflowId = null;
  // Pack thread preparations run one after another, so at most one creation is in flight.
  var packPreparation = Promise.resolve(null);
  var packOpening = null;
  var lastHandOver = null;

  function now() { return Date.now(); }
  function iso() { return new Date().toISOString(); }
  function randomHex() { return Math.floor(Math.random() * 0xffffffff).toString(16); }
  function uuid() {
    if (window.crypto && typeof window.crypto.randomUUID === "function") { return window.crypto.randomUUID(); }
    return "xxxxxxxx-xxxx-4xxx-8xxx-xxxxxxxxxxxx".replace(/x/g, function () { return (Math.random() * 16 | 0).toString(16); });
  }
  function errorText(error, fallback) {
    if (error && typeof error.message === "string" && error.message) { return error.message; }
    if (typeof error === "string" && error) { return error; }
    return fallback || "Unknown error";
  }
  function putBounded(map, key, value, limit) {
    map.delete(key);
    map.set(key, value);
    while (map.size > limit) { map.delete(map.keys().next().value); }
  }
  function accountId() {
    var user = state.account && state.account.user;
    return user && user.id ? String(user.id) : null;
  }
  function isGuest() {
    var user = state.account && state.account.user;
    return !user || !user.id || !!user.guest;
  }
  function hasRunningJob(s) {
    return (s.jobs || []).some(function (job) { return job && (job.status === "queued" || job.status === "running"); });
  }
  function runningJob(s) {
    return (s.jobs || []).filter(function (job) { return job && (job.status === "queued" || job.status === "running"); })[0] || null;
  }
  function normalizeState(value) {
    var s = value && typeof value === "object" ? value : {};
    return {
      activeThreadId: typeof s.activeThreadId === "string" && s.activeThreadId ? s.activeThreadId : "default",
      messages: Array.isArray(s.messages) ? s.messages.filter(function (m) { return m && typeof m === "object"; }) : [],
      events: Array.isArray(s.events) ? s.events : [],
      threads: Array.isArray(s.threads) ? s.threads : [],
      account: s.account && typeof s.account === "object" ? s.account : { user: { guest: true }, usage: {} },
      runtime: s.runtime && typeof s.runtime === "object" ? s.runtime : { mode: "Live backend" },
      jobs: Array.isArray(s.jobs) ? s.jobs : [],
      artifacts: Array.isArray(s.artifacts) ? s.artifacts : [],
      activePackSelection: s.activePackSelection || null
    };
  }

  function setStatus(text, clearAfterMs) {
    el.statusText.textContent = text || "";
    el.statusText.classList.remove("alert");
    if (statusTimer) { clearTimeout(statusTimer); statusTimer = null; }
    if (clearAfterMs) {
      statusTimer = setTimeout(function () { el.statusText.textContent = ""; statusTimer = null; }, clearAfterMs);
    }
  }

  function advanceEpoch() {
    epoch += 1;
    activity = { current: "", list: [], summary: "", turn: activity.turn };
    imageCache.clear();
    connected.refreshedAt = 0;
    closeMentionMenu();
    attachments = [];
    renderAttachments();
  }

  function forgetAccountData(account) {
    // The editor's text is the previous account's too; nothing of it may be kept for the next.
    draftRestored = false;
    el.promptInput.textContent = "";
    rejectedReplies.clear();
    directTurns.clear();
    threadCache.clear();
    hostedRequestIds.clear();
    loadRevision += 1;
    if (!account) { return; }
    var encoded = encodeURIComponent(account);
    try {
      var doomed = [];
      for (var i = 0; i < window.localStorage.length; i += 1) {
        var key = window.localStorage.key(i);
        if (key && (key.indexOf("torvane.pack.thread." + encoded + ".") === 0 ||
                    key.indexOf("torvane.pack.conversation." + encoded + ".") === 0 ||
                    key.indexOf(DIRECT_PREFIX + encoded + ".") === 0 ||
                    key === DRAFT_PREFIX + encoded)) {
          doomed.push(key);
        }
      }
      doomed.forEach(function (key) { window.localStorage.removeItem(key); });
    } catch (error) {}
  }

  function cacheThreadState(s, fresh) {
    var id = s.activeThreadId || "default";
    var previous = threadCache.get(id);
    var expires = fresh ? now() + 30000 : (previous ? previous.expires : 0);
    putBounded(threadCache, id, { state: s, expires: expires }, 12);
  }

  function signedOutState(threadId) {
    var s = emptyState(threadId, "Sign in required");
    return s;
  }

  // ---- Requests --------------------------------------------------------------------------

  function api(path, options) {
    var opts = options || {};
    var method = opts.method || "GET";
    var headers = {};
    if (method === "POST") { headers["Content-Type"] = "application/json"; }
    Object.keys(opts.headers || {}).forEach(function (name) { headers[name] = opts.headers[name]; });
    var controller = opts.signal ? null : new AbortController();
    var timer = controller ? setTimeout(function () { controller.abort(); }, 25000) : null;
    var init = { method: method, credentials: "include", headers: headers, signal: opts.signal || controller.signal };
    if (opts.cache) { init.cache = opts.cache; }
    if (method === "POST") { init.body = opts.body !== undefined ? opts.body : "{}"; }
    return fetch(path, init).then(function (response) {
      if (timer) { clearTimeout(timer); }
      if (response.status === 401) {
        window.torvaneDesktopResetForSignedOutSession();
        setConnectedApps([]);
      }
      return response;
    }, function (error) {
      if (timer) { clearTimeout(timer); }
      throw error;
    });
  }

  function apiJSON(path, options) {
    return api(path, options).then(function (response) {
      return response.text().then(function (text) {
        var body = null;
        try { body = JSON.parse(text); } catch (error) { body = null; }
        var parsed = body !== null && typeof body === "object";
        return { status: response.status, parsed: parsed, ok: !!(parsed && body.ok), body: parsed ? body : {} };
      });
    });
  }

  // Requests through the client that wait for its answer hook (matched by id).
  function bridgeRequest(kind, body, timeoutMs) {
    var isOpenAI = kind === "openAI";
    var handler = isOpenAI ? handlers.openAI : handlers.action;
    if (!handler) {
      return Promise.resolve({ ok: false, error: isOpenAI ? "Direct OpenAI is unavailable in this build."
                                                          : "Desktop actions are unavailable in this build." });
    }
    var id = (isOpenAI ? "openai-" : "desktop-") + now() + "-" + randomHex();
    var waiting = isOpenAI ? pending.openAI : pending.action;
    return new Promise(function (resolve) {
      var timer = setTimeout(function () {
        waiting.delete(id);
        if (isOpenAI && body.action === "message") {
          // The client may still be waiting on OpenAI: tell it to stop under the same id.
          try { handler.postMessage({ id: id, action: "cancel" }); } catch (error) {}
        }
        resolve({ id: id, ok: false, error: isOpenAI ? "Direct OpenAI fallback timed out." : "Desktop action timed out." });
      }, timeoutMs);
      waiting.set(id, { resolve: resolve, timer: timer });
      var message = {};
      Object.keys(body).forEach(function (key) { message[key] = body[key]; });
      message.id = id;
      try {
        handler.postMessage(message);
      } catch (error) {
        clearTimeout(timer);
        waiting.delete(id);
        resolve({ id: id, ok: false, error: errorText(error) });
      }
    });
  }

  function resolvePending(waiting, reply) {
    if (!reply || typeof reply !== "object") { return; }
    var entry = waiting.get(reply.id);
    if (!entry) { return; }
    clearTimeout(entry.timer);
    waiting.delete(reply.id);
    entry.resolve(reply);
  }

  function checkOpenAIStatus() {
    return bridgeRequest("openAI", { action: "status" }, 2500).then(function (reply) {
      applyOpenAIStatus(reply);
      return openAIStatus;
    });
  }

  function applyOpenAIStatus(reply) {
    if (reply && reply.ok && reply.kind === "status") {
      openAIStatus = {
        checked: true, enabled: !!reply.enabled, hasAPIKey: !!reply.hasAPIKey,
        model: typeof reply.model === "string" ? reply.model : openAIStatus.model
      };
    }
  }

  // ---- Loading state and threads ---------------------------------------------------------

  function statePath(threadId) {
    return "/api/agent/state?" + (threadId !== "default" ? "threadId=" + encodeURIComponent(threadId) + "&" : "") +
      "surface=" + SURFACE;
  }

  // Resolves true when the loaded state was adopted.
  function loadState(threadId, background) {
    var id = threadId || state.activeThreadId || "default";
    var revision = ++loadRevision;
    var startEpoch = epoch;
    var before = state;
    return apiJSON(statePath(id)).then(function (reply) {
      if (epoch !== startEpoch || revision !== loadRevision) { return false; }
      if (!reply.ok) {
        if (reply.status === 401) {
          forgetAccountData(accountId());
          advanceEpoch();
          state = signedOutState(id);
          render();
          setStatus(reply.body.error || "Sign in to use this Agent Pack.");
          return false;
        }
        throw new Error(reply.body.error || ("HTTP " + reply.status));
      }
      var next = normalizeState(reply.body.state || reply.body);
      var previousAccount = accountId();
      var nextUser = next.account && next.account.user;
      var nextAccount = nextUser && nextUser.id ? String(nextUser.id) : null;
      if (previousAccount && nextAccount && previousAccount !== nextAccount) {
        forgetAccountData(previousAccount);
        advanceEpoch();
      }
      if (background && (busy || state !== before)) { return false; }
      state = next;
      cacheThreadState(state, true);
      mergeCachedPackConversation();
      mergeDirectTurns();
      restoreRejectedReply();
      render({ scroll: !background });
      restoreDraft();
      if (now() - connected.refreshedAt > 300000) { refreshConnectedApps(false); }
      var job = runningJob(state);
      if (job && !busy) { resumeRun(job); }
      if (el.statusText.textContent === LOADING_ACCOUNT) { setStatus(""); }
      return true;
    }).catch(function (error) {
      if (epoch !== startEpoch || revision !== loadRevision) { return false; }
      setStatus("Could not load live state: " + errorText(error));
      state.runtime = { mode: "Backend unavailable" };
      renderHeader();
      return false;
    });
  }

  function resumeRun(job) {
    busy = true;
    startTurn("Reconnecting to your run\u2026");
    updateControls();
    var startEpoch = epoch;
    followHostedJob({ job: job }, state.activeThreadId, startEpoch).catch(function (error) {
      if (epoch === startEpoch) {
        finishAssistantTurn("I couldn\u2019t complete that request. " + errorText(error), "request-error");
      }
    }).then(function () {
      busy = false;
      removePendingPlaceholders(state.activeThreadId);
      updateControls();
      render();
    });
  }

  function restoreRejectedReply() {
    var key = (accountId() || "") + ":" + state.activeThreadId;
    var remembered = rejectedReplies.get(key);
    if (remembered && !state.messages.some(function (m) { return m.id === remembered.id; })) {
      state.messages = state.messages.concat([remembered]);
    }
  }

  var THREAD_ID = /^[A-Za-z0-9_-]{1,96}$/;

  function openThread(threadId) {
    var id = threadId === undefined || threadId === null ? "default" : String(threadId);
    if (!THREAD_ID.test(id) || busy) { return; }
    advanceEpoch();
    leavePackWorkspace();
    cacheThreadState(state, false);
    var cached = threadCache.get(id);
    var threads = state.threads;
    if (cached) {
      state = normalizeState(cached.state);
      state.threads = threads;
    } else {
      var shown = normalizeState(state);
      shown.activeThreadId = id;
      shown.messages = [];
      shown.jobs = [];
      shown.activePackSelection = null;
      state = shown;
    }
    render({ scroll: true });
    if (cached && cached.expires > now() && !hasRunningJob(cached.state)) {
      loadRevision += 1;
    } else {
      loadState(id, false);
    }
    scrollToBottom();
    el.promptInput.focus();
  }

  function newThread() {
    if (busy || attaching) { return Promise.resolve(); }
    busy = true;
    updateControls();
    if (openPack) {
      return preparePackThread(true).then(function () {
        busy = false;
        updateControls();
        el.promptInput.focus();
      });
    }
    advanceEpoch();
    var startEpoch = epoch;
    return apiJSON("/api/agent/new?surface=" + SURFACE, { method: "POST", body: "{}" }).then(function (reply) {
      if (epoch !== startEpoch) { return; }
      if (!reply.ok) { throw new Error(reply.body.error || ("HTTP " + reply.status)); }
      var next = normalizeState(reply.body.state || reply.body);
      next.activeThreadId = reply.body.activeThreadId || (reply.body.state && reply.body.state.activeThreadId) || "default";
      state = next;
      clearEditor();
      el.threadScroll.scrollTop = 0;
      render();
      el.promptInput.focus();
    }).catch(function (error) {
      setStatus("Could not start a new chat: " + errorText(error));
    }).then(function () {
      busy = false;
      updateControls();
    });
  }

  // ---- Connected apps --------------------------------------------------------------------

  function setConnectedApps(apps) {
    connected.apps = apps;
    renderConnectorStrip();
  }

  function refreshConnectedApps(force) {
    // A pack that keeps connected apps out never asks for them.
    if (openPack && Pack.connectedAppsDisabled(openPack)) {
      setConnectedApps([]);
      return Promise.resolve();
    }
    if (connected.refreshing) { return Promise.resolve(); }
    if (!force && now() - connected.refreshedAt < 120000) { return Promise.resolve(); }
    connected.refreshing = true;
    var startEpoch = epoch;
    return apiJSON("/api/connectors", { cache: "no-store" }).then(function (reply) {
      if (epoch !== startEpoch) { return; }
      if (!reply.ok) { throw new Error(reply.body.error || "HTTP " + reply.status); }
      connected.error = "";
      connected.refreshedAt = now();
      var list = Array.isArray(reply.body.connectors) ? reply.body.connectors : [];
      setConnectedApps(list.filter(function (c) { return c && c.status === "connected"; }).map(function (c) {
        return { slug: String(c.slug || ""), name: String(c.name || c.slug || "") };
      }));
    }).catch(function () {
      if (epoch !== startEpoch) { return; }
      connected.error = "Connected apps could not be refreshed. The displayed list may be out of date. Open Connectors to retry.";
    }).then(function () {
      connected.refreshing = false;
      if (epoch !== startEpoch && !isGuest()) { refreshConnectedApps(true); }
    });
  }

  function logoImage(slug, query) {
    var path = Mentions.logoPath(slug, window.torvaneConnectorLogoSlugs || []);
    if (!path) { return null; }
    var img = document.createElement("img");
    img.alt = "";
    img.src = path + (query || "");
    return img;
  }

  function renderConnectorStrip() {
    var strip = el.connectorStrip;
    strip.textContent = "";
    connected.apps.forEach(function (app) {
      var chip = document.createElement("span");
      chip.className = "chip";
      var img = logoImage(app.slug);
      if (img) { chip.appendChild(img); }
      chip.appendChild(document.createTextNode(app.name));
      strip.appendChild(chip);
    });
    strip.hidden = connected.apps.length === 0;
  }

  // ---- Rendering -------------------------------------------------------------------------

  var entries = new Map();
  var renderedEpoch = -1;
  var reducedMotion = window.matchMedia ? window.matchMedia("(prefers-reduced-motion: reduce)") : { matches: false };

  function visibleMessages() {
    return state.messages.filter(function (m) {
      var id = String(m.id || "");
      return id !== "local-ai-welcome" && id.indexOf("local-openai-setup") !== 0;
    });
  }

  function displayedContent(message) {
    var content = typeof message.content === "string" ? message.content : "";
    if (message.role === "user" && content.indexOf("[[TORVANE_WORKSPACE_CONTEXT]]") === 0) {
      var marker = "[[END_TORVANE_WORKSPACE_CONTEXT]]";
      var at = content.indexOf(marker);
      if (at !== -1) {
        return content.slice(at + marker.length).replace(/^\s*user request:/i, "").trim();
      }
    }
    return content;
  }

  function nearBottom() {
    var s = el.threadScroll;
    return s.scrollHeight - s.scrollTop - s.clientHeight <= 120;
  }
  function scrollToBottom() { el.threadScroll.scrollTop = el.threadScroll.scrollHeight; }

  function createEntry(message) {
    var article = document.createElement("article");
    var isUser = message.role === "user";
    article.className = "message " + (isUser ? "user" : "assistant");
    article.dataset.messageId = message.id;
    var avatar = document.createElement("div");
    avatar.className = "avatar";
    avatar.setAttribute("aria-label", isUser ? "User message" : "Kov AI response");
    avatar.textContent = isUser ? "You".charAt(0) : "K";
    var column = document.createElement("div");
    column.className = "bubble-column";
    var bubble = document.createElement("div");
    bubble.className = "bubble";
    column.appendChild(bubble);
    article.appendChild(avatar);
    article.appendChild(column);
    var entry = {
      id: message.id, article: article, column: column, bubble: bubble, target: "", shown: "", pending: false,
      timer: null, credit: 0, lastTick: 0, turn: activity.turn, live: busy && !isUser, activityPanel: null, loader: null,
      epoch: epoch, painted: null
    };
    entries.set(message.id, entry);
    return entry;
  }

  function stopReveal(entry) {
    if (entry.timer) { clearInterval(entry.timer); entry.timer = null; }
  }

  // Repaints only when the shown text changed. Only reveal ticks measure the scroll position:
  // reading layout after every bubble of a full render would force a layout per message.
  function paint(entry, fromReveal) {
    entry.article.setAttribute("aria-busy", entry.shown !== entry.target ? "true" : "false");
    if (entry.painted === entry.shown) { return; }
    var keep = fromReveal && nearBottom();
    Markdown.renderMarkdownInto(entry.bubble, entry.shown, { generatedImage: generatedImageCard });
    entry.painted = entry.shown;
    if (keep) { scrollToBottom(); }
  }

  // The next word: optional white space, non-space characters, trailing white space, at
  // most 32 UTF-16 units, never ending inside a surrogate pair.
  function nextWord(text, from) {
    var match = /^\s*\S*\s*/.exec(text.slice(from));
    var length = match && match[0].length ? match[0].length : text.length - from;
    length = Math.min(length, 32);
    var last = text.charCodeAt(from + length - 1);
    if (length > 1 && last >= 0xd800 && last <= 0xdbff) { length -= 1; }
    return length;
  }

  function startReveal(entry) {
    if (entry.timer) { return; }
    if (reducedMotion.matches) {
      entry.shown = entry.target;
      paint(entry);
      return;
    }
    entry.lastTick = performance.now();
    entry.credit = 0;
    entry.timer = setInterval(function () {
      if (entry.epoch !== epoch || !document.body.contains(entry.article)) {
        stopReveal(entry);
        return;
      }
      var t = performance.now();
      entry.credit += Math.min(t - entry.lastTick, 100) / 45;
      entry.lastTick = t;
      var n = Math.min(Math.floor(entry.credit), 3);
      if (n >= 1) {
        var at = entry.shown.length;
        for (var i = 0; i < n && at < entry.target.length; i += 1) { at += nextWord(entry.target, at); }
        entry.shown = entry.target.slice(0, at);
        entry.credit -= n;
        paint(entry, true);
      }
      if (entry.shown.length >= entry.target.length) {
        stopReveal(entry);
        entry.shown = entry.target;
        paint(entry, true);
      }
    }, 32);
  }

  function makeLoader() {
    var loader = document.createElement("div");
    loader.className = "dovi-response-loader";
    loader.setAttribute("role", "status");
    loader.setAttribute("aria-live", "polite");
    loader.setAttribute("aria-atomic", "true");
    var ns = "http://www.w3.org/2000/svg";
    var filterId = "dovi-metaballs-" + uuid();
    var svg = document.createElementNS(ns, "svg");
    svg.setAttribute("viewBox", "0 0 100 100");
    svg.setAttribute("aria-hidden", "true");
    var defs = document.createElementNS(ns, "defs");
    var filter = document.createElementNS(ns, "filter");
    filter.setAttribute("id", filterId);
    var blur = document.createElementNS(ns, "feGaussianBlur");
    blur.setAttribute("in", "SourceGraphic");
    blur.setAttribute("stdDeviation", "5");
    var matrix = document.createElementNS(ns, "feColorMatrix");
    matrix.setAttribute("mode", "matrix");
    matrix.setAttribute("values", "1 0 0 0 0  0 1 0 0 0  0 0 1 0 0  0 0 0 20 -8");
    filter.appendChild(blur);
    filter.appendChild(matrix);
    defs.appendChild(filter);
    svg.appendChild(defs);
    var group = document.createElementNS(ns, "g");
    group.setAttribute("filter", "url(#" + filterId + ")");
    [30, 70].forEach(function (cx, index) {
      var circle = document.createElementNS(ns, "circle");
      circle.setAttribute("cx", String(cx));
      circle.setAttribute("cy", "50");
      circle.setAttribute("r", "15");
      circle.setAttribute("fill", "currentColor");
      if (!reducedMotion.matches) {
        var animate = document.createElementNS(ns, "animate");
        animate.setAttribute("attributeName", "cx");
        var towards = index === 0 ? cx + 20 : cx - 20;
        animate.setAttribute("values", cx + ";" + towards + ";" + cx);
        animate.setAttribute("dur", "2.8s");
        animate.setAttribute("repeatCount", "indefinite");
        animate.setAttribute("calcMode", "spline");
        animate.setAttribute("keySplines", "0.45 0 0.55 1; 0.45 0 0.55 1");
        circle.appendChild(animate);
      }
      group.appendChild(circle);
    });
    svg.appendChild(group);
    var label = document.createElement("span");
    label.className = "dovi-response-loader__label";
    loader.appendChild(svg);
    loader.appendChild(label);
    return loader;
  }

  function renderActivityPanel(entry, isCurrent) {
    var show = entry.live && entry.turn === activity.turn && (activity.list.length > 0 || activity.summary);
    if (!show || !isCurrent) {
      if (entry.activityPanel && !(entry.live && entry.turn === activity.turn)) {
        entry.activityPanel.remove();
        entry.activityPanel = null;
      }
      if (!show) { return; }
    }
    if (!entry.activityPanel) {
      entry.activityPanel = document.createElement("details");
      entry.activityPanel.className = "response-activity";
      entry.activityPanel.open = true;
      entry.column.insertBefore(entry.activityPanel, entry.bubble);
    }
    var panel = entry.activityPanel;
    panel.textContent = "";
    var summary = document.createElement("summary");
    summary.textContent = busy ? "Working" : "Activity";
    panel.appendChild(summary);
    var list = document.createElement("ol");
    activity.list.forEach(function (text) {
      var item = document.createElement("li");
      item.textContent = text;
      list.appendChild(item);
    });
    panel.appendChild(list);
    var summaryText = document.createElement("div");
    summaryText.className = "activity-summary";
    Markdown.renderMarkdownInto(summaryText, activity.summary || "", {});
    summaryText.hidden = !activity.summary;
    panel.appendChild(summaryText);
  }

  function updateEntry(entry, message, isCurrent) {
    var isPending = !!message.pending;
    entry.article.classList.toggle("pending", isPending);
    renderActivityPanel(entry, isCurrent);
    if (isPending) {
      if (!entry.loader) {
        entry.bubble.textContent = "";
        entry.painted = null;
        entry.loader = makeLoader();
        entry.bubble.appendChild(entry.loader);
      }
      entry.loader.querySelector(".dovi-response-loader__label").textContent =
        entry.activityPanel ? "" : (activity.current || "Working on your request\u2026");
      entry.article.setAttribute("aria-busy", "true");
      entry.pending = true;
      return;
    }
    if (entry.loader) { entry.loader = null; entry.bubble.textContent = ""; entry.painted = null; }
    entry.pending = false;
    var target = displayedContent(message);
    if (target.indexOf(entry.shown) !== 0) { entry.shown = ""; }
    entry.target = target;
    if (message.role === "user" || !entry.live || reducedMotion.matches) {
      if (!entry.timer) {
        entry.shown = target;
        paint(entry);
      }
      return;
    }
    if (entry.shown !== target) { startReveal(entry); } else { paint(entry); }
  }

  function renderMessages() {
    var list = el.messageList;
    var messages = visibleMessages();
    el.welcomePanel.hidden = messages.length > 0;
    if (renderedEpoch !== epoch) {
      entries.forEach(stopReveal);
      entries.clear();
      list.textContent = "";
      renderedEpoch = epoch;
    }
    var present = new Set(messages.map(function (m) { return m.id; }));
    var previous = null;
    var lastLive = null;
    messages.forEach(function (message) {
      var entry = entries.get(message.id);
      if (!entry && message.role !== "user" && !message.pending) {
        // A final answer that continues its run's progress text keeps revealing from there.
        var target = displayedContent(message);
        entries.forEach(function (candidate, id) {
          if (entry || String(id).indexOf("progress-") !== 0 || present.has(id)) { return; }
          if (candidate.shown && target.indexOf(candidate.shown) === 0) {
            entries.delete(id);
            candidate.id = message.id;
            candidate.article.dataset.messageId = message.id;
            entries.set(message.id, candidate);
            entry = candidate;
          }
        });
      }
      if (!entry) { entry = createEntry(message); }
      var expected = previous ? previous.nextSibling : list.firstChild;
      if (expected !== entry.article) { list.insertBefore(entry.article, expected); }
      previous = entry.article;
      if (entry.live && entry.turn === activity.turn) { lastLive = entry; }
    });
    messages.forEach(function (message) {
      var entry = entries.get(message.id);
      updateEntry(entry, message, entry === lastLive);
    });
    entries.forEach(function (entry, id) {
      if (!present.has(id)) {
        stopReveal(entry);
        entry.article.remove();
        entries.delete(id);
      }
    });
  }

  function renderHeader() {
    var threads = state.threads || [];
    var active = threads.filter(function (t) { return t && t.id === state.activeThreadId; })[0];
    var title = active && typeof active.title === "string" ? withDirectTurns({ id: String(active.id), title: active.title }).title : "";
    el.workspaceTitle.textContent = title && title !== "New chat" ? title : "Kov AI operator";
    var mode = state.runtime && typeof state.runtime.mode === "string" && state.runtime.mode ? state.runtime.mode : "Live backend";
    el.runtimeMode.textContent = mode + " \u00b7 " + provider.title;
    if (openPack) {
      var texts = Pack.texts(openPack, mode, provider.title);
      el.workspaceTitle.textContent = texts.workspaceTitle;
      el.runtimeMode.textContent = texts.runtimeText;
      el.threadTitle.textContent = texts.welcomeTitle;
      el.welcomeCopy.textContent = texts.welcomeText;
      el.workspaceSectionTitle.textContent = texts.sectionTitle;
    } else {
      el.threadTitle.textContent = "What should Kov AI handle?";
      el.welcomeCopy.textContent = "Type a task or tap the mic to dictate a prompt.";
      el.workspaceSectionTitle.textContent = "Operator workspace";
    }
    var user = state.account && state.account.user;
    el.accountBadge.textContent = !user || user.guest || !user.id ? "Guest \u00b7 Free" :
      (user.email || user.name || "Signed in");
    var usage = state.account && state.account.usage;
    el.usageMeta.textContent = usage && usage.turnsLimit ? (usage.turnsUsed || 0) + "/" + usage.turnsLimit + " turns" : "";
  }

  function renderEvents() {
    var list = el.eventList;
    list.textContent = "";
    var events = (state.events || []).slice(0, 6);
    if (!events.length) {
      events = [{ title: "Live backend ready", detail: "Events will appear here when Kov AI uses tools." }];
    }
    events.forEach(function (event) {
      var item = document.createElement("li");
      var strong = document.createElement("strong");
      strong.textContent = event.title || event.type || "Activity";
      item.appendChild(strong);
      item.appendChild(document.createTextNode(" " + (event.detail || event.status || "")));
      list.appendChild(item);
    });
    el.workspaceMeta.textContent = visibleMessages().length + " messages \u00b7 " + (state.artifacts || []).length +
      " artifacts \u00b7 " + (state.events || []).length + " events";
  }

  function recordEvent(title, detail, status) {
    state.events = [{ id: "event-" + now(), title: title, detail: detail, status: status || "done", type: "desktop" }]
      .concat(state.events || []).slice(0, 16);
  }

  function publishThreadSnapshot() {
    var snapshot = {
      activeThreadId: String(state.activeThreadId || "default"),
      accountID: accountId(),
      threads: (state.threads || []).filter(function (t) { return t && typeof t === "object"; }).map(function (t) {
        return withDirectTurns({
          id: String(t.id), title: typeof t.title === "string" ? t.title : "New chat",
          preview: typeof t.preview === "string" ? t.preview : "",
          updatedAt: typeof t.updatedAt === "string" ? t.updatedAt : "",
          messageCount: typeof t.messageCount === "number" ? t.messageCount : 0
        });
      })
    };
    var text = JSON.stringify(snapshot);
    if (text === lastSnapshot) { return; }
    var handler = handlers.conversation || handlers.action;
    if (!handler) { return; }
    lastSnapshot = text;
    var body = { id: "thread-sync-" + now(), action: "syncConversationThreads" };
    Object.keys(snapshot).forEach(function (key) { body[key] = snapshot[key]; });
    try { handler.postMessage(body); } catch (error) {}
  }

  function render(options) {
    var keep = (options && options.scroll) || nearBottom();
    renderHeader();
    renderMessages();
    renderEvents();
    publishThreadSnapshot();
    updateControls();
    if (keep) { scrollToBottom(); }
  }

  // ---- Generated images ------------------------------------------------------------------

  function loadGeneratedImage(fileId) {
    if (imageCache.has(fileId)) { return imageCache.get(fileId); }
    var load = apiJSON("/api/files/read?fileId=" + encodeURIComponent(fileId)).then(function (reply) {
      if (!reply.ok) { throw new Error(reply.body.error || "Image unavailable."); }
      var data = reply.body.data;
      if (reply.body.type !== "image/jpeg" || typeof data !== "string" || data.length > 683000 ||
          !/^[A-Za-z0-9+\/]*={0,2}$/.test(data)) {
        throw new Error("This image cannot be displayed.");
      }
      return data;
    });
    putBounded(imageCache, fileId, load, 8);
    load.catch(function () { if (imageCache.get(fileId) === load) { imageCache.delete(fileId); } });
    return load;
  }

  function generatedImageCard(fileId) {
    var card = document.createElement("div");
    card.className = "generated-image-card";
    function start() {
      card.textContent = "";
      var status = document.createElement("p");
      status.setAttribute("role", "status");
      status.textContent = "Loading your image\u2026";
      card.appendChild(status);
      var keep = nearBottom();
      loadGeneratedImage(fileId).then(function (data) {
        card.textContent = "";
        var img = document.createElement("img");
        img.alt = "Image generated by Kov AI";
        img.src = "data:image/jpeg;base64," + data;
        var save = document.createElement("button");
        save.type = "button";
        save.textContent = "Save image";
        save.addEventListener("click", function () {
          bridgeRequest("action", { action: "saveGeneratedImage", data: data }, 300000).then(function (reply) {
            setStatus(reply.ok ? (reply.text || "Image saved.") : (reply.error || "Could not save the image."), 1500);
          });
        });
        card.appendChild(img);
        card.appendChild(save);
        if (keep) { scrollToBottom(); }
      }, function (error) {
        card.textContent = "";
        var message = document.createElement("p");
        message.textContent = errorText(error, "Image unavailable.");
        var retry = document.createElement("button");
        retry.type = "button";
        retry.textContent = "Retry loading";
        retry.addEventListener("click", start);
        card.appendChild(message);
        card.appendChild(retry);
      });
    }
    start();
    return card;
  }

  // ---- Turns -----------------------------------------------------------------------------

  function startTurn(text) {
    activity = { current: text, list: [text], summary: "", turn: activity.turn + 1 };
  }

  function setActivity(text) {
    if (text && text !== activity.current) {
      activity.current = text;
      activity.list.push(text);
    }
  }

  function removePendingPlaceholders(threadId) {
    state.messages = state.messages.filter(function (m) {
      return !(m.pending && (!m.threadId || m.threadId === threadId) && String(m.id).indexOf("local-assistant-") === 0);
    });
  }

  function finishAssistantTurn(text, prefix) {
    var id = (prefix || "local-assistant") + "-" + now();
    state.messages = state.messages.filter(function (m) { return !m.pending; });
    var message = { id: id, role: "assistant", content: text, createdAt: iso(), threadId: state.activeThreadId };
    state.messages.push(message);
    if ((prefix || "").indexOf("error") !== -1) {
      putBounded(rejectedReplies, (accountId() || "") + ":" + state.activeThreadId, message, 100);
    }
    savePackConversation();
    render({ scroll: true });
  }

  function requestKey(threadId, message, fileIds, workspaceContext) {
    return JSON.stringify([threadId, message, fileIds, provider.mode, workspaceContext]);
  }

  function historyForDirect() {
    return visibleMessages().filter(function (m) { return !m.pending; }).slice(-10).map(function (m) {
      return { role: m.role, content: displayedContent(m) };
    });
  }

  function answerWithLocalOpenAI(message) {
    var startEpoch = epoch;
    setStatus("Answering with local OpenAI...");
    setActivity("Answering with local OpenAI\u2026");
    render();
    return bridgeRequest("openAI", {
      action: "message", message: message, threadId: state.activeThreadId, modelMode: el.modelSelect.value,
      workspaceContext: packWorkspaceContext(), history: historyForDirect()
    }, 95000).then(function (reply) {
      // The page moved on (another thread, another account): the answer belongs to none of it.
      if (epoch !== startEpoch) { return true; }
      if (!reply.ok || typeof reply.text !== "string" || !reply.text) {
        var error = reply.error || "";
        if (/API key|not connected/.test(error)) {
          state.messages = state.messages.filter(function (m) {
            return !(m.pending && String(m.id).indexOf("local-assistant-") === 0) && String(m.id).indexOf("local-openai-setup") !== 0;
          });
          setStatus("");
          return false;
        }
        finishAssistantTurn("Local OpenAI could not answer: " + (error || "Unknown error"), "local-openai-error");
        setStatus("");
        return true;
      }
      state.runtime = { mode: "Local OpenAI" + (reply.model ? " \u00b7 " + reply.model : "") };
      finishAssistantTurn(reply.text, "local-openai");
      saveDirectTurn(state.messages[state.messages.length - 1]);
      setActivity("Response ready");
      el.accountBadge.textContent = "Local";
      setStatus("Answered with local OpenAI.", 1500);
      return true;
    });
  }

  function runDesktopAction(request) {
    var label = request.label || request.action;
    var startEpoch = epoch;
    setStatus("Running desktop action: " + label + "...");
    var body = {};
    Object.keys(request).forEach(function (key) { body[key] = request[key]; });
    return bridgeRequest("action", body, 12000).then(function (reply) {
      if (epoch !== startEpoch) { return; }
      var answer = reply.ok ? (reply.text || "Done: " + (request.label || "desktop action") + ".")
        : "I tried to run that desktop action, but this computer blocked it: " + (reply.error || "Unknown error.");
      recordEvent(reply.ok ? "Desktop action completed" : "Desktop action blocked", answer);
      finishAssistantTurn(answer, reply.ok ? "desktop-action" : "desktop-action-error");
      setStatus(reply.ok ? "Desktop action completed." : "Desktop action needs attention.", 1500);
    });
  }

  function directAvailable() {
    return checkOpenAIStatus().then(function (status) { return status.enabled && status.hasAPIKey; });
  }

  function answerWithHostedWorkspace(message, options) {
    var opts = options || {};
    var fileIds = opts.fileIds || [];
    var allowDirect = opts.allowDirect !== false;
    var startEpoch = epoch;
    var threadId = state.activeThreadId;
    var context = packWorkspaceContext();
    var access = openPack ? Pack.accessContext(openPack) : null;
    var restricted = openPack ? Pack.hasAccessPolicy(openPack) : false;
    var key = requestKey(threadId, message, fileIds, context);
    var requestId = hostedRequestIds.get(key);
    if (!requestId) {
      requestId = uuid();
      putBounded(hostedRequestIds, key, requestId, 20);
    }
    var accepted = false;
    var ambiguous = true;
    var request = {
      requestId: requestId, message: message, threadId: threadId, surface: SURFACE, permissionMode: "approval-first",
      modelMode: provider.mode, workspaceContext: context, fileIds: fileIds
    };
    if (access) { request.packAccessContext = access; }
    var body = JSON.stringify(request);
    var reply = null;
    return apiJSON("/api/agent/message", { method: "POST", body: body }).then(function (result) {
      reply = result;
      if (epoch !== startEpoch) { return "abandoned"; }
      ambiguous = !(result.parsed && result.status < 500);
      if (result.status === 402 && result.body.upgradeRequired) {
        if (!editorText().trim()) { setEditorText(message); }
        setStatus(result.body.error || "");
        bridgeRequest("openAI", { action: "openSettings", section: "usage" }, 2500);
        return "stopped";
      }
      if (!result.ok) { throw new Error(result.body.error || "Prompt failed"); }
      if (!result.body.job) {
        return "done";
      }
      accepted = true;
      if (result.body.state) { state = mergeState(normalizeState(result.body.state), threadId, true); }
      performance.mark("dovi.chat.accepted");
      return followHostedJob({ job: result.body.job }, threadId, startEpoch).then(function (latest) {
        performance.mark("dovi.chat.completion");
        if (!latest || epoch !== startEpoch) { return "abandoned"; }
        reply.body.state = latest.state || reply.body.state;
        reply.latest = latest;
        return "done";
      });
    }).then(function (outcome) {
      if (outcome !== "done") { return outcome === "stopped" ? false : true; }
      hostedRequestIds.delete(key);
      var monitored = (reply.body.monitoredRun && reply.body.monitoredRun.id) ||
        (reply.latest && reply.latest.monitoredRun && reply.latest.monitoredRun.id);
      var tools = reply.latest && reply.latest.job && reply.latest.job.tools || [];
      if (opts.expectManagedBrowser && !monitored && tools.indexOf("BROWSERBASE_READ_PUBLIC_PAGE") === -1) {
        throw new Error("The hosted agent did not return a managed browser workflow.");
      }
      var next = Promise.resolve();
      if (monitored) {
        next = bridgeRequest("action", { action: "openManagedBrowserWorkflow", workflowId: String(monitored),
          label: /gmail/i.test(message) ? "Managed Gmail" : "Managed browser" }, 20000).then(function (r) {
          if (!r.ok) { throw new Error(r.error || "Kov AI could not open the managed browser workflow."); }
        });
      }
      return next.then(function () {
        if (reply.body.state && state.activeThreadId === threadId) {
          state = mergeState(normalizeState(reply.body.state), threadId, false);
        }
        refreshConnectedApps(true);
        savePackConversation();
        render({ scroll: true });
        return true;
      });
    }).catch(function (error) {
      if (error && error.runFailed) { hostedRequestIds.delete(key); }
      if (epoch !== startEpoch) { return true; }
      var chain = Promise.resolve(false);
      if (!accepted && !ambiguous && allowDirect && provider.mode !== "anthropic") {
        chain = directAvailable().then(function (available) {
          return available ? answerWithLocalOpenAI(message) : false;
        });
      }
      return chain.then(function (answered) {
        if (answered) { return true; }
        var detail = errorText(error, "Kov AI could not complete this request. Please try again.");
        if (opts.expectManagedBrowser) {
          recordEvent("Managed browser blocked", detail);
          finishAssistantTurn("Managed browser could not start: " + detail, "managed-browser-error");
          setStatus("Managed browser needs attention.", 1500);
        } else if (opts.connectedApp) {
          recordEvent("Connected app request blocked", detail);
          finishAssistantTurn("Connected app request could not complete: " + detail, "connected-app-error");
          setStatus("Connected app needs attention.", 1500);
        } else {
          if (restricted && !accepted && opts.userMessageId) {
            // A restricted pack refused it: what was typed must not stay in its conversation.
            state.messages = state.messages.filter(function (m) { return m.id !== opts.userMessageId; });
          }
          finishAssistantTurn("I couldn\u2019t complete that request. " + detail, "request-error");
          setStatus(detail);
          if (!accepted && !editorText().trim()) { setEditorText(message); }
        }
        return false;
      });
    });
  }

  // While a run is live, keeps the local turn messages (placeholder, progress) that the
  // service's state lacks; a finished run's state already holds its answer.
  function mergeState(next, threadId, keepLocal) {
    if (!keepLocal || next.activeThreadId !== threadId) { return next; }
    var known = new Set(next.messages.map(function (m) { return m.id; }));
    var local = state.messages.filter(function (m) {
      return !known.has(m.id) && (m.pending || String(m.id).indexOf("progress-") === 0);
    });
    next.messages = next.messages.concat(local);
    return next;
  }

  function runFailure(message, final) {
    var error = new Error(message);
    error.final = !!final;
    error.runFailed = true;
    return error;
  }

  function sleep(ms) { return new Promise(function (resolve) { setTimeout(resolve, ms); }); }

  function followHostedJob(initial, threadId, startEpoch) {
    var latest = initial;
    var jobId = String(initial.job.id);
    var firstText = true;
    var deadline = now() + 190000;
    var streamAvailable = true;
    var failures = 0;
    var firstCycle = true;

    function isActive() { return state.activeThreadId === threadId; }
    function live(job) { return job && (job.status === "queued" || job.status === "running"); }

    function pendingProgress() {
      return state.messages.some(function (m) { return m.pending || String(m.id).indexOf("progress-") === 0; });
    }

    if (isActive() && live(initial.job) && !state.messages.some(function (m) { return m.pending; })) {
      state.messages.push({ id: "progress-" + jobId, role: "assistant", content: "", pending: true, threadId: threadId,
        createdAt: iso() });
    }

    function apply(object) {
      if (epoch !== startEpoch) { return; }
      if (object.job && object.job.threadId && object.job.threadId !== threadId) { return; }
      latest = object;
      if (!isActive()) { return; }
      var job = object.job || {};
      if (object.state) { state = mergeState(normalizeState(object.state), threadId, live(job)); }
      var progress = object.progress || {};
      if (typeof progress.summary === "string") { activity.summary = progress.summary; }
      var text;
      if (job.status === "succeeded") { text = "Response ready"; }
      else if (progress.activity) { text = progress.activity; }
      else if (Array.isArray(job.tools) && job.tools.length) {
        text = "Tools used: " + job.tools.map(function (t) { return String(t).replace(/_/g, " ").toLowerCase(); }).join(", ");
      } else if (job.status === "queued") { text = "Waiting to start\u2026"; }
      else { text = "Preparing your response\u2026"; }
      setActivity(text);
      // A finished run that brought its state shows the answer from that state; a progress
      // copy next to it would show the answer twice while it reveals.
      if (typeof progress.text === "string" && progress.text && (live(job) || !object.state)) {
        if (firstText) { performance.mark("dovi.chat.first-text-after-watch"); firstText = false; }
        state.messages = state.messages.filter(function (m) {
          return !m.pending && String(m.id).indexOf("progress-") !== 0;
        });
        state.messages.push({ id: "progress-" + jobId, role: "assistant", content: progress.text, threadId: threadId,
          createdAt: iso() });
      } else if (live(job) && !pendingProgress()) {
        state.messages.push({ id: "progress-" + jobId, role: "assistant", content: "", pending: true, threadId: threadId,
          createdAt: iso() });
      }
      render();
    }

    function poll() {
      return apiJSON("/api/agent/job?jobId=" + encodeURIComponent(jobId) + "&format=progress-v1").then(function (reply) {
        if (!reply.ok) {
          if (reply.status === 401 || reply.status === 404) {
            throw runFailure(reply.body.error || "Sign in to reconnect.", true);
          }
          throw runFailure("Reconnecting to your run\u2026", false);
        }
        apply(reply.body);
        failures = 0;
      });
    }

    function cycle() {
      if (!live(latest.job)) { return Promise.resolve(); }
      if (now() > deadline) { return Promise.reject(runFailure("Your request is saved. Reopen the conversation to reconnect.", true)); }
      var wait = Promise.resolve();
      if (!streamAvailable && !firstCycle) {
        wait = sleep(document.hidden ? 2500 : Math.min(500 * Math.pow(2, failures), 5000));
      }
      firstCycle = false;
      return wait.then(function () {
        if (epoch !== startEpoch) { return "abandoned"; }
        var step;
        if (streamAvailable) {
          var started = now();
          step = streamHostedJob(jobId, startEpoch, apply).then(function (delivered) {
            streamAvailable = delivered;
            if (epoch !== startEpoch) { return "abandoned"; }
            if (delivered && live(latest.job)) {
              return now() - started < 1000 ? sleep(500) : undefined;
            }
            return poll();
          });
        } else {
          step = poll();
        }
        return step.catch(function (error) {
          if (error && error.final) { throw error; }
          streamAvailable = false;
          failures += 1;
          if (isActive()) { setStatus("Reconnecting to your saved run\u2026"); }
        });
      }).then(function (result) {
        if (result === "abandoned" || epoch !== startEpoch) { return "abandoned"; }
        return cycle();
      });
    }

    return cycle().then(function (result) {
      if (result === "abandoned" || epoch !== startEpoch) { return null; }
      var job = latest.job || {};
      var finalState = latest.state ? Promise.resolve(latest.state) : null;
      if (job.status === "succeeded" && !finalState) {
        finalState = apiJSON("/api/agent/state?threadId=" + encodeURIComponent(threadId)).then(function (reply) {
          if (!reply.ok) { throw runFailure(reply.body.error || "Your response is saved. Reopen this conversation to load it.", true); }
          return reply.body.state || reply.body;
        });
      }
      return (finalState || Promise.resolve(null)).then(function (value) {
        if (epoch !== startEpoch) { return null; }
        if (value) {
          latest.state = value;
          cacheThreadState(normalizeState(value), true);
        }
        if (job.status !== "succeeded") {
          throw runFailure(latest.error || (job.status === "cancelled" ? "This run was stopped." : "The run could not finish."), true);
        }
        if (isActive() && value) {
          state = normalizeState(value);
          savePackConversation();
          render({ scroll: true });
        }
        if (el.statusText.textContent.indexOf("Reconnecting") === 0) { setStatus(""); }
        return latest;
      });
    });
  }

  // Reads the run's event stream; resolves whether at least one event arrived.
  function streamHostedJob(jobId, startEpoch, apply) {
    var controller = new AbortController();
    var watch = setInterval(function () { if (epoch !== startEpoch) { controller.abort(); } }, 250);
    var limit = setTimeout(function () { controller.abort(); }, 32000);
    var delivered = false;
    var reader = null;
    function done() {
      clearInterval(watch);
      clearTimeout(limit);
      if (reader) { try { reader.cancel(); } catch (error) {} try { reader.releaseLock(); } catch (error) {} }
    }
    return api("/api/agent/stream?jobId=" + encodeURIComponent(jobId), {
      headers: { Accept: "text/event-stream" }, signal: controller.signal
    }).then(function (response) {
      if (response.status === 401) { throw runFailure("Sign in to reconnect.", true); }
      var type = response.headers.get("content-type") || "";
      if (!response.ok || type.indexOf("text/event-stream") === -1 || !response.body) { return false; }
      reader = response.body.getReader();
      var decoder = new TextDecoder();
      var parser = Stream.createParser();
      function read() {
        return reader.read().then(function (chunk) {
          if (chunk.done) { return delivered; }
          var events = parser.push(decoder.decode(chunk.value, { stream: true }));
          for (var i = 0; i < events.length; i += 1) {
            var object = Stream.interpretEvent(events[i], jobId);
            if (controller.signal.aborted) { return delivered; }
            delivered = true;
            apply(object);
          }
          return read();
        });
      }
      return read();
    }).catch(function (error) {
      if (error && error.runFailed) { throw error; }
      if (error && error.final !== undefined && error.message !== "Invalid stream") {
        throw runFailure(error.message, error.final);
      }
      if (controller.signal.aborted) { return delivered; }
      throw runFailure(errorText(error, "Reconnecting to your run\u2026"), false);
    }).then(function (result) { done(); return result; }, function (error) { done(); throw error; });
  }

  function submitPrompt() {
    var message = editorText().trim();
    if (!message || busy || attaching) { return; }
    var files = attachments.slice();
    if (dictating && handlers.speech) {
      try { handlers.speech.postMessage({ action: "stop", draft: editorText() }); } catch (error) {}
    }
    var ready = Promise.resolve();
    var startEpoch = epoch;
    var heldForPack = !!openPack;
    if (heldForPack) {
      // Held while the pack's conversation is confirmed, so nothing else is sent meanwhile.
      busy = true;
      updateControls();
      ready = preparePackThread(false).then(function (threadId) {
        if (epoch !== startEpoch) { throw null; }
        if (!threadId) { throw new Error("Could not prepare a fresh Agent Pack chat."); }
      });
    } else if (!state.activeThreadId || state.activeThreadId === "default") {
      ready = newThread().then(function () {
        if (!state.activeThreadId || state.activeThreadId === "default") {
          throw new Error("Could not create your conversation. Please try again.");
        }
      });
    }
    ready.then(function () {
      var lower = message.toLowerCase();
      var flags = {
        image: Actions.isImageRequest(message),
        browsing: Actions.isPublicBrowsingRequest(message),
        managed: Actions.isManagedBrowserRequest(message),
        connectedApp: Actions.isConnectedAppRequest(message, connected.apps)
      };
      var threadId = state.activeThreadId;
      var userMessageId = "local-user-" + now();
      state.messages.push({ id: userMessageId, role: "user", content: message, createdAt: iso(), threadId: threadId });
      state.messages.push({ id: "local-assistant-" + now(), role: "assistant", content: "", pending: true, createdAt: iso(),
        threadId: threadId });
      busy = true;
      var turnEpoch = epoch;
      startTurn("Sending your request\u2026");
      savePackConversation();
      render({ scroll: true });
      clearEditor();
      var route;
      var hosted = { allowDirect: false, userMessageId: userMessageId };
      if (files.length) {
        route = answerWithHostedWorkspace(message, withOptions(hosted, { fileIds: files.map(function (f) { return f.id; }) }))
          .then(function (completed) {
            if (completed) { attachments = []; } else { attachments = files; }
            renderAttachments();
          });
      } else if (flags.image) {
        setStatus("Generating your image\u2026");
        route = answerWithHostedWorkspace(message, hosted).then(function (completed) {
          if (completed) { setStatus("Image created and saved.", 1500); }
        });
      } else if (flags.browsing) {
        route = answerWithHostedWorkspace(message, hosted);
      } else if (flags.managed && !openPack) {
        route = answerWithHostedWorkspace(message, withOptions(hosted, { expectManagedBrowser: true }));
      } else if (flags.connectedApp) {
        route = answerWithHostedWorkspace(message, withOptions(hosted, { connectedApp: true }));
      } else if (openPack) {
        route = answerWithHostedWorkspace(message, hosted);
      } else {
        var action = Actions.classifyDesktopAction(message, connected.apps);
        if (action) {
          route = runDesktopAction(action);
        } else if (provider.mode === "anthropic") {
          route = answerWithHostedWorkspace(message, { allowDirect: false });
        } else {
          route = directAvailable().then(function (available) {
            if (!available) { return answerWithHostedWorkspace(message, {}); }
            return answerWithLocalOpenAI(message).then(function (answered) {
              return answered ? true : answerWithHostedWorkspace(message, {});
            });
          });
        }
      }
      void lower;
      return route.catch(function (error) {
        // A late failure of an abandoned turn is no turn of the page shown now.
        if (epoch !== turnEpoch) { return; }
        finishAssistantTurn("I couldn\u2019t complete that request. " + errorText(error), "request-error");
      }).then(function () {
        busy = false;
        removePendingPlaceholders(threadId);
        render();
      });
    }).catch(function (error) {
      if (heldForPack) {
        busy = false;
        updateControls();
      }
      if (error === null) { return; }
      setStatus(errorText(error, "Could not create your conversation. Please try again."));
    });
  }

  function withOptions(base, extra) {
    var out = {};
    Object.keys(base).forEach(function (key) { out[key] = base[key]; });
    Object.keys(extra).forEach(function (key) { out[key] = extra[key]; });
    return out;
  }

  // ---- Composer --------------------------------------------------------------------------

  function nodeText(node) {
    var out = "";
    node.childNodes.forEach(function (child) {
      if (child.nodeType === Node.TEXT_NODE) {
        out += child.nodeValue.replace(/\u00a0/g, " ");
      } else if (child.nodeName === "BR") {
        out += "\n";
      } else if (child.nodeType === Node.ELEMENT_NODE) {
        if (child.dataset && child.dataset.mention) {
          out += child.dataset.mention;
          return;
        }
        var block = child.nodeName === "DIV" || child.nodeName === "P";
        if (block && out && !/\n$/.test(out)) { out += "\n"; }
        out += nodeText(child);
      }
    });
    return out;
  }

  function editorText() { return nodeText(el.promptInput); }

  function setEditorText(text) {
    el.promptInput.textContent = text;
    placeCaretAtEnd();
    resizeEditor();
    saveDraft();
  }

  function clearEditor() {
    el.promptInput.textContent = "";
    closeMentionMenu();
    resizeEditor();
    saveDraft();
  }

  // Only the plain agent chat keeps a draft: a pack's workspace starts from its own prompts.
  function draftKey() {
    var account = accountId();
    return account && !isGuest() && !openPack ? DRAFT_PREFIX + encodeURIComponent(account) : null;
  }

  function saveDraft() {
    var key = draftRestored ? draftKey() : null;
    if (!key) { return; }
    var text = editorText();
    if (text.trim()) { storageSet(key, text.slice(0, 100000)); } else { storageRemove(key); }
  }

  // Once per page, when the account is known. Text already in the editor (a prompt handed over
  // while the page loaded) is newer than the stored draft and replaces it.
  function restoreDraft() {
    if (draftRestored || !draftKey()) { return; }
    draftRestored = true;
    var stored = storageGet(draftKey());
    if (editorText().trim()) { saveDraft(); } else if (stored) { setEditorText(stored); restoredDraft = editorText(); }
  }

  function placeCaretAtEnd() {
    var range = document.createRange();
    range.selectNodeContents(el.promptInput);
    range.collapse(false);
    var selection = window.getSelection();
    selection.removeAllRanges();
    selection.addRange(range);
  }

  function textBeforeCaret() {
    var selection = window.getSelection();
    if (!selection.rangeCount || !el.promptInput.contains(selection.anchorNode)) { return null; }
    var range = selection.getRangeAt(0).cloneRange();
    range.setStart(el.promptInput, 0);
    var holder = document.createElement("div");
    holder.appendChild(range.cloneContents());
    return nodeText(holder);
  }

  function resizeEditor() {
    el.promptInput.style.height = "auto";
    el.promptInput.style.height = Math.max(38, Math.min(el.promptInput.scrollHeight, 150)) + "px";
  }

  var mention = { matches: [], selected: 0, open: false };

  function closeMentionMenu() {
    mention = { matches: [], selected: 0, open: false };
    if (el.mentionMenu) {
      el.mentionMenu.hidden = true;
      el.mentionMenu.textContent = "";
    }
  }

  function updateMentions() {
    var before = textBeforeCaret();
    var query = busy || before === null ? null : Mentions.mentionQuery(before);
    if (query === null) { closeMentionMenu(); return; }
    mention.matches = Mentions.matchConnectedApps(connected.apps, query);
    mention.selected = Math.min(mention.selected, Math.max(mention.matches.length - 1, 0));
    mention.open = true;
    mention.query = query;
    renderMentionMenu();
  }

  function renderMentionMenu() {
    var menu = el.mentionMenu;
    menu.textContent = "";
    if (!mention.matches.length) {
      var empty = document.createElement("li");
      empty.className = "mention-empty";
      empty.textContent = Mentions.emptyMenuText(connected.error, connected.apps.length);
      menu.appendChild(empty);
    }
    mention.matches.forEach(function (app, index) {
      var row = document.createElement("li");
      row.className = "mention-row";
      row.setAttribute("role", "option");
      row.setAttribute("aria-selected", index === mention.selected ? "true" : "false");
      var img = logoImage(app.slug, "?v=20260905");
      if (img) { row.appendChild(img); }
      var name = document.createElement("span");
      name.textContent = app.name;
      row.appendChild(name);
      var badge = document.createElement("small");
      badge.textContent = "Connected";
      row.appendChild(badge);
      row.addEventListener("mousedown", function (event) {
        event.preventDefault();
        chooseMention(app);
      });
      menu.appendChild(row);
    });
    menu.hidden = false;
  }

  function chooseMention(app) {
    var selection = window.getSelection();
    if (!selection.rangeCount) { return; }
    var caret = selection.getRangeAt(0);
    var node = caret.startContainer;
    var offset = caret.startOffset;
    var length = (mention.query || "").length + 1;
    if (node.nodeType !== Node.TEXT_NODE || offset < length) { closeMentionMenu(); return; }
    var range = document.createRange();
    range.setStart(node, offset - length);
    range.setEnd(node, offset);
    range.deleteContents();
    var token = document.createElement("span");
    token.className = "mention-token";
    token.contentEditable = "false";
    token.dataset.mention = "@" + app.name;
    var img = logoImage(app.slug, "?v=20260905");
    if (img) { token.appendChild(img); }
    token.appendChild(document.createTextNode("@" + app.name));
    var space = document.createTextNode(" ");
    range.insertNode(space);
    range.insertNode(token);
    var after = document.createRange();
    after.setStartAfter(space);
    after.collapse(true);
    selection.removeAllRanges();
    selection.addRange(after);
    closeMentionMenu();
  }

  function renderAttachments() {
    var strip = el.attachmentStrip;
    if (!strip) { return; }
    strip.textContent = "";
    attachments.forEach(function (file) {
      var chip = document.createElement("span");
      chip.className = "chip";
      chip.appendChild(document.createTextNode(file.name));
      var remove = document.createElement("button");
      remove.type = "button";
      remove.textContent = " \u00d7";
      remove.setAttribute("aria-label", "Remove " + file.name);
      remove.addEventListener("click", function () {
        if (busy) { return; }
        attachments = attachments.filter(function (f) { return f !== file; });
        renderAttachments();
      });
      chip.appendChild(remove);
      strip.appendChild(chip);
    });
    strip.hidden = attachments.length === 0;
  }

  function attachDocuments() {
    if (busy || attaching) { return; }
    attaching = true;
    updateControls();
    var startEpoch = epoch;
    bridgeRequest("action", { action: "chooseAttachments" }, 300000).then(function (reply) {
      if (epoch !== startEpoch) { return; }
      if (!reply.ok) { throw new Error(reply.error || "Could not attach documents."); }
      var files = [];
      try { files = JSON.parse(reply.text || "[]"); } catch (error) { throw new Error("Could not attach documents."); }
      if (!Array.isArray(files)) { throw new Error("Could not attach documents."); }
      if (attachments.length + files.length > 3) { throw new Error("Attach up to three documents per message."); }
      var added = 0;
      return files.reduce(function (chain, file) {
        return chain.then(function () {
          var name = file && typeof file.name === "string" ? file.name : "document";
          setStatus("Attaching " + name + "\u2026");
          var body = {};
          Object.keys(file || {}).forEach(function (key) { body[key] = file[key]; });
          body.requestId = uuid();
          return apiJSON("/api/files/upload", { method: "POST", body: JSON.stringify(body) }).then(function (result) {
            if (epoch !== startEpoch) { return; }
            if (!result.ok || !result.body.fileId) { throw new Error(result.body.error || "Upload failed."); }
            attachments.push({ id: String(result.body.fileId), name: name });
            added += 1;
            renderAttachments();
          });
        });
      }, Promise.resolve()).then(function () {
        if (added) { setStatus("Attached. Ask a question about your documents. Large files use a bounded text excerpt."); }
      });
    }).catch(function (error) {
      setStatus(errorText(error, "Could not attach documents."));
    }).then(function () {
      attaching = false;
      updateControls();
    });
  }

  function toggleDictation() {
    if (busy) { return; }
    if (!handlers.speech) {
      setStatus("Voice dictation is available in the Kov AI desktop app.");
      return;
    }
    try { handlers.speech.postMessage({ action: dictating ? "stop" : "start", draft: editorText() }); } catch (error) {}
  }

  function setDictating(value) {
    dictating = value;
    el.micButton.classList.toggle("recording", value);
    var label = value ? "Stop dictation" : "Dictate";
    el.micButton.title = label;
    el.micButton.setAttribute("aria-label", label);
  }

  function updateControls() {
    el.sendButton.disabled = busy || attaching;
    el.micButton.disabled = busy;
    el.attachButton.disabled = busy || attaching;
    el.promptInput.contentEditable = busy ? "false" : "true";
    el.promptInput.setAttribute("aria-disabled", busy ? "true" : "false");
  }

  function renderPromptCards() {
    el.promptCards.textContent = "";
    var cards = openPack ? Pack.workflowCards(openPack) : PROMPT_CARDS;
    cards.forEach(function (card) {
      var button = document.createElement("button");
      button.type = "button";
      button.className = "prompt-card";
      if (card.id) {
        button.dataset.workflowId = card.id;
        button.classList.toggle("selected", card.id === selectedWorkflowId);
      }
      var title = document.createElement("strong");
      title.textContent = card.title;
      var detail = document.createElement("span");
      detail.textContent = card.detail;
      button.appendChild(title);
      button.appendChild(detail);
      button.addEventListener("click", function () {
        if (openPack && card.id) {
          chooseWorkflow(card);
          return;
        }
        setEditorText(card.prompt);
        el.promptInput.focus();
      });
      el.promptCards.appendChild(button);
    });
  }

  el.composer.addEventListener("submit", function (event) {
    event.preventDefault();
    submitPrompt();
  });
  el.promptInput.addEventListener("keydown", function (event) {
    if (mention.open) {
      if (event.key === "Escape") { event.preventDefault(); closeMentionMenu(); return; }
      if (event.key === "ArrowDown" || event.key === "ArrowUp") {
        event.preventDefault();
        var count = mention.matches.length;
        if (count) {
          mention.selected = (mention.selected + (event.key === "ArrowDown" ? 1 : count - 1)) % count;
          renderMentionMenu();
        }
        return;
      }
      if ((event.key === "Enter" || event.key === "Tab") && mention.matches.length) {
        event.preventDefault();
        chooseMention(mention.matches[mention.selected]);
        return;
      }
    }
    if (event.key === "Enter" && !event.isComposing) {
      event.preventDefault();
      if (event.shiftKey) {
        document.execCommand("insertLineBreak");
        resizeEditor();
      } else {
        submitPrompt();
      }
    }
  });
  el.promptInput.addEventListener("paste", function (event) {
    event.preventDefault();
    var text = event.clipboardData ? event.clipboardData.getData("text/plain") : "";
    document.execCommand("insertText", false, text);
  });
  el.promptInput.addEventListener("input", function () { resizeEditor(); updateMentions(); saveDraft(); });
  el.promptInput.addEventListener("keyup", function (event) {
    if (event.key === "ArrowLeft" || event.key === "ArrowRight" || event.key === "Home" || event.key === "End") { updateMentions(); }
  });
  el.promptInput.addEventListener("blur", function () { setTimeout(closeMentionMenu, 150); });
  el.attachButton.addEventListener("click", attachDocuments);
  el.micButton.addEventListener("click", toggleDictation);
  el.refreshButton.addEventListener("click", function () { loadState(state.activeThreadId, false); });

  // The composer's height stays reserved below the conversation.
  if (window.ResizeObserver) {
    new ResizeObserver(function () {
      var keep = nearBottom();
      document.documentElement.style.setProperty("--composer-height", el.composer.offsetHeight + "px");
      if (keep) { scrollToBottom(); }
    }).observe(el.composer);
  }
  document.addEventListener("wheel", function (event) {
    if (el.threadScroll.contains(event.target)) { return; }
    var target = event.target;
    if (target.closest && target.closest("[contenteditable], select, button, textarea, input")) { return; }
    if (Math.abs(event.deltaX) > Math.abs(event.deltaY)) { return; }
    var inner = target.closest ? target.closest(".mention-menu") : null;
    if (inner && inner.scrollHeight > inner.clientHeight) { return; }
    el.threadScroll.scrollTop += event.deltaY;
    event.preventDefault();
  }, { passive: false });

  // ---- Agent packs -----------------------------------------------------------------------

  var defaultSpecialists = Array.prototype.map.call(el.modelSelect.options, function (option) { return option.textContent; });

  function storageAccount() { return isGuest() ? null : accountId(); }

  function currentHelperId() {
    var option = el.modelSelect.options[el.modelSelect.selectedIndex];
    return option && option.dataset.helperId ? option.dataset.helperId : null;
  }

  function currentSelection() {
    return openPack ? Pack.currentSelection(openPack, currentHelperId(), selectedWorkflowId) : null;
  }

  function packWorkspaceContext() {
    return openPack ? Pack.workspaceContext(openPack, currentHelperId(), selectedWorkflowId) : null;
  }

  // Storage may be missing or full: the conversation goes on without it.
  function storageGet(key) { try { return window.localStorage.getItem(key); } catch (error) { return null; } }
  function storageSet(key, value) { try { window.localStorage.setItem(key, value); } catch (error) {} }
  function storageRemove(key) { try { window.localStorage.removeItem(key); } catch (error) {} }
  function storageKeys(prefix) {
    var keys = [];
    try {
      for (var i = 0; i < window.localStorage.length; i += 1) {
        var key = window.localStorage.key(i);
        if (key && key.indexOf(prefix) === 0) { keys.push(key); }
      }
    } catch (error) {}
    return keys;
  }
  function storedObject(key) {
    try {
      var value = JSON.parse(storageGet(key));
      return value && typeof value === "object" ? value : null;
    } catch (error) {
      return null;
    }
  }

  function rememberedPackThread() {
    var account = storageAccount();
    return account && openPack ? storageGet(Pack.threadKey(account, openPack)) : null;
  }

  function rememberPackThread(threadId) {
    var account = storageAccount();
    if (account && openPack && threadId && threadId !== "default") {
      storageSet(Pack.threadKey(account, openPack), threadId);
    }
  }

  function savePackConversation(selection) {
    var account = storageAccount();
    var threadId = state.activeThreadId;
    if (!openPack || !account || !threadId || threadId === "default") { return; }
    var key = Pack.conversationKey(account, openPack, threadId);
    var others = storageKeys(Pack.conversationPrefix(account)).filter(function (k) { return k !== key; }).map(function (k) {
      var stored = storedObject(k);
      return { key: k, savedAt: stored ? stored.savedAt : undefined };
    });
    Pack.keysToEvict(others).forEach(storageRemove);
    var messages = state.messages.filter(function (m) { return !m.threadId || m.threadId === threadId; });
    var record = Pack.conversationRecord(selection || state.activePackSelection || currentSelection(), messages,
                                         state.events, now());
    storageSet(key, JSON.stringify(record));
  }

  // The service may not know a conversation the page kept (or may have emptied it).
  function mergeCachedPackConversation() {
    var account = storageAccount();
    var threadId = state.activeThreadId;
    if (!openPack || !account || !threadId || threadId === "default") { return; }
    var key = Pack.conversationKey(account, openPack, threadId);
    var cached = storedObject(key);
    if (!cached) { return; }
    var hasMessages = state.messages.some(function (m) { return String(m.id) !== "local-ai-welcome"; });
    if (hasMessages) { return; }
    var listed = state.threads.some(function (t) { return t && t.id === threadId; });
    if (!listed) {
      var messages = Array.isArray(cached.messages) ? cached.messages.filter(function (m) { return m && typeof m === "object"; }) : [];
      if (messages.length) {
        state.messages = messages;
        state.events = Array.isArray(cached.events) ? cached.events : [];
      }
      return;
    }
    var selection = Pack.normalizeSelection(cached.packSelection);
    if (selection) { storageSet(key, JSON.stringify({ packSelection: selection })); } else { storageRemove(key); }
  }

  // ---- Direct turns ----------------------------------------------------------------------
  // The service never sees a turn answered with the user's own OpenAI key: its thread stays
  // "New chat" and empty there. The page keeps those turns on this computer, per account and
  // thread, lays them over what the service returns, and names the thread after them.

  var DIRECT_MESSAGES = 200;
  var DIRECT_CONTENT = 20000;

  function directKey(account, threadId) { return DIRECT_PREFIX + encodeURIComponent(account) + "." + threadId; }

  function validDirectMessage(m) {
    return m && typeof m === "object" && typeof m.id === "string" && m.id &&
      (m.role === "user" || m.role === "assistant") && typeof m.content === "string";
  }

  function storedDirectTurns(threadId) {
    var account = storageAccount();
    if (!account || !threadId || threadId === "default") { return []; }
    var key = directKey(account, threadId);
    if (directTurns.has(key)) { return directTurns.get(key); }
    var stored = storedObject(key);
    var messages = stored && Array.isArray(stored.messages) ? stored.messages.filter(validDirectMessage) : [];
    directTurns.set(key, messages);
    return messages;
  }

  // Keeps the answer and the question it answered.
  function saveDirectTurn(answer) {
    var account = storageAccount();
    var threadId = answer && answer.threadId;
    if (!account || !threadId || threadId === "default") { return; }
    var question = state.messages.filter(function (m) {
      return m.role === "user" && m.threadId === threadId && String(m.id).indexOf("local-user-") === 0;
    }).pop();
    var kept = storedDirectTurns(threadId).slice();
    [question, answer].forEach(function (m) {
      if (!m || kept.some(function (k) { return k.id === String(m.id); })) { return; }
      kept.push({ id: String(m.id), role: m.role, content: String(m.content || "").slice(0, DIRECT_CONTENT),
                  createdAt: typeof m.createdAt === "string" ? m.createdAt : iso(), threadId: threadId });
    });
    kept = kept.slice(-DIRECT_MESSAGES);
    var key = directKey(account, threadId);
    var others = storageKeys(DIRECT_PREFIX + encodeURIComponent(account) + ".").filter(function (k) { return k !== key; })
      .map(function (k) {
        var stored = storedObject(k);
        return { key: k, savedAt: stored ? stored.savedAt : undefined };
      });
    Pack.keysToEvict(others).forEach(function (k) { directTurns.delete(k); storageRemove(k); });
    directTurns.set(key, kept);
    storageSet(key, JSON.stringify({ savedAt: now(), messages: kept }));
  }

  // Adds the kept turns the loaded state lacks, in time order.
  function mergeDirectTurns() {
    var kept = storedDirectTurns(state.activeThreadId);
    if (!kept.length) { return; }
    var known = {};
    state.messages.forEach(function (m) { known[String(m.id)] = true; });
    var missing = kept.filter(function (m) { return !known[m.id]; });
    if (!missing.length) { return; }
    var last = 0;
    var timed = state.messages.concat(missing.map(function (m) {
      return { id: m.id, role: m.role, content: m.content, createdAt: m.createdAt, threadId: m.threadId };
    })).map(function (m) {
      var at = Date.parse(m.createdAt);
      // A message without a time stays after the one before it.
      last = isNaN(at) ? last : at;
      return { at: last, message: m };
    });
    timed.sort(function (a, b) { return a.at - b.at; });
    state.messages = timed.map(function (entry) { return entry.message; });
  }

  function directTitle(text) {
    return text.replace(/\s+/g, " ").trim().slice(0, 60);
  }

  // A thread summary with its kept turns: a title and preview the service could not give,
  // and the turns counted.
  function withDirectTurns(thread) {
    var kept = storedDirectTurns(thread.id);
    if (!kept.length) { return thread; }
    var out = {};
    Object.keys(thread).forEach(function (key) { out[key] = thread[key]; });
    var question = kept.filter(function (m) { return m.role === "user"; })[0];
    var answer = kept.filter(function (m) { return m.role === "assistant"; }).pop();
    if (question && (!String(out.title || "").trim() || out.title === "New chat")) {
      out.title = directTitle(question.content) || out.title;
    }
    if (answer && typeof out.preview === "string" &&
        (!out.preview.trim() || out.preview === "Start a fresh conversation")) {
      out.preview = answer.content.trim().slice(0, 240);
    }
    if (typeof out.messageCount === "number") { out.messageCount += kept.length; }
    return out;
  }

  function fillModelSelect(pack) {
    var select = el.modelSelect;
    select.textContent = "";
    function add(text, helperId) {
      var option = document.createElement("option");
      option.textContent = text;
      option.value = text;
      if (helperId !== undefined) { option.dataset.helperId = helperId; }
      select.appendChild(option);
    }
    if (pack) {
      add("Main operator", "");
      Pack.helpers(pack).forEach(function (helper) { add(helper.name, helper.id); });
    } else {
      defaultSpecialists.forEach(function (name) { add(name); });
    }
    select.selectedIndex = 0;
  }

  // Serialised: each preparation starts from the outcome of the one before it.
  function preparePackThread(fresh) {
    var run = packPreparation.catch(function () {}).then(function () {
      if (!openPack) { return state.activeThreadId || "default"; }
      var selection = currentSelection();
      var active = state.activeThreadId;
      if (!fresh && selection && active && active !== "default") {
        var summary = (state.threads || []).filter(function (t) { return t && t.id === active; })[0];
        var confirmed = state.activePackSelection || (summary && summary.packSelection);
        if (Pack.selectionsMatch(confirmed, selection)) {
          rememberPackThread(active);
          return active;
        }
      }
      return createPackThread(selection);
    }).catch(function (error) {
      setStatus(errorText(error, "Could not prepare your team conversation."));
      return null;
    });
    packPreparation = run;
    return run;
  }

  function createPackThread(selection) {
    if (!selection) { return Promise.resolve(null); }
    var startEpoch = epoch;
    var body = JSON.stringify({ title: Pack.conversationTitle(openPack), workspaceContext: selection });
    return apiJSON("/api/agent/new?surface=" + SURFACE, { method: "POST", body: body }).then(function (reply) {
      if (epoch !== startEpoch || !Pack.selectionsMatch(currentSelection(), selection)) { return null; }
      if (!reply.ok) { throw new Error(reply.body.error || "Could not create your team conversation"); }
      var raw = reply.body.state && typeof reply.body.state === "object" ? reply.body.state : reply.body;
      var threadId = typeof raw.activeThreadId === "string" && raw.activeThreadId ? raw.activeThreadId
        : (typeof reply.body.activeThreadId === "string" ? reply.body.activeThreadId : "");
      if (!threadId || threadId === "default" || !Pack.selectionsMatch(raw.activePackSelection, selection)) {
        throw new Error("The team conversation was not confirmed. Please try again.");
      }
      var next = normalizeState(raw);
      next.activeThreadId = threadId;
      state = next;
      cacheThreadState(state, true);
      rememberPackThread(threadId);
      savePackConversation(selection);
      render({ scroll: true });
      setStatus("");
      return threadId;
    });
  }

  function selectPackHelper(helperId, keepWorkflow) {
    if (!keepWorkflow) {
      selectedWorkflowId = null;
      renderPromptCards();
    }
    var id = openPack ? Pack.trimmedOrNull(helperId) : null;
    var index = -1;
    Array.prototype.forEach.call(el.modelSelect.options, function (option, i) {
      if (index !== -1) { return; }
      if (id ? option.dataset.helperId === id : option.value === "Main operator") { index = i; }
    });
    if (index === -1) {
      Array.prototype.forEach.call(el.modelSelect.options, function (option, i) {
        if (index === -1 && option.value === "Main operator") { index = i; }
      });
    }
    el.modelSelect.selectedIndex = Math.max(index, 0);
    renderHeader();
    return keepWorkflow ? Promise.resolve(null) : preparePackThread(false);
  }

  function chooseWorkflow(card) {
    if (busy) { return; }
    selectedWorkflowId = card.id;
    selectPackHelper(null, true);
    renderPromptCards();
    preparePackThread(false);
    setEditorText(card.prompt);
    el.promptInput.focus();
  }

  function versionText(pack) { return pack.version === undefined || pack.version === null ? "" : String(pack.version); }

  // The same pack with the helper and workflow the page shows, or with the ones the client
  // handed over last: a repeat from the client must not undo a choice made on the page since.
  function samePackScope(payload) {
    if (!openPack || String(openPack.id) !== String(payload.id) || versionText(openPack) !== versionText(payload)) {
      return false;
    }
    var helperId = Pack.trimmedOrNull(payload.selectedHelperId);
    var workflowId = Pack.trimmedOrNull(payload.selectedWorkflowId);
    return (currentHelperId() === helperId && selectedWorkflowId === workflowId) ||
      (!!lastHandOver && lastHandOver.helperId === helperId && lastHandOver.workflowId === workflowId);
  }

  function openPackWorkspace(payload, reopen) {
    if (!payload || typeof payload !== "object" || !Pack.trimmedOrNull(payload.id)) { return; }
    var helperId = Pack.trimmedOrNull(payload.selectedHelperId);
    var starter = typeof payload.starterPrompt === "string" ? payload.starterPrompt.trim() : "";
    // The client hands the same pack over again when a load finishes, a retry lands or its
    // view reappears: the conversation already being prepared carries on instead of a
    // second one being created beside it.
    var repeated = !reopen && packOpening && !packOpening.failed && samePackScope(payload);
    if (!reopen) {
      lastHandOver = { helperId: helperId, workflowId: Pack.trimmedOrNull(payload.selectedWorkflowId) };
    }
    if (repeated) {
      openPack = payload;
      renderPromptCards();
      renderHeader();
      if (starter) {
        var opening = packOpening;
        opening.done.then(function (ready) {
          if (ready && packOpening === opening) { window.torvaneDesktopPreparePrompt(starter, el.modelSelect.value); }
        });
      }
      return;
    }
    advanceEpoch();
    openPack = payload;
    // The agent chat's draft came back as the page loaded; it is no text for this pack.
    if (restoredDraft !== null && editorText() === restoredDraft) { clearEditor(); }
    restoredDraft = null;
    selectedWorkflowId = Pack.trimmedOrNull(payload.selectedWorkflowId);
    if (Pack.connectedAppsDisabled(payload)) { setConnectedApps([]); }
    fillModelSelect(payload);
    selectPackHelper(helperId, true);
    renderPromptCards();
    var shown = normalizeState(state);
    shown.activeThreadId = "default";
    shown.messages = [];
    shown.jobs = [];
    shown.events = [];
    shown.activePackSelection = null;
    state = shown;
    render({ scroll: true });
    var startEpoch = epoch;
    var current = { failed: false, done: null };
    packOpening = current;
    current.done = loadState("default", false).then(function (loaded) {
      if (!loaded) { current.failed = true; }
      if (epoch !== startEpoch || isGuest()) { return false; }
      var remembered = rememberedPackThread();
      var known = remembered && state.threads.some(function (t) { return t && t.id === remembered; });
      return known ? loadState(remembered, false).then(function () { return epoch === startEpoch; }) : true;
    }).then(function (go) {
      if (!go) { return false; }
      var selection = currentSelection();
      return preparePackThread(false).then(function (threadId) {
        if (!threadId) { current.failed = true; }
        return !!threadId && epoch === startEpoch && Pack.selectionsMatch(selection, currentSelection());
      });
    }).then(function (ready) {
      if (ready && starter) { window.torvaneDesktopPreparePrompt(starter, el.modelSelect.value); }
      return ready;
    });
  }

  function reopenPackWorkspace() {
    var payload = {};
    Object.keys(openPack).forEach(function (key) { payload[key] = openPack[key]; });
    payload.selectedHelperId = currentHelperId() || "";
    payload.selectedWorkflowId = selectedWorkflowId || "";
    payload.starterPrompt = "";
    openPackWorkspace(payload, true);
  }

  function leavePackWorkspace() {
    if (!openPack) { return; }
    openPack = null;
    selectedWorkflowId = null;
    packOpening = null;
    lastHandOver = null;
    fillModelSelect(null);
    renderPromptCards();
    renderHeader();
  }

  // ---- Hooks the client calls ------------------------------------------------------------

  window.torvaneDesktopOpenThread = function (threadId) { openThread(threadId); };
  window.torvaneDesktopRefreshConversationHistory = function () {
    refreshConnectedApps(true);
    if (!busy) { loadState(state.activeThreadId, true); }
  };
  window.torvaneDesktopNewThread = function () { newThread(); };
  window.torvaneDesktopSetModelProvider = function (value) {
    var input = value && typeof value === "object" ? value : {};
    var mode = String(input.mode || "").toLowerCase();
    provider = { mode: mode === "openai" || mode === "anthropic" ? mode : "auto",
      title: typeof input.title === "string" && input.title ? input.title : "Auto" };
    renderHeader();
  };
  window.torvaneDesktopPreparePrompt = function (prompt, specialist) {
    if (specialist) {
      var select = el.modelSelect;
      var found = Array.prototype.some.call(select.options, function (o) { return o.value === specialist; });
      if (!found) {
        var option = document.createElement("option");
        option.textContent = specialist;
        select.appendChild(option);
      }
      select.value = specialist;
    }
    setEditorText(String(prompt || ""));
    el.promptInput.dispatchEvent(new Event("input", { bubbles: true }));
    el.promptInput.focus();
  };
  // Something of the client floats over the page's bottom-right corner (the voice companion's
  // avatar): the composer ends this many pixels short of the right edge.
  window.torvaneDesktopSetCornerClearance = function (pixels) {
    var value = Math.max(0, Math.min(Math.round(Number(pixels) || 0), 2000));
    document.documentElement.style.setProperty("--corner-clearance", value + "px");
  };
  window.torvaneDesktopResetForSignedOutSession = function () {
    forgetAccountData(accountId());
    advanceEpoch();
    state = signedOutState(state.activeThreadId);
    render();
    setStatus("Sign in to continue.");
  };
  window.torvaneDesktopResetForAccountTransition = function () {
    connected.refreshedAt = 0;
    forgetAccountData(accountId());
    advanceEpoch();
    state = emptyState("default", "Checking account");
    setConnectedApps([]);
    render();
    setStatus(LOADING_ACCOUNT);
    if (openPack) { reopenPackWorkspace(); } else { loadState("default", false); }
  };
  window.torvaneDesktopOpenPackWorkspace = function (payload) { openPackWorkspace(payload, false); };
  window.torvaneDesktopSelectPackAgent = function (helperId) { selectPackHelper(helperId, false); };
  window.torvaneDesktopResetForUnavailableSession = function () {
    connected.refreshedAt = 0;
    advanceEpoch();
    state = emptyState("default", "Backend unavailable");
    setConnectedApps([]);
    render();
    setStatus("Account status is unavailable.");
  };
  window.torvaneDesktopSpeechUpdate = function (payload) {
    var update = payload && typeof payload === "object" ? payload : {};
    if (typeof update.transcript === "string") { setEditorText(update.transcript); }
    switch (update.status) {
    case "recording":
    case "requesting":
      setDictating(true);
      setStatus(update.message || "Listening...");
      break;
    case "final":
      setDictating(true);
      setStatus(update.message || "Dictation added.", 1500);
      break;
    case "stopped":
      setDictating(false);
      setStatus(update.message || "Dictation stopped.", 1500);
      break;
    case "error":
      setDictating(false);
      setStatus(update.message || "Dictation could not start.");
      // Something the user has to act on (a microphone to plug in or allow): read at a glance,
      // not as the fine print above the disclaimer.
      el.statusText.classList.add("alert");
      break;
    }
  };
  window.torvaneDesktopOpenAIUpdate = function (reply) {
    applyOpenAIStatus(reply);
    resolvePending(pending.openAI, reply);
  };
  window.torvaneDesktopActionUpdate = function (reply) { resolvePending(pending.action, reply); };

  // ---- Start -----------------------------------------------------------------------------

  clearEditor();
  renderPromptCards();
  render();
  checkOpenAIStatus();
  refreshConnectedApps(true);
  loadState("default", false);
  setInterval(function () {
    if (document.hidden || busy || backgroundLoading || openPack) { return; }
    backgroundLoading = true;
    loadState(state.activeThreadId, true).then(function () { backgroundLoading = false; });
  }, 15000);
  window.addEventListener("focus", function () {
    refreshConnectedApps(false);
    if (document.hidden || busy || backgroundLoading || openPack) { return; }
    backgroundLoading = true;
    loadState(state.activeThreadId, true).then(function () { backgroundLoading = false; });
  });

  // Hooks exist now: the client may deliver what it kept for the page.
  if (handlers.conversation) {
    try { handlers.conversation.postMessage({ action: "chatPageReady" }); } catch (error) {}
  }

  window.torvaneChatPageDebug = {
    state: function () { return state; },
    isBusy: function () { return busy; },
    packSelection: function () { return currentSelection(); },
    render: render,
    setState: function (value) { advanceEpoch(); state = normalizeState(value); render({ scroll: true }); }
  };
})();
