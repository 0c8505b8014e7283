// Pages the in-app browser and the agent's desktop actions are tried against: titled pages
// that the engine may cache, the managed browser-control page, the fixture agent page, which
// posts desktop actions and reports every answer to a path only the stand-in has, and the
// hand-off page, whose mail links try to reach the desktop.
#include "standinservice.h"

#include <QJsonDocument>
#include <QUrlQuery>

namespace Standin {

namespace {

// toHtmlEscaped() replaces <, >, & and double quotes with entities, so "A<b" comes out as "A&lt;b"
// and shows as text instead of opening a tag. The result is UTF-8 because titledPage() declares
// that charset.
QByteArray escaped(const QString &text)
{
    return text.toHtmlEscaped().toUtf8();
}

// The title is escaped here, but the body goes in as it is, since callers pass markup. Whoever
// builds the body must therefore run request text through escaped() before adding it.
QByteArray titledPage(const QString &title, const QByteArray &body)
{
    return "<!doctype html><html><head><meta charset=\"utf-8\"><title>" + escaped(title)
        + "</title><style>body{font-family:sans-serif;margin:40px;color:#222}</style></head><body>" + body
        + "</body></html>";
}

// The query steers the script: hook=0 leaves the reply callback undefined, and actions holds a
// JSON array of requests that are sent in order as the page loads. With
// actions=[{"action":"openChromeApp"}] the request gets an id such as fixture-k3x9ab-1, while a
// request that already has an id keeps it. Text that does not parse, or parses to something
// without forEach, ends in the catch block and is reported with kind "error". The raw string runs
// until its JS delimiter, so quotes and backslashes inside need no escaping for C++.
const char fixtureAgentScript[] = R"JS(
(function () {
  const params = new URLSearchParams(location.search);
  function report(kind, payload) {
    return fetch('/__standin/report', {method: 'POST', headers: {'Content-Type': 'application/json'},
                                       body: JSON.stringify({kind: kind, payload: payload})});
  }
  if (params.get('hook') !== '0') {
    window.torvaneDesktopActionUpdate = function (reply) {
      const log = document.getElementById('log');
      log.textContent += JSON.stringify(reply) + '\n';
      report('desktopActionUpdate', reply);
    };
  }
  // Identifiers stay unique across reloads of the page, so reports never mix.
  const run = Math.random().toString(36).slice(2, 8);
  let next = 1;
  window.kovFixture = {
    send: function (request) {
      if (request && typeof request === 'object' && !('id' in request))
        request.id = 'fixture-' + run + '-' + (next++);
      window.webkit.messageHandlers.torvaneDesktopAction.postMessage(request);
      return request && request.id;
    },
    // A small generated picture as the agent would send it: base64 JPEG without a prefix.
    jpeg: function () {
      const canvas = document.createElement('canvas');
      canvas.width = 64; canvas.height = 40;
      const context = canvas.getContext('2d');
      context.fillStyle = '#2f6f4f'; context.fillRect(0, 0, 64, 40);
      context.fillStyle = '#f4efe6'; context.fillRect(8, 8, 48, 24);
      return canvas.toDataURL('image/jpeg', 0.9).split(',')[1];
    },
  };
  const pages = ['alpha', 'beta', 'gamma'].map(function (name) {
    return {label: name[0].toUpperCase() + name.slice(1), url: location.origin + '/pages/' + name};
  });
  const buttons = {
    tabs: function () { kovFixture.send({action: 'openInAppBrowserTabs', tabs: pages}); },
    chrome: function () { kovFixture.send({action: 'openChromeApp'}); },
    image: function () { kovFixture.send({action: 'saveGeneratedImage', data: kovFixture.jpeg()}); },
    attach: function () { kovFixture.send({action: 'chooseAttachments'}); },
  };
  document.querySelectorAll('button[data-action]').forEach(function (button) {
    button.addEventListener('click', buttons[button.dataset.action]);
  });
  const queued = params.get('actions');
  if (queued) {
    try { JSON.parse(queued).forEach(function (request) { kovFixture.send(request); }); }
    catch (error) { report('error', String(error)); }
  }
})();
)JS";

// A site that wants the desktop's mail app: a link the person can click, which then tries
// twenty more addresses by script, and a frame of another origin with a link to the top.
const char handOffPage[] = R"HTML(<!doctype html><html><head><meta charset="utf-8"><title>Hand-off fixture</title>
<style>
body { margin: 0; font-family: sans-serif; }
#mail { position: absolute; left: 20px; top: 20px; width: 320px; height: 60px; display: block; background: #dde; }
#frame { position: absolute; left: 20px; top: 120px; width: 360px; height: 120px; border: 0; }
</style></head><body>
<a id="mail" href="mailto:ada@example.com?subject=Quarterly%20plan&amp;X-Mailer=evil">Write to Ada</a>
<iframe id="frame" src="FRAME"></iframe>
<script>
document.getElementById('mail').addEventListener('click', function () {
  for (let i = 0; i < 20; ++i)
    setTimeout(function () { location.href = 'mailto:more' + i + '@example.com'; }, 300 + 10 * i);
});
window.kovFrame = function (what) { document.getElementById('frame').contentWindow.postMessage(what, '*'); };
</script></body></html>)HTML";

