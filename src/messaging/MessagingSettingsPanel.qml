import QtQuick
import QtQuick.Layouts
import Kov
import Kov.Design

// The settings form's look for the messaging sections: a heading above a panel holding the rows.
ColumnLayout {
    id: section
    property string title
    default property alias rows: body.data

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
            spacing: 0
        }
    }
}
