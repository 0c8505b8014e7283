import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import Kov
import Kov.Design

// A card of the Today page: symbol, title and detail; the whole card is one button.
AbstractButton {
    id: card
    property string symbol
    property string detail
    property color ink: Qt.rgba(0.141, 0.141, 0.141, 1)

    implicitHeight: Math.max(140, content.implicitHeight + 46)
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.description: detail
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    background: Rectangle {
        radius: 9
        color: card.down ? "#f5f5f5" : "white"
        border.width: 1
        border.color: card.hovered ? "#d0d0d0" : Qt.rgba(0.91, 0.91, 0.91, 1)
        FocusRing { control: card; controlRadius: 9 }
    }
    contentItem: Item {
        ColumnLayout {
            id: content
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 23
            spacing: 13
            IconLabel {
                icon.name: Icons.name(card.symbol)
                icon.width: 20
                icon.height: 20
                icon.color: card.ink
                display: AbstractButton.IconOnly
            }
            Text {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: card.text
                font.pixelSize: 14
                font.weight: Font.Medium
                color: card.ink
            }
            Text {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: card.detail
                font.pixelSize: 12
                color: "#6b6b6b"
                wrapMode: Text.Wrap
            }
        }
    }
}
