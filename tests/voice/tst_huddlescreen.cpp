/*
 * Drives HuddleScreenModel through a fake host and checks the state, texts, signals and model rows
 * it shows. The fake stores the completions for access checks, call starts and snapshot reads, so
 * a test decides when and in what order each answer arrives and can stage late, stale or dropped
 * replies. Tests usually climb from appear() through an access reply to Ready, then through a
 * start outcome to Live, where snapshot reads repeat on a timer. Since queued answers are taken
 * off their list when delivered, a non-empty list means the model has asked again.
 */
#include "support/modelsignallog.h"
#include "support/testmain.h"
#include "voice/huddlescreenmodel.h"

#include <QAbstractItemModelTester>
#include <QQmlComponent>
#include <QQmlEngine>

namespace {

// Builds the authenticated session that the fake host starts with. Tests pass the same value to
// synchronizeAccess when they need a session change that ends signed in.
WorkspaceSessionState signedIn()
{
    WorkspaceIdentity identity;
    identity.id = QStringLiteral("u1");
    identity.name = QStringLiteral("Ada");
    identity.email = QStringLiteral("ada@example.com");
    identity.authProvider = QStringLiteral("password");
    return WorkspaceSessionState::authenticated(identity);
}

// A host whose replies the test hands over when it chooses.
class FakeHost final : public HuddleHost
{
public:
    // The model can ask for this at any moment, so a test that signs out changes it here and also
    // passes it to synchronizeAccess. Changing the field alone notifies nobody.
    WorkspaceSessionState session = signedIn();
    // Completions wait here unanswered, oldest first. The size tells how many access checks are
    // still open, which is how tests prove that a check was or was not sent.
    QList<DesktopAPICompletion> accessReplies;
    QList<std::function<void(const VoiceRules::StartOutcome &)>> starts;
    // Keeps the configuration of every start request, so a test can look at what was sent after
    // the completion itself has been taken from starts.
    QList<HuddleConfiguration> startedWith;
    // A read stays here until a test answers it. The model schedules its next read after an
    // answer, so at a steady pace the list holds one entry.
    QList<std::function<void(const std::optional<HuddleSnapshot> &)>> snapshotReads;
    int stops = 0, sessionRefreshes = 0, signIns = 0, interrupts = 0, loads = 0, opens = 0;
    QList<bool> mutes;
    // Holds the whole sequence of written signals. Tests compare the last entry, so passing values
    // on the way, such as one written during checking, don't matter.
    QList<DesktopSurfaceSignal::Value> signalWrites;
    // What the host itself believes about the call, as opposed to pageCallLive below. The two can
    // disagree, and aCallThePageEndedLeavesTheScreen depends on that.
    bool callLive = false;

    WorkspaceSessionState sessionState() const override { return session; }
    void refreshWorkspaceSession() override { ++sessionRefreshes; }
    void presentSignIn() override { ++signIns; }
    void requestAccessStatus(DesktopAPICompletion completion) override { accessReplies.append(std::move(completion)); }
    void startSession(const HuddleConfiguration &huddle,
                      std::function<void(const VoiceRules::StartOutcome &)> completion) override
    {
        startedWith.append(huddle);
        starts.append(std::move(completion));
    }
    void stopSession() override { ++stops; }
    void setMicrophoneMuted(bool muted) override { mutes.append(muted); }
    void readSnapshot(std::function<void(const std::optional<HuddleSnapshot> &)> completion) override
    {
        snapshotReads.append(std::move(completion));
    }
    void interrupt() override { ++interrupts; }
    void loadVoicePage() override { ++loads; }
    void openExternal() override { ++opens; }
    void setVoiceSignal(DesktopSurfaceSignal::Value signal) override { signalWrites.append(signal); }
    bool isCallLive() const override { return callLive; }
    // What the page says when asked whether the call runs.
    bool pageCallLive = true;
    int confirms = 0;
    // Answers at once, inside the call, unlike the queued requests above. A test must therefore
    // set pageCallLive before it triggers the step that asks.
    void confirmCall(std::function<void(bool)> completion) override
    {
        ++confirms;
        completion(pageCallLive);
    }

    // Delivers one access reply. A negative index picks the newest request; otherwise the index
    // counts from the oldest still waiting, so with two open, 1 is the second and 0 the first. The
    // list must not be empty, because takeLast and takeAt require an existing element. The
    // completion leaves the list before it runs, so a new request made from inside it is appended
    // to a list that no longer holds the old one.
    void answerAccess(int status, const QByteArray &body, int index = -1)
    {
        const auto reply = index < 0 ? accessReplies.takeLast() : accessReplies.takeAt(index);
        reply(DesktopAPIResponse{body, status});
    }
};

// With status 200 this leads to Ready. It is also sent with 503, to show that a good body does not
// outweigh a bad status.
const QByteArray readyBody = R"({"realtimeReady":true,"realtimeAuthRequired":false,"realtimeUpgradeRequired":false})";

} // namespace

