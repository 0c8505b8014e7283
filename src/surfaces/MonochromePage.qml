import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The scaffold of the Tasks, Approvals, Library and Workspace tools pages: title, subtitle
// and the page's items 20 points apart, at most 1000 wide, pinned to the top left.
ScrollView {
    id: page
    property string title
    property string subtitle
    default property alias body: column.data

    clip: true
    contentWidth: availableWidth
    ScrollBar.vertical.policy: ScrollBar.AsNeeded

    ColumnLayout {
        id: column
        x: 38
        y: 38
        width: Math.min(1000, page.availableWidth - 76)
        spacing: 20
        Text {
            objectName: "monochrome.page-title"
            Layout.fillWidth: true
            text: page.title
            font.pixelSize: 32
            font.weight: Font.Medium
            color: Qt.rgba(0.141, 0.141, 0.141, 1)
            wrapMode: Text.Wrap
        }
        Text {
            Layout.fillWidth: true
            text: page.subtitle
            font.pixelSize: 14
            color: "#6b6b6b"
            wrapMode: Text.Wrap
        }
    }
    // The bottom margin.
    contentHeight: column.implicitHeight + 76
}
