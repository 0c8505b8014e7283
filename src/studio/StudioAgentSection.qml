import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import Kov
import Kov.Host
import Kov.Studio

// The agent team of the Studio sidebar: the agents the chat can be handed to, the agent
// creator and the way to the agent packs.
ColumnLayout {
    id: section
    property DesktopBrowserModel browser
    property StudioWorkspace studio

    objectName: "studio-agent-team"
    spacing: 9

    StudioAgentTeam {
        id: team
        browser: section.browser
    }

    RowLayout {
        Layout.fillWidth: true
        Layout.rightMargin: 4
        Layout.leftMargin: 6
        StudioSidebarLabel { title: "Agent team"; Layout.alignment: Qt.AlignBottom }
        Item { Layout.fillWidth: true }
        AbstractButton {
            objectName: "agentTeam.creatorToggle"
            implicitWidth: 24
            implicitHeight: 24
            hoverEnabled: true
            focusPolicy: Qt.TabFocus
            Accessible.role: Accessible.Button
            Accessible.name: team.creatorToggleHelp
            ToolTip.text: team.creatorToggleHelp
            ToolTip.visible: hovered
            ToolTip.delay: 600
            background: Rectangle {
                radius: 2
                color: parent.hovered ? section.studio.selectedColor : "transparent"
                border.width: parent.visualFocus ? 1 : 0
                border.color: Theme.accent
            }
            contentItem: Item {
                IconLabel {
                    anchors.centerIn: parent
                    icon.name: Icons.name(team.creatorToggleSymbol)
                    icon.width: 11
                    icon.height: 11
                    icon.color: Theme.secondaryInk
                    display: AbstractButton.IconOnly
                }
            }
            onClicked: team.toggleCreator()
        }
    }

    AbstractButton {
        id: packRow
        objectName: "agentTeam.packs"
        Layout.fillWidth: true
        Layout.leftMargin: 6
        Layout.rightMargin: 6
        implicitHeight: Theme.prefersFlatChrome ? 34 : 31
        hoverEnabled: true
        focusPolicy: Qt.TabFocus
        Accessible.role: Accessible.Button
        Accessible.name: team.packRowLabel
        background: Rectangle {
            radius: Theme.prefersFlatChrome ? 5 : 2
            color: Theme.prefersFlatChrome ? "transparent" : Theme.surface
            border.width: Theme.prefersFlatChrome && !packRow.visualFocus ? 0 : 1
            border.color: packRow.visualFocus ? Theme.accent : Theme.line
        }
        contentItem: RowLayout {
            spacing: 8
            Item {
                Layout.preferredWidth: 16
                Layout.preferredHeight: 16
                IconLabel {
                    anchors.centerIn: parent
                    icon.name: Icons.name("square.stack.3d.up")
                    icon.width: 12
                    icon.height: 12
                    icon.color: Theme.secondaryInk
                    display: AbstractButton.IconOnly
                }
            }
            Text {
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: team.packRowLabel
                elide: Text.ElideRight
                font.pixelSize: 11
                font.weight: Font.Medium
                color: Theme.secondaryInk
            }
            IconLabel {
                icon.name: Icons.name("chevron.right")
                icon.width: 9
                icon.height: 9
                icon.color: Theme.secondaryInk
                display: AbstractButton.IconOnly
            }
        }
        leftPadding: 9
        rightPadding: 9
        onClicked: team.browsePacks()
    }

    // Flat chrome lists full rows; the other themes a grid of short codes.
    ColumnLayout {
        visible: Theme.prefersFlatChrome
        Layout.fillWidth: true
        Layout.leftMargin: 6
        Layout.rightMargin: 6
        spacing: 2
        Repeater {
            model: Theme.prefersFlatChrome ? team.entryList : null
            delegate: AbstractButton {
                id: agentRow
                required property string title
                objectName: "agent." + title
                Layout.fillWidth: true
                implicitHeight: 34
                hoverEnabled: true
                focusPolicy: Qt.TabFocus
                Accessible.role: Accessible.Button
                Accessible.name: agentRow.title
                ToolTip.text: agentRow.title
                ToolTip.visible: hovered
                ToolTip.delay: 800
                background: Rectangle {
                    radius: 5
                    color: "transparent"
                    border.width: parent.visualFocus ? 1 : 0
                    border.color: Theme.accent
                }
                contentItem: RowLayout {
                    spacing: 10
                    Item {
                        Layout.preferredWidth: 17
                        Layout.preferredHeight: 17
                        IconLabel {
                            anchors.centerIn: parent
                            icon.name: Icons.name("person.crop.circle")
                            icon.width: 13
                            icon.height: 13
                            icon.color: Theme.secondaryInk
                            display: AbstractButton.IconOnly
                        }
                    }
                    Text {
                        Layout.fillWidth: true
                        textFormat: Text.PlainText
                        text: agentRow.title
                        elide: Text.ElideRight
                        font.pixelSize: 13
                        color: Theme.secondaryInk
                    }
                }
                leftPadding: 9
                rightPadding: 9
                onClicked: team.choose(agentRow.title)
            }
        }
    }
    Grid {
        id: grid
        visible: !Theme.prefersFlatChrome
        Layout.fillWidth: true
        Layout.leftMargin: 6
        Layout.rightMargin: 6
        columnSpacing: 5
        rowSpacing: 5
        // Adaptive columns at least 50 wide, sharing the row.
        columns: Math.max(1, Math.floor((width + 5) / 55))
        // The layout gives the width; the cells follow it, never the other way round.
        Layout.preferredWidth: 50
        readonly property real cellWidth: columns > 0 ? (width - (columns - 1) * 5) / columns : width
        Repeater {
            model: Theme.prefersFlatChrome ? null : team.entryList
            delegate: AbstractButton {
                id: chip
                required property string title
                required property string code
                required property bool selected
                objectName: "agent." + title
                width: grid.cellWidth
                implicitHeight: 28
                hoverEnabled: true
                focusPolicy: Qt.TabFocus
                Accessible.role: Accessible.Button
                Accessible.name: chip.title
                ToolTip.text: chip.title
                ToolTip.visible: hovered
                ToolTip.delay: 800
                background: Rectangle {
                    radius: 2
                    color: chip.selected ? Theme.control : Theme.surface
                    border.width: 1
                    border.color: chip.visualFocus ? Theme.accent : Theme.line
                }
                contentItem: Text {
                    objectName: "code"
                    textFormat: Text.PlainText
                    text: chip.code
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font.pixelSize: 9
                    font.weight: Font.DemiBold
                    font.family: "monospace"
                    color: chip.selected ? Theme.controlInk : Theme.secondaryInk
                }
                onClicked: team.choose(chip.title)
            }
        }
    }

    RowLayout {
        visible: team.creating
        Layout.fillWidth: true
        Layout.leftMargin: 6
        Layout.rightMargin: 6
        spacing: 6
        TextField {
            id: draft
            objectName: "agentTeam.draft"
            Layout.fillWidth: true
            implicitHeight: 30
            placeholderText: "Agent name"
            text: team.draftTitle
            onTextEdited: team.draftTitle = text
            onAccepted: team.addAgent()
            font.pixelSize: 11
            color: Theme.ink
            placeholderTextColor: Theme.muted
            leftPadding: 8
            rightPadding: 8
            background: Rectangle {
                radius: 2
                color: Theme.surface
                border.width: 1
                border.color: draft.activeFocus ? Theme.accent : Theme.line
            }
            onVisibleChanged: if (visible) forceActiveFocus()
        }
        AbstractButton {
            objectName: "agentTeam.add"
            implicitWidth: 40
            implicitHeight: 30
            focusPolicy: Qt.TabFocus
            Accessible.role: Accessible.Button
            Accessible.name: "Add"
            background: Rectangle {
                radius: 2
                color: Theme.control
                border.width: parent.visualFocus ? 1 : 0
                border.color: Theme.accent
            }
            contentItem: Text {
                text: "Add"
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font.pixelSize: 11
                font.weight: Font.DemiBold
                color: Theme.controlInk
            }
            onClicked: team.addAgent()
        }
    }
}
