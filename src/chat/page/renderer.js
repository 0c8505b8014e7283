// The chat page's rendering: the messages of the thread, the header, the events and the
// thread summaries published to the client, and generated images.
(function (page) {
  "use strict";

  var el = page.el;
  var handlers = page.handlers;
  var imageCache = page.imageCache;
  var Markdown = window.TorvaneMarkdown;
  var Pack = window.TorvanePackScope;
  var Rules = window.TorvaneRenderRules;

  // ---- Rendering -------------------------------------------------------------------------
  // Proportional to what changed: each listed message has an entry that remembers what it
  // painted, and a render touches only the entries whose message looks different. A thread
  // builds its newest messages first and older ones in slices as they near the view; a long
  // message shows its first part with "Show more"; one answer reveals at a time.

  var INITIAL_MESSAGES = 40;
  var MINIMUM_MESSAGES = 8;
  var BUILD_BUDGET_MS = 16;
  var SLICE_BUDGET_MS = 10;
  var MESSAGE_LIMIT = 20000;
  var SLICE_CHARACTERS = 4000;
  var entries = new Map();
  // The thread's listing, read on from the last render's: a render costs what changed.
  var listing = Rules.createListing();
  var renderedEpoch = -1;
  // What the last render listed, and the part of it that is built: from `first` on.
  var builtPart = { messages: [], keys: [], first: 0, anchor: null, built: 0 };
  var reveal = { entry: null, timer: null, credit: 0, lastTick: 0 };
  var reducedMotion = window.matchMedia ? window.matchMedia("(prefers-reduced-motion: reduce)") : { matches: false };
  var olderSentinel = document.createElement("div");
  olderSentinel.className = "older-messages";
  olderSentinel.setAttribute("aria-hidden", "true");
  var olderObserver = window.IntersectionObserver ? new IntersectionObserver(function (records) {
    if (records.some(function (r) { return r.isIntersecting; })) { scheduleOlder(); }
  }, { root: el.threadScroll, rootMargin: "1600px 0px 0px 0px" }) : null;
  var olderTimer = null;

  function updateText(node, text) { if (node.textContent !== text) { node.textContent = text; } }
  function updateAttribute(node, name, value) { if (node.getAttribute(name) !== value) { node.setAttribute(name, value); } }

  function visibleMessages() { return Rules.visibleMessages(page.state.messages); }
  function displayedContent(message) { return Rules.displayedContent(message); }

  function nearBottom() {
    if (scrollFrame) { return true; }
    var s = el.threadScroll;
    return s.scrollHeight - s.scrollTop - s.clientHeight <= 120;
  }
  function scrollToBottom() { el.threadScroll.scrollTop = el.threadScroll.scrollHeight; }
  // A render (or a reveal's tick) goes to the bottom in the next frame: reading the new
  // layout at once would force it inside the render's task, and the frame lays it out anyway
  // (once for all the updates it gathers). A hidden page has no frames: it goes at once.
  var scrollFrame = 0;
  function scrollToBottomInFrame() {
    if (document.hidden) { scrollToBottom(); return; }
    if (scrollFrame) { return; }
    scrollFrame = requestAnimationFrame(function () { scrollFrame = 0; scrollToBottom(); });
  }

  function createEntry(key, message) {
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
      key: key, article: article, column: column, bubble: bubble, target: "", shown: "", pending: false,
      turn: page.activity.turn, live: page.busy && !isUser, activityPanel: null, activityShows: null, loader: null,
      epoch: page.epoch, painted: null, look: null, limit: MESSAGE_LIMIT, more: null, sliceFrame: 0,
      markdown: Markdown.createRenderer(bubble, { generatedImage: generatedImageCard })
    };
    entries.set(key, entry);
    return entry;
  }

  function forgetEntry(entry) {
    stopReveal(entry);
    entry.article.remove();
    entries.delete(entry.key);
  }

  function emptyBubble(entry) {
    if (entry.sliceFrame) { cancelAnimationFrame(entry.sliceFrame); entry.sliceFrame = 0; }
    entry.markdown.clear();
    entry.painted = null;
  }

  function showMore(entry, needed) {
    if (!needed) {
      if (entry.more) { entry.more.remove(); entry.more = null; }
      return;
    }
    if (entry.more) { return; }
    var button = document.createElement("button");
    button.type = "button";
    button.className = "show-more";
    button.textContent = "Show more";
    button.addEventListener("click", function () {
      entry.limit += MESSAGE_LIMIT;
      paint(entry);
    });
    entry.column.appendChild(button);
    entry.more = button;
  }

  // Repaints only what the shown text added (the Markdown renderer keeps the complete lines
  // it built). Only reveal ticks measure the scroll position: reading layout after every
  // bubble of a render would force a layout per message.
  // A long text joins in slices, one per frame: laying out 20,000 characters of Markdown at
  // once would hold a frame far longer than its budget, and each slice lays out only itself.
  function paint(entry, fromReveal) {
    var cut = Rules.shownLength(entry.shown, entry.limit);
    var text = cut < entry.shown.length ? entry.shown.slice(0, cut) : entry.shown;
    var from = entry.painted !== null && text.lastIndexOf(entry.painted, 0) === 0 ? entry.painted.length : 0;
    var end = document.hidden ? text.length : Rules.sliceEnd(text, from, SLICE_CHARACTERS);
    var part = end < text.length ? text.slice(0, end) : text;
    updateAttribute(entry.article, "aria-busy", entry.shown !== entry.target || part !== text ? "true" : "false");
    if (entry.painted !== part) {
      var keep = fromReveal && nearBottom();
      entry.markdown.render(part);
      entry.painted = part;
      if (keep) { scrollToBottomInFrame(); }
    }
    showMore(entry, cut < entry.shown.length);
    if (part !== text) { paintNextSlice(entry); }
  }

  // In the frame itself, so that its layout is the one the frame does anyway.
  function paintNextSlice(entry) {
    if (entry.sliceFrame) { return; }
    entry.sliceFrame = requestAnimationFrame(function () {
      entry.sliceFrame = 0;
      if (entry.epoch !== page.epoch || !entry.article.isConnected || entry.pending) { return; }
      var keep = nearBottom();
      paint(entry);
      if (keep) { scrollToBottom(); }
    });
  }

  function stopReveal(entry) {
    if (reveal.entry !== entry || !reveal.timer) { return; }
    clearInterval(reveal.timer);
    reveal.timer = null;
    reveal.entry = null;
  }

  // One answer reveals at a time, on one timer: an answer still revealing when another
  // starts shows whole at once.
  function startReveal(entry) {
    if (reveal.entry === entry) { return; }
    if (reducedMotion.matches) {
      entry.shown = entry.target;
      paint(entry);
      return;
    }
    var earlier = reveal.entry;
    if (earlier) {
      stopReveal(earlier);
      if (earlier.epoch === page.epoch && earlier.article.isConnected) {
        earlier.shown = earlier.target;
        paint(earlier);
      }
    }
    reveal.entry = entry;
    reveal.lastTick = performance.now();
    reveal.credit = 0;
    reveal.timer = setInterval(revealTick, 32);
  }

  function revealTick() {
    var entry = reveal.entry;
    if (!entry || entry.epoch !== page.epoch || !entry.article.isConnected) {
      stopReveal(entry);
      return;
    }
    var t = performance.now();
    reveal.credit += Math.min(t - reveal.lastTick, 100) / 45;
    reveal.lastTick = t;
    var n = Math.min(Math.floor(reveal.credit), 3);
    if (n >= 1) {
      var at = entry.shown.length;
      for (var i = 0; i < n && at < entry.target.length; i += 1) { at += Rules.nextWord(entry.target, at); }
      entry.shown = entry.target.slice(0, at);
      reveal.credit -= n;
      paint(entry, true);
    }
    // Past what a long message shows before "Show more", the rest would reveal unseen.
    if (entry.shown.length >= entry.target.length || Rules.shownLength(entry.shown, entry.limit) < entry.shown.length) {
      stopReveal(entry);
      entry.shown = entry.target;
      paint(entry, true);
    }
  }

  function makeLoader() {
    var loader = document.createElement("div");
    loader.className = "dovi-response-loader";
    loader.setAttribute("role", "status");
    loader.setAttribute("aria-live", "polite");
    loader.setAttribute("aria-atomic", "true");
    var ns = "http://www.w3.org/2000/svg";
    var filterId = "dovi-metaballs-" + page.uuid();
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
    var show = entry.live && entry.turn === page.activity.turn && (page.activity.list.length > 0 || page.activity.summary);
    if (!show || !isCurrent) {
      if (entry.activityPanel && !(entry.live && entry.turn === page.activity.turn)) {
        entry.activityPanel.remove();
        entry.activityPanel = null;
      }
      if (!show) { return; }
    }
    if (!entry.activityPanel) {
      entry.activityShows = null;
      entry.activityPanel = document.createElement("details");
      entry.activityPanel.className = "response-activity";
      entry.activityPanel.open = true;
      entry.column.insertBefore(entry.activityPanel, entry.bubble);
    }
    var panel = entry.activityPanel;
    var shows = [page.busy, page.activity.summary].concat(page.activity.list).join("\u0000");
    if (entry.activityShows === shows) { return; }
    entry.activityShows = shows;
    panel.textContent = "";
    var summary = document.createElement("summary");
    summary.textContent = page.busy ? "Working" : "Activity";
    panel.appendChild(summary);
    var list = document.createElement("ol");
    page.activity.list.forEach(function (text) {
      var item = document.createElement("li");
      item.textContent = text;
      list.appendChild(item);
    });
    panel.appendChild(list);
    var summaryText = document.createElement("div");
    summaryText.className = "activity-summary";
    Markdown.renderMarkdownInto(summaryText, page.activity.summary || "", {});
    summaryText.hidden = !page.activity.summary;
    panel.appendChild(summaryText);
  }

  function updateEntry(entry, message, isCurrent) {
    var isPending = !!message.pending;
    entry.article.classList.toggle("pending", isPending);
    renderActivityPanel(entry, isCurrent);
    if (isPending) {
      if (!entry.loader) {
        emptyBubble(entry);
        showMore(entry, false);
        entry.loader = makeLoader();
        entry.bubble.appendChild(entry.loader);
      }
      updateText(entry.loader.querySelector(".dovi-response-loader__label"),
              entry.activityPanel ? "" : (page.activity.current || "Working on your request\u2026"));
      updateAttribute(entry.article, "aria-busy", "true");
      entry.pending = true;
      return;
    }
    if (entry.loader) { entry.loader = null; emptyBubble(entry); }
    entry.pending = false;
    var target = displayedContent(message);
    if (target.lastIndexOf(entry.shown, 0) !== 0) { entry.shown = ""; }
    entry.target = target;
    if (message.role === "user" || !entry.live || reducedMotion.matches) {
      if (reveal.entry !== entry) {
        entry.shown = target;
        paint(entry);
      }
      return;
    }
    if (entry.shown !== target) { startReveal(entry); } else { paint(entry); }
  }

  // An entry of the current turn follows the turn's activity even when its message did not
  // change; so does one whose panel must go.
  function followsActivity(entry) {
    return entry.pending || !!entry.activityPanel || (entry.live && entry.turn === page.activity.turn);
  }

  // A final answer that continues its run's progress text keeps revealing from there.
  function adoptProgressEntry(key, message, listed) {
    var target = displayedContent(message);
    var found = null;
    entries.forEach(function (candidate, id) {
      if (found || id.indexOf("progress-") !== 0 || listed.indexOf(id) !== -1) { return; }
      if (candidate.shown && target.lastIndexOf(candidate.shown, 0) === 0) { found = candidate; }
    });
    if (!found) { return null; }
    entries.delete(found.key);
    found.key = key;
    found.article.dataset.messageId = message.id;
    entries.set(key, found);
    return found;
  }

  function renderMessages() {
    var list = el.messageList;
    var listed = listing.list(page.state.messages);
    var messages = listed.messages;
    var keys = listed.keys;
    if (el.welcomePanel.hidden !== messages.length > 0) { el.welcomePanel.hidden = messages.length > 0; }
    if (renderedEpoch !== page.epoch) {
      entries.forEach(stopReveal);
      entries.clear();
      list.textContent = "";
      renderedEpoch = page.epoch;
      builtPart.anchor = null;
      builtPart.built = 0;
    }
    var total = messages.length;
    var first = Rules.windowStart(total, builtPart.anchor === null ? -1 : listed.indexOf(builtPart.anchor), builtPart.built,
                                  Math.min(INITIAL_MESSAGES, total));
    var changed = Rules.changes(function (key) { var e = entries.get(key); return e ? e.look : undefined; },
                                Array.from(entries.keys()), messages, keys, first);
    // A run's progress entry may live on as its final answer.
    changed.remove.forEach(function (key) { if (key.indexOf("progress-") !== 0) { forgetEntry(entries.get(key)); } });
    var update = new Set(changed.update);
    var lastLive = null;
    var i;
    for (i = total - 1; i >= first; i -= 1) {
      if (keys[i] === null) { continue; }
      var entry = entries.get(keys[i]);
      if (!entry && messages[i].role !== "user" && !messages[i].pending) { entry = adoptProgressEntry(keys[i], messages[i], listed); }
      if (!entry) { entry = createEntry(keys[i], messages[i]); }
      if (!lastLive && entry.live && entry.turn === page.activity.turn) { lastLive = entry; }
    }
    // Newest first: a thread never built paints its newest messages within the budget and
    // leaves the older ones to the slices.
    var started = performance.now();
    var painted = 0;
    for (i = total - 1; i >= first; i -= 1) {
      if (keys[i] === null) { continue; }
      var current = entries.get(keys[i]);
      var fresh = current.look === null;
      if (fresh && painted >= MINIMUM_MESSAGES && performance.now() - started > BUILD_BUDGET_MS) { break; }
      if (update.has(i) || followsActivity(current)) {
        updateEntry(current, messages[i], current === lastLive);
        current.look = Rules.lookOf(messages[i]);
        if (fresh) { painted += 1; }
      }
    }
    first = i + 1;
    var built = new Set();
    for (i = first; i < total; i += 1) { if (keys[i] !== null) { built.add(keys[i]); } }
    entries.forEach(function (entry, key) { if (!built.has(key)) { forgetEntry(entry); } });
    placeEntries(messages, keys, first);
    builtPart = { messages: messages, keys: keys, first: first, anchor: first < total ? keys[first] : null, built: total - first };
    return painted;
  }

  // Puts the built entries in the thread's order, touching only those out of place, with the
  // marker of older messages first while some are not built.
  function placeEntries(messages, keys, first) {
    var list = el.messageList;
    var previous = null;
    if (first > 0) {
      if (list.firstChild !== olderSentinel) { list.insertBefore(olderSentinel, list.firstChild); }
      previous = olderSentinel;
      // Without an observer the older messages build in slices all the same.
      if (olderObserver) { olderObserver.observe(olderSentinel); } else { scheduleOlder(); }
    } else if (olderSentinel.parentNode) {
      if (olderObserver) { olderObserver.unobserve(olderSentinel); }
      olderSentinel.remove();
    }
    for (var i = first; i < messages.length; i += 1) {
      if (keys[i] === null) { continue; }
      var article = entries.get(keys[i]).article;
      var expected = previous ? previous.nextSibling : list.firstChild;
      if (expected !== article) { list.insertBefore(article, expected); }
      previous = article;
    }
  }

  function scheduleOlder() {
    if (olderTimer === null) { olderTimer = setTimeout(buildOlder, 0); }
  }

  // One slice of older messages, newest of them first, above the built part; the view keeps
  // its place. The observer looks again afterwards, so slices go on while the marker is near.
  function buildOlder() {
    olderTimer = null;
    if (renderedEpoch !== page.epoch || builtPart.first <= 0 || !olderSentinel.parentNode) { return; }
    var scroller = el.threadScroll;
    var before = scroller.scrollHeight;
    var started = performance.now();
    var messages = builtPart.messages;
    var keys = builtPart.keys;
    var i = builtPart.first - 1;
    var anchor = olderSentinel.nextSibling;
    for (; i >= 0; i -= 1) {
      if (keys[i] === null) { continue; }
      if (performance.now() - started > SLICE_BUDGET_MS) { break; }
      var entry = entries.get(keys[i]);
      if (!entry) {
        // History, never revealed.
        entry = createEntry(keys[i], messages[i]);
        entry.live = false;
      }
      updateEntry(entry, messages[i], false);
      entry.look = Rules.lookOf(messages[i]);
      el.messageList.insertBefore(entry.article, anchor);
      anchor = entry.article;
    }
    builtPart.first = i + 1;
    builtPart.anchor = keys[builtPart.first] === undefined ? null : keys[builtPart.first];
    builtPart.built = messages.length - builtPart.first;
    if (builtPart.first <= 0) {
      if (olderObserver) { olderObserver.unobserve(olderSentinel); }
      olderSentinel.remove();
    }
    scroller.scrollTop += scroller.scrollHeight - before;
    if (builtPart.first > 0 && olderObserver) {
      olderObserver.unobserve(olderSentinel);
      olderObserver.observe(olderSentinel);
    } else if (builtPart.first > 0) {
      scheduleOlder();
    }
  }

  function renderHeader() {
    var threads = page.state.threads || [];
    var active = threads.filter(function (t) { return t && t.id === page.state.activeThreadId; })[0];
    var title = active && typeof active.title === "string" ? page.withDirectTurns({ id: String(active.id), title: active.title }).title : "";
    var mode = page.state.runtime && typeof page.state.runtime.mode === "string" && page.state.runtime.mode ? page.state.runtime.mode : "Live backend";
    var texts = page.openPack ? Pack.texts(page.openPack, mode, page.provider.title) : {
      workspaceTitle: title && title !== "New chat" ? title : "Kov AI operator",
      runtimeText: mode + " \u00b7 " + page.provider.title,
      welcomeTitle: "What should Kov AI handle?",
      welcomeText: "Type a task or tap the mic to dictate a prompt.",
      sectionTitle: "Operator workspace"
    };
    updateText(el.workspaceTitle, texts.workspaceTitle);
    updateText(el.runtimeMode, texts.runtimeText);
    updateText(el.threadTitle, texts.welcomeTitle);
    updateText(el.welcomeCopy, texts.welcomeText);
    updateText(el.workspaceSectionTitle, texts.sectionTitle);
    var user = page.state.account && page.state.account.user;
    updateText(el.accountBadge, !user || user.guest || !user.id ? "Guest \u00b7 Free" : String(user.email || user.name || "Signed in"));
    var usage = page.state.account && page.state.account.usage;
    updateText(el.usageMeta, usage && usage.turnsLimit ? (usage.turnsUsed || 0) + "/" + usage.turnsLimit + " turns" : "");
  }

  var shownEvents = null;

  function renderEvents() {
    var events = (page.state.events || []).slice(0, 6);
    if (!events.length) {
      events = [{ title: "Live backend ready", detail: "Events will appear here when Kov AI uses tools." }];
    }
    var lines = events.map(function (event) {
      return [String(event.title || event.type || "Activity"), " " + (event.detail || event.status || "")];
    });
    var key = JSON.stringify(lines);
    if (key !== shownEvents) {
      shownEvents = key;
      var list = el.eventList;
      list.textContent = "";
      lines.forEach(function (line) {
        var item = document.createElement("li");
        var strong = document.createElement("strong");
        strong.textContent = line[0];
        item.appendChild(strong);
        item.appendChild(document.createTextNode(line[1]));
        list.appendChild(item);
      });
    }
    updateText(el.workspaceMeta, builtPart.messages.length + " messages \u00b7 " + (page.state.artifacts || []).length +
      " artifacts \u00b7 " + (page.state.events || []).length + " events");
  }

  function recordEvent(title, detail, status) {
    page.state.events = [{ id: "event-" + page.now(), title: title, detail: detail, status: status || "done", type: "desktop" }]
      .concat(page.state.events || []).slice(0, 16);
  }

  var lastSnapshot = "";

  function publishThreadSnapshot() {
    var snapshot = {
      activeThreadId: String(page.state.activeThreadId || "default"),
      accountID: page.accountId(),
      threads: (page.state.threads || []).filter(function (t) { return t && typeof t === "object"; }).map(function (t) {
        return page.withDirectTurns({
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
    var body = { id: "thread-sync-" + page.now(), action: "syncConversationThreads" };
    Object.keys(snapshot).forEach(function (key) { body[key] = snapshot[key]; });
    try { handler.postMessage(body); } catch (error) {}
  }

  // options.scroll: go to the bottom; options.hold: stay where the view is without reading
  // the layout (the page's first render, which has nothing to follow).
  function render(options) {
    var keep = (options && options.scroll) || (!(options && options.hold) && nearBottom());
    renderHeader();
    renderMessages();
    renderEvents();
    publishThreadSnapshot();
    page.updateControls();
    if (keep) { scrollToBottomInFrame(); }
  }

  // ---- Generated images ------------------------------------------------------------------

  function loadGeneratedImage(fileId) {
    if (imageCache.has(fileId)) { return imageCache.get(fileId); }
    var load = page.apiJSON("/api/files/read?fileId=" + encodeURIComponent(fileId)).then(function (reply) {
      if (!reply.ok) { throw new Error(reply.body.error || "Image unavailable."); }
      var data = reply.body.data;
      if (reply.body.type !== "image/jpeg" || typeof data !== "string" || data.length > 683000 ||
          !/^[A-Za-z0-9+\/]*={0,2}$/.test(data)) {
        throw new Error("This image cannot be displayed.");
      }
      return data;
    });
    page.putBounded(imageCache, fileId, load, 8);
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
          page.bridgeRequest("action", { action: "saveGeneratedImage", data: data }, 300000).then(function (reply) {
            page.setStatus(reply.ok ? (reply.text || "Image saved.") : (reply.error || "Could not save the image."), 1500);
          });
        });
        card.appendChild(img);
        card.appendChild(save);
        if (keep) { scrollToBottom(); }
      }, function (error) {
        card.textContent = "";
        var message = document.createElement("p");
        message.textContent = page.errorText(error, "Image unavailable.");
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

  // ---- Fonts -----------------------------------------------------------------------------
  // The engine looks up each face and size the first time it lays out text in it (a round
  // trip to the browser's font service, a few milliseconds each). The faces of messages
  // (bold, headings, code, the avatars) are laid out once in a hidden sample while the page
  // is idle after its first paint, so the frame that shows the first thread does not wait
  // for them.
  function warmMessageFonts() {
    var sample = document.createElement("section");
    sample.className = "messages font-sample";
    sample.setAttribute("aria-hidden", "true");
    ["assistant", "user"].forEach(function (role) {
      var article = document.createElement("article");
      article.className = "message " + role;
      var avatar = document.createElement("div");
      avatar.className = "avatar";
      avatar.textContent = role === "user" ? "Y" : "K";
      var column = document.createElement("div");
      column.className = "bubble-column";
      var bubble = document.createElement("div");
      bubble.className = "bubble";
      Markdown.renderMarkdownInto(bubble, "### Aa\n\nAa **Aa** `Aa`\n\n```\nAa\n```\n\n> Aa\n\n- Aa", {});
      column.appendChild(bubble);
      article.appendChild(avatar);
      article.appendChild(column);
      sample.appendChild(article);
    });
    document.body.appendChild(sample);
    // Reading its size lays out the sample alone: it is out of the page's flow.
    void sample.offsetHeight;
    sample.remove();
  }

  function warmMessageFontsWhenIdle() {
    function whenIdle() {
      if (window.requestIdleCallback) { requestIdleCallback(warmMessageFonts, { timeout: 1000 }); } else { setTimeout(warmMessageFonts, 0); }
    }
    // After the first frame where there are frames (a page loaded while hidden has none).
    if (document.hidden) { whenIdle(); } else { requestAnimationFrame(whenIdle); }
  }

  page.warmMessageFontsWhenIdle = warmMessageFontsWhenIdle;
  page.updateAttribute = updateAttribute;
  page.visibleMessages = visibleMessages;
  page.displayedContent = displayedContent;
  page.nearBottom = nearBottom;
  page.scrollToBottom = scrollToBottom;
  page.renderHeader = renderHeader;
  page.recordEvent = recordEvent;
  page.render = render;
})(window.TorvaneChatPage);
