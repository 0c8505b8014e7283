#pragma once

#include "foundation/huddlemodels.h"
#include "foundation/sessionmodels.h"
#include "host/apiresponse.h"
#include "voice/huddlelistmodel.h"
#include "voice/voicerules.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUuid>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

#include "host/desktopbrowsermodel.h"
class QTimer;

// What the huddle screen uses of the model; tests give their own.
class HuddleHost
{
public:
    virtual ~HuddleHost() = default;
    virtual WorkspaceSessionState sessionState() const = 0;
    virtual void refreshWorkspaceSession() = 0;
    virtual void presentSignIn() = 0;
    virtual void requestAccessStatus(DesktopAPICompletion completion) = 0;
    virtual void startSession(const HuddleConfiguration &huddle,
                              std::function<void(const VoiceRules::StartOutcome &)> completion)
        = 0;
    virtual void stopSession() = 0;
    virtual void setMicrophoneMuted(bool muted) = 0;
    virtual void readSnapshot(std::function<void(const std::optional<HuddleSnapshot> &)> completion) = 0;
    virtual void interrupt() = 0;
    virtual void loadVoicePage() = 0;
    virtual void openExternal() = 0;
    virtual void setVoiceSignal(DesktopSurfaceSignal::Value signal) = 0;
    // A call that a previous screen started and that still runs in the page.
    virtual bool isCallLive() const = 0;
    // Asks the page whether that call still runs; the completion gets whether it does.
    virtual void confirmCall(std::function<void(bool live)> completion) = 0;
};

// The huddle screen's state: the call state with its status line, the roster with inclusion
// and model, the answer mode, the access check, starting and leaving a call, the snapshot
// read while live, and which controls are enabled. The QML screen creates one on each
// appearance, so every appearance starts afresh.
class HuddleScreenModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(DesktopBrowserModel *browser READ browser WRITE setBrowser NOTIFY browserChanged)
    Q_PROPERTY(CallState callState READ callState NOTIFY stateChanged)
    Q_PROPERTY(QString unavailableReason READ unavailableReason NOTIFY stateChanged)
    Q_PROPERTY(QString lastAction READ lastAction NOTIFY stateChanged)
    Q_PROPERTY(QString callStateTitle READ callStateTitle NOTIFY stateChanged)
    Q_PROPERTY(QString badgeLabel READ badgeLabel NOTIFY stateChanged)
    Q_PROPERTY(int selectionMode READ selectionMode WRITE setSelectionMode NOTIFY rosterChanged)
    Q_PROPERTY(QString modeExplanation READ modeExplanation NOTIFY rosterChanged)
    // The roster, the first five included agents for the header, and the conversation's turns.
    Q_PROPERTY(HuddleParticipantListModel *participantList READ participantList CONSTANT)
    Q_PROPERTY(HuddleParticipantListModel *headerParticipantList READ headerParticipantList CONSTANT)
    Q_PROPERTY(HuddleTurnListModel *turnList READ turnList CONSTANT)
    Q_PROPERTY(int activeCount READ activeCount NOTIFY rosterChanged)
    Q_PROPERTY(QString includeAllLabel READ includeAllLabel NOTIFY rosterChanged)
    Q_PROPERTY(HuddleSnapshot snapshot READ snapshot NOTIFY snapshotChanged)
    Q_PROPERTY(QString activeSpeakerDescription READ activeSpeakerDescription NOTIFY snapshotChanged)
    Q_PROPERTY(QString activity READ activity NOTIFY snapshotChanged)
    Q_PROPERTY(QString activityText READ activityText NOTIFY snapshotChanged)
    Q_PROPERTY(bool isParticipantsVisible READ isParticipantsVisible WRITE setParticipantsVisible NOTIFY
                   participantsVisibleChanged)
    Q_PROPERTY(bool isMicrophoneMuted READ isMicrophoneMuted NOTIFY microphoneMutedChanged)
    // The screen shows in a window that is neither minimised nor hidden. The snapshot reads
    // and the signal mark's clock run only then: a call left running behind a minimised
    // window costs the client nothing, and the first read on return catches up.
    Q_PROPERTY(bool isOnScreen READ isOnScreen WRITE setOnScreen NOTIFY onScreenChanged)
    // Enablement
    Q_PROPERTY(bool canEditRoster READ canEditRoster NOTIFY stateChanged)
    Q_PROPERTY(bool canMute READ canMute NOTIFY stateChanged)
    Q_PROPERTY(bool canInterrupt READ canInterrupt NOTIFY enablementChanged)
    Q_PROPERTY(bool canStart READ canStart NOTIFY enablementChanged)
    Q_PROPERTY(bool showsLeave READ showsLeave NOTIFY stateChanged)
    Q_PROPERTY(bool isLive READ isLive NOTIFY stateChanged)
    Q_PROPERTY(bool isActive READ isActive NOTIFY stateChanged)
    // A participant's model picker: OpenAI's realtime agent model, then Anthropic's (its name
    // from the model providers' table); the choice is usesAnthropic.
    Q_PROPERTY(QStringList modelChoices READ modelChoices CONSTANT)

