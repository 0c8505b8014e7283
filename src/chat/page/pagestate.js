// The chat page's state: the shown state and the flags of the page, the account and its
// epoch, requests to the service and the client, loading threads, and what the page keeps in
// local storage (the direct turns). The other page scripts share it through
// window.TorvaneChatPage, which exists only while the page starts.
(function () {
  "use strict";

  var page = {};
  window.TorvaneChatPage = page;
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

  page.state = emptyState("default");
  page.busy = false;
  page.attaching = false;
  page.epoch = 0;
  var loadRevision = 0;
  page.backgroundLoading = false;
  page.provider = { mode: "auto", title: "Auto" };
  var openAIStatus = { checked: false, enabled: true, hasAPIKey: false, model: "gpt-5.5" };
  var connected = { apps: [], refreshedAt: 0, refreshing: false, error: "" };
  page.attachments = [];
  page.dictating = false;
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
  page.DRAFT_PREFIX = DRAFT_PREFIX;
  page.draftRestored = false;
  page.restoredDraft = null;
  var imageCache = new Map();
  page.activity = { current: "", list: [], summary: "", turn: 0 };
  var statusTimer = null;
  // The open agent pack (its payload) and the workflow chosen in it; none outside packs.
  page.openPack = null;
  page.selectedWorkflowId = null;
  // Pack thread preparations run one after another, so at most one creation is in flight.
  page.packPreparation = Promise.resolve(null);
  page.packOpening = null;
  page.lastHandOver = null;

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
    var user = page.state.account && page.state.account.user;
    return user && user.id ? String(user.id) : null;
  }
  function isGuest() {
    var user = page.state.account && page.state.account.user;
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
    page.epoch += 1;
    page.activity = { current: "", list: [], summary: "", turn: page.activity.turn };
    imageCache.clear();
    connected.refreshedAt = 0;
    page.closeMentionMenu();
    page.attachments = [];
    page.renderAttachments();
  }

  function forgetAccountData(account) {
    // The editor's text is the previous account's too; nothing of it may be kept for the next.
    page.draftRestored = false;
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
        page.setConnectedApps([]);
      }
      return response;
    }, function (error) {
      if (timer) { clearTimeout(timer); }
      throw error;
    });
  }

  // options.current (optional): answers whether the caller still wants the reply; a large
  // reply nobody wants any more is dropped while it is being read (it answers unparsed).
  function apiJSON(path, options) {
    var current = options && typeof options.current === "function" ? options.current : null;
    return api(path, options).then(function (response) {
      return response.arrayBuffer().then(function (buffer) {
        return buffer.byteLength > PARSE_APART_BYTES ? parseApart(buffer, current) : parseReply(buffer);
      }).then(function (body) {
        var parsed = body !== null && typeof body === "object";
        return { status: response.status, parsed: parsed, ok: !!(parsed && body.ok), body: parsed ? body : {} };
      });
    });
  }

  // ---- Reading replies -------------------------------------------------------------------
  // Most replies are small and parsed at once. One of megabytes (a thread of thousands of
  // messages, a huge answer) would hold the page for one long task: a worker parses it and
  // hands its arrays back in slices, each read in a short task of its own, and the page
  // takes the reply once the last slice is in. Without a worker it is parsed here as before.

  var PARSE_APART_BYTES = 256 * 1024;
  var reader = { worker: null, failed: false, jobs: new Set() };

  // As Response.text() decodes (UTF-8, a byte-order mark dropped, bad bytes replaced).
  function parseReply(buffer) {
    try { return JSON.parse(new TextDecoder("utf-8").decode(buffer)); } catch (error) { return null; }
  }

  // The worker's whole program: it sees nothing of the page. A slice holds at most
  // sliceItems items or, past its first item, about sliceCharacters characters, so that
  // reading it back stays a few milliseconds.
  function replyReader(sliceItems, sliceCharacters) {
    function weight(item) {
      if (typeof item === "string") { return 16 + item.length; }
      if (!item || typeof item !== "object") { return 16; }
      var total = 32;
      for (var key in item) {
        var value = item[key];
        total += key.length + (typeof value === "string" ? value.length : 16);
      }
      return total;
    }
    function postSlices(port, key, items) {
      var start = 0;
      while (start < items.length) {
        var end = start;
        var size = 0;
        while (end < items.length && end - start < sliceItems && (end === start || size < sliceCharacters)) {
          size += weight(items[end]);
          end += 1;
        }
        // As text: the page's own parse makes objects it reads faster than copies made for
        // it. One huge item alone is cheaper copied than parsed again.
        var slice = items.slice(start, end);
        port.postMessage(slice.length === 1 && size >= sliceCharacters ? { key: key, items: slice }
                                                                         : { key: key, text: JSON.stringify(slice) });
        start = end;
      }
    }
    self.onmessage = function (event) {
      var port = event.data.port;
      var body;
      try {
        body = JSON.parse(new TextDecoder("utf-8").decode(event.data.buffer));
      } catch (error) {
        port.postMessage({ failed: true });
        return;
      }
      // The arrays of the state (or of the reply itself) go in slices; the rest with the last
      // message, its arrays left empty.
      var inState = !!(body && typeof body === "object" && !Array.isArray(body) &&
                       body.state && typeof body.state === "object" && !Array.isArray(body.state));
      var holder = inState ? body.state : body;
      if (Array.isArray(holder)) {
        postSlices(port, null, holder);
        port.postMessage({ done: true, rootArray: true });
      } else if (holder && typeof holder === "object") {
        var keys = Object.keys(holder).filter(function (key) { return Array.isArray(holder[key]); });
        keys.forEach(function (key) { postSlices(port, key, holder[key]); holder[key] = []; });
        port.postMessage({ done: true, text: JSON.stringify(body), inState: inState, keys: keys });
      } else {
        port.postMessage({ done: true, text: JSON.stringify(body) });
      }
    };
  }

  function startReader() {
    if (reader.worker || reader.failed) { return reader.worker; }
    try {
      var program = "(" + replyReader.toString() + ")(2000, 262144);";
      // The address stays valid for the page's life: the worker may fetch it late.
      reader.worker = new Worker(URL.createObjectURL(new Blob([program], { type: "text/javascript" })));
      reader.worker.onerror = readerFailed;
    } catch (error) {
      reader.failed = true;
      reader.worker = null;
    }
    return reader.worker;
  }

  // A worker that cannot start or dies leaves its replies to be parsed here, as before.
  function readerFailed() {
    reader.failed = true;
    if (reader.worker) { reader.worker.terminate(); }
    reader.worker = null;
    var jobs = Array.from(reader.jobs);
    reader.jobs.clear();
    jobs.forEach(function (job) { job.parseHere(); });
  }

  // How replies are read: "worker", "here" (it failed) or "none" yet, and the replies in it.
  function replyReading() {
    return { reader: reader.worker ? "worker" : reader.failed ? "here" : "none", jobs: reader.jobs.size };
  }

  function parseApart(buffer, current) {
    var worker = startReader();
    if (!worker) { return Promise.resolve(parseReply(buffer)); }
    return new Promise(function (resolve) {
      var channel = new MessageChannel();
      var port = channel.port1;
      var slices = new Map();
      var job = {};
      function finish(body) {
        port.onmessage = null;
        port.close();
        reader.jobs.delete(job);
        resolve(body);
      }
      job.parseHere = function () { finish(parseReply(buffer)); };
      reader.jobs.add(job);
      port.onmessage = function (event) {
        // Decided before event.data is read: reading a slice is what costs.
        if (current && !current()) { finish(null); return; }
        var data = event.data;
        if (data.failed) { finish(null); return; }
        if (!data.done) {
          var key = data.key === null ? "" : data.key;
          if (!slices.has(key)) { slices.set(key, []); }
          slices.get(key).push(data.text !== undefined ? JSON.parse(data.text) : data.items);
          return;
        }
        function joined(key) {
          var parts = slices.get(key) || [];
          return parts.length === 1 ? parts[0] : Array.prototype.concat.apply([], parts);
        }
        if (data.rootArray) { finish(joined("")); return; }
        var body = JSON.parse(data.text);
        if (data.keys) {
          var holder = data.inState ? body.state : body;
          data.keys.forEach(function (key) { holder[key] = joined(key); });
        }
        finish(body);
      };
      // The buffer is copied, not moved: should the worker fail, it is parsed here.
      worker.postMessage({ buffer: buffer, port: channel.port2 }, [channel.port2]);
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
    var id = threadId || page.state.activeThreadId || "default";
    var revision = ++loadRevision;
    var startEpoch = page.epoch;
    var before = page.state;
    function current() { return page.epoch === startEpoch && revision === loadRevision; }
    return apiJSON(statePath(id), { current: current }).then(function (reply) {
      if (page.epoch !== startEpoch || revision !== loadRevision) { return false; }
      if (!reply.ok) {
        if (reply.status === 401) {
          forgetAccountData(accountId());
          advanceEpoch();
          page.state = signedOutState(id);
          page.render();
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
      if (background && (page.busy || page.state !== before)) { return false; }
      page.state = next;
      cacheThreadState(page.state, true);
      page.mergeCachedPackConversation();
      mergeDirectTurns();
      restoreRejectedReply();
      page.render({ scroll: !background });
      page.restoreDraft();
      if (now() - connected.refreshedAt > 300000) { page.refreshConnectedApps(false); }
      var job = runningJob(page.state);
      if (job && !page.busy) { resumeRun(job); }
      if (el.statusText.textContent === LOADING_ACCOUNT) { setStatus(""); }
      return true;
    }).catch(function (error) {
      if (page.epoch !== startEpoch || revision !== loadRevision) { return false; }
      setStatus("Could not load live state: " + errorText(error));
      page.state.runtime = { mode: "Backend unavailable" };
      page.renderHeader();
      return false;
    });
  }

  function resumeRun(job) {
    page.busy = true;
    page.startTurn("Reconnecting to your run\u2026");
    page.updateControls();
    var startEpoch = page.epoch;
    page.followHostedJob({ job: job }, page.state.activeThreadId, startEpoch).catch(function (error) {
      if (page.epoch === startEpoch) {
        page.finishAssistantTurn("I couldn\u2019t complete that request. " + errorText(error), "request-error");
      }
    }).then(function () {
      page.busy = false;
      page.removePendingPlaceholders(page.state.activeThreadId);
      page.updateControls();
      page.render();
    });
  }

  function restoreRejectedReply() {
    var key = (accountId() || "") + ":" + page.state.activeThreadId;
    var remembered = rejectedReplies.get(key);
    if (remembered && !page.state.messages.some(function (m) { return m.id === remembered.id; })) {
      page.state.messages = page.state.messages.concat([remembered]);
    }
  }

  var THREAD_ID = /^[A-Za-z0-9_-]{1,96}$/;

  function openThread(threadId) {
    var id = threadId === undefined || threadId === null ? "default" : String(threadId);
    if (!THREAD_ID.test(id) || page.busy) { return; }
    advanceEpoch();
    page.leavePackWorkspace();
    cacheThreadState(page.state, false);
    var cached = threadCache.get(id);
    var threads = page.state.threads;
    if (cached) {
      page.state = normalizeState(cached.state);
      page.state.threads = threads;
    } else {
      var shown = normalizeState(page.state);
      shown.activeThreadId = id;
      shown.messages = [];
      shown.jobs = [];
      shown.activePackSelection = null;
      page.state = shown;
    }
    page.render({ scroll: true });
    if (cached && cached.expires > now() && !hasRunningJob(cached.state)) {
      loadRevision += 1;
    } else {
      loadState(id, false);
    }
    page.scrollToBottom();
    el.promptInput.focus();
  }

  function newThread() {
    if (page.busy || page.attaching) { return Promise.resolve(); }
    page.busy = true;
    page.updateControls();
    if (page.openPack) {
      return page.preparePackThread(true).then(function () {
        page.busy = false;
        page.updateControls();
        el.promptInput.focus();
      });
    }
    advanceEpoch();
    var startEpoch = page.epoch;
    return apiJSON("/api/agent/new?surface=" + SURFACE, { method: "POST", body: "{}" }).then(function (reply) {
      if (page.epoch !== startEpoch) { return; }
      if (!reply.ok) { throw new Error(reply.body.error || ("HTTP " + reply.status)); }
      var next = normalizeState(reply.body.state || reply.body);
      next.activeThreadId = reply.body.activeThreadId || (reply.body.state && reply.body.state.activeThreadId) || "default";
      page.state = next;
      page.clearEditor();
      el.threadScroll.scrollTop = 0;
      page.render();
      el.promptInput.focus();
    }).catch(function (error) {
      setStatus("Could not start a new chat: " + errorText(error));
    }).then(function () {
      page.busy = false;
      page.updateControls();
    });
  }

  // ---- Storage ---------------------------------------------------------------------------

  function storageAccount() { return isGuest() ? null : accountId(); }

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
    var question = page.state.messages.filter(function (m) {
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
    var kept = storedDirectTurns(page.state.activeThreadId);
    if (!kept.length) { return; }
    var known = {};
    page.state.messages.forEach(function (m) { known[String(m.id)] = true; });
    var missing = kept.filter(function (m) { return !known[m.id]; });
    if (!missing.length) { return; }
    var last = 0;
    var timed = page.state.messages.concat(missing.map(function (m) {
      return { id: m.id, role: m.role, content: m.content, createdAt: m.createdAt, threadId: m.threadId };
    })).map(function (m) {
      var at = Date.parse(m.createdAt);
      // A message without a time stays after the one before it.
      last = isNaN(at) ? last : at;
      return { at: last, message: m };
    });
    timed.sort(function (a, b) { return a.at - b.at; });
    page.state.messages = timed.map(function (entry) { return entry.message; });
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

  page.emptyState = emptyState;
  page.now = now;
  page.iso = iso;
  page.uuid = uuid;
  page.errorText = errorText;
  page.putBounded = putBounded;
  page.accountId = accountId;
  page.isGuest = isGuest;
  page.normalizeState = normalizeState;
  page.setStatus = setStatus;
  page.advanceEpoch = advanceEpoch;
  page.forgetAccountData = forgetAccountData;
  page.cacheThreadState = cacheThreadState;
  page.signedOutState = signedOutState;
  page.api = api;
  page.apiJSON = apiJSON;
  page.replyReading = replyReading;
  page.bridgeRequest = bridgeRequest;
  page.resolvePending = resolvePending;
  page.checkOpenAIStatus = checkOpenAIStatus;
  page.applyOpenAIStatus = applyOpenAIStatus;
  page.loadState = loadState;
  page.openThread = openThread;
  page.newThread = newThread;
  page.storageAccount = storageAccount;
  page.storageGet = storageGet;
  page.storageSet = storageSet;
  page.storageRemove = storageRemove;
  page.storageKeys = storageKeys;
  page.storedObject = storedObject;
  page.saveDirectTurn = saveDirectTurn;
  page.withDirectTurns = withDirectTurns;
  page.el = el;
  page.handlers = handlers;
  page.SURFACE = SURFACE;
  page.LOADING_ACCOUNT = LOADING_ACCOUNT;
  page.PROMPT_CARDS = PROMPT_CARDS;
  page.connected = connected;
  page.pending = pending;
  page.hostedRequestIds = hostedRequestIds;
  page.rejectedReplies = rejectedReplies;
  page.imageCache = imageCache;
})();
