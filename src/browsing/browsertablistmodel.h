#pragma once

#include "foundation/keyedlistmodel.h"
#include "host/desktopbrowsermodel.h"

#include <QPointer>
#include <QtQml/qqmlregistration.h>

// The tab strip's rows: one per in-app tab, in the model's order, keyed by the tab's id.
// The model republishes its whole tab list on every page event; this follows it row by row,
// so a pill lives as long as its tab and a title or spinner change touches only its row.
class BrowserTabListModel : public KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(DesktopBrowserModel *browser READ browser WRITE setBrowser NOTIFY browserChanged)

public:
    enum Role { TabIdRole = Qt::UserRole + 1, TitleRole, UrlStringRole, IsLoadingRole, SymbolRole, IsSelectedRole };
    Q_ENUM(Role)

    explicit BrowserTabListModel(QObject *parent = nullptr);

    DesktopBrowserModel *browser() const { return m_browser; }
    void setBrowser(DesktopBrowserModel *browser);

Q_SIGNALS:
    void browserChanged();

private:
    void refresh();

    QPointer<DesktopBrowserModel> m_browser;
};
