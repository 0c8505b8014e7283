import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import Kov

// One destination of the Studio sidebar.
AbstractButton {
    id: row
    property string title
    property string subtitle
    property string symbol
    property bool selected: false
    property color selectedColor

    implicitHeight: 34
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.description: subtitle
    ToolTip.text: subtitle
    ToolTip.visible: hovered
    ToolTip.delay: 800

    background: Rectangle {
        radius: Theme.prefersFlatChrome ? 5 : 2
        color: row.selected ? row.selectedColor
                            : row.hovered ? Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, 0.035) : "transparent"
        border.width: row.visualFocus ? 1 : 0
        border.color: Theme.accent
        Rectangle {
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            width: 2
            height: 18
            color: row.selected && !Theme.prefersFlatChrome ? Theme.accent : "transparent"
        }
    }
    contentItem: RowLayout {
        spacing: 10
        Item {
            Layout.preferredWidth: 17
            Layout.preferredHeight: 17
            IconLabel {
                anchors.centerIn: parent
                icon.name: Icons.name(row.symbol)
                icon.width: 14
                icon.height: 14
                icon.color: row.selected ? Theme.ink : Theme.secondaryInk
                display: AbstractButton.IconOnly
            }
        }
        Text {
            Layout.fillWidth: true
            Layout.rightMargin: 6
            textFormat: Text.PlainText
            text: row.title
            elide: Text.ElideRight
            font.pixelSize: 13
            font.weight: row.selected ? Font.DemiBold : Font.Normal
            color: row.selected ? Theme.ink : Theme.secondaryInk
        }
    }
    leftPadding: 9
    rightPadding: 9
}
