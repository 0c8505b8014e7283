import QtQuick
import Kov

// The product mark: the wordmark in the theme's ink, the A and I always in the brand blue.
Item {
    id: mark
    property real size: 58

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size
    Accessible.role: Accessible.Graphic
    Accessible.name: "Kov AI"

    TorvaneMonogram {
        anchors.fill: parent
        color: Theme.ink
    }
    TorvaneMonogramAI {
        anchors.fill: parent
        color: "#286BEC"
    }
}
