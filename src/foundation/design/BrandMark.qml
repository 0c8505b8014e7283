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
    // Shapes are drawn without antialiasing unless their layer is multisampled; at small
    // sizes the letters would break up into stair steps.
    layer.enabled: true
    layer.samples: 4
    layer.smooth: true

    TorvaneMonogram {
        anchors.fill: parent
        color: Theme.ink
    }
    TorvaneMonogramAI {
        anchors.fill: parent
        color: "#286BEC"
    }
}