// Qt Test calls init and cleanup around each test function and each data row, so a row starts with
// a fresh host and model and no queued answers. Slots ending in _data supply the rows for the slot
// of the same name.
class TestHuddleScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeHost> m_host;
    // Declared after m_host so that it is destroyed first: the model works with a plain pointer to
    // the host, which has to outlive it.
    std::unique_ptr<HuddleScreenModel> m_screen;

    // The situations that enablement() sets up. They travel through the data table as int, because
    // the column is declared as int, and the switch there turns them back into steps.
    enum Stage { checking, ready, readyWithNobody, connecting, liveThinking, liveSpeaking, unavailable };

    // Goes through the same appear and access reply as a real visit. It answers the newest
    // request, so it also works when an earlier appear() left one open.
    void makeReady()
    {
        m_screen->appear();
        m_host->answerAccess(200, readyBody);
        QCOMPARE(m_screen->callState(), HuddleScreenModel::Ready);
    }

    // Ends with the start completion consumed and one snapshot read already waiting in
    // snapshotReads. Tests of the live state rely on that first read and must answer or clear it
    // before they count further ones.
    void makeLive()
    {
        makeReady();
        m_screen->startCall();
        m_host->starts.takeLast()(VoiceRules::StartOutcome::success());
        QCOMPARE(m_screen->callState(), HuddleScreenModel::Live);
    }

    // Leaves the turns at their default. A test that needs a conversation fills them in on the
    // returned value.
    HuddleSnapshot snapshot(const QString &status, const QString &active, bool muted)
    {
        HuddleSnapshot s;
        s.status = status;
        s.activeAgentId = active;
        s.microphoneMuted = muted;
        return s;
    }

