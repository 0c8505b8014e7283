#pragma once

#include "foundation/sessionmodels.h"
#include "host/desktopbrowsermodel.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class WorkspaceStore;

// The root view's decisions: which account gate shows, which surface the theme picks, when
// the settings overlay and the composer open and close, and what an activation or a demo
// request refreshes. The view binds to it. It reads the model's session, route, settings
// request, sign-in request, followed run and loading straight from the model it is given,
// and the connector sign-in wait from the workspace store; the shell context carries its
// requests to the model and the stores.
//
// Reactions to the settings request and to the session state run on changes only: the
// values of the first model it is given are taken as the starting point. A model given in
// place of another is compared with the one it replaces, except for its settings request,
// which is its own starting point.
class RootController : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    // Whether a live monitor exists to run the guest demo; without one a demo request
    // shows a notice instead.
    Q_PROPERTY(bool liveMonitorAvailable READ liveMonitorAvailable WRITE setLiveMonitorAvailable NOTIFY
                   liveMonitorAvailableChanged)
    // Where the client asks about the account ("kov.ai", "127.0.0.1:8787"), for the
    // unavailable screen's hint.
    Q_PROPERTY(
        QString accountServiceHost READ accountServiceHost WRITE setAccountServiceHost NOTIFY accountServiceHostChanged)

    // Outputs.
    Q_PROPERTY(Gate gate READ gate NOTIFY gateChanged)
    Q_PROPERTY(QString unavailableMessage READ unavailableMessage NOTIFY unavailableMessageChanged)
    // What the user can do about it, beside the service's own words.
    Q_PROPERTY(QString unavailableHint READ unavailableHint NOTIFY accountServiceHostChanged)
    // A retry from the unavailable screen is under way: the screen stays and shows it.
    Q_PROPERTY(bool retryingUnavailable READ retryingUnavailable NOTIFY retryingUnavailableChanged)
    // No browser could take a page the user asked to open outside; empty when nothing to say.
    Q_PROPERTY(QString handOffNotice READ handOffNotice NOTIFY handOffNoticeChanged)
    Q_PROPERTY(QString themeId READ themeId NOTIFY themeChanged)
    Q_PROPERTY(Surface surface READ surface NOTIFY themeChanged)
    Q_PROPERTY(bool settingsPresented READ settingsPresented WRITE setSettingsPresented NOTIFY settingsPresentedChanged)
    Q_PROPERTY(
        bool messagingPresented READ messagingPresented WRITE setMessagingPresented NOTIFY messagingPresentedChanged)
    Q_PROPERTY(bool authenticationSheetPresented READ authenticationSheetPresented WRITE setAuthenticationSheetPresented
                   NOTIFY authenticationSheetPresentedChanged)
    Q_PROPERTY(bool voiceCompanionVisible READ voiceCompanionVisible NOTIFY voiceCompanionVisibleChanged)
    Q_PROPERTY(QString selectedSection READ selectedSection NOTIFY selectedSectionChanged)
    Q_PROPERTY(QString liveDemoNotice READ liveDemoNotice NOTIFY liveDemoNoticeChanged)
    // The launch's first screen stands: the views it can do without (the menus, the
    // workspace's sidebar and header) are built from now on. Once true, it stays true.
    Q_PROPERTY(bool launchSettled READ launchSettled NOTIFY launchSettledChanged)

