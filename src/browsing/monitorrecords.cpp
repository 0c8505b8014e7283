/*
 * Decodes the JSON replies for the run list, the live content and the demo start, and holds the
 * rules that turn them into a picture of the followed browser. The run list yields summaries, from
 * which preferredRun picks one. A live-content reply goes through applyLiveContent, which takes
 * the current picture and returns the next one with an optional error, changing no shared state.
 * Request paths and user texts are built here too; a path that carries an identifier can come back
 * empty, so callers have to check it.
 */
#include "browsing/monitorrecords.h"

#include "browsing/managedliveview.h"
#include "foundation/text.h"
#include "foundation/urlpath.h"

#include <QJsonDocument>
#include <QRegularExpression>

#include <algorithm>

namespace {

// A missing text becomes an empty string, so it fails each comparison with a literal and needs no
// separate check.
QString lower(const std::optional<QString> &text)
{
    return text ? text->toLower() : QString();
}

Json::Decoded<DaytonaRunSummary::Input> decodeInput(const QJsonValue &value)
{
    Json::Reader r(value);
    DaytonaRunSummary::Input input;
    input.objective = r.optionalString(QStringLiteral("objective"));
    return r.finish(input);
}

Json::Decoded<DaytonaRunSummary::LiveSession> decodeSession(const QJsonValue &value)
{
    Json::Reader r(value);
    DaytonaRunSummary::LiveSession s;
    s.provider = r.optionalString(QStringLiteral("provider"));
    s.frameMode = r.optionalString(QStringLiteral("frameMode"));
    s.sessionId = r.optionalString(QStringLiteral("sessionId"));
    s.status = r.optionalString(QStringLiteral("status"));
    s.pageTitle = r.optionalString(QStringLiteral("pageTitle"));
    s.pageUrl = r.optionalString(QStringLiteral("pageUrl"));
    s.snapshotUrl = r.optionalString(QStringLiteral("snapshotUrl"));
    s.controlUrl = r.optionalString(QStringLiteral("controlUrl"));
    s.sandboxId = r.optionalString(QStringLiteral("sandboxId"));
    s.updatedAt = r.optionalString(QStringLiteral("updatedAt"));
    return r.finish(s);
}

} // namespace

QString DaytonaRunSummary::LiveSession::providerKey() const
{
    return lower(provider);
}

// A named provider decides alone; the frame mode counts only when the provider is missing or
// empty. Provider daytona with live-url is therefore not browserbase, while no provider with
// Live-URL is.
bool DaytonaRunSummary::LiveSession::isBrowserbase() const
{
    if (provider && !provider->isEmpty())
        return provider->toLower() == QLatin1String("browserbase");
    return lower(frameMode) == QLatin1String("live-url");
}

bool DaytonaRunSummary::LiveSession::isWatchable() const
{
    const QString key = providerKey();
    return isBrowserbase() || key == QLatin1String("browser-runner") || key == QLatin1String("daytona");
}

Json::Decoded<DaytonaRunSummary> DaytonaRunSummary::fromJson(const QJsonValue &value)
{
    Json::Reader r(value);
    DaytonaRunSummary run;
    run.id = r.string(QStringLiteral("id"));
    run.definition = r.optionalString(QStringLiteral("definition"));
    run.status = r.optionalString(QStringLiteral("status"));
    run.updatedAt = r.optionalString(QStringLiteral("updatedAt"));
    run.createdAt = r.optionalString(QStringLiteral("createdAt"));
    run.input = r.record<Input>(QStringLiteral("input"), decodeInput, false);
    run.liveSession = r.record<LiveSession>(QStringLiteral("liveSession"), decodeSession, false);
    return r.finish(run);
}

