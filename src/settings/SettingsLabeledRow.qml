import QtQuick
import QtQuick.Layouts
import Kov

// A label on the leading edge and its value on the trailing edge.
RowLayout {
    property string label
    property string value
    property bool monospaced: false
    Layout.fillWidth: true
    spacing: 12
    Text {
        textFormat: Text.PlainText
        text: parent.label
        color: Theme.ink
        font.pixelSize: 13
    }
    Item { Layout.fillWidth: true }
    Text {
        textFormat: Text.PlainText
        text: parent.value
        color: parent.monospaced ? Theme.secondaryInk : Theme.ink
        font.pixelSize: 13
        font.family: parent.monospaced ? "monospace" : Qt.application.font.family
        elide: Text.ElideMiddle
        Layout.maximumWidth: 420
        Accessible.name: parent.label + ": " + text
    }
}
