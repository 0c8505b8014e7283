// The chat page's hooks for the client, and its start: the last page script, after the page
// state, renderer, run follower, composer and pack mode.
(function (page) {
  "use strict";

  var LOADING_ACCOUNT = page.LOADING_ACCOUNT;
  var connected = page.connected;
  var el = page.el;
  var handlers = page.handlers;
  var pending = page.pending;

  // ---- Hooks the client calls ------------------------------------------------------------

  window.torvaneDesktopOpenThread = function (threadId) { page.openThread(threadId); };
  window.torvaneDesktopRefreshConversationHistory = function () {
    page.refreshConnectedApps(true);
    if (!page.busy) { page.loadState(page.state.activeThreadId, true); }
  };
  window.torvaneDesktopNewThread = function () { page.newThread(); };
  window.torvaneDesktopSetModelProvider = function (value) {
    var input = value && typeof value === "object" ? value : {};
    var mode = String(input.mode || "").toLowerCase();
    page.provider = { mode: mode === "openai" || mode === "anthropic" ? mode : "auto",
      title: typeof input.title === "string" && input.title ? input.title : "Auto" };
    page.renderHeader();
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
    page.setEditorText(String(prompt || ""));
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
    page.forgetAccountData(page.accountId());
    page.advanceEpoch();
    page.state = page.signedOutState(page.state.activeThreadId);
    page.render();
    page.setStatus("Sign in to continue.");
  };
  window.torvaneDesktopResetForAccountTransition = function () {
    connected.refreshedAt = 0;
    page.forgetAccountData(page.accountId());
    page.advanceEpoch();
    page.state = page.emptyState("default", "Checking account");
    page.setConnectedApps([]);
    page.render();
    page.setStatus(LOADING_ACCOUNT);
    if (page.openPack) { page.reopenPackWorkspace(); } else { page.loadState("default", false); }
  };
  window.torvaneDesktopOpenPackWorkspace = function (payload) { page.openPackWorkspace(payload, false); };
  window.torvaneDesktopSelectPackAgent = function (helperId) { page.selectPackHelper(helperId, false); };
  window.torvaneDesktopResetForUnavailableSession = function () {
    connected.refreshedAt = 0;
    page.advanceEpoch();
    page.state = page.emptyState("default", "Backend unavailable");
    page.setConnectedApps([]);
    page.render();
    page.setStatus("Account status is unavailable.");
  };
  window.torvaneDesktopSpeechUpdate = function (payload) {
    var update = payload && typeof payload === "object" ? payload : {};
    if (typeof update.transcript === "string") { page.setEditorText(update.transcript); }
    switch (update.status) {
    case "recording":
    case "requesting":
      page.setDictating(true);
      page.setStatus(update.message || "Listening...");
      break;
    case "final":
      page.setDictating(true);
      page.setStatus(update.message || "Dictation added.", 1500);
      break;
    case "stopped":
      page.setDictating(false);
      page.setStatus(update.message || "Dictation stopped.", 1500);
      break;
    case "error":
      page.setDictating(false);
      page.setStatus(update.message || "Dictation could not start.");
      // Something the user has to act on (a microphone to plug in or allow): read at a glance,
      // not as the fine print above the disclaimer.
      el.statusText.classList.add("alert");
      break;
    }
  };
  window.torvaneDesktopOpenAIUpdate = function (reply) {
    page.applyOpenAIStatus(reply);
    page.resolvePending(pending.openAI, reply);
  };
  window.torvaneDesktopActionUpdate = function (reply) { page.resolvePending(pending.action, reply); };

  // ---- Start -----------------------------------------------------------------------------

  // Nothing here reads the layout: the page's first layout (every element, its fonts) is the
  // first frame's work, not a part of the task that parses the page and runs its scripts.
  page.resizeEditorInFrame();
  page.renderPromptCards();
  page.render({ hold: true });
  page.warmMessageFontsWhenIdle();
  page.checkOpenAIStatus();
  page.refreshConnectedApps(true);
  page.loadState("default", false);
  function reloadInBackground() {
    if (document.hidden || page.busy || page.backgroundLoading || page.openPack) { return; }
    page.backgroundLoading = true;
    page.loadState(page.state.activeThreadId, true).then(function () { page.backgroundLoading = false; });
  }

  // The periodic reload only runs while the page is shown: a hidden page would skip every tick
  // anyway, and an armed interval still wakes the renderer and the client every period.
  var REFRESH_PERIOD = 15000;
  var refresh = { timer: null, lastTick: page.now() };
  function refreshTick() {
    refresh.lastTick = page.now();
    reloadInBackground();
  }
  function armRefresh() {
    if (refresh.timer === null) { refresh.timer = setInterval(refreshTick, REFRESH_PERIOD); }
  }
  function disarmRefresh() {
    if (refresh.timer !== null) { clearInterval(refresh.timer); refresh.timer = null; }
  }
  document.addEventListener("visibilitychange", function () {
    if (document.hidden) { disarmRefresh(); return; }
    // A tick missed while hidden runs now; the next one follows a full period later.
    if (refresh.timer === null && page.now() - refresh.lastTick >= REFRESH_PERIOD) { refreshTick(); }
    armRefresh();
  });
  if (!document.hidden) { armRefresh(); }
  window.addEventListener("focus", function () {
    page.refreshConnectedApps(false);
    reloadInBackground();
  });

  // Hooks exist now: the client may deliver what it kept for the page.
  if (handlers.conversation) {
    try { handlers.conversation.postMessage({ action: "chatPageReady" }); } catch (error) {}
  }

  window.torvaneChatPageDebug = {
    state: function () { return page.state; },
    isBusy: function () { return page.busy; },
    packSelection: function () { return page.currentSelection(); },
    render: page.render,
    refreshArmed: function () { return refresh.timer !== null; },
    // Moves the last periodic reload back in time, as if the page had been hidden that long.
    backdateRefresh: function (ms) { refresh.lastTick -= ms; },
    replyReading: page.replyReading,
    setState: function (value) { page.advanceEpoch(); page.state = page.normalizeState(value); page.render({ scroll: true }); }
  };

  // The scripts hold the page between them now; nothing else on the page reaches it.
  delete window.TorvaneChatPage;
})(window.TorvaneChatPage);
