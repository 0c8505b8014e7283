#pragma once

#include "browsing/monitorrecords.h"
#include "host/apiresponse.h"

#include <QDateTime>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class DesktopBrowserModel;

// Follows one cloud browser run of the service, or the guest demo, and publishes what the
// monitor card shows. One per window, owned by the shell context; it holds the model weakly.
// Everything runs on the GUI thread; at most one refresh is out at a time.
class DaytonaMonitorStore : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The shell context owns the live monitor.")

    Q_PROPERTY(ConnectionState connectionState READ connectionState NOTIFY monitorChanged)
    Q_PROPERTY(QString failureMessage READ failureMessage NOTIFY monitorChanged)
    Q_PROPERTY(bool hasFrame READ hasFrame NOTIFY frameChanged)
    Q_PROPERTY(int frameSerial READ frameSerial NOTIFY frameChanged)
    Q_PROPERTY(QUrl liveViewURL READ liveViewURLValue NOTIFY liveViewURLChanged)
    Q_PROPERTY(bool hasSelectedRun READ hasSelectedRun NOTIFY monitorChanged)
    Q_PROPERTY(QDateTime capturedAt READ capturedAtValue NOTIFY monitorChanged)
    Q_PROPERTY(bool isBusy READ isBusy NOTIFY isBusyChanged)
    Q_PROPERTY(QString runTitle READ runTitle NOTIFY monitorChanged)
    Q_PROPERTY(QString pageLabel READ pageLabel NOTIFY monitorChanged)
    Q_PROPERTY(bool canPause READ canPause NOTIFY monitorChanged)
    Q_PROPERTY(bool canTakeControl READ canTakeControl NOTIFY monitorChanged)
    Q_PROPERTY(bool isPolling READ isPolling NOTIFY isPollingChanged)
    // The managed browser base, whose origin the runner's live views share.
    Q_PROPERTY(QUrl browserRunnerBase READ browserRunnerBase NOTIFY monitorChanged)
    // The provider's live-view domain that addresses are checked against.
    Q_PROPERTY(QString liveViewDomain READ liveViewDomain NOTIFY monitorChanged)

public:
    enum ConnectionState { Failed, Discovering, Waiting, Live, Paused, SignInRequired };
    Q_ENUM(ConnectionState)

    explicit DaytonaMonitorStore(QObject *parent = nullptr);
    ~DaytonaMonitorStore() override;

    // Binds the model weakly; its account changes end a refresh in flight.
    void setBrowser(DesktopBrowserModel *browser);
    DesktopBrowserModel *browser() const;
    // The pause between the end of one refresh and the next poll (2 s).
    void setPollInterval(std::chrono::milliseconds interval) { m_pollTimer.setInterval(interval); }
    // The provider's live-view domain (the build's by default).
    void setLiveViewDomain(const QString &domain);
    QString liveViewDomain() const { return m_liveViewDomain; }

    ConnectionState connectionState() const;
    QString failureMessage() const { return m_picture.failure; }
    const QImage &frame() const { return m_picture.frame; }
    bool hasFrame() const { return !m_picture.frame.isNull(); }
    int frameSerial() const { return m_frameSerial; }
    const std::optional<QUrl> &liveViewURL() const { return m_picture.liveViewURL; }
    QUrl liveViewURLValue() const { return m_picture.liveViewURL.value_or(QUrl()); }
    const std::optional<DaytonaRunSummary> &selectedRun() const { return m_selectedRun; }
    bool hasSelectedRun() const { return m_selectedRun.has_value(); }
    const std::optional<QDateTime> &capturedAt() const { return m_picture.capturedAt; }
    QDateTime capturedAtValue() const { return m_picture.capturedAt.value_or(QDateTime()); }
    bool isBusy() const { return m_isBusy; }
    bool isRequestInFlight() const { return m_isRequestInFlight; }
    bool isPolling() const { return m_polling; }
    bool isDemoActive() const { return m_picture.demoActive; }

    QUrl browserRunnerBase() const;
    QString runTitle() const;
    QString pageLabel() const;
    bool canPause() const;
    bool canTakeControl() const;

    // Follows a workflow identifier (empty: none), restarting the monitor when it changes.
    Q_INVOKABLE void followWorkflow(const QString &workflowID);
    // One refresh; cached: an unchanged live view or a finished demo is not asked for again.
    // done runs when the refresh ends, however it ends.
    void refresh(bool usingCachedLiveView, std::function<void()> done = {});
    Q_INVOKABLE void refreshNow() { refresh(false); }
    void clearMonitor();
    Q_INVOKABLE void toggleWatching();
    Q_INVOKABLE void startDesktop();
    Q_INVOKABLE void takeControl();
    Q_INVOKABLE void runGuestDemo();
    // Polling starts once; the card stops it when it leaves the screen.
    Q_INVOKABLE void startMonitoring();
    Q_INVOKABLE void stopMonitoring();

Q_SIGNALS:
    void monitorChanged();
    void frameChanged();
    void liveViewURLChanged();
    void isBusyChanged();
    void isPollingChanged();

private:
    using Reply = std::function<void(const DesktopAPIResult &)>;
    void send(const QString &path, const QString &method, const std::optional<QByteArray> &body, Reply reply);
    void publish(const MonitorPicture &next);
    void setConnection(MonitorConnection connection, const QString &failure = {});
    // The same for the steps of a refresh, which leave a pause alone.
    void publishFromRefresh(MonitorPicture next);
    void setRefreshConnection(MonitorConnection connection, const QString &failure = {});
    void setBusy(bool busy);
    // Ends the refresh that carries token; a stale token changes nothing.
    void finishRefresh(quint64 token, const std::optional<QString> &error = std::nullopt);
    bool isCurrent(quint64 token) const { return m_isRequestInFlight && token == m_refreshToken; }
    void listRuns(quint64 token);
    void showRun(quint64 token, const DaytonaRunSummary &run, bool cached);
    void fetchLiveContent(quint64 token, const DaytonaRunSummary &run);
    void fetchContent(quint64 token, const QString &path, const std::optional<QString> &expectedProvider);
    void fetchDemoLiveContent(quint64 token);
    void applyLiveContent(quint64 token, const QByteArray &body, const std::optional<QString> &expectedProvider);
    void sessionRenewed();
    void sessionStateChanged();
    // Drops everything of the previous account's runs: picture, demo, selection, followed run.
    void forgetAccountRuns();
    void pollTick();

    QPointer<DesktopBrowserModel> m_browser;
    MonitorPicture m_picture;
    std::optional<DaytonaRunSummary> m_selectedRun;
    std::optional<QString> m_demoSessionID;
    std::optional<QString> m_followedWorkflowID;
    // The signed-in account the picture belongs to; empty while nobody is signed in.
    QString m_accountID;
    bool m_isBusy = false;
    bool m_isRequestInFlight = false;
    bool m_pendingCached = false;
    quint64 m_refreshToken = 0;
    quint64 m_startToken = 0;
    std::function<void()> m_refreshDone;
    bool m_polling = false;
    QTimer m_pollTimer;
    int m_frameSerial = 0;
    QString m_liveViewDomain;
};
