import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import Kov
import Kov.Design

// One list row of the Monochrome pages: symbol, title, detail and a chevron; the whole row
// is one button, with a hairline along its bottom edge.
AbstractButton {
    id: row
    property string symbol
    property string detail
    property color ink: Qt.rgba(0.141, 0.141, 0.141, 1)

    implicitHeight: content.implicitHeight + 38
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.description: detail
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    background: Rectangle {
        color: row.down ? "#f2f2f2" : row.hovered ? "#fafafa" : "transparent"
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 1
            color: Qt.rgba(0.91, 0.91, 0.91, 1)
        }
        FocusRing { control: row; controlRadius: 4 }
    }
    contentItem: RowLayout {
        id: content
        spacing: 16
        Item {
            Layout.preferredWidth: 30
            Layout.preferredHeight: 22
            IconLabel {
                anchors.centerIn: parent
                icon.name: Icons.name(row.symbol)
                icon.width: 19
                icon.height: 19
                icon.color: row.ink
                display: AbstractButton.IconOnly
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 6
            Text {
                Layout.fillWidth: true
                text: row.text
                textFormat: Text.PlainText
                font.pixelSize: 14
                font.weight: Font.Medium
                color: row.ink
                elide: Text.ElideRight
            }
            Text {
                Layout.fillWidth: true
                text: row.detail
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: "#6b6b6b"
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }
        IconLabel {
            icon.name: Icons.name("chevron.right")
            icon.width: 11
            icon.height: 11
            icon.color: "#6b6b6b"
            display: AbstractButton.IconOnly
        }
    }
}
