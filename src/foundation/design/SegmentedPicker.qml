import QtQuick
import QtQuick.Controls
import Kov

// A segmented picker of PickerSegment rows. The chosen segment is the dark one: the stock tab
// look darkens the segments that are not chosen, which reads as the opposite choice.
TabBar {
    padding: 3
    spacing: 3
    background: Rectangle {
        radius: 10
        color: Theme.surfaceMuted
        border.width: 1
        border.color: Theme.line
    }
}
