#pragma once

// The fields of the two agent phone sheets, held by one object per opening so that nothing
// typed (the Twilio Auth Token included) outlives the sheet. Each sends exactly one request
// through the host model, finishes on success and shows the failure in the sheet otherwise.

#include "foundation/keyedlistmodel.h"
#include "foundation/phonemodels.h"
#include "phone/phonesectionrules.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class DesktopBrowserModel;
Q_MOC_INCLUDE("host/desktopbrowsermodel.h")

// The agents a line can be routed to, in the service's order, as the setup sheet's picker
// lists them: the name over the voice, capitalized. Keyed by agent id.
class AgentPhoneAgentListModel : public KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The setup form owns its agent list.")

public:
    enum Role { IdRole = Qt::UserRole + 1, NameRole, VoiceRole };

    explicit AgentPhoneAgentListModel(QObject *parent = nullptr);

    void setAgents(const QList<AgentPhoneAgent> &agents);
};

// Linking a Twilio number to an agent, or editing the routing of the linked one.
class AgentPhoneSetupForm : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(DesktopBrowserModel *browser READ browser WRITE setBrowser NOTIFY browserChanged)
    Q_PROPERTY(bool editing READ editing NOTIFY fieldsChanged)
    Q_PROPERTY(QString title READ title NOTIFY fieldsChanged)
    Q_PROPERTY(QString confirmTitle READ confirmTitle NOTIFY fieldsChanged)
    Q_PROPERTY(QString lineNumber READ lineNumber NOTIFY fieldsChanged)
    Q_PROPERTY(QString accountSid READ accountSid WRITE setAccountSid NOTIFY fieldsChanged)
    Q_PROPERTY(QString authToken READ authToken WRITE setAuthToken NOTIFY fieldsChanged)
    Q_PROPERTY(QString phoneNumber READ phoneNumber WRITE setPhoneNumber NOTIFY fieldsChanged)
    Q_PROPERTY(QString label READ label WRITE setLabel NOTIFY fieldsChanged)
    Q_PROPERTY(QString agentId READ agentId WRITE setAgentId NOTIFY fieldsChanged)
    Q_PROPERTY(bool inboundEnabled READ inboundEnabled WRITE setInboundEnabled NOTIFY fieldsChanged)
    Q_PROPERTY(bool outboundEnabled READ outboundEnabled WRITE setOutboundEnabled NOTIFY fieldsChanged)
    Q_PROPERTY(
        QString allowedInboundCallers READ allowedInboundCallers WRITE setAllowedInboundCallers NOTIFY fieldsChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorMessageChanged)
    // The picker: one row per agent; the chosen one's index, -1 for none.
    Q_PROPERTY(AgentPhoneAgentListModel *agents READ agents CONSTANT)
    Q_PROPERTY(int agentIndex READ agentIndex NOTIFY stateChanged)
    Q_PROPERTY(QString agentNote READ agentNote NOTIFY stateChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY fieldsChanged)
    Q_PROPERTY(bool saveEnabled READ saveEnabled NOTIFY stateChanged)
    Q_PROPERTY(bool cancelEnabled READ cancelEnabled NOTIFY stateChanged)

