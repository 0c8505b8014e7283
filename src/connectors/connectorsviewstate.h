#pragma once

#include "connectors/connectorlistmodel.h"
#include "connectors/connectorrules.h"
#include "connectors/workspacestore.h"
#include "foundation/sessionmodels.h"
#include "foundation/workspacemodels.h"
#include "host/desktopbrowsermodel.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The connectors screen's own state (search, scope, filter, the two sheets and the
// disconnect confirmation) and everything it derives from the store: the lists it draws,
// which state panel shows and the texts. Each screen makes one; every control calls one
// operation here, which calls the store or the model.
class ConnectorsViewState : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(WorkspaceStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(DesktopBrowserModel *browser READ browser WRITE setBrowser NOTIFY browserChanged)

    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(QString selectedScope READ selectedScope WRITE setSelectedScope NOTIFY selectedScopeChanged)
    Q_PROPERTY(QString selectedFilter READ selectedFilter WRITE setSelectedFilter NOTIFY selectedFilterChanged)
    Q_PROPERTY(bool isAddingConnector READ isAddingConnector WRITE setAddingConnector NOTIFY isAddingConnectorChanged)
    Q_PROPERTY(bool hasSelectedConnector READ hasSelectedConnector NOTIFY selectedConnectorChanged)
    Q_PROPERTY(ConnectorItem selectedConnector READ selectedConnector NOTIFY selectedConnectorChanged)
    Q_PROPERTY(bool isConfirmingDisconnect READ isConfirmingDisconnect NOTIFY confirmingDisconnectChanged)
    Q_PROPERTY(QString disconnectButtonTitle READ disconnectButtonTitle NOTIFY confirmingDisconnectChanged)

    // The scope tabs and filter menu: [{raw, title}] in case order.
    Q_PROPERTY(QVariantList scopes READ scopes CONSTANT)
    Q_PROPERTY(QVariantList filters READ filters CONSTANT)
    Q_PROPERTY(bool isFilterActive READ isFilterActive NOTIFY selectedFilterChanged)

    // Derived lists and the state area. The lists follow the store and the search, scope
    // and filter row by row: a refresh that brings the same connectors signals nothing.
    Q_PROPERTY(ConnectorListModel *installedList READ installedList CONSTANT)
    Q_PROPERTY(ConnectorListModel *featuredList READ featuredList CONSTANT)
    Q_PROPERTY(ConnectorSectionListModel *sectionList READ sectionList CONSTANT)
    Q_PROPERTY(ConnectorListModel *availableList READ availableList CONSTANT)
    Q_PROPERTY(StateArea stateArea READ stateArea NOTIFY stateAreaChanged)
    Q_PROPERTY(QString emptyResultsDescription READ emptyResultsDescription NOTIFY searchTextChanged)
    Q_PROPERTY(QString emptyResultsButtonTitle READ emptyResultsButtonTitle NOTIFY searchTextChanged)

public:
    enum StateArea { NoStatePanel, LoadingPanel, LoadFailurePanel, EmptyResultsPanel };
    Q_ENUM(StateArea)

    explicit ConnectorsViewState(QObject *parent = nullptr);

    WorkspaceStore *store() const { return m_store; }
    void setStore(WorkspaceStore *store);
    DesktopBrowserModel *browser() const { return m_browser; }
    void setBrowser(DesktopBrowserModel *browser);

    QString searchText() const { return m_searchText; }
    void setSearchText(const QString &text);
    QString selectedScope() const { return m_scope.raw(); }
    void setSelectedScope(const QString &raw);
    QString selectedFilter() const { return m_filter.raw(); }
    void setSelectedFilter(const QString &raw);
    bool isAddingConnector() const { return m_isAddingConnector; }
    void setAddingConnector(bool adding);
    bool hasSelectedConnector() const { return m_selectedConnector.has_value(); }
    ConnectorItem selectedConnector() const { return m_selectedConnector.value_or(ConnectorItem()); }
    bool isConfirmingDisconnect() const { return m_confirmingDisconnect.has_value(); }
    QString disconnectButtonTitle() const;

    static QVariantList scopes();
    static QVariantList filters();
    bool isFilterActive() const { return m_filter != ConnectorFilter::All; }

    QList<ConnectorItem> visibleConnectors() const;
    QList<ConnectorItem> installedConnectors() const;
    QList<ConnectorItem> availableConnectors() const;
    StateArea stateArea() const;
    QString emptyResultsDescription() const;
    QString emptyResultsButtonTitle() const;

    ConnectorListModel *installedList() const { return m_installedList; }
    ConnectorListModel *featuredList() const { return m_featuredList; }
    ConnectorSectionListModel *sectionList() const { return m_sectionList; }
    ConnectorListModel *availableList() const { return m_availableList; }

    // ---- Actions -------------------------------------------------------------------------
    // The screen appeared: an unforced refresh, and from now on session changes are followed.
    Q_INVOKABLE void shown();
    Q_INVOKABLE void hidden();
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void openSettings();
    // Connect, or Manage on a connected row: both ask the store to connect.
    Q_INVOKABLE void use(const ConnectorItem &connector);
    Q_INVOKABLE void showDetails(const ConnectorItem &connector);
    Q_INVOKABLE void closeDetails();
    // The details sheet's primary button.
    Q_INVOKABLE void toggleSelected();
    Q_INVOKABLE void confirmDisconnect();
    Q_INVOKABLE void cancelDisconnect();
    Q_INVOKABLE void resetSearchAndFilter();
    // "Connect" in the add sheet: starts the connection and closes the sheet.
    Q_INVOKABLE void connectFromAddSheet(const ConnectorItem &connector);

Q_SIGNALS:
    void storeChanged();
    void browserChanged();
    void searchTextChanged();
    void selectedScopeChanged();
    void selectedFilterChanged();
    void isAddingConnectorChanged();
    void selectedConnectorChanged();
    void confirmingDisconnectChanged();
    void stateAreaChanged();

private:
    void sessionStateChanged();
    void storeConnectorsChanged();
    void inputsChanged();
    void refreshLists();
    void setSelectedConnector(const std::optional<ConnectorItem> &connector);
    void setConfirmingDisconnect(const std::optional<ConnectorItem> &connector);

    QPointer<WorkspaceStore> m_store;
    QList<ConnectorItem> m_shownConnectors;
    ConnectorListModel *m_installedList;
    ConnectorListModel *m_featuredList;
    ConnectorSectionListModel *m_sectionList;
    ConnectorListModel *m_availableList;
    QPointer<DesktopBrowserModel> m_browser;
    QString m_searchText;
    ConnectorScope m_scope = ConnectorScope::All;
    ConnectorFilter m_filter = ConnectorFilter::All;
    bool m_isAddingConnector = false;
    std::optional<ConnectorItem> m_selectedConnector;
    std::optional<ConnectorItem> m_confirmingDisconnect;
    bool m_isShown = false;
    WorkspaceSessionState m_lastSessionState;
};

// What the connector marks and rows look up by id: the logo to draw and the capability
// line of the catalog. Shared by the screen and both sheets.
class ConnectorPresentation : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    // {kind, text, color}: kind is a service ("gmail", ...), "document" or "letters".
    Q_INVOKABLE static QVariantMap logo(const QString &connectorID);
    Q_INVOKABLE static QString capabilityText(const ConnectorItem &connector);
    // What a row's main button says instead of "Connect" for an app that cannot be connected
    // yet ("Coming soon", "Unavailable", "Needs setup"); empty when it can act.
    Q_INVOKABLE static QString blockedLabel(const ConnectorItem &connector);
    Q_INVOKABLE static int detailsCornerRadius(const QString &themeId);
};
