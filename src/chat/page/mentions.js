// Connected-app mentions of the composer, without the editor: when the menu opens, what
// it lists, and where a connector's logo lives.
(function (root) {
  "use strict";

  var MAX_MATCHES = 8;
  var MAX_QUERY = 32;

  // The lower-cased query when the text before the caret ends with "@" (at the start or
  // after white space) and up to 32 characters that are neither "@" nor a line break.
  function mentionQuery(textBeforeCaret) {
    var text = String(textBeforeCaret || "");
    var match = /(^|\s)@([^@\n\r]*)$/.exec(text);
    if (!match || match[2].length > MAX_QUERY) {
      return null;
    }
    return match[2].toLowerCase();
  }

  function matchConnectedApps(apps, query) {
    var q = String(query || "").toLowerCase();
    var out = [];
    for (var i = 0; i < (apps || []).length && out.length < MAX_MATCHES; i += 1) {
      var app = apps[i];
      var name = String(app.name || "").toLowerCase();
      var slug = String(app.slug || "").toLowerCase();
      if (name.indexOf(q) !== -1 || slug.indexOf(q) !== -1) {
        out.push(app);
      }
    }
    return out;
  }

  // The single line shown when nothing matches.
  function emptyMenuText(connectorError, appCount) {
    if (connectorError) {
      return connectorError;
    }
    return appCount > 0 ? "No matching connected apps" : "Connect an app in Connectors to mention it here.";
  }

  function logoPath(slug, knownSlugs) {
    var value = String(slug || "");
    if (!knownSlugs || knownSlugs.indexOf(value) === -1) {
      return null;
    }
    return "/logos/" + encodeURIComponent(value) + ".png";
  }

  root.TorvaneMentions = {
    MAX_MATCHES: MAX_MATCHES,
    mentionQuery: mentionQuery,
    matchConnectedApps: matchConnectedApps,
    emptyMenuText: emptyMenuText,
    logoPath: logoPath
  };
})(typeof window !== "undefined" ? window : this);
