import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kov
import Kov.Host
import Kov.Design
import Kov.Phone

// The "Agent phone" section of the settings form: whether the account can have an agent
// phone line, the linked Twilio number with its routing, capabilities and recent calls, and
// the way to link, edit, call out and disconnect. It binds to AgentPhoneSection.
ColumnLayout {
    id: root
    property DesktopBrowserModel browser

    readonly property color green: "#2E7D32"
    readonly property color orange: "#C25E00"
    readonly property color red: "#C62828"
    readonly property color blue: "#1E6FD9"
    readonly property color purple: "#7B3FBF"

    objectName: "agent-phone-section"
    Layout.fillWidth: true
    spacing: 8
    Accessible.role: Accessible.Grouping
    Accessible.name: "Agent phone"

    AgentPhoneSection {
        id: section
        browser: root.browser
    }
    Component.onCompleted: section.appear()

    // A symbol beside a wrapping text, in one tint.
    component TintedLabel: RowLayout {
        property string symbol
        property alias text: label.text
        property color tint: Theme.secondaryInk
        property int pixelSize: 11
        Layout.fillWidth: true
        spacing: 6
        IconLabelItem {
            Layout.alignment: Qt.AlignTop
            symbol: parent.symbol
            tint: parent.tint
            icon.width: 14
            icon.height: 14
        }
        Text {
            id: label
            Layout.fillWidth: true
            font.pixelSize: parent.pixelSize
            color: parent.tint
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
        }
    }
    Text {
        text: "Agent phone"
        font.pixelSize: 13
        font.weight: Font.DemiBold
        color: Theme.secondaryInk
        Accessible.role: Accessible.Heading
    }

    Item {
        Layout.fillWidth: true
        implicitHeight: body.implicitHeight + 28
        CinematicPanel {
            anchors.fill: parent
            cornerRadius: 10
        }
        ColumnLayout {
            id: body
            x: 16
            y: 14
            width: parent.width - 32
            spacing: 10

            // 1. The main block.
            Text {
                objectName: "agent-phone.signed-out"
                visible: section.face === AgentPhoneSection.SignedOut
                Layout.fillWidth: true
                text: "Sign in to connect a phone number to an agent."
                font.pixelSize: 13
                color: Theme.secondaryInk
                wrapMode: Text.WordWrap
            }

            RowLayout {
                objectName: "agent-phone.checking"
                visible: section.face === AgentPhoneSection.Checking
                spacing: 8
                ProgressSpinner { running: parent.visible }
                Text {
                    text: "Checking agent phone…"
                    font.pixelSize: 13
                    color: Theme.secondaryInk
                }
            }

            AgentPhoneEmptyState {
                objectName: "agent-phone.empty"
                visible: section.face === AgentPhoneSection.Empty
                Layout.fillWidth: true
                section: section
                tones: root
            }

            AgentPhoneLineCard {
                objectName: "agent-phone.line"
                visible: section.face === AgentPhoneSection.Line
                Layout.fillWidth: true
                section: section
                tones: root
            }

            // 2 and 3. What went wrong, and what the service warns of, in every case.
            TintedLabel {
                objectName: "agent-phone.error"
                visible: section.errorText.length > 0
                symbol: "exclamationmark.triangle.fill"
                text: section.errorText
                tint: root.red
            }
            TintedLabel {
                objectName: "agent-phone.warning"
                visible: section.warningText.length > 0
                symbol: "exclamationmark.triangle"
                text: section.warningText
                tint: root.orange
            }
        }

        // The sheets start from their initial values at every opening. They stand outside the
        // layout, which would space them like rows.
        Loader {
            active: section.setupPresented
            sourceComponent: Item {
                AgentPhoneSetupSheet {
                    browser: root.browser
                    tones: root
                    Component.onCompleted: open()
                    onClosed: section.setupPresented = false
                }
            }
        }
        Loader {
            active: section.outboundPresented
            sourceComponent: Item {
                AgentPhoneOutboundSheet {
                    browser: root.browser
                    tones: root
                    Component.onCompleted: open()
                    onClosed: section.outboundPresented = false
                }
            }
        }
        Loader {
            active: section.disconnectConfirmationPresented
            sourceComponent: Item {
                AgentPhoneConfirmation {
                    objectName: "agent-phone.disconnect-confirmation"
                    title: "Disconnect this agent number?"
                    message: "Kov AI will remove its Voice URL from Twilio and delete the encrypted credential. The Twilio number itself will not be released."
                    actionTitle: "Disconnect number"
                    destructive: true
                    Component.onCompleted: open()
                    onAccepted: section.confirmDisconnect()
                    onClosed: section.disconnectConfirmationPresented = false
                }
            }
        }
    }
}
