import QtQuick
import QtQuick.Controls
import Kov
import "design"
import "../host"
import "../studio"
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
        sourceComponent: content.kind === TorvaneRoute.Agent ? agentPage
                         : content.kind === TorvaneRoute.Home ? homePage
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
            // Until the built-in chat page exists the view above holds an empty page; say
            // so, like every other unbuilt screen. The chat page takes this out.
            ScreenPlaceholder {
                anchors.fill: parent
                screenName: "DesktopChatPage"
                purpose: "Chat with your agents"
            }
        }
    }

    Component {
        id: placeholder
        ScreenPlaceholder {
            readonly property var screen: {
                switch (content.kind) {
                case TorvaneRoute.Home: return ["HomeView", "The home dashboard"]
                case TorvaneRoute.Messaging: return ["MessagingWorkspaceView", "Messaging channels"]
                case TorvaneRoute.AgentPacks: return ["AgentPacksWorkspaceView", "Browse agent packs"]
                case TorvaneRoute.Connectors: return ["ConnectorsWorkspaceView", "Connected apps"]
                case TorvaneRoute.Skills: return ["SkillsWorkspaceView", "The skills library"]
                case TorvaneRoute.BrowserWorkspace: return ["InAppBrowserWorkspace", "In-app browser tabs"]
                case TorvaneRoute.Voice: return ["VoiceWorkspaceView", "Realtime voice and huddles"]
                case TorvaneRoute.Pricing: return ["BillingView", "Plans, usage and billing"]
                case TorvaneRoute.Support: return ["SupportWorkspaceView", "Support"]
                case TorvaneRoute.PackWorkspace: return RouteChrome.isCatalogPackWorkspace(content.browser.activeRoute, content.browser)
                         ? ["AgentPackWorkspaceView", RouteChrome.titleOf(content.browser.activeRoute, content.browser)]
                         : ["AgentPacksWorkspaceView", "Browse agent packs"]
                default: return ["HomeView", "The home dashboard"]
                }
            }
            screenName: screen[0]
            purpose: screen[1]
        }
    }
}
