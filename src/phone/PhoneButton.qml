import QtQuick
import QtQuick.Controls
import Kov
import Kov.Design

// The phone section's buttons: prominent (the theme's control colour), destructive (red
// text) or plain.
AbstractButton {
    id: button
    property bool prominent: false
    property bool destructive: false

    implicitHeight: Math.max(28, label.implicitHeight + 12)
    implicitWidth: label.implicitWidth + 24
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    opacity: enabled ? 1 : 0.45
    Accessible.role: Accessible.Button
    Accessible.name: text
    Keys.onReturnPressed: if (button.enabled) button.clicked()
    Keys.onEnterPressed: if (button.enabled) button.clicked()

    background: Rectangle {
        radius: 7
        color: button.prominent ? (button.destructive ? "#C62828" : Theme.control)
                                : (button.hovered ? Theme.surfaceMuted : Theme.surface)
        border.width: button.prominent ? 0 : 1
        border.color: Theme.line
        opacity: button.down ? 0.8 : 1
        FocusRing { control: button; controlRadius: 7 }
    }
    contentItem: Text {
        id: label
        text: button.text
        font.pixelSize: 13
        font.weight: button.prominent ? Font.DemiBold : Font.Normal
        color: button.prominent ? (button.destructive ? "white" : Theme.workspace)
                                : (button.destructive ? "#C62828" : Theme.ink)
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
