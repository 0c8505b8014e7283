import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import Kov

// A titled card of the inspector; children go under the title.
Item {
    id: section
    property string title
    property string symbol
    default property alias content: body.data

    implicitHeight: column.implicitHeight + 2 * column.anchors.margins
    Accessible.role: Accessible.Grouping
    Accessible.name: title

    Rectangle {
        anchors.fill: parent
        radius: Theme.prefersFlatChrome ? 0 : 3
        color: Theme.surface
        border.width: Theme.prefersFlatChrome ? 0 : 1
        border.color: Theme.line
    }
    Rectangle {
        visible: !Theme.prefersFlatChrome
        x: 0; y: 0; width: 28; height: 1
        color: Theme.accent
    }
    Rectangle {
        visible: Theme.prefersFlatChrome
        anchors.top: parent.top; width: parent.width; height: 1
        color: Theme.line
    }
    Rectangle {
        visible: Theme.prefersFlatChrome
        anchors.bottom: parent.bottom; width: parent.width; height: 1
        color: Theme.line
    }
    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: Theme.prefersFlatChrome ? 16 : 14
        spacing: 7
        RowLayout {
            Layout.fillWidth: true
            Layout.bottomMargin: 3
            spacing: 8
            Item {
                Layout.preferredWidth: 16
                Layout.preferredHeight: 16
                IconLabel {
                    anchors.centerIn: parent
                    icon.name: Icons.name(section.symbol)
                    icon.width: 12
                    icon.height: 12
                    icon.color: Theme.ink
                    display: AbstractButton.IconOnly
                }
            }
            Text {
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: section.title
                font.pixelSize: 13
                font.weight: Font.Medium
                color: Theme.ink
            }
        }
        ColumnLayout {
            id: body
            Layout.fillWidth: true
            spacing: 0
        }
    }
}