public:
    enum Gate { CheckingGate, SignedOutGate, UnavailableGate, AuthenticatedGate };
    Q_ENUM(Gate)
    enum Surface { StudioSurface, MonochromeSurface, UnifiedSurface };
    Q_ENUM(Surface)

    explicit RootController(QObject *parent = nullptr);

    // The surface a theme id picks; an unknown id picks Studio.
    static Surface surfaceForTheme(const QString &themeId);
    static Gate gateForState(const WorkspaceSessionState &state);
    // The workspace section the surfaces highlight for a route kind.
    static QString sectionForRoute(const QString &routeKind);
    static QString unavailableHintFor(const QString &serviceHost);
    // Whether the launch has settled: the account has answered and, signed in, the workspace
    // stands with no page loading in it. Until then the page that loads has the main thread
    // (which builds views and runs the web engine's browser side) to itself.
    static bool launchSettles(Gate gate, bool workspaceShown, bool pageLoading);
    // Nothing waits longer than this after the launch or the account's signed-in answer (an
    // answer or a page that never comes must not keep the menus away).
    static constexpr int launchSettleLimitMs = 1000;
    // A retry shows its progress at least this long, so that a refusal that comes back at
    // once still reads as a new attempt.
    static constexpr int minimumRetryDisplayMs = 700;

    // The model whose state the root view shows; none reads as a model just built.
    DesktopBrowserModel *model() const { return m_model; }
    void setModel(DesktopBrowserModel *model);

    // The store whose connector sign-in wait an activation ends; none: nothing waits.
    void setWorkspaceStore(WorkspaceStore *store);
    bool liveMonitorAvailable() const { return m_liveMonitorAvailable; }
    void setLiveMonitorAvailable(bool available);
    QString accountServiceHost() const { return m_accountServiceHost; }
    void setAccountServiceHost(const QString &host);

    Gate gate() const { return m_retrying ? UnavailableGate : gateForState(sessionState()); }
    QString unavailableMessage() const { return m_unavailableMessage; }
    QString unavailableHint() const { return unavailableHintFor(m_accountServiceHost); }
    bool retryingUnavailable() const { return m_retrying; }
    QString handOffNotice() const { return m_handOffNotice; }
    // The theme in force: the stored id, or "studio" when it names no theme.
    QString themeId() const;
    Surface surface() const { return surfaceForTheme(themeId()); }
    bool settingsPresented() const { return m_settingsPresented; }
    void setSettingsPresented(bool presented);
    bool messagingPresented() const { return m_messagingPresented; }
    void setMessagingPresented(bool presented);
    bool authenticationSheetPresented() const;
    // Writing stores the value into the model (through authenticationPresentedWriteRequested).
    void setAuthenticationSheetPresented(bool presented);
    bool voiceCompanionVisible() const;
    QString selectedSection() const { return m_selectedSection; }
    QString liveDemoNotice() const { return m_liveDemoNotice; }
    bool launchSettled() const { return m_launchSettled; }

    // The application became active (its window got focus back).
    Q_INVOKABLE void applicationActivated();
    // The menu's live browser demo command.
    Q_INVOKABLE void runLiveBrowserDemo();
    Q_INVOKABLE void dismissLiveDemoNotice();
    // "Try again" on the unavailable screen.
    Q_INVOKABLE void retryUnavailable();
    // The desktop refused a page handed to it.
    void desktopHandOffFailed(const QUrl &url);
    Q_INVOKABLE void dismissHandOffNotice();
    // The signed-in workspace shows its route's screen.
    Q_INVOKABLE void workspaceShown();
    // A person clicked a menu title before the menus stood: they are already at work on the
    // first screen, so what waits for the launch to settle to spare that screen may start
    // (firstScreenInUse).
    Q_INVOKABLE void menuReachedEarly();

Q_SIGNALS:
    void liveMonitorAvailableChanged();
    void gateChanged();
    void themeChanged();
    void settingsPresentedChanged();
    void messagingPresentedChanged();
    void authenticationSheetPresentedChanged();
    void voiceCompanionVisibleChanged();
    void selectedSectionChanged();
    void liveDemoNoticeChanged();
    void accountServiceHostChanged();
    void unavailableMessageChanged();
    void retryingUnavailableChanged();
    void handOffNoticeChanged();
    void launchSettledChanged();
    void firstScreenInUse();

    // Requests carried to the model and the stores.
    void authenticationPresentedWriteRequested(bool presented);
    void updateConnectorSessionRequested();
    void refreshConnectorsRequested(bool force);
    void refreshConversationHistoryRequested();
    void refreshPaymentsRequested();
    void followWorkflowRequested(const QString &workflowID);
    void runGuestDemoRequested();
    void refreshSessionRequested();

private:
    // The model's state, or a new model's when there is none.
    WorkspaceSessionState sessionState() const;
    // The active route's kind ("home", "agent", ..., "packWorkspace").
    QString activeRoute() const;
    QString requestedMonitoredWorkflowID() const;
    bool pageLoading() const;

    // Reactions to the model's changes. `first`: the value is the starting point.
    // Returns whether the signed-in workspace appeared.
    bool sessionChanged(bool first);
    void settingsRequested();
    void routeChanged();
    void monitoredWorkflowRequested();
    void workspaceAppeared();
    void showInspector();
    void synchronizeWorkspaceSelection();
    void updateDerived();
    void settleRetry();
    void publishGate();
    void settleLaunch(bool force = false);

    QPointer<DesktopBrowserModel> m_model;
    // A model has been given: the next one's values are changes, not the starting point.
    bool m_modelSeen = false;
    QPointer<WorkspaceStore> m_workspaceStore;
    bool m_liveMonitorAvailable = false;

    bool m_settingsPresented = false;
    bool m_messagingPresented = false;
    QString m_selectedSection = QStringLiteral("overview");
    QString m_liveDemoNotice;
    // Last published values of derived outputs, so that their signals fire on changes only.
    bool m_lastSheet = false;
    bool m_lastCompanion = false;
    QString m_lastThemeId;
    Gate m_lastGate = CheckingGate;
    QString m_accountServiceHost;
    QString m_unavailableMessage;
    bool m_retrying = false;
    QTimer m_retryHold;
    QString m_handOffNotice;
    bool m_workspaceShown = false;
    bool m_launchSettled = false;
    QTimer m_launchSettleLimit;
};
