#pragma once

#include "foundation/themechoicelistmodel.h"
#include "host/desktopbrowsermodel.h"
#include "host/openintargets.h"
#include "platform/applicationlauncher.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class TorvaneSettings;

// The Studio frame, header, model picker and inspector as the views bind them: the widths,
// what shows on which route, the chip, the titles and the session card. Every output is
// derived from the model, the shared settings and the theme on each read; one change
// signal covers them all.
class StudioWorkspace : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(DesktopBrowserModel *browser READ browser WRITE setBrowser NOTIFY browserChanged)
    // The width of the whole signed-in area.
    Q_PROPERTY(double windowWidth READ windowWidth WRITE setWindowWidth NOTIFY changed)
    Q_PROPERTY(bool messagingPresented READ messagingPresented WRITE setMessagingPresented NOTIFY changed)

    // Frame
    Q_PROPERTY(bool sidebarVisible READ sidebarVisible WRITE setSidebarVisible NOTIFY changed)
    Q_PROPERTY(bool inspectorRequested READ inspectorRequested WRITE setInspectorRequested NOTIFY changed)
    Q_PROPERTY(int sidebarWidth READ sidebarWidth NOTIFY changed)
    Q_PROPERTY(int inspectorWidth READ inspectorWidth NOTIFY changed)
    Q_PROPERTY(bool inspectorShown READ inspectorShown NOTIFY changed)
    Q_PROPERTY(QColor selectedColor READ selectedColor NOTIFY changed)
    Q_PROPERTY(QColor blueColor READ blueColor NOTIFY changed)
    Q_PROPERTY(QColor greenColor READ greenColor CONSTANT)

    // Header
    Q_PROPERTY(QString routeTitle READ routeTitle NOTIFY changed)
    Q_PROPERTY(QString routeSymbol READ routeSymbol NOTIFY changed)
    Q_PROPERTY(QString signalLabel READ signalLabel NOTIFY changed)
    Q_PROPERTY(QString signalTone READ signalTone NOTIFY changed)
    Q_PROPERTY(QColor signalColor READ signalColor NOTIFY changed)
    Q_PROPERTY(bool showsModelPicker READ showsModelPicker NOTIFY changed)
    Q_PROPERTY(bool showsPageControls READ showsPageControls NOTIFY changed)
    Q_PROPERTY(bool showsInspectorToggle READ showsInspectorToggle NOTIFY changed)
    Q_PROPERTY(QString sidebarToggleHelp READ sidebarToggleHelp NOTIFY changed)
    Q_PROPERTY(QString inspectorToggleHelp READ inspectorToggleHelp NOTIFY changed)
    // Theme picker: the themes in their order, the stored one chosen.
    Q_PROPERTY(ThemeChoiceListModel *themeList READ themeList CONSTANT)
    // "Open in": the in-app browser, the default browser, and Chrome when it is installed
    // (asked again each time the menu opens: refresh()).
    Q_PROPERTY(OpenInTargetListModel *openInList READ openInList CONSTANT)
    // Why the last hand-off failed; empty when it did not.
    Q_PROPERTY(QString handOffError READ handOffError NOTIFY handOffErrorChanged)

    // Model picker
    Q_PROPERTY(QString providerLabel READ providerLabel NOTIFY changed)
    Q_PROPERTY(QString providerSymbol READ providerSymbol NOTIFY changed)
    // The raw value of the provider chosen now; the picker lists ModelProviders.rows.
    Q_PROPERTY(QString providerID READ providerID NOTIFY changed)

    // Inspector
    Q_PROPERTY(QString surfaceSymbol READ routeSymbol NOTIFY changed)
    Q_PROPERTY(QString surfaceValue READ routeTitle NOTIFY changed)
    Q_PROPERTY(QString modelValue READ modelValue NOTIFY changed)
    Q_PROPERTY(QString connectorsValue READ connectorsValue NOTIFY changed)

public:
    explicit StudioWorkspace(QObject *parent = nullptr);

    DesktopBrowserModel *browser() const { return m_browser; }
    void setBrowser(DesktopBrowserModel *browser);
    double windowWidth() const { return m_windowWidth; }
    void setWindowWidth(double width);
    bool messagingPresented() const { return m_messagingPresented; }
    void setMessagingPresented(bool presented);

    bool sidebarVisible() const;
    void setSidebarVisible(bool visible);
    bool inspectorRequested() const;
    void setInspectorRequested(bool requested);
    int sidebarWidth() const;
    int inspectorWidth() const;
    bool inspectorShown() const;
    QColor selectedColor() const;
    QColor blueColor() const;
    QColor greenColor() const;

    QString routeTitle() const;
    QString routeSymbol() const;
    QString signalLabel() const;
    QString signalTone() const;
    QColor signalColor() const;
    bool showsModelPicker() const;
    bool showsPageControls() const;
    bool showsInspectorToggle() const;
    QString sidebarToggleHelp() const;
    QString inspectorToggleHelp() const;
    ThemeChoiceListModel *themeList() const { return m_themeList; }
    OpenInTargetListModel *openInList() const { return m_openInList; }
    QString handOffError() const { return m_handOffError; }

    QString providerLabel() const;
    QString providerSymbol() const;
    QString providerID() const;
    QString modelValue() const;
    QString connectorsValue() const;

    // A pack workspace whose pack resolves.
    bool isPackWorkspaceActive() const;

    Q_INVOKABLE void toggleSidebar() { setSidebarVisible(!sidebarVisible()); }
    Q_INVOKABLE void toggleInspector() { setInspectorRequested(!inspectorRequested()); }
    Q_INVOKABLE void chooseTheme(const QString &themeID);
    Q_INVOKABLE void chooseProvider(const QString &providerID);
    Q_INVOKABLE void openModelSettings();
    Q_INVOKABLE void openSettings();
    Q_INVOKABLE void viewConnectors();
    // "inApp", "default" or "chrome".
    Q_INVOKABLE void openIn(const QString &entryID);

Q_SIGNALS:
    void browserChanged();
    void changed();
    void handOffErrorChanged();

private:
    TorvaneSettings *settings() const;
    void refreshThemeList();
    void setHandOffError(const QString &error);
    // Through the model's application launcher, which tests replace.
    std::optional<InstalledBrowser> installedChromeBrowser() const;

    QPointer<DesktopBrowserModel> m_browser;
    ThemeChoiceListModel *m_themeList;
    OpenInTargetListModel *m_openInList;
    double m_windowWidth = 0;
    bool m_messagingPresented = false;
    QString m_handOffError;
    quint64 m_handOffSerial = 0;
};
