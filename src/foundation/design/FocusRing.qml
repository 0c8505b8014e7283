import QtQuick
import Kov

// The keyboard focus ring of a control: shown only when the focus came from the keyboard,
// drawn just outside the control's own shape.
Rectangle {
    // The control whose focus is shown.
    property Item control: parent
    property real controlRadius: 0

    anchors.fill: parent
    anchors.margins: -4
    radius: controlRadius + 4
    color: "transparent"
    border.width: 2
    border.color: Theme.ink
    visible: control !== null && control.visualFocus === true
    Accessible.ignored: true
}
