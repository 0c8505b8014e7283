// Who answers a chat message: route tests and the desktop-action classifier. Pure text
// rules, so that they can be tried as a table outside the page.
(function (root) {
  "use strict";

  var OPEN_WORDS = /\b(open|launch|pull up|bring up|go to|navigate to|show me|take me to)\b/;
  var NAVIGATE_WORDS = /\b(open|launch|pull up|bring up|go to|navigate to|take me to)\b/;
  var DATA_VERBS = "authorize|connect|disconnect|find|get|inspect|list|query|read|retrieve|search|summarize";
  var DATA_VERB_WORDS = new RegExp("\\b(" + DATA_VERBS + ")\\b");
  var DATA_WORDS = new RegExp("\\b(" + DATA_VERBS + "|connected|show|workspaces?|channels?|messages?|e-mails?|emails?|" +
    "mailbox(es)?|inbox(es)?|files?|folders?|calendars?|events?|repository|repositories|repos?|issues?|" +
    "pull requests?|pages?|databases?|records?|orders?|payments?|customers?|analytics|errors?|projects?|tasks?|" +
    "boards?|designs?|sites?|zones?|dns|campaigns?|meetings?|transcripts?)\\b");
  var CONNECTOR_NAMES = new RegExp("\\b(gmail|google mail|google drive|gdrive|google calendar|google sheets?|" +
    "microsoft outlook|outlook|github|slack|microsoft teams|ms teams|notion|airtable|asana|jira|confluence|hubspot|" +
    "granola|shopify|stripe|canva|figma|cloudflare|supabase|neon postgres|posthog|semrush|sentry|sharepoint|" +
    "share point|openai api|wix|heygen|monday\\.com|apollo\\.io|box\\.com)\\b");
  var MAIL_WORDS = /\b(e-mails?|emails?|mailbox(es)?|inbox(es)?)\b/;

  // The product's agent page; the page sets the real one before classifying.
  var productAgentPage = "https://kov.ai/agent.html";

  function normalized(text) {
    return String(text || "").toLowerCase().replace(/\s+/g, " ").trim();
  }

  function isPublicBrowsingRequest(message) {
    return /\b(read|open|browse|visit|go to|navigate to|summari[sz]e|check|look at|look up)\s+(https:\/\/|(?:[a-z0-9](?:[a-z0-9-]*[a-z0-9])?\.)+[a-z]{2,}\b|google\b|gmail\b)/i
      .test(String(message || ""));
  }

  function isManagedBrowserRequest(message) {
    var text = normalized(message);
    if (!/browser|in[ -]?app/.test(text)) {
      return false;
    }
    return /live[ -]?monitor/.test(text) ||
      /monitor.*\b(running|show|shown|display|watch|view)\b/.test(text) ||
      /\b(running|show|shown|display|watch|view)\b.*monitor/.test(text);
  }

  function isImageRequest(message) {
    var text = String(message || "").trim();
    if (/^\/image\s+\S/.test(text)) {
      return true;
    }
    return /^(?:(?:please|can you|could you|would you)\s+)*(?:generate|create|make|draw|design|paint|illustrate)\s+(?:(?:me|us)\s+)?(?:(?:a|an|one|the)\s+)?(?:(?:new|beautiful|simple|clean|realistic|photorealistic|anime|digital|square)\s+){0,3}(?:image|picture|illustration|logo|poster|icon|artwork|drawing|painting|banner)\b/i
      .test(text);
  }

  function isConnectedAppRequest(message, connectedApps) {
    var text = normalized(message);
    if (!text) {
      return false;
    }
    var apps = connectedApps || [];
    for (var i = 0; i < apps.length; i += 1) {
      var name = String(apps[i].name || "").toLowerCase();
      if (name && text.indexOf("@" + name) !== -1) {
        return true;
      }
    }
    var namesConnector = CONNECTOR_NAMES.test(text);
    var ownsMail = /\b(my|our)\b/.test(text) && MAIL_WORDS.test(text);
    if (NAVIGATE_WORDS.test(text) && !DATA_VERB_WORDS.test(text)) {
      return false;
    }
    return DATA_WORDS.test(text) && (namesConnector || ownsMail);
  }

  function browserTarget(lower) {
    if (/\b(in|using|with|on|inside) safari\b|\bsafari (browser|app)\b|\b(open|launch) safari\b/.test(lower)) {
      return "safari";
    }
    if (/\b(in|using|with|on|inside) (google )?chrome\b|\bchrome (browser|app)\b|\b(open|launch) (google )?chrome\b/.test(lower)) {
      return "chrome";
    }
    return "inApp";
  }

  var OPEN_ACTIONS = { safari: "openSafariURL", chrome: "openChromeURL", inApp: "openInAppBrowser" };
  var BROWSER_NAMES = { safari: "Safari", chrome: "Chrome", inApp: "Kov AI browser" };

  function opening(target, url, label) {
    return { action: OPEN_ACTIONS[target], url: url, label: label, target: target, explicitExternal: target !== "inApp" };
  }

  function tabsAction(entries) {
    return {
      action: "openInAppBrowserTabs",
      label: entries.map(function (e) { return e.label; }).join(", "),
      target: "inApp",
      explicitExternal: false,
      tabs: entries.map(function (e) { return { label: e.label, url: e.url }; })
    };
  }

  function cleanQuery(text) {
    return String(text)
      .replace(/[\u0000-\u001f\u007f]/g, " ")
      .replace(/\s+/g, " ")
      .trim()
      .replace(/[.,;:!?]+$/, "")
      .trim();
  }

  function webSearchQuery(trimmed) {
    var match = /^(?:please\s+)?(?:search the web|search web|search|google|look up)(?:\s+for)?(?:\s+|$)([\s\S]*)$/i.exec(trimmed);
    if (!match) {
      return null;
    }
    var rest = match[1];
    var quoted = /^["\u201c\u201d]([^"\u201c\u201d]*)["\u201c\u201d]/.exec(rest);
    var query;
    if (quoted) {
      query = quoted[1];
    } else {
      var stop = /\s(?:and\s+)?(?:open|show|find)\b/i.exec(" " + rest);
      query = stop ? (" " + rest).slice(0, stop.index) : rest;
    }
    query = cleanQuery(query);
    return query.length >= 2 && query.length <= 180 ? query : null;
  }

  function addresses(text) {
    var found = text.match(/https?:\/\/[^\s<>"']+/gi);
    if (!found) {
      found = text.match(/\b(?:[a-z0-9](?:[a-z0-9-]*[a-z0-9])?\.)+[a-z]{2,}(?:\/[^\s<>"']*)?/gi) || [];
    }
    var seen = {};
    var out = [];
    found.forEach(function (raw) {
      var value = raw.replace(/[),.;]+$/, "");
      if (!/^https?:\/\//i.test(value)) {
        value = "https://" + value;
      }
      if (!seen[value.toLowerCase()]) {
        seen[value.toLowerCase()] = true;
        out.push(value);
      }
    });
    return out;
  }

  function hostOf(url) {
    var match = /^https?:\/\/([^\/?#:]+)/i.exec(url);
    return match ? match[1].toLowerCase() : url;
  }

  var DESTINATIONS = [
    { label: "Gmail", url: "https://mail.google.com/mail/u/0/#inbox", phrases: ["gmail", "google mail"] },
    { label: "LinkedIn Jobs", url: "https://www.linkedin.com/jobs/",
      phrases: ["linkedin jobs", "linkedin job", "linked in jobs", "linked in job", "jobs on linkedin", "jobs in linkedin"] },
    { label: "LinkedIn", url: "https://www.linkedin.com/", phrases: ["linkedin", "linked in"] },
    { label: "Google Drive", url: "https://drive.google.com/drive/my-drive", phrases: ["google drive", "drive"] },
    { label: "Google", url: "https://www.google.com/", phrases: ["google"] },
    { label: "Apple", url: "https://www.apple.com/", phrases: ["apple.com", "apple website", "apple"] },
    { label: "YouTube", url: "https://www.youtube.com/", phrases: ["youtube", "you tube"] },
    { label: "Kov AI", url: null, phrases: ["torvane", "kov ai"] }
  ];

  function containsPhrase(lower, phrase) {
    var escaped = phrase.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
    return new RegExp("(^|[^a-z0-9])" + escaped + "($|[^a-z0-9])").test(lower);
  }

  // The desktop action a message asks for, or null. connectedApps: the account's connected
  // apps (a connected-app request is never a desktop action).
  function classifyDesktopAction(message, connectedApps) {
    var trimmed = String(message || "").trim();
    var lower = trimmed.toLowerCase().replace(/\s+/g, " ");
    if (!trimmed || isConnectedAppRequest(trimmed, connectedApps)) {
      return null;
    }
    var target = browserTarget(lower);
    var productBrowser = /\b(torvane(?:'s)?|kov ai(?:'s)?) (?:in[ -]?app )?browser\b/.test(lower);

    var query = webSearchQuery(trimmed);
    if (query) {
      return opening(target, "https://www.google.com/search?q=" + encodeURIComponent(query), "Search the web for " + query);
    }

    var close = /\b(?:close|shut) (?:the )?(?:(?:current|active) )?(?:(chrome|safari) )?tab\b/.exec(lower) ||
      /\bclose tab\b/.exec(lower);
    if (close) {
      var closing = close[1] || target;
      if (closing === "safari") {
        return { action: "closeSafariTab", label: "active Safari tab", target: "safari" };
      }
      if (closing === "chrome") {
        return { action: "closeChromeTab", label: "active Chrome tab", target: "chrome" };
      }
      return { action: "closeInAppBrowser", label: "Kov AI browser workspace", target: "inApp" };
    }

    var previous = /\b(?:previous|prev|last) (?:(safari|chrome) )?tab\b/.exec(lower) ||
      /\bswitch (?:back|left)\b.*\btab/.exec(lower);
    var next = previous ? null : (/\bnext (?:(safari|chrome) )?tab\b/.exec(lower) || /\bswitch\b.*\b(?:tabs|tab|right)\b/.exec(lower));
    if (previous || next) {
      var direction = previous ? "previous" : "next";
      var switching = (previous || next)[1] || target;
      var actions = { safari: "switchSafariTab", chrome: "switchChromeTab", inApp: "switchInAppBrowserTab" };
      var names = { safari: "Safari", chrome: "Chrome", inApp: "Kov AI browser" };
      return { action: actions[switching], direction: direction, label: direction + " " + names[switching] + " tab",
        target: switching };
    }

    var asksToOpen = OPEN_WORDS.test(lower);
    if (asksToOpen) {
      var urls = addresses(trimmed);
      if (urls.length > 1 && target === "inApp") {
        return tabsAction(urls.map(function (url) { return { label: hostOf(url), url: url }; }));
      }
      if (urls.length) {
        return opening(target, urls[0], hostOf(urls[0]));
      }
    }

    if (asksToOpen || /gmail|linkedin|linked in|google drive|\bdrive\b/.test(lower)) {
      var matched = DESTINATIONS.filter(function (d) {
        return d.phrases.some(function (p) { return containsPhrase(lower, p); });
      });
      var has = function (label) { return matched.some(function (d) { return d.label === label; }); };
      matched = matched.filter(function (d) {
        if (d.label === "Kov AI" && productBrowser) { return false; }
        if (d.label === "Google" && has("Google Drive")) { return false; }
        if (d.label === "LinkedIn" && has("LinkedIn Jobs")) { return false; }
        return true;
      }).map(function (d) { return { label: d.label, url: d.url || productAgentPage }; });
      if (matched.length > 1 && target === "inApp") {
        return tabsAction(matched);
      }
      if (matched.length) {
        return opening(target, matched[0].url, matched[0].label);
      }
    }

    if (asksToOpen && target === "safari") {
      return { action: "openSafariApp", label: "Safari", target: "safari", explicitExternal: true };
    }
    if (asksToOpen && target === "chrome") {
      return { action: "openChromeApp", label: "Google Chrome", target: "chrome", explicitExternal: true };
    }
    return null;
  }

  root.TorvaneDesktopActions = {
    classifyDesktopAction: classifyDesktopAction,
    isPublicBrowsingRequest: isPublicBrowsingRequest,
    isManagedBrowserRequest: isManagedBrowserRequest,
    isImageRequest: isImageRequest,
    isConnectedAppRequest: isConnectedAppRequest,
    webSearchQuery: webSearchQuery,
    setProductAgentPage: function (url) { productAgentPage = String(url); },
    browserNames: BROWSER_NAMES
  };
})(typeof window !== "undefined" ? window : this);
