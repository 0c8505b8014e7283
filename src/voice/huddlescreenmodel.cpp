/*
 * Runs the huddle screen as a state machine that reaches the application through a host: the
 * session state leads to an access check, its reply allows a call, and a live call is followed by
 * repeated snapshot reads. State changes go through setCallState, and writeSignal then passes the
 * new state to the host. Host replies may come late, so callbacks check that the object still
 * lives, and the access, start and snapshot replies also check a request id, the call state or a
 * generation. Roster and snapshot signals rebuild the lists. A host must be set before appear,
 * which otherwise does nothing.
 */
#include "huddlescreenmodel.h"

#include "host/desktopbrowsermodel.h"

#include <QTimer>

namespace {

// The screen's host over the application's model.
class BrowserHuddleHost final : public HuddleHost
{
public:
    explicit BrowserHuddleHost(DesktopBrowserModel *model)
        : m_model(model)
    { }

    WorkspaceSessionState sessionState() const override
    {
        // Once the model is gone the session reads as signed out, so the screen asks for sign-in
        // rather than offering a call.
        return m_model ? m_model->workspaceSessionState() : WorkspaceSessionState::signedOut();
    }
    void refreshWorkspaceSession() override
    {
        if (m_model)
            m_model->refreshWorkspaceSession();
    }
    void presentSignIn() override
    {
        if (m_model)
            m_model->presentAuthentication(DesktopAuthIntent::SignIn);
    }
    void requestAccessStatus(DesktopAPICompletion completion) override
    {
        // If the model is gone the completion is dropped without being called, here and in the
        // other requests that take one, so a caller can't count on an answer.
        if (m_model)
            m_model->performAuthenticatedAPIRequest(QStringLiteral("/api/voice/status"), QStringLiteral("GET"),
                                                    std::nullopt, {}, std::move(completion));
    }
    void startSession(const HuddleConfiguration &huddle,
                      std::function<void(const VoiceRules::StartOutcome &)> completion) override
    {
        if (m_model)
            m_model->startRealtimeVoiceSession(huddle, std::move(completion));
    }
    void stopSession() override
    {
        if (m_model)
            m_model->stopRealtimeVoiceSession();
    }
    void setMicrophoneMuted(bool muted) override
    {
        if (m_model)
            m_model->setHuddleMicrophoneMuted(muted);
    }
    void readSnapshot(std::function<void(const std::optional<HuddleSnapshot> &)> completion) override
    {
        if (m_model)
            m_model->refreshHuddleSnapshot(std::move(completion));
    }
    void interrupt() override
    {
        if (m_model)
            m_model->interruptHuddleResponse();
    }
    void loadVoicePage() override
    {
        if (m_model)
            m_model->loadRealtimeVoiceAgent();
    }
    void openExternal() override
    {
        if (m_model)
            m_model->openRealtimeVoiceExternal();
    }
    void setVoiceSignal(DesktopSurfaceSignal::Value signal) override
    {
        if (m_model)
            m_model->setVoiceSignal(signal);
    }
    bool isCallLive() const override { return m_model && m_model->isRealtimeVoiceCallLive(); }
    void confirmCall(std::function<void(bool live)> completion) override
    {
        if (m_model)
            m_model->confirmRealtimeVoiceCall(std::move(completion));
    }

private:
    // Becomes null by itself when the browser model is destroyed, which is why every forward tests
    // it first.
    QPointer<DesktopBrowserModel> m_model;
};

} // namespace

HuddleScreenModel::HuddleScreenModel(QObject *parent)
    : QObject(parent)
    , m_participantList(new HuddleParticipantListModel(this))
    , m_headerParticipantList(new HuddleParticipantListModel(this))
    , m_turnList(new HuddleTurnListModel(this))
{
    // Rows combine both sources: the active flag of a participant comes from the snapshot, and the
    // participant of a turn from the roster. Either signal therefore rebuilds all three lists. The
    // direct call below fills them with the default roster before any signal has been sent.
    connect(this, &HuddleScreenModel::rosterChanged, this, &HuddleScreenModel::refreshLists);
    connect(this, &HuddleScreenModel::snapshotChanged, this, &HuddleScreenModel::refreshLists);
    refreshLists();
}

void HuddleScreenModel::refreshLists()
{
    m_participantList->setParticipants(m_participants, m_snapshot.activeAgentId);
    m_headerParticipantList->setParticipants(headerParticipants(), m_snapshot.activeAgentId);
    m_turnList->setTurns(m_snapshot, m_participants);
}