public:
    enum CallState { Unavailable, Checking, SignInRequired, Ready, Connecting, Live };
    Q_ENUM(CallState)

    explicit HuddleScreenModel(QObject *parent = nullptr);
    ~HuddleScreenModel() override;

    DesktopBrowserModel *browser() const { return m_browser; }
    void setBrowser(DesktopBrowserModel *browser);
    // Tests drive the screen through their own host (not owned).
    void setHost(HuddleHost *host);

    CallState callState() const { return m_callState; }
    QString unavailableReason() const { return m_unavailableReason; }
    QString lastAction() const { return m_lastAction; }
    QString callStateTitle() const;
    QString badgeLabel() const;
    int selectionMode() const { return int(m_selectionMode); }
    void setSelectionMode(int mode);
    QString modeExplanation() const;
    QList<HuddleParticipant> participants() const { return m_participants; }
    QList<HuddleParticipant> activeParticipants() const;
    QList<HuddleParticipant> headerParticipants() const;
    HuddleParticipantListModel *participantList() const { return m_participantList; }
    HuddleParticipantListModel *headerParticipantList() const { return m_headerParticipantList; }
    HuddleTurnListModel *turnList() const { return m_turnList; }
    int activeCount() const { return int(activeParticipants().size()); }
    QString includeAllLabel() const;
    HuddleSnapshot snapshot() const { return m_snapshot; }
    QString activeSpeakerDescription() const;
    QString activity() const;
    QString activityText() const;
    bool isParticipantsVisible() const { return m_isParticipantsVisible; }
    void setParticipantsVisible(bool visible);
    bool isMicrophoneMuted() const { return m_isMicrophoneMuted; }
    bool isOnScreen() const { return m_isOnScreen; }
    void setOnScreen(bool onScreen);
    QUuid accessRequestID() const { return m_accessRequestID; }

    bool isActive() const { return m_callState == Connecting || m_callState == Live; }
    bool isLive() const { return m_callState == Live; }
    bool canEditRoster() const { return !isActive(); }
    bool canMute() const { return isLive(); }
    bool canInterrupt() const { return isLive() && m_snapshot.status == QLatin1String("speaking"); }
    bool canStart() const { return m_callState == Ready && activeCount() >= 1; }
    bool showsLeave() const { return isActive(); }

    // The badge of a turn's voice: each word capitalised, then " voice".
    Q_INVOKABLE static QString voiceBadge(const QString &voice);
    // The signal mark's bar height, in points.
    Q_INVOKABLE static int signalHeight(int index, int phase, bool animated);
    // How often the signal mark redraws, in milliseconds.
    Q_INVOKABLE int signalInterval() const { return isActive() ? 200 : 1000; }

    // The screen appeared: align with the session and check it again.
    Q_INVOKABLE void appear();
    void synchronizeAccess(const WorkspaceSessionState &state);
    // The account epoch was renewed: a dropped access reply must not leave the screen checking.
    void handleSessionRenewal();
    // The call ended without this screen (the page ended it, or the account changed).
    void handleCallEnded();
    void refreshAccessStatus();
    Q_INVOKABLE void startCall();
    Q_INVOKABLE void stopCall();
    Q_INVOKABLE void toggleParticipant(const QString &id);
    Q_INVOKABLE void includeAllOrClear();
    Q_INVOKABLE int providerFor(const QString &id) const;
    Q_INVOKABLE void setProvider(const QString &id, int provider);
    static QStringList modelChoices()
    {
        return {QStringLiteral("5.6 SOL"), TorvaneModelProvider(TorvaneModelProvider::Anthropic).title()};
    }
    // The model picker's two choices: Anthropic, or OpenAI for every other provider.
    Q_INVOKABLE bool usesAnthropic(const QString &id) const
    {
        return providerFor(id) == TorvaneModelProvider::Anthropic;
    }
    Q_INVOKABLE void setUsesAnthropic(const QString &id, bool anthropic)
    {
        setProvider(id, anthropic ? TorvaneModelProvider::Anthropic : TorvaneModelProvider::OpenAI);
    }
    Q_INVOKABLE void toggleMute();
    Q_INVOKABLE void interrupt();
    Q_INVOKABLE void reloadVoiceService();
    Q_INVOKABLE void openWebConsole();
    Q_INVOKABLE void signIn();

    // How long the screen waits between snapshot reads while live.
    static constexpr int snapshotIntervalMs = 350;

Q_SIGNALS:
    void browserChanged();
    void stateChanged();
    void rosterChanged();
    void snapshotChanged();
    void participantsVisibleChanged();
    void microphoneMutedChanged();
    void onScreenChanged();
    void enablementChanged();

private:
    HuddleHost *host() const { return m_host; }
    void setCallState(CallState state, const QString &lastAction, const QString &reason = {});
    void writeSignal();
    void requestAccess(const QString &statusLine);
    void handleAccessReply(const QUuid &requestID, const DesktopAPIResult &result);
    void setSnapshot(const HuddleSnapshot &snapshot);
    void restartSnapshotTask();
    void readSnapshotNow(quint64 generation);
    void refreshLists();

    QPointer<DesktopBrowserModel> m_browser;
    std::unique_ptr<HuddleHost> m_ownedHost;
    HuddleHost *m_host = nullptr;
    QList<QMetaObject::Connection> m_connections;

    CallState m_callState = Checking;
    QString m_unavailableReason;
    QString m_lastAction = QStringLiteral("Checking Kov AI account access");
    QUuid m_accessRequestID = QUuid::createUuid();
    HuddleSelectionMode::Value m_selectionMode = HuddleSelectionMode::Relevant;
    QList<HuddleParticipant> m_participants = HuddleParticipant::defaultRoster();
    HuddleSnapshot m_snapshot;
    bool m_isParticipantsVisible = true;
    bool m_isMicrophoneMuted = false;
    bool m_isOnScreen = true;
    // Each change of the call state ends the snapshot reads of the previous one.
    quint64 m_snapshotGeneration = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    HuddleParticipantListModel *m_participantList;
    HuddleParticipantListModel *m_headerParticipantList;
    HuddleTurnListModel *m_turnList;
};
