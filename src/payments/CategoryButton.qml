import QtQuick
import QtQuick.Controls
import Kov
import Kov.Design

// One purchase category: allowed ones in ink on a green wash, blocked ones muted.
AbstractButton {
    id: button
    property string symbol
    property bool allowed
    readonly property color green: Qt.rgba(0.275, 0.424, 0.3, 1)

    implicitHeight: 34
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.CheckBox
    Accessible.checked: allowed
    Accessible.name: text
    Accessible.description: allowed ? "Allowed" : "Blocked"

    background: Rectangle {
        radius: 8
        color: button.allowed ? Qt.rgba(button.green.r, button.green.g, button.green.b, 0.13) : Theme.surfaceMuted
        border.width: button.visualFocus ? 2 : 1
        border.color: button.visualFocus ? Theme.accent
                                         : (button.allowed ? Qt.rgba(button.green.r, button.green.g, button.green.b, 0.5) : Theme.line)
    }
    contentItem: Row {
        leftPadding: 10
        rightPadding: 10
        spacing: 6
        IconLabelItem {
            anchors.verticalCenter: parent.verticalCenter
            symbol: button.symbol
            tint: button.allowed ? Theme.ink : Theme.secondaryInk
            icon.width: 14
            icon.height: 14
        }
        Text {
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            text: button.text
            font.pixelSize: 11
            font.weight: Font.Medium
            color: button.allowed ? Theme.ink : Theme.secondaryInk
        }
    }
}
