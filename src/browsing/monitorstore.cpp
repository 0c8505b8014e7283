/*
 * Keeps the live monitor's picture current by polling the service through the browser model's
 * authenticated requests. A timer tick starts a refresh, which either reads the active demo or
 * lists the runs, picks one and reads its live content; the result is published as one picture and
 * the refresh is then finished. One refresh runs at a time, and a token given to each lets replies
 * from an abandoned one be dropped; start requests have a token of their own. A pause belongs to
 * the user, so the refresh path writes the connection only through helpers that respect it.
 */
#include "browsing/monitorstore.h"

#include "browsing/managedliveview.h"
#include "foundation/text.h"
#include "host/desktopbrowsermodel.h"

namespace {

const DesktopAPIHeaders &cloudRunHeaders()
{
    static const DesktopAPIHeaders headers{{QStringLiteral("X-Dovi-Workspace"), QStringLiteral("cloud-runs")}};
    return headers;
}

// The whole 2xx range counts, so 204 passes while 304 and 401 do not. Callers that treat a
// particular failure differently must test for it first, as the run list does with 401.
bool isSuccess(int status)
{
    return status >= 200 && status <= 299;
}

// Without a default case, a compiler can warn when an enumerator is added but not mapped here. The
// return after the switch covers a value outside the enumeration.
DaytonaMonitorStore::ConnectionState toState(MonitorConnection connection)
{
    switch (connection) {
    case MonitorConnection::failed:
        return DaytonaMonitorStore::Failed;
    case MonitorConnection::discovering:
        return DaytonaMonitorStore::Discovering;
    case MonitorConnection::waiting:
        return DaytonaMonitorStore::Waiting;
    case MonitorConnection::live:
        return DaytonaMonitorStore::Live;
    case MonitorConnection::paused:
        return DaytonaMonitorStore::Paused;
    case MonitorConnection::signInRequired:
        return DaytonaMonitorStore::SignInRequired;
    }
    return DaytonaMonitorStore::Discovering;
}

} // namespace

DaytonaMonitorStore::DaytonaMonitorStore(QObject *parent)
    : QObject(parent)
    , m_liveViewDomain(ManagedLiveViewURLValidator::productBrowserbaseDomain())
{
    // Single shot, because pollTick rearms the timer once a refresh has ended. A repeating timer
    // would keep ticking during slow requests.
    m_pollTimer.setSingleShot(true);
    m_pollTimer.setInterval(std::chrono::seconds(2));
    connect(&m_pollTimer, &QTimer::timeout, this, &DaytonaMonitorStore::pollTick);
}

DaytonaMonitorStore::~DaytonaMonitorStore() = default;

void DaytonaMonitorStore::setBrowser(DesktopBrowserModel *browser)
{
    if (m_browser == browser)
        return;
    if (m_browser)
        disconnect(m_browser, nullptr, this, nullptr);
    m_browser = browser;
    if (browser) {
        // The request layer drops the replies of an old account without calling back: the
        // refresh and the start requests waiting for them end here instead.
        connect(browser, &DesktopBrowserModel::sessionGenerationRenewed, this, &DaytonaMonitorStore::sessionRenewed);
        connect(browser, &DesktopBrowserModel::workspaceSessionStateChanged, this,
                &DaytonaMonitorStore::sessionStateChanged);
    }
    // Remembers who is signed in now, so that the next state change is compared with this account.
    // Left empty, the first notification for the same user would look like an account change and
    // wipe the picture.
    const WorkspaceSessionState state = browser ? browser->workspaceSessionState() : WorkspaceSessionState::signedOut();
    m_accountID = state.isAuthenticated() ? state.identity().id : QString();
}

void DaytonaMonitorStore::setLiveViewDomain(const QString &domain)
{
    if (m_liveViewDomain == domain)
        return;
    // Takes effect with the next live-content reply; the picture already shown is left as it is.
    m_liveViewDomain = domain;
    Q_EMIT monitorChanged();
}

