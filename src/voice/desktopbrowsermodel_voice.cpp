// Realtime voice on the model: the voice page in the main web view, starting and stopping
// calls and huddles there, the huddle microphone and snapshot.
#include "host/desktopbrowsermodel.h"

#include "voice/dictationsession.h"
#include "voice/voicehooks.h"
#include "voice/voicerules.h"
#include "voice/voicesession.h"

#include "foundation/torvanelog.h"
#include "foundation/torvaneruntime.h"
#include "platform/desktoplauncher.h"

#include <QPointer>
#include <QTimer>

QUrl DesktopBrowserModel::realtimeAgentURL(const std::optional<QString> &configuredValue, const QUrl &base)
{
    return VoiceRules::realtimeAgentURL(configuredValue, base);
}

QUrl DesktopBrowserModel::currentRealtimeVoiceURL() const
{
    // An unset variable becomes nullopt, while one that is set but empty remains a value, so the
    // two cases reach the rules as different inputs.
    const std::optional<QString> configured = qEnvironmentVariableIsSet("TORVANE_REALTIME_AGENT_URL")
        ? std::optional<QString>(qEnvironmentVariable("TORVANE_REALTIME_AGENT_URL"))
        : std::nullopt;
    const QUrl current = m_webView ? m_webView->url() : QUrl();
    // A view that is missing or has no page yet gives nullopt, so an empty address is not offered
    // as the current page.
    const QUrl base = workspaceAPIBaseURL(TorvaneRuntime::apiBaseOverride(),
                                          current.isEmpty() ? std::nullopt : std::optional<QUrl>(current));
    return realtimeAgentURL(configured, base);
}

bool DesktopBrowserModel::isRealtimeVoiceCallLive() const
{
    if (!m_voiceSession)
        return false;
    const QUrl page = m_voiceSession->livePageURL();
    // Remembering a call is not enough: the main view must still be on exactly that address. QUrl
    // compares the whole address, so a different query or fragment already counts as another page.
    return !page.isEmpty() && m_webView && m_webView->url() == page;
}

void DesktopBrowserModel::confirmRealtimeVoiceCall(std::function<void(bool live)> completion)
{
    // With no live call the completion runs before this method returns; otherwise it runs later,
    // when the page has answered. Callers have to cope with both.
    if (!isRealtimeVoiceCallLive()) {
        forgetRealtimeVoiceCall();
        if (completion)
            completion(false);
        return;
    }
    // The page may have ended its own call (its button, a dropped connection): only the page
    // can say. A page that cannot tell keeps the call we remember.
    const QUrl page = m_voiceSession->livePageURL();
    QPointer<DesktopBrowserModel> self(this);
    m_webView->runJavaScript(VoiceRules::callStateScript(), [self, page, completion](const QVariant &answer) {
        if (!self)
            return;
        // The view or the remembered call may have changed while the script ran. If page A was
        // asked and B is the live page by the time A answers "ended", the comparison fails and B
        // is kept.
        const bool stillOurs = self->isRealtimeVoiceCallLive() && self->m_voiceSession->livePageURL() == page;
        if (stillOurs && VoiceRules::readCallState(answer) == VoiceRules::PageCallState::ended) {
            qCInfo(TorvaneLog::voice()).noquote() << QStringLiteral("Realtime voice call ended by the page");
            self->forgetRealtimeVoiceCall();
        }
        // Read afresh and not taken from the answer, so the caller learns the state after any
        // forgetting above or navigation in between.
        if (completion)
            completion(self->isRealtimeVoiceCallLive());
    });
}

void DesktopBrowserModel::forgetRealtimeVoiceCall()
{
    if (m_voiceSession && m_voiceSession->forgetLivePage())
        Q_EMIT realtimeVoiceCallEnded();
}

void DesktopBrowserModel::endRealtimeVoiceForAccountChange()
{
    // Looks at the remembered page and not at isRealtimeVoiceCallLive, so a call counts even when
    // the main view has moved elsewhere. An idle session leaves here, without the log line or the
    // ended signal.
    if (!m_voiceSession || (!m_voiceSession->isStarting() && m_voiceSession->livePageURL().isEmpty()))
        return;
    qCInfo(TorvaneLog::voice()).noquote() << QStringLiteral("Realtime voice stopped for a change of account");
    // A start still running completes as cancelled, and a page that connects anyway is
    // stopped at once (the start's own rule for a stopped ticket).
    m_voiceSession->stop();
    if (m_webView)
        m_webView->runJavaScript(VoiceRules::stopScript());
    Q_EMIT realtimeVoiceCallEnded();
}

