import QtQuick
import Kov

// The vertical hairline of the surfaces: fades in from clear, through the line colours,
// back to clear.
Rectangle {
    implicitWidth: 1
    width: 1
    Accessible.ignored: true
    gradient: Gradient {
        GradientStop { position: 0.0; color: "transparent" }
        GradientStop { position: 0.25; color: Theme.line }
        GradientStop { position: 0.5; color: Theme.strongLine }
        GradientStop { position: 0.75; color: Theme.line }
        GradientStop { position: 1.0; color: "transparent" }
    }
}