DesktopBrowserModel *DaytonaMonitorStore::browser() const
{
    return m_browser;
}

DaytonaMonitorStore::ConnectionState DaytonaMonitorStore::connectionState() const
{
    return toState(m_picture.connection);
}

QUrl DaytonaMonitorStore::browserRunnerBase() const
{
    return m_browser ? m_browser->managedBrowserBaseURL() : QUrl();
}

// An active demo wins over any run. The objective is trimmed first, so "  Book a table " shows as
// "Book a table" and one made only of spaces falls back to the default title.
QString DaytonaMonitorStore::runTitle() const
{
    if (m_picture.demoActive)
        return MonitorText::demoRouteTitle();
    if (m_selectedRun && m_selectedRun->input && m_selectedRun->input->objective) {
        const QString objective = Text::trimmed(*m_selectedRun->input->objective);
        if (!objective.isEmpty())
            return objective;
    }
    return MonitorText::defaultRunTitle();
}

QString DaytonaMonitorStore::pageLabel() const
{
    if (m_picture.demoActive)
        return MonitorText::demoPageLabel();
    if (m_selectedRun && m_selectedRun->liveSession && m_selectedRun->liveSession->pageTitle
        && !m_selectedRun->liveSession->pageTitle->isEmpty())
        return *m_selectedRun->liveSession->pageTitle;
    return MonitorText::defaultPageLabel();
}

// Pausing applies to runs watched through screenshots, and only once there is a frame to hold on
// to.
bool DaytonaMonitorStore::canPause() const
{
    return hasFrame() && m_selectedRun && m_selectedRun->liveSession
        && m_selectedRun->liveSession->providerKey() == QLatin1String("daytona");
}

bool DaytonaMonitorStore::canTakeControl() const
{
    // A live view in the picture is enough on its own, which also covers a demo without a selected
    // run. Otherwise the run's session must offer a control address or be a "daytona" one.
    if (m_picture.liveViewURL)
        return true;
    if (!m_selectedRun || !m_selectedRun->liveSession)
        return false;
    const auto &session = *m_selectedRun->liveSession;
    return (session.controlUrl && !session.controlUrl->isEmpty()) || session.providerKey() == QLatin1String("daytona");
}

// Replaces the picture and emits only the signals that fit the difference. Callers change a copy
// and pass it in; editing the frame or URL of m_picture directly would hide the change from the
// comparison.
void DaytonaMonitorStore::publish(const MonitorPicture &next)
{
    const bool urlChanged = next.liveViewURL != m_picture.liveViewURL;
    // Cache keys identify image data rather than compare pixels: a freshly decoded screenshot
    // counts as new even if it looks the same, while going from no image to no image does not.
    const bool frameChanged_ = next.frame.cacheKey() != m_picture.frame.cacheKey();
    m_picture = next;
    if (frameChanged_) {
        // The serial is raised before the signal, so a handler that reads it already sees the new
        // number.
        ++m_frameSerial;
        Q_EMIT frameChanged();
    }
    if (urlChanged)
        Q_EMIT liveViewURLChanged();
    Q_EMIT monitorChanged();
}

// An unchanged state emits nothing, which keeps repeated polls with the same outcome quiet. This
// setter can overwrite a pause, so it is meant for user actions and session changes; refresh code
// goes through setRefreshConnection.
void DaytonaMonitorStore::setConnection(MonitorConnection connection, const QString &failure)
{
    if (m_picture.connection == connection && m_picture.failure == failure)
        return;
    m_picture.connection = connection;
    m_picture.failure = failure;
    Q_EMIT monitorChanged();
}

// The rest of the picture, the frame included, is still published during a pause; only the
// connection and its failure text are kept.
void DaytonaMonitorStore::publishFromRefresh(MonitorPicture next)
{
    // A pause set while the refresh was out holds: only the user lifts it.
    if (m_picture.connection == MonitorConnection::paused) {
        next.connection = MonitorConnection::paused;
        next.failure = m_picture.failure;
    }
    publish(next);
}

