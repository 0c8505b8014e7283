import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Kov

// A header button of the connectors screen: the symbol on the surface colour, 32 points square.
AbstractButton {
    id: button
    property string symbol
    property string help

    implicitWidth: 32
    implicitHeight: 32
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    Accessible.role: Accessible.Button
    Accessible.name: help
    ToolTip.text: help
    ToolTip.visible: help.length > 0 && hovered
    ToolTip.delay: 600

    background: Rectangle {
        radius: 7
        color: Theme.surface
        border.width: button.visualFocus ? 1 : 0
        border.color: Theme.accent
    }
    contentItem: Item {
        IconLabel {
            anchors.centerIn: parent
            icon.name: Icons.name(button.symbol)
            icon.width: 16
            icon.height: 16
            icon.color: Theme.secondaryInk
            display: AbstractButton.IconOnly
        }
    }
}
