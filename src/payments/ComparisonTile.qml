import QtQuick
import QtQuick.Layouts
import Kov
import Kov.Design

// One comparison: a dot in the tone, the name and what sets it apart.
Item {
    id: tile
    property string name
    property string detail
    property var tone

    implicitHeight: body.implicitHeight + 36
    Accessible.role: Accessible.Grouping
    Accessible.name: name

    CinematicPanel {
        anchors.fill: parent
        cornerRadius: Theme.cardCornerRadius
    }
    ColumnLayout {
        id: body
        x: 18
        y: 18
        width: parent.width - 36
        spacing: 12
        Rectangle {
            width: 12
            height: 12
            radius: 6
            color: tile.tone ? tile.tone.color : Theme.ink
        }
        Text {
            textFormat: Text.PlainText
            text: tile.name
            font.pixelSize: 15
            font.weight: Font.DemiBold
            color: Theme.ink
        }
        Text {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: tile.detail
            font.pixelSize: 13
            color: Theme.secondaryInk
            wrapMode: Text.WordWrap
        }
    }
}
