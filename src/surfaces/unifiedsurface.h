#pragma once

#include "foundation/themechoicelistmodel.h"
#include "host/desktopbrowsermodel.h"
#include "surfaces/surfacelists.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class TorvaneSettings;

// The Unified surface's one piece of view state (`showsTools`), what it derives from the model
// and its actions. Each surface the root view builds creates its own.
class UnifiedSurface : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT

    Q_PROPERTY(DesktopBrowserModel *browser READ browser WRITE setBrowser NOTIFY browserChanged)
    Q_PROPERTY(double windowWidth READ windowWidth WRITE setWindowWidth NOTIFY changed)
    Q_PROPERTY(bool showsTools READ showsTools NOTIFY changed)
    // The desktop's reduced-motion choice; Qt 6.4 on Linux exposes none, so it stays off.
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY changed)

    Q_PROPERTY(Area area READ area NOTIFY changed)
    Q_PROPERTY(QString headerTitle READ headerTitle NOTIFY changed)
    Q_PROPERTY(bool tasksHighlighted READ tasksHighlighted NOTIFY changed)
    Q_PROPERTY(bool browserButtonGoesBack READ browserButtonGoesBack NOTIFY changed)
    Q_PROPERTY(QString accountLine READ accountLine NOTIFY changed)
    Q_PROPERTY(QString interfaceStyle READ interfaceStyle NOTIFY interfaceStyleChanged)
    // Its own signal: a menu built from the list is rebuilt whenever it is announced.
    Q_PROPERTY(ThemeChoiceListModel *themeList READ themeList CONSTANT)
    // The tools grid's rows: {name, title, detail, symbol}.
    Q_PROPERTY(QVariantList toolRows READ toolRows CONSTANT)
    Q_PROPERTY(QString themeTitle READ themeTitle NOTIFY interfaceStyleChanged)
    // Press feedback of entries and rows.
    Q_PROPERTY(double pressedScale READ pressedScale NOTIFY changed)
    Q_PROPERTY(double pressedOpacity READ pressedOpacity CONSTANT)
    Q_PROPERTY(int pressAnimationMs READ pressAnimationMs NOTIFY changed)
    Q_PROPERTY(SurfaceThreadList *recentThreads READ recentThreads CONSTANT)

public:
    enum class Area { Tools, StartComposer, TaskPaneBesideRoute, Route };
    Q_ENUM(Area)

    explicit UnifiedSurface(QObject *parent = nullptr);

    void classBegin() override { }
    void componentComplete() override;

    DesktopBrowserModel *browser() const { return m_browser; }
    void setBrowser(DesktopBrowserModel *browser);
    double windowWidth() const { return m_windowWidth; }
    void setWindowWidth(double width);
    bool showsTools() const { return m_showsTools; }
    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduce);

    Area area() const;
    QString headerTitle() const;
    bool tasksHighlighted() const;
    bool browserButtonGoesBack() const;
    QString accountLine() const;
    QString interfaceStyle() const;
    ThemeChoiceListModel *themeList() const { return m_themeList; }
    QVariantList toolRows() const;
    QString themeTitle() const;
    double pressedScale() const;
    double pressedOpacity() const;
    int pressAnimationMs() const;
    SurfaceThreadList *recentThreads() const { return m_recentThreads; }

    // Runs each time the surface comes on screen: the browser route opens its pane.
    Q_INVOKABLE void appear();

    Q_INVOKABLE void newTask();
    Q_INVOKABLE void chooseTasks();
    Q_INVOKABLE void chooseApprovals();
    Q_INVOKABLE void toggleTools();
    Q_INVOKABLE void openThread(const QString &threadID);
    Q_INVOKABLE void chooseTheme(const QString &themeID);
    Q_INVOKABLE void openSettings();
    Q_INVOKABLE void backToTask();
    Q_INVOKABLE void openBrowser();
    Q_INVOKABLE void startRequest();
    // A row of the capabilities grid, by its position (0 to 7).
    Q_INVOKABLE void useTool(int row);

Q_SIGNALS:
    void browserChanged();
    void changed();
    void interfaceStyleChanged();

private:
    TorvaneSettings *settings() const;
    void setShowsTools(bool shows);
    void returnToTask();
    void openBrowserPane();
    void onRouteChanged();
    void refreshLists();

    QPointer<DesktopBrowserModel> m_browser;
    double m_windowWidth = 0;
    bool m_showsTools = false;
    bool m_reduceMotion = false;
    bool m_appeared = false;
    SurfaceThreadList *m_recentThreads;
    ThemeChoiceListModel *m_themeList;
};
