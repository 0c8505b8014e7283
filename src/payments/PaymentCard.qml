import QtQuick
import QtQuick.Layouts
import Kov
import Kov.Design

// A card of the payment screen: the panel material with the theme's corner radius, padded 18,
// its rows stacked from the top.
Item {
    id: card
    property real minimumHeight: 0
    property real spacing: 16
    default property alias rows: body.data

    implicitHeight: Math.max(minimumHeight, body.implicitHeight + 36)
    Layout.fillWidth: true
    Layout.alignment: Qt.AlignTop
    Accessible.role: Accessible.Grouping

    CinematicPanel {
        anchors.fill: parent
        cornerRadius: Theme.cardCornerRadius
    }
    ColumnLayout {
        id: body
        x: 18
        y: 18
        width: parent.width - 36
        spacing: card.spacing
    }
}
