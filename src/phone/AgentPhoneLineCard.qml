import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kov
import Kov.Design
import Kov.Phone

// The linked line: its label and status, number, agent and voice, what it may do, the
// actions, and the recent calls.
ColumnLayout {
    id: card
    property AgentPhoneSection section
    property var tones

    spacing: 12

    component Capability: RowLayout {
        id: capability
        property string title
        property bool capable
        property string detail
        spacing: 6
        IconLabelItem {
            symbol: capability.capable ? "checkmark.circle.fill" : "minus.circle"
            // The theme draws the check in its own green; tinted, it would lose its mark.
            tint: capability.capable ? "transparent" : Theme.secondaryInk
        }
        ColumnLayout {
            spacing: 1
            Text {
                textFormat: Text.PlainText
                text: capability.title
                font.pixelSize: 13
                font.weight: Font.Medium
                color: Theme.ink
            }
            Text {
                objectName: "agent-phone.capability." + capability.title.toLowerCase()
                text: capability.detail
                font.pixelSize: 11
                color: Theme.secondaryInk
                textFormat: Text.PlainText
            }
        }
    }

    // 1. Header
    RowLayout {
        Layout.fillWidth: true
        spacing: 12
        Item {
            Layout.alignment: Qt.AlignTop
            implicitWidth: 28
            implicitHeight: 28
            IconLabelItem {
                anchors.centerIn: parent
                symbol: "phone.connection.fill"
                tint: card.tones.green
                icon.width: 22
                icon.height: 22
            }
        }
        ColumnLayout {
            Layout.alignment: Qt.AlignTop
            spacing: 3
            RowLayout {
                spacing: 7
                Text {
                    objectName: "agent-phone.label"
                    text: card.section.lineLabel
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    color: Theme.ink
                    textFormat: Text.PlainText
                }
                Text {
                    objectName: "agent-phone.status"
                    text: card.section.statusText
                    font.pixelSize: 10
                    font.weight: Font.DemiBold
                    color: card.section.statusHealthy ? card.tones.green : card.tones.orange
                    textFormat: Text.PlainText
                }
            }
            Text {
                objectName: "agent-phone.number"
                text: card.section.phoneNumber
                font.pixelSize: 13
                color: Theme.ink
                textFormat: Text.PlainText
            }
            Text {
                text: card.section.modelText
                font.pixelSize: 11
                color: Theme.secondaryInk
                textFormat: Text.PlainText
            }
        }
        Item { Layout.fillWidth: true }
        TorvaneIconButton {
            objectName: "agent-phone.refresh"
            Layout.alignment: Qt.AlignTop
            symbol: "arrow.clockwise"
            help: "Refresh phone status"
            enabled: !card.section.busy
            onClicked: card.section.refresh()
        }
    }

    // 2. Assigned agent
    RowLayout {
        Layout.fillWidth: true
        Text {
            Layout.fillWidth: true
            text: "Assigned agent"
            font.pixelSize: 13
            color: Theme.ink
        }
        ColumnLayout {
            spacing: 1
            Text {
                objectName: "agent-phone.agent"
                Layout.alignment: Qt.AlignRight
                text: card.section.agentName
                font.pixelSize: 13
                color: Theme.ink
                textFormat: Text.PlainText
            }
            Text {
                objectName: "agent-phone.voice"
                Layout.alignment: Qt.AlignRight
                text: card.section.voiceText
                font.pixelSize: 11
                color: Theme.secondaryInk
                textFormat: Text.PlainText
            }
        }
    }

    // 3. Capabilities
    RowLayout {
        spacing: 18
        Capability { title: "Inbound"; capable: card.section.inboundEnabled; detail: card.section.inboundDetail }
        Capability { title: "Outbound"; capable: card.section.outboundEnabled; detail: card.section.outboundDetail }
    }

    // 4. Actions
    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        PhoneButton {
            objectName: "agent-phone.place-call"
            text: "Place outbound call…"
            enabled: card.section.placeCallEnabled
            onClicked: card.section.presentOutbound()
        }
        PhoneButton {
            objectName: "agent-phone.edit"
            text: "Edit routing…"
            enabled: !card.section.busy
            onClicked: card.section.presentSetup()
        }
        Item { Layout.fillWidth: true }
        PhoneButton {
            objectName: "agent-phone.disconnect"
            text: "Disconnect…"
            destructive: true
            enabled: !card.section.busy
            onClicked: card.section.presentDisconnectConfirmation()
        }
    }

    // 5. Recent calls, collapsed until opened.
    ColumnLayout {
        visible: card.section.hasCalls
        Layout.fillWidth: true
        spacing: 0
        AbstractButton {
            id: expander
            objectName: "agent-phone.recent-calls"
            property bool expanded: false
            checkable: true
            checked: expanded
            onToggled: expanded = checked
            focusPolicy: Qt.StrongFocus
            implicitHeight: 24
            implicitWidth: expanderRow.implicitWidth
            Accessible.role: Accessible.Button
            Accessible.name: "Recent calls"
            Keys.onSpacePressed: toggle()
            contentItem: RowLayout {
                id: expanderRow
                spacing: 4
                IconLabelItem {
                    symbol: "chevron.right"
                    rotation: expander.expanded ? 90 : 0
                    icon.width: 12
                    icon.height: 12
                }
                Text {
                    text: "Recent calls"
                    font.pixelSize: 13
                    color: Theme.ink
                }
            }
            background: FocusRing { control: expander; controlRadius: 4 }
        }
        ColumnLayout {
            objectName: "agent-phone.calls"
            visible: expander.expanded
            Layout.fillWidth: true
            Layout.topMargin: 4
            spacing: 0
            Repeater {
                model: card.section.calls
                delegate: AgentPhoneCallRow { tones: card.tones }
            }
        }
    }
    Text {
        objectName: "agent-phone.no-calls"
        visible: !card.section.hasCalls
        Layout.fillWidth: true
        text: "No calls yet. Inbound and outbound calls will appear here after Twilio sends a receipt."
        font.pixelSize: 11
        color: Theme.secondaryInk
        wrapMode: Text.WordWrap
    }

    // 6. The credentials note.
    Text {
        Layout.fillWidth: true
        text: "Twilio credentials are encrypted on the Kov AI server and are never displayed again. Every callback is signature-checked before an agent answers."
        font.pixelSize: 11
        color: Theme.secondaryInk
        wrapMode: Text.WordWrap
    }
}
