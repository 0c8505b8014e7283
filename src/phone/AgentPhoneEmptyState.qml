import QtQuick
import QtQuick.Layouts
import Kov
import Kov.Design
import Kov.Phone

// No line yet: what the agent phone is, whether the voice backend can take calls, and the
// way to link a Twilio number.
ColumnLayout {
    id: empty
    property AgentPhoneSection section
    property var tones

    spacing: 10
    Layout.topMargin: 2
    Layout.bottomMargin: 2

    RowLayout {
        Layout.fillWidth: true
        spacing: 10
        Item {
            Layout.alignment: Qt.AlignTop
            implicitWidth: 28
            implicitHeight: 28
            IconLabelItem {
                anchors.centerIn: parent
                symbol: "phone.badge.plus"
                tint: empty.tones.blue
                icon.width: 22
                icon.height: 22
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                Layout.fillWidth: true
                text: "Give an agent a real phone number"
                font.pixelSize: 14
                font.weight: Font.DemiBold
                color: Theme.ink
                wrapMode: Text.WordWrap
            }
            Text {
                Layout.fillWidth: true
                text: "Connect a Twilio number for signed inbound routing and user-approved outbound calls through OpenAI Realtime."
                font.pixelSize: 12
                color: Theme.secondaryInk
                wrapMode: Text.WordWrap
            }
        }
    }

    RowLayout {
        objectName: "agent-phone.backend-ready"
        visible: empty.section.backend === AgentPhoneSection.Ready
        spacing: 6
        // The theme draws this one in its own green; tinted, it would lose its check.
        IconLabelItem { symbol: "checkmark.circle.fill"; tint: "transparent"; icon.width: 14; icon.height: 14 }
        Text { text: "Voice backend ready"; font.pixelSize: 11; color: empty.tones.green }
    }
    ColumnLayout {
        objectName: "agent-phone.backend-setup"
        visible: empty.section.backend === AgentPhoneSection.SetupRequired
        Layout.fillWidth: true
        spacing: 2
        RowLayout {
            spacing: 6
            IconLabelItem { symbol: "exclamationmark.triangle.fill"; tint: empty.tones.orange; icon.width: 14; icon.height: 14 }
            Text { text: "Voice backend setup required"; font.pixelSize: 11; color: empty.tones.orange }
        }
        Text {
            objectName: "agent-phone.backend-missing"
            visible: text.length > 0
            Layout.fillWidth: true
            text: empty.section.missingText
            font.pixelSize: 11
            color: Theme.secondaryInk
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
        }
    }

    RowLayout {
        spacing: 12
        PhoneButton {
            objectName: "agent-phone.connect"
            text: "Connect Twilio number…"
            prominent: true
            enabled: empty.section.connectEnabled
            onClicked: empty.section.presentSetup()
        }
        Text {
            id: consoleLink
            objectName: "agent-phone.console"
            text: "Open Twilio Console"
            font.pixelSize: 13
            font.underline: consoleMouse.containsMouse || activeFocus
            color: empty.tones.blue
            activeFocusOnTab: true
            Accessible.role: Accessible.Link
            Accessible.name: text
            Keys.onReturnPressed: empty.section.openTwilioConsole()
            Keys.onSpacePressed: empty.section.openTwilioConsole()
            MouseArea {
                id: consoleMouse
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: empty.section.openTwilioConsole()
            }
        }
    }
}
