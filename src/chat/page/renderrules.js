// What the chat page shows of its messages, without the document: which messages it lists,
// which of them a new state changes, how many it builds at once, how far a long message
// shows before "Show more", and how a revealed answer advances. The renderer touches only
// what these rules name, so a state that brings nothing new costs no rendering.
(function (root) {
  "use strict";

  var CONTEXT_START = "[[TORVANE_WORKSPACE_CONTEXT]]";
  var CONTEXT_END = "[[END_TORVANE_WORKSPACE_CONTEXT]]";

  // The service's welcome and setup notes of the direct path are never listed.
  function visibleMessages(messages) {
    var out = [];
    for (var i = 0; i < messages.length; i += 1) {
      var id = String(messages[i].id || "");
      if (id !== "local-ai-welcome" && id.indexOf("local-openai-setup") !== 0) {
        out.push(messages[i]);
      }
    }
    return out;
  }

  // A user message the page sent with its pack's context shows only what the user typed.
  function displayedContent(message) {
    var content = typeof message.content === "string" ? message.content : "";
    if (message.role === "user" && content.indexOf(CONTEXT_START) === 0) {
      var at = content.indexOf(CONTEXT_END);
      if (at !== -1) {
        return content.slice(at + CONTEXT_END.length).replace(/^\s*user request:/i, "").trim();
      }
    }
    return content;
  }

  // What the page paints of a message; two messages with the same look paint the same.
  function lookOf(message) {
    return { role: message.role === "user" ? "user" : "assistant", pending: !!message.pending, content: displayedContent(message) };
  }

  function sameLook(a, b) {
    return !!a && !!b && a.role === b.role && a.pending === b.pending && a.content === b.content;
  }

  // The key of each message's entry: its id. A message without one is keyed by its place;
  // a repeated id names no second entry (null: not shown twice).
  function keysOf(messages) {
    var seen = new Set();
    var keys = [];
    for (var i = 0; i < messages.length; i += 1) {
      var id = messages[i].id;
      var key = id === undefined || id === null || id === "" ? "\u0000" + i : String(id);
      if (seen.has(key)) {
        keys.push(null);
      } else {
        seen.add(key);
        keys.push(key);
      }
    }
    return keys;
  }

  // Where the built part of a thread starts: at the oldest message built before while it is
  // still listed (anchorIndex, -1 when gone), else as many of the newest as were built; never
  // with fewer than `initial` of the newest.
  function windowStart(total, anchorIndex, builtCount, initial) {
    var first = anchorIndex >= 0 ? anchorIndex : total - Math.max(builtCount, 0);
    return Math.max(0, Math.min(first, total - initial));
  }

  // Which messages from `first` on need painting against what is painted (painted(key) is
  // the look painted under that key, or undefined): the new ones and the changed ones, by
  // index. And which painted keys (paintedKeys) the state no longer builds.
  function changes(painted, paintedKeys, messages, keys, first) {
    var update = [];
    var kept = new Set();
    for (var i = Math.max(first, 0); i < messages.length; i += 1) {
      var key = keys[i];
      if (key === null) { continue; }
      kept.add(key);
      if (!sameLook(painted(key), lookOf(messages[i]))) {
        update.push(i);
      }
    }
    var remove = [];
    paintedKeys.forEach(function (key) {
      if (!kept.has(key)) { remove.push(key); }
    });
    return { update: update, remove: remove };
  }

  // How much of a long message shows: up to `limit` UTF-16 units, ending after a line break
  // when one falls in the second half, never inside a surrogate pair.
  function shownLength(text, limit) {
    if (text.length <= limit) { return text.length; }
    var cut = text.lastIndexOf("\n", limit - 1) + 1;
    if (cut < limit / 2) {
      cut = limit;
      var last = text.charCodeAt(cut - 1);
      if (last >= 0xd800 && last <= 0xdbff) { cut -= 1; }
    }
    return cut;
  }

  // The next word of a reveal: optional white space, non-space characters, trailing white
  // space, at most 32 UTF-16 units, never ending inside a surrogate pair.
  function nextWord(text, from) {
    var match = /^\s*\S*\s*/.exec(text.slice(from, from + 64));
    var length = match && match[0].length ? match[0].length : text.length - from;
    length = Math.min(length, 32);
    var last = text.charCodeAt(from + length - 1);
    if (length > 1 && last >= 0xd800 && last <= 0xdbff) { length -= 1; }
    return length;
  }

  root.TorvaneRenderRules = {
    visibleMessages: visibleMessages,
    displayedContent: displayedContent,
    lookOf: lookOf,
    sameLook: sameLook,
    keysOf: keysOf,
    windowStart: windowStart,
    changes: changes,
    shownLength: shownLength,
    nextWord: nextWord
  };
})(typeof window !== "undefined" ? window : this);
