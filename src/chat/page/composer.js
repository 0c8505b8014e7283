// The chat page's composer: the editor, connected-app chips and mentions, attachments,
// dictation, the controls and the prompt cards.
(function (page) {
  "use strict";

  var PROMPT_CARDS = page.PROMPT_CARDS;
  var connected = page.connected;
  var el = page.el;
  var handlers = page.handlers;
  var Mentions = window.TorvaneMentions;
  var Pack = window.TorvanePackScope;

  // ---- Connected apps --------------------------------------------------------------------

  function setConnectedApps(apps) {
    connected.apps = apps;
    renderConnectorStrip();
  }

  function refreshConnectedApps(force) {
    // A pack that keeps connected apps out never asks for them.
    if (page.openPack && Pack.connectedAppsDisabled(page.openPack)) {
      setConnectedApps([]);
      return Promise.resolve();
    }
    if (connected.refreshing) { return Promise.resolve(); }
    if (!force && page.now() - connected.refreshedAt < 120000) { return Promise.resolve(); }
    connected.refreshing = true;
    var startEpoch = page.epoch;
    return page.apiJSON("/api/connectors", { cache: "no-store" }).then(function (reply) {
      if (page.epoch !== startEpoch) { return; }
      if (!reply.ok) { throw new Error(reply.body.error || "HTTP " + reply.status); }
      connected.error = "";
      connected.refreshedAt = page.now();
      var list = Array.isArray(reply.body.connectors) ? reply.body.connectors : [];
      setConnectedApps(list.filter(function (c) { return c && c.status === "connected"; }).map(function (c) {
        return { slug: String(c.slug || ""), name: String(c.name || c.slug || "") };
      }));
    }).catch(function () {
      if (page.epoch !== startEpoch) { return; }
      connected.error = "Connected apps could not be refreshed. The displayed list may be out of date. Open Connectors to retry.";
    }).then(function () {
      connected.refreshing = false;
      if (page.epoch !== startEpoch && !page.isGuest()) { refreshConnectedApps(true); }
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
    var account = page.accountId();
    return account && !page.isGuest() && !page.openPack ? page.DRAFT_PREFIX + encodeURIComponent(account) : null;
  }

  function saveDraft() {
    var key = page.draftRestored ? draftKey() : null;
    if (!key) { return; }
    var text = editorText();
    if (text.trim()) { page.storageSet(key, text.slice(0, 100000)); } else { page.storageRemove(key); }
  }

  // Once per page, when the account is known. Text already in the editor (a prompt handed over
  // while the page loaded) is newer than the stored draft and replaces it.
  function restoreDraft() {
    if (page.draftRestored || !draftKey()) { return; }
    page.draftRestored = true;
    var stored = page.storageGet(draftKey());
    if (editorText().trim()) { saveDraft(); } else if (stored) { setEditorText(stored); page.restoredDraft = editorText(); }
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

  // At the page's start the editor's height waits for the first frame: measuring it at once
  // would lay out the whole page (and look up its fonts) inside the start's script, one task
  // with the parse, where the frame lays it out anyway. The width observer below measures it
  // in that frame, once laid out; without one, a frame callback does. A hidden page has no
  // frames: a task of its own.
  function resizeEditorInFrame() {
    if (document.hidden) { setTimeout(resizeEditor, 0); } else if (!window.ResizeObserver) { requestAnimationFrame(resizeEditor); }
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
    var query = page.busy || before === null ? null : Mentions.mentionQuery(before);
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
    page.attachments.forEach(function (file) {
      var chip = document.createElement("span");
      chip.className = "chip";
      chip.appendChild(document.createTextNode(file.name));
      var remove = document.createElement("button");
      remove.type = "button";
      remove.textContent = " \u00d7";
      remove.setAttribute("aria-label", "Remove " + file.name);
      remove.addEventListener("click", function () {
        if (page.busy) { return; }
        page.attachments = page.attachments.filter(function (f) { return f !== file; });
        renderAttachments();
      });
      chip.appendChild(remove);
      strip.appendChild(chip);
    });
    strip.hidden = page.attachments.length === 0;
  }

  function attachDocuments() {
    if (page.busy || page.attaching) { return; }
    page.attaching = true;
    updateControls();
    var startEpoch = page.epoch;
    page.bridgeRequest("action", { action: "chooseAttachments" }, 300000).then(function (reply) {
      if (page.epoch !== startEpoch) { return; }
      if (!reply.ok) { throw new Error(reply.error || "Could not attach documents."); }
      var files = [];
      try { files = JSON.parse(reply.text || "[]"); } catch (error) { throw new Error("Could not attach documents."); }
      if (!Array.isArray(files)) { throw new Error("Could not attach documents."); }
      if (page.attachments.length + files.length > 3) { throw new Error("Attach up to three documents per message."); }
      var added = 0;
      return files.reduce(function (chain, file) {
        return chain.then(function () {
          var name = file && typeof file.name === "string" ? file.name : "document";
          page.setStatus("Attaching " + name + "\u2026");
          var body = {};
          Object.keys(file || {}).forEach(function (key) { body[key] = file[key]; });
          body.requestId = page.uuid();
          return page.apiJSON("/api/files/upload", { method: "POST", body: JSON.stringify(body) }).then(function (result) {
            if (page.epoch !== startEpoch) { return; }
            if (!result.ok || !result.body.fileId) { throw new Error(result.body.error || "Upload failed."); }
            page.attachments.push({ id: String(result.body.fileId), name: name });
            added += 1;
            renderAttachments();
          });
        });
      }, Promise.resolve()).then(function () {
        if (added) { page.setStatus("Attached. Ask a question about your documents. Large files use a bounded text excerpt."); }
      });
    }).catch(function (error) {
      page.setStatus(page.errorText(error, "Could not attach documents."));
    }).then(function () {
      page.attaching = false;
      updateControls();
    });
  }

  function toggleDictation() {
    if (page.busy) { return; }
    if (!handlers.speech) {
      page.setStatus("Voice dictation is available in the Kov AI desktop app.");
      return;
    }
    try { handlers.speech.postMessage({ action: page.dictating ? "stop" : "start", draft: editorText() }); } catch (error) {}
  }

  function setDictating(value) {
    page.dictating = value;
    el.micButton.classList.toggle("recording", value);
    var label = value ? "Stop dictation" : "Dictate";
    el.micButton.title = label;
    el.micButton.setAttribute("aria-label", label);
  }

  function updateControls() {
    if (el.sendButton.disabled !== (page.busy || page.attaching)) { el.sendButton.disabled = page.busy || page.attaching; }
    if (el.micButton.disabled !== page.busy) { el.micButton.disabled = page.busy; }
    if (el.attachButton.disabled !== (page.busy || page.attaching)) { el.attachButton.disabled = page.busy || page.attaching; }
    page.updateAttribute(el.promptInput, "contenteditable", page.busy ? "false" : "true");
    page.updateAttribute(el.promptInput, "aria-disabled", page.busy ? "true" : "false");
  }

  function renderPromptCards() {
    el.promptCards.textContent = "";
    var cards = page.openPack ? Pack.workflowCards(page.openPack) : PROMPT_CARDS;
    cards.forEach(function (card) {
      var button = document.createElement("button");
      button.type = "button";
      button.className = "prompt-card";
      if (card.id) {
        button.dataset.workflowId = card.id;
        button.classList.toggle("selected", card.id === page.selectedWorkflowId);
      }
      var title = document.createElement("strong");
      title.textContent = card.title;
      var detail = document.createElement("span");
      detail.textContent = card.detail;
      button.appendChild(title);
      button.appendChild(detail);
      button.addEventListener("click", function () {
        if (page.openPack && card.id) {
          page.chooseWorkflow(card);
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
    page.submitPrompt();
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
        page.submitPrompt();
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
  el.refreshButton.addEventListener("click", function () { page.loadState(page.state.activeThreadId, false); });

  // The editor's text wraps by its width, so its height is measured again when the width
  // changes: a page laid out before its view had a size (loaded ahead, off screen) measured
  // its placeholder wrapped word by word, and a wider or narrower window wraps it anew.
  if (window.ResizeObserver) {
    var editorWidth = -1;
    new ResizeObserver(function (entries) {
      var width = Math.round(entries[entries.length - 1].contentRect.width);
      if (width === editorWidth) { return; }
      editorWidth = width;
      resizeEditor();
    }).observe(el.promptInput);
  }

  // The composer's height stays reserved below the conversation.
  if (window.ResizeObserver) {
    new ResizeObserver(function () {
      var keep = page.nearBottom();
      document.documentElement.style.setProperty("--composer-height", el.composer.offsetHeight + "px");
      if (keep) { page.scrollToBottom(); }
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

  page.setConnectedApps = setConnectedApps;
  page.refreshConnectedApps = refreshConnectedApps;
  page.editorText = editorText;
  page.setEditorText = setEditorText;
  page.clearEditor = clearEditor;
  page.resizeEditorInFrame = resizeEditorInFrame;
  page.restoreDraft = restoreDraft;
  page.closeMentionMenu = closeMentionMenu;
  page.renderAttachments = renderAttachments;
  page.setDictating = setDictating;
  page.updateControls = updateControls;
  page.renderPromptCards = renderPromptCards;
})(window.TorvaneChatPage);
