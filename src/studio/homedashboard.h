#pragma once

#include "connectors/workspacestore.h"
#include "foundation/workspacemodels.h"
#include "host/desktopbrowsermodel.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include "studio/homelistmodel.h"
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
    // Entries {value, label, symbol}, keyed by label.
    Q_PROPERTY(HomeRowListModel *metricList READ metricList CONSTANT)
    Q_PROPERTY(bool hasActiveRequest READ hasActiveRequest NOTIFY changed)
    // {title, source, agent, lastUpdated, progress (always 0...1), percent}
    Q_PROPERTY(QVariantMap activeRequest READ activeRequestMap NOTIFY changed)
    // Entries {symbol, title, detail, value, actionTitle}, keyed by title.
    Q_PROPERTY(HomeRowListModel *setupList READ setupList CONSTANT)
    // Entries {symbol, title, detail}, keyed by title.
    Q_PROPERTY(HomeRowListModel *quickActionList READ quickActionList CONSTANT)
    // Entries {id, title, detail, timestamp, symbol, color, divider}, keyed by id.
    Q_PROPERTY(HomeRowListModel *activityList READ activityList CONSTANT)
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
    HomeRowListModel *metricList() const { return m_metricList; }
    HomeRowListModel *setupList() const { return m_setupList; }
    HomeRowListModel *quickActionList() const { return m_quickActionList; }
    HomeRowListModel *activityList() const { return m_activityList; }
    int panelRadius() const;

    // The view is drawn again (shown, or the window came back): the hour is read anew.
    Q_INVOKABLE void redraw() { Q_EMIT changed(); }
    Q_INVOKABLE void resume();
    Q_INVOKABLE void runSetup(int index);
    Q_INVOKABLE void runQuickAction(int index);

    static constexpr const char *reviewApprovalsPrompt
        = "Show me every item currently waiting for approval. Do not take any action until I choose one.";

Q_SIGNALS:
    void browserChanged();
    void storeChanged();
    void changed();

private:
    void takeFromStore();
    void refreshLists();

    HomeRowListModel *m_metricList;
    HomeRowListModel *m_setupList;
    HomeRowListModel *m_quickActionList;
    HomeRowListModel *m_activityList;

    QPointer<DesktopBrowserModel> m_browser;
    QPointer<WorkspaceStore> m_store;
    Clock m_clock;
    QList<RequestItem> m_requests;
    QList<ApprovalItem> m_approvals;
    QList<ActivityItem> m_activity;
    int m_agentCount = 8;
    int m_connectedCount = 0;
};
