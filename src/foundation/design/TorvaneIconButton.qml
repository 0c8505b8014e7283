import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Kov

// The small square icon button of toolbars and headers. The help text is its tooltip and
// its accessible name.
AbstractButton {
    id: button
    property string symbol
    property string help

    implicitWidth: 30
    implicitHeight: 30
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    Accessible.role: Accessible.Button
    Accessible.name: help
    ToolTip.text: help
    ToolTip.visible: help.length > 0 && hovered
    ToolTip.delay: 600

    background: Rectangle {
        radius: 6
        color: button.hovered ? Theme.surfaceMuted : "transparent"
        FocusRing { control: button; controlRadius: 6 }
    }
    opacity: enabled ? 1 : 0.4
    Keys.onReturnPressed: if (button.enabled) button.clicked()
    Keys.onEnterPressed: if (button.enabled) button.clicked()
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
