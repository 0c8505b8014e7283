import QtQuick
import QtQuick.Layouts
import Kov
import Kov.Design

// One group of the settings form: a heading above a panel that holds the rows.
ColumnLayout {
    id: section
    property string title
    default property alias rows: body.data

    Layout.fillWidth: true
    spacing: 8
    Accessible.role: Accessible.Grouping
    Accessible.name: title
    // A disabled section greys every control in it.
    opacity: enabled ? 1.0 : 0.5

    Text {
        visible: section.title.length > 0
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
            spacing: 10
        }
    }
}
