#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

Q_MOC_INCLUDE("connectors/workspacestore.h")
Q_MOC_INCLUDE("chat/openaikeychain.h")
Q_MOC_INCLUDE("browsing/monitorstore.h")

class QQmlEngine;
class QJSEngine;
class RootController;
class DesktopBrowserModel;
class WorkspaceStore;
class OpenAIKeychain;
class DaytonaMonitorStore;
class NavigationHook;

// The application's services for the views: the root view's controller, the menu's
// commands and what the process learned at start-up. One instance per process, owned by
// C++, so that the root QML needs no context properties and a test gets the same wiring as
// the application.
class ShellContext : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(RootController *root READ root CONSTANT)
    // The workspace store the surfaces share (connected apps, roster, plans, home lists).
    Q_PROPERTY(WorkspaceStore *workspaceStore READ workspaceStore CONSTANT)
    // The one central model; created on first use.
    Q_PROPERTY(DesktopBrowserModel *browser READ browser NOTIFY browserChanged)
    // The live monitor of cloud browser runs, for the inspector's card.
    Q_PROPERTY(DaytonaMonitorStore *monitor READ monitor CONSTANT)
    // Why web pages cannot load in this process; empty when they can.
    Q_PROPERTY(QString webSandboxProblem READ webSandboxProblem CONSTANT)
    // The service's public web site, and its sign-up page.
    Q_PROPERTY(QString publicWebsiteHost READ publicWebsiteHost CONSTANT)
    Q_PROPERTY(QUrl accountSignUpURL READ accountSignUpURL CONSTANT)
    // The user's OpenAI key in the desktop keyring; created on first use.
    Q_PROPERTY(OpenAIKeychain *openAIKeychain READ openAIKeychain CONSTANT)

public:
    static ShellContext *instance();
    static ShellContext *create(QQmlEngine *, QJSEngine *);
    // Drops the process-wide instance (tests start each case afresh).
    static void resetInstance();

    RootController *root() const { return m_root; }
    WorkspaceStore *workspaceStore() const { return m_workspaceStore; }
    DesktopBrowserModel *browser();
    DaytonaMonitorStore *monitor() const { return m_monitor; }
    // Before the QML engine goes: the web views built in it must not outlive it.
    void releaseWebViews();
    // Installs the model before anything reads it (tests pass one built over doubles). The
    // caller keeps ownership.
    void setBrowser(DesktopBrowserModel *browser);
    // The route kind as the root controller names it ("home", "browserWorkspace", ...).
    static QString routeKindName(int kind);
    QString webSandboxProblem() const { return m_webSandboxProblem; }
    OpenAIKeychain *openAIKeychain();
    static QString publicWebsiteHost();
    static QUrl accountSignUpURL();

    // The "Settings…" command: the model takes a fresh identifier for every press.
    Q_INVOKABLE void requestSettings();
    // The "Run Live Browser Demo" command.
    Q_INVOKABLE void runLiveBrowserDemo();
    // The unavailable screen's link: the account page on the public web site.
    Q_INVOKABLE void openAccountSignUpPage();

    // A URL handed over by a later launch or given to this one; data only.
    void deliverLaunchURL(const QUrl &url);

Q_SIGNALS:
    void browserChanged();
    // For the sign-in callback handling, which validates it.
    void launchURLReceived(const QUrl &url);

private:
    explicit ShellContext(QObject *parent = nullptr);
    void connectBrowser(DesktopBrowserModel *browser);

    RootController *m_root = nullptr;
    WorkspaceStore *m_workspaceStore = nullptr;
    QPointer<DesktopBrowserModel> m_browser;
    DaytonaMonitorStore *m_monitor = nullptr;
    QString m_webSandboxProblem;
    OpenAIKeychain *m_openAIKeychain = nullptr;
    // The connector callback's claim on the model in use (the model owns it).
    NavigationHook *m_connectorCallback = nullptr;
};
