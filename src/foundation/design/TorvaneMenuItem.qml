import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kov

// A menu row: its text, its action's shortcut beside it, a highlight that reads clearly
// under the keyboard, and a dimmed look while the action cannot act.
MenuItem {
    id: row
    // The shortcut as written on the action ("Ctrl+Shift+O"); empty without one.
    readonly property string shortcutText: action && action.shortcut ? String(action.shortcut) : ""
    readonly property color ink: !enabled ? Theme.muted : (highlighted || down) ? Theme.controlInk : Theme.ink

    implicitHeight: 30
    leftPadding: 10
    rightPadding: 10
    spacing: 8
    palette.windowText: ink
    Accessible.name: text
    Accessible.description: shortcutText

    contentItem: RowLayout {
        spacing: 24
        Text {
            Layout.fillWidth: true
            Layout.leftMargin: row.checkable && row.indicator ? row.indicator.width + row.spacing : 0
            textFormat: Text.PlainText
            text: row.text
            color: row.ink
            opacity: row.enabled ? 1 : 0.6
            font.pixelSize: 13
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
        }
        Text {
            objectName: "menu.shortcut"
            visible: row.shortcutText.length > 0
            Layout.rightMargin: row.subMenu && row.arrow ? row.arrow.width + row.spacing : 0
            textFormat: Text.PlainText
            text: row.shortcutText
            color: row.ink
            opacity: row.enabled ? 0.75 : 0.45
            font.pixelSize: 12
            verticalAlignment: Text.AlignVCenter
        }
        Item {
            visible: row.subMenu !== null && row.shortcutText.length === 0
            implicitWidth: row.arrow ? row.arrow.width : 0
        }
    }

    background: Rectangle {
        x: 4
        width: row.width - 8
        height: row.height
        radius: 5
        color: row.enabled && (row.highlighted || row.down) ? Theme.control : "transparent"
    }
}
