import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import Kov
import Kov.Design

// A copyable value of the route: symbol, title above the value, and a copy button that turns
// into a green checkmark for a moment after a copy.
Rectangle {
    id: row
    property string symbol
    property string title
    property string value
    property bool copied: false
    property bool copyEnabled: true
    property color copiedColor: "green"
    signal copyRequested()

    implicitHeight: 48
    radius: 9
    color: Qt.rgba(0.975, 0.975, 0.975, 1)
    Accessible.role: Accessible.Grouping
    Accessible.name: title

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        spacing: 9
        IconLabel {
            Layout.preferredWidth: 18
            icon.name: Icons.name(row.symbol)
            icon.width: 13
            icon.height: 13
            icon.color: Theme.secondaryInk
            display: AbstractButton.IconOnly
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 1
            Text {
                text: row.title
                textFormat: Text.PlainText
                font.pixelSize: 10
                color: Theme.muted
            }
            Text {
                objectName: "value"
                Layout.fillWidth: true
                text: row.value
                textFormat: Text.PlainText
                font.pixelSize: 12
                font.weight: Font.DemiBold
                color: Theme.ink
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
        AbstractButton {
            id: copyButton
            objectName: "copy"
            Layout.preferredWidth: 28
            Layout.preferredHeight: 28
            enabled: row.copyEnabled
            hoverEnabled: true
            focusPolicy: Qt.StrongFocus
            readonly property string help: "Copy " + row.title.toLowerCase()
            Accessible.role: Accessible.Button
            Accessible.name: help
            ToolTip.text: help
            ToolTip.visible: hovered
            ToolTip.delay: 600
            opacity: enabled ? 1 : 0.4
            onClicked: row.copyRequested()
            Keys.onReturnPressed: if (enabled) clicked()
            background: Rectangle {
                radius: 6
                color: copyButton.hovered ? Theme.surfaceMuted : "transparent"
                FocusRing { control: copyButton; controlRadius: 6 }
            }
            contentItem: Item {
                IconLabel {
                    anchors.centerIn: parent
                    visible: !row.copied
                    icon.name: Icons.name("doc.on.doc")
                    icon.width: 13
                    icon.height: 13
                    icon.color: Theme.secondaryInk
                    display: AbstractButton.IconOnly
                }
                // The theme's checkmark is a coloured emblem that a tint would fill: a glyph.
                Text {
                    objectName: "copied"
                    anchors.centerIn: parent
                    visible: row.copied
                    text: "\u2713"
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                    color: row.copiedColor
                }
            }
        }
    }
}
