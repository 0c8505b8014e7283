import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import Kov

// A placeholder block of the Monochrome pages: symbol, title and detail on pale grey.
Rectangle {
    id: empty
    property string symbol
    property string title
    property string detail
    property color ink: Qt.rgba(0.141, 0.141, 0.141, 1)

    implicitHeight: content.implicitHeight + 56
    radius: 9
    color: Qt.rgba(0.98, 0.98, 0.98, 1)
    Accessible.role: Accessible.StaticText
    Accessible.name: title

    ColumnLayout {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 28
        spacing: 13
        IconLabel {
            icon.name: Icons.name(empty.symbol)
            icon.width: 22
            icon.height: 22
            icon.color: empty.ink
            display: AbstractButton.IconOnly
        }
        Text {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: empty.title
            font.pixelSize: 14
            font.weight: Font.DemiBold
            color: empty.ink
        }
        Text {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: empty.detail
            font.pixelSize: 13
            color: "#6b6b6b"
            wrapMode: Text.Wrap
        }
    }
}