public:
    explicit AgentPhoneSetupForm(QObject *parent = nullptr);

    DesktopBrowserModel *browser() const;
    // Takes the model and starts from its current line: none links a new number.
    void setBrowser(DesktopBrowserModel *browser);

    bool editing() const { return m_line.has_value(); }
    QString title() const;
    QString confirmTitle() const;
    QString lineNumber() const { return m_line ? m_line->phoneNumber : QString(); }
    QString accountSid() const { return m_fields.accountSid; }
    void setAccountSid(const QString &value);
    QString authToken() const { return m_fields.authToken; }
    void setAuthToken(const QString &value);
    QString phoneNumber() const { return m_fields.phoneNumber; }
    void setPhoneNumber(const QString &value);
    QString label() const { return m_fields.label; }
    void setLabel(const QString &value);
    QString agentId() const { return m_fields.agentId; }
    void setAgentId(const QString &value);
    bool inboundEnabled() const { return m_fields.inboundEnabled; }
    void setInboundEnabled(bool value);
    bool outboundEnabled() const { return m_fields.outboundEnabled; }
    void setOutboundEnabled(bool value);
    QString allowedInboundCallers() const { return m_fields.allowedInboundCallers; }
    void setAllowedInboundCallers(const QString &value);
    QString errorMessage() const { return m_errorMessage; }

    AgentPhoneAgentListModel *agents() { return &m_agents; }
    int agentIndex() const;
    QString agentNote() const;
    bool canSave() const;
    QStringList allowedCallers() const;
    bool saveEnabled() const;
    bool cancelEnabled() const;

    // Chooses the picker's entry at index.
    Q_INVOKABLE void selectAgent(int index);
    Q_INVOKABLE void save();

Q_SIGNALS:
    void browserChanged();
    void fieldsChanged();
    void errorMessageChanged();
    void stateChanged();
    // Saved: the sheet closes.
    void finished();

private:
    void start();
    void setErrorMessage(const QString &value);
    QList<AgentPhoneAgent> phoneAgents() const;
    std::optional<AgentPhoneAgent> chosenAgent() const;

    QPointer<DesktopBrowserModel> m_browser;
    QList<QMetaObject::Connection> m_connections;
    std::optional<AgentPhoneLine> m_line;
    AgentPhoneAgentListModel m_agents;
    PhoneSectionRules::SetupFields m_fields;
    QString m_errorMessage;
};

// Asking the agent to place one outbound call, confirmed a second time first.
class AgentPhoneOutboundForm : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(DesktopBrowserModel *browser READ browser WRITE setBrowser NOTIFY browserChanged)
    Q_PROPERTY(QString destination READ destination WRITE setDestination NOTIFY fieldsChanged)
    Q_PROPERTY(QString purpose READ purpose WRITE setPurpose NOTIFY fieldsChanged)
    Q_PROPERTY(bool canPlaceCall READ canPlaceCall NOTIFY fieldsChanged)
    Q_PROPERTY(bool reviewEnabled READ reviewEnabled NOTIFY stateChanged)
    Q_PROPERTY(bool cancelEnabled READ cancelEnabled NOTIFY stateChanged)
    Q_PROPERTY(bool confirmationPresented READ confirmationPresented WRITE setConfirmationPresented NOTIFY
                   confirmationPresentedChanged)
    Q_PROPERTY(QString confirmationText READ confirmationText NOTIFY stateChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorMessageChanged)

public:
    explicit AgentPhoneOutboundForm(QObject *parent = nullptr);

    DesktopBrowserModel *browser() const;
    void setBrowser(DesktopBrowserModel *browser);
    QString destination() const { return m_destination; }
    void setDestination(const QString &value);
    QString purpose() const { return m_purpose; }
    void setPurpose(const QString &value);
    bool canPlaceCall() const;
    bool reviewEnabled() const;
    bool cancelEnabled() const;
    bool confirmationPresented() const { return m_confirmationPresented; }
    void setConfirmationPresented(bool value);
    QString confirmationText() const;
    QString errorMessage() const { return m_errorMessage; }

    // "Review call…": only asks for the confirmation.
    Q_INVOKABLE void review();
    // "Place call" in the confirmation.
    Q_INVOKABLE void placeCall();

Q_SIGNALS:
    void browserChanged();
    void fieldsChanged();
    void stateChanged();
    void confirmationPresentedChanged();
    void errorMessageChanged();
    void finished();

private:
    void setErrorMessage(const QString &value);

    QPointer<DesktopBrowserModel> m_browser;
    QList<QMetaObject::Connection> m_connections;
    QString m_destination;
    QString m_purpose;
    bool m_confirmationPresented = false;
    QString m_errorMessage;
};