// Following a workflow excludes any fallback: a refused id or a run absent from the list gives
// nothing rather than some other run. Otherwise the newest run with a watchable session wins, even
// over a newer one without, and after that the newest cloud-agent run.
std::optional<DaytonaRunSummary> DaytonaRunSummary::preferredRun(const std::vector<DaytonaRunSummary> &runs,
                                                                 const std::optional<QString> &followedWorkflowID)
{
    if (followedWorkflowID) {
        const auto reference = ManagedBrowserWorkflowReference::make(*followedWorkflowID);
        if (!reference)
            return std::nullopt;
        for (const auto &run : runs) {
            if (run.id == reference->id())
                return run;
        }
        return std::nullopt;
    }
    // Sorting pointers leaves the caller's records uncopied and in place.
    std::vector<const DaytonaRunSummary *> ordered;
    ordered.reserve(runs.size());
    for (const auto &run : runs)
        ordered.push_back(&run);
    // Times are compared as text, which matches time order only while they share one format and
    // zone. A run with neither time has an empty key and sorts last.
    const auto key
        = [](const DaytonaRunSummary *run) { return run->updatedAt.value_or(run->createdAt.value_or(QString())); };
    // Stable, so runs with equal keys keep the order of the list.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [&key](const DaytonaRunSummary *a, const DaytonaRunSummary *b) { return key(a) > key(b); });
    for (const auto *run : ordered) {
        if (run->liveSession && run->liveSession->isWatchable())
            return *run;
    }
    for (const auto *run : ordered) {
        if (run->definition == QLatin1String("cloud-agent"))
            return *run;
    }
    return std::nullopt;
}

Json::Decoded<PlatformRunsEnvelope> PlatformRunsEnvelope::decode(const QByteArray &body)
{
    return Json::decodeObject<PlatformRunsEnvelope>(body, [](Json::Reader &r, PlatformRunsEnvelope &e) {
        e.ok = r.boolean(QStringLiteral("ok"));
        // Without the key, result keeps its default value, so a reply that carries only ok and
        // error is not read for a list.
        if (r.has(QStringLiteral("result")))
            e.result = r.records<DaytonaRunSummary>(QStringLiteral("result"), DaytonaRunSummary::fromJson, true);
        e.error = r.optionalString(QStringLiteral("error"));
    });
}

Json::Decoded<LiveContentEnvelope> LiveContentEnvelope::decode(const QByteArray &body)
{
    return Json::decodeObject<LiveContentEnvelope>(body, [](Json::Reader &r, LiveContentEnvelope &e) {
        e.ok = r.boolean(QStringLiteral("ok"));
        e.provider = r.optionalString(QStringLiteral("provider"));
        e.frameMode = r.optionalString(QStringLiteral("frameMode"));
        e.sessionId = r.optionalString(QStringLiteral("sessionId"));
        e.liveViewUrl = r.optionalString(QStringLiteral("liveViewUrl"));
        e.debuggerFullscreenUrl = r.optionalString(QStringLiteral("debuggerFullscreenUrl"));
        e.url = r.optionalString(QStringLiteral("url"));
        e.screenshot = r.optionalString(QStringLiteral("screenshot"));
        e.capturedAt = r.optionalString(QStringLiteral("capturedAt"));
        e.status = r.optionalString(QStringLiteral("status"));
        e.error = r.optionalString(QStringLiteral("error"));
    });
}

Json::Decoded<DemoStartEnvelope> DemoStartEnvelope::decode(const QByteArray &body)
{
    return Json::decodeObject<DemoStartEnvelope>(body, [](Json::Reader &r, DemoStartEnvelope &e) {
        e.ok = r.boolean(QStringLiteral("ok"));
        e.demoId = r.optionalString(QStringLiteral("demoId"));
        e.sessionId = r.optionalString(QStringLiteral("sessionId"));
        e.provider = r.optionalString(QStringLiteral("provider"));
        e.frameMode = r.optionalString(QStringLiteral("frameMode"));
        e.error = r.optionalString(QStringLiteral("error"));
    });
}

