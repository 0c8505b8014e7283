/*
 * Turns the tab list of one browser model into keyed rows for the tab strip. Setting the browser
 * links its tab-list, selection and destruction signals to one refresh, which reads the model
 * afresh and hands the complete row list to the base class. The guarded browser pointer is the
 * state held here.
 */
#include "browsing/browsertablistmodel.h"

#include "host/browsertab.h"
#include "host/desktopbrowsermodel.h"

BrowserTabListModel::BrowserTabListModel(QObject *parent)
    : KeyedListModel({"tabId", "title", "urlString", "isLoading", "symbol", "isSelected"}, parent)
{ }

void BrowserTabListModel::setBrowser(DesktopBrowserModel *browser)
{
    if (m_browser == browser)
        return;
    if (m_browser)
        disconnect(m_browser, nullptr, this, nullptr);
    m_browser = browser;
    if (browser) {
        connect(browser, &DesktopBrowserModel::browserTabsChanged, this, &BrowserTabListModel::refresh);
        connect(browser, &DesktopBrowserModel::selectedBrowserTabIDChanged, this, &BrowserTabListModel::refresh);
        // The pointer is already empty when this arrives: the rows go with the model.
        connect(browser, &QObject::destroyed, this, &BrowserTabListModel::refresh);
    }
    refresh();
    Q_EMIT browserChanged();
}

void BrowserTabListModel::refresh()
{
    QList<Row> rows;
    if (m_browser) {
        const QList<BrowserTabSnapshot> tabs = m_browser->browserTabs();
        const QUuid selected = m_browser->selectedBrowserTabIDValue();
        rows.reserve(tabs.size());
        for (const BrowserTabSnapshot &tab : tabs) {
            // The values stand in the order of the role names passed to the constructor; the two
            // lists must change together.
            rows.append(Row{tab.id.toString(QUuid::WithoutBraces),
                            {QVariant::fromValue(tab.id), tab.title, tab.urlString, tab.isLoading,
                             m_browser->tabPillSymbol(tab.urlString), !selected.isNull() && tab.id == selected}});
        }
    }
    setRows(rows);
}
