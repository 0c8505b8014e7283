// The chat page as an agent pack's workspace: its helpers and workflows, the conversation
// scoped to the selection, and what the page keeps of it for the account.
(function (page) {
  "use strict";

  var SURFACE = page.SURFACE;
  var el = page.el;
  var Pack = window.TorvanePackScope;

  // ---- Agent packs -----------------------------------------------------------------------

  var defaultSpecialists = Array.prototype.map.call(el.modelSelect.options, function (option) { return option.textContent; });


  function currentHelperId() {
    var option = el.modelSelect.options[el.modelSelect.selectedIndex];
    return option && option.dataset.helperId ? option.dataset.helperId : null;
  }

  function currentSelection() {
    return page.openPack ? Pack.currentSelection(page.openPack, currentHelperId(), page.selectedWorkflowId) : null;
  }

  function packWorkspaceContext() {
    return page.openPack ? Pack.workspaceContext(page.openPack, currentHelperId(), page.selectedWorkflowId) : null;
  }

  function rememberedPackThread() {
    var account = page.storageAccount();
    return account && page.openPack ? page.storageGet(Pack.threadKey(account, page.openPack)) : null;
  }

  function rememberPackThread(threadId) {
    var account = page.storageAccount();
    if (account && page.openPack && threadId && threadId !== "default") {
      page.storageSet(Pack.threadKey(account, page.openPack), threadId);
    }
  }

  function savePackConversation(selection) {
    var account = page.storageAccount();
    var threadId = page.state.activeThreadId;
    if (!page.openPack || !account || !threadId || threadId === "default") { return; }
    var key = Pack.conversationKey(account, page.openPack, threadId);
    var others = page.storageKeys(Pack.conversationPrefix(account)).filter(function (k) { return k !== key; }).map(function (k) {
      var stored = page.storedObject(k);
      return { key: k, savedAt: stored ? stored.savedAt : undefined };
    });
    Pack.keysToEvict(others).forEach(page.storageRemove);
    var messages = page.state.messages.filter(function (m) { return !m.threadId || m.threadId === threadId; });
    var record = Pack.conversationRecord(selection || page.state.activePackSelection || currentSelection(), messages,
                                         page.state.events, page.now());
    page.storageSet(key, JSON.stringify(record));
  }

  // The service may not know a conversation the page kept (or may have emptied it).
  function mergeCachedPackConversation() {
    var account = page.storageAccount();
    var threadId = page.state.activeThreadId;
    if (!page.openPack || !account || !threadId || threadId === "default") { return; }
    var key = Pack.conversationKey(account, page.openPack, threadId);
    var cached = page.storedObject(key);
    if (!cached) { return; }
    var hasMessages = page.state.messages.some(function (m) { return String(m.id) !== "local-ai-welcome"; });
    if (hasMessages) { return; }
    var listed = page.state.threads.some(function (t) { return t && t.id === threadId; });
    if (!listed) {
      var messages = Array.isArray(cached.messages) ? cached.messages.filter(function (m) { return m && typeof m === "object"; }) : [];
      if (messages.length) {
        page.state.messages = messages;
        page.state.events = Array.isArray(cached.events) ? cached.events : [];
      }
      return;
    }
    var selection = Pack.normalizeSelection(cached.packSelection);
    if (selection) { page.storageSet(key, JSON.stringify({ packSelection: selection })); } else { page.storageRemove(key); }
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
    var run = page.packPreparation.catch(function () {}).then(function () {
      if (!page.openPack) { return page.state.activeThreadId || "default"; }
      var selection = currentSelection();
      var active = page.state.activeThreadId;
      if (!fresh && selection && active && active !== "default") {
        var summary = (page.state.threads || []).filter(function (t) { return t && t.id === active; })[0];
        var confirmed = page.state.activePackSelection || (summary && summary.packSelection);
        if (Pack.selectionsMatch(confirmed, selection)) {
          rememberPackThread(active);
          return active;
        }
      }
      return createPackThread(selection);
    }).catch(function (error) {
      page.setStatus(page.errorText(error, "Could not prepare your team conversation."));
      return null;
    });
    page.packPreparation = run;
    return run;
  }

  function createPackThread(selection) {
    if (!selection) { return Promise.resolve(null); }
    var startEpoch = page.epoch;
    var body = JSON.stringify({ title: Pack.conversationTitle(page.openPack), workspaceContext: selection });
    return page.apiJSON("/api/agent/new?surface=" + SURFACE, { method: "POST", body: body }).then(function (reply) {
      if (page.epoch !== startEpoch || !Pack.selectionsMatch(currentSelection(), selection)) { return null; }
      if (!reply.ok) { throw new Error(reply.body.error || "Could not create your team conversation"); }
      var raw = reply.body.state && typeof reply.body.state === "object" ? reply.body.state : reply.body;
      var threadId = typeof raw.activeThreadId === "string" && raw.activeThreadId ? raw.activeThreadId
        : (typeof reply.body.activeThreadId === "string" ? reply.body.activeThreadId : "");
      if (!threadId || threadId === "default" || !Pack.selectionsMatch(raw.activePackSelection, selection)) {
        throw new Error("The team conversation was not confirmed. Please try again.");
      }
      var next = page.normalizeState(raw);
      next.activeThreadId = threadId;
      page.state = next;
      page.cacheThreadState(page.state, true);
      rememberPackThread(threadId);
      savePackConversation(selection);
      page.render({ scroll: true });
      page.setStatus("");
      return threadId;
    });
  }

  function selectPackHelper(helperId, keepWorkflow) {
    if (!keepWorkflow) {
      page.selectedWorkflowId = null;
      page.renderPromptCards();
    }
    var id = page.openPack ? Pack.trimmedOrNull(helperId) : null;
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
    page.renderHeader();
    return keepWorkflow ? Promise.resolve(null) : preparePackThread(false);
  }

  function chooseWorkflow(card) {
    if (page.busy) { return; }
    page.selectedWorkflowId = card.id;
    selectPackHelper(null, true);
    page.renderPromptCards();
    preparePackThread(false);
    page.setEditorText(card.prompt);
    el.promptInput.focus();
  }

  function versionText(pack) { return pack.version === undefined || pack.version === null ? "" : String(pack.version); }

  // The same pack with the helper and workflow the page shows, or with the ones the client
  // handed over last: a repeat from the client must not undo a choice made on the page since.
  function samePackScope(payload) {
    if (!page.openPack || String(page.openPack.id) !== String(payload.id) || versionText(page.openPack) !== versionText(payload)) {
      return false;
    }
    var helperId = Pack.trimmedOrNull(payload.selectedHelperId);
    var workflowId = Pack.trimmedOrNull(payload.selectedWorkflowId);
    return (currentHelperId() === helperId && page.selectedWorkflowId === workflowId) ||
      (!!page.lastHandOver && page.lastHandOver.helperId === helperId && page.lastHandOver.workflowId === workflowId);
  }

  function openPackWorkspace(payload, reopen) {
    if (!payload || typeof payload !== "object" || !Pack.trimmedOrNull(payload.id)) { return; }
    var helperId = Pack.trimmedOrNull(payload.selectedHelperId);
    var starter = typeof payload.starterPrompt === "string" ? payload.starterPrompt.trim() : "";
    // The client hands the same pack over again when a load finishes, a retry lands or its
    // view reappears: the conversation already being prepared carries on instead of a
    // second one being created beside it.
    var repeated = !reopen && page.packOpening && !page.packOpening.failed && samePackScope(payload);
    if (!reopen) {
      page.lastHandOver = { helperId: helperId, workflowId: Pack.trimmedOrNull(payload.selectedWorkflowId) };
    }
    if (repeated) {
      page.openPack = payload;
      page.renderPromptCards();
      page.renderHeader();
      if (starter) {
        var opening = page.packOpening;
        opening.done.then(function (ready) {
          if (ready && page.packOpening === opening) { window.torvaneDesktopPreparePrompt(starter, el.modelSelect.value); }
        });
      }
      return;
    }
    page.advanceEpoch();
    page.openPack = payload;
    // The agent chat's draft came back as the page loaded; it is no text for this pack.
    if (page.restoredDraft !== null && page.editorText() === page.restoredDraft) { page.clearEditor(); }
    page.restoredDraft = null;
    page.selectedWorkflowId = Pack.trimmedOrNull(payload.selectedWorkflowId);
    if (Pack.connectedAppsDisabled(payload)) { page.setConnectedApps([]); }
    fillModelSelect(payload);
    selectPackHelper(helperId, true);
    page.renderPromptCards();
    var shown = page.normalizeState(page.state);
    shown.activeThreadId = "default";
    shown.messages = [];
    shown.jobs = [];
    shown.events = [];
    shown.activePackSelection = null;
    page.state = shown;
    page.render({ scroll: true });
    var startEpoch = page.epoch;
    var current = { failed: false, done: null };
    page.packOpening = current;
    current.done = page.loadState("default", false).then(function (loaded) {
      if (!loaded) { current.failed = true; }
      if (page.epoch !== startEpoch || page.isGuest()) { return false; }
      var remembered = rememberedPackThread();
      var known = remembered && page.state.threads.some(function (t) { return t && t.id === remembered; });
      return known ? page.loadState(remembered, false).then(function () { return page.epoch === startEpoch; }) : true;
    }).then(function (go) {
      if (!go) { return false; }
      var selection = currentSelection();
      return preparePackThread(false).then(function (threadId) {
        if (!threadId) { current.failed = true; }
        return !!threadId && page.epoch === startEpoch && Pack.selectionsMatch(selection, currentSelection());
      });
    }).then(function (ready) {
      if (ready && starter) { window.torvaneDesktopPreparePrompt(starter, el.modelSelect.value); }
      return ready;
    });
  }

  function reopenPackWorkspace() {
    var payload = {};
    Object.keys(page.openPack).forEach(function (key) { payload[key] = page.openPack[key]; });
    payload.selectedHelperId = currentHelperId() || "";
    payload.selectedWorkflowId = page.selectedWorkflowId || "";
    payload.starterPrompt = "";
    openPackWorkspace(payload, true);
  }

  function leavePackWorkspace() {
    if (!page.openPack) { return; }
    page.openPack = null;
    page.selectedWorkflowId = null;
    page.packOpening = null;
    page.lastHandOver = null;
    fillModelSelect(null);
    page.renderPromptCards();
    page.renderHeader();
  }

  page.currentSelection = currentSelection;
  page.packWorkspaceContext = packWorkspaceContext;
  page.savePackConversation = savePackConversation;
  page.mergeCachedPackConversation = mergeCachedPackConversation;
  page.preparePackThread = preparePackThread;
  page.selectPackHelper = selectPackHelper;
  page.chooseWorkflow = chooseWorkflow;
  page.openPackWorkspace = openPackWorkspace;
  page.reopenPackWorkspace = reopenPackWorkspace;
  page.leavePackWorkspace = leavePackWorkspace;
})(window.TorvaneChatPage);
