#pragma once

// The state behind the "Agent phone" settings section: which of its four faces shows, every
// derived text of the line card, the recent calls, and the three presentation flags of the
// sheets and the disconnect confirmation. Every phone datum comes from the host model.

#include "foundation/keyedlistmodel.h"
#include "foundation/phonemodels.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class DesktopBrowserModel;
Q_MOC_INCLUDE("host/desktopbrowsermodel.h")

// The first six recent calls, in the service's order, as the rows of "Recent calls", keyed by
// call id.
class AgentPhoneCallListModel : public KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The section owns its calls.")

public:
    enum Role {
        RemoteNumberRole = Qt::UserRole + 1,
        DetailRole, // the purpose, else the agent's name
        StatusRole,
        TimeRole,
        InboundRole,
        ShowsDividerRole, // every row but the last one shown
    };
    static constexpr int maximumRows = 6;

    explicit AgentPhoneCallListModel(QObject *parent = nullptr);

    void setCalls(const QList<AgentPhoneCall> &calls);
};

class AgentPhoneSection : public QObject
{
    Q_OBJECT
    QML_ELEMENT

public:
    // The main block: the first case that applies.
    enum class Face { SignedOut, Checking, Empty, Line };
    Q_ENUM(Face)
    // The voice backend line of the empty state.
    enum class Backend { Unknown, Ready, SetupRequired };
    Q_ENUM(Backend)

private:
    Q_PROPERTY(DesktopBrowserModel *browser READ browser WRITE setBrowser NOTIFY browserChanged)
    Q_PROPERTY(Face face READ face NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QString warningText READ warningText NOTIFY changed)
    // Empty state
    Q_PROPERTY(Backend backend READ backend NOTIFY changed)
    Q_PROPERTY(QString missingText READ missingText NOTIFY changed)
    Q_PROPERTY(bool connectEnabled READ connectEnabled NOTIFY changed)
    // Line card
    Q_PROPERTY(QString lineLabel READ lineLabel NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(bool statusHealthy READ statusHealthy NOTIFY changed)
    Q_PROPERTY(QString phoneNumber READ phoneNumber NOTIFY changed)
    Q_PROPERTY(QString modelText READ modelText NOTIFY changed)
    Q_PROPERTY(QString agentName READ agentName NOTIFY changed)
    Q_PROPERTY(QString voiceText READ voiceText NOTIFY changed)
    Q_PROPERTY(bool inboundEnabled READ inboundEnabled NOTIFY changed)
    Q_PROPERTY(QString inboundDetail READ inboundDetail NOTIFY changed)
    Q_PROPERTY(bool outboundEnabled READ outboundEnabled NOTIFY changed)
    Q_PROPERTY(QString outboundDetail READ outboundDetail NOTIFY changed)
    Q_PROPERTY(bool placeCallEnabled READ placeCallEnabled NOTIFY changed)
    Q_PROPERTY(bool hasCalls READ hasCalls NOTIFY changed)
    Q_PROPERTY(AgentPhoneCallListModel *calls READ calls CONSTANT)
    // Presentation
    Q_PROPERTY(bool setupPresented READ setupPresented WRITE setSetupPresented NOTIFY setupPresentedChanged)
    Q_PROPERTY(bool outboundPresented READ outboundPresented WRITE setOutboundPresented NOTIFY outboundPresentedChanged)
    Q_PROPERTY(bool disconnectConfirmationPresented READ disconnectConfirmationPresented WRITE
                   setDisconnectConfirmationPresented NOTIFY disconnectConfirmationPresentedChanged)

public:
    explicit AgentPhoneSection(QObject *parent = nullptr);

    DesktopBrowserModel *browser() const;
    void setBrowser(DesktopBrowserModel *browser);

    Face face() const;
    bool busy() const;
    QString errorText() const;
    QString warningText() const;
    Backend backend() const;
    QString missingText() const;
    bool connectEnabled() const;
    QString lineLabel() const;
    QString statusText() const;
    bool statusHealthy() const;
    QString phoneNumber() const;
    QString modelText() const;
    QString agentName() const;
    QString voiceText() const;
    bool inboundEnabled() const;
    QString inboundDetail() const;
    bool outboundEnabled() const;
    QString outboundDetail() const;
    bool placeCallEnabled() const;
    bool hasCalls() const;
    AgentPhoneCallListModel *calls() { return &m_calls; }

    bool setupPresented() const { return m_setupPresented; }
    void setSetupPresented(bool value);
    bool outboundPresented() const { return m_outboundPresented; }
    void setOutboundPresented(bool value);
    bool disconnectConfirmationPresented() const { return m_disconnectConfirmationPresented; }
    void setDisconnectConfirmationPresented(bool value);

    // The section is shown: a signed-in account whose line is not loaded yet loads it.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void presentSetup();
    Q_INVOKABLE void presentOutbound();
    Q_INVOKABLE void presentDisconnectConfirmation();
    // "Disconnect number": the outcome shows only through the published state.
    Q_INVOKABLE void confirmDisconnect();
    Q_INVOKABLE void openTwilioConsole();
    static QUrl twilioConsoleURL();

Q_SIGNALS:
    void browserChanged();
    void changed();
    void setupPresentedChanged();
    void outboundPresentedChanged();
    void disconnectConfirmationPresentedChanged();

private:
    void followAccount();
    AgentPhoneState state() const;
    std::optional<AgentPhoneLine> line() const;

    QPointer<DesktopBrowserModel> m_browser;
    QList<QMetaObject::Connection> m_connections;
    // The signed-in account the sheets were opened for; empty when none.
    QString m_accountID;
    AgentPhoneCallListModel m_calls;
    bool m_setupPresented = false;
    bool m_outboundPresented = false;
    bool m_disconnectConfirmationPresented = false;
};
