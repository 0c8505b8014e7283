import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kov
import Kov.Host
import Kov.Voice
import Kov.Design
import Kov.Account
import Kov.Payments
import Kov.Shell

// The root content of the main window: the account gate, the window-wide overlays and
// sheets. The controller decides; this view only shows its decisions.
Item {
    id: rootView
    property DesktopBrowserModel browser: ShellContext.browser
    property RootController controller: ShellContext.root
    readonly property AgentPaymentStore paymentStore: windowPaymentStore

    // The agent payment store lives as long as the window. Bound to the model, it drops the
    // account's payment state on sign-out or a change of account; the controller asks it to
    // refresh when the window becomes active on the pricing route.
    AgentPaymentStore {
        id: windowPaymentStore
        objectName: "agentPaymentStore"
        browser: rootView.browser
    }
    Connections {
        target: rootView.controller
        function onRefreshPaymentsRequested() { windowPaymentStore.refresh(rootView.browser) }
    }

    // Every attached tool tip of the window is this engine's one shared tool tip, whose style
    // draws its text in the automatic format: tips repeat pack, connector and page texts.
    Component.onCompleted: ToolTip.toolTip.contentItem.textFormat = Text.PlainText

    ToolTipCloser {
        id: toolTipCloser
        objectName: "toolTipCloser"
        window: rootView.Window.window
        toolTip: rootView.ToolTip.toolTip
    }
    // A screen or overlay that comes up under a still pointer leaves no tip of the old one.
    Connections {
        target: rootView.controller
        function onSettingsPresentedChanged() { toolTipCloser.close() }
    }
    Connections {
        target: rootView.browser
        function onActiveRouteChanged() { toolTipCloser.close() }
    }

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
            id: companion
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            active: rootView.controller.voiceCompanionVisible
            sourceComponent: VoiceCompanionView {
                browser: rootView.browser
            }
            // The chat page keeps its composer clear of the avatar, at every window size.
            function reportFootprint() {
                const avatar = companion.item ? companion.item.avatar : null
                if (rootView.browser)
                    rootView.browser.setCompanionFootprint(avatar && avatar.visible
                        ? avatar.mapToItem(null, 0, 0, avatar.width, avatar.height) : Qt.rect(0, 0, 0, 0))
            }
            onItemChanged: Qt.callLater(companion.reportFootprint)
            onXChanged: Qt.callLater(companion.reportFootprint)
            onYChanged: Qt.callLater(companion.reportFootprint)
            onWidthChanged: Qt.callLater(companion.reportFootprint)
            onHeightChanged: Qt.callLater(companion.reportFootprint)
        }
    }

    // Built on its first presentation and kept: most sessions never open it, and its form is
    // made afresh on every opening anyway.
    Loader {
        id: settingsPane
        objectName: "settingsPane"
        anchors.fill: parent
        visible: rootView.controller.settingsPresented
        active: false
        onVisibleChanged: if (visible) active = true
        Component.onCompleted: if (visible) active = true
        sourceComponent: SettingsWorkspace {
            browser: rootView.browser
            onCloseRequested: rootView.controller.settingsPresented = false
        }
    }

    // Signed in, the model may ask for the sign-in form as a sheet (for example to add an
    // account); signed out, the gate shows it inline instead.
    Popup {
        id: authenticationSheet
        objectName: "authenticationSheet"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(rootView.width - 48, 610)
        height: Math.min(rootView.height - 48, 720)
        modal: true
        focus: true
        visible: rootView.controller.authenticationSheetPresented
        // Escape is the close button's (below): it waits for a running request and takes
        // the sheet's messages with it.
        closePolicy: Popup.NoAutoClose
        background: CinematicPanel { cornerRadius: 12; raised: true }
        // The form's state goes with the sheet: every opening builds a fresh, empty form.
        contentItem: Loader {
            active: authenticationSheet.visible
            focus: true
            sourceComponent: DesktopAuthenticationView {
                id: sheetForm
                browser: rootView.browser
                allowsDismissal: true
                focus: true
                Shortcut {
                    sequences: [StandardKey.Cancel]
                    onActivated: sheetForm.form.close()
                }
            }
        }
    }

    // The desktop refused a page the user asked to open in a browser. Built while it shows.
    Loader {
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottomMargin: 24
        active: rootView.controller.handOffNotice.length > 0
        sourceComponent: Rectangle {
            objectName: "handoff-notice"
            width: Math.min(rootView.width - 48, handOffRow.implicitWidth + 24)
            height: handOffRow.implicitHeight + 16
            radius: 6
            color: Theme.control
            Accessible.role: Accessible.AlertMessage
            Accessible.name: rootView.controller.handOffNotice
            RowLayout {
                id: handOffRow
                anchors.centerIn: parent
                width: Math.min(implicitWidth, rootView.width - 72)
                spacing: 12
                Text {
                    Layout.fillWidth: true
                    Layout.maximumWidth: 560
                    textFormat: Text.PlainText
                    text: rootView.controller.handOffNotice
                    color: Theme.controlInk
                    font.pixelSize: 12
                    wrapMode: Text.Wrap
                }
                Button {
                    objectName: "handoff-notice.dismiss"
                    text: "OK"
                    onClicked: rootView.controller.dismissHandOffNotice()
                }
            }
        }
    }

    // A site in an in-app tab asks to hand a mail or phone address to the desktop; nothing
    // leaves the client until the person says so here. The dialog is built while a request
    // waits for that answer, and goes with it.
    Loader {
        id: handOffPromptSlot
        readonly property HandOffPrompt prompt: rootView.browser ? rootView.browser.handOffPrompt : null
        active: prompt !== null && prompt.isActive
        sourceComponent: Item {
            Dialog {
                id: handOffPrompt
                readonly property HandOffPrompt prompt: handOffPromptSlot.prompt
                objectName: "handoff-prompt"
                parent: Overlay.overlay
                anchors.centerIn: parent
                width: Math.min(420, rootView.width - 48)
                leftPadding: 16
                rightPadding: 16
                modal: true
                focus: true
                closePolicy: Popup.CloseOnEscape
                // Escape closes the dialog: a close that is not "Open" declines.
                onClosed: if (prompt && prompt.isActive) prompt.decline()
                Component.onCompleted: open()
                title: prompt ? prompt.title : ""
                header: Label {
                    textFormat: Text.PlainText
                    text: handOffPrompt.title
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                    color: Theme.ink
                    padding: 16
                    bottomPadding: 4
                }
                contentItem: Text {
                    objectName: "handoff-prompt.message"
                    textFormat: Text.PlainText
                    text: handOffPrompt.prompt ? handOffPrompt.prompt.message : ""
                    wrapMode: Text.Wrap
                    color: Theme.secondaryInk
                    font.pixelSize: 13
                }
                footer: RowLayout {
                    spacing: 8
                    Item { Layout.fillWidth: true }
                    Button {
                        objectName: "handoff-prompt.cancel"
                        text: "Cancel"
                        Layout.bottomMargin: 14
                        onClicked: handOffPrompt.prompt.decline()
                    }
                    Button {
                        objectName: "handoff-prompt.open"
                        text: handOffPrompt.prompt ? handOffPrompt.prompt.confirmTitle : ""
                        highlighted: true
                        focus: true
                        Layout.rightMargin: 14
                        Layout.bottomMargin: 14
                        onClicked: handOffPrompt.prompt.confirm()
                        Keys.onReturnPressed: clicked()
                        Keys.onEnterPressed: clicked()
                    }
                }
            }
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
            hint: rootView.controller.unavailableHint
            retrying: rootView.controller.retryingUnavailable
            onRetry: rootView.controller.retryUnavailable()
        }
    }
    Component {
        id: authenticatedComponent
        AuthenticatedWorkspace {
            browser: rootView.browser
            controller: rootView.controller
            paymentStore: rootView.paymentStore
        }
    }
}
