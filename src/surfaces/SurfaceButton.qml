import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Kov
import Kov.Design

// A bordered button of the alternative surfaces; `prominent` fills it with the ink.
AbstractButton {
    id: button
    property string symbol
    property bool prominent: false
    property bool small: false
    property color ink: Qt.rgba(0.141, 0.141, 0.141, 1)
    property string help
    // The surface's accessibility identifier for this control, where it has one.
    property string accessibilityID

    implicitHeight: small ? 26 : 30
    implicitWidth: row.implicitWidth + (small ? 18 : 24)
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    font.pixelSize: small ? 11 : 12
    Accessible.role: Accessible.Button
    Accessible.name: accessibilityID.length > 0 ? accessibilityID : text
    Accessible.description: accessibilityID.length > 0 ? text : help
    ToolTip.text: help
    ToolTip.visible: help.length > 0 && hovered
    ToolTip.delay: 600
    opacity: enabled ? 1 : 0.4
    Keys.onReturnPressed: if (enabled) clicked()
    Keys.onEnterPressed: if (enabled) clicked()

    background: Rectangle {
        radius: 6
        color: button.prominent ? (button.down ? Qt.darker(button.ink, 1.3) : button.ink)
                                : (button.down ? "#ececec" : button.hovered ? "#f5f5f5" : "white")
        border.width: button.prominent ? 0 : 1
        border.color: "#d6d6d6"
        FocusRing { control: button; controlRadius: 6 }
    }
    contentItem: Item {
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 6
            IconLabel {
                anchors.verticalCenter: parent.verticalCenter
                visible: button.symbol.length > 0
                icon.name: Icons.name(button.symbol)
                icon.width: 14
                icon.height: 14
                icon.color: button.prominent ? "white" : button.ink
                display: AbstractButton.IconOnly
            }
            Text {
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                text: button.text
                font: button.font
                color: button.prominent ? "white" : button.ink
            }
        }
    }
}