void DaytonaMonitorStore::setRefreshConnection(MonitorConnection connection, const QString &failure)
{
    if (m_picture.connection != MonitorConnection::paused)
        setConnection(connection, failure);
}

void DaytonaMonitorStore::setBusy(bool busy)
{
    if (m_isBusy == busy)
        return;
    m_isBusy = busy;
    Q_EMIT isBusyChanged();
}

// Without a browser the reply runs before this function returns. Callers must therefore set their
// token and busy or in-flight flags before calling it.
void DaytonaMonitorStore::send(const QString &path, const QString &method, const std::optional<QByteArray> &body,
                               Reply reply)
{
    if (!m_browser) {
        reply(DesktopAPIRequestError::server(MonitorText::browserSessionUnavailable()));
        return;
    }
    // Reply handlers capture the bare this, so the guard has to be checked before any of them
    // runs; the store may be destroyed while a request is out.
    QPointer<DaytonaMonitorStore> self(this);
    m_browser->performAuthenticatedAPIRequest(path, method, body, cloudRunHeaders(),
                                              [self, reply](const DesktopAPIResult &result) {
                                                  if (self)
                                                      reply(result);
                                              });
}

// Removes what is shown of a run but keeps the connection, the failure text and the demo fields.
// Callers set the connection separately.
void DaytonaMonitorStore::clearMonitor()
{
    MonitorPicture next = m_picture;
    next.frame = QImage();
    next.liveViewURL.reset();
    next.liveViewSessionID.reset();
    next.capturedAt.reset();
    m_selectedRun.reset();
    publish(next);
}

void DaytonaMonitorStore::followWorkflow(const QString &workflowID)
{
    // An unusable reference leaves this empty, which means following nothing and letting the
    // newest suitable run be chosen.
    std::optional<QString> normalised;
    if (const auto reference = ManagedBrowserWorkflowReference::make(workflowID))
        normalised = reference->id();
    // Already where the caller wants to be: the followed run is on show, or nothing is followed
    // and no run is selected. Only polling is ensured, so the picture and a pause survive. Asking
    // for no workflow while an automatically chosen run is shown does not match and starts over.
    if (normalised == m_followedWorkflowID
        && ((!normalised && !m_selectedRun) || (normalised && m_selectedRun && m_selectedRun->id == *normalised))) {
        startMonitoring();
        return;
    }
    m_followedWorkflowID = normalised;
    m_demoSessionID.reset();
    MonitorPicture next = m_picture;
    next.demoActive = false;
    next.demoProvider.reset();
    next.demoStatus.reset();
    next.connection = MonitorConnection::discovering;
    next.failure.clear();
    // Stored without signals because clearMonitor publishes right after. The frame and live view
    // URL are still the old ones here, so that publish notices their removal. Leaving the paused
    // state also matters: refresh would otherwise return at once.
    m_picture = next;
    clearMonitor();
    startMonitoring();
    // Needed when polling was already on, since startMonitoring then does nothing and the new run
    // would wait for the next tick. If the first tick has just put a refresh in flight, this call
    // returns at once.
    refresh(false);
}

void DaytonaMonitorStore::startMonitoring()
{
    if (m_polling)
        return;
    m_polling = true;
    Q_EMIT isPollingChanged();
    // The first refresh starts immediately instead of after one interval.
    pollTick();
}

// A request already out is not cancelled. Its reply may still update the picture, but the
// completion callback sees that polling is off and does not rearm the timer.
void DaytonaMonitorStore::stopMonitoring()
{
    if (!m_polling)
        return;
    m_polling = false;
    m_pollTimer.stop();
    Q_EMIT isPollingChanged();
}

