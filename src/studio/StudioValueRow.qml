import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import Kov

// One label and value line of an inspector card.
RowLayout {
    id: row
    property string symbol
    property string title
    property string value

    implicitHeight: 25
    spacing: 8
    Item {
        Layout.preferredWidth: 16
        Layout.preferredHeight: 16
        IconLabel {
            anchors.centerIn: parent
            icon.name: Icons.name(row.symbol)
            icon.width: 12
            icon.height: 12
            icon.color: Theme.muted
            display: AbstractButton.IconOnly
        }
    }
    Text {
        textFormat: Text.PlainText
        text: row.title
        font.pixelSize: 11
        color: Theme.secondaryInk
    }
    Text {
        objectName: "value"
        Layout.fillWidth: true
        textFormat: Text.PlainText
        text: row.value
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignRight
        font.pixelSize: 11
        font.weight: Font.Medium
        color: Theme.ink
    }
}
