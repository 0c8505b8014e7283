// How the chat page scopes a conversation to an agent pack, without the page: the pack
// selection a conversation is tied to, what a message carries, the stored keys of an
// account's pack conversations and which of them give way when there are too many.
(function (root) {
  "use strict";

  var THREAD_PREFIX = "torvane.pack.thread.";
  var CONVERSATION_PREFIX = "torvane.pack.conversation.";
  var MAX_CONVERSATIONS = 20;
  var MAX_MESSAGES = 80;
  var MAX_EVENTS = 30;
  var DEFAULT_TITLE = "My business team";

  function trimmedOrNull(value) {
    if (typeof value !== "string" && typeof value !== "number") { return null; }
    var text = String(value).trim();
    return text ? text : null;
  }

  // The service may echo the version as a number or as its text; anything else is 1.
  function versionNumber(value) {
    if (typeof value === "number" && isFinite(value)) { return value; }
    if (typeof value === "string" && /^\s*\d+(\.\d+)?\s*$/.test(value)) { return Number(value); }
    return 1;
  }

  function normalizeSelection(value) {
    if (!value || typeof value !== "object") { return null; }
    var packId = trimmedOrNull(value.packId);
    if (!packId) { return null; }
    return {
      packId: packId,
      packVersion: versionNumber(value.packVersion),
      helperId: trimmedOrNull(value.helperId),
      workflowId: trimmedOrNull(value.workflowId)
    };
  }

  function selectionsMatch(a, b) {
    var x = normalizeSelection(a);
    var y = normalizeSelection(b);
    return !!(x && y && x.packId === y.packId && x.packVersion === y.packVersion &&
              x.helperId === y.helperId && x.workflowId === y.workflowId);
  }

  function packId(pack) {
    return pack && typeof pack === "object" ? trimmedOrNull(pack.id) : null;
  }

  function currentSelection(pack, helperId, workflowId) {
    if (!packId(pack)) { return null; }
    return normalizeSelection({ packId: pack.id, packVersion: pack.version, helperId: helperId, workflowId: workflowId });
  }

  // What a message carries: the version travels as text here, empty ids are left out.
  function workspaceContext(pack, helperId, workflowId) {
    var id = packId(pack);
    if (!id) { return null; }
    var version = trimmedOrNull(pack.version);
    var context = { packId: id, packVersion: version || "1" };
    var helper = trimmedOrNull(helperId);
    var workflow = trimmedOrNull(workflowId);
    if (helper) { context.helperId = helper; }
    if (workflow) { context.workflowId = workflow; }
    return context;
  }

  function accessContext(pack) {
    var policy = pack && pack.accessPolicy;
    if (!policy || typeof policy !== "object") { return null; }
    var id = trimmedOrNull(policy.id);
    var dataMode = trimmedOrNull(policy.requiredDataMode);
    var attestation = trimmedOrNull(policy.requiredAttestationId);
    if (!id || !dataMode || !attestation) { return null; }
    return { policyId: id, dataMode: dataMode, attestationId: attestation };
  }

  function hasAccessPolicy(pack) {
    return !!(pack && pack.accessPolicy && typeof pack.accessPolicy === "object");
  }

  function connectedAppsDisabled(pack) {
    return hasAccessPolicy(pack) && pack.accessPolicy.connectedApps === "disabled";
  }

  function accountScope(accountId) { return encodeURIComponent(String(accountId)); }
  function threadKey(accountId, pack) { return THREAD_PREFIX + accountScope(accountId) + "." + packId(pack); }
  function conversationPrefix(accountId) { return CONVERSATION_PREFIX + accountScope(accountId) + "."; }
  function conversationKey(accountId, pack, threadId) {
    return conversationPrefix(accountId) + packId(pack) + "." + threadId;
  }

  function validSavedAt(value) { return typeof value === "number" && isFinite(value); }

  // others: the account's stored conversations except the one about to be saved, as
  // {key, savedAt}. Returns the keys to remove so that the new one makes at most 20: the
  // ones saved longest ago, those without a usable time first.
  function keysToEvict(others) {
    var surplus = others.length - (MAX_CONVERSATIONS - 1);
    if (surplus <= 0) { return []; }
    var ordered = others.map(function (entry, index) { return { key: entry.key, savedAt: entry.savedAt, index: index }; });
    ordered.sort(function (a, b) {
      var av = validSavedAt(a.savedAt);
      var bv = validSavedAt(b.savedAt);
      if (av !== bv) { return av ? 1 : -1; }
      if (av && a.savedAt !== b.savedAt) { return a.savedAt - b.savedAt; }
      return a.index - b.index;
    });
    return ordered.slice(0, surplus).map(function (entry) { return entry.key; });
  }

  function conversationRecord(selection, messages, events, savedAt) {
    var kept = (messages || []).filter(function (m) { return m && typeof m === "object" && !m.pending; });
    return {
      packSelection: normalizeSelection(selection),
      savedAt: savedAt,
      messages: kept.slice(-MAX_MESSAGES),
      events: (events || []).slice(0, MAX_EVENTS)
    };
  }

  function text(value) { return typeof value === "string" ? value : ""; }

  function texts(pack, runtimeMode, providerTitle) {
    var title = text(pack.title) || DEFAULT_TITLE;
    return {
      workspaceTitle: text(pack.workspaceName) || title + " Workspace",
      welcomeTitle: "What should " + title + " handle?",
      welcomeText: "This chat and its active agents stay focused on " + text(pack.subtitle).toLowerCase() + ".",
      sectionTitle: title + " activity",
      runtimeText: title + " scope \u00b7 " + (runtimeMode || "Live backend") + " \u00b7 " + providerTitle
    };
  }

  function conversationTitle(pack) { return text(pack && pack.title).trim() || DEFAULT_TITLE; }

  function helpers(pack) {
    return (Array.isArray(pack && pack.helpers) ? pack.helpers : []).filter(function (h) {
      return h && typeof h === "object" && trimmedOrNull(h.id) && typeof h.name === "string" && h.name.trim();
    }).map(function (h) { return { id: String(h.id).trim(), name: h.name.trim() }; });
  }

  function workflowCards(pack) {
    return (Array.isArray(pack && pack.workflows) ? pack.workflows : []).filter(function (w) {
      return w && typeof w === "object" && trimmedOrNull(w.id) && typeof w.prompt === "string" && w.prompt.trim();
    }).slice(0, 3).map(function (w) {
      return { id: String(w.id).trim(), title: text(w.title), detail: text(w.detail), prompt: w.prompt };
    });
  }

  root.TorvanePackScope = {
    THREAD_PREFIX: THREAD_PREFIX,
    CONVERSATION_PREFIX: CONVERSATION_PREFIX,
    trimmedOrNull: trimmedOrNull,
    normalizeSelection: normalizeSelection,
    selectionsMatch: selectionsMatch,
    currentSelection: currentSelection,
    workspaceContext: workspaceContext,
    accessContext: accessContext,
    hasAccessPolicy: hasAccessPolicy,
    connectedAppsDisabled: connectedAppsDisabled,
    threadKey: threadKey,
    conversationPrefix: conversationPrefix,
    conversationKey: conversationKey,
    keysToEvict: keysToEvict,
    conversationRecord: conversationRecord,
    texts: texts,
    conversationTitle: conversationTitle,
    helpers: helpers,
    workflowCards: workflowCards
  };
})(typeof window !== "undefined" ? window : this);
