import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import Kov

// One saved conversation of the account.
AbstractButton {
    id: row
    property string title
    property string preview
    property string count
    property bool selected: false
    property color selectedColor

    implicitHeight: Math.max(34, content.implicitHeight + 8)
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.description: "Open this saved conversation"

    background: Rectangle {
        radius: Theme.prefersFlatChrome ? 5 : 2
        color: row.selected ? row.selectedColor
                            : row.hovered ? Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, 0.035) : "transparent"
        border.width: row.visualFocus ? 1 : 0
        border.color: Theme.accent
    }
    contentItem: RowLayout {
        id: content
        spacing: 9
        Item {
            Layout.preferredWidth: 16
            Layout.preferredHeight: 16
            IconLabel {
                anchors.centerIn: parent
                icon.name: Icons.name("bubble.left")
                icon.width: 12
                icon.height: 12
                icon.color: row.selected ? Theme.ink : Theme.secondaryInk
                display: AbstractButton.IconOnly
            }
        }
        ColumnLayout {
            // Takes what the icon and the count leave, never its texts' natural width, so a
            // long preview elides instead of pushing the count out of the row.
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.minimumWidth: 0
            Layout.rightMargin: 5
            spacing: 1
            Text {
                objectName: "threadTitle"
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: row.title
                maximumLineCount: 1
                elide: Text.ElideRight
                font.pixelSize: 11
                font.weight: row.selected ? Font.DemiBold : Font.Normal
                color: row.selected ? Theme.ink : Theme.secondaryInk
            }
            Text {
                objectName: "threadPreview"
                Layout.fillWidth: true
                visible: row.preview.length > 0
                textFormat: Text.PlainText
                text: row.preview
                maximumLineCount: 1
                elide: Text.ElideRight
                font.pixelSize: 9
                color: Theme.muted
            }
        }
        Text {
            objectName: "threadCount"
            Layout.alignment: Qt.AlignVCenter
            visible: row.count.length > 0
            textFormat: Text.PlainText
            text: row.count
            font.pixelSize: 8
            font.weight: Font.Medium
            font.family: "monospace"
            color: Theme.muted
        }
    }
    leftPadding: 9
    rightPadding: 9
}
