// Server-sent events of a followed run, without the network: the page feeds the body text
// in as it arrives and gets the data of every complete event back.
(function (root) {
  "use strict";

  var LIMIT = 256000;

  function StreamError(message, final) {
    var error = new Error(message);
    error.final = !!final;
    return error;
  }

  function createParser(limit) {
    var cap = typeof limit === "number" ? limit : LIMIT;
    var buffer = "";
    return {
      // Returns the data texts of the events completed by this chunk, in order; empty data
      // is skipped. Throws "Invalid stream" when an unfinished event outgrows the cap.
      push: function (chunk) {
        buffer = (buffer + String(chunk)).replace(/\r\n/g, "\n");
        var out = [];
        var end;
        while ((end = buffer.indexOf("\n\n")) !== -1) {
          var block = buffer.slice(0, end);
          buffer = buffer.slice(end + 2);
          var data = dataOf(block);
          if (data !== "") {
            out.push(data);
          }
        }
        if (buffer.length > cap) {
          buffer = "";
          throw StreamError("Invalid stream", false);
        }
        return out;
      },
      pending: function () {
        return buffer.length;
      }
    };
  }

  function dataOf(block) {
    var lines = block.split("\n");
    var parts = [];
    for (var i = 0; i < lines.length; i += 1) {
      if (lines[i].indexOf("data:") === 0) {
        parts.push(lines[i].slice(5).replace(/^ +/, ""));
      }
    }
    return parts.join("\n");
  }

  // What one event's data means for the run followed under jobId: the progress object to
  // apply, or a thrown error (final when the service says the session ended).
  function interpretEvent(data, jobId) {
    var object;
    try {
      object = JSON.parse(data);
    } catch (error) {
      throw StreamError("Invalid stream", false);
    }
    if (!object || typeof object !== "object" || Array.isArray(object)) {
      throw StreamError("Invalid stream", false);
    }
    if (!object.ok) {
      throw StreamError(typeof object.error === "string" && object.error ? object.error : "Reconnecting to your run\u2026",
        object.status === 401);
    }
    var job = object.job;
    if (!job || typeof job !== "object" || String(job.id) !== String(jobId)) {
      throw StreamError("Invalid stream", false);
    }
    return object;
  }

  root.TorvaneEventStream = {
    LIMIT: LIMIT,
    createParser: createParser,
    interpretEvent: interpretEvent
  };
})(typeof window !== "undefined" ? window : this);
