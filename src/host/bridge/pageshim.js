// Page world, every frame, at document creation. Gives the page the message-handler object
// it was written against and hands each post to the client's isolated script as a DOM
// event carrying text. Nothing here is trusted: the isolated script decides who sent it.
(function () {
    "use strict";
    var names = ["torvaneSpeech", "torvaneOpenAI", "torvaneDesktopAction", "torvaneConversationState"];
    // Kept before any page script runs, so a page replacing them later changes nothing here.
    var doc = document;
    var dispatch = Function.prototype.call.bind(Document.prototype.dispatchEvent, doc);
    var listen = Function.prototype.call.bind(EventTarget.prototype.addEventListener, doc);
    var CustomEventType = CustomEvent;
    var stringify = JSON.stringify;
    var push = Function.prototype.call.bind(Array.prototype.push);

    var isolatedReady = false;
    var waiting = [];

    function send(detail) {
        dispatch(new CustomEventType("torvane-bridge-post", { detail: detail }));
    }

    function deliver(detail) {
        if (isolatedReady) {
            send(detail);
        } else {
            push(waiting, detail);
        }
    }

    function isolatedAnswered() {
        if (isolatedReady) {
            return;
        }
        isolatedReady = true;
        var queued = waiting;
        waiting = [];
        for (var i = 0; i < queued.length; i += 1) {
            send(queued[i]);
        }
    }
    listen("torvane-bridge-ready", isolatedAnswered);

    // document.open() erases the document's listeners, the isolated script's and this one's,
    // and the isolated script puts its own back only once the calling script has finished.
    // Posts made meanwhile wait here until it says "ready" again.
    var open = doc.open;
    if (typeof open === "function") {
        var apply = Function.prototype.call.bind(Function.prototype.apply);
        doc.open = function () {
            var result = apply(open, this, arguments);
            if (this === doc && arguments.length < 3) {
                isolatedReady = false;
                listen("torvane-bridge-ready", isolatedAnswered);
            }
            return result;
        };
    }

    function encode(body) {
        // Values JSON cannot carry arrive as null; a cyclic value throws to the caller.
        var text = body === undefined ? undefined : stringify(body);
        return typeof text === "string" ? text : "null";
    }

    var handlers = {};
    names.forEach(function (name) {
        handlers[name] = {
            postMessage: function (body) {
                deliver(name + "\n" + encode(body));
            }
        };
    });

    var webkit = window.webkit;
    if (!webkit || typeof webkit !== "object") {
        webkit = {};
        window.webkit = webkit;
    }
    webkit.messageHandlers = handlers;

    // The isolated script may already be listening; it answers with "torvane-bridge-ready".
    dispatch(new CustomEventType("torvane-bridge-hello"));
})();
