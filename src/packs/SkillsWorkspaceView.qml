import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import Kov
import Kov.Host
import Kov.Design
import Kov.Packs

// The skills library: a searchable grid of reusable playbooks, each handed to the agent.
ScrollView {
    id: view
    property DesktopBrowserModel browser
    readonly property SkillsLibraryModel library: SkillsLibraryModel { browser: view.browser }

    objectName: "skills-view"
    contentWidth: availableWidth
    clip: true
    ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
    background: Rectangle { color: "white" }

    ColumnLayout {
        x: 34
        width: Math.min(view.availableWidth, 1120) - 68
        spacing: 26
        Item { implicitHeight: 4 }
        ColumnLayout {
            spacing: 16
            Layout.fillWidth: true
            ColumnLayout {
                spacing: 6
                Text { text: "Skills"; font.pixelSize: 30; font.weight: Font.DemiBold; color: Theme.ink }
                Text { text: "Reusable playbooks for repeatable work, preferred tools, and approval boundaries."; font.pixelSize: 13; color: Theme.secondaryInk }
            }
            Rectangle {
                Layout.preferredWidth: Math.min(430, parent.width)
                implicitHeight: 38
                radius: 8
                color: Qt.rgba(0.965, 0.965, 0.965, 1)
                border.width: 1
                border.color: search.activeFocus ? Theme.accent : Theme.line
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 12; anchors.rightMargin: 12
                    spacing: 9
                    IconLabelItem { symbol: "magnifyingglass"; tint: Theme.muted }
                    TextField {
                        id: search
                        objectName: "skills.search"
                        Layout.fillWidth: true
                        placeholderText: "Search skills"
                        font.pixelSize: 13
                        background: null
                        onTextChanged: view.library.searchText = text
                    }
                }
            }
        }
        GridLayout {
            Layout.fillWidth: true
            // Counted from the page's column, not the grid's own width: the grid is never
            // wider than its cards' maximum, so one column would keep itself one column.
            columns: Math.max(1, Math.floor((parent.width + 14) / 259))
            columnSpacing: 14
            rowSpacing: 14
            Repeater {
                model: view.library.skillList
                delegate: Rectangle {
                    id: card
                    required property string skillId
                    required property var skill
                    objectName: "skills.card." + skillId
                    Layout.fillWidth: true
                    Layout.maximumWidth: 340
                    implicitHeight: Math.max(184, cardColumn.implicitHeight + 32)
                    radius: 10
                    color: "white"
                    border.width: 1
                    border.color: Theme.line
                    ColumnLayout {
                        id: cardColumn
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.top: parent.top
                        anchors.margins: 16
                        spacing: 14
                        RowLayout {
                            Layout.fillWidth: true
                            Rectangle {
                                implicitWidth: 30; implicitHeight: 30; radius: 7
                                color: Qt.rgba(0.955, 0.955, 0.955, 1)
                                IconLabelItem { anchors.centerIn: parent; symbol: card.skill.symbol; tint: Theme.ink }
                            }
                            Item { Layout.fillWidth: true }
                            Text { textFormat: Text.PlainText; text: card.skill.team; font.pixelSize: 10; font.weight: Font.Medium; color: Theme.muted }
                        }
                        ColumnLayout {
                            spacing: 5
                            Layout.fillWidth: true
                            Text { textFormat: Text.PlainText; text: card.skill.title; font.pixelSize: 15; font.weight: Font.DemiBold; color: Theme.ink }
                            Text { textFormat: Text.PlainText; text: card.skill.detail; wrapMode: Text.WordWrap; Layout.fillWidth: true; font.pixelSize: 11; color: Theme.secondaryInk }
                        }
                        Text { textFormat: Text.PlainText; text: card.skill.tools; font.pixelSize: 10; color: Theme.muted }
                        PackButton {
                            objectName: "skills.use." + card.skill.id
                            fill: "transparent"
                            sidePadding: 0
                            text: "Use in Agent"
                            onClicked: view.library.use(card.skill.id)
                        }
                    }
                }
            }
        }
        ColumnLayout {
            objectName: "skills.empty"
            visible: view.library.skillList.count === 0
            Layout.fillWidth: true
            Layout.topMargin: 60
            spacing: 8
            IconLabelItem { Layout.alignment: Qt.AlignHCenter; symbol: "wand.and.stars"; tint: Theme.muted }
            Text { Layout.alignment: Qt.AlignHCenter; text: "No matching skills"; font.pixelSize: 17; font.weight: Font.DemiBold; color: Theme.ink }
            Text { Layout.alignment: Qt.AlignHCenter; text: "Try a different workflow, tool, or team name."; font.pixelSize: 13; color: Theme.secondaryInk }
        }
        Item { implicitHeight: 40 }
    }
}
