import QtQuick
import Kov

// The full-screen gradient from the theme's surface (top leading) to its shell (bottom
// trailing). The intensity is carried for callers but does not change the drawing.
Item {
    id: backdrop
    property real intensity: 1.0

    Accessible.ignored: true
    enabled: false

    Rectangle {
        // A square rotated by 45° gives a diagonal gradient that covers the whole item.
        readonly property real side: Math.sqrt(backdrop.width * backdrop.width + backdrop.height * backdrop.height)
        width: side
        height: side
        anchors.centerIn: parent
        rotation: -45
        gradient: Gradient {
            GradientStop { position: 0.0; color: Theme.surface }
            GradientStop { position: 1.0; color: Theme.shell }
        }
    }
    clip: true
}
