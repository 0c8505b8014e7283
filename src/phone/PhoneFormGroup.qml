import QtQuick
import QtQuick.Layouts
import Kov
import Kov.Design

// One group of a sheet's form: an optional heading over a panel of rows.
ColumnLayout {
    id: group
    property string title
    default property alias rows: body.data

    Layout.fillWidth: true
    spacing: 6
    Accessible.role: Accessible.Grouping
    Accessible.name: title

    Text {
        textFormat: Text.PlainText
        visible: group.title.length > 0
        text: group.title
        font.pixelSize: 12
        font.weight: Font.DemiBold
        color: Theme.secondaryInk
        Accessible.role: Accessible.Heading
    }
    Item {
        Layout.fillWidth: true
        implicitHeight: body.implicitHeight + 24
        CinematicPanel {
            anchors.fill: parent
            cornerRadius: 8
        }
        ColumnLayout {
            id: body
            x: 14
            y: 12
            width: parent.width - 28
            spacing: 10
        }
    }
}
