import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import Kov
import Kov.Design

// A compact labelled button of the pack screens: symbol and text on a rounded fill.
AbstractButton {
    id: button
    property string symbol
    property color fill: Theme.surfaceMuted
    property color ink: Theme.ink
    property string help
    property int sidePadding: 11

    implicitHeight: 32
    implicitWidth: row.implicitWidth + 2 * sidePadding
    opacity: enabled ? 1 : 0.45
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    ToolTip.visible: hovered && help.length > 0
    ToolTip.text: help
    ToolTip.delay: 500
    Accessible.name: text
    Keys.onReturnPressed: clicked()

    background: Rectangle {
        radius: 7
        color: button.fill
        border.width: button.activeFocus ? 2 : 0
        border.color: Theme.accent
    }
    contentItem: Item {
        RowLayout {
            id: row
            anchors.centerIn: parent
            spacing: 6
            IconLabelItem { symbol: button.symbol; tint: button.ink; visible: button.symbol.length > 0 }
            Text {
                textFormat: Text.PlainText
                text: button.text
                color: button.ink
                font.pixelSize: 12
                font.weight: Font.DemiBold
            }
        }
    }
}
