import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The scaffold of a Monochrome page whose rows can run to thousands (the task list, the
// library): the heading and what stands above the rows stay in place, and the rows scroll
// beneath them, only those on screen built. A list view's header would share the view's
// focus scope, and the view hands focus to its current row whenever the rows change, taking
// it from the search field mid-word. Rows stand 20 points apart, like every item of a page.
Item {
    id: page
    property string title
    property string subtitle
    // What stands between the heading and the rows (search, notices, placeholders).
    property Component above
    property alias model: list.model
    property alias delegate: list.delegate
    readonly property alias count: list.count
    readonly property real columnWidth: Math.max(0, Math.min(1000, width - 76))

    ColumnLayout {
        id: top
        x: 38
        y: 38
        width: page.columnWidth
        spacing: 20
        MonochromePageHeading {
            Layout.fillWidth: true
            title: page.title
            subtitle: page.subtitle
        }
        Loader {
            Layout.fillWidth: true
            sourceComponent: page.above
        }
    }

    ListView {
        id: list
        anchors.top: top.bottom
        anchors.topMargin: count > 0 ? 20 : 0
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        spacing: 20
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
        footer: Item {
            width: list.width
            height: 38
        }
    }
}
