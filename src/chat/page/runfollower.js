// The chat page's turns: sending a message by its route (hosted run, direct OpenAI, desktop
// action) and following a hosted run to its answer, by event stream or polling.
(function (page) {
  "use strict";

  var SURFACE = page.SURFACE;
  var connected = page.connected;
  var el = page.el;
  var handlers = page.handlers;
  var hostedRequestIds = page.hostedRequestIds;
  var rejectedReplies = page.rejectedReplies;
  var Stream = window.TorvaneEventStream;
  var Actions = window.TorvaneDesktopActions;
  var Pack = window.TorvanePackScope;

  // ---- Turns -----------------------------------------------------------------------------

  function startTurn(text) {
    page.activity = { current: text, list: [text], summary: "", turn: page.activity.turn + 1 };
  }

  function setActivity(text) {
    if (text && text !== page.activity.current) {
      page.activity.current = text;
      page.activity.list.push(text);
    }
  }

  function removePendingPlaceholders(threadId) {
    page.state.messages = page.state.messages.filter(function (m) {
      return !(m.pending && (!m.threadId || m.threadId === threadId) && String(m.id).indexOf("local-assistant-") === 0);
    });
  }

  function finishAssistantTurn(text, prefix) {
    var id = (prefix || "local-assistant") + "-" + page.now();
    page.state.messages = page.state.messages.filter(function (m) { return !m.pending; });
    var message = { id: id, role: "assistant", content: text, createdAt: page.iso(), threadId: page.state.activeThreadId };
    page.state.messages.push(message);
    if ((prefix || "").indexOf("error") !== -1) {
      page.putBounded(rejectedReplies, (page.accountId() || "") + ":" + page.state.activeThreadId, message, 100);
    }
    page.savePackConversation();
    page.render({ scroll: true });
  }

  function requestKey(threadId, message, fileIds, workspaceContext) {
    return JSON.stringify([threadId, message, fileIds, page.provider.mode, workspaceContext]);
  }

  function historyForDirect() {
    return page.visibleMessages().filter(function (m) { return !m.pending; }).slice(-10).map(function (m) {
      return { role: m.role, content: page.displayedContent(m) };
    });
  }

  function answerWithLocalOpenAI(message) {
    var startEpoch = page.epoch;
    page.setStatus("Answering with local OpenAI...");
    setActivity("Answering with local OpenAI\u2026");
    page.render();
    return page.bridgeRequest("openAI", {
      action: "message", message: message, threadId: page.state.activeThreadId, modelMode: el.modelSelect.value,
      workspaceContext: page.packWorkspaceContext(), history: historyForDirect()
    }, 95000).then(function (reply) {
      // The page moved on (another thread, another account): the answer belongs to none of it.
      if (page.epoch !== startEpoch) { return true; }
      if (!reply.ok || typeof reply.text !== "string" || !reply.text) {
        var error = reply.error || "";
        if (/API key|not connected/.test(error)) {
          page.state.messages = page.state.messages.filter(function (m) {
            return !(m.pending && String(m.id).indexOf("local-assistant-") === 0) && String(m.id).indexOf("local-openai-setup") !== 0;
          });
          page.setStatus("");
          return false;
        }
        finishAssistantTurn("Local OpenAI could not answer: " + (error || "Unknown error"), "local-openai-error");
        page.setStatus("");
        return true;
      }
      page.state.runtime = { mode: "Local OpenAI" + (reply.model ? " \u00b7 " + reply.model : "") };
      finishAssistantTurn(reply.text, "local-openai");
      page.saveDirectTurn(page.state.messages[page.state.messages.length - 1]);
      setActivity("Response ready");
      el.accountBadge.textContent = "Local";
      page.setStatus("Answered with local OpenAI.", 1500);
      return true;
    });
  }

  function runDesktopAction(request) {
    var label = request.label || request.action;
    var startEpoch = page.epoch;
    page.setStatus("Running desktop action: " + label + "...");
    var body = {};
    Object.keys(request).forEach(function (key) { body[key] = request[key]; });
    return page.bridgeRequest("action", body, 12000).then(function (reply) {
      if (page.epoch !== startEpoch) { return; }
      var answer = reply.ok ? (reply.text || "Done: " + (request.label || "desktop action") + ".")
        : "I tried to run that desktop action, but this computer blocked it: " + (reply.error || "Unknown error.");
      page.recordEvent(reply.ok ? "Desktop action completed" : "Desktop action blocked", answer);
      finishAssistantTurn(answer, reply.ok ? "desktop-action" : "desktop-action-error");
      page.setStatus(reply.ok ? "Desktop action completed." : "Desktop action needs attention.", 1500);
    });
  }

  function directAvailable() {
    return page.checkOpenAIStatus().then(function (status) { return status.enabled && status.hasAPIKey; });
  }

  function answerWithHostedWorkspace(message, options) {
    var opts = options || {};
    var fileIds = opts.fileIds || [];
    var allowDirect = opts.allowDirect !== false;
    var startEpoch = page.epoch;
    var threadId = page.state.activeThreadId;
    var context = page.packWorkspaceContext();
    var access = page.openPack ? Pack.accessContext(page.openPack) : null;
    var restricted = page.openPack ? Pack.hasAccessPolicy(page.openPack) : false;
    var key = requestKey(threadId, message, fileIds, context);
    var requestId = hostedRequestIds.get(key);
    if (!requestId) {
      requestId = page.uuid();
      page.putBounded(hostedRequestIds, key, requestId, 20);
    }
    var accepted = false;
    var ambiguous = true;
    var request = {
      requestId: requestId, message: message, threadId: threadId, surface: SURFACE, permissionMode: "approval-first",
      modelMode: page.provider.mode, workspaceContext: context, fileIds: fileIds
    };
    if (access) { request.packAccessContext = access; }
    var body = JSON.stringify(request);
    var reply = null;
    return page.apiJSON("/api/agent/message", { method: "POST", body: body }).then(function (result) {
      reply = result;
      if (page.epoch !== startEpoch) { return "abandoned"; }
      ambiguous = !(result.parsed && result.status < 500);
      if (result.status === 402 && result.body.upgradeRequired) {
        if (!page.editorText().trim()) { page.setEditorText(message); }
        page.setStatus(result.body.error || "");
        page.bridgeRequest("openAI", { action: "openSettings", section: "usage" }, 2500);
        return "stopped";
      }
      if (!result.ok) { throw new Error(result.body.error || "Prompt failed"); }
      if (!result.body.job) {
        return "done";
      }
      accepted = true;
      if (result.body.state) { page.state = mergeState(page.normalizeState(result.body.state), threadId, true); }
      performance.mark("dovi.chat.accepted");
      return followHostedJob({ job: result.body.job }, threadId, startEpoch).then(function (latest) {
        performance.mark("dovi.chat.completion");
        if (!latest || page.epoch !== startEpoch) { return "abandoned"; }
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
        next = page.bridgeRequest("action", { action: "openManagedBrowserWorkflow", workflowId: String(monitored),
          label: /gmail/i.test(message) ? "Managed Gmail" : "Managed browser" }, 20000).then(function (r) {
          if (!r.ok) { throw new Error(r.error || "Kov AI could not open the managed browser workflow."); }
        });
      }
      return next.then(function () {
        if (reply.body.state && page.state.activeThreadId === threadId) {
          page.state = mergeState(page.normalizeState(reply.body.state), threadId, false);
        }
        page.refreshConnectedApps(true);
        page.savePackConversation();
        page.render({ scroll: true });
        return true;
      });
    }).catch(function (error) {
      if (error && error.runFailed) { hostedRequestIds.delete(key); }
      if (page.epoch !== startEpoch) { return true; }
      var chain = Promise.resolve(false);
      if (!accepted && !ambiguous && allowDirect && page.provider.mode !== "anthropic") {
        chain = directAvailable().then(function (available) {
          return available ? answerWithLocalOpenAI(message) : false;
        });
      }
      return chain.then(function (answered) {
        if (answered) { return true; }
        var detail = page.errorText(error, "Kov AI could not complete this request. Please try again.");
        if (opts.expectManagedBrowser) {
          page.recordEvent("Managed browser blocked", detail);
          finishAssistantTurn("Managed browser could not start: " + detail, "managed-browser-error");
          page.setStatus("Managed browser needs attention.", 1500);
        } else if (opts.connectedApp) {
          page.recordEvent("Connected app request blocked", detail);
          finishAssistantTurn("Connected app request could not complete: " + detail, "connected-app-error");
          page.setStatus("Connected app needs attention.", 1500);
        } else {
          if (restricted && !accepted && opts.userMessageId) {
            // A restricted pack refused it: what was typed must not stay in its conversation.
            page.state.messages = page.state.messages.filter(function (m) { return m.id !== opts.userMessageId; });
          }
          finishAssistantTurn("I couldn\u2019t complete that request. " + detail, "request-error");
          page.setStatus(detail);
          if (!accepted && !page.editorText().trim()) { page.setEditorText(message); }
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
    var local = page.state.messages.filter(function (m) {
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
    var deadline = page.now() + 190000;
    var streamAvailable = true;
    var failures = 0;
    var firstCycle = true;

    function isActive() { return page.state.activeThreadId === threadId; }
    function live(job) { return job && (job.status === "queued" || job.status === "running"); }

    function pendingProgress() {
      return page.state.messages.some(function (m) { return m.pending || String(m.id).indexOf("progress-") === 0; });
    }

    if (isActive() && live(initial.job) && !page.state.messages.some(function (m) { return m.pending; })) {
      page.state.messages.push({ id: "progress-" + jobId, role: "assistant", content: "", pending: true, threadId: threadId,
        createdAt: page.iso() });
    }

    function apply(object) {
      if (page.epoch !== startEpoch) { return; }
      if (object.job && object.job.threadId && object.job.threadId !== threadId) { return; }
      latest = object;
      if (!isActive()) { return; }
      var job = object.job || {};
      if (object.state) { page.state = mergeState(page.normalizeState(object.state), threadId, live(job)); }
      var progress = object.progress || {};
      if (typeof progress.summary === "string") { page.activity.summary = progress.summary; }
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
        page.state.messages = page.state.messages.filter(function (m) {
          return !m.pending && String(m.id).indexOf("progress-") !== 0;
        });
        page.state.messages.push({ id: "progress-" + jobId, role: "assistant", content: progress.text, threadId: threadId,
          createdAt: page.iso() });
      } else if (live(job) && !pendingProgress()) {
        page.state.messages.push({ id: "progress-" + jobId, role: "assistant", content: "", pending: true, threadId: threadId,
          createdAt: page.iso() });
      }
      page.render();
    }

    function poll() {
      return page.apiJSON("/api/agent/job?jobId=" + encodeURIComponent(jobId) + "&format=progress-v1").then(function (reply) {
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
      if (page.now() > deadline) { return Promise.reject(runFailure("Your request is saved. Reopen the conversation to reconnect.", true)); }
      var wait = Promise.resolve();
      if (!streamAvailable && !firstCycle) {
        wait = sleep(document.hidden ? 2500 : Math.min(500 * Math.pow(2, failures), 5000));
      }
      firstCycle = false;
      return wait.then(function () {
        if (page.epoch !== startEpoch) { return "abandoned"; }
        var step;
        if (streamAvailable) {
          var started = page.now();
          step = streamHostedJob(jobId, startEpoch, apply).then(function (delivered) {
            streamAvailable = delivered;
            if (page.epoch !== startEpoch) { return "abandoned"; }
            if (delivered && live(latest.job)) {
              return page.now() - started < 1000 ? sleep(500) : undefined;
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
          if (isActive()) { page.setStatus("Reconnecting to your saved run\u2026"); }
        });
      }).then(function (result) {
        if (result === "abandoned" || page.epoch !== startEpoch) { return "abandoned"; }
        return cycle();
      });
    }

    return cycle().then(function (result) {
      if (result === "abandoned" || page.epoch !== startEpoch) { return null; }
      var job = latest.job || {};
      var finalState = latest.state ? Promise.resolve(latest.state) : null;
      if (job.status === "succeeded" && !finalState) {
        finalState = page.apiJSON("/api/agent/state?threadId=" + encodeURIComponent(threadId)).then(function (reply) {
          if (!reply.ok) { throw runFailure(reply.body.error || "Your response is saved. Reopen this conversation to load it.", true); }
          return reply.body.state || reply.body;
        });
      }
      return (finalState || Promise.resolve(null)).then(function (value) {
        if (page.epoch !== startEpoch) { return null; }
        if (value) {
          latest.state = value;
          page.cacheThreadState(page.normalizeState(value), true);
        }
        if (job.status !== "succeeded") {
          throw runFailure(latest.error || (job.status === "cancelled" ? "This run was stopped." : "The run could not finish."), true);
        }
        if (isActive() && value) {
          page.state = page.normalizeState(value);
          page.savePackConversation();
          page.render({ scroll: true });
        }
        if (el.statusText.textContent.indexOf("Reconnecting") === 0) { page.setStatus(""); }
        return latest;
      });
    });
  }

  // Reads the run's event stream; resolves whether at least one event arrived.
  function streamHostedJob(jobId, startEpoch, apply) {
    var controller = new AbortController();
    var watch = setInterval(function () { if (page.epoch !== startEpoch) { controller.abort(); } }, 250);
    var limit = setTimeout(function () { controller.abort(); }, 32000);
    var delivered = false;
    var reader = null;
    function done() {
      clearInterval(watch);
      clearTimeout(limit);
      if (reader) { try { reader.cancel(); } catch (error) {} try { reader.releaseLock(); } catch (error) {} }
    }
    return page.api("/api/agent/stream?jobId=" + encodeURIComponent(jobId), {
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
      throw runFailure(page.errorText(error, "Reconnecting to your run\u2026"), false);
    }).then(function (result) { done(); return result; }, function (error) { done(); throw error; });
  }

  function submitPrompt() {
    var message = page.editorText().trim();
    if (!message || page.busy || page.attaching) { return; }
    var files = page.attachments.slice();
    if (page.dictating && handlers.speech) {
      try { handlers.speech.postMessage({ action: "stop", draft: page.editorText() }); } catch (error) {}
    }
    var ready = Promise.resolve();
    var startEpoch = page.epoch;
    var heldForPack = !!page.openPack;
    if (heldForPack) {
      // Held while the pack's conversation is confirmed, so nothing else is sent meanwhile.
      page.busy = true;
      page.updateControls();
      ready = page.preparePackThread(false).then(function (threadId) {
        if (page.epoch !== startEpoch) { throw null; }
        if (!threadId) { throw new Error("Could not prepare a fresh Agent Pack chat."); }
      });
    } else if (!page.state.activeThreadId || page.state.activeThreadId === "default") {
      ready = page.newThread().then(function () {
        if (!page.state.activeThreadId || page.state.activeThreadId === "default") {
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
      var threadId = page.state.activeThreadId;
      var userMessageId = "local-user-" + page.now();
      page.state.messages.push({ id: userMessageId, role: "user", content: message, createdAt: page.iso(), threadId: threadId });
      page.state.messages.push({ id: "local-assistant-" + page.now(), role: "assistant", content: "", pending: true, createdAt: page.iso(),
        threadId: threadId });
      page.busy = true;
      var turnEpoch = page.epoch;
      startTurn("Sending your request\u2026");
      page.savePackConversation();
      page.render({ scroll: true });
      page.clearEditor();
      var route;
      var hosted = { allowDirect: false, userMessageId: userMessageId };
      if (files.length) {
        route = answerWithHostedWorkspace(message, withOptions(hosted, { fileIds: files.map(function (f) { return f.id; }) }))
          .then(function (completed) {
            if (completed) { page.attachments = []; } else { page.attachments = files; }
            page.renderAttachments();
          });
      } else if (flags.image) {
        page.setStatus("Generating your image\u2026");
        route = answerWithHostedWorkspace(message, hosted).then(function (completed) {
          if (completed) { page.setStatus("Image created and saved.", 1500); }
        });
      } else if (flags.browsing) {
        route = answerWithHostedWorkspace(message, hosted);
      } else if (flags.managed && !page.openPack) {
        route = answerWithHostedWorkspace(message, withOptions(hosted, { expectManagedBrowser: true }));
      } else if (flags.connectedApp) {
        route = answerWithHostedWorkspace(message, withOptions(hosted, { connectedApp: true }));
      } else if (page.openPack) {
        route = answerWithHostedWorkspace(message, hosted);
      } else {
        var action = Actions.classifyDesktopAction(message, connected.apps);
        if (action) {
          route = runDesktopAction(action);
        } else if (page.provider.mode === "anthropic") {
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
        if (page.epoch !== turnEpoch) { return; }
        finishAssistantTurn("I couldn\u2019t complete that request. " + page.errorText(error), "request-error");
      }).then(function () {
        page.busy = false;
        removePendingPlaceholders(threadId);
        page.render();
      });
    }).catch(function (error) {
      if (heldForPack) {
        page.busy = false;
        page.updateControls();
      }
      if (error === null) { return; }
      page.setStatus(page.errorText(error, "Could not create your conversation. Please try again."));
    });
  }

  function withOptions(base, extra) {
    var out = {};
    Object.keys(base).forEach(function (key) { out[key] = base[key]; });
    Object.keys(extra).forEach(function (key) { out[key] = extra[key]; });
    return out;
  }

  page.startTurn = startTurn;
  page.removePendingPlaceholders = removePendingPlaceholders;
  page.finishAssistantTurn = finishAssistantTurn;
  page.followHostedJob = followHostedJob;
  page.submitPrompt = submitPrompt;
})(window.TorvaneChatPage);
