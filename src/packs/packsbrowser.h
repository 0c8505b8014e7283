#pragma once

// The state and rules behind the packs browser, the pack workspace view and the skills
// library; the QML lays them out and binds.

#include "foundation/agentpackmodels.h"
#include "foundation/workspacemodels.h"
#include "host/desktopbrowsermodel.h"
#include "packs/packlistmodel.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class TorvaneSettings;

// The packs browser: the audience and the selected and active packs (stored settings), the
// visible pack, activation and the view state of the detail column. Lists only the
// built-in catalog.
class AgentPacksBrowser : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(DesktopBrowserModel *browser READ browser WRITE setBrowser NOTIFY browserChanged)
    Q_PROPERTY(QString audienceRaw READ audienceRaw WRITE setAudienceRaw NOTIFY changed)
    Q_PROPERTY(bool isPersonal READ isPersonal NOTIFY changed)
    Q_PROPERTY(QString selectedPackID READ selectedPackID WRITE selectPack NOTIFY changed)
    Q_PROPERTY(QString activePackID READ activePackID NOTIFY changed)
    // The packs of the audience, and the helpers of the pack on screen.
    Q_PROPERTY(PackListModel *packList READ packList CONSTANT)
    Q_PROPERTY(PackHelperListModel *helperList READ helperList CONSTANT)
    Q_PROPERTY(PackWorkflowListModel *workflowList READ workflowList CONSTANT)
    Q_PROPERTY(bool hasVisiblePack READ hasVisiblePack NOTIFY changed)
    Q_PROPERTY(AgentUseCasePack selectedPack READ selectedPack NOTIFY changed)
    Q_PROPERTY(bool hasActivePack READ hasActivePack NOTIFY changed)
    Q_PROPERTY(AgentUseCasePack activePack READ activePack NOTIFY changed)
    Q_PROPERTY(QString audienceHelp READ audienceHelp NOTIFY changed)
    Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY changed)
    Q_PROPERTY(QString statusMessage READ statusMessage NOTIFY changed)
    Q_PROPERTY(bool policyExpanded READ policyExpanded WRITE setPolicyExpanded NOTIFY changed)
    Q_PROPERTY(QString restrictedNotice READ restrictedNotice NOTIFY changed)

public:
    explicit AgentPacksBrowser(QObject *parent = nullptr);

    DesktopBrowserModel *browser() const { return m_browser; }
    void setBrowser(DesktopBrowserModel *browser);
    // The settings it reads and writes; the shared ones unless set (tests).
    void setSettings(TorvaneSettings *settings);

    QString audienceRaw() const;
    void setAudienceRaw(const QString &raw);
    AgentPackAudience audience() const;
    bool isPersonal() const { return audience() == AgentPackAudience::Personal; }
    QString selectedPackID() const;
    Q_INVOKABLE void selectPack(const QString &id);
    QString activePackID() const;
    QList<AgentUseCasePack> packs() const;
    PackListModel *packList() const { return m_packList; }
    PackHelperListModel *helperList() const { return m_helperList; }
    PackWorkflowListModel *workflowList() const { return m_workflowList; }
    bool hasVisiblePack() const;
    AgentUseCasePack selectedPack() const;
    bool hasActivePack() const;
    AgentUseCasePack activePack() const;
    Q_INVOKABLE bool isActive(const QString &packID) const { return packID == activePackID(); }
    QString audienceHelp() const;
    QString emptyTitle() const;
    QString statusMessage() const { return m_statusMessage; }
    bool policyExpanded() const { return m_policyExpanded; }
    void setPolicyExpanded(bool expanded);
    // The restricted-pack notice, while the model holds it, so that the user sees it here.
    QString restrictedNotice() const;

    // Repairs the stored ids; each time the screen is shown.
    Q_INVOKABLE void normalizeSelection();
    void activate(const AgentUseCasePack &pack);
    Q_INVOKABLE void activateSelected() { activate(selectedPack()); }
    Q_INVOKABLE void openSelected();
    Q_INVOKABLE void openActive();
    Q_INVOKABLE void useHelper(const QString &helperID);
    Q_INVOKABLE void startWorkflow(const QString &workflowID);
    Q_INVOKABLE void openConnectors();
    // The pack a workspace route names, looked up like the model does (an empty pack when unknown).
    Q_INVOKABLE AgentUseCasePack packFor(const QString &id) const;

Q_SIGNALS:
    void browserChanged();
    void changed();

private:
    TorvaneSettings *settings() const;
    QString stored(const char *key, const char *fallback) const;
    void store(const char *key, const QString &value);
    void refreshLists();

    QPointer<DesktopBrowserModel> m_browser;
    QPointer<TorvaneSettings> m_settings;
    PackListModel *m_packList;
    PackHelperListModel *m_helperList;
    PackWorkflowListModel *m_workflowList;
    QString m_statusMessage;
    bool m_policyExpanded = false;
};

// One pack's workspace: the pack a workspace route names (as the model resolves it, served
// catalog first), its team with the main operator first, its starter workflows, and what the
// rail's rows do. An unknown pack or workflow does nothing.
class AgentPackWorkspace : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(DesktopBrowserModel *browser READ browser WRITE setBrowser NOTIFY browserChanged)
    Q_PROPERTY(QString packID READ packID WRITE setPackID NOTIFY packIDChanged)
    Q_PROPERTY(PackAgentListModel *agentList READ agentList CONSTANT)
    Q_PROPERTY(PackWorkflowListModel *workflowList READ workflowList CONSTANT)

public:
    explicit AgentPackWorkspace(QObject *parent = nullptr);

    DesktopBrowserModel *browser() const { return m_browser; }
    void setBrowser(DesktopBrowserModel *browser);
    QString packID() const { return m_packID; }
    void setPackID(const QString &id);
    PackAgentListModel *agentList() const { return m_agentList; }
    PackWorkflowListModel *workflowList() const { return m_workflowList; }

    // Switches the chat page to this pack unless the model already shows its workspace.
    Q_INVOKABLE void show();
    // Opens the pack's workspace, with one of its helpers when helperID names one.
    Q_INVOKABLE void open(const QString &helperID = {});
    // The empty id, or one the pack does not have, is the main operator.
    Q_INVOKABLE void selectHelper(const QString &helperID);
    Q_INVOKABLE void prepareWorkflow(const QString &workflowID);
    Q_INVOKABLE void useHelper(const QString &helperID);

Q_SIGNALS:
    void browserChanged();
    void packIDChanged();

private:
    std::optional<AgentUseCasePack> pack() const;
    void refreshLists();

    QPointer<DesktopBrowserModel> m_browser;
    QString m_packID;
    PackAgentListModel *m_agentList;
    PackWorkflowListModel *m_workflowList;
};

// The skills library: its search text and the skills it shows.
class SkillsLibraryModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(DesktopBrowserModel *browser READ browser WRITE setBrowser NOTIFY browserChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY changed)
    Q_PROPERTY(SkillListModel *skillList READ skillList CONSTANT)

public:
    explicit SkillsLibraryModel(QObject *parent = nullptr);
    DesktopBrowserModel *browser() const { return m_browser; }
    void setBrowser(DesktopBrowserModel *browser);
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString &text);
    QList<TorvaneSkill> visibleSkills() const;
    SkillListModel *skillList() const { return m_skillList; }
    Q_INVOKABLE void use(const QString &skillID);

Q_SIGNALS:
    void browserChanged();
    void changed();

private:
    QPointer<DesktopBrowserModel> m_browser;
    QString m_searchText;
    SkillListModel *m_skillList;
};
