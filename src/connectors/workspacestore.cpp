/*
 * Keeps the connector list current for the signed-in account and runs connect and disconnect
 * actions one at a time, beside the plans, agents and counts the workspace shows. An operation
 * first aligns the session fence with the browser's account, then sends its request with a
 * snapshot, and the reply counts while that snapshot still matches. List requests also carry a
 * token, a watchdog and a gate that folds overlapping calls into one follow-up. Connecting hands a
 * link to the browser and then polls the list until the connector appears connected or the checks
 * run out.
 */
#include "connectors/workspacestore.h"

#include "connectors/connectorrules.h"
#include "host/desktopbrowsermodel.h"

#include <QTimer>

#include <algorithm>

namespace {

// Stands for "no waiting". The 1970 epoch lies before any realistic clock reading, so a test such
// as current < m_connectorRetryAfter is false and the request may go out.
QDateTime distantPast()
{
    return QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
}

QString checkingText()
{
    return QStringLiteral("Checking connected apps\u2026");
}

// Both ends are included: 200, 204 and 299 pass, while 304 does not.
bool isSuccessStatus(int status)
{
    return status >= 200 && status <= 299;
}

// Sent as the body of both connector actions, POST and DELETE, as an empty JSON object.
const QByteArray emptyBody = QByteArrayLiteral("{}");

} // namespace

namespace SampleData {

const QList<PricingPlan> &plans()
{
    // Built on the first call and shared afterwards; C++ makes the initialization of a local
    // static run once even if threads race for it.
    static const QList<PricingPlan> shared = [] {
        const auto plan = [](const char *id, const char *name, const char *price, const char *audience,
                             QStringList included, bool featured, AccentTone tone) {
            PricingPlan p;
            p.id = QString::fromUtf8(id);
            p.name = QString::fromUtf8(name);
            p.price = QString::fromUtf8(price);
            p.audience = QString::fromUtf8(audience);
            p.included = std::move(included);
            p.isFeatured = featured;
            p.tone = tone;
            return p;
        };
        return QList<PricingPlan>{
            plan("free", "Free", "$0", "Try one personal or business task.",
                 {QStringLiteral("20 model turns"), QStringLiteral("Main agent chat"),
                  QStringLiteral("One saved space")},
                 false, AccentTone::Slate),
            plan("plus", "Starter", "$20/mo", "One always-on AI agent for planning, writing, review, and follow-up.",
                 {QStringLiteral("2,000 model turns"), QStringLiteral("Helper agent checklists"),
                  QStringLiteral("Files, drafts, and memory")},
                 true, AccentTone::Blue),
            plan("pro", "Operator", "$200/mo", "Team work across sales, support, finance, ads, orders, and marketing.",
                 {QStringLiteral("20,000 model turns"), QStringLiteral("Helper agents"),
                  QStringLiteral("Activity history")},
                 false, AccentTone::Green),
            plan("business", "Managed", "$1,500/mo", "Agent setup, process mapping, approvals, and rollout support.",
                 {QStringLiteral("Setup support"), QStringLiteral("Approval gates"), QStringLiteral("Admin controls")},
                 false, AccentTone::Gold),
        };
    }();
    return shared;
}

} // namespace SampleData

