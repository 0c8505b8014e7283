#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <optional>

// Where the workspace is: one of ten surfaces, or the workspace of one agent pack.
class TorvaneRoute
{
    Q_GADGET
    QML_VALUE_TYPE(torvaneRoute)
    Q_PROPERTY(Kind kind READ kind)
    Q_PROPERTY(QString packID READ packID)
    Q_PROPERTY(QString telemetryName READ telemetryName)
    Q_PROPERTY(QUrl url READ url)

public:
    enum Kind {
        Home,
        Agent,
        Messaging,
        AgentPacks,
        Connectors,
        Skills,
        BrowserWorkspace,
        Voice,
        Pricing,
        Support,
        PackWorkspace,
    };
    Q_ENUM(Kind)

    TorvaneRoute() = default;
    TorvaneRoute(Kind kind)
        : m_kind(kind)
    { }
    static TorvaneRoute home() { return Home; }
    static TorvaneRoute agent() { return Agent; }
    static TorvaneRoute messaging() { return Messaging; }
    static TorvaneRoute agentPacks() { return AgentPacks; }
    static TorvaneRoute connectors() { return Connectors; }
    static TorvaneRoute skills() { return Skills; }
    static TorvaneRoute browserWorkspace() { return BrowserWorkspace; }
    static TorvaneRoute voice() { return Voice; }
    static TorvaneRoute pricing() { return Pricing; }
    static TorvaneRoute support() { return Support; }
    static TorvaneRoute packWorkspace(const QString &packID);

    Kind kind() const { return m_kind; }
    bool isPackWorkspace() const { return m_kind == PackWorkspace; }
    // The pack of a pack workspace; empty for every other route.
    QString packID() const { return m_packID; }

    // The hosted page of the route: always an absolute https URL (the production workspace
    // host, or the Gmail inbox for the browser).
    QUrl url() const;
    QString telemetryName() const;
    // The display-only address and title of routes that show a native screen; empty for
    // the routes whose address follows a web view (agent, browser, voice, pack workspace).
    QString nativeAddress() const;
    QString nativeTitle() const;
    // home, agent, messaging and voice refresh the workspace session when loaded.
    bool refreshesSessionOnLoad() const;

    friend bool operator==(const TorvaneRoute &a, const TorvaneRoute &b)
    {
        return a.m_kind == b.m_kind && a.m_packID == b.m_packID;
    }
    friend bool operator!=(const TorvaneRoute &a, const TorvaneRoute &b) { return !(a == b); }

private:
    Kind m_kind = Home;
    QString m_packID;
};

// Lets QML write TorvaneRoute.Connectors and the like.
namespace TorvaneRouteForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(TorvaneRoute)
QML_NAMED_ELEMENT(TorvaneRoute)
} // namespace TorvaneRouteForeign

// Fixed addresses of the hosted workspace and of the pages the in-app browser starts with.
namespace WorkspaceAddresses {

// The production workspace host: the host of the first production origin.
QString productionWorkspaceHost();
// "https://<workspace host><pathAndQuery>".
QUrl productionPage(const QString &pathAndQuery);
// The production agent page ("/agent.html?source=mac_app").
QUrl productionAgentPage();

QString gmailWebHost();
QString googleDriveWebHost();
// The Gmail web inbox ("/mail/u/0/#inbox" on the Gmail web host).
QUrl gmailInbox();

} // namespace WorkspaceAddresses
