import QtQuick
import QtQuick.Layouts
import Kov
import Kov.Design

// The settings pane's look for this room's blocks: a heading above a panel holding the rows.
ColumnLayout {
    id: section
    property string title
    property real rowSpacing: 10
    default property alias rows: body.data

    Layout.fillWidth: true
    spacing: 8
    Accessible.role: Accessible.Grouping
    Accessible.name: title

    Text {
        textFormat: Text.PlainText
        text: section.title
        font.pixelSize: 13
        font.weight: Font.DemiBold
        color: Theme.secondaryInk
        Accessible.role: Accessible.Heading
    }
    Item {
        Layout.fillWidth: true
        implicitHeight: body.implicitHeight + 28
        CinematicPanel {
            anchors.fill: parent
            cornerRadius: 10
        }
        ColumnLayout {
            id: body
            x: 16
            y: 14
            width: parent.width - 32
            spacing: section.rowSpacing
        }
    }
}
