#pragma once

#include "foundation/authmodels.h"
#include "foundation/desktopactionresult.h"
#include "foundation/huddlemodels.h"
#include "foundation/modelprovider.h"
#include "foundation/sessionmodels.h"
#include "host/apiresponse.h"
#include "host/browsertab.h"
#include "host/handoffprompt.h"
#include "host/hostplaceholders.h"
#include "host/pagebridge.h"
#include "host/phonerules.h"
#include "host/roomhooks.h"
#include "host/torvaneroute.h"
#include "host/webviewhandle.h"
#include "host/workspaceorigin.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QUuid>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

class ApplicationLauncher;
class Clipboard;
class DesktopLauncher;
class FileChooser;
class LocalOpenAIService; // chat room
class OpenAIKeySource; // chat room
namespace OpenAIRules {
struct Turn;
}
class MicrophoneAuthorization;
class QQuickItem;
class QWebEngineCookieStore;
class SecureRandomSource;
class AuthenticatedRequestLayer;
class SessionCookieMirror;
class SpeechRecognizer;
class TorvaneSettings;
class TorvaneTheme;
class PackWorkspaceDriver; // packs room
class ChatPageHooks; // chat room
class DictationSession; // voice room
class VoiceSession; // voice room

// The one central model of the client: the surface the window shows, the main web view and
// the in-app tabs, the navigation policy of every web view, and the state of each feature.
// Every screen receives it. Feature rooms define their operations in their own files
// (desktopbrowsermodel_<feature>.cpp); this header declares them all.
class DesktopBrowserModel : public QObject, public WebViewDelegate, public BridgeHandler
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application owns the one DesktopBrowserModel.")

    // Agent packs
    Q_PROPERTY(QList<AgentUseCasePack> agentPackCatalog READ agentPackCatalog WRITE setAgentPackCatalog NOTIFY
                   agentPackCatalogChanged)
    Q_PROPERTY(QString agentPackCatalogVersion READ agentPackCatalogVersion WRITE setAgentPackCatalogVersion NOTIFY
                   agentPackCatalogVersionChanged)
    Q_PROPERTY(QString agentPackCatalogError READ agentPackCatalogErrorText NOTIFY agentPackCatalogErrorChanged)
    Q_PROPERTY(QString selectedPackWorkflowID READ selectedPackWorkflowIDText NOTIFY selectedPackWorkflowIDChanged)
    // Surface and navigation state
    Q_PROPERTY(TorvaneRoute activeRoute READ activeRoute NOTIFY activeRouteChanged)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY canGoBackChanged)
    Q_PROPERTY(bool canGoForward READ canGoForward NOTIFY canGoForwardChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QString currentURLString READ currentURLString NOTIFY currentURLStringChanged)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    // In-app tabs
    Q_PROPERTY(QList<BrowserTabSnapshot> browserTabs READ browserTabs NOTIFY browserTabsChanged)
    Q_PROPERTY(QUuid selectedBrowserTabID READ selectedBrowserTabIDValue NOTIFY selectedBrowserTabIDChanged)
    Q_PROPERTY(QString requestedMonitoredWorkflowID READ requestedMonitoredWorkflowIDText NOTIFY
                   requestedMonitoredWorkflowIDChanged)
    Q_PROPERTY(QString selectedPackHelperID READ selectedPackHelperIDText NOTIFY selectedPackHelperIDChanged)
    // Account
    Q_PROPERTY(
        WorkspaceSessionState workspaceSessionState READ workspaceSessionState NOTIFY workspaceSessionStateChanged)
    Q_PROPERTY(DesktopAccountPreferences desktopPreferences READ desktopPreferences NOTIFY desktopPreferencesChanged)
    Q_PROPERTY(QList<AgentInstructionProfile> agentInstructionProfiles READ agentInstructionProfiles NOTIFY
                   agentInstructionProfilesChanged)
    // Agent phone
    Q_PROPERTY(AgentPhoneState agentPhoneState READ agentPhoneState NOTIFY agentPhoneStateChanged)
    Q_PROPERTY(bool isAgentPhoneActionInFlight READ isAgentPhoneActionInFlight NOTIFY isAgentPhoneActionInFlightChanged)
    Q_PROPERTY(QString agentPhoneError READ agentPhoneError NOTIFY agentPhoneErrorChanged)
    // Conversation history
    Q_PROPERTY(ConversationHistoryStatus conversationHistoryStatus READ conversationHistoryStatus NOTIFY
                   conversationHistoryStatusChanged)
    Q_PROPERTY(DesktopConversationHistory nativeHistory READ nativeHistory NOTIFY nativeHistoryChanged)
    // Sign-in and account actions
    Q_PROPERTY(bool isAccountActionInFlight READ isAccountActionInFlight NOTIFY isAccountActionInFlightChanged)
    Q_PROPERTY(
        QString accountActionError READ accountActionError WRITE setAccountActionError NOTIFY accountActionErrorChanged)
    Q_PROPERTY(bool isAuthenticationPresented READ isAuthenticationPresented WRITE setAuthenticationPresented NOTIFY
                   isAuthenticationPresentedChanged)
    Q_PROPERTY(DesktopAuthIntent authenticationIntent READ authenticationIntent WRITE setAuthenticationIntent NOTIFY
                   authenticationIntentChanged)
    Q_PROPERTY(DesktopAuthProviders authProviders READ authProviders NOTIFY authProvidersChanged)
    Q_PROPERTY(bool isAuthenticationActionInFlight READ isAuthenticationActionInFlight NOTIFY
                   isAuthenticationActionInFlightChanged)
    Q_PROPERTY(QString authenticationError READ authenticationError WRITE setAuthenticationError NOTIFY
                   authenticationErrorChanged)
    Q_PROPERTY(QString authenticationNotice READ authenticationNotice WRITE setAuthenticationNotice NOTIFY
                   authenticationNoticeChanged)
    // Surface signals
    Q_PROPERTY(DesktopSurfaceSignal::Value messagingSignal READ messagingSignal WRITE setMessagingSignal NOTIFY
                   messagingSignalChanged)
    Q_PROPERTY(DesktopSurfaceSignal::Value voiceSignal READ voiceSignal WRITE setVoiceSignal NOTIFY voiceSignalChanged)
    Q_PROPERTY(QString voiceLoadError READ voiceLoadErrorText NOTIFY voiceLoadErrorChanged)
    Q_PROPERTY(QUuid settingsRequestID READ settingsRequestID NOTIFY settingsRequestIDChanged)
    Q_PROPERTY(
        TorvaneModelProvider selectedModelProvider READ selectedModelProvider NOTIFY selectedModelProviderChanged)
    Q_PROPERTY(HandOffPrompt *handOffPrompt READ handOffPrompt CONSTANT)

