import QtQuick
import Kov
import Kov.Design

// Shown while the account is checked, also as the window's first frame: built from plain
// items only, so that frame waits for no controls.
Rectangle {
    objectName: "account-checking-gate"
    color: Theme.workspace
    Accessible.role: Accessible.Pane
    Accessible.name: "account-checking-gate"

    Column {
        anchors.centerIn: parent
        width: Math.min(420, parent.width) - 72
        spacing: 16
        BrandMark {
            size: 58
            anchors.horizontalCenter: parent.horizontalCenter
        }
        ProgressSpinner {
            width: 32
            height: 32
            color: Theme.accent
            anchors.horizontalCenter: parent.horizontalCenter
        }
        Text {
            width: parent.width
            text: "Checking your Kov AI account…"
            font.pixelSize: 15
            font.weight: Font.DemiBold
            color: Theme.ink
            horizontalAlignment: Text.AlignHCenter
        }
        Text {
            width: parent.width
            text: "The workspace opens only after Kov AI confirms a signed-in, non-guest account."
            font.pixelSize: 13
            color: Theme.secondaryInk
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
        }
    }
}