HuddleScreenModel::~HuddleScreenModel()
{
    *m_alive = false;
}

void HuddleScreenModel::setBrowser(DesktopBrowserModel *browser)
{
    if (m_browser == browser)
        return;
    // The old browser's signals are cut before the host is replaced, so that its session changes
    // can't act on the new host.
    for (const auto &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_browser = browser;
    m_ownedHost = browser ? std::make_unique<BrowserHuddleHost>(browser) : nullptr;
    // The other methods use m_host alone, whether it points to the owned host or to one given
    // through setHost. A null browser leaves it null, and they then do nothing with it.
    m_host = m_ownedHost.get();
    if (browser) {
        m_connections.append(connect(browser, &DesktopBrowserModel::workspaceSessionStateChanged, this,
                                     [this] { synchronizeAccess(m_host->sessionState()); }));
        // The request layer drops the access reply of an old account without an answer; the
        // check starts again so that the screen never stays in checking.
        m_connections.append(connect(browser, &DesktopBrowserModel::sessionGenerationRenewed, this,
                                     &HuddleScreenModel::handleSessionRenewal));
        m_connections.append(
            connect(browser, &DesktopBrowserModel::realtimeVoiceCallEnded, this, &HuddleScreenModel::handleCallEnded));
    }
    Q_EMIT browserChanged();
}

void HuddleScreenModel::setHost(HuddleHost *host)
{
    // Releases the browser's host, if there is one; the caller must keep the given host alive for
    // as long as this object uses it.
    m_ownedHost.reset();
    m_host = host;
}

// ---- Derived texts -------------------------------------------------------------------

QString HuddleScreenModel::callStateTitle() const
{
    switch (m_callState) {
    case Checking:
        return QStringLiteral("Checking access");
    case SignInRequired:
        return QStringLiteral("Sign in required");
    case Ready:
        return QStringLiteral("Ready to huddle");
    case Connecting:
        return QStringLiteral("Joining huddle");
    case Live:
        return QStringLiteral("Huddle in progress");
    case Unavailable:
        return QStringLiteral("Unavailable");
    }
    return {};
}

QString HuddleScreenModel::badgeLabel() const
{
    switch (m_callState) {
    case Checking:
        return QStringLiteral("CHECKING");
    case SignInRequired:
        return QStringLiteral("SIGN IN");
    case Ready:
        return QStringLiteral("READY");
    case Connecting:
        return QStringLiteral("JOINING");
    case Live:
        return QStringLiteral("LIVE");
    case Unavailable:
        return QStringLiteral("UNAVAILABLE");
    }
    return {};
}

void HuddleScreenModel::setSelectionMode(int mode)
{
    // Any number other than All becomes Relevant, so an unexpected value from QML can't be stored.
    const auto value = HuddleSelectionMode::Value(mode == HuddleSelectionMode::All ? HuddleSelectionMode::All
                                                                                   : HuddleSelectionMode::Relevant);
    if (value == m_selectionMode)
        return;
    m_selectionMode = value;
    // The mode goes into the configuration that picks the active participants, so the counts and
    // the header list are refreshed along with the mode's own text.
    Q_EMIT rosterChanged();
}

QString HuddleScreenModel::modeExplanation() const
{
    return m_selectionMode == HuddleSelectionMode::All
        ? QStringLiteral("Every enabled agent answers each spoken turn in order.")
        : QStringLiteral("Main Agent invites up to two specialists that match what you say.");
}

QList<HuddleParticipant> HuddleScreenModel::activeParticipants() const
{
    return HuddleConfiguration{m_selectionMode, m_participants}.activeParticipants();
}

QList<HuddleParticipant> HuddleScreenModel::headerParticipants() const
{
    // With fewer than five active participants mid returns them all, so three give three.
    return activeParticipants().mid(0, 5);
}

QString HuddleScreenModel::includeAllLabel() const
{
    // Uses the same test as includeAllOrClear, so that the label names what the button will do;
    // change both together.
    return activeCount() == m_participants.size() ? QStringLiteral("Clear") : QStringLiteral("All");
}

QString HuddleScreenModel::activeSpeakerDescription() const
{
    // The active agent may be absent from the roster. The result is then empty, and activityText
    // falls back to a general line.
    for (const HuddleParticipant &participant : m_participants) {
        if (participant.id == m_snapshot.activeAgentId)
            return participant.name + QStringLiteral(" · ") + participant.voice;
    }
    return {};
}

QString HuddleScreenModel::activity() const
{
    // Other statuses give an empty text, so QML sees only the two activities that it can show.
    if (m_snapshot.status == QLatin1String("thinking") || m_snapshot.status == QLatin1String("speaking"))
        return m_snapshot.status;
    return {};
}

QString HuddleScreenModel::activityText() const
{
    if (m_snapshot.status == QLatin1String("thinking"))
        return QStringLiteral("Agents are thinking");
    if (m_snapshot.status == QLatin1String("speaking")) {
        const QString speaker = activeSpeakerDescription();
        return speaker.isEmpty() ? QStringLiteral("Agents speaking") : speaker;
    }
    return {};
}

void HuddleScreenModel::setParticipantsVisible(bool visible)
{
    if (visible == m_isParticipantsVisible)
        return;
    m_isParticipantsVisible = visible;
    Q_EMIT participantsVisibleChanged();
}

QString HuddleScreenModel::voiceBadge(const QString &voice)
{
    QStringList words = voice.split(QLatin1Char(' '));
    for (QString &word : words) {
        // Two spaces in a row give an empty word, which is left as it is so that join restores the
        // spacing. Only the first letter changes: "soft alto" becomes "Soft Alto voice".
        if (!word.isEmpty())
            word = word.left(1).toUpper() + word.mid(1);
    }
    return words.join(QLatin1Char(' ')) + QStringLiteral(" voice");
}

// Gives seven bars, indexes 0 to 6, and height 0 outside that range. Each bar runs two steps ahead
// of the one before it, so the bars don't rise together. The tallest result is 60, from index 3 at
// phase 3: 3 + 6 is 9, which leaves step 4, and 48 + 12 is 60. A phase of -1 at index 0 leaves -1,
// which becomes step 4 and height 30.
int HuddleScreenModel::signalHeight(int index, int phase, bool animated)
{
    static constexpr int base[] = {18, 27, 38, 48, 36, 25, 16};
    if (index < 0 || index > 6)
        return 0;
    if (!animated)
        return base[index];
    // A phase of any sign steps through the same five heights.
    const int step = (((phase + 2 * index) % 5) + 5) % 5;
    return base[index] + 3 * step;
}

// ---- State ---------------------------------------------------------------------------

void HuddleScreenModel::setCallState(CallState state, const QString &lastAction, const QString &reason)
{
    // Compared before the members are overwritten. Setting the same state again, as appear may do
    // with Live, updates the status line but leaves the running series of reads alone instead of
    // starting it anew.
    const bool stateChangedValue = state != m_callState || reason != m_unavailableReason;
    m_callState = state;
    // A reason is kept only while unavailable, so an old failure text can't show beside a later
    // state.
    m_unavailableReason = state == Unavailable ? reason : QString();
    m_lastAction = lastAction;
    Q_EMIT stateChanged();
    Q_EMIT enablementChanged();
    if (stateChangedValue)
        restartSnapshotTask();
}

void HuddleScreenModel::writeSignal()
{
    if (!m_host)
        return;
    // Indexed by the call state, so the entries must stay in the order of the CallState enum; a
    // new state needs its entry at the same position.
    static constexpr DesktopSurfaceSignal::Value surfaceSignals[] = {
        DesktopSurfaceSignal::Offline, // unavailable
        DesktopSurfaceSignal::Connecting, // checking
        DesktopSurfaceSignal::SignInRequired, // sign in required
        DesktopSurfaceSignal::Ready, // ready
        DesktopSurfaceSignal::Connecting, // connecting
        DesktopSurfaceSignal::Live, // live
    };
    m_host->setVoiceSignal(surfaceSignals[m_callState]);
}

void HuddleScreenModel::appear()
{
    if (!m_host)
        return;
    // A call that goes on behind other screens is shown again, never "Start huddle" over it.
    if (m_host->isCallLive()) {
        // Going live here also starts the snapshot reads if the screen is visible, so the
        // conversation fills in without a new start.
        setCallState(Live, QStringLiteral("Listening · speak naturally and interrupt at any time"));
        writeSignal();
        // Shown at once, then confirmed with the page, which may have ended the call itself.
        const std::weak_ptr<bool> alive = m_alive;
        m_host->confirmCall([this, alive](bool live) {
            if (alive.expired() || live)
                return;
            // Gone already: the screen appears as it would without a call.
            handleCallEnded();
            // handleCallEnded has left the call by now, so the screen is no longer active and the
            // access check can run. Without it the screen would offer Ready on the session state
            // alone.
            if (!isActive())
                synchronizeAccess(m_host->sessionState());
        });
        return;
    }
    // The known session state is shown first, so the screen has something to show while the
    // refresh is under way; a change that the refresh brings arrives through the browser's signal.
    synchronizeAccess(m_host->sessionState());
    m_host->refreshWorkspaceSession();
}

// While joining or live, an authenticated or checking session leaves the call alone, so a routine
// refresh doesn't disturb it. An unavailable or signed-out session ends it.
void HuddleScreenModel::synchronizeAccess(const WorkspaceSessionState &state)
{
    if (!m_host)
        return;
    switch (state.kind()) {
    case WorkspaceSessionState::Authenticated:
        if (isActive())
            return;
        // Returns rather than breaks, because requestAccess sets the state and writes the signal
        // itself.
        refreshAccessStatus();
        return;
    case WorkspaceSessionState::Unavailable:
        // A fresh id makes the reply to any access check still under way out of date, so it can't
        // replace this state later.
        m_accessRequestID = QUuid::createUuid();
        // Must come before setCallState, since isActive reads the state that the call below
        // replaces.
        if (isActive())
            m_host->stopSession();
        setCallState(Unavailable, state.message(), state.message());
        break;
    case WorkspaceSessionState::Checking:
        if (isActive())
            return;
        setCallState(Checking, QStringLiteral("Checking Kov AI account access"));
        break;
    case WorkspaceSessionState::SignedOut:
        m_accessRequestID = QUuid::createUuid();
        if (isActive())
            m_host->stopSession();
        setCallState(SignInRequired, QStringLiteral("Sign in to start a multi-agent huddle"));
        break;
    }
    writeSignal();
}

void HuddleScreenModel::handleSessionRenewal()
{
    if (m_host && !isActive())
        synchronizeAccess(m_host->sessionState());
}

void HuddleScreenModel::handleCallEnded()
{
    // The end of a call can be reported by both the browser's signal and a snapshot read. The
    // first report leaves the active states, and a second one stops here.
    if (!m_host || !isActive())
        return;
    if (m_isMicrophoneMuted) {
        m_isMicrophoneMuted = false;
        Q_EMIT microphoneMutedChanged();
    }
    // Clears the turns and the speaker of the ended call. The state change that follows raises the
    // generation, so a read still on its way can't bring them back.
    setSnapshot(HuddleSnapshot::empty());
    // A change of account follows with its own access check.
    setCallState(m_host->sessionState().isAuthenticated() ? Ready : SignInRequired, QStringLiteral("Huddle ended"));
    writeSignal();
}

void HuddleScreenModel::refreshAccessStatus()
{
    requestAccess(QStringLiteral("Checking Realtime huddle access"));
}

void HuddleScreenModel::requestAccess(const QString &statusLine)
{
    if (!m_host)
        return;
    const QUuid requestID = QUuid::createUuid();
    // The id and the Checking state are set before the request goes out. A host that answers at
    // once would otherwise have its reply refused, or its result overwritten by Checking.
    m_accessRequestID = requestID;
    setCallState(Checking, statusLine);
    writeSignal();
    const std::weak_ptr<bool> alive = m_alive;
    m_host->requestAccessStatus([this, alive, requestID](const DesktopAPIResult &result) {
        if (alive.expired())
            return;
        handleAccessReply(requestID, result);
    });
}

void HuddleScreenModel::handleAccessReply(const QUuid &requestID, const DesktopAPIResult &result)
{
    // Drops the reply to an earlier check, one that comes after the session was lost, and one that
    // comes once a call is joining or live. With two checks in a row, only the reply to the second
    // can change the state.
    if (requestID != m_accessRequestID || !m_host->sessionState().isAuthenticated() || isActive())
        return;
    // Exactly one of the two is set by the branches below, which is why status can be read without
    // a test once error is empty.
    std::optional<QString> error;
    std::optional<RealtimeVoiceAccessStatus> status;
    if (!result.isSuccess()) {
        // A request that failed has no response to look at, so this test must come before the
        // status code is read.
        error = result.error().description();
    } else if (result.response().statusCode < 200 || result.response().statusCode > 299) {
        error = QStringLiteral("Realtime access status returned HTTP %1.").arg(result.response().statusCode);
    } else {
        const auto decoded = Json::decodeValue<RealtimeVoiceAccessStatus>(result.response().data,
                                                                          &RealtimeVoiceAccessStatus::fromJson);
        if (decoded)
            status = decoded.value();
        else
            error = QStringLiteral("Kov AI could not read the realtime access status.");
    }
    if (error) {
        setCallState(Unavailable, *error, *error);
    } else if (status->realtimeAuthRequired) {
        // The reason to sign in, never "Ready", even when the service also says ready.
        setCallState(SignInRequired, status->detail());
    } else if (status->realtimeReady) {
        setCallState(Ready, QStringLiteral("Ready · %1 agents available to invite").arg(activeCount()));
    } else {
        setCallState(Unavailable, status->detail(), status->detail());
    }
    writeSignal();
}

void HuddleScreenModel::startCall()
{
    if (!m_host || !canStart())
        return;
    // Empties the conversation of the previous call before the new one shows as joining.
    setSnapshot(HuddleSnapshot::empty());
    // The state is Connecting before startSession is called, because the completion acts only in
    // that state and may run at once.
    setCallState(Connecting, QStringLiteral("Requesting microphone access for %1 agents").arg(activeCount()));
    writeSignal();
    const std::weak_ptr<bool> alive = m_alive;
    // The whole roster is handed over, with those not included; the configuration works out the
    // active participants from it and the mode.
    m_host->startSession(
        HuddleConfiguration{m_selectionMode, m_participants}, [this, alive](const VoiceRules::StartOutcome &outcome) {
            // Leaving while the call is joining moves the state on to Ready or SignInRequired, so
            // a success that arrives afterwards doesn't show the screen as live. A cancelled start
            // changes nothing here.
            if (alive.expired() || m_callState != Connecting || outcome.kind == VoiceRules::StartOutcome::cancelled)
                return;
            // A failed start is put down to the session first: if it is no longer authenticated
            // the user is asked to sign in, and only otherwise is the outcome's message shown as
            // the reason.
            if (outcome.isSuccess())
                setCallState(Live, QStringLiteral("Listening · speak naturally and interrupt at any time"));
            else if (!m_host->sessionState().isAuthenticated())
                setCallState(SignInRequired, QStringLiteral("Sign in to start a multi-agent huddle"));
            else
                setCallState(Unavailable, outcome.message, outcome.message);
            writeSignal();
        });
}

void HuddleScreenModel::stopCall()
{
    // Also accepts Connecting, so a call can be left before it has gone live.
    if (!m_host || !isActive())
        return;
    m_host->stopSession();
    const CallState next = m_host->sessionState().isAuthenticated() ? Ready : SignInRequired;
    // The mute belongs to one call, so the next starts with the microphone shown as open.
    if (m_isMicrophoneMuted) {
        m_isMicrophoneMuted = false;
        Q_EMIT microphoneMutedChanged();
    }
    setSnapshot(HuddleSnapshot::empty());
    setCallState(next, QStringLiteral("Huddle ended"));
    writeSignal();
}

void HuddleScreenModel::toggleParticipant(const QString &id)
{
    // The roster is fixed while a call is joining or live, since the host received its
    // configuration at the start.
    if (isActive())
        return;
    for (HuddleParticipant &participant : m_participants) {
        if (participant.id == id) {
            participant.isIncluded = !participant.isIncluded;
            Q_EMIT rosterChanged();
            // canStart depends on the number of active participants, so removing the last one must
            // disable the start button at once.
            Q_EMIT enablementChanged();
            return;
        }
    }
}

void HuddleScreenModel::includeAllOrClear()
{
    // Clears only when the whole roster is active; with some left out, it includes everyone. The
    // value is taken before the loop because the loop changes the count.
    const bool clear = activeCount() == m_participants.size();
    for (HuddleParticipant &participant : m_participants)
        participant.isIncluded = !clear;
    Q_EMIT rosterChanged();
    Q_EMIT enablementChanged();
}

int HuddleScreenModel::providerFor(const QString &id) const
{
    for (const HuddleParticipant &participant : m_participants) {
        if (participant.id == id)
            return int(participant.provider().value());
    }
    // An unknown id counts as OpenAI, so usesAnthropic answers false for it.
    return int(TorvaneModelProvider::OpenAI);
}

void HuddleScreenModel::setProvider(const QString &id, int provider)
{
    for (HuddleParticipant &participant : m_participants) {
        if (participant.id == id) {
            participant.setProvider(TorvaneModelProvider::Value(provider));
            // The list rows hold copies of the participants, so they show the new provider only
            // after this signal rebuilds them.
            Q_EMIT rosterChanged();
            return;
        }
    }
}

void HuddleScreenModel::toggleMute()
{
    if (!m_host)
        return;
    // The new value is shown before the host has acted on it. While live, the next snapshot read
    // replaces it with the microphone state that the snapshot reports.
    m_isMicrophoneMuted = !m_isMicrophoneMuted;
    Q_EMIT microphoneMutedChanged();
    m_host->setMicrophoneMuted(m_isMicrophoneMuted);
}

void HuddleScreenModel::interrupt()
{
    if (m_host)
        m_host->interrupt();
}

void HuddleScreenModel::reloadVoiceService()
{
    // The call runs in the voice page, so the page isn't reloaded while a call is joining or live.
    if (!m_host || isActive())
        return;
    setCallState(Checking, QStringLiteral("Reloading Realtime and checking access"));
    writeSignal();
    m_host->loadVoicePage();
    m_host->refreshWorkspaceSession();
    // A signed-in session that stays the same sends no change; the screen checks access
    // itself so that it never stays in checking. A later session change supersedes it.
    if (m_host->sessionState().isAuthenticated())
        requestAccess(QStringLiteral("Reloading Realtime and checking access"));
}

void HuddleScreenModel::openWebConsole()
{
    if (m_host)
        m_host->openExternal();
}

void HuddleScreenModel::signIn()
{
    if (m_host)
        m_host->presentSignIn();
}

// ---- Snapshot reads ------------------------------------------------------------------

void HuddleScreenModel::setSnapshot(const HuddleSnapshot &snapshot)
{
    // Reads repeat several times a second, and an equal snapshot stops here, so the lists and
    // bindings are rebuilt only when something has changed.
    if (snapshot == m_snapshot)
        return;
    m_snapshot = snapshot;
    Q_EMIT snapshotChanged();
    // canInterrupt depends on the snapshot's status as well as on the call state.
    Q_EMIT enablementChanged();
}

void HuddleScreenModel::setOnScreen(bool onScreen)
{
    if (onScreen == m_isOnScreen)
        return;
    m_isOnScreen = onScreen;
    Q_EMIT onScreenChanged();
    // Going away ends the reads (a read on its way is dropped); coming back reads at once.
    restartSnapshotTask();
}

void HuddleScreenModel::restartSnapshotTask()
{
    // Raised even when no new reads start, which is how leaving the call or the screen stops the
    // old ones. If a read began under generation 4 and this makes it 5, its reply and its timer
    // both find 4 out of date and do nothing.
    ++m_snapshotGeneration;
    if (m_callState == Live && m_isOnScreen)
        readSnapshotNow(m_snapshotGeneration);
}

// One round of the read loop: read the snapshot, confirm the call, then wait and begin again. The
// generation is passed along unchanged and tested at each stage, so at most one series goes on.
void HuddleScreenModel::readSnapshotNow(quint64 generation)
{
    if (!m_host || generation != m_snapshotGeneration)
        return;
    const std::weak_ptr<bool> alive = m_alive;
    m_host->readSnapshot([this, alive, generation](const std::optional<HuddleSnapshot> &snapshot) {
        if (alive.expired() || generation != m_snapshotGeneration)
            return;
        // A read without a snapshot keeps the last one on show, and the loop carries on.
        if (snapshot) {
            setSnapshot(*snapshot);
            // The mute state can change outside this screen, and a call taken up by appear may
            // already be muted. It is taken from the snapshot without telling the host again.
            if (m_isMicrophoneMuted != snapshot->microphoneMuted) {
                m_isMicrophoneMuted = snapshot->microphoneMuted;
                Q_EMIT microphoneMutedChanged();
            }
        }
        // The page may end its call on its own; each read asks it, and the reads stop with
        // the call.
        m_host->confirmCall([this, alive, generation](bool live) {
            // Tested again because the call may have been left, or the screen hidden, while the
            // page was being asked.
            if (alive.expired() || generation != m_snapshotGeneration)
                return;
            if (!live) {
                // Leaves the Live state, which raises the generation, and no further read is
                // scheduled.
                handleCallEnded();
                return;
            }
            // Measured from the end of this read, so reads never overlap.
            QTimer::singleShot(snapshotIntervalMs, this, [this, generation] { readSnapshotNow(generation); });
        });
    });
}
