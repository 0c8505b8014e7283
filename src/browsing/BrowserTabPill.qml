import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Kov

// One tab: its icon (a spinner while loading) and title, and its close button.
Item {
    id: pill

    property string title
    property string urlString
    property bool isLoading: false
    property bool isSelected: false
    property string symbol: "globe"
    signal select()
    signal close()

    width: 170
    height: 29

    Rectangle {
        anchors.fill: parent
        radius: 6
        color: pill.isSelected ? Theme.surfaceMuted : Qt.rgba(Theme.surface.r, Theme.surface.g, Theme.surface.b, 0.82)
        border.width: 1
        border.color: pill.isSelected ? Theme.strongLine : Theme.line
    }

    Row {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 3
        spacing: 2

        AbstractButton {
            id: main
            objectName: "tabPill.select"
            width: 130
            height: 27
            anchors.verticalCenter: parent.verticalCenter
            hoverEnabled: true
            focusPolicy: Qt.TabFocus
            Accessible.name: pill.title
            ToolTip.text: pill.urlString
            ToolTip.visible: hovered && ToolTip.text.length > 0
            ToolTip.delay: 600
            onClicked: pill.select()
            contentItem: Row {
                spacing: 7
                Item {
                    width: 14
                    height: 14
                    anchors.verticalCenter: parent.verticalCenter
                    BusyIndicator {
                        anchors.centerIn: parent
                        width: 14
                        height: 14
                        running: pill.isLoading
                        visible: running
                    }
                    IconLabel {
                        anchors.centerIn: parent
                        visible: !pill.isLoading
                        icon.name: Icons.name(pill.symbol)
                        icon.width: 12
                        icon.height: 12
                        icon.color: pill.isSelected ? Theme.ink : Theme.muted
                        display: AbstractButton.IconOnly
                    }
                }
                Text {
                    objectName: "tabPill.title"
                    width: 130 - 14 - 7
                    anchors.verticalCenter: parent.verticalCenter
                    textFormat: Text.PlainText
                    text: pill.title
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: 11
                    font.weight: Font.Medium
                    color: pill.isSelected ? Theme.ink : Theme.secondaryInk
                }
            }
        }

        AbstractButton {
            objectName: "tabPill.close"
            width: 20
            height: 24
            anchors.verticalCenter: parent.verticalCenter
            hoverEnabled: true
            focusPolicy: Qt.TabFocus
            Accessible.name: "Close tab"
            ToolTip.text: "Close tab"
            ToolTip.visible: hovered
            ToolTip.delay: 600
            onClicked: pill.close()
            contentItem: IconLabel {
                icon.name: Icons.name("xmark")
                icon.width: 8
                icon.height: 8
                icon.color: Theme.muted
                display: AbstractButton.IconOnly
            }
        }
    }
}
