import QtQuick
import QtQuick.Controls

// The scroller of the Tasks, Approvals, Library and Workspace tools pages. A page puts one
// column in it at (38, 38), `columnWidth` wide (at most 1000), starting with a
// MonochromePageHeading; its items stand 20 points apart.
ScrollView {
    id: page
    readonly property real columnWidth: Math.max(0, Math.min(1000, availableWidth - 76))

    clip: true
    contentWidth: availableWidth
    contentHeight: (contentChildren.length > 0 ? contentChildren[0].implicitHeight : 0) + 76
}
