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

  // The listing of a thread (visibleMessages and keysOf together, with each key's index),
  // kept from one state to the next. Both depend only on the messages' ids in order, so a
  // state whose ids start as the last one's did reads on from where they part: a streamed
  // update or a refresh that adds a message costs one comparison per message, not the
  // reading of every id again. list(messages) answers {messages, keys, indexOf(key)} as the
  // two rules would, without copies: `messages` is the given array itself when it hides
  // nothing, and the keys and indexOf hold until the next list().
  function createListing() {
    var ids = [];            // the id of each message listed last, hidden ones too
    var hidden = [];         // the indexes of the hidden ones among them, ascending
    var keys = [];           // one per visible message
    var indexes = new Map(); // key -> its index among the visible messages

    function hides(id) {
      var text = String(id || "");
      return text === "local-ai-welcome" || text.indexOf("local-openai-setup") === 0;
    }

    function list(messages) {
      var same = 0;
      var limit = Math.min(ids.length, messages.length);
      while (same < limit && messages[same].id === ids[same]) { same += 1; }
      // Forget what the messages from `same` on listed.
      var hiddenKept = 0;
      while (hiddenKept < hidden.length && hidden[hiddenKept] < same) { hiddenKept += 1; }
      hidden.length = hiddenKept;
      var visibleKept = same - hiddenKept;
      for (var k = visibleKept; k < keys.length; k += 1) {
        if (keys[k] !== null) { indexes.delete(keys[k]); }
      }
      keys.length = visibleKept;
      ids.length = same;
      for (var i = same; i < messages.length; i += 1) {
        var id = messages[i].id;
        ids.push(id);
        if (hides(id)) {
          hidden.push(i);
          continue;
        }
        var key = id === undefined || id === null || id === "" ? "\u0000" + keys.length : String(id);
        if (indexes.has(key)) {
          keys.push(null);
        } else {
          indexes.set(key, keys.length);
          keys.push(key);
        }
      }
      var visible;
      if (!hidden.length) {
        visible = messages;
      } else {
        visible = [];
        var from = 0;
        hidden.forEach(function (at) {
          if (at > from) { visible = visible.concat(messages.slice(from, at)); }
          from = at + 1;
        });
        if (from < messages.length) { visible = visible.concat(messages.slice(from)); }
      }
      return {
        messages: visible,
        keys: keys,
        indexOf: function (key) { var at = indexes.get(key); return at === undefined ? -1 : at; }
      };
    }

    return { list: list };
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

  // Where the slice of a long text that starts at `from` ends: after the last line break
  // within `size` units, else after `size` units (never inside a surrogate pair), else at the
  // text's end.
  function sliceEnd(text, from, size) {
    var reach = from + size;
    if (reach >= text.length) { return text.length; }
    var end = text.lastIndexOf("\n", reach - 1) + 1;
    if (end <= from) {
      end = reach;
      var last = text.charCodeAt(end - 1);
      if (last >= 0xd800 && last <= 0xdbff && end - 1 > from) { end -= 1; }
    }
    return end;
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
    createListing: createListing,
    windowStart: windowStart,
    changes: changes,
    shownLength: shownLength,
    sliceEnd: sliceEnd,
    nextWord: nextWord
  };
})(typeof window !== "undefined" ? window : this);
