import QtQuick
import QtQuick.Controls
import Kov
import "../voice"
import "design"
import "../account"

// The root content of the main window: the account gate, the window-wide overlays and
// sheets. The controller decides; this view only shows its decisions.
Item {
    id: rootView
    property DesktopBrowserModel browser
    property RootController controller

    // The gate and the voice companion: inert and hidden from assistive tools while the
    // settings overlay is up.
    Item {
        id: gateLayer
        anchors.fill: parent
        enabled: !rootView.controller.settingsPresented
        Accessible.ignored: rootView.controller.settingsPresented

        Loader {
            id: gate
            objectName: "accountGate"
            anchors.fill: parent
            sourceComponent: {
                switch (rootView.controller.gate) {
                case RootController.AuthenticatedGate: return authenticatedComponent
                case RootController.SignedOutGate: return signedOutComponent
                case RootController.UnavailableGate: return unavailableComponent
                default: return checkingComponent
                }
            }
        }

        // Made afresh each time the companion may show, so an open panel and its call end
        // whenever the rule stops holding.
        Loader {
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            active: rootView.controller.voiceCompanionVisible
            sourceComponent: VoiceCompanionView {
                browser: rootView.browser
            }
        }
    }

    SettingsWorkspace {
        anchors.fill: parent
        visible: rootView.controller.settingsPresented
        browser: rootView.browser
        onCloseRequested: rootView.controller.settingsPresented = false
    }

    // Signed in, the model may ask for the sign-in form as a sheet (for example to add an
    // account); signed out, the gate shows it inline instead.
    Popup {
        objectName: "authenticationSheet"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(rootView.width - 48, 610)
        height: Math.min(rootView.height - 48, 720)
        modal: true
        visible: rootView.controller.authenticationSheetPresented
        closePolicy: Popup.CloseOnEscape
        onClosed: if (rootView.controller.authenticationSheetPresented) rootView.controller.authenticationSheetPresented = false
        background: CinematicPanel { cornerRadius: 12; raised: true }
        contentItem: DesktopAuthenticationView {
            browser: rootView.browser
            allowsDismissal: true
        }
    }

    // Pages cannot load at all in this process; say why rather than show blank pages.
    Rectangle {
        objectName: "web-sandbox-problem"
        anchors.top: parent.top
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.topMargin: 12
        visible: ShellContext.webSandboxProblem.length > 0
        width: Math.min(parent.width - 48, sandboxText.implicitWidth + 32)
        height: sandboxText.implicitHeight + 20
        radius: 6
        color: Theme.control
        Accessible.role: Accessible.AlertMessage
        Accessible.name: ShellContext.webSandboxProblem
        Text {
            id: sandboxText
            anchors.centerIn: parent
            width: Math.min(implicitWidth, rootView.width - 80)
            text: ShellContext.webSandboxProblem
            color: Theme.controlInk
            font.pixelSize: 12
            wrapMode: Text.WordWrap
        }
    }

    Component {
        id: checkingComponent
        AccountCheckView {}
    }
    Component {
        id: signedOutComponent
        RequiredAuthenticationView { browser: rootView.browser }
    }
    Component {
        id: unavailableComponent
        AccountUnavailableView {
            message: rootView.controller.unavailableMessage
            onRetry: rootView.browser.refreshWorkspaceSession()
        }
    }
    Component {
        id: authenticatedComponent
        AuthenticatedWorkspace {
            browser: rootView.browser
            controller: rootView.controller
        }
    }
}
