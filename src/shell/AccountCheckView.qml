import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kov
import "design"

Rectangle {
    objectName: "account-checking-gate"
    color: Theme.workspace
    Accessible.role: Accessible.Pane
    Accessible.name: "account-checking-gate"

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(420, parent.width) - 72
        spacing: 16
        BrandMark {
            size: 58
            Layout.alignment: Qt.AlignHCenter
        }
        BusyIndicator {
            running: true
            Layout.alignment: Qt.AlignHCenter
        }
        Text {
            Layout.fillWidth: true
            text: "Checking your Kov AI account…"
            font.pixelSize: 15
            font.weight: Font.DemiBold
            color: Theme.ink
            horizontalAlignment: Text.AlignHCenter
        }
        Text {
            Layout.fillWidth: true
            text: "The workspace opens only after Kov AI confirms a signed-in, non-guest account."
            font.pixelSize: 13
            color: Theme.secondaryInk
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
        }
    }
}