public:
    // What the model works with; tests pass doubles. None is owned by the model.
    struct Collaborators
    {
        TorvaneSettings *settings = nullptr;
        WebViewFactory *webViews = nullptr;
        DesktopLauncher *launcher = nullptr;
        MicrophoneAuthorization *microphone = nullptr;
        SpeechRecognizer *speechRecognizer = nullptr; // none: dictation is unavailable
        // Browsing: installed applications and the file dialogs; the system's when null.
        ApplicationLauncher *applications = nullptr;
        FileChooser *files = nullptr;
        // The desktop's clipboard; the system's when null.
        Clipboard *clipboard = nullptr;
    };

    // What the composition root built the collaborators from and hands to the model to keep:
    // released when the model ends, after its web views and its dictation have stopped.
    class Resources
    {
    public:
        virtual ~Resources() = default;
    };

    explicit DesktopBrowserModel(const Collaborators &collaborators, QObject *parent = nullptr);
    ~DesktopBrowserModel() override;

    void keepResources(std::unique_ptr<Resources> resources) { m_resources = std::move(resources); }

    // ---- Room hooks ----------------------------------------------------------------------
    // What the rooms above the host registered: their route openers, session listeners and
    // the addresses they claim. The host's own code reaches the rooms only through these.
    RoomHooks &roomHooks() { return m_roomHooks; }
    // Registers the rooms' hooks on every model as its initialiser ends; the composition root
    // sets it once per process (tests install the same one).
    using RoomHookInstaller = void (*)(DesktopBrowserModel &model);
    static void setRoomHookInstaller(RoomHookInstaller installer);

    // ---- Surface: routes and pages -------------------------------------------------------
    void load(const TorvaneRoute &route);
    void load(const QUrl &url);
    Q_INVOKABLE void loadRoute(TorvaneRoute::Kind kind, const QString &packID = {});
    Q_INVOKABLE void loadURL(const QUrl &url) { load(url); }
    Q_INVOKABLE void loadDesktopChat();
    Q_INVOKABLE void startNewChat();
    Q_INVOKABLE void goBack();
    Q_INVOKABLE void goForward();
    Q_INVOKABLE void reload();
    Q_INVOKABLE void openExternal();
    // Schedules the refresh of the navigation state (always on a later turn of the loop).
    void updateState(WebViewHandle *webView = nullptr);
    // The chat page says its hooks are installed: requests kept for it are delivered now.
    void pageReportedReady();
    // Page hooks kept for the chat page are dropped when the surface leaves it.
    void dropPendingPageHooks();
    // The chat room's page state, which the chat operations forward to; the composition root
    // gives every model one (none: page hooks and the direct OpenAI path do nothing).
    void setChatPageHooks(ChatPageHooks *hooks) { m_chatPage = hooks; }
    ChatPageHooks *chatPageHooks() const { return m_chatPage; }

    static QUrl hostedWorkspaceURL(const QUrl &url, const QUrl &base);
    static QString displayTitle(const QUrl &url);
    static std::optional<TorvaneRoute> routeFor(const QUrl &url);

    // ---- Web views -----------------------------------------------------------------------
    WebViewHandle *webView() const { return m_webView; }
    const std::vector<std::unique_ptr<BrowserTabSession>> &browserTabSessions() const { return m_browserTabSessions; }
    // A new web view for an in-app tab, with the model as its delegate.
    WebViewHandle *makeBrowserWebView();
    // Deletes the engine's items of every web view; called before their QML engine goes.
    void releaseWebViews();
    // The QML engine the window will be built with, known before the window is: a page the
    // main view is asked to load starts at once, while the session check still runs.
    void prepareWebViews(QQmlEngine *engine);
    // The launch has settled (the first screen stands and is painted), or the person acted on
    // that screen before (a click on the menu bar): a launch that the session check answered
    // signed in now loads the account's chat page behind the screen. Nothing before: the first
    // painted screen is not the page's to slow.
    void launchDidSettle();
    // The engine's items, for the view wrappers (built with the wrapper's QML engine).
    Q_INVOKABLE QQuickItem *mainWebViewItem(QQuickItem *context);
    Q_INVOKABLE QQuickItem *selectedBrowserWebViewItem(QQuickItem *context);
    // Where the main view and the voice companion's avatar are in the window (an empty
    // rectangle: not shown). The chat page keeps its composer clear of the avatar.
    Q_INVOKABLE void setMainViewSceneRect(const QRectF &rect);
    Q_INVOKABLE void setCompanionFootprint(const QRectF &rect);
    // The settings overlay covers the whole window, the main view included (the shell says so).
    void setMainViewCovered(bool covered) { m_mainViewCovered = covered; }
    // What the request layer reads: the shared cookie store and the main view's address.
    QWebEngineCookieStore *cookieStore() const;
    QUrl mainWebViewURL() const override;

    // ---- Trust and navigation policy -----------------------------------------------------
    bool decidePolicyForNavigationAction(WebViewHandle *webView, const WebNavigationAction &action) override;
    void createWebViewWith(WebViewHandle *webView, const WebNewWindowAction &action) override;
    void didStartProvisionalNavigation(WebViewHandle *webView) override;
    void didCommitNavigation(WebViewHandle *webView) override;
    void didFinishNavigation(WebViewHandle *webView) override;
    void didFailNavigation(WebViewHandle *webView, const WebLoadError &error, bool provisional) override;
    void requestMediaCapturePermission(WebViewHandle *webView, const QUrl &securityOrigin, WebMediaCaptureType type,
                                       std::function<void(bool grant)> decisionHandler) override;
    static bool isTrustedMediaCaptureOrigin(const QUrl &securityOrigin);
    // The only form in which a mail or phone address reaches the desktop: "mailto:" with its
    // addresses and the to, cc, bcc, subject and body fields; "tel:" with the number alone.
    static std::optional<QUrl> externalHandOffURL(const QUrl &url);
    // Hands a mail or phone address to the desktop in that reduced form; false when refused.
    bool openExternally(const QUrl &url);
    // A site in a tab hands a mail or phone address over only when a click in the tab's main
    // frame started the navigation, one at a time, and only once the person confirms it here.
    HandOffPrompt *handOffPrompt() const { return m_handOffPrompt; }
    // Records, out of the page's reach, the person's last click in a tab's main frame.
    static WebUserScript handOffClickRecorder();
    // The script world of that record.
    static constexpr int handOffClickWorld = 3;

    // ---- Request layer (the request room) ------------------------------------------------
    void performAuthenticatedAPIRequest(const QString &path, const QString &method,
                                        const std::optional<QByteArray> &body, const DesktopAPIHeaders &headers,
                                        DesktopAPICompletion completion);
    static QUrl workspaceAPIBaseURL(const std::optional<QString> &environmentValue,
                                    const std::optional<QUrl> &currentWebURL);

    // ---- Workspace session (the account room) --------------------------------------------
    Q_INVOKABLE void refreshWorkspaceSession();
    void invalidatePendingSessionRequests();
    QUuid sessionGeneration() const { return m_sessionGeneration; }
    void setSessionGeneration(const QUuid &generation) { m_sessionGeneration = generation; }
    bool isWorkspaceSessionRefreshInFlight() const { return m_isWorkspaceSessionRefreshInFlight; }
    bool didMigrateLegacySessionCookie() const { return m_didMigrateLegacySessionCookie; }
    // The cookies the legacy session copy reads and writes (not owned); none: nothing to copy.
    void setSessionCookieMirror(SessionCookieMirror *mirror);
    SessionCookieMirror *sessionCookieMirror() const;
    // Applies account preferences: publishes them, stores them, themes the page (preferences room).
    void applyDesktopPreferences(const DesktopAccountPreferences &preferences);
    // The longest wait for the cookie store during the one-time legacy session copy.
    static constexpr int legacySessionCookieCopyTimeLimitMs = 3000;

    // ---- Preferences and theme (the account room) ----------------------------------------
    void applyDesktopThemeToWebView(const TorvaneTheme &theme);
    void publishModelProviderSelection();

    // Account: sign-in, sign-out, preferences
    // A Google sign-in is waiting for its callback from the browser.
    Q_PROPERTY(bool isGoogleSignInPending READ isGoogleSignInPending NOTIFY isGoogleSignInPendingChanged)
    // Opens the sign-in form for the intent, on a fresh session check.
    void presentAuthentication(DesktopAuthIntent intent);
    // Switches the open form between signing in and creating an account; a change clears
    // the form's error and notice.
    void changeAuthenticationIntent(DesktopAuthIntent intent);
    // The four texts exactly as typed; checked, then sent to the service.
    void submitPasswordAuthentication(DesktopAuthIntent intent, const QString &name, const QString &email,
                                      const QString &password, const QString &passwordConfirmation);
    // Opens the service's Google sign-in in the user's browser; the browser comes back with
    // a callback URL through handleAuthCallbackURL().
    void continueWithGoogle(DesktopAuthIntent intent);
    // Gives up the Google sign-in that waits for the browser, as when the user cancels there.
    Q_INVOKABLE void cancelGoogleSignIn();
    bool isGoogleSignInPending() const { return m_googleSignInAttempt.has_value(); }
    // A URL handed to the client (by the browser through a later launch). Only a callback of
    // the waiting Google sign-in, once and for the same account epoch, is acted on.
    void handleAuthCallbackURL(const QUrl &url);
    // Ends the session on the service and resets the account state on this computer.
    Q_INVOKABLE void signOutWorkspace(bool openSignInAfter = false);
    Q_INVOKABLE void selectModelProvider(TorvaneModelProvider provider);
    // Changes the preferences through a mutation of a copy; the account hears of it unless
    // only a local-only theme came or went.
    using DesktopPreferencesMutation = std::function<void(DesktopAccountPreferences &)>;
    void updateDesktopPreferences(const DesktopPreferencesMutation &mutation);
    // Saves one agent's instructions (the whole set is sent). The completion runs exactly
    // once unless the reply is dropped for a change of account.
    using AgentInstructionCompletion
        = std::function<void(const std::variant<AgentInstructionProfile, DesktopAPIRequestError> &)>;
    void updateAgentInstructions(const QString &agentID, const QStringList &instructions,
                                 AgentInstructionCompletion completion);
    // Where sign-in verifiers come from (not owned); the kernel's generator unless set.
    void setSecureRandomSource(SecureRandomSource *source) { m_secureRandom = source; }