void DesktopBrowserModel::loadRealtimeVoiceAgent()
{
    // Coming back to a call that goes on: reloading the page would cut it off. The page is
    // asked whether its call still runs; one that ended its call is loaded afresh.
    if (isRealtimeVoiceCallLive()) {
        // The route and address are set by hand because no load takes place on this path.
        setVoiceLoadError(std::nullopt);
        setActiveRoute(TorvaneRoute::voice());
        m_isShowingDesktopChat = false;
        setCurrentURLString(m_voiceSession->livePageURL().toString(QUrl::FullyEncoded));
        QPointer<DesktopBrowserModel> self(this);
        confirmRealtimeVoiceCall([self](bool live) {
            // The route check keeps a late answer from pulling back a user who has left voice
            // meanwhile. The repeated call cannot circle: live was false, so it skips this branch
            // and loads the page.
            if (self && !live && self->m_activeRoute.kind() == TorvaneRoute::Voice)
                self->loadRealtimeVoiceAgent();
        });
        return;
    }
    if (m_voiceSession)
        m_voiceSession->forgetLivePage();
    setVoiceLoadError(std::nullopt);
    setVoiceSignal(DesktopSurfaceSignal::Connecting);
    // The route is set before the load because VoicePageWatch ignores failures unless voice is the
    // active route.
    setActiveRoute(TorvaneRoute::voice());
    m_isShowingDesktopChat = false;
    const QUrl page = currentRealtimeVoiceURL();
    setCurrentURLString(page.toString(QUrl::FullyEncoded));
    WebLoadOptions options;
    options.timeout = std::chrono::milliseconds(browserPageTimeoutMs);
    options.bypassCache = true;
    m_webView->load(page, options);
}

void DesktopBrowserModel::startRealtimeVoiceSession(const std::optional<HuddleConfiguration> &huddle,
                                                    RealtimeVoiceStartCompletion completion)
{
    qCInfo(TorvaneLog::voice()).noquote() << QStringLiteral("Realtime voice start requested");
    // Checked before anything is loaded, so a signed-out user's current page stays as it is. Each
    // way out of this method either calls the completion or hands it to the session.
    if (!m_workspaceSessionState.isAuthenticated()) {
        completion(VoiceRules::StartOutcome::failure(VoiceRules::StartOutcome::signInRequired,
                                                     VoiceRules::signInRequiredText()));
        return;
    }
    const std::optional<QByteArray> huddleJSON = huddle ? std::optional<QByteArray>(huddle->toJson()) : std::nullopt;

    // Has to be worked out before loadRealtimeVoiceAgent, which makes voice the active route and
    // would turn the first half of the test true.
    const bool pagePresent = m_activeRoute.kind() == TorvaneRoute::Voice && !m_webView->url().isEmpty();
    if (!pagePresent)
        loadRealtimeVoiceAgent();
    // The condition covers both halves of the "or". A page that was present and has finished
    // loading starts with 0 ms; one just requested or still loading gets startDelayMs.
    const int delayMs = !pagePresent || m_webView->isLoading() ? VoiceRules::startDelayMs : 0;

    if (!m_voiceSession) {
        completion(RealtimeVoiceStartOutcome::failure(RealtimeVoiceStartOutcome::evaluationFailed,
                                                      VoiceRules::noLiveConnectionText()));
        return;
    }
    m_voiceSession->start(huddleJSON, delayMs, std::move(completion));
}

void DesktopBrowserModel::stopRealtimeVoiceSession()
{
    qCInfo(TorvaneLog::voice()).noquote() << QStringLiteral("Realtime voice stop requested");
    if (m_voiceSession)
        m_voiceSession->stop();
    // Sent even when there is no voice session, since the page may hold a call of its own.
    m_webView->runJavaScript(VoiceRules::stopScript());
}

void DesktopBrowserModel::setHuddleMicrophoneMuted(bool muted)
{
    m_webView->runJavaScript(VoiceRules::muteScript(muted));
}

void DesktopBrowserModel::refreshHuddleSnapshot(std::function<void(const std::optional<HuddleSnapshot> &)> completion)
{
    QPointer<DesktopBrowserModel> self(this);
    m_webView->runJavaScript(VoiceRules::snapshotScript(), [self, completion](const QVariant &result) {
        // The answer comes later, and the completion is dropped if the model has been destroyed by
        // then.
        if (self)
            completion(VoiceRules::readSnapshot(result));
    });
}

void DesktopBrowserModel::interruptHuddleResponse()
{
    m_webView->runJavaScript(VoiceRules::interruptScript());
}

void DesktopBrowserModel::openRealtimeVoiceExternal()
{
    if (m_launcher)
        m_launcher->openUrl(currentRealtimeVoiceURL());
}

