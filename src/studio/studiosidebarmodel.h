#pragma once

#include "host/desktopbrowsermodel.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "studio/destinationlistmodel.h"
#include "studio/threadlistmodel.h"

// The Studio sidebar as the view binds it: the search, the destinations, the saved
// conversations of the account, the identity lines and the account menu. The search is
// the only state it keeps; everything else is read from the model on each change.
class StudioSidebarModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(DesktopBrowserModel *browser READ browser WRITE setBrowser NOTIFY browserChanged)
    Q_PROPERTY(bool messagingPresented READ messagingPresented WRITE setMessagingPresented NOTIFY changed)
    Q_PROPERTY(bool searching READ searching NOTIFY changed)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY changed)
    Q_PROPERTY(QString searchToggleSymbol READ searchToggleSymbol NOTIFY changed)
    Q_PROPERTY(QString searchToggleHelp READ searchToggleHelp NOTIFY changed)

    // The destinations that match the search.
    Q_PROPERTY(DestinationListModel *destinationList READ destinationList CONSTANT)
    Q_PROPERTY(bool showsHistory READ showsHistory NOTIFY changed)
    Q_PROPERTY(QString historyLabel READ historyLabel NOTIFY changed)
    // The saved conversations it shows, as rows that live as long as their thread.
    Q_PROPERTY(ThreadListModel *threadList READ threadList CONSTANT)

    Q_PROPERTY(bool authenticated READ authenticated NOTIFY changed)
    Q_PROPERTY(QString statusTooltip READ statusTooltip NOTIFY changed)
    Q_PROPERTY(QString initials READ initials NOTIFY changed)
    Q_PROPERTY(QString nameLine READ nameLine NOTIFY changed)
    Q_PROPERTY(QString detailLine READ detailLine NOTIFY changed)
    // {kind: "text"|"separator"|"action", title, action, enabled, destructive}
    Q_PROPERTY(QVariantList accountMenu READ accountMenu NOTIFY changed)

public:
    explicit StudioSidebarModel(QObject *parent = nullptr);

    DesktopBrowserModel *browser() const { return m_browser; }
    void setBrowser(DesktopBrowserModel *browser);
    bool messagingPresented() const { return m_messagingPresented; }
    void setMessagingPresented(bool presented);
    bool searching() const { return m_searching; }
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString &text);
    QString searchToggleSymbol() const;
    QString searchToggleHelp() const;

    DestinationListModel *destinationList() const { return m_destinations; }
    bool showsHistory() const;
    QString historyLabel() const;
    ThreadListModel *threadList() const { return m_threads; }

    bool authenticated() const;
    QString statusTooltip() const;
    QString initials() const;
    QString nameLine() const;
    QString detailLine() const;
    QVariantList accountMenu() const;

    // Opens the search, or closes it and forgets the text.
    Q_INVOKABLE void toggleSearch();
    Q_INVOKABLE void clearSearch() { setSearchText(QString()); }
    // The destination at an index of the full list of nine.
    Q_INVOKABLE void activate(int index);
    Q_INVOKABLE void newChat();
    Q_INVOKABLE void openThread(const QString &threadID);
    Q_INVOKABLE void triggerAccountAction(const QString &action);

Q_SIGNALS:
    void browserChanged();
    void changed();

private:
    void refreshLists();

    QPointer<DesktopBrowserModel> m_browser;
    DestinationListModel *m_destinations;
    ThreadListModel *m_threads;
    bool m_messagingPresented = false;
    bool m_searching = false;
    QString m_searchText;
};