void DaytonaMonitorStore::pollTick()
{
    if (!m_polling)
        return;
    QPointer<DaytonaMonitorStore> self(this);
    // The callback also runs when refresh skips its work, as during a pause, so the ticks go on
    // and updates resume once the pause is lifted.
    refresh(true, [self] {
        // The pause counts from the end of the refresh.
        if (self && self->m_polling)
            self->m_pollTimer.start();
    });
}

// Passing true lets a live view that is already shown stand without asking for its content again;
// false forces a fetch. The callback runs exactly once, at the end or at once when the refresh is
// skipped.
void DaytonaMonitorStore::refresh(bool usingCachedLiveView, std::function<void()> done)
{
    if (m_isRequestInFlight || m_picture.connection == MonitorConnection::paused) {
        if (done)
            done();
        return;
    }
    // Flag, token and callback are all in place before anything is sent, because a reply can
    // arrive within the same call.
    m_isRequestInFlight = true;
    const quint64 token = ++m_refreshToken;
    m_refreshDone = std::move(done);

    if (m_demoSessionID) {
        const QString status = m_picture.demoStatus.value_or(QString());
        // "ready" and "failed" are final for polling, so cached ticks stop asking the service. A
        // status such as "opening" falls through and is fetched on each tick.
        if (usingCachedLiveView && (status == QLatin1String("ready") || status == QLatin1String("failed"))) {
            if (status == QLatin1String("ready") && m_picture.liveViewURL)
                setRefreshConnection(MonitorConnection::live);
            finishRefresh(token);
            return;
        }
        fetchDemoLiveContent(token);
        return;
    }
    // Kept in a member until the list reply needs it; one value is enough because refreshes do not
    // overlap.
    m_pendingCached = usingCachedLiveView;
    listRuns(token);
}

void DaytonaMonitorStore::finishRefresh(quint64 token, const std::optional<QString> &error)
{
    if (!isCurrent(token))
        return;
    // Goes through the pause-respecting setter, so a failed request does not end a pause.
    if (error)
        setRefreshConnection(MonitorConnection::failed, *error);
    m_isRequestInFlight = false;
    // The callback is moved out and the flag cleared before it runs, so it may start another
    // refresh, whose own callback is not lost.
    if (auto done = std::exchange(m_refreshDone, {}))
        done();
}

void DaytonaMonitorStore::listRuns(quint64 token)
{
    send(MonitorPaths::runList(), QStringLiteral("POST"), MonitorPaths::runListBody(),
         [this, token](const DesktopAPIResult &result) {
             if (!isCurrent(token))
                 return;
             if (!result.isSuccess())
                 return finishRefresh(token, result.error().description());
             const DesktopAPIResponse &response = result.response();
             // Tested before the general status check, which would report it as an ordinary
             // failure. Here the picture is emptied, whereas the other failures leave the last one
             // on screen. The refresh finishes without an error so that the sign-in state is not
             // replaced by a failed one.
             if (response.statusCode == 401) {
                 clearMonitor();
                 setRefreshConnection(MonitorConnection::signInRequired);
                 return finishRefresh(token);
             }
             if (!isSuccess(response.statusCode))
                 return finishRefresh(token, MonitorText::httpStatus(response.statusCode));
             const auto envelope = PlatformRunsEnvelope::decode(response.data);
             if (!envelope)
                 return finishRefresh(token, envelope.error());
             if (!envelope->ok)
                 return finishRefresh(token, envelope->error.value_or(MonitorText::couldNotLoadRuns()));
             // A list the service answers again means the account can see its runs: a
             // sign-in wall from an earlier 401 no longer holds.
             if (m_picture.connection == MonitorConnection::signInRequired)
                 setRefreshConnection(MonitorConnection::discovering);
             // A successful reply without a list is treated as an empty list and leads to waiting,
             // not to an error.
             const std::vector<DaytonaRunSummary> runs = envelope->result.value_or(std::vector<DaytonaRunSummary>{});
             const auto run = DaytonaRunSummary::preferredRun(runs, m_followedWorkflowID);
             // Also reached when a followed workflow is not listed: the monitor waits for it
             // rather than showing another run.
             if (!run) {
                 clearMonitor();
                 setRefreshConnection(MonitorConnection::waiting);
                 return finishRefresh(token);
             }
             showRun(token, *run, m_pendingCached);
         });
}

