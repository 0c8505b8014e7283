import QtQuick
import QtQuick.Controls
import Kov
import Kov.Design
import Kov.Host
import Kov.Studio
import Kov.Packs
import Kov.Shell

// The screen of the active route.
Item {
    id: content
    property DesktopBrowserModel browser
    property RootController controller
    property QtObject paymentStore // AgentPaymentStore (Kov.Payments), owned by the root view

    readonly property int kind: browser ? browser.activeRoute.kind : TorvaneRoute.Home
    objectName: "routeContent"

    // The screens the launch shows (home, the agent's page) are built in; the others load by
    // address on their first visit, so that neither their types nor their memory come with
    // every launch.
    readonly property string screen: {
        switch (content.kind) {
        case TorvaneRoute.Agent: return "agent"
        case TorvaneRoute.Home: return "home"
        case TorvaneRoute.BrowserWorkspace: return content.browserScreen
        case TorvaneRoute.Connectors: return content.connectorsScreen
        case TorvaneRoute.Support: return "qrc:/qt-project.org/imports/Kov/Settings/SupportWorkspaceView.qml"
        case TorvaneRoute.Voice: return "qrc:/qt-project.org/imports/Kov/Voice/VoiceWorkspaceView.qml"
        case TorvaneRoute.AgentPacks: return "qrc:/qt-project.org/imports/Kov/Packs/AgentPacksWorkspaceView.qml"
        case TorvaneRoute.Skills: return "qrc:/qt-project.org/imports/Kov/Packs/SkillsWorkspaceView.qml"
        case TorvaneRoute.Messaging: return content.messagingScreen
        case TorvaneRoute.Pricing: return content.billingScreen
        case TorvaneRoute.PackWorkspace:
            return RouteChrome.isCatalogPackWorkspace(content.browser.activeRoute, content.browser)
                    ? content.packWorkspaceScreen : "qrc:/qt-project.org/imports/Kov/Packs/AgentPacksWorkspaceView.qml"
        default: return "placeholder"
        }
    }
    // The screens given more than the model when built.
    readonly property string browserScreen: "qrc:/qt-project.org/imports/Kov/Browsing/InAppBrowserWorkspace.qml"
    readonly property string connectorsScreen: "qrc:/qt-project.org/imports/Kov/Connectors/ConnectorsWorkspaceView.qml"
    readonly property string packWorkspaceScreen: "qrc:/qt-project.org/imports/Kov/Packs/AgentPackWorkspaceView.qml"
    readonly property string messagingScreen: "qrc:/qt-project.org/imports/Kov/Messaging/MessagingWorkspaceView.qml"
    readonly property string billingScreen: "qrc:/qt-project.org/imports/Kov/Payments/BillingView.qml"
    onScreenChanged: page.show()

    AgentPacksBrowser {
        id: packLookup
        browser: content.browser
    }

    Loader {
        id: page
        anchors.fill: parent
        // A screen's first visit during the launch loads on the QML loader thread; later ones
        // load whole, without an empty frame.
        asynchronous: !ShellContext.root.launchSettled
        onLoaded: {
            if (content.screen === content.packWorkspaceScreen)
                item.pack = Qt.binding(() => packLookup.packFor(content.browser.activeRoute.packID))
            // The messaging screen's compose action presents the root view's sheet.
            if (content.screen === content.messagingScreen && content.controller)
                item.composeRequested.connect(() => { content.controller.messagingPresented = true })
            if (content.controller)
                content.controller.workspaceShown()
        }
        Component.onCompleted: show()

        function show() {
            switch (content.screen) {
            case "agent": sourceComponent = agentPage; return
            case "home": sourceComponent = homePage; return
            case "placeholder": sourceComponent = placeholder; return
            }
            const properties = { browser: content.browser }
            if (content.screen === content.connectorsScreen) {
                properties.objectName = "route.connectors"
                properties.store = ShellContext.workspaceStore
            } else if (content.screen === content.billingScreen) {
                properties.store = ShellContext.workspaceStore
                properties.paymentStore = content.paymentStore
            } else if (content.screen === content.browserScreen) {
                properties.objectName = "route.browser"
            } else if (content.screen === content.packWorkspaceScreen) {
                properties.pack = packLookup.packFor(content.browser.activeRoute.packID)
            }
            setSource(content.screen, properties)
        }
    }

    Component {
        id: homePage
        HomeView { browser: content.browser; store: ShellContext.workspaceStore }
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
        id: placeholder
        ScreenPlaceholder {
            readonly property var screen: {
                switch (content.kind) {
                default: return ["HomeView", "The home dashboard"]
                }
            }
            screenName: screen[0]
            purpose: screen[1]
        }
    }
}