namespace MonitorText {
QString httpStatus(int status)
{
    return QStringLiteral("Live browser returned HTTP %1.").arg(status);
}
QString browserSessionUnavailable()
{
    return QStringLiteral("Browser session unavailable.");
}
QString couldNotLoadRuns()
{
    return QStringLiteral("Could not load browser runs.");
}
QString demoCouldNotOpenTabs()
{
    return QStringLiteral("The browser demo could not open its tabs.");
}
QString couldNotStartDemo()
{
    return QStringLiteral("Could not start the browser demo.");
}
// Stands in when a live-content reply has ok false and no error text of its own.
QString liveBrowserUnavailable()
{
    return QStringLiteral("The live browser is unavailable.");
}
QString invalidDesktopFrame()
{
    return QStringLiteral("The browser returned an invalid desktop frame.");
}
QString invalidViewingURL()
{
    return QStringLiteral("The live browser returned an invalid viewing URL.");
}
QString demoRouteTitle()
{
    return QStringLiteral("Gmail \u2192 LinkedIn \u2192 apple.com (closed) \u2192 Linear");
}
QString demoPageLabel()
{
    return QStringLiteral("Guest browser demo \u00b7 no login");
}
QString defaultRunTitle()
{
    return QStringLiteral("Live browser");
}
QString defaultPageLabel()
{
    return QStringLiteral("Kov AI secure browser");
}
} // namespace MonitorText

namespace MonitorPaths {
QString runList()
{
    return QStringLiteral("/api/platform/query");
}
// The id goes through appendingSegment, which can refuse it, and then there is no path. The action
// is joined as it stands, so it has to be a plain path segment.
std::optional<QString> run(const QString &id, const QString &action)
{
    const auto path = UrlPath::appendingSegment(QStringLiteral("/api/platform/workflows/"), id);
    if (!path)
        return std::nullopt;
    return *path + QLatin1Char('/') + action;
}
QString demoStart()
{
    return QStringLiteral("/api/browser/demo");
}
std::optional<QString> demoContent(const QString &demoID, bool snapshot)
{
    const auto path = UrlPath::appendingSegment(QStringLiteral("/api/browser/demo/"), demoID);
    if (!path)
        return std::nullopt;
    return *path + (snapshot ? QStringLiteral("/snapshot") : QStringLiteral("/live"));
}
// The body names the query, not the path. A followed run that the limit of 100 leaves out of the
// reply cannot be found by preferredRun.
QByteArray runListBody()
{
    return QByteArrayLiteral("{\"name\":\"workflows.list\",\"args\":{\"limit\":100}}");
}
} // namespace MonitorPaths