QObject *DesktopBrowserModel::openCompanionWebView()
{
    // No companion is opened while the main view holds a live call; callers have to expect null.
    if (isRealtimeVoiceCallLive())
        return nullptr;
    // The companion's views belong to the voice session, with the call state they stand beside.
    WebViewHandle *view
        = m_webViews->makeCompanionWebView(m_voiceSession ? static_cast<QObject *>(m_voiceSession) : this);
    // The model answers its microphone requests; its navigation rules are the tabs' rules.
    view->setDelegate(this);
    // Scripts and delegate are in place before the load below, so they already apply to the first
    // page.
    view->addUserScript(handOffClickRecorder());
    view->addUserScript(WebUserScript{QStringLiteral("kov-companion-style"), VoiceRules::companionStyleScript(),
                                      WebUserScript::InjectionPoint::documentReady, true, 0});
    WebLoadOptions options;
    options.timeout = std::chrono::milliseconds(companionPageTimeoutMs);
    view->load(companionVoiceURL(), options);
    return view;
}

QQuickItem *DesktopBrowserModel::companionWebViewItem(QObject *handle, QQuickItem *context)
{
    // The handle arrives as a plain QObject, and the cast turns null or an object of another type
    // into null.
    auto *view = qobject_cast<WebViewHandle *>(handle);
    if (!view)
        return nullptr;
    if (context)
        m_webViews->setQmlEngine(qmlEngine(context));
    return m_webViews->itemFor(view);
}

void DesktopBrowserModel::closeCompanionWebView(QObject *handle)
{
    QPointer<WebViewHandle> view = qobject_cast<WebViewHandle *>(handle);
    if (!view)
        return;
    // Two triggers share this flag: the stop script's answer and the timer at the end. Whichever
    // comes first does the work, and the other finds the flag set and returns.
    auto done = std::make_shared<bool>(false);
    const auto blank = [view, done] {
        if (*done || !view)
            return;
        *done = true;
        view->loadHtml(QString(), QUrl());
        view->setDelegate(nullptr);
        // The empty page replaces the voice page first; then the view may go.
        QTimer::singleShot(500, view.data(), [view] {
            if (view)
                view->deleteLater();
        });
    };
    view->runJavaScript(VoiceRules::companionStopScript(), [blank](const QVariant &) { blank(); });
    // Covers a page that never answers, which would otherwise keep its view open. With the view as
    // context, the timer is dropped if the view is destroyed first.
    QTimer::singleShot(companionStopWaitMs, view.data(), blank);
}

namespace {

// Registered for the voice route alone, so the route passed in adds nothing and is ignored. The
// model is held by reference and has to outlive this object.
class VoiceRouteOpener final : public RouteOpener
{
public:
    explicit VoiceRouteOpener(DesktopBrowserModel &model)
        : m_model(model)
    { }
    void openRoute(const TorvaneRoute &) override { m_model.loadRealtimeVoiceAgent(); }

private:
    DesktopBrowserModel &m_model;
};

// Turns a failed page load into the voice error text and the offline signal. Failures on other
// routes are left alone, as are cancelled loads, such as one replaced by a newer navigation.
class VoicePageWatch final : public NavigationHook
{
public:
    explicit VoicePageWatch(DesktopBrowserModel &model)
        : m_model(model)
    { }
    void mainViewDidFail(const WebLoadError &error) override
    {
        if (m_model.activeRoute().kind() != TorvaneRoute::Voice || error.cancelled)
            return;
        m_model.setVoiceLoadError(QStringLiteral("Voice could not load. Check your connection and try again."));
        m_model.setVoiceSignal(DesktopSurfaceSignal::Offline);
    }

private:
    DesktopBrowserModel &m_model;
};

// A call, a microphone or a start in flight belongs to the account that started it.
class VoiceAccountWatch final : public SessionListener
{
public:
    explicit VoiceAccountWatch(DesktopBrowserModel &model)
        : m_model(model)
    { }
    void sessionDidChange(const SessionChange &change) override
    {
        if (!change.changesAccount)
            return;
        m_model.endRealtimeVoiceForAccountChange();
        // Cancelling, and not merely stopping, gives up the utterance, so words spoken under one
        // account do not reach the draft of the next. The page is told that dictation stopped.
        m_model.stopSpeechRecognition(true, true);
    }

private:
    DesktopBrowserModel &m_model;
};

} // namespace

void installVoiceRoomHooks(DesktopBrowserModel &model)
{
    // The sessions go in before the hooks, whose callbacks reach them through the model. Until
    // this one is set, a request to dictate is answered with "recognizer unavailable".
    model.setDictationSession(new DictationSession(&model, model.speechRecognizer(), &model));
    model.setVoiceSession(new VoiceSession(&model, &model));
    model.roomHooks().addRouteOpener(TorvaneRoute::Voice, std::make_unique<VoiceRouteOpener>(model));
    model.roomHooks().addNavigationHook(std::make_unique<VoicePageWatch>(model));
    model.roomHooks().addSessionListener(std::make_unique<VoiceAccountWatch>(model));
}
