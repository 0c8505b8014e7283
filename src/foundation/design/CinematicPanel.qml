import QtQuick
import Kov

// The panel material of cards, panes and rows: place it as the background of the content.
Item {
    id: panel
    property real cornerRadius: 12
    property bool raised: false
    readonly property var material: { Theme.id; return CinematicMaterial.panel(cornerRadius, raised) }

    Rectangle {
        // A soft shadow: black at low opacity, offset downwards, widened by the blur.
        visible: panel.material.hasShadow
        x: -panel.material.shadowBlur / 3
        y: panel.material.shadowOffsetY
        width: parent.width + 2 * panel.material.shadowBlur / 3
        height: parent.height + panel.material.shadowBlur / 3
        radius: panel.material.radius + panel.material.shadowBlur / 3
        color: panel.material.shadowColor
    }
    Rectangle {
        anchors.fill: parent
        radius: panel.material.radius
        color: panel.material.fill
        border.width: 1
        border.color: panel.material.border
    }
}