Q_SIGNALS:
    void isGoogleSignInPendingChanged();

private:
    struct GoogleSignInAttempt
    {
        QString verifier;
        QUuid sessionGeneration;
    };
    void completeAuthentication(const DesktopAuthUser &user);
    void finishGoogleSignIn(const QString &error);
    void exchangeGoogleCallback(const std::optional<QUrl> &callback, const QString &verifier);
    void clearWorkspaceSessionCookies(std::function<void()> completion);
    void resetAfterSignOut(bool openSignInAfter);
    void persistDesktopPreferences(const DesktopAccountPreferences &preferences);
    std::optional<GoogleSignInAttempt> m_googleSignInAttempt;
    SecureRandomSource *m_secureRandom = nullptr;

public:
    // ---- Chat page and theme scripts (the bridge and chat page rooms) --------------------
    static QString desktopChatHTML();
    static QString desktopThemeApplicationScript(const TorvaneTheme &defaultTheme);
    static QString minimalDesktopThemeScript();

    // ---- Agent packs ---------------------------------------------------------------------
    std::optional<AgentUseCasePack> pack(const QString &id) const;
    Q_INVOKABLE void refreshAgentPackCatalog();
    void openPackWorkspace(const AgentUseCasePack &pack, const std::optional<AgentPackHelper> &helper,
                           const std::optional<QString> &starterPrompt);
    void configurePackWorkspace(const AgentUseCasePack &pack, double afterSeconds, int attempt);
    QJsonObject packWorkspacePayload(const AgentUseCasePack &pack) const;
    void selectPackHelper(const std::optional<AgentPackHelper> &helper, const AgentUseCasePack &pack);
    Q_INVOKABLE void prepareAgentPrompt(const QString &prompt, const QString &subagent = {});
    // Hands the chat to a named agent, or to a pack's helper, through a prepared prompt.
    void useSubagent(const QString &name);
    void useAgentPackHelper(const QString &packTitle, const AgentPackHelper &helper, const QString &approvalRule);
    void preparePackWorkflow(const AgentPackWorkflow &workflow, const AgentUseCasePack &pack);
    // A pack workspace route whose pack the model knows.
    Q_INVOKABLE bool isPackWorkspaceActive() const;
    void injectPendingAgentPrompt();
    // Runs a delayed pack step (hand-over retries); tests drive the steps without waiting.
    using PackStepScheduler = std::function<void(int delayMs, std::function<void()> step)>;
    void setPackStepScheduler(PackStepScheduler scheduler);
    void injectAgentPrompt(const QString &prompt, const std::optional<QString> &subagent,
                           std::function<void(bool prepared)> completion);
    const std::optional<PendingAgentPrompt> &pendingAgentPrompt() const;
    const std::optional<QString> &pendingPackWorkspacePrompt() const;
    // The plain chat page replaces a pack's workspace: its starter prompt is not sent.
    void dropPendingPackWorkspacePrompt();
    // The packs room's state between pack operations (the pending prompts, the step
    // scheduler, the stored-pack purge), which they forward to; the packs room's hook
    // installer gives every model one.
    void setPackWorkspaceDriver(PackWorkspaceDriver *driver) { m_packDriver = driver; }
    PackWorkspaceDriver *packWorkspaceDriver() const { return m_packDriver; }

    // ---- In-app browser tabs and desktop actions -----------------------------------------
    BrowserTabSession *selectedBrowserSession() const;
    // Loads the selected tab's address when its view never had one; false when it had.
    bool loadSelectedTabIfUnloaded();
    // The selected tab shown: loaded when it never was, else its state published.
    void showSelectedBrowserTab();
    void refreshBrowserTabSnapshots();
    void refreshBrowserTabSnapshot(WebViewHandle *webView);
    void loadCurrentBrowserTab(const QUrl &url, const QString &title);
    Q_INVOKABLE void openInAppBrowserTab(const QUrl &url, const QString &title = {});
    // A tab added after the others without showing it: neither the route nor the selected tab
    // changes, and its page loads when it is first shown.
    void openInAppBrowserTabBehind(const QUrl &url);
    QUrl managedBrowserBaseURL() const;
    void handleDesktopActionRequest(const QVariantMap &body);
    void publishDesktopActionUpdate(const QString &id, bool ok, const std::optional<QString> &text,
                                    const std::optional<QString> &error) override;
    // Browsing room (src/browsing): the tab operations, the agent's tab operations, the page
    // hand-off and the desktop actions.
    static constexpr int browserPageTimeoutMs = 30000;
    static std::optional<QUrl> browserURL(const QString &text);
    Q_INVOKABLE void loadBrowserAddress(const QString &text);
    std::unique_ptr<BrowserTabSession> makeBrowserSession(const QUrl &url, const std::optional<QString> &title,
                                                          const std::optional<QString> &managedWorkflowID);
    Q_INVOKABLE void selectBrowserTab(const QUuid &id);
    Q_INVOKABLE void closeBrowserTab(const QUuid &id);
    Q_INVOKABLE void openNewBrowserTab();
    Q_INVOKABLE void openWebMailInSelectedTab();
    Q_INVOKABLE QString tabPillSymbol(const QString &urlString) const;
    bool openManagedBrowserWorkflow(const QString &workflowID, const QString &title);
    DesktopActionResult closeSelectedInAppBrowserTab();
    DesktopActionResult switchInAppBrowserTab(const QString &direction);
    QUrl currentPageURL() const;
    Q_INVOKABLE void openCurrentInTorvaneBrowser();
    Q_INVOKABLE void openCurrentInChrome();
    Q_INVOKABLE void openCurrentInSafari();
    // "Google Chrome", or "Chromium" when only Chromium is installed; empty when neither is.
    Q_INVOKABLE QString chromeHandOffName() const;
    using DesktopActionCompletion = std::function<void(const DesktopActionResult &result)>;
    void openURL(const QUrl &url, const QString &bundleIdentifier, const QString &applicationName, const QString &label,
                 DesktopActionCompletion completion);
    void openApplication(const QString &bundleIdentifier, const QString &name, DesktopActionCompletion completion);
    ApplicationLauncher *applicationLauncher() const;
    FileChooser *fileChooser() const;

    // ---- Page bridge: what pages in the main web view reach ------------------------------
    void handleDesktopActionRequest(const QJsonObject &request) override;
    void handleLocalOpenAIRequest(const QJsonObject &request) override;
    void applyConversationThreadSnapshot(const QJsonObject &snapshot) override;
    void evaluateInMainView(const QString &script) override;

    // ---- Conversation history and the direct OpenAI path (chat room) ---------------------
    Q_INVOKABLE void refreshConversationHistory();
    Q_INVOKABLE void refreshMonochromeHistory();
    Q_INVOKABLE void openConversationThread(const QString &threadID);
    // Not owned; none: only the OPENAI_API_KEY environment variable supplies a key.
    void setOpenAIKeySource(OpenAIKeySource *source);
    LocalOpenAIService *localOpenAIService();
    void publishOpenAIStatus(const QString &id);
    // Answers one message with OpenAI; done gets the answer (index 0) or the error text (index 1).
    void requestLocalOpenAIResponse(const QString &id, const QString &message, const QString &subagent,
                                    const std::optional<QString> &workspaceContext,
                                    const QList<OpenAIRules::Turn> &conversationHistory,
                                    std::function<void(const std::variant<QString, QString> &)> done);
    bool isLocalOpenAIFallbackEnabled() const;
    static std::optional<QString> configuredOpenAIEnvironmentKey();
    // The Responses endpoint under the configured OpenAI API base; none when it is not allowed.
    std::optional<QUrl> openAIResponsesEndpoint() const;
    std::optional<QString> signedInAccountID() const;

    // ---- Voice and dictation -------------------------------------------------------------
    Q_INVOKABLE void loadRealtimeVoiceAgent();
    // Realtime voice (src/voice): the voice page in the main web view, calls and huddles.
    static QUrl realtimeAgentURL(const std::optional<QString> &configuredValue, const QUrl &base);
    // The voice page from the current configuration, computed afresh on every call.
    QUrl currentRealtimeVoiceURL() const;
    QUrl companionVoiceURL() const { return currentRealtimeVoiceURL(); }
    using RealtimeVoiceStartCompletion = std::function<void(const RealtimeVoiceStartOutcome &outcome)>;
    // The completion runs exactly once while the model lives; a start that a stop or a newer
    // start ends completes as cancelled.
    void startRealtimeVoiceSession(const std::optional<HuddleConfiguration> &huddle,
                                   RealtimeVoiceStartCompletion completion);
    Q_INVOKABLE void stopRealtimeVoiceSession();
    Q_INVOKABLE void setHuddleMicrophoneMuted(bool muted);
    void refreshHuddleSnapshot(std::function<void(const std::optional<HuddleSnapshot> &snapshot)> completion);
    Q_INVOKABLE void interruptHuddleResponse();
    Q_INVOKABLE void openRealtimeVoiceExternal();
    // A call started here still runs: it connected, no stop followed, and the main web view
    // still shows the page that connected.
    bool isRealtimeVoiceCallLive() const;
    // Asks the page whether the remembered call still runs; one it ended is forgotten
    // (realtimeVoiceCallEnded). The completion, if any, gets whether a call is still live.
    void confirmRealtimeVoiceCall(std::function<void(bool live)> completion);
    Q_INVOKABLE void confirmRealtimeVoiceCall() { confirmRealtimeVoiceCall(std::function<void(bool)>()); }
    // Stops a call or a start in flight when the account leaves or changes.
    void endRealtimeVoiceForAccountChange();
    // The voice room's state of realtime calls, which the voice operations forward to; the
    // composition root gives every model one (none: voice does nothing).
    void setVoiceSession(VoiceSession *session) { m_voiceSession = session; }
    VoiceSession *voiceSession() const { return m_voiceSession; }
    // The voice companion's own web view, loading the voice page; null while a call of the
    // main web view goes on, so that the two never run a call at once.
    Q_INVOKABLE QObject *openCompanionWebView();
    Q_INVOKABLE QQuickItem *companionWebViewItem(QObject *handle, QQuickItem *context);
    // Ends the companion's call and unloads its page; the view goes once the page answered
    // the stop (or after at most two seconds).
    Q_INVOKABLE void closeCompanionWebView(QObject *handle);
    static constexpr int companionPageTimeoutMs = 60000;
    static constexpr int companionStopWaitMs = 2000;
    void startSpeechRecognition(const QString &draft) override;
    void stopSpeechRecognition(bool notifyWeb, bool cancelTask) override;
    bool isDictating() const override;
    // The voice room's dictation (the recogniser, the task, the draft), which the dictation
    // operations forward to; the composition root gives every model one over the
    // collaborators' recogniser (none: dictation is unavailable).
    void setDictationSession(DictationSession *session) { m_dictation = session; }
    SpeechRecognizer *speechRecognizer() const { return m_speechRecognizer; }
    void publishSpeechUpdate(const QString &status, const std::optional<QString> &transcript,
                             const std::optional<QString> &message);

    // ---- Connectors ----------------------------------------------------------------------
    // Opens a connector's sign-in link in the default browser when it passes the checks.
    bool openConnectorAuthorization(const QUrl &url);
    static bool isConnectorAuthorizationURL(const QUrl &url);
    static std::optional<QString> connectorCallbackSlug(const QUrl &url);
    void completeConnectorAuthorization(const QString &slug);

    // ---- Agent phone (the phone room) ----------------------------------------------------
    // Loads the account's phone line; its outcome shows only in the three phone properties.
    // Nothing while signed out or while a phone request is outstanding.
    Q_INVOKABLE void refreshAgentPhone();
    // Link a Twilio number, change its routing, place an outbound call, disconnect. The
    // completion runs once on the GUI thread after the published state is updated, unless
    // the account changes meanwhile (the reply is dropped) or the model is gone.
    void connectAgentPhone(const AgentPhoneLinkRequest &request, AgentPhoneCompletion completion);
    void updateAgentPhoneRouting(const AgentPhoneRoutingRequest &request, AgentPhoneCompletion completion);
    void placeAgentPhoneCall(const AgentPhoneOutboundRequest &request, AgentPhoneCompletion completion);
    void disconnectAgentPhone(AgentPhoneCompletion completion);
    static QString displayAgentPhoneError(const AgentPhoneFailure &failure);
    // A change of account forgets the previous account's line before the new one loads.
    void forgetAgentPhone();

    // ---- Published state -----------------------------------------------------------------
    QList<AgentUseCasePack> agentPackCatalog() const { return m_agentPackCatalog; }
    void setAgentPackCatalog(const QList<AgentUseCasePack> &value);
    QString agentPackCatalogVersion() const { return m_agentPackCatalogVersion; }
    void setAgentPackCatalogVersion(const QString &value);
    std::optional<QString> agentPackCatalogError() const { return m_agentPackCatalogError; }
    QString agentPackCatalogErrorText() const { return m_agentPackCatalogError.value_or(QString()); }
    void setAgentPackCatalogError(const std::optional<QString> &value);
    std::optional<QString> selectedPackWorkflowID() const { return m_selectedPackWorkflowID; }
    QString selectedPackWorkflowIDText() const { return m_selectedPackWorkflowID.value_or(QString()); }
    void setSelectedPackWorkflowID(const std::optional<QString> &value);

    TorvaneRoute activeRoute() const { return m_activeRoute; }
    void setActiveRoute(const TorvaneRoute &value);
    bool canGoBack() const { return m_canGoBack; }
    void setCanGoBack(bool value);
    bool canGoForward() const { return m_canGoForward; }
    void setCanGoForward(bool value);
    bool isLoading() const { return m_isLoading; }
    void setIsLoading(bool value);
    QString currentURLString() const { return m_currentURLString; }
    void setCurrentURLString(const QString &value);
    QString title() const { return m_title; }
    void setTitle(const QString &value);

    QList<BrowserTabSnapshot> browserTabs() const { return m_browserTabs; }
    void setBrowserTabs(const QList<BrowserTabSnapshot> &value);
    std::optional<QUuid> selectedBrowserTabID() const { return m_selectedBrowserTabID; }
    QUuid selectedBrowserTabIDValue() const { return m_selectedBrowserTabID.value_or(QUuid()); }
    void setSelectedBrowserTabID(const std::optional<QUuid> &value);
    std::optional<QString> requestedMonitoredWorkflowID() const { return m_requestedMonitoredWorkflowID; }
    QString requestedMonitoredWorkflowIDText() const { return m_requestedMonitoredWorkflowID.value_or(QString()); }
    void setRequestedMonitoredWorkflowID(const std::optional<QString> &value);
    std::optional<QString> selectedPackHelperID() const { return m_selectedPackHelperID; }
    QString selectedPackHelperIDText() const { return m_selectedPackHelperID.value_or(QString()); }
    void setSelectedPackHelperID(const std::optional<QString> &value);

    WorkspaceSessionState workspaceSessionState() const { return m_workspaceSessionState; }
    void setWorkspaceSessionState(const WorkspaceSessionState &value);
    DesktopAccountPreferences desktopPreferences() const { return m_desktopPreferences; }
    void setDesktopPreferences(const DesktopAccountPreferences &value);
    QList<AgentInstructionProfile> agentInstructionProfiles() const { return m_agentInstructionProfiles; }
    void setAgentInstructionProfiles(const QList<AgentInstructionProfile> &value);

    AgentPhoneState agentPhoneState() const { return m_agentPhoneState; }
    void setAgentPhoneState(const AgentPhoneState &value);
    bool isAgentPhoneActionInFlight() const { return m_isAgentPhoneActionInFlight; }
    void setAgentPhoneActionInFlight(bool value);
    QString agentPhoneError() const { return m_agentPhoneError; }
    void setAgentPhoneError(const QString &value);

    ConversationHistoryStatus conversationHistoryStatus() const { return m_conversationHistoryStatus; }
    void setConversationHistoryStatus(const ConversationHistoryStatus &value);
    DesktopConversationHistory nativeHistory() const { return m_nativeHistory; }
    void setNativeHistory(const DesktopConversationHistory &value);

    bool isAccountActionInFlight() const { return m_isAccountActionInFlight; }
    void setAccountActionInFlight(bool value);
    QString accountActionError() const { return m_accountActionError; }
    void setAccountActionError(const QString &value);
    bool isAuthenticationPresented() const { return m_isAuthenticationPresented; }
    void setAuthenticationPresented(bool value);
    DesktopAuthIntent authenticationIntent() const { return m_authenticationIntent; }
    void setAuthenticationIntent(const DesktopAuthIntent &value);
    DesktopAuthProviders authProviders() const { return m_authProviders; }
    void setAuthProviders(const DesktopAuthProviders &value);
    bool isAuthenticationActionInFlight() const { return m_isAuthenticationActionInFlight; }
    void setAuthenticationActionInFlight(bool value);
    QString authenticationError() const { return m_authenticationError; }
    void setAuthenticationError(const QString &value);
    QString authenticationNotice() const { return m_authenticationNotice; }
    void setAuthenticationNotice(const QString &value);

    DesktopSurfaceSignal::Value messagingSignal() const { return m_messagingSignal; }
    void setMessagingSignal(DesktopSurfaceSignal::Value value);
    DesktopSurfaceSignal::Value voiceSignal() const { return m_voiceSignal; }
    void setVoiceSignal(DesktopSurfaceSignal::Value value);
    std::optional<QString> voiceLoadError() const { return m_voiceLoadError; }
    QString voiceLoadErrorText() const { return m_voiceLoadError.value_or(QString()); }
    void setVoiceLoadError(const std::optional<QString> &value);
    QUuid settingsRequestID() const { return m_settingsRequestID; }
    // Asks the window to open the settings.
    Q_INVOKABLE void requestSettings();
    TorvaneModelProvider selectedModelProvider() const { return m_selectedModelProvider; }
    void setSelectedModelProvider(const TorvaneModelProvider &value);

    bool isShowingDesktopChat() const override { return m_isShowingDesktopChat; }
    void setShowingDesktopChat(bool value) { m_isShowingDesktopChat = value; }

    TorvaneSettings *settings() const { return m_settings; }
    DesktopLauncher *launcher() const { return m_launcher; }
    Clipboard *clipboard() const;

