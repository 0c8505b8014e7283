#pragma once

#include "host/desktopbrowsermodel.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "studio/agentteamlistmodel.h"

class TorvaneSettings;

// The agent team block of the Studio sidebar: the agents to list (defaults and the user's
// own, or the helpers of the open pack), their display codes, the creator, and the hand-off
// of a chosen agent to the chat. The selection, the creator and the draft are view state
// and are not kept.
class StudioAgentTeam : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(DesktopBrowserModel *browser READ browser WRITE setBrowser NOTIFY browserChanged)
    Q_PROPERTY(QString selectedTitle READ selectedTitle NOTIFY changed)
    Q_PROPERTY(bool creating READ creating WRITE setCreating NOTIFY changed)
    Q_PROPERTY(QString draftTitle READ draftTitle WRITE setDraftTitle NOTIFY changed)
    Q_PROPERTY(QStringList titles READ titles NOTIFY changed)
    // The team as the sidebar lists it.
    Q_PROPERTY(AgentTeamListModel *entryList READ entryList CONSTANT)
    Q_PROPERTY(QString packRowLabel READ packRowLabel NOTIFY changed)
    Q_PROPERTY(QString creatorToggleSymbol READ creatorToggleSymbol NOTIFY changed)
    Q_PROPERTY(QString creatorToggleHelp READ creatorToggleHelp NOTIFY changed)

public:
    explicit StudioAgentTeam(QObject *parent = nullptr);

    DesktopBrowserModel *browser() const { return m_browser; }
    void setBrowser(DesktopBrowserModel *browser);
    QString selectedTitle() const { return m_selectedTitle; }
    bool creating() const { return m_creating; }
    void setCreating(bool creating);
    QString draftTitle() const { return m_draftTitle; }
    void setDraftTitle(const QString &draft);
    QStringList titles() const;
    AgentTeamListModel *entryList() const { return m_entries; }
    QString packRowLabel() const;
    QString creatorToggleSymbol() const;
    QString creatorToggleHelp() const;

    Q_INVOKABLE void toggleCreator() { setCreating(!m_creating); }
    // A tap on an agent: select it, then hand the chat to it.
    Q_INVOKABLE void choose(const QString &title);
    Q_INVOKABLE void addAgent();
    Q_INVOKABLE void browsePacks();

Q_SIGNALS:
    void browserChanged();
    void changed();

private:
    TorvaneSettings *settings() const;
    void useAgent(const QString &title);

    QPointer<DesktopBrowserModel> m_browser;
    QString m_selectedTitle = QStringLiteral("Architect");
    bool m_creating = false;
    QString m_draftTitle;
    QMetaObject::Connection m_settingsConnection;
    AgentTeamListModel *m_entries;
};
