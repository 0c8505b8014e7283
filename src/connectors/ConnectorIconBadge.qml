import QtQuick
import Kov

// The connector tile of the screen and the sheets: a rounded square with the service mark.
Item {
    id: badge
    property var connector
    property real size: 48

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size

    Rectangle {
        anchors.fill: parent
        radius: 0.24 * badge.size
        color: Theme.surface
        border.width: 1
        border.color: Theme.line
    }
    ConnectorLogo {
        anchors.fill: parent
        anchors.margins: 0.13 * badge.size
        connectorId: badge.connector ? badge.connector.id : ""
    }
}
