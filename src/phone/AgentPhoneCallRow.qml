import QtQuick
import QtQuick.Layouts
import Kov
import Kov.Design

// One recent call: its direction, the other party and the purpose (or the agent), and its
// status with the time.
ColumnLayout {
    id: row
    required property string remoteNumber
    required property string detail
    required property string status
    required property string time
    required property bool inbound
    required property bool showsDivider
    property var tones

    spacing: 0
    Layout.fillWidth: true

    RowLayout {
        Layout.fillWidth: true
        Layout.topMargin: 7
        Layout.bottomMargin: 7
        spacing: 10
        Item {
            implicitWidth: 18
            implicitHeight: 18
            IconLabelItem {
                anchors.centerIn: parent
                symbol: row.inbound ? "phone.arrow.down.left" : "phone.arrow.up.right"
                tint: row.inbound ? row.tones.blue : row.tones.purple
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                Layout.fillWidth: true
                text: row.remoteNumber
                font.pixelSize: 13
                color: Theme.ink
                elide: Text.ElideRight
                textFormat: Text.PlainText
            }
            Text {
                Layout.fillWidth: true
                text: row.detail
                font.pixelSize: 11
                color: Theme.secondaryInk
                maximumLineCount: 1
                elide: Text.ElideRight
                textFormat: Text.PlainText
            }
        }
        ColumnLayout {
            spacing: 2
            Text {
                Layout.alignment: Qt.AlignRight
                text: row.status
                font.pixelSize: 11
                font.weight: Font.Medium
                color: Theme.ink
                textFormat: Text.PlainText
            }
            Text {
                Layout.alignment: Qt.AlignRight
                text: row.time
                font.pixelSize: 10
                color: Theme.secondaryInk
                textFormat: Text.PlainText
            }
        }
    }
    Rectangle {
        objectName: "agent-phone.call-divider"
        visible: row.showsDivider
        Layout.fillWidth: true
        implicitHeight: 1
        color: Theme.line
    }
}