void DaytonaMonitorStore::showRun(quint64 token, const DaytonaRunSummary &run, bool cached)
{
    // Must be read before m_selectedRun is overwritten on the next line; afterwards the ids would
    // match every time.
    const bool sameRun = m_selectedRun && m_selectedRun->id == run.id;
    m_selectedRun = run;
    Q_EMIT monitorChanged();
    MonitorPicture cleared = m_picture;
    cleared.frame = QImage();
    cleared.liveViewURL.reset();
    cleared.liveViewSessionID.reset();
    cleared.capturedAt.reset();
    if (!run.liveSession || !run.liveSession->isWatchable()) {
        cleared.connection = MonitorConnection::waiting;
        cleared.failure.clear();
        publishFromRefresh(cleared);
        return finishRefresh(token);
    }
    const auto &session = *run.liveSession;
    // A different run was selected, so the old run's frame and live view are removed before the
    // request for the new one goes out. For the same run they stay until the reply comes, which
    // avoids a blank between polls.
    if (!sameRun) {
        publishFromRefresh(cleared);
    } else if (cached && (session.isBrowserbase() || session.providerKey() == QLatin1String("browser-runner"))
               && m_picture.liveViewURL && m_picture.liveViewSessionID == session.sessionId) {
        setRefreshConnection(MonitorConnection::live);
        return finishRefresh(token);
    }
    fetchLiveContent(token, run);
}

void DaytonaMonitorStore::fetchLiveContent(quint64 token, const DaytonaRunSummary &run)
{
    // "daytona" sessions are read as screenshots from "browser-snapshot", all others from
    // "browser-live". The same choice sets the provider that the reply is checked against.
    const bool screenshots = run.liveSession && run.liveSession->providerKey() == QLatin1String("daytona");
    const auto path
        = MonitorPaths::run(run.id, screenshots ? QStringLiteral("browser-snapshot") : QStringLiteral("browser-live"));
    if (!path)
        return finishRefresh(token, MonitorText::couldNotLoadRuns());
    fetchContent(token, *path,
                 screenshots ? std::optional<QString>(QStringLiteral("daytona"))
                             : (run.liveSession ? run.liveSession->provider : std::nullopt));
}

void DaytonaMonitorStore::fetchContent(quint64 token, const QString &path,
                                       const std::optional<QString> &expectedProvider)
{
    send(path, QStringLiteral("GET"), std::nullopt, [this, token, expectedProvider](const DesktopAPIResult &result) {
        if (!isCurrent(token))
            return;
        if (!result.isSuccess())
            return finishRefresh(token, result.error().description());
        if (!isSuccess(result.response().statusCode))
            return finishRefresh(token, MonitorText::httpStatus(result.response().statusCode));
        applyLiveContent(token, result.response().data, expectedProvider);
    });
}

