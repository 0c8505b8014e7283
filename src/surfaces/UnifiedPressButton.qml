import QtQuick
import QtQuick.Controls
import Kov.Design
import Kov.Surfaces

// The press feedback of the Unified surface's entries and rows: dims while pressed, and in
// the Glass theme (without reduced motion) shrinks a little.
AbstractButton {
    id: button
    required property UnifiedSurface surface

    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    scale: down ? surface.pressedScale : 1.0
    opacity: down ? surface.pressedOpacity : 1.0
    Behavior on scale {
        enabled: button.surface.pressAnimationMs > 0
        NumberAnimation { duration: button.surface.pressAnimationMs; easing.type: Easing.OutQuad }
    }
    Behavior on opacity {
        enabled: button.surface.pressAnimationMs > 0
        NumberAnimation { duration: button.surface.pressAnimationMs; easing.type: Easing.OutQuad }
    }
}
