import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Kov

// The square icon button of the Studio header and inspector; the help text is its tooltip
// and its accessible name.
AbstractButton {
    id: button
    property string symbol
    property string help
    property color selectedColor: Theme.surfaceMuted

    implicitWidth: 30
    implicitHeight: 30
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    opacity: enabled ? 1 : 0.35
    Accessible.role: Accessible.Button
    Accessible.name: help
    ToolTip.text: help
    ToolTip.visible: help.length > 0 && hovered
    ToolTip.delay: 600

    background: Rectangle {
        radius: 2
        color: button.hovered && button.enabled ? button.selectedColor : "transparent"
        border.width: button.visualFocus ? 1 : 0
        border.color: Theme.accent
    }
    contentItem: Item {
        IconLabel {
            anchors.centerIn: parent
            icon.name: Icons.name(button.symbol)
            icon.width: 14
            icon.height: 14
            icon.color: Theme.secondaryInk
            display: AbstractButton.IconOnly
        }
    }
}
