#pragma once

#include "connectors/workspacestore.h"
#include "foundation/workspacemodels.h"
#include "host/desktopbrowsermodel.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>

// The home dashboard as the view binds it: the greeting, the status rail, the request to
// continue, the setup rows, the quick actions and the recent activity. It keeps no state of
// its own and sends no request; each control makes one call on the model.
//
// The request, approval and activity lists, the roster size and the connected count are the
// workspace store's: set `store`, and the dashboard follows it. Without a store (tests that
// set the lists directly) it holds what a new store holds: empty lists, the built-in roster
// of eight, nothing connected.
class HomeDashboard : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(DesktopBrowserModel *browser READ browser WRITE setBrowser NOTIFY browserChanged)
    Q_PROPERTY(WorkspaceStore *store READ store WRITE setStore NOTIFY storeChanged)
    // Inputs the workspace store binds.
    Q_PROPERTY(QList<RequestItem> requests READ requests WRITE setRequests NOTIFY changed)
    Q_PROPERTY(QList<ApprovalItem> approvals READ approvals WRITE setApprovals NOTIFY changed)
    Q_PROPERTY(QList<ActivityItem> activity READ activity WRITE setActivity NOTIFY changed)
    Q_PROPERTY(int agentCount READ agentCount WRITE setAgentCount NOTIFY changed)
    Q_PROPERTY(int connectedCount READ connectedCount WRITE setConnectedCount NOTIFY changed)

    Q_PROPERTY(QString greeting READ greeting NOTIFY changed)
    // {value, label, symbol}
    Q_PROPERTY(QVariantList metrics READ metrics NOTIFY changed)
    Q_PROPERTY(bool hasActiveRequest READ hasActiveRequest NOTIFY changed)
    // {title, source, agent, lastUpdated, progress (always 0...1), percent}
    Q_PROPERTY(QVariantMap activeRequest READ activeRequestMap NOTIFY changed)
    // {symbol, title, detail, value, actionTitle}
    Q_PROPERTY(QVariantList setupRows READ setupRows NOTIFY changed)
    // {symbol, title, detail}
    Q_PROPERTY(QVariantList quickActions READ quickActions CONSTANT)
    // {id, title, detail, timestamp, symbol, color, divider}
    Q_PROPERTY(QVariantList activityRows READ activityRows NOTIFY changed)
    Q_PROPERTY(int panelRadius READ panelRadius NOTIFY changed)

public:
    using Clock = std::function<QDateTime()>;

    explicit HomeDashboard(QObject *parent = nullptr);

    // The clock every dashboard created from now on reads (tests fix the time of day);
    // none restores the system clock.
    static void setDefaultClock(Clock clock);
    void setClock(Clock clock);

    DesktopBrowserModel *browser() const { return m_browser; }
    void setBrowser(DesktopBrowserModel *browser);
    WorkspaceStore *store() const { return m_store; }
    void setStore(WorkspaceStore *store);
    QList<RequestItem> requests() const { return m_requests; }
    void setRequests(const QList<RequestItem> &requests);
    QList<ApprovalItem> approvals() const { return m_approvals; }
    void setApprovals(const QList<ApprovalItem> &approvals);
    QList<ActivityItem> activity() const { return m_activity; }
    void setActivity(const QList<ActivityItem> &activity);
    int agentCount() const { return m_agentCount; }
    void setAgentCount(int count);
    int connectedCount() const { return m_connectedCount; }
    void setConnectedCount(int count);

    QString greeting() const;
    QVariantList metrics() const;
    bool hasActiveRequest() const;
    QVariantMap activeRequestMap() const;
    QVariantList setupRows() const;
    QVariantList quickActions() const;
    QVariantList activityRows() const;
    int panelRadius() const;

    // The view is drawn again (shown, or the window came back): the hour is read anew.
    Q_INVOKABLE void redraw() { Q_EMIT changed(); }
    Q_INVOKABLE void resume();
    Q_INVOKABLE void runSetup(int index);
    Q_INVOKABLE void runQuickAction(int index);

    static constexpr const char *reviewApprovalsPrompt =
        "Show me every item currently waiting for approval. Do not take any action until I choose one.";

Q_SIGNALS:
    void browserChanged();
    void storeChanged();
    void changed();

private:
    void takeFromStore();

    QPointer<DesktopBrowserModel> m_browser;
    QPointer<WorkspaceStore> m_store;
    Clock m_clock;
    QList<RequestItem> m_requests;
    QList<ApprovalItem> m_approvals;
    QList<ActivityItem> m_activity;
    int m_agentCount = 8;
    int m_connectedCount = 0;
};
