#pragma once

#include "browsing/monitorstore.h"
#include "foundation/keyedlistmodel.h"
#include "foundation/sessionmodels.h"

#include <QObject>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The monitor card's decisions: the pill's signal, the placeholder text, the buttons and
// the live view's kind, all from the account session and the store's state. The card binds
// to it and lays out; the rules are plain functions so they are tested as tables.
class MonitorButtonListModel;

class MonitorPanelModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(DaytonaMonitorStore *monitor READ monitor WRITE setMonitor NOTIFY inputsChanged)
    Q_PROPERTY(WorkspaceSessionState sessionState READ sessionState WRITE setSessionState NOTIFY inputsChanged)
    Q_PROPERTY(QUrl browserRunnerBase READ browserRunnerBase WRITE setBrowserRunnerBase NOTIFY inputsChanged)

    Q_PROPERTY(DesktopSurfaceSignal::Value effectiveSignal READ effectiveSignal NOTIFY derivedChanged)
    Q_PROPERTY(QString pillLabel READ pillLabel NOTIFY derivedChanged)
    Q_PROPERTY(QString emptyMessage READ emptyMessage NOTIFY derivedChanged)
    Q_PROPERTY(bool canOfferGuestDemo READ canOfferGuestDemo NOTIFY derivedChanged)
    // The buttons, left to right, keyed by action: a new screenshot of the run (every poll)
    // leaves them be, so a press or the focus on one is not lost.
    Q_PROPERTY(MonitorButtonListModel *buttonList READ buttonList CONSTANT)
    Q_PROPERTY(QString liveViewIdentity READ liveViewIdentity NOTIFY derivedChanged)
    Q_PROPERTY(bool showsSpinner READ showsSpinner NOTIFY derivedChanged)
    Q_PROPERTY(bool isSignedIn READ isSignedIn NOTIFY derivedChanged)

public:
    enum class Button { signIn, runDemo, retryAccess, start, refresh, pause, resume, control };

    explicit MonitorPanelModel(QObject *parent = nullptr);

    static DesktopSurfaceSignal::Value effectiveSignal(const WorkspaceSessionState &session,
                                                       DaytonaMonitorStore::ConnectionState state);
    static QString pillLabel(DesktopSurfaceSignal::Value signal);
    static QString emptyMessage(const WorkspaceSessionState &session, DaytonaMonitorStore::ConnectionState state,
                                const QString &failure);
    static bool canOfferGuestDemo(bool hasLiveView, DaytonaMonitorStore::ConnectionState state, bool hasSelectedRun);
    static QList<Button> buttons(const WorkspaceSessionState &session, DaytonaMonitorStore::ConnectionState state,
                                 bool hasLiveView, bool hasSelectedRun, bool canPause, bool canTakeControl);
    static QString buttonKey(Button button);
    static QString buttonTitle(Button button);
    // "browser-runner" for a runner control page of the base, "browserbase" otherwise.
    static QString liveViewIdentity(const QUrl &liveViewURL, const QUrl &runnerBase);

    DaytonaMonitorStore *monitor() const { return m_monitor; }
    void setMonitor(DaytonaMonitorStore *monitor);
    WorkspaceSessionState sessionState() const { return m_session; }
    void setSessionState(const WorkspaceSessionState &state);
    QUrl browserRunnerBase() const { return m_runnerBase; }
    void setBrowserRunnerBase(const QUrl &base);

    DesktopSurfaceSignal::Value effectiveSignal() const;
    QString pillLabel() const { return pillLabel(effectiveSignal()); }
    QString emptyMessage() const;
    bool canOfferGuestDemo() const;
    MonitorButtonListModel *buttonList() const { return m_buttons; }
    QString liveViewIdentity() const;
    bool showsSpinner() const;
    bool isSignedIn() const { return m_session.isAuthenticated(); }

    // The card's actions that go to the store (the account ones go to the model in QML).
    Q_INVOKABLE void trigger(const QString &key);

Q_SIGNALS:
    void inputsChanged();
    void derivedChanged();
    // "Control" with a live view: the card opens its sheet.
    void controlSheetRequested();

private:
    DaytonaMonitorStore::ConnectionState state() const;
    void refreshButtons();

    MonitorButtonListModel *m_buttons;
    QPointer<DaytonaMonitorStore> m_monitor;
    WorkspaceSessionState m_session;
    QUrl m_runnerBase;
};

// The monitor card's buttons, keyed by action: roles `buttonKey`, `title` and `symbol`.
class MonitorButtonListModel : public KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The monitor panel owns its buttons.")

public:
    enum Role { ButtonKeyRole = Qt::UserRole + 1, TitleRole, SymbolRole };
    Q_ENUM(Role)

    explicit MonitorButtonListModel(QObject *parent = nullptr);
    void setButtons(const QList<MonitorPanelModel::Button> &buttons);
};

// The latest screenshot of the followed run, scaled to fit and centred on black.
class MonitorFrameItem : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(DaytonaMonitorStore *monitor READ monitor WRITE setMonitor NOTIFY monitorChanged)

public:
    explicit MonitorFrameItem(QQuickItem *parent = nullptr);
    DaytonaMonitorStore *monitor() const { return m_monitor; }
    void setMonitor(DaytonaMonitorStore *monitor);
    void paint(QPainter *painter) override;

Q_SIGNALS:
    void monitorChanged();

private:
    QPointer<DaytonaMonitorStore> m_monitor;
};
