/*
 * Declares a QObject that gives views two kinds of state: roster lists behind constant properties,
 * and connector state whose properties carry change signals. Connector calls start in the
 * invokable methods, which take the browser model as an argument. Their results come back later
 * through the reply handlers, the watchdog and the poll tick. Those handlers carry a
 * ConnectorSessionFence snapshot and a weak browser pointer, the same two things replyIsCurrent
 * takes, because the session or the browser may have changed in between. The private setters stand
 * between the handlers and the fields that views read.
 */
#pragma once

#include "connectors/connectorsessionfence.h"
#include "foundation/sessionmodels.h"
#include "foundation/workspacemodels.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

// These types appear here only behind pointers, references and QPointer, so forward declarations
// do. Code that touches their members must include the full definitions.
class DesktopBrowserModel;
class DesktopAPIResult;
struct DesktopConnectorActionEnvelope;
class QTimer;

// Where the store reads "now"; tests move it by hand so that spacing and back-off are
// checked without waiting.
class ConnectorClock
{
public:
    virtual ~ConnectorClock() = default;
    // UTC keeps the reading independent of the local time zone. It is virtual and const, so an
    // override can return a time it holds itself.
    virtual QDateTime now() const { return QDateTime::currentDateTimeUtc(); }
};

// The built-in plan cards, built once and shared by every store.
namespace SampleData {
// The result is a reference to the shared list. A QList copied from it shares the same cards until
// one side is written to.
const QList<PricingPlan> &plans();
}

// The workspace store the surfaces share: the signed-in account's connected apps, kept in
// step with the service per account (single-flight refresh with spacing, back-off and a
// watchdog; connect through the browser with confirmation polling; disconnect), and the
// built-in roster, plans and home lists. Owned by the shell context; views bind to it.
class WorkspaceStore : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The shell context owns the one WorkspaceStore.")

    Q_PROPERTY(
        WorkspaceSection selectedSection READ selectedSection WRITE setSelectedSection NOTIFY selectedSectionChanged)
    Q_PROPERTY(QList<AgentProfile> agents READ agents CONSTANT)
    Q_PROPERTY(QList<RequestItem> requests READ requests CONSTANT)
    Q_PROPERTY(QList<ApprovalItem> approvals READ approvals CONSTANT)
    Q_PROPERTY(QList<ActivityItem> activity READ activity CONSTANT)
    Q_PROPERTY(QList<PricingPlan> plans READ plans CONSTANT)
    Q_PROPERTY(int pendingApprovalCount READ pendingApprovalCount CONSTANT)
    Q_PROPERTY(int activeRequestCount READ activeRequestCount CONSTANT)

    Q_PROPERTY(QList<ConnectorItem> connectors READ connectors NOTIFY connectorsChanged)
    Q_PROPERTY(int connectedCount READ connectedCount NOTIFY connectorsChanged)
    Q_PROPERTY(QString connectorServiceDetail READ connectorServiceDetail NOTIFY connectorServiceDetailChanged)
    Q_PROPERTY(bool isRefreshingConnectors READ isRefreshingConnectors NOTIFY isRefreshingConnectorsChanged)
    Q_PROPERTY(bool hasLoadedConnectorState READ hasLoadedConnectorState NOTIFY hasLoadedConnectorStateChanged)
    Q_PROPERTY(QString pendingConnectorID READ pendingConnectorIDText NOTIFY pendingConnectorIDChanged)
    Q_PROPERTY(bool isAwaitingConnectorSignIn READ isAwaitingConnectorSignIn NOTIFY isAwaitingConnectorSignInChanged)