Q_SIGNALS:
    void agentPackCatalogChanged();
    void agentPackCatalogVersionChanged();
    void agentPackCatalogErrorChanged();
    void selectedPackWorkflowIDChanged();
    void activeRouteChanged();
    void canGoBackChanged();
    void canGoForwardChanged();
    void isLoadingChanged();
    void currentURLStringChanged();
    void titleChanged();
    void browserTabsChanged();
    void selectedBrowserTabIDChanged();
    void requestedMonitoredWorkflowIDChanged();
    void selectedPackHelperIDChanged();
    void workspaceSessionStateChanged();
    void desktopPreferencesChanged();
    void agentInstructionProfilesChanged();
    void agentPhoneStateChanged();
    void isAgentPhoneActionInFlightChanged();
    void agentPhoneErrorChanged();
    void conversationHistoryStatusChanged();
    void nativeHistoryChanged();
    void isAccountActionInFlightChanged();
    void accountActionErrorChanged();
    void isAuthenticationPresentedChanged();
    void authenticationIntentChanged();
    void authProvidersChanged();
    void isAuthenticationActionInFlightChanged();
    void authenticationErrorChanged();
    void authenticationNoticeChanged();
    void messagingSignalChanged();
    void voiceSignalChanged();
    void voiceLoadErrorChanged();
    void settingsRequestIDChanged();
    void selectedModelProviderChanged();
    // The account epoch changed: the request layer drops every reply of the old one without
    // calling its completion, so anything waiting on such a completion ends its wait here.
    void sessionGenerationRenewed();
    // The model ended or forgot a call on its own (the page ended it, or the account changed).
    void realtimeVoiceCallEnded();
    // "Torvane.connectorAuthorizationCompleted": a connector's sign-in came back to a tab,
    // with the connector's slug.
    void connectorAuthorizationCompleted(const QString &connector);

