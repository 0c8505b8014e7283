import QtQuick
import QtQuick.Controls
import Kov

// A menu as wide as its widest row: the style's fixed width would cut long rows off.
Menu {
    id: menu
    delegate: TorvaneMenuItem {}
    topPadding: 4
    bottomPadding: 4

    implicitWidth: {
        let widest = 220
        for (let i = 0; i < count; ++i) {
            const item = itemAt(i)
            if (item)
                widest = Math.max(widest, item.implicitWidth)
        }
        return widest + leftPadding + rightPadding
    }

    background: Rectangle {
        color: Theme.surface
        border.width: 1
        border.color: Theme.strongLine
        radius: 6
    }
}