namespace MonitorRules {

// The pattern checks the shape only: month 13 passes it and is turned away by the validity test
// after parsing. Fractional seconds or a missing zone already fail the pattern.
std::optional<QDateTime> internetDateTime(const QString &text)
{
    // Qt's ISO parser takes fractions and partial forms; the capture time takes neither.
    static const QRegularExpression form(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(Z|[+-]\\d{2}:\\d{2})$"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    const QDateTime moment = QDateTime::fromString(text, Qt::ISODate);
    if (!moment.isValid())
        return std::nullopt;
    return moment;
}

// Takes bare base64 or a data URL: the text after the last comma is the payload, and base64 itself
// contains no comma. An empty payload counts as no picture.
std::optional<QByteArray> screenshotBytes(const QString &text)
{
    const qsizetype comma = text.lastIndexOf(QLatin1Char(','));
    const QString payload = comma >= 0 ? text.mid(comma + 1) : text;
    // toLatin1 has no defined result for characters outside Latin-1, so text beyond ASCII is
    // turned away before it.
    for (const QChar c : payload) {
        if (c.unicode() > 0x7f)
            return std::nullopt;
    }
    // With the abort option an illegal character fails the decode; by default it would be skipped
    // and the bytes altered.
    const auto decoded = QByteArray::fromBase64Encoding(payload.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return std::nullopt;
    return decoded.decoded;
}

// Starts from a copy of current, so on an error the frame, address and connection are returned as
// they were; only the demo fields may have moved on. A usable reply ends in one of three ways: a
// screenshot, a live address, or a wait for one.
LiveContentOutcome applyLiveContent(const QByteArray &body, const std::optional<QString> &expectedProvider,
                                    const MonitorPicture &current, const std::optional<QUrl> &runnerBase,
                                    const QString &browserbaseDomain, const QDateTime &now)
{
    LiveContentOutcome out{current, std::nullopt};
    const auto decoded = LiveContentEnvelope::decode(body);
    if (!decoded) {
        out.error = decoded.error();
        return out;
    }
    const LiveContentEnvelope &e = *decoded;
    if (!e.ok) {
        out.error = e.error.value_or(MonitorText::liveBrowserUnavailable());
        return out;
    }
    MonitorPicture &next = out.next;
    // Runs before the content is judged, so a demo's provider and status are updated even if the
    // address or screenshot proves unusable. A missing or empty status keeps the former one.
    if (next.demoActive) {
        if (e.provider)
            next.demoProvider = e.provider->toLower();
        if (!lower(e.status).isEmpty())
            next.demoStatus = e.status->toLower();
    }
    const std::optional<QString> providerText = e.provider ? e.provider : expectedProvider;
    const QString provider = lower(providerText);
    const bool liveURLMode = lower(e.frameMode) == QLatin1String("live-url");
    // Presence decides, not content: an empty liveViewUrl still wins over a filled
    // debuggerFullscreenUrl or url.
    const std::optional<QString> address = e.liveViewUrl ? e.liveViewUrl
        : e.debuggerFullscreenUrl                        ? e.debuggerFullscreenUrl
                                                         : e.url;
    // A missing or rejected capture time becomes now, which is passed in so that the function
    // reads no clock.
    const auto captured = [&] { return (e.capturedAt ? internetDateTime(*e.capturedAt) : std::nullopt).value_or(now); };

    if (!address) {
        // A screenshot that cannot be decoded does not fail here; it falls through to the provider
        // check below.
        if (e.screenshot) {
            if (const auto bytes = screenshotBytes(*e.screenshot)) {
                const QImage image = QImage::fromData(*bytes);
                if (!image.isNull()) {
                    next.frame = image;
                    // Frame and live address replace each other: the address and its session go
                    // here, and the frame goes when an address is accepted.
                    next.liveViewURL.reset();
                    next.liveViewSessionID.reset();
                    next.capturedAt = captured();
                    next.connection = MonitorConnection::live;
                    next.failure.clear();
                    return out;
                }
            }
        }
        // For these providers a missing address means waiting, not failure: the connection returns
        // to discovering while the former frame and address stay. For daytona without live-url the
        // same reply is an error.
        if (provider == QLatin1String("browserbase") || provider == QLatin1String("browser-runner") || liveURLMode) {
            next.connection = MonitorConnection::discovering;
            next.failure.clear();
            return out;
        }
        out.error = e.error.value_or(MonitorText::invalidDesktopFrame());
        return out;
    }

    std::optional<QUrl> valid;
    // Tested first, so a runner address meets the runner rule even when the frame mode is
    // live-url; without a base it is refused. Provider daytona in live-url mode takes the
    // browserbase rule, and without that mode matches neither branch, so its address is refused
    // too.
    if (provider == QLatin1String("browser-runner")) {
        if (runnerBase)
            valid = ManagedLiveViewURLValidator::browserRunnerURL(*address, *runnerBase);
    } else if (provider == QLatin1String("browserbase") || liveURLMode) {
        valid = ManagedLiveViewURLValidator::browserbaseURL(*address, browserbaseDomain);
    }
    if (!valid) {
        out.error = MonitorText::invalidViewingURL();
        return out;
    }
    if (next.liveViewURL != valid)
        next.liveViewURL = valid;
    // Assigned even when the reply has no session id, so a former view's id does not remain beside
    // the new address.
    next.liveViewSessionID = e.sessionId;
    next.frame = QImage();
    next.capturedAt = captured();
    next.connection = MonitorConnection::live;
    next.failure.clear();
    return out;
}

} // namespace MonitorRules