private:
    bool isMainWebView(const WebViewHandle *webView) const { return webView && webView == m_webView; }
    // Where an address the main view may not load goes: a tab shown to the person when they
    // see the main view, else a tab that waits behind the others.
    void openMainViewAddressInTab(const QUrl &url);
    WebViewHandle *visibleWebView() const;
    BrowserTabSession *sessionFor(const WebViewHandle *webView) const;
    void applyNavigationState();
    void showNativeRoute(const TorvaneRoute &route);
    // Runs a page hook now, or keeps it until the chat page reports ready when the page does
    // not define it yet (the chat room's ChatPageHooks keeps it). The script must evaluate to
    // "missing" when the hook is absent.
    void runPageHookWhenReady(const QString &hookName, const QString &script);
    // A load of the built-in chat page reaches the policy as one data: URL; exactly that
    // navigation is let through. False when the page cannot be loaded.
    bool loadChatPage(const QUrl &baseURL);
    // Loads the chat page of the account signed in at launch into the main view while another
    // screen shows, so that the agent route shows it without loading it (the chat room's; a
    // model without it only starts the main view's renderer).
    void preloadDesktopChat();
    void preloadWhenLaunchSettles();
    // The chat page's script, assembled on a worker once its load is near (the chat room's), and
    // forgotten when the launch answers signed out.
    void assembleDesktopChatAhead();
    void dropDesktopChatAhead();
    void workspaceSessionStateDidChange(const WorkspaceSessionState &previous);
    void dispatchChatReset(const WorkspaceSessionState &state);
    void migrateLegacySessionCookie(const QString &host, std::function<void()> completion);
    void handleWorkspaceSessionReply(const DesktopAPIResult &result, const QString &previousAccountID);
    // Forgets what the service told about the account: instructions, phone, history.
    void clearAccountData();
    // Agent phone steps (the phone room).
    void performAgentPhoneRequest(const QString &path, const QString &method, const std::optional<QByteArray> &body,
                                  std::function<void(std::variant<AgentPhoneEnvelope, AgentPhoneFailure>)> completion);
    void mutateAgentPhone(const QString &path, const QString &method, const QByteArray &payload,
                          AgentPhoneCompletion completion);
    void finishAgentPhoneMutation(const std::variant<AgentPhoneEnvelope, AgentPhoneFailure> &result,
                                  const AgentPhoneCompletion &completion);
    void applyAgentPhoneEnvelope(const AgentPhoneEnvelope &envelope);
    void forgetRealtimeVoiceCall();
    RoomHooks m_roomHooks;
    QPointer<SessionCookieMirror> m_sessionCookieMirror;
    QPointer<AuthenticatedRequestLayer> m_requestLayer;
    PackWorkspaceDriver *m_packDriver = nullptr;

    // Collaborators
    TorvaneSettings *m_settings = nullptr;
    WebViewFactory *m_webViews = nullptr;
    DesktopLauncher *m_launcher = nullptr;
    MicrophoneAuthorization *m_microphone = nullptr;
    SpeechRecognizer *m_speechRecognizer = nullptr;
    ApplicationLauncher *m_applications = nullptr;
    FileChooser *m_fileChooser = nullptr;
    Clipboard *m_clipboard = nullptr;
    std::unique_ptr<Resources> m_resources;
    HandOffPrompt *m_handOffPrompt = nullptr;
    // Since when a tab's hand-off waits for the answer about its click (invalid: none waits).
    QElapsedTimer m_handOffCheck;
    void askToHandOff(WebViewHandle *webView, const QUrl &url);

    // Published state, in the order views know it.
    QList<AgentUseCasePack> m_agentPackCatalog;
    QString m_agentPackCatalogVersion = QStringLiteral("bundled");
    std::optional<QString> m_agentPackCatalogError;
    std::optional<QString> m_selectedPackWorkflowID;
    TorvaneRoute m_activeRoute = TorvaneRoute::home();
    bool m_canGoBack = false;
    bool m_canGoForward = false;
    bool m_isLoading = false;
    QString m_currentURLString = QStringLiteral("torvane://home");
    QString m_title = QStringLiteral("Kov AI");
    QList<BrowserTabSnapshot> m_browserTabs;
    std::optional<QUuid> m_selectedBrowserTabID;
    std::optional<QString> m_requestedMonitoredWorkflowID;
    std::optional<QString> m_selectedPackHelperID;
    QUuid m_sessionGeneration = QUuid::createUuid();
    WorkspaceSessionState m_workspaceSessionState = WorkspaceSessionState::checking();
    DesktopAccountPreferences m_desktopPreferences;
    QList<AgentInstructionProfile> m_agentInstructionProfiles;
    AgentPhoneState m_agentPhoneState = AgentPhoneState::unavailable();
    bool m_isAgentPhoneActionInFlight = false;
    QString m_agentPhoneError;
    ConversationHistoryStatus m_conversationHistoryStatus;
    DesktopConversationHistory m_nativeHistory;
    bool m_isAccountActionInFlight = false;
    QString m_accountActionError;
    bool m_isAuthenticationPresented = false;
    DesktopAuthIntent m_authenticationIntent = DesktopAuthIntent::SignIn;
    DesktopAuthProviders m_authProviders;
    bool m_isAuthenticationActionInFlight = false;
    QString m_authenticationError;
    QString m_authenticationNotice;
    DesktopSurfaceSignal::Value m_messagingSignal = DesktopSurfaceSignal::Connecting;
    DesktopSurfaceSignal::Value m_voiceSignal = DesktopSurfaceSignal::Connecting;
    std::optional<QString> m_voiceLoadError;
    QUuid m_settingsRequestID = QUuid::createUuid();
    TorvaneModelProvider m_selectedModelProvider = TorvaneModelProvider::Automatic;

    // Plain state
    WebViewHandle *m_webView = nullptr;
    std::vector<std::unique_ptr<BrowserTabSession>> m_browserTabSessions;
    bool m_isShowingDesktopChat = false;
    // A native screen shows (home, packs, ...): the published navigation state is the screen's,
    // never that of a page the main view loads behind it.
    bool m_isShowingNativeScreen = false;
    // The chat page loaded ahead at launch: the launch's answer was signed in, the launch has
    // settled, and the page was asked for (once per model).
    bool m_launchAnsweredSignedIn = false;
    bool m_launchSettled = false;
    bool m_launchPreloadAsked = false;
    // Realtime voice: the start in flight and the call that connected (the voice room's).
    VoiceSession *m_voiceSession = nullptr;
    DictationSession *m_dictation = nullptr;
    bool m_isWorkspaceSessionRefreshInFlight = false;
    bool m_didMigrateLegacySessionCookie = false;
    bool m_mainViewCovered = false;
    // Set when the account changes: the next account's first page in the main view drops the
    // history before it, so that Back never leads into the previous account's pages.
    bool m_forgetMainViewHistory = false;
    // The chat page's readiness, the hooks kept for it, the permission of its load and its
    // history digests, its corner clearance and its direct OpenAI requests (the chat room's).
    ChatPageHooks *m_chatPage = nullptr;

    friend class DesktopBrowserModelTestAccess;
};