void DaytonaMonitorStore::fetchDemoLiveContent(quint64 token)
{
    // The provider was lower-cased when the demo started, so a plain comparison is enough.
    const bool snapshot = m_picture.demoProvider == QLatin1String("daytona");
    const auto path = MonitorPaths::demoContent(m_demoSessionID.value_or(QString()), snapshot);
    if (!path)
        return finishRefresh(token, MonitorText::couldNotStartDemo());
    send(*path, QStringLiteral("GET"), std::nullopt, [this, token](const DesktopAPIResult &result) {
        if (!isCurrent(token))
            return;
        if (!result.isSuccess())
            return finishRefresh(token, result.error().description());
        const DesktopAPIResponse &response = result.response();
        const auto envelope = LiveContentEnvelope::decode(response.data);
        // Recorded before the HTTP status is checked, because an error reply can carry the demo's
        // state too. A 500 with status "Failed" stores "failed", shows the service's own text and
        // stops cached polling; a 500 without a status shows the HTTP text and, while the demo is
        // still "opening", is tried again on the next tick.
        if (envelope && envelope->status && !envelope->status->isEmpty())
            m_picture.demoStatus = envelope->status->toLower();
        if (!isSuccess(response.statusCode)) {
            if (m_picture.demoStatus == QLatin1String("failed") && envelope)
                return finishRefresh(token, envelope->error.value_or(MonitorText::demoCouldNotOpenTabs()));
            return finishRefresh(token, MonitorText::httpStatus(response.statusCode));
        }
        applyLiveContent(token, response.data, m_picture.demoProvider);
    });
}

void DaytonaMonitorStore::applyLiveContent(quint64 token, const QByteArray &body,
                                           const std::optional<QString> &expectedProvider)
{
    std::optional<QUrl> runnerBase;
    if (m_browser)
        runnerBase = m_browser->managedBrowserBaseURL();
    const LiveContentOutcome outcome = MonitorRules::applyLiveContent(
        body, expectedProvider, m_picture, runnerBase, m_liveViewDomain, QDateTime::currentDateTimeUtc());
    // Publish first, then finish. In the other order the connection in the outcome's picture would
    // overwrite the failed state set from its error.
    publishFromRefresh(outcome.next);
    finishRefresh(token, outcome.error);
}

void DaytonaMonitorStore::toggleWatching()
{
    if (m_picture.connection == MonitorConnection::paused) {
        // The pause has to be lifted before refreshing, since refresh does nothing while paused.
        // The forced fetch then replaces the held frame with current content.
        setConnection(MonitorConnection::live);
        refresh(false);
    } else if (canPause()) {
        setConnection(MonitorConnection::paused);
    }
}

void DaytonaMonitorStore::startDesktop()
{
    if (!m_selectedRun)
        return;
    setBusy(true);
    // A newer start makes this one stale, and only the latest reply clears the busy flag.
    const quint64 token = ++m_startToken;
    // Also called directly when no path can be built, so that this case clears the busy flag and
    // reports its failure the same way as a reply.
    const auto handle = [this, token](const DesktopAPIResult &result) {
        if (token != m_startToken)
            return;
        setBusy(false);
        if (!result.isSuccess())
            return setConnection(MonitorConnection::failed, result.error().description());
        if (!isSuccess(result.response().statusCode))
            return setConnection(MonitorConnection::failed, MonitorText::httpStatus(result.response().statusCode));
        // Lists the runs again, so the monitor picks up the session that was just requested.
        refresh(false);
    };
    const auto path = MonitorPaths::run(m_selectedRun->id, QStringLiteral("browser-session"));
    if (!path)
        return handle(DesktopAPIRequestError::server(MonitorText::couldNotLoadRuns()));
    send(*path, QStringLiteral("POST"), QByteArrayLiteral("{}"), handle);
}

void DaytonaMonitorStore::takeControl()
{
    // Opens a control page only for a selected run without a live view URL in the picture.
    if (!m_browser || m_picture.liveViewURL || !m_selectedRun)
        return;
    const auto path = MonitorPaths::run(m_selectedRun->id, QStringLiteral("browser-control"));
    if (!path)
        return;
    const QUrl base = m_browser->managedBrowserBaseURL();
    // The path begins with a slash, so it replaces any path of the base and keeps its scheme and
    // host. It is parsed as already encoded. An empty base leaves the result relative, which the
    // next check turns away.
    const QUrl control = base.resolved(QUrl::fromEncoded(path->toLatin1(), QUrl::StrictMode));
    if (!control.isValid() || control.isRelative())
        return;
    m_browser->openInAppBrowserTab(control, QStringLiteral("Live browser"));
}

