// Application world, every frame, at document creation (after the channel library). The
// page cannot reach this world: the frame's identity is read here, never taken from what
// the page sends. The main frame forwards to the client over the channel; a subframe has no
// channel and reports to the main frame, which treats every report as not-main-frame.
(function () {
    "use strict";
    var NAMES = ["torvaneSpeech", "torvaneOpenAI", "torvaneDesktopAction", "torvaneConversationState"];
    var LIMIT_BYTES = 1048576;
    var MAX_WAITING = 1024;
    var PER_TURN = 16;
    var REPORT_MARK = "torvane-bridge-report";

    var isMainFrame = window === window.top;
    var waiting = [];
    var endpoint = null;
    var flushScheduled = false;

    function originParts(origin) {
        if (typeof origin !== "string" || origin === "null" || origin === "") {
            return { protocol: "", host: "", port: 0 };
        }
        try {
            var url = new URL(origin);
            var protocol = url.protocol.replace(/:$/, "");
            return { protocol: protocol, host: url.hostname, port: url.port ? Number(url.port) : 0 };
        } catch (error) {
            return { protocol: "", host: "", port: 0 };
        }
    }

    // UTF-8 size of the body text, counted exactly only when the length leaves doubt.
    function byteLength(text) {
        if (text.length > LIMIT_BYTES || text.length * 3 <= LIMIT_BYTES) {
            return text.length;
        }
        return new TextEncoder().encode(text).length;
    }

    function flush() {
        flushScheduled = false;
        if (!endpoint) {
            return;
        }
        var count = 0;
        while (waiting.length > 0 && count < PER_TURN) {
            var m = waiting.shift();
            endpoint.post(m.name, m.body, m.mainFrame, m.frame.protocol, m.frame.host, m.frame.port, m.bytes);
            count += 1;
        }
        if (waiting.length > 0) {
            scheduleFlush();
        }
    }

    // The next batch goes out as a task of its own, posted through a message port: the
    // engine throttles timers in hidden pages (to about one a second), and the main view is
    // often hidden while its page works (voice, pack workspaces). Port messages are not.
    var tick = new MessageChannel();
    tick.port1.onmessage = flush;

    function scheduleFlush() {
        if (!flushScheduled && endpoint) {
            flushScheduled = true;
            tick.port2.postMessage(null);
        }
    }

    function forward(name, body, mainFrame, frame) {
        if (NAMES.indexOf(name) < 0 || typeof body !== "string") {
            return;
        }
        if (waiting.length >= MAX_WAITING) {
            return;
        }
        var bytes = byteLength(body);
        waiting.push({
            name: name,
            body: bytes > LIMIT_BYTES ? "" : body,
            bytes: bytes,
            mainFrame: mainFrame,
            frame: frame
        });
        scheduleFlush();
    }

    function parseDetail(detail) {
        if (typeof detail !== "string") {
            return null;
        }
        var cut = detail.indexOf("\n");
        if (cut < 0) {
            return null;
        }
        return { name: detail.slice(0, cut), body: detail.slice(cut + 1) };
    }

    function receivePost(event) {
        var message = parseDetail(event.detail);
        if (!message) {
            return;
        }
        if (isMainFrame) {
            forward(message.name, message.body, true, originParts(self.origin));
        } else {
            var bytes = byteLength(message.body);
            window.top.postMessage({
                mark: REPORT_MARK,
                name: message.name,
                body: bytes > LIMIT_BYTES ? "" : message.body,
                bytes: bytes
            }, "*");
        }
    }

    function announceReady() {
        document.dispatchEvent(new CustomEvent("torvane-bridge-ready"));
    }

    // Reports of subframes; the sender's origin is the browser's, never the message's.
    function receiveReport(event) {
        var data = event.data;
        if (!data || typeof data !== "object" || data.mark !== REPORT_MARK) {
            return;
        }
        if (typeof data.name !== "string" || typeof data.body !== "string") {
            return;
        }
        if (NAMES.indexOf(data.name) < 0 || waiting.length >= MAX_WAITING) {
            return;
        }
        var claimed = typeof data.bytes === "number" && data.bytes > 0 ? data.bytes : 0;
        var bytes = Math.max(claimed, byteLength(data.body));
        waiting.push({
            name: data.name,
            body: bytes > LIMIT_BYTES ? "" : data.body,
            bytes: bytes,
            mainFrame: false,
            frame: originParts(event.origin)
        });
        scheduleFlush();
    }

    // document.open() (called by the page, or by document.write() on a finished page) erases
    // every listener of the document and the window, this world's included, while the
    // page's handler object lives on. It also empties the document, which this world sees
    // as a change of the document's children: the listeners go back (adding a listener that
    // is still there changes nothing) and the page hears "ready" again for what it held.
    function listen() {
        document.addEventListener("torvane-bridge-post", receivePost);
        document.addEventListener("torvane-bridge-hello", announceReady);
        if (isMainFrame) {
            window.addEventListener("message", receiveReport);
        }
    }
    listen();
    announceReady();
    new MutationObserver(function () {
        listen();
        announceReady();
    }).observe(document, { childList: true });

    if (!isMainFrame) {
        return;
    }

    var attempts = 0;
    function connect() {
        if (typeof qt === "undefined" || !qt.webChannelTransport) {
            attempts += 1;
            if (attempts < 100) {
                setTimeout(connect, 20);
            }
            return;
        }
        new QWebChannel(qt.webChannelTransport, function (channel) {
            endpoint = channel.objects.torvaneBridge;
            scheduleFlush();
        });
    }
    connect();
})();
