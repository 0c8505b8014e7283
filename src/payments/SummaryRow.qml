import QtQuick
import QtQuick.Layouts
import Kov

// A title and its value on one baseline, the value at the trailing edge.
RowLayout {
    id: row
    property string title
    property string value

    Layout.fillWidth: true
    spacing: 8
    Text {
        textFormat: Text.PlainText
        Layout.alignment: Qt.AlignBaseline
        text: row.title
        font.pixelSize: 13
        color: Theme.secondaryInk
    }
    Text {
        objectName: row.objectName + ".value"
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignBaseline
        text: row.value
        textFormat: Text.PlainText
        font.pixelSize: 13
        font.weight: Font.DemiBold
        color: Theme.ink
        horizontalAlignment: Text.AlignRight
        wrapMode: Text.WordWrap
    }
}
