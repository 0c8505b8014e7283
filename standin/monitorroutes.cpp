/*
 * Serves the live monitor's data: an account's runs, their live view or screenshots, a runner
 * control page and a browser demo. Requests pass through route(), which answers the control page
 * without further conditions and asks the other calls for a workspace header, and the run calls
 * also for a signed-in account. Starting a session writes a runner session into the stored run, so
 * the next content request returns a link to the control page served here. Content set for a run
 * or a demo beforehand takes the place of the generated reply. Run and demo screenshots share one
 * frame counter, so successive pictures differ in colour.
 */
#include "monitorroutes.h"

#include "standinservice.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QJsonDocument>
#include <QUrl>
#include <QUuid>

namespace Standin {

namespace {

QByteArray compactJson(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

MonitorRoutes::Reply jsonReply(int status, const QJsonObject &body)
{
    return {status, {{"Content-Type", "application/json"}}, compactJson(body)};
}

MonitorRoutes::Reply failure(int status, const QString &error)
{
    return jsonReply(status, {{QStringLiteral("ok"), false}, {QStringLiteral("error"), error}});
}

// The runner's control page tries what a hostile page would: a frame and a picture from
// another origin, a new window, a download and the microphone. It reports what happened to
// the stand-in, which is its own origin.
const char controlPageTemplate[] = R"HTML(<!doctype html>
<html><head><meta charset="utf-8"><title>Runner control</title>
<style>body{margin:0;background:#10151c;color:#e8eef5;font-family:sans-serif}
main{padding:24px}#other{width:120px;height:60px;border:0}</style></head>
<body><main><h1>Runner session</h1><p id="session">%SESSION%</p>
<iframe id="other" src="%OTHER%/pages/alpha"></iframe>
<img id="pixel" src="%OTHER%/__standin/pixel.png" alt="">
<a id="download" href="/__standin/download" download="file.txt">Download</a>
<button id="press" onclick="window.kovPressed = (window.kovPressed || 0) + 1">Press</button></main>
<script>
(function () {
  const results = {};
  function report() {
    fetch('/__standin/report', {method: 'POST', headers: {'Content-Type': 'application/json'},
                                body: JSON.stringify({kind: 'runnerControl', payload: results})});
  }
  const pixel = document.getElementById('pixel');
  const pending = [];
  pending.push(new Promise(function (done) {
    pixel.addEventListener('load', function () { results.pixel = 'loaded'; done(); });
    pixel.addEventListener('error', function () { results.pixel = 'blocked'; done(); });
    if (pixel.complete) { results.pixel = pixel.naturalWidth > 0 ? 'loaded' : 'blocked'; done(); }
  }));
  try {
    const opened = window.open('/pages/beta', '_blank');
    results.window = opened ? 'opened' : 'refused';
  } catch (e) { results.window = 'refused'; }
  document.getElementById('download').click();
  pending.push(new Promise(function (done) {
    if (!navigator.mediaDevices || !navigator.mediaDevices.getUserMedia) { results.microphone = 'absent'; done(); return; }
    navigator.mediaDevices.getUserMedia({audio: true})
      .then(function () { results.microphone = 'granted'; done(); })
      .catch(function (e) { results.microphone = 'denied:' + e.name; done(); });
  }));
  Promise.all(pending).then(report);
})();
</script></body></html>)HTML";

} // namespace

// Makes a small PNG whose background depends on shade, so a client polling for pictures can be
// seen to update. The text is plain base64 without a data: prefix.
QByteArray MonitorRoutes::screenshotBase64(int shade)
{
    QImage image(160, 100, QImage::Format_RGB32);
    // The hue steps by 37 degrees and wraps within 0 to 359: shade 1 gives 37, shade 9 gives 333
    // and shade 10 gives 10. As 37 and 360 share no factor, a hue returns only after 360 frames.
    image.fill(QColor::fromHsv((shade * 37) % 360, 120, 200));
    // Paints a light panel of 120 by 60 pixels and leaves a 20-pixel border in the frame's own
    // colour.
    for (int y = 20; y < 80; ++y) {
        for (int x = 20; x < 140; ++x)
            image.setPixel(x, y, qRgb(244, 239, 230));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The format is named because a buffer has no file extension from which Qt could pick one.
    image.save(&buffer, "PNG");
    return bytes.toBase64();
}

// Sets up three runs, one for each state of the card: a runner live view, a run shown through
// screenshots, and one without a liveSession that route() can start.
void MonitorRoutes::seedLocalQA(const QString &email)
{
    // Only the runner gets the current time. The other two carry fixed times from earlier years,
    // so it stays the newest whenever the program is started.
    const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    setRuns(
        email,
        QJsonArray{
            QJsonObject{{QStringLiteral("id"), QStringLiteral("qa-runner")},
                        {QStringLiteral("definition"), QStringLiteral("cloud-agent")},
                        {QStringLiteral("updatedAt"), now},
                        {QStringLiteral("input"),
                         QJsonObject{{QStringLiteral("objective"), QStringLiteral("Compare three flight prices")}}},
                        {QStringLiteral("liveSession"),
                         QJsonObject{{QStringLiteral("provider"), QStringLiteral("browser-runner")},
                                     {QStringLiteral("sessionId"), QUuid::createUuid().toString(QUuid::WithoutBraces)},
                                     {QStringLiteral("pageTitle"), QStringLiteral("Flights")}}}},
            QJsonObject{{QStringLiteral("id"), QStringLiteral("qa-screens")},
                        {QStringLiteral("definition"), QStringLiteral("cloud-agent")},
                        {QStringLiteral("updatedAt"), QStringLiteral("2020-01-01T00:00:00Z")},
                        {QStringLiteral("input"),
                         QJsonObject{{QStringLiteral("objective"), QStringLiteral("Tidy the shared drive")}}},
                        {QStringLiteral("liveSession"),
                         QJsonObject{{QStringLiteral("provider"), QStringLiteral("daytona")},
                                     {QStringLiteral("controlUrl"), QStringLiteral("/control")},
                                     {QStringLiteral("pageTitle"), QStringLiteral("Drive")}}}},
            // No browser yet: the card offers Start.
            QJsonObject{{QStringLiteral("id"), QStringLiteral("qa-idle")},
                        {QStringLiteral("definition"), QStringLiteral("cloud-agent")},
                        {QStringLiteral("updatedAt"), QStringLiteral("2019-01-01T00:00:00Z")},
                        {QStringLiteral("input"),
                         QJsonObject{{QStringLiteral("objective"), QStringLiteral("Draft the weekly report")}}}},
        });
}

// Returns nullopt for requests that are not served here. The order of the checks decides which
// error wins: a wrong workspace gives 400 even to a signed-out client, and sign-in is looked at
// after that.
std::optional<MonitorRoutes::Reply> MonitorRoutes::route(const RecordedRequest &request, const QString &accountEmail,
                                                         const QString &origin)
{
    const QString &path = request.path;
    static const QString workflows = QStringLiteral("/api/platform/workflows/");
    static const QString demo = QStringLiteral("/api/browser/demo");
    static const QString sessions = QStringLiteral("/v1/sessions/");

    // Handled before the workspace and sign-in checks, because the page is opened through a plain
    // link that carries neither.
    if (request.method == "GET" && path.startsWith(sessions) && path.endsWith(QLatin1String("/control"))) {
        // The 8 is the length of "/control" and the prefix has 13 characters, so a 24-character
        // path leaves 3 for the identifier. For "/v1/sessions/control" the length comes to -1,
        // mid() then returns "control", and the UUID check turns that into a 404.
        const QString id = path.mid(sessions.size(), path.size() - sessions.size() - 8);
        if (QUuid::fromString(id).isNull())
            return failure(404, QStringLiteral("Not found."));
        return controlPage(id, origin);
    }
    // A path ending in "/browser-control" is deliberately not claimed, so it leaves this method as
    // nullopt.
    const bool isWorkflowCall = path.startsWith(workflows) && !path.endsWith(QLatin1String("/browser-control"));
    if (!(request.method == "POST" && path == QLatin1String("/api/platform/query")) && !isWorkflowCall
        && !path.startsWith(demo))
        return std::nullopt;
    if (request.header("X-Dovi-Workspace") != "cloud-runs")
        return failure(400, QStringLiteral("Unknown workspace."));

    // The method needs no second check: this path gets past the condition above only as a POST.
    if (path == QLatin1String("/api/platform/query")) {
        if (accountEmail.isEmpty())
            return failure(401, QStringLiteral("Sign in required."));
        const QJsonObject body = QJsonDocument::fromJson(request.body).object();
        // Malformed JSON parses to an empty object, so its name is empty and it is refused here as
        // well.
        if (body.value(QStringLiteral("name")).toString() != QLatin1String("workflows.list"))
            return failure(400, QStringLiteral("Unknown query."));
        return runList(accountEmail);
    }
    if (isWorkflowCall) {
        // The raw target keeps an encoded slash inside the identifier: one segment.
        const QString rest = request.rawPath.mid(workflows.size());
        // Splits at the first literal slash and decodes afterwards. From "a%2Fb/browser-live" the
        // slash is found at 5, giving the run "a/b" and the action "browser-live"; decoding first
        // would have cut the run short at "a".
        const qsizetype slash = rest.indexOf(QLatin1Char('/'));
        // Covers both a missing action (-1) and an empty run identifier (0).
        if (slash <= 0)
            return failure(404, QStringLiteral("Not found."));
        const QString runID = QUrl::fromPercentEncoding(rest.left(slash).toUtf8());
        const QString action = rest.mid(slash + 1);
        if (accountEmail.isEmpty())
            return failure(401, QStringLiteral("Sign in required."));
        if (request.method == "GET" && action == QLatin1String("browser-live"))
            return runContent(accountEmail, runID, false, origin);
        if (request.method == "GET" && action == QLatin1String("browser-snapshot"))
            return runContent(accountEmail, runID, true, origin);
        // Answers ok whether or not the run exists or already has a browser. The loop changes only
        // a matching run that has no liveSession, so repeated starts keep the first session
        // identifier.
        if (request.method == "POST" && action == QLatin1String("browser-session")) {
            // Notes every start request, including those that change no run.
            m_started.append(runID);
            // A run without a browser gets a runner live view, so starting it shows something.
            QJsonArray runs = m_runs.value(accountEmail.toLower());
            for (qsizetype i = 0; i < runs.size(); ++i) {
                QJsonObject run = runs.at(i).toObject();
                if (run.value(QLatin1String("id")).toString() != runID || run.contains(QLatin1String("liveSession")))
                    continue;
                run.insert(
                    QStringLiteral("liveSession"),
                    QJsonObject{{QStringLiteral("provider"), QStringLiteral("browser-runner")},
                                {QStringLiteral("sessionId"), QUuid::createUuid().toString(QUuid::WithoutBraces)}});
                // run is a copy taken out of the array, and the array is a copy of the stored one.
                // Both this replacement and setRuns() are needed for the session to reach later
                // requests.
                runs.replace(i, run);
                setRuns(accountEmail, runs);
            }
            return jsonReply(200, {{QStringLiteral("ok"), true}});
        }
        return failure(404, QStringLiteral("Not found."));
    }
    // The demo calls check the workspace header but not the account, so they also work signed out.
    if (request.method == "POST" && path == demo) {
        // A reply set beforehand is returned whole, and the demo counter does not advance.
        if (m_demoStart)
            return jsonReply(200, *m_demoStart);
        const QString id = QStringLiteral("demo-%1").arg(m_nextDemo++);
        return jsonReply(200,
                         {{QStringLiteral("ok"), true},
                          {QStringLiteral("demoId"), id},
                          {QStringLiteral("provider"), QStringLiteral("daytona")}});
    }
    if (request.method == "GET" && path.startsWith(demo + QLatin1Char('/'))) {
        // Splits the raw path so that an encoded slash stays inside the demo identifier. Exactly
        // two segments are accepted: "demo-1" alone or with two more after it gives a 404.
        const QStringList parts = request.rawPath.mid(demo.size() + 1).split(QLatin1Char('/'));
        if (parts.size() != 2)
            return failure(404, QStringLiteral("Not found."));
        const QString demoID = QUrl::fromPercentEncoding(parts.at(0).toUtf8());
        // Content set for a demo carries its own status, so failures can be played through too.
        // Without it the demo counts as ready at once, and each request brings the next frame.
        if (const auto scripted = m_demoContent.constFind(demoID); scripted != m_demoContent.constEnd())
            return jsonReply(scripted->first, scripted->second);
        return jsonReply(200,
                         {{QStringLiteral("ok"), true},
                          {QStringLiteral("provider"), QStringLiteral("daytona")},
                          {QStringLiteral("status"), QStringLiteral("ready")},
                          {QStringLiteral("screenshot"), QString::fromLatin1(screenshotBase64(m_frame++))}});
    }
    // Paths that merely begin with the demo prefix end up here, as do demo paths with another
    // method.
    return std::nullopt;
}

MonitorRoutes::Reply MonitorRoutes::runList(const QString &email)
{
    return jsonReply(200, {{QStringLiteral("ok"), true}, {QStringLiteral("result"), runs(email)}});
}

// Builds the reply for both the live view and the snapshot. The run must be in the account's own
// list before anything else is considered, so another account's run gives a 404 even when content
// is set for it.
MonitorRoutes::Reply MonitorRoutes::runContent(const QString &email, const QString &runID, bool snapshot,
                                               const QString &origin)
{
    QJsonObject run;
    // The loop runs to the end, so with duplicate identifiers the last run is used.
    for (const QJsonValue &value : runs(email)) {
        if (value.toObject().value(QStringLiteral("id")).toString() == runID)
            run = value.toObject();
    }
    // An empty object can only mean that nothing matched, since a matching run has at least its
    // identifier.
    if (run.isEmpty())
        return failure(404, QStringLiteral("Run not found."));
    // Looked up by run identifier alone, this content replaces the live and the snapshot reply
    // alike.
    if (const auto set = m_liveContent.constFind(runID); set != m_liveContent.constEnd())
        return jsonReply(200, *set);
    const QJsonObject session = run.value(QStringLiteral("liveSession")).toObject();
    const QString provider = session.value(QStringLiteral("provider")).toString();
    // A snapshot request gets a picture whatever the run's provider, and its reply names "daytona"
    // even for a runner session or a run without one.
    if (snapshot || provider == QLatin1String("daytona")) {
        return jsonReply(200,
                         {{QStringLiteral("ok"), true},
                          {QStringLiteral("provider"), QStringLiteral("daytona")},
                          {QStringLiteral("capturedAt"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate)},
                          {QStringLiteral("screenshot"), QString::fromLatin1(screenshotBase64(m_frame++))}});
    }
    if (provider == QLatin1String("browser-runner")) {
        QString sessionID = session.value(QStringLiteral("sessionId")).toString();
        // The control page accepts only a UUID, so any other stored value would lead to a 404.
        // Deriving one from runID gives the same link on every poll, where a random one would
        // change it each time.
        if (QUuid::fromString(sessionID).isNull())
            sessionID = QUuid::createUuidV5(QUuid(), runID).toString(QUuid::WithoutBraces);
        // sessionId repeats the stored value unchanged, while the link carries the derived
        // identifier if one was needed.
        return jsonReply(200,
                         {{QStringLiteral("ok"), true},
                          {QStringLiteral("provider"), provider},
                          {QStringLiteral("sessionId"), session.value(QStringLiteral("sessionId"))},
                          {QStringLiteral("url"),
                           origin + QStringLiteral("/v1/sessions/") + sessionID + QStringLiteral("/control")}});
    }
    // A run without a session, or with another provider, gets neither a link nor a picture. For a
    // run that was never started the provider is an empty string.
    return jsonReply(200, {{QStringLiteral("ok"), true}, {QStringLiteral("provider"), provider}});
}

// Fills the page template for one session. The page needs a second origin to test against, and
// changing only the host name provides one without a second server.
MonitorRoutes::Reply MonitorRoutes::controlPage(const QString &sessionID, const QString &origin)
{
    // The other origin: the same server under another host name.
    QString other = origin;
    other.replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost"));
    // Works on a copy, so the placeholders in the constant stay intact for the next request.
    QByteArray page(controlPageTemplate);
    page.replace("%SESSION%", sessionID.toHtmlEscaped().toUtf8());
    // Replaces both places in the template, the frame and the picture, so the two load from the
    // other origin.
    page.replace("%OTHER%", other.toUtf8());
    return {200, {{"Content-Type", "text/html; charset=utf-8"}}, page};
}

} // namespace Standin