public:
    // clock: where "now" comes from (not owned); the system clock when null.
    explicit WorkspaceStore(ConnectorClock *clock = nullptr, QObject *parent = nullptr);
    ~WorkspaceStore() override;

    // Static, so the answer depends on the given state alone and not on any store. The result is
    // optional, so callers must handle a state that yields no key.
    static std::optional<QString> connectorAccountKey(const WorkspaceSessionState &state);

    // ---- Roster half -----------------------------------------------------------------------
    WorkspaceSection selectedSection() const { return m_selectedSection; }
    void setSelectedSection(WorkspaceSection section);
    // This list and the four after it back CONSTANT properties, which have no change signal. They
    // must keep their contents once views can bind, or a binding would go on showing the old
    // values. The same holds for the two counts below.
    const QList<AgentProfile> &agents() const { return m_agents; }
    const QList<RequestItem> &requests() const { return m_requests; }
    const QList<ApprovalItem> &approvals() const { return m_approvals; }
    const QList<ActivityItem> &activity() const { return m_activity; }
    const QList<PricingPlan> &plans() const { return m_plans; }
    int pendingApprovalCount() const;
    int activeRequestCount() const;
    static QList<AgentProfile> builtInRoster();

    // ---- Connector half --------------------------------------------------------------------
    Q_INVOKABLE void updateConnectorSession(DesktopBrowserModel *browser);
    // There is no default for force, so each caller, QML included, has to say which kind of
    // refresh it wants.
    Q_INVOKABLE void refreshConnectors(DesktopBrowserModel *browser, bool force);
    Q_INVOKABLE void beginConnectorAuthorization(const ConnectorItem &connector, DesktopBrowserModel *browser);
    Q_INVOKABLE void disconnectConnector(const ConnectorItem &connector, DesktopBrowserModel *browser);
    Q_INVOKABLE void cancelConnectorAuthorizationCheck();

    // Refers to the live member, so its contents change when the list is replaced. Take a copy,
    // which QList makes cheap, to keep one list across a refresh.
    const QList<ConnectorItem> &connectors() const { return m_connectors; }
    int connectedCount() const;
    QString connectorServiceDetail() const { return m_connectorServiceDetail; }
    bool isRefreshingConnectors() const { return m_isRefreshingConnectors; }
    bool hasLoadedConnectorState() const { return m_hasLoadedConnectorState; }
    std::optional<QString> pendingConnectorID() const { return m_pendingConnectorID; }
    // QML gets plain text in place of an optional: no pending connector reads as an empty string.
    // C++ callers that need to tell "none" from an empty id should use pendingConnectorID().
    QString pendingConnectorIDText() const { return m_pendingConnectorID.value_or(QString()); }
    bool isAwaitingConnectorSignIn() const { return m_isAwaitingConnectorSignIn; }
    QDateTime connectorRetryAfter() const { return m_connectorRetryAfter; }
    QDateTime connectorNextRefresh() const { return m_connectorNextRefresh; }
    int connectorAuthorizationChecks() const { return m_connectorAuthorizationChecks; }
    const ConnectorSessionFence &connectorSessionFence() const { return m_connectorSessionFence; }
    // The armed timers, for tests that fire them instead of waiting; null when none.
    QTimer *connectorWatchdog() const;
    QTimer *connectorAuthorizationTimer() const;

Q_SIGNALS:
    void selectedSectionChanged();
    void connectorsChanged();
    void connectorServiceDetailChanged();
    void isRefreshingConnectorsChanged();
    void hasLoadedConnectorStateChanged();
    void pendingConnectorIDChanged();
    void isAwaitingConnectorSignInChanged();

