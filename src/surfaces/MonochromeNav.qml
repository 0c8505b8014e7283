import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Kov
import Kov.Design

// One sidebar item of the Monochrome surface: the title with its symbol, on a grey pill
// while selected.
AbstractButton {
    id: nav
    property string symbol
    property bool selected: false
    property color ink: Qt.rgba(0.141, 0.141, 0.141, 1)

    implicitHeight: label.implicitHeight + 20
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: text
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    background: Rectangle {
        radius: 6
        color: nav.selected ? Qt.rgba(0.92, 0.92, 0.92, 1) : nav.hovered ? "#f2f2f2" : "transparent"
        FocusRing { control: nav; controlRadius: 6 }
    }
    contentItem: Item {
        implicitHeight: label.implicitHeight
        Row {
            id: label
            anchors.left: parent.left
            anchors.leftMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            spacing: 9
            IconLabel {
                anchors.verticalCenter: parent.verticalCenter
                icon.name: Icons.name(nav.symbol)
                icon.width: 15
                icon.height: 15
                icon.color: nav.ink
                display: AbstractButton.IconOnly
            }
            Text {
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                text: nav.text
                font.pixelSize: 13
                font.weight: nav.selected ? Font.Medium : Font.Normal
                color: nav.ink
            }
        }
    }
}
