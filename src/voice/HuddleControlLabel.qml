import QtQuick
import Kov
import Kov.Design

// The face of a call-bar button.
Rectangle {
    id: label
    property string symbol
    property string iconName: Icons.name(symbol)
    property string title
    property bool isActive: false

    implicitWidth: Math.max(62, column.implicitWidth + 16)
    implicitHeight: 46
    radius: 9
    color: isActive ? Theme.control : Theme.surfaceMuted
    border.width: 1
    border.color: Theme.line

    Column {
        id: column
        anchors.centerIn: parent
        spacing: 4
        IconLabelItem {
            anchors.horizontalCenter: parent.horizontalCenter
            symbol: label.symbol
            icon.name: label.iconName
            tint: label.isActive ? Theme.controlInk : Theme.ink
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            textFormat: Text.PlainText
            text: label.title
            font.pixelSize: 11
            font.weight: Font.Medium
            color: label.isActive ? Theme.controlInk : Theme.ink
        }
    }
}