private:
    // Both flags start false, so a new store counts as idle with nothing queued.
    struct RefreshGate
    {
        bool isActive = false;
        bool needsFollowUp = false;
    };

    QDateTime now() const;
    void watch(DesktopBrowserModel *browser);
    void sessionGenerationRenewed();
    // The token has the type of m_connectorRequestID, so a reply can be matched to the request
    // that is still awaited. The browser is passed as a QPointer because it may be destroyed
    // before the reply comes; check it for null before use.
    void handleListReply(const DesktopAPIResult &result, const QUuid &token,
                         const ConnectorSessionFence::Snapshot &snapshot, QPointer<DesktopBrowserModel> browser);
    void watchdogFired(const QUuid &token, const ConnectorSessionFence::Snapshot &snapshot,
                       QPointer<DesktopBrowserModel> browser);
    // Const, so asking changes nothing in the store. It takes a raw pointer, which will be null
    // when the caller's QPointer has lost its browser.
    bool replyIsCurrent(const ConnectorSessionFence::Snapshot &snapshot, DesktopBrowserModel *browser) const;
    // What a connector action does once the service accepted it.
    using ConnectorActionApply
        = std::function<void(const DesktopConnectorActionEnvelope &envelope, QPointer<DesktopBrowserModel> browser)>;
    // Connect and disconnect share their request, their fence and their error texts.
    void performConnectorAction(const ConnectorItem &connector, const QString &method, const QString &progressText,
                                const QString &failureText, const ConnectorSessionFence::Snapshot &snapshot,
                                DesktopBrowserModel *browser, ConnectorActionApply apply);
    // The apply step is kept by reference only for the length of this call, while
    // performConnectorAction takes its own copy, which can be moved into a callback that outlives
    // the caller's arguments.
    void handleConnectorActionReply(const DesktopAPIResult &result, const ConnectorSessionFence::Snapshot &snapshot,
                                    QPointer<DesktopBrowserModel> browser, const QString &failureText,
                                    const ConnectorActionApply &apply);
    void startAuthorizationPoll(const ConnectorSessionFence::Snapshot &snapshot, QPointer<DesktopBrowserModel> browser,
                                const ConnectorItem &connector);
    void pollTick(QTimer *timer, const ConnectorSessionFence::Snapshot &snapshot, QPointer<DesktopBrowserModel> browser,
                  const QString &connectorID);
    void cancelWatchdog();
    void dropAuthorizationTimer();

    // Go through these setters for every later change. Writing a member directly emits no signal,
    // so bound views would stay on the old value. A new connector list also changes
    // connectedCount, which shares the connectorsChanged signal.
    void setConnectors(const QList<ConnectorItem> &value);
    void setConnectorServiceDetail(const QString &value);
    void setRefreshingConnectors(bool value);
    void setHasLoadedConnectorState(bool value);
    void setPendingConnectorID(const std::optional<QString> &value);
    void setAwaitingConnectorSignIn(bool value);

    // Not owned, so a clock passed in must outlive the store's last reading of the time.
    ConnectorClock *m_clock = nullptr;
    // The fallback lives inside the store, so it is there for as long as the store is and needs no
    // deletion.
    ConnectorClock m_systemClock;

    WorkspaceSection m_selectedSection = WorkspaceSection::Overview;
    QList<AgentProfile> m_agents;
    QList<RequestItem> m_requests;
    QList<ApprovalItem> m_approvals;
    QList<ActivityItem> m_activity;
    QList<PricingPlan> m_plans;

    QList<ConnectorItem> m_connectors;
    // The text views show from the start, until something sets another one.
    QString m_connectorServiceDetail = QStringLiteral("Checking connected apps\u2026");
    bool m_isRefreshingConnectors = false;
    // The connector list starts empty too, so an empty list alone does not mean that the account
    // has no apps; this flag tells the two cases apart.
    bool m_hasLoadedConnectorState = false;
    std::optional<QString> m_pendingConnectorID;
    bool m_isAwaitingConnectorSignIn = false;
    // A default QDateTime is invalid, not a time in the past, so test isValid() before reading
    // this or m_connectorNextRefresh as a real limit.
    QDateTime m_connectorRetryAfter;
    // QPointer turns null by itself when the timer object is destroyed, so a deleted timer never
    // leaves a dangling pointer here. The watchdog below is held the same way.
    QPointer<QTimer> m_connectorAuthorizationTimer;
    int m_connectorAuthorizationChecks = 0;
    QDateTime m_connectorNextRefresh;
    RefreshGate m_connectorRefreshGate;
    // Starts as a fresh id instead of a null one, so a default-built token does not match it even
    // before the first request.
    QUuid m_connectorRequestID = QUuid::createUuid();
    QPointer<QTimer> m_connectorWatchdog;
    ConnectorSessionFence m_connectorSessionFence;
    // A connect or disconnect call is out (its reply may be dropped by the request layer).
    bool m_isConnectorActionInFlight = false;
    // Weak entries: a destroyed browser leaves a null item behind, and the list does not shrink by
    // itself, so loops must skip nulls.
    QList<QPointer<DesktopBrowserModel>> m_watchedBrowsers;
};