// Ignored while another start is pending. Following ends at once and a pause is lifted, but the
// selected run is kept until the service has accepted the demo.
void DaytonaMonitorStore::runGuestDemo()
{
    if (m_isBusy)
        return;
    m_followedWorkflowID.reset();
    setBusy(true);
    setConnection(MonitorConnection::discovering);
    const quint64 token = ++m_startToken;
    send(MonitorPaths::demoStart(), QStringLiteral("POST"), QByteArrayLiteral("{}"),
         [this, token](const DesktopAPIResult &result) {
             if (token != m_startToken)
                 return;
             setBusy(false);
             if (!result.isSuccess())
                 return setConnection(MonitorConnection::failed, result.error().description());
             const DesktopAPIResponse &response = result.response();
             if (!isSuccess(response.statusCode))
                 return setConnection(MonitorConnection::failed, MonitorText::httpStatus(response.statusCode));
             const auto envelope = DemoStartEnvelope::decode(response.data);
             if (!envelope)
                 return setConnection(MonitorConnection::failed, envelope.error());
             // The demo id takes precedence over the session id; with neither, the id is an empty
             // string. Building a content path from it serves purely as the validity check.
             const QString id = envelope->demoId ? *envelope->demoId : envelope->sessionId.value_or(QString());
             // An identifier that cannot be one path segment counts as missing.
             if (!envelope->ok || !MonitorPaths::demoContent(id, false))
                 return setConnection(MonitorConnection::failed,
                                      envelope->error.value_or(MonitorText::couldNotStartDemo()));
             m_demoSessionID = id;
             m_selectedRun.reset();
             MonitorPicture next = m_picture;
             next.demoActive = true;
             next.demoProvider
                 = envelope->provider ? std::optional<QString>(envelope->provider->toLower()) : std::nullopt;
             // A local starting value that is neither "ready" nor "failed", so polling keeps
             // fetching until the service reports one of those.
             next.demoStatus = QStringLiteral("opening");
             next.frame = QImage();
             next.liveViewURL.reset();
             next.liveViewSessionID.reset();
             next.connection = MonitorConnection::discovering;
             next.failure.clear();
             publish(next);
             refresh(false);
         });
}

// Raising the tokens makes late replies stale, and clearing the flags lets new requests start. The
// refresh callback still has to run, because it is what rearms the poll timer.
void DaytonaMonitorStore::sessionRenewed()
{
    if (m_isRequestInFlight) {
        ++m_refreshToken;
        m_isRequestInFlight = false;
        if (auto done = std::exchange(m_refreshDone, {}))
            done();
    }
    if (m_isBusy) {
        ++m_startToken;
        setBusy(false);
    }
}

void DaytonaMonitorStore::sessionStateChanged()
{
    const WorkspaceSessionState state
        = m_browser ? m_browser->workspaceSessionState() : WorkspaceSessionState::signedOut();
    const QString accountID = state.isAuthenticated() ? state.identity().id : QString();
    // The exchange stores the new id and hands back the old one for the comparison. Signing out
    // turns "u1" into an empty id and counts as a change; a renewed session for "u1" does not, and
    // its run stays on show.
    if (accountID != std::exchange(m_accountID, accountID)) {
        forgetAccountRuns();
        return;
    }
    // A new session state may hold another account: the sign-in wall of the old one goes.
    if (m_picture.connection == MonitorConnection::signInRequired)
        setConnection(MonitorConnection::discovering);
}

void DaytonaMonitorStore::forgetAccountRuns()
{
    // The new account sees nothing of the old one's run, even when its own run list is
    // slow or fails: the picture starts over (a pause or a sign-in wall go with it).
    m_followedWorkflowID.reset();
    m_demoSessionID.reset();
    m_selectedRun.reset();
    // A default picture is in the discovering state with no frame, URL or demo. Polling is not
    // touched, so the next tick lists the runs of the new account.
    publish(MonitorPicture());
}
