import QtQuick
import QtQuick.Controls
import Kov
import "design"
import "../host"
import "../studio"
import "../browsing"
import "../connectors"
import "../settings"
import "../voice"
import "../packs"

// The screen of the active route.
Item {
    id: content
    property DesktopBrowserModel browser
    property RootController controller

    readonly property int kind: browser ? browser.activeRoute.kind : TorvaneRoute.Home
    objectName: "routeContent"

    Loader {
        anchors.fill: parent
        onLoaded: if (content.controller) content.controller.workspaceShown()
        sourceComponent: content.kind === TorvaneRoute.Agent ? agentPage
                         : content.kind === TorvaneRoute.Home ? homePage
                         : content.kind === TorvaneRoute.BrowserWorkspace ? browserPage
                         : content.kind === TorvaneRoute.Connectors ? connectorsPage
                         : content.kind === TorvaneRoute.Support ? supportPage
                         : content.kind === TorvaneRoute.Voice ? voicePage
                         : content.kind === TorvaneRoute.AgentPacks ? packsPage
                         : content.kind === TorvaneRoute.Skills ? skillsPage
                         : content.kind === TorvaneRoute.PackWorkspace
                           ? (RouteChrome.isCatalogPackWorkspace(content.browser.activeRoute, content.browser) ? packWorkspacePage : packsPage)
                         : placeholder
    }

    Component {
        id: packsPage
        AgentPacksWorkspaceView { browser: content.browser }
    }

    Component {
        id: skillsPage
        SkillsWorkspaceView { browser: content.browser }
    }

    Component {
        id: packWorkspacePage
        AgentPackWorkspaceView {
            readonly property AgentPacksBrowser lookup: AgentPacksBrowser { browser: content.browser }
            browser: content.browser
            pack: lookup.packFor(content.browser.activeRoute.packID)
        }
    }

    Component {
        id: homePage
        HomeView { browser: content.browser }
    }

    Component {
        id: connectorsPage
        ConnectorsWorkspaceView {
            objectName: "route.connectors"
            store: ShellContext.workspaceStore
            browser: content.browser
        }
    }

    Component {
        id: browserPage
        InAppBrowserWorkspace {
            objectName: "route.browser"
            browser: content.browser
        }
    }

    Component {
        id: voicePage
        VoiceWorkspaceView {
            browser: content.browser
        }
    }

    Component {
        id: agentPage
        Rectangle {
            objectName: "route.agent"
            color: Theme.workspace
            TorvaneWebView {
                anchors.fill: parent
                browser: content.browser
            }
            BusyIndicator {
                anchors.top: parent.top
                anchors.topMargin: 10
                anchors.horizontalCenter: parent.horizontalCenter
                width: 24
                height: 24
                running: content.browser.isLoading
                visible: running
            }
        }
    }

    Component {
        id: supportPage
        SupportWorkspaceView { browser: content.browser }
    }

    Component {
        id: placeholder
        ScreenPlaceholder {
            readonly property var screen: {
                switch (content.kind) {
                case TorvaneRoute.Messaging: return ["MessagingWorkspaceView", "Messaging channels"]
                case TorvaneRoute.Pricing: return ["BillingView", "Plans, usage and billing"]
                default: return ["HomeView", "The home dashboard"]
                }
            }
            screenName: screen[0]
            purpose: screen[1]
        }
    }
}
