#pragma once

#include "foundation/keyedlistmodel.h"

#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <optional>

class DesktopBrowserModel;

// Where a page can be handed over: the in-app browser, the desktop's default browser, and
// Google Chrome (or Chromium) when one is installed.
enum class OpenInTarget { InApp, DefaultBrowser, Chrome };

namespace OpenInTargets {
// "inApp", "default", "chrome"; any other text is no target.
std::optional<OpenInTarget> fromRaw(const QString &raw);
QString raw(OpenInTarget target);
} // namespace OpenInTargets

// The "Open in" rows every menu lists, from one table, keyed by the target's raw text: its
// title and symbol. The Chrome row is there only while a Chrome or Chromium is installed, named
// as installed; the in-app browser only where the menu offers it. Nothing is asked of the
// desktop until the first refresh.
class OpenInTargetListModel : public KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(DesktopBrowserModel *browser READ browser WRITE setBrowser NOTIFY browserChanged)
    Q_PROPERTY(bool includesInApp READ includesInApp WRITE setIncludesInApp NOTIFY includesInAppChanged)

public:
    enum Role { TargetIdRole = Qt::UserRole + 1, TitleRole, SymbolRole };
    Q_ENUM(Role)

    explicit OpenInTargetListModel(QObject *parent = nullptr);

    DesktopBrowserModel *browser() const { return m_browser; }
    void setBrowser(DesktopBrowserModel *browser);
    bool includesInApp() const { return m_includesInApp; }
    void setIncludesInApp(bool includes);

    // Asks again which browsers are installed: one may have come or gone since the menu
    // last opened.
    Q_INVOKABLE void refresh();
    // Hands the page the model shows to a target through the model's own operations.
    Q_INVOKABLE void openCurrentPage(const QString &targetID);

Q_SIGNALS:
    void browserChanged();
    void includesInAppChanged();

private:
    void rebuild();

    QPointer<DesktopBrowserModel> m_browser;
    bool m_includesInApp = false;
    // The installed Chrome's name when last asked; empty: none.
    QString m_chromeName;
};