private Q_SLOTS:
    // The host must exist before setHost receives its address. No appear() happens here, so each
    // test chooses the session and call flags the screen first sees.
    void init()
    {
        m_host = std::make_unique<FakeHost>();
        m_screen = std::make_unique<HuddleScreenModel>();
        m_screen->setHost(m_host.get());
    }

    void cleanup()
    {
        // The model goes first while its host is still alive, as m_screen holds only a borrowed
        // pointer to it.
        m_screen.reset();
        m_host.reset();
    }

    // Each row gives an HTTP status and body with the expected state, text and surface signal.
    // State and signal are stored as int to match the declared columns.
    void accessReplies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("lastAction");
        QTest::addColumn<int>("signal");
        QTest::newRow("ready") << 200 << readyBody << int(HuddleScreenModel::Ready)
                               << "Ready · 7 agents available to invite" << int(DesktopSurfaceSignal::Ready);
        // Both flags are true on purpose: the need to sign in has to win over readiness, otherwise
        // the screen would offer a call it cannot start.
        QTest::newRow("auth required, also ready")
            << 200
            << QByteArray(R"({"realtimeReady":true,"realtimeAuthRequired":true,"realtimeUpgradeRequired":false})")
            << int(HuddleScreenModel::SignInRequired) << "Sign in to start a realtime call."
            << int(DesktopSurfaceSignal::SignInRequired);
        // The reason code in the body selects a specific sentence, so the user learns that trying
        // again may help.
        QTest::newRow("busy") << 200
                              << QByteArray(R"({"realtimeReady":false,"realtimeAuthRequired":false,)"
                                            R"("realtimeUpgradeRequired":false,"realtimeReason":"busy"})")
                              << int(HuddleScreenModel::Unavailable)
                              << "Realtime voice is busy with another call. Please try again."
                              << int(DesktopSurfaceSignal::Offline);
        // This body has a different shape, with available and reason in place of the realtime
        // fields. It must still be understood as a refusal and not end as an unreadable reply.
        QTest::newRow("upgrade") << 200 << QByteArray(R"({"available":false,"reason":"allowance"})")
                                 << int(HuddleScreenModel::Unavailable)
                                 << "Your realtime call allowance is used up for now."
                                 << int(DesktopSurfaceSignal::Offline);
        QTest::newRow("401") << 401 << QByteArray("{}") << int(HuddleScreenModel::Unavailable)
                             << "Realtime access status returned HTTP 401." << int(DesktopSurfaceSignal::Offline);
        // The status is judged before the body: the content says ready, yet the result is
        // Unavailable with the HTTP code in the text.
        QTest::newRow("503 with a ready body")
            << 503 << readyBody << int(HuddleScreenModel::Unavailable) << "Realtime access status returned HTTP 503."
            << int(DesktopSurfaceSignal::Offline);
        // Valid JSON with a string where a boolean belongs. The value must not be coerced to true,
        // so it gets the same message as a body that is not JSON at all.
        QTest::newRow("undecodable") << 200 << QByteArray(R"({"realtimeReady":"yes"})")
                                     << int(HuddleScreenModel::Unavailable)
                                     << "Kov AI could not read the realtime access status."
                                     << int(DesktopSurfaceSignal::Offline);
        QTest::newRow("not JSON") << 200 << QByteArray("<html>") << int(HuddleScreenModel::Unavailable)
                                  << "Kov AI could not read the realtime access status."
                                  << int(DesktopSurfaceSignal::Offline);
    }

    void accessReplies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, state);
        QFETCH(QString, lastAction);
        QFETCH(int, signal);
        // Before the reply the screen must already show Checking and have asked the host once to
        // refresh the session. The reply then decides the rest.
        m_screen->appear();
        QCOMPARE(m_screen->callState(), HuddleScreenModel::Checking);
        QCOMPARE(m_screen->lastAction(), QStringLiteral("Checking Realtime huddle access"));
        QCOMPARE(m_host->sessionRefreshes, 1);
        m_host->answerAccess(status, body);
        QCOMPARE(int(m_screen->callState()), state);
        QCOMPARE(m_screen->lastAction(), lastAction);
        // For a refusal the reason and the last action carry the same sentence. Other states have
        // no reason to compare.
        if (state == HuddleScreenModel::Unavailable)
            QCOMPARE(m_screen->unavailableReason(), lastAction);
        QCOMPARE(int(m_host->signalWrites.last()), signal);
    }

    void transportErrorShowsItsText()
    {
        m_screen->appear();
        // Calls the completion directly because answerAccess can deliver only a response with a
        // status. Here the request itself failed and the error's own text reaches the screen.
        m_host->accessReplies.takeLast()(DesktopAPIRequestError::server(QStringLiteral("Could not connect.")));
        QCOMPARE(m_screen->callState(), HuddleScreenModel::Unavailable);
        QCOMPARE(m_screen->lastAction(), QStringLiteral("Could not connect."));
    }

    // Two checks are open, and the newer one is answered first. The older 401 arrives afterwards
    // and must not turn Ready into Unavailable, so the model has to tell a superseded reply from
    // the current one.
    void onlyTheLatestCheckCounts()
    {
        m_screen->appear();
        m_screen->refreshAccessStatus();
        m_host->answerAccess(200, readyBody, 1);
        QCOMPARE(m_screen->callState(), HuddleScreenModel::Ready);
        m_host->answerAccess(401, "{}", 0);
        QCOMPARE(m_screen->callState(), HuddleScreenModel::Ready);
    }

    // The reply belongs to a check sent while signed in. Arriving after sign-out, it must leave
    // both the state and the text alone, even though its body says ready.
    void aReplyAfterSignOutChangesNothing()
    {
        m_screen->appear();
        m_host->session = WorkspaceSessionState::signedOut();
        m_screen->synchronizeAccess(m_host->session);
        QCOMPARE(m_screen->callState(), HuddleScreenModel::SignInRequired);
        m_host->answerAccess(200, readyBody);
        QCOMPARE(m_screen->callState(), HuddleScreenModel::SignInRequired);
        QCOMPARE(m_screen->lastAction(), QStringLiteral("Sign in to start a multi-agent huddle"));
    }

    // The signedInAtTheEnd column matters because a failed start leads to Unavailable while the
    // session still holds, but to SignInRequired when it was lost during the attempt.
    void startOutcomes_data()
    {
        QTest::addColumn<int>("outcome");
        QTest::addColumn<bool>("signedInAtTheEnd");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("lastAction");
        QTest::newRow("success") << int(VoiceRules::StartOutcome::succeeded) << true << int(HuddleScreenModel::Live)
                                 << "Listening · speak naturally and interrupt at any time";
        QTest::newRow("failure signed in") << int(VoiceRules::StartOutcome::connectionFailed) << true
                                           << int(HuddleScreenModel::Unavailable) << "The page said no.";
        QTest::newRow("failure signed out")
            << int(VoiceRules::StartOutcome::signInRequired) << false << int(HuddleScreenModel::SignInRequired)
            << "Sign in to start a multi-agent huddle";
        // A cancelled outcome changes nothing, so the row expects the state and text that
        // startCall itself set.
        QTest::newRow("cancelled is ignored")
            << int(VoiceRules::StartOutcome::cancelled) << true << int(HuddleScreenModel::Connecting)
            << "Requesting microphone access for 6 agents";
    }

    void startOutcomes()
    {
        QFETCH(int, outcome);
        QFETCH(bool, signedInAtTheEnd);
        QFETCH(int, state);
        QFETCH(QString, lastAction);
        makeReady();
        // Leaving out one of the seven agents gives the 6 in the expected text, while the
        // configuration still carries 7 participants. The two numbers differ on purpose.
        m_screen->toggleParticipant(QStringLiteral("ads"));
        m_screen->setSelectionMode(HuddleSelectionMode::All);
        m_screen->startCall();
        QCOMPARE(m_screen->callState(), HuddleScreenModel::Connecting);
        QCOMPARE(m_screen->lastAction(), QStringLiteral("Requesting microphone access for 6 agents"));
        // The whole roster goes to the model; the configuration sends only the included rows.
        QCOMPARE(m_host->startedWith.last().participants.size(), 7);
        QCOMPARE(m_host->startedWith.last().mode, HuddleSelectionMode::All);
        // The session is set to checking and not to signed out: after a failure, anything short of
        // an authenticated session is enough to ask for sign-in.
        if (!signedInAtTheEnd)
            m_host->session = WorkspaceSessionState::checking();
        // Every row goes through failure() with its own kind, even success. The success row
        // therefore also shows that the attached message is not displayed when the kind says the
        // call started.
        m_host->starts.takeLast()(VoiceRules::StartOutcome::failure(VoiceRules::StartOutcome::Kind(outcome),
                                                                    QStringLiteral("The page said no.")));
        QCOMPARE(int(m_screen->callState()), state);
        QCOMPARE(m_screen->lastAction(), lastAction);
    }

    // stopCall cannot take back the completion the host holds, so the success still arrives. It
    // must not make the screen live again after the user has left.
    void leavingDuringConnectingIgnoresTheLateSuccess()
    {
        makeReady();
        m_screen->startCall();
        m_screen->stopCall();
        QCOMPARE(m_host->stops, 1);
        m_host->starts.takeLast()(VoiceRules::StartOutcome::success());
        QCOMPARE(m_screen->callState(), HuddleScreenModel::Ready);
        QCOMPARE(m_screen->lastAction(), QStringLiteral("Huddle ended"));
    }

    void startNeedsAnIncludedAgent()
    {
        makeReady();
        // Everyone is included at first, so this call clears the roster, and the button then
        // offers All. Including a single agent below is enough to allow a start again.
        m_screen->includeAllOrClear();
        QCOMPARE(m_screen->includeAllLabel(), QStringLiteral("All"));
        QVERIFY(!m_screen->canStart());
        // startCall has to check for itself and not rely on a disabled button: nothing reaches the
        // host and the state stays Ready.
        m_screen->startCall();
        QCOMPARE(m_screen->callState(), HuddleScreenModel::Ready);
        QVERIFY(m_host->starts.isEmpty());
        m_screen->toggleParticipant(QStringLiteral("seo"));
        QVERIFY(m_screen->canStart());
    }

    // A session that passes through checking and returns signed in, or is renewed, must neither
    // interrupt the call nor send an access check. A real sign-out stops the host's session
    // exactly once.
    void aLiveCallIgnoresQuietSessionChangesAndStopsOnSignOut()
    {
        makeLive();
        m_screen->synchronizeAccess(WorkspaceSessionState::checking());
        m_screen->synchronizeAccess(signedIn());
        m_screen->handleSessionRenewal();
        QCOMPARE(m_screen->callState(), HuddleScreenModel::Live);
        QVERIFY(m_host->accessReplies.size() == 0);
        m_host->session = WorkspaceSessionState::signedOut();
        m_screen->synchronizeAccess(m_host->session);
        QCOMPARE(m_host->stops, 1);
        QCOMPARE(m_screen->callState(), HuddleScreenModel::SignInRequired);
    }

    void unavailableSessionStopsTheCall()
    {
        makeLive();
        // The host's own session stays signed in here, so the reason shown has to come from the
        // state passed in.
        m_screen->synchronizeAccess(WorkspaceSessionState::unavailable(QStringLiteral("Service down.")));
        QCOMPARE(m_host->stops, 1);
        QCOMPARE(m_screen->callState(), HuddleScreenModel::Unavailable);
        QCOMPARE(m_screen->unavailableReason(), QStringLiteral("Service down."));
        QCOMPARE(m_host->signalWrites.last(), DesktopSurfaceSignal::Offline);
    }

    void reloadWhileSignedInEndsWithItsOwnCheck()
    {
        makeReady();
        m_screen->reloadVoiceService();
        QCOMPARE(m_host->loads, 1);
        QCOMPARE(m_screen->callState(), HuddleScreenModel::Checking);
        QCOMPARE(m_screen->lastAction(), QStringLiteral("Reloading Realtime and checking access"));
        // makeReady has consumed its own reply, so the one waiting belongs to the reload. Without
        // it the screen would remain in Checking.
        QCOMPARE(m_host->accessReplies.size(), 1);
        m_host->answerAccess(200, readyBody);
        QCOMPARE(m_screen->callState(), HuddleScreenModel::Ready);
    }

    // With its reply gone, nothing would move the screen out of Checking. The renewal must
    // therefore send a new check although one was already requested.
    void aDroppedReplyIsReplacedOnRenewal()
    {
        m_screen->appear();
        m_host->accessReplies.clear(); // the request layer dropped it
        m_screen->handleSessionRenewal();
        QCOMPARE(m_host->accessReplies.size(), 1);
        m_host->answerAccess(200, readyBody);
        QCOMPARE(m_screen->callState(), HuddleScreenModel::Ready);
    }

    // A call that outlived the screen is shown as Live straight away, without an access check, and
    // a snapshot read starts to fetch what the page is doing.
    void aReturningScreenShowsTheRunningCall()
    {
        m_host->callLive = true;
        m_screen->appear();
        QCOMPARE(m_screen->callState(), HuddleScreenModel::Live);
        QVERIFY(m_screen->showsLeave());
        QVERIFY(m_host->accessReplies.isEmpty());
        QCOMPARE(m_host->snapshotReads.size(), 1);
    }

    // The page ended the call on its own: the screen learns it from the page, on return and
    // while watching, and leaves "Huddle in progress" without stopping anything itself.
    void aCallThePageEndedLeavesTheScreen()
    {
        m_host->callLive = true;
        m_host->pageCallLive = false;
        m_screen->appear();
        QVERIFY(!m_screen->showsLeave());
        QCOMPARE(m_host->accessReplies.size(), 1); // it appears as it would without a call
        m_host->answerAccess(200, readyBody);
        QCOMPARE(m_screen->callState(), HuddleScreenModel::Ready);
        m_host->snapshotReads.clear(); // the one read of the moment it showed as live

        // The second half takes the ordinary route into a call, so the host must stop reporting
        // one before makeLive calls appear() again.
        m_host->callLive = false;
        m_host->pageCallLive = true;
        makeLive();
        m_host->snapshotReads.takeLast()(snapshot(QStringLiteral("listening"), QString(), false));
        QCOMPARE(m_screen->callState(), HuddleScreenModel::Live);
        QTRY_COMPARE_WITH_TIMEOUT(m_host->snapshotReads.size(), 1, 2000);
        m_host->pageCallLive = false;
        // An idle snapshot combined with the page denying the call ends it on the screen. The
        // earlier listening snapshot, with the page confirming, left it Live.
        m_host->snapshotReads.takeLast()(snapshot(QStringLiteral("idle"), QString(), false));
        QCOMPARE(m_screen->callState(), HuddleScreenModel::Ready);
        QCOMPARE(m_screen->callStateTitle(), QStringLiteral("Ready to huddle"));
        QCOMPARE(m_host->stops, 0);
        // Longer than the pause between reads, so a read still scheduled after the end would have
        // shown up by now.
        QTest::qWait(500);
        QVERIFY(m_host->snapshotReads.isEmpty());
    }

    void snapshotsWhileLive()
    {
        makeLive();
        QCOMPARE(m_host->snapshotReads.size(), 1);
        // Muting shows at once and is passed to the host without waiting for a snapshot. The next
        // snapshot then reports false and replaces the local value.
        m_screen->toggleMute();
        QVERIFY(m_screen->isMicrophoneMuted());
        QCOMPARE(m_host->mutes, QList<bool>{true});
        QVERIFY(!m_screen->canInterrupt());
        m_host->snapshotReads.takeLast()(snapshot(QStringLiteral("speaking"), QStringLiteral("seo"), false));
        // The page's flag wins over the one set here.
        QVERIFY(!m_screen->isMicrophoneMuted());
        QCOMPARE(m_screen->activeSpeakerDescription(), QStringLiteral("SEO Agent · Shimmer"));
        QCOMPARE(m_screen->activityText(), QStringLiteral("SEO Agent · Shimmer"));
        QVERIFY(m_screen->canInterrupt());
        // The next read follows 0.35 s after the end of this one.
        QTRY_COMPARE_WITH_TIMEOUT(m_host->snapshotReads.size(), 1, 2000);
        // An id that is not in the roster has no name to show, so the description is empty and the
        // activity falls back to a general text.
        m_host->snapshotReads.takeLast()(snapshot(QStringLiteral("speaking"), QStringLiteral("nobody"), false));
        QVERIFY(m_screen->activeSpeakerDescription().isEmpty());
        QCOMPARE(m_screen->activityText(), QStringLiteral("Agents speaking"));
        QTRY_COMPARE_WITH_TIMEOUT(m_host->snapshotReads.size(), 1, 2000);
        m_host->snapshotReads.takeLast()(std::nullopt); // no hook: the previous snapshot stays
        QCOMPARE(m_screen->snapshot().activeAgentId, QStringLiteral("nobody"));
        m_screen->stopCall();
        QCOMPARE(m_screen->snapshot(), HuddleSnapshot::empty());
        // Two full intervals pass with no read, which proves that stopCall also ended the
        // repeating reads and did not just clear the snapshot.
        QTest::qWait(HuddleScreenModel::snapshotIntervalMs * 2);
        QVERIFY(m_host->snapshotReads.isEmpty());
    }

    // A minimised or hidden window reads nothing: the read on its way when the window went
    // counts for nothing, none follows, and the first read on return happens at once and
    // resumes the pace. A call the page ended meanwhile is learnt on return.
    void snapshotReadsPauseWhileOffScreen()
    {
        makeLive();
        QCOMPARE(m_host->snapshotReads.size(), 1);
        m_screen->setOnScreen(false);
        // Answers the read that was sent before the window went away. Its speaker must not appear,
        // so the snapshot stays empty.
        m_host->snapshotReads.takeLast()(snapshot(QStringLiteral("speaking"), QStringLiteral("seo"), false));
        QCOMPARE(m_screen->snapshot(), HuddleSnapshot::empty());
        QTest::qWait(HuddleScreenModel::snapshotIntervalMs * 3);
        QVERIFY(m_host->snapshotReads.isEmpty());
        QCOMPARE(m_screen->callState(), HuddleScreenModel::Live);

        m_screen->setOnScreen(true);
        QCOMPARE(m_host->snapshotReads.size(), 1);
        m_host->snapshotReads.takeLast()(snapshot(QStringLiteral("speaking"), QStringLiteral("seo"), false));
        QCOMPARE(m_screen->activeSpeakerDescription(), QStringLiteral("SEO Agent · Shimmer"));
        QTRY_COMPARE_WITH_TIMEOUT(m_host->snapshotReads.size(), 1, 2000);

        m_screen->setOnScreen(false);
        m_host->pageCallLive = false;
        // The page has ended the call, but this answer belongs to a read from before the window
        // was hidden and is dropped, so the screen still says Live.
        m_host->snapshotReads.takeLast()(std::nullopt);
        QCOMPARE(m_screen->callState(), HuddleScreenModel::Live);
        m_screen->setOnScreen(true);
        // Even a read without a snapshot is enough to notice the end once the window is back,
        // since the page no longer confirms the call. The host is not told to stop.
        m_host->snapshotReads.takeLast()(std::nullopt);
        QCOMPARE(m_screen->callState(), HuddleScreenModel::Ready);
        QCOMPARE(m_host->stops, 0);
    }

    // The conversation grows by one row per new turn; a turn whose text or speaker changed is
    // signalled alone, and the roster marks only the agents that start or stop speaking.
    void turnsAndRosterSignalOnlyWhatChanged()
    {
        using Mode = QAbstractItemModelTester::FailureReportingMode;
        // The testers watch from before the call starts and report inconsistent row signals as
        // test failures. The logs below are attached only after makeLive, so they don't record the
        // changes made while starting.
        QAbstractItemModelTester turnsTester(m_screen->turnList(), Mode::QtTest);
        QAbstractItemModelTester rosterTester(m_screen->participantList(), Mode::QtTest);
        makeLive();
        TestSupport::ModelSignalLog turns(m_screen->turnList());
        TestSupport::ModelSignalLog roster(m_screen->participantList());
        // An empty agent id makes a user turn and any other id an agent turn. The arguments must
        // be real strings, because the first character is read.
        const auto turn = [](const char *id, const char *agent, const char *text) {
            HuddleTurn t;
            t.id = QLatin1String(id);
            t.kind = *agent ? QStringLiteral("agent") : QStringLiteral("user");
            t.agentId = QLatin1String(agent);
            t.text = QLatin1String(text);
            return t;
        };
        // Waits until the model has sent its next read, then answers it. The first delivery finds
        // the read left by makeLive; later ones wait out the interval while the event loop runs.
        const auto deliver = [this](const HuddleSnapshot &s) {
            QTRY_COMPARE_WITH_TIMEOUT(m_host->snapshotReads.size(), 1, 2000);
            m_host->snapshotReads.takeLast()(s);
        };
        // Builds the expected log lines for agents whose active flag flips. Rows are sorted
        // because the model reports them from top to bottom whatever order the ids are given in:
        // ids at rows 4 and 2 give "change 2-2 isActive" and then "change 4-4 isActive".
        const auto activeChange = [this](QStringList ids) {
            QList<int> rows;
            for (const QString &id : ids)
                rows.append(m_screen->participantList()->indexOfKey(id));
            std::sort(rows.begin(), rows.end());
            QStringList lines;
            for (int row : rows)
                lines.append(QStringLiteral("change %1-%1 isActive").arg(row));
            return lines;
        };

        // A user turn with no active agent adds one conversation row and must leave the roster
        // silent.
        HuddleSnapshot s = snapshot(QStringLiteral("thinking"), QString(), false);
        s.turns = {turn("u1", "", "Plan the launch")};
        deliver(s);
        QCOMPARE(turns.take(), QStringList{"insert 0-0"});
        QCOMPARE(roster.take(), QStringList());

        s.status = QStringLiteral("speaking");
        s.activeAgentId = QStringLiteral("seo");
        s.turns.append(turn("a1", "seo", "Start with"));
        deliver(s);
        QCOMPARE(turns.take(), QStringList{"insert 1-1"});
        QCOMPARE(roster.take(), activeChange({QStringLiteral("seo")}));
        QVERIFY(m_screen->turnList()->index(1).data(HuddleTurnListModel::IsSpeakingRole).toBool());
        QCOMPARE(
            m_screen->turnList()->index(1).data(HuddleTurnListModel::ParticipantRole).value<HuddleParticipant>().id,
            QStringLiteral("seo"));

        // The id stays a1 and only the text grows, so the row is matched and changed in place. No
        // row is inserted or removed, and the speaking role is not signalled.
        s.turns[1].text = QStringLiteral("Start with the keywords");
        deliver(s);
        QCOMPARE(turns.take(), QStringList{"change 1-1 turn"});

        // The speaker moves from seo to ads. The row of seo loses its speaking mark, while the new
        // turn arrives with its own mark as part of the insertion and needs no separate change. In
        // the roster both agents flip.
        s.activeAgentId = QStringLiteral("ads");
        s.turns.append(turn("a2", "ads", "Budget"));
        deliver(s);
        QCOMPARE(turns.take(), (QStringList{"change 1-1 isSpeaking", "insert 2-2"}));
        QCOMPARE(roster.take(), activeChange({QStringLiteral("seo"), QStringLiteral("ads")}));

        // Leaving empties the conversation in one removal.
        m_screen->stopCall();
        QCOMPARE(turns.take(), QStringList{"remove 0-2"});
        // The empty snapshot has no active agent, so ads, the last speaker, loses its mark too.
        QCOMPARE(roster.take(), activeChange({QStringLiteral("ads")}));
    }

    // The header shows the first five included agents: leaving one out moves the sixth in.
    void rosterChangesReachOnlyTheirRows()
    {
        using Mode = QAbstractItemModelTester::FailureReportingMode;
        QAbstractItemModelTester rosterTester(m_screen->participantList(), Mode::QtTest);
        QAbstractItemModelTester headerTester(m_screen->headerParticipantList(), Mode::QtTest);
        QCOMPARE(m_screen->participantList()->rowCount(), 7);
        QCOMPARE(m_screen->headerParticipantList()->rowCount(), 5);
        TestSupport::ModelSignalLog roster(m_screen->participantList());
        TestSupport::ModelSignalLog header(m_screen->headerParticipantList());
        const QString first = m_screen->participantList()->keyAt(0);
        // Read before the toggle, since it names the agent that must move into the header's last
        // place afterwards.
        const QString sixth = m_screen->participantList()->keyAt(5);
        m_screen->toggleParticipant(first);
        QCOMPARE(roster.take(), QStringList{"change 0-0 participant"});
        // The header drops from five rows to four when the first agent leaves, and the sixth agent
        // is then added at row 4. The roster itself keeps all its rows and only updates the one
        // that was toggled.
        QCOMPARE(header.take(), (QStringList{"remove 0-0", "insert 4-4"}));
        QCOMPARE(m_screen->headerParticipantList()->keyAt(4), sixth);
        // Changing a provider touches one agent's data, so the roster may signal that row alone.
        m_screen->setProvider(QStringLiteral("ads"), TorvaneModelProvider::Cursor);
        const int ads = m_screen->participantList()->indexOfKey(QStringLiteral("ads"));
        QCOMPARE(roster.take(), QStringList{QStringLiteral("change %1-%1 participant").arg(ads)});
    }

    // What the call bar and the roster allow in each state of the screen.
    void enablement_data()
    {
        QTest::addColumn<int>("stage");
        QTest::addColumn<bool>("canStart");
        QTest::addColumn<bool>("showsLeave");
        QTest::addColumn<bool>("canEditRoster");
        QTest::addColumn<bool>("canMute");
        QTest::addColumn<bool>("canInterrupt");
        QTest::newRow("checking") << int(checking) << false << false << true << false << false;
        QTest::newRow("ready") << int(ready) << true << false << true << false << false;
        QTest::newRow("ready, nobody included") << int(readyWithNobody) << false << false << true << false << false;
        QTest::newRow("connecting: Leave can be pressed")
            << int(connecting) << false << true << false << false << false;
        QTest::newRow("live, thinking") << int(liveThinking) << false << true << false << true << false;
        QTest::newRow("live, speaking") << int(liveSpeaking) << false << true << false << true << true;
        QTest::newRow("unavailable") << int(unavailable) << false << false << true << false << false;
    }

    void enablement()
    {
        QFETCH(int, stage);
        // Starts from appear() and not from makeReady, because the checking stage needs the access
        // reply to stay open.
        m_screen->appear();
        switch (stage) {
        case checking:
            break;
        case ready:
            m_host->answerAccess(200, readyBody);
            break;
        case readyWithNobody:
            m_host->answerAccess(200, readyBody);
            m_screen->includeAllOrClear();
            break;
        case connecting:
            m_host->answerAccess(200, readyBody);
            m_screen->startCall();
            QCOMPARE(m_screen->callState(), HuddleScreenModel::Connecting);
            break;
        case liveThinking:
        case liveSpeaking:
            m_host->answerAccess(200, readyBody);
            m_screen->startCall();
            m_host->starts.takeLast()(VoiceRules::StartOutcome::success());
            // Both live stages name the same active agent and differ only in status, so the status
            // is what decides whether interrupting is possible.
            m_host->snapshotReads.takeLast()(
                snapshot(stage == liveSpeaking ? QStringLiteral("speaking") : QStringLiteral("thinking"),
                         QStringLiteral("main"), false));
            break;
        case unavailable:
            m_host->answerAccess(503, "{}");
            break;
        }
        // QTEST compares the value with the column of the given name in the current data row, so
        // these names must match those in enablement_data.
        QTEST(m_screen->canStart(), "canStart");
        QTEST(m_screen->showsLeave(), "showsLeave");
        QTEST(m_screen->canEditRoster(), "canEditRoster");
        QTEST(m_screen->canMute(), "canMute");
        QTEST(m_screen->canInterrupt(), "canInterrupt");
    }

    // The toggle is refused by the model itself, not just by a disabled control: all 7 agents
    // remain included. Muting stays possible during the call.
    void rosterIsLockedDuringACall()
    {
        makeLive();
        QVERIFY(!m_screen->canEditRoster());
        m_screen->toggleParticipant(QStringLiteral("main"));
        QCOMPARE(m_screen->activeCount(), 7);
        QVERIFY(m_screen->canMute());
    }

    void providerPicker()
    {
        QCOMPARE(m_screen->providerFor(QStringLiteral("ads")), int(TorvaneModelProvider::Anthropic));
        m_screen->setProvider(QStringLiteral("ads"), TorvaneModelProvider::Cursor);
        // Choosing Cursor is stored as the openai mode. The row is read by position, so this check
        // depends on the roster's order.
        QCOMPARE(m_screen->participants().at(2).modelMode, QStringLiteral("openai"));
        // An unknown agent id is answered with a default provider and not with an error value.
        QCOMPARE(m_screen->providerFor(QStringLiteral("nobody")), int(TorvaneModelProvider::OpenAI));
    }

    // Index 0 at phase 1 is 21 high while animated and 18 at rest, so those two rows tell the
    // moving shape from the still one. Index 3 at phase 4 is 48 either way, and index 6 at phase 0
    // works out to 16 + 3 * 2 = 22.
    void signalHeights_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("phase");
        QTest::addColumn<bool>("animated");
        QTest::addColumn<int>("height");
        QTest::newRow("index 3 phase 4") << 3 << 4 << true << 48;
        QTest::newRow("index 0 phase 1") << 0 << 1 << true << 21;
        QTest::newRow("index 6 phase 0") << 6 << 0 << true << 16 + 3 * 2;
        QTest::newRow("still shape") << 3 << 4 << false << 48;
        QTest::newRow("still shape edge") << 0 << 1 << false << 18;
    }

    void signalHeights()
    {
        QFETCH(int, index);
        QFETCH(int, phase);
        QFETCH(bool, animated);
        QFETCH(int, height);
        QCOMPARE(HuddleScreenModel::signalHeight(index, phase, animated), height);
    }

    // The bars' clock runs only while they move: standing bars would wake the window every
    // second for nothing.
    void signalClockRunsOnlyWhileTheBarsMove()
    {
        // Declared before the bars so that it is destroyed after them, as QML objects need their
        // engine while they live.
        QQmlEngine engine;
        QQmlComponent component(&engine,
                                QUrl(QStringLiteral("qrc:/qt-project.org/imports/Kov/Voice/HuddleSignal.qml")));
        // The screen is handed over as an initial property, so it is set before the component's
        // bindings are first evaluated. The created object has no parent, and the unique_ptr owns
        // it.
        std::unique_ptr<QObject> bars(
            component.createWithInitialProperties({{QStringLiteral("screen"), QVariant::fromValue(m_screen.get())}}));
        QVERIFY2(bars, qPrintable(component.errorString()));
        // Found by object name, so renaming the timer in the QML file makes this lookup return
        // null and the test fail at the next line.
        auto *clock = bars->findChild<QObject *>(QStringLiteral("huddle.signalTimer"));
        QVERIFY(clock);
        // Checking alone must not start the clock. makeLive calls appear() again and answers the
        // newest access request, which works with this earlier visit still unanswered.
        m_screen->appear();
        QCOMPARE(clock->property("running").toBool(), false);
        makeLive();
        QCOMPARE(clock->property("running").toBool(), true);
        // Nobody sees bars in a minimised window.
        m_screen->setOnScreen(false);
        QCOMPARE(clock->property("running").toBool(), false);
        m_screen->setOnScreen(true);
        QCOMPARE(clock->property("running").toBool(), true);
        m_screen->stopCall();
        QCOMPARE(clock->property("running").toBool(), false);
    }

    // The two-word name shows that the second word is capitalised as well, with the word voice
    // added in lower case at the end.
    void voiceBadgeCapitalisesEachWord()
    {
        QCOMPARE(HuddleScreenModel::voiceBadge(QStringLiteral("marin")), QStringLiteral("Marin voice"));
        QCOMPARE(HuddleScreenModel::voiceBadge(QStringLiteral("deep cedar")), QStringLiteral("Deep Cedar voice"));
    }
};

// The test class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included
// after it, in the line below; without that the meta-object would be missing at link time.
KOV_TEST_MAIN(TestHuddleScreen)
#include "tst_huddlescreen.moc"
