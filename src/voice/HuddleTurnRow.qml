import QtQuick
import QtQuick.Controls
import Kov
import Kov.Design
import Kov.Voice

// One turn of the conversation.
Rectangle {
    id: row
    property HuddleScreenModel screen
    property var turn
    property var participant
    property bool isSpeaking: false

    implicitHeight: content.implicitHeight + 28
    radius: 11
    color: turn && turn.kind === "user" ? Qt.rgba(Theme.workspace.r, Theme.workspace.g, Theme.workspace.b, 0.82) : Qt.rgba(Theme.surface.r, Theme.surface.g, Theme.surface.b, 0.86)
    border.width: 1
    border.color: isSpeaking ? Theme.control : Theme.line

    component Badge: Rectangle {
        property alias text: badgeText.text
        implicitWidth: badgeText.implicitWidth + 12
        implicitHeight: 19
        radius: height / 2
        color: Theme.surfaceMuted
        Text {
            id: badgeText
            textFormat: Text.PlainText
            anchors.centerIn: parent
            font.pixelSize: 10
            font.weight: Font.Medium
            color: Theme.secondaryInk
        }
    }

    Row {
        id: content
        x: 14
        y: 14
        width: row.width - 28
        spacing: 12

        Item {
            width: 34
            height: 34
            HuddleAvatar {
                anchors.fill: parent
                visible: !!row.participant
                participant: row.participant
                isActive: row.isSpeaking
            }
            Rectangle {
                anchors.fill: parent
                visible: !row.participant
                radius: width / 2
                color: Theme.surfaceMuted
                IconLabelItem {
                    anchors.centerIn: parent
                    symbol: row.turn && row.turn.kind === "user" ? "person.fill" : "exclamationmark"
                    tint: Theme.ink
                }
            }
        }

        Column {
            width: content.width - 46
            spacing: 6
            topPadding: 2
            bottomPadding: 2
            Row {
                spacing: 8
                Text {
                    textFormat: Text.PlainText
                    text: row.turn ? row.turn.speaker : ""
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    color: Theme.ink
                }
                Badge {
                    visible: row.turn && row.turn.provider.length > 0
                    text: row.turn ? row.turn.provider : ""
                }
                Badge {
                    visible: row.turn && row.turn.hasVoice && row.turn.voiceText.length > 0
                    text: row.turn && row.turn.hasVoice && row.screen ? row.screen.voiceBadge(row.turn.voiceText) : ""
                }
                IconLabelItem {
                    visible: row.isSpeaking
                    symbol: "waveform"
                    tint: Theme.control
                }
            }
            TextEdit {
                width: parent.width
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                textFormat: TextEdit.PlainText
                text: row.turn ? row.turn.text : ""
                font.pixelSize: 14
                color: row.turn && row.turn.available ? Theme.ink : Theme.secondaryInk
            }
        }
    }
}