// The clock may be null, in which case now uses the store's own. Both time limits start in the
// past, so the first refresh is not held back.
WorkspaceStore::WorkspaceStore(ConnectorClock *clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_agents(builtInRoster())
    , m_plans(SampleData::plans())
    , m_connectorRetryAfter(distantPast())
    , m_connectorNextRefresh(distantPast())
{ }

WorkspaceStore::~WorkspaceStore()
{
    // The timers are children; deleting them here keeps a late tick from reaching a half-gone store.
    delete m_connectorWatchdog.data();
    delete m_connectorAuthorizationTimer.data();
}

std::optional<QString> WorkspaceStore::connectorAccountKey(const WorkspaceSessionState &state)
{
    return ConnectorRules::connectorAccountKey(state);
}

QList<AgentProfile> WorkspaceStore::builtInRoster()
{
    // The texts are positional and share one type, so two swapped arguments still compile; keep
    // them in parameter order when adding an agent.
    const auto agent
        = [](const char *id, const char *name, const char *shortName, const char *focus, const char *currentWork,
             const char *output, AgentLoad load, AccentTone tone, const char *signal) {
              AgentProfile p;
              p.id = QString::fromUtf8(id);
              p.name = QString::fromUtf8(name);
              p.shortName = QString::fromUtf8(shortName);
              p.focus = QString::fromUtf8(focus);
              p.currentWork = QString::fromUtf8(currentWork);
              p.output = QString::fromUtf8(output);
              p.load = load;
              p.tone = tone;
              p.signal = QString::fromUtf8(signal);
              return p;
          };
    return {
        agent("main", "Main Agent", "Core", "Routing, status, and handoffs",
              "Sorting open requests across browser, apps, commands, and helper agents.", "Daily command brief",
              AgentLoad::Active, AccentTone::Ink, "Always on"),
        agent("architect", "Architect Agent", "Architect", "Plans, systems, product structure",
              "Turning a rough product request into a cleaner build plan.", "Architecture brief", AgentLoad::Drafting,
              AccentTone::Blue, "Plan"),
        agent("ads", "Ads Agent", "Ads", "Google Ads, Meta Ads, retargeting",
              "Drafting a spend shift for two underperforming audiences.", "Budget recommendation", AgentLoad::Review,
              AccentTone::Green, "2 drafts"),
        agent("developer", "Developer Agent", "Developer", "Code, files, checks, command output",
              "Reading a failing check and preparing the smallest safe patch.", "Patch plan", AgentLoad::Review,
              AccentTone::Mint, "Diff"),
        agent("integration", "Integration Agent", "Integration", "Connectors, APIs, webhooks",
              "Checking connector scopes before a workflow uses app data.", "Connector plan", AgentLoad::Drafting,
              AccentTone::Clay, "API"),
        agent("seo", "SEO Agent", "SEO", "Search, page copy, content opportunities",
              "Reviewing page language and keyword fit.", "SEO notes", AgentLoad::Review, AccentTone::Gold, "Audit"),
        agent("testing", "Testing Agent", "Testing", "QA, regressions, launch checks",
              "Preparing a release checklist and smoke-test path.", "Test report", AgentLoad::Drafting,
              AccentTone::Slate, "QA"),
        agent("voice", "Voice Agent", "Voice", "Calls, appointments, live task capture",
              "Holding a call summary for approval.", "Call notes", AgentLoad::Review, AccentTone::Blue, "Live"),
    };
}

void WorkspaceStore::setSelectedSection(WorkspaceSection section)
{
    if (section == m_selectedSection)
        return;
    m_selectedSection = section;
    Q_EMIT selectedSectionChanged();
}

int WorkspaceStore::pendingApprovalCount() const
{
    return int(std::count_if(m_approvals.begin(), m_approvals.end(),
                             [](const ApprovalItem &item) { return item.state == ApprovalState::Waiting; }));
}

int WorkspaceStore::activeRequestCount() const
{
    // Counts each request that is not Complete, so a newly added status would count as active by
    // default.
    return int(std::count_if(m_requests.begin(), m_requests.end(),
                             [](const RequestItem &item) { return item.status != RequestStatus::Complete; }));
}

int WorkspaceStore::connectedCount() const
{
    return int(std::count_if(m_connectors.begin(), m_connectors.end(),
                             [](const ConnectorItem &item) { return item.isConnected; }));
}

QTimer *WorkspaceStore::connectorWatchdog() const
{
    return m_connectorWatchdog.data();
}

QTimer *WorkspaceStore::connectorAuthorizationTimer() const
{
    return m_connectorAuthorizationTimer.data();
}

QDateTime WorkspaceStore::now() const
{
    // An injected clock governs the refresh spacing and the rate-limit wait, but not the QTimers,
    // which run on real time.
    return (m_clock ? m_clock : &m_systemClock)->now();
}

// The request layer drops the replies of an ended account epoch without calling back, so
// the store has to hear of the renewal itself from every model it sent through.
void WorkspaceStore::watch(DesktopBrowserModel *browser)
{
    // A second connection to the same browser would run the renewal handler twice for one signal.
    if (!browser || m_watchedBrowsers.contains(browser))
        return;
    // Removes entries whose browser has been destroyed, so the list does not collect null
    // pointers.
    m_watchedBrowsers.removeAll(nullptr);
    m_watchedBrowsers.append(browser);
    connect(browser, &DesktopBrowserModel::sessionGenerationRenewed, this, &WorkspaceStore::sessionGenerationRenewed);
}

void WorkspaceStore::sessionGenerationRenewed()
{
    // No reply will come for this request, so the gate has to be opened here. Left active, it
    // would turn later refreshes into follow-up marks until the watchdog fired.
    if (m_connectorRefreshGate.isActive) {
        m_connectorRefreshGate = {};
        // A fresh ID makes any reply or watchdog tick that carries the old token fail its
        // comparison.
        m_connectorRequestID = QUuid::createUuid();
        cancelWatchdog();
        m_connectorNextRefresh = distantPast();
        setRefreshingConnectors(false);
    }
    // A browser sign-in wait is not a request: it goes on and its poll asks again.
    if (m_isConnectorActionInFlight) {
        m_isConnectorActionInFlight = false;
        // With no sign-in wait, the pending ID belonged to the dropped action; keeping it would
        // block later connect and disconnect calls.
        if (!m_isAwaitingConnectorSignIn)
            setPendingConnectorID(std::nullopt);
    }
}

// ---- Account -------------------------------------------------------------------------------

void WorkspaceStore::updateConnectorSession(DesktopBrowserModel *browser)
{
    if (!browser)
        return;
    const auto key = connectorAccountKey(browser->workspaceSessionState());
    // An unchanged account returns before anything is reset, so callers can run this ahead of each
    // operation without disturbing a running request or the list.
    if (!m_connectorSessionFence.transition(key))
        return;
    // From here on, everything tied to the previous account is dropped. Its outstanding replies
    // are refused because the fence has a new generation, and a marked follow-up goes with the
    // gate.
    m_connectorRefreshGate = {};
    m_connectorRequestID = QUuid::createUuid();
    cancelWatchdog();
    setRefreshingConnectors(false);
    dropAuthorizationTimer();
    setAwaitingConnectorSignIn(false);
    // The pending ID and this flag are cleared together, so an action under way for the old
    // account does not block the new one.
    m_isConnectorActionInFlight = false;
    setPendingConnectorID(std::nullopt);
    setConnectors({});
    // Both limits came from the previous account's requests; the new account may ask at once.
    m_connectorNextRefresh = distantPast();
    m_connectorRetryAfter = distantPast();
    setHasLoadedConnectorState(false);
    setConnectorServiceDetail(key ? checkingText() : QStringLiteral("Sign in to Kov AI to manage connected accounts."));
}

// ---- Refresh -------------------------------------------------------------------------------

void WorkspaceStore::refreshConnectors(DesktopBrowserModel *browser, bool force)
{
    if (!browser)
        return;
    // Has to come before the snapshot, or the request would be tied to an account the browser no
    // longer serves.
    updateConnectorSession(browser);
    const ConnectorSessionFence::Snapshot snapshot = m_connectorSessionFence.snapshot();
    if (!snapshot.accountKey)
        return;
    const QDateTime current = now();
    // The wait after a rate limit holds back forced refreshes and sign-in polls as well.
    if (current < m_connectorRetryAfter)
        return;
    // The spacing applies to ordinary calls. If the next refresh is due at 12:01:00, an unforced
    // call at 12:00:30 stops here, while a forced one or one made during a sign-in wait goes on.
    if (!force && !m_isAwaitingConnectorSignIn && current < m_connectorNextRefresh)
        return;
    if (m_connectorRefreshGate.isActive) {
        // Just a mark, not a queue: three calls during one request lead to a single follow-up once
        // its reply is handled.
        m_connectorRefreshGate.needsFollowUp = true;
        return;
    }

    m_connectorRefreshGate.isActive = true;
    // Identifies this request. The reply and the watchdog hold a copy and act just while
    // m_connectorRequestID still equals it.
    const QUuid token = QUuid::createUuid();
    m_connectorRequestID = token;
    cancelWatchdog();
    QPointer<DesktopBrowserModel> weakBrowser(browser);
    auto *watchdog = new QTimer(this);
    watchdog->setSingleShot(true);
    // The rule is in seconds and QTimer counts milliseconds.
    watchdog->setInterval(ConnectorRules::listTimeoutSeconds * 1000);
    watchdog->setProperty("token", token);
    connect(watchdog, &QTimer::timeout, this, [this, watchdog, token, snapshot, weakBrowser] {
        // The timer is emitting the signal that runs this code, so it is deleted later by the
        // event loop instead of on the spot.
        watchdog->deleteLater();
        watchdogFired(token, snapshot, weakBrowser);
    });
    m_connectorWatchdog = watchdog;
    watchdog->start();
    setRefreshingConnectors(true);
    setConnectorServiceDetail(checkingText());

    watch(browser);
    // The reply can arrive after the store or browser is destroyed; both are captured as QPointers
    // and tested before use.
    QPointer<WorkspaceStore> self(this);
    // The gate, token and watchdog are set before this call, so even a reply delivered from inside
    // it would find consistent state.
    browser->performAuthenticatedAPIRequest(ConnectorRules::listPath(), QStringLiteral("GET"), std::nullopt, {},
                                            [self, token, snapshot, weakBrowser](const DesktopAPIResult &result) {
                                                if (self)
                                                    self->handleListReply(result, token, snapshot, weakBrowser);
                                            });
}

// A missing browser counts as having no account. Requests are sent with an account key in their
// snapshot, so their reply is then refused.
bool WorkspaceStore::replyIsCurrent(const ConnectorSessionFence::Snapshot &snapshot, DesktopBrowserModel *browser) const
{
    if (!m_connectorSessionFence.matches(snapshot))
        return false;
    // The model may already serve another account whose change has not reached the fence.
    const auto current = browser ? connectorAccountKey(browser->workspaceSessionState()) : std::nullopt;
    return current == snapshot.accountKey;
}

void WorkspaceStore::handleListReply(const DesktopAPIResult &result, const QUuid &token,
                                     const ConnectorSessionFence::Snapshot &snapshot,
                                     QPointer<DesktopBrowserModel> browser)
{
    // A refused reply leaves the gate alone, since it may belong to a newer request. If the token
    // matches but the browser has already changed account, the next updateConnectorSession or the
    // watchdog opens the gate.
    if (m_connectorRequestID != token || !replyIsCurrent(snapshot, browser))
        return;

    cancelWatchdog();
    // Lifts the spacing for the failure branches below, so an ordinary refresh can retry without
    // waiting; success sets it again.
    m_connectorNextRefresh = distantPast();
    // Read before the gate is reset, which would erase it.
    const bool needsFollowUp = m_connectorRefreshGate.needsFollowUp;
    m_connectorRefreshGate = {};
    setRefreshingConnectors(false);

    // The failure branches change the detail text but keep the connectors and the loaded flag, so
    // an earlier good list stays usable.
    if (!result.isSuccess()) {
        setConnectorServiceDetail(result.error().description());
    } else if (const DesktopAPIResponse &response = result.response(); !isSuccessStatus(response.statusCode)) {
        // HTTP 429 means too many requests. The wait set here also stops the follow-up at the end
        // of this method.
        if (response.statusCode == 429)
            m_connectorRetryAfter = now().addSecs(ConnectorRules::rateLimitBackOffSeconds);
        setConnectorServiceDetail(ConnectorRules::listFailureText(response.statusCode));
    } else if (const auto envelope = DesktopConnectorEnvelope::fromJson(response.data); !envelope) {
        setConnectorServiceDetail(QStringLiteral("Kov AI returned an invalid connector response."));
    } else if (!envelope->ok) {
        setConnectorServiceDetail(envelope->error.value_or(QStringLiteral("Connected apps could not be refreshed.")));
    } else {
        // Spacing is counted from the handling of a good reply, not from the sending of the
        // request.
        m_connectorNextRefresh = now().addSecs(ConnectorRules::refreshSpacingSeconds);
        setHasLoadedConnectorState(true);
        setConnectors(ConnectorRules::connectorItems(*envelope));
        // Points into m_connectors, so it holds just while that list stays unchanged.
        const ConnectorItem *awaited = nullptr;
        // Both conditions are needed: during a disconnect there is a pending ID too, but no
        // sign-in is awaited.
        if (m_pendingConnectorID && m_isAwaitingConnectorSignIn) {
            for (const ConnectorItem &item : std::as_const(m_connectors)) {
                if (item.id == *m_pendingConnectorID && item.isConnected) {
                    awaited = &item;
                    break;
                }
            }
        }
        if (awaited) {
            // The name is copied first, because the cancel below emits signals whose handlers may
            // replace the list this pointer refers to.
            const QString name = awaited->name;
            cancelConnectorAuthorizationCheck();
            setConnectorServiceDetail(name + QStringLiteral(" is connected. You can use it with Kov AI now."));
        } else {
            // The awaiting flag is passed on so the text can differ while a sign-in is still
            // unconfirmed.
            setConnectorServiceDetail(ConnectorRules::listDetail(*envelope, m_isAwaitingConnectorSignIn));
        }
    }

    // Forced, because the spacing just set by a good reply would otherwise swallow it. Without a
    // browser the follow-up is dropped.
    if (needsFollowUp && browser)
        refreshConnectors(browser, true);
}

void WorkspaceStore::watchdogFired(const QUuid &token, const ConnectorSessionFence::Snapshot &snapshot,
                                   QPointer<DesktopBrowserModel> browser)
{
    // A tick from a request that was answered or replaced must not end the current one.
    if (m_connectorRequestID != token)
        return;
    // The request itself is not cancelled; the new ID makes its reply be ignored if it still
    // arrives.
    m_connectorRequestID = QUuid::createUuid();
    // Opens the gate for a retry. A follow-up marked meanwhile is discarded, so a timeout does not
    // start another request by itself.
    m_connectorRefreshGate = {};
    setRefreshingConnectors(false);
    m_connectorNextRefresh = distantPast();
    setConnectorServiceDetail(QStringLiteral("Loading took too long. Try again to reconnect to your apps."));
    // Comes last so that, if the browser has changed account in the meantime, the reset and its
    // text replace the timeout message. For an unchanged account it does nothing.
    if (browser && m_connectorSessionFence.matches(snapshot))
        updateConnectorSession(browser);
}

void WorkspaceStore::cancelWatchdog()
{
    if (m_connectorWatchdog) {
        // deleteLater keeps the timer alive until the event loop gets to it, so it is stopped
        // first to prevent another tick.
        m_connectorWatchdog->stop();
        m_connectorWatchdog->deleteLater();
    }
    m_connectorWatchdog = nullptr;
}

// ---- Connect -------------------------------------------------------------------------------

void WorkspaceStore::beginConnectorAuthorization(const ConnectorItem &connector, DesktopBrowserModel *browser)
{
    if (!browser)
        return;
    // Checked before the account, so a blocked app gives this message even when nobody is signed
    // in. A connected app passes whatever its status.
    if (!connector.isConnected && !ConnectorRules::statusAllowsConnecting(connector.connectionStatus)) {
        setConnectorServiceDetail(QStringLiteral("This connection needs workspace setup before it can be used."));
        return;
    }
    updateConnectorSession(browser);
    const ConnectorSessionFence::Snapshot snapshot = m_connectorSessionFence.snapshot();
    if (!snapshot.accountKey) {
        setConnectorServiceDetail(QStringLiteral("Sign in to Kov AI before connecting an account."));
        return;
    }
    // No authorization is sent for a connected app. The unforced refresh checks it again and, if
    // it is sent, replaces this message with the checking text.
    if (connector.isConnected) {
        setConnectorServiceDetail(connector.name
                                  + QStringLiteral(" is connected and ready for authorized chat reads."));
        refreshConnectors(browser, false);
        return;
    }
    // The pending ID covers a running action as well as a sign-in wait, so Connect on a different
    // app is ignored too until that ends.
    if (m_pendingConnectorID)
        return;
    performConnectorAction(
        connector, QStringLiteral("POST"),
        QStringLiteral("Opening ") + connector.name + QStringLiteral(" authorization\u2026"),
        QStringLiteral("Could not start ") + connector.name + QStringLiteral(" authorization."), snapshot, browser,
        [this, snapshot, connector](const DesktopConnectorActionEnvelope &envelope,
                                    QPointer<DesktopBrowserModel> browser) {
            // There is nothing to sign in to, so no link is opened; the forced refresh brings the
            // list up to date despite the spacing.
            if (envelope.alreadyConnected.value_or(false)) {
                refreshConnectors(browser, true);
                return;
            }
            // The pending ID is already cleared when this callback runs, so a refused link or a
            // browser that fails to open leaves Connect available again.
            const auto link = ConnectorRules::acceptableRedirectURL(envelope.redirectUrl.value_or(QString()));
            if (!link) {
                setConnectorServiceDetail(QStringLiteral("Composio returned an invalid authorization URL."));
                return;
            }
            if (!browser->openConnectorAuthorization(*link)) {
                setConnectorServiceDetail(QStringLiteral("Could not open your browser. Try Connect again."));
                return;
            }
            // Set again for the wait, since the reply handler cleared it. handleListReply needs
            // the ID and the awaiting flag together to recognize the finished sign-in.
            setPendingConnectorID(connector.id);
            setAwaitingConnectorSignIn(true);
            // Gives each new wait its full number of checks, whatever the previous one used.
            m_connectorAuthorizationChecks = 0;
            setConnectorServiceDetail(QStringLiteral("Finish ") + connector.name
                                      + QStringLiteral(" sign-in in your browser. Waiting for confirmation\u2026"));
            startAuthorizationPoll(snapshot, browser, connector);
        });
}

void WorkspaceStore::performConnectorAction(const ConnectorItem &connector, const QString &method,
                                            const QString &progressText, const QString &failureText,
                                            const ConnectorSessionFence::Snapshot &snapshot,
                                            DesktopBrowserModel *browser, ConnectorActionApply apply)
{
    const auto path = ConnectorRules::itemPath(connector.id);
    // Fails before any pending state is set, so there is nothing to undo.
    if (!path) {
        setConnectorServiceDetail(failureText);
        return;
    }
    setPendingConnectorID(connector.id);
    // Tells a request under way from a sign-in wait, which also has a pending ID;
    // sessionGenerationRenewed treats the two differently.
    m_isConnectorActionInFlight = true;
    setConnectorServiceDetail(progressText);
    watch(browser);
    QPointer<WorkspaceStore> self(this);
    QPointer<DesktopBrowserModel> weakBrowser(browser);
    browser->performAuthenticatedAPIRequest(
        *path, method, emptyBody, {},
        [self, snapshot, weakBrowser, failureText, apply = std::move(apply)](const DesktopAPIResult &result) {
            // The apply callbacks capture a plain this, so the test of self is what keeps them
            // from running on a destroyed store.
            if (self)
                self->handleConnectorActionReply(result, snapshot, weakBrowser, failureText, apply);
        });
}

void WorkspaceStore::handleConnectorActionReply(const DesktopAPIResult &result,
                                                const ConnectorSessionFence::Snapshot &snapshot,
                                                QPointer<DesktopBrowserModel> browser, const QString &failureText,
                                                const ConnectorActionApply &apply)
{
    // A reply for an earlier account must not clear the pending ID, which may by now belong to a
    // newer action.
    if (!browser || !replyIsCurrent(snapshot, browser))
        return;
    m_isConnectorActionInFlight = false;
    // Cleared before apply runs, so the connect callback can set it anew for its wait without
    // having it wiped afterwards.
    setPendingConnectorID(std::nullopt);
    if (!result.isSuccess()) {
        setConnectorServiceDetail(result.error().description());
        return;
    }
    const DesktopAPIResponse &response = result.response();
    const auto envelope = DesktopConnectorActionEnvelope::fromJson(response.data);
    // All three must hold: a 200 whose envelope has ok false still ends in the error text, and so
    // does a 500 that says ok.
    if (envelope && envelope->ok && isSuccessStatus(response.statusCode)) {
        apply(*envelope, browser);
        return;
    }
    // The text found in the reply body comes first; the caller's general failure text is the
    // fallback.
    setConnectorServiceDetail(ConnectorRules::actionErrorText(response.data).value_or(failureText));
}

void WorkspaceStore::startAuthorizationPoll(const ConnectorSessionFence::Snapshot &snapshot,
                                            QPointer<DesktopBrowserModel> browser, const ConnectorItem &connector)
{
    // Keeps a single poll running; two would use up the shared check counter twice as fast.
    dropAuthorizationTimer();
    auto *timer = new QTimer(this);
    timer->setInterval(ConnectorRules::authorizationPollSeconds * 1000);
    const QString connectorID = connector.id;
    // The tick receives its own timer, so it can retire itself even when the member already refers
    // to another.
    connect(timer, &QTimer::timeout, this,
            [this, timer, snapshot, browser, connectorID] { pollTick(timer, snapshot, browser, connectorID); });
    m_connectorAuthorizationTimer = timer;
    timer->start();
}

void WorkspaceStore::pollTick(QTimer *timer, const ConnectorSessionFence::Snapshot &snapshot,
                              QPointer<DesktopBrowserModel> browser, const QString &connectorID)
{
    // Ends silently when the browser is gone, the account changed, or the wait was cleared or
    // taken over by another connector; whatever caused that has set its own text.
    if (!browser || !m_connectorSessionFence.matches(snapshot) || m_pendingConnectorID != connectorID) {
        timer->stop();
        timer->deleteLater();
        // Clears the member just if it still refers to this timer; a newer poll must stay
        // reachable so it can be stopped.
        if (m_connectorAuthorizationTimer == timer)
            m_connectorAuthorizationTimer = nullptr;
        return;
    }
    // With a limit of 3, ticks one to three ask for the list and the fourth gives up. A tick
    // counts even if the refresh is held back by a rate limit or joins a running request.
    if (m_connectorAuthorizationChecks < ConnectorRules::authorizationPollLimit) {
        ++m_connectorAuthorizationChecks;
        // Needs no force, since the awaiting flag already lets it past the spacing.
        refreshConnectors(browser, false);
        return;
    }
    // Ends the local wait only. If the sign-in finishes later, the next refresh still shows the
    // app as connected.
    cancelConnectorAuthorizationCheck();
    setConnectorServiceDetail(QStringLiteral("Sign-in has not been confirmed yet. Finish in your browser, then select "
                                             "Refresh. No connection has been claimed."));
}

void WorkspaceStore::dropAuthorizationTimer()
{
    if (m_connectorAuthorizationTimer) {
        m_connectorAuthorizationTimer->stop();
        // pollTick can reach this from the timer's own timeout signal, so the timer must not be
        // deleted directly.
        m_connectorAuthorizationTimer->deleteLater();
    }
    m_connectorAuthorizationTimer = nullptr;
}

// Shared by success and giving up. The three parts belong together: a pending ID left behind would
// block new actions, and a flag left set would let each refresh past the spacing.
void WorkspaceStore::cancelConnectorAuthorizationCheck()
{
    dropAuthorizationTimer();
    setPendingConnectorID(std::nullopt);
    setAwaitingConnectorSignIn(false);
}

// ---- Disconnect ----------------------------------------------------------------------------

void WorkspaceStore::disconnectConnector(const ConnectorItem &connector, DesktopBrowserModel *browser)
{
    if (!browser)
        return;
    updateConnectorSession(browser);
    const ConnectorSessionFence::Snapshot snapshot = m_connectorSessionFence.snapshot();
    if (!snapshot.accountKey) {
        setConnectorServiceDetail(QStringLiteral("Sign in to Kov AI before disconnecting an account."));
        return;
    }
    // An app that is not connected has nothing to remove, and an action or sign-in wait already
    // pending has to finish first.
    if (!connector.isConnected || m_pendingConnectorID)
        return;
    performConnectorAction(
        connector, QStringLiteral("DELETE"),
        QStringLiteral("Disconnecting ") + connector.name + QStringLiteral("\u2026"),
        QStringLiteral("Could not disconnect ") + connector.name + QStringLiteral("."), snapshot, browser,
        [this, connector](const DesktopConnectorActionEnvelope &, QPointer<DesktopBrowserModel> browser) {
            setConnectorServiceDetail(connector.name + QStringLiteral(" disconnected."));
            // The app is not removed locally; it stays connected in the list until this forced
            // refresh is answered.
            refreshConnectors(browser, true);
        });
}

// ---- Published state -----------------------------------------------------------------------

void WorkspaceStore::setConnectors(const QList<ConnectorItem> &value)
{
    // Signals even for an equal list, unlike the setters below; listeners that care about real
    // changes have to compare.
    m_connectors = value;
    Q_EMIT connectorsChanged();
}

void WorkspaceStore::setConnectorServiceDetail(const QString &value)
{
    // Equal values are dropped without a signal, so callers can set a value freely without causing
    // needless updates.
    if (value == m_connectorServiceDetail)
        return;
    m_connectorServiceDetail = value;
    Q_EMIT connectorServiceDetailChanged();
}

void WorkspaceStore::setRefreshingConnectors(bool value)
{
    if (value == m_isRefreshingConnectors)
        return;
    m_isRefreshingConnectors = value;
    Q_EMIT isRefreshingConnectorsChanged();
}

void WorkspaceStore::setHasLoadedConnectorState(bool value)
{
    if (value == m_hasLoadedConnectorState)
        return;
    m_hasLoadedConnectorState = value;
    Q_EMIT hasLoadedConnectorStateChanged();
}

void WorkspaceStore::setPendingConnectorID(const std::optional<QString> &value)
{
    // Two empty optionals compare equal, so clearing an ID that is already clear stays silent.
    if (value == m_pendingConnectorID)
        return;
    m_pendingConnectorID = value;
    Q_EMIT pendingConnectorIDChanged();
}

void WorkspaceStore::setAwaitingConnectorSignIn(bool value)
{
    if (value == m_isAwaitingConnectorSignIn)
        return;
    m_isAwaitingConnectorSignIn = value;
    Q_EMIT isAwaitingConnectorSignInChanged();
}
