import QtQuick
import QtQuick.Controls
import Kov

// The sheets' prominent action: the theme's control colour with workspace-coloured text.
AbstractButton {
    id: button
    property int textSize: 13

    implicitHeight: Math.max(28, label.implicitHeight + 10)
    implicitWidth: label.implicitWidth + 24
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: text

    background: Rectangle {
        radius: 7
        color: Theme.control
        opacity: button.down ? 0.8 : (button.hovered ? 0.92 : 1)
        border.width: button.visualFocus ? 2 : 0
        border.color: Theme.accent
    }
    contentItem: Text {
        id: label
        textFormat: Text.PlainText
        text: button.text
        font.pixelSize: button.textSize
        font.weight: Font.DemiBold
        color: Theme.workspace
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