// The link fills the whole frame, so a click anywhere in it hits the link, and target="_top" aims
// the navigation at the outer page. The parent drives the other cases through kovFrame(): "self"
// navigates the frame, "top" navigates the outer page from script, and "click" presses the link
// without a person. Other messages are ignored.
const char handOffFrame[] = R"HTML(<!doctype html><html><head><meta charset="utf-8"><title>Frame</title>
<style>body { margin: 0; } a { position: absolute; inset: 0; display: block; background: #ede; }</style>
</head><body><a id="top" href="mailto:frame@example.com" target="_top">Write from the frame</a>
<script>
window.addEventListener('message', function (event) {
  if (event.data === 'self') location.href = 'mailto:frame-self@example.com';
  if (event.data === 'top') top.location.href = 'mailto:frame-top@example.com';
  if (event.data === 'click') document.getElementById('top').click();
});
</script></body></html>)HTML";

} // namespace

// Tries the routes one after another and answers with the first match. The method is part of each
// match, so a POST to /pages/alpha is not refused here but falls through to the empty result.
std::optional<Service::Reply> Service::browsingRoute(const RecordedRequest &request)
{
    const QString &path = request.path;
    // Shared by the titled pages and the browser-control page, which may be reused from cache for
    // 600 seconds. The fixture pages below set their own headers with no-store instead.
    const HeaderList html{{"Content-Type", "text/html; charset=utf-8"}, {"Cache-Control", "max-age=600"}};

    if (request.method == "GET" && path.startsWith(QLatin1String("/pages/"))) {
        // "/pages/" is seven characters long, so "/pages/alpha" leaves "alpha". Change the number
        // together with the prefix.
        const QString slug = path.mid(7);
        // FullyDecoded turns percent codes back into characters, so title=A%26B gives "A&B". That
        // is why the value has to be escaped again before it goes into the page.
        QString title = QUrlQuery(request.query).queryItemValue(QStringLiteral("title"), QUrl::FullyDecoded);
        // Without a title in the query, the slug gets a capital first letter: "alpha" becomes
        // "Alpha", and a bare "/pages/" becomes "Page".
        if (title.isEmpty())
            title = slug.isEmpty() ? QStringLiteral("Page") : slug.left(1).toUpper() + slug.mid(1);
        // The title is passed unescaped for the title element and escaped separately for the
        // heading. Handing titledPage() an escaped title would escape it twice.
        return Reply{200, html, titledPage(title, "<h1>" + escaped(title) + "</h1><p>A page of the stand-in.</p>")};
    }
    static const QString workflows = QStringLiteral("/api/platform/workflows/");
    static const QString control = QStringLiteral("/browser-control");
    if (request.method == "GET" && path.startsWith(workflows) && path.endsWith(control)) {
        // The id is what remains between the two fixed parts.
        // "/api/platform/workflows/w1/browser-control" has 42 characters; less 24 for the start
        // and 16 for the end, two are left: "w1".
        const QString id = path.mid(workflows.size(), path.size() - workflows.size() - control.size());
        return Reply{200, html,
                     titledPage(QStringLiteral("Browser control"),
                                "<h1>Browser control</h1><p>Workflow " + escaped(id) + "</p>")};
    }
    if (request.method == "GET" && path == QLatin1String("/fixtures/agent.html")) {
        // The script comes after the buttons because it looks them up as soon as it runs, and
        // buttons placed later would get no click handler. Each data-action value must be a key of
        // the script's buttons object.
        const QByteArray body = "<h1>Agent fixture</h1>"
                                "<p><button data-action=\"tabs\">Open three pages</button> "
                                "<button data-action=\"chrome\">Open Chrome</button> "
                                "<button data-action=\"image\">Save an image</button> "
                                "<button data-action=\"attach\">Attach documents</button></p>"
                                "<pre id=\"log\"></pre><script>"
            + QByteArray(fixtureAgentScript) + "</script>";
        return Reply{200,
                     {{"Content-Type", "text/html; charset=utf-8"}, {"Cache-Control", "no-store"}},
                     titledPage(QStringLiteral("Agent fixture"), body)};
    }
    if (request.method == "GET" && path == QLatin1String("/fixtures/handoff.html")) {
        // The frame's origin differs from the page's: same server, another host name.
        QUrl frame = baseUrl();
        // Only the host changes; scheme and port stay, so the request still reaches this server.
        // The origins differ as long as baseUrl() does not itself use "localhost".
        frame.setHost(QStringLiteral("localhost"));
        frame.setPath(QStringLiteral("/fixtures/handoff-frame.html"));
        // replace() works on a copy and changes every match, so the upper-case word FRAME may
        // stand only in the iframe's src.
        return Reply{200,
                     {{"Content-Type", "text/html; charset=utf-8"}, {"Cache-Control", "no-store"}},
                     QByteArray(handOffPage).replace("FRAME", frame.toEncoded())};
    }
    if (request.method == "GET" && path == QLatin1String("/fixtures/handoff-frame.html"))
        return Reply{200, {{"Content-Type", "text/html; charset=utf-8"}, {"Cache-Control", "no-store"}}, handOffFrame};
    if (request.method == "POST" && path == QLatin1String("/__standin/report")) {
        const QJsonDocument document = QJsonDocument::fromJson(request.body);
        // A body that fails to parse gives a null document, which is not an object either, so
        // broken JSON and a top-level array both get 400 and nothing is stored.
        if (!document.isObject())
            return Reply{400, {{"Content-Type", "application/json"}}, "{\"ok\":false}"};
        // Reports are kept in order of arrival and stored whole; the kind and payload keys are not
        // checked here.
        m_fixtureReports.append(document.object());
        return Reply{204, {}, {}};
    }
    // An empty result means that no route here matched, which leaves the request for the caller to
    // deal with.
    return std::nullopt;
}

} // namespace Standin
