import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import Kov
import Kov.Design
import Kov.Host
import Kov.Packs

// One pack's workspace: its bar, the agent rail (team, starter workflows, approval rule) and
// the main web view, in which the chat page runs the pack's scoped conversation.
Item {
    id: view
    property DesktopBrowserModel browser
    // The pack shown; the route content resolves it the way the model does.
    property var pack
    readonly property AgentPacksBrowser settings: AgentPacksBrowser { browser: view.browser }
    readonly property AgentPackWorkspace workspace: AgentPackWorkspace {
        browser: view.browser
        packID: view.pack ? view.pack.id : ""
    }

    objectName: "agent-pack-workspace-view"
    Component.onCompleted: workspace.show()

    CinematicBackdrop { anchors.fill: parent; intensity: 0.62 }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // ---- Workspace bar -------------------------------------------------------------
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 56
            color: Qt.rgba(Theme.surface.r, Theme.surface.g, Theme.surface.b, 0.74)
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                spacing: 12
                Rectangle {
                    implicitWidth: 34; implicitHeight: 34; radius: 7
                    color: Qt.rgba(0.2, 0.45, 0.95, 0.09)
                    IconLabelItem { anchors.centerIn: parent; symbol: view.pack.symbol; tint: Theme.ink }
                }
                ColumnLayout {
                    spacing: 1
                    Text { textFormat: Text.PlainText; objectName: "packWorkspace.title"; text: view.pack.title + " Workspace"; font.pixelSize: 16; font.weight: Font.DemiBold; color: Theme.ink; elide: Text.ElideRight }
                    Text { textFormat: Text.PlainText; text: view.pack.subtitle; font.pixelSize: 10; color: Theme.secondaryInk; elide: Text.ElideRight }
                }
                Item { Layout.fillWidth: true; Layout.minimumWidth: 16 }
                PackButton {
                    objectName: "packWorkspace.team"
                    enabled: false
                    opacity: 1
                    implicitHeight: 28; sidePadding: 9
                    symbol: "person.2.fill"
                    text: (view.pack.helpers.length + 1) + " active agents"
                    ink: Theme.secondaryInk
                }
                PackButton {
                    enabled: false
                    opacity: 1
                    implicitHeight: 28; sidePadding: 9
                    symbol: "lock.shield.fill"
                    text: "Approval first"
                    ink: Theme.accent
                    fill: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.09)
                }
                PackButton {
                    objectName: "packWorkspace.manage"
                    implicitHeight: 30; sidePadding: 10
                    symbol: "slider.horizontal.3"
                    text: "Manage pack"
                    help: "Open the " + view.pack.title + " pack settings"
                    onClicked: {
                        view.settings.audienceRaw = view.pack.audienceRaw === "personal" ? "personal" : "business"
                        view.settings.selectPack(view.pack.id)
                        view.browser.loadRoute(TorvaneRoute.AgentPacks)
                    }
                }
            }
        }
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.line }

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            // ---- Agent rail ------------------------------------------------------------
            ScrollView {
                Layout.preferredWidth: 224
                Layout.fillHeight: true
                contentWidth: availableWidth
                ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
                background: Rectangle { color: Qt.rgba(Theme.surface.r, Theme.surface.g, Theme.surface.b, 0.58) }
                ColumnLayout {
                    width: 224 - 24
                    x: 12
                    spacing: 18
                    Item { implicitHeight: 0 }
                    ColumnLayout {
                        spacing: 3
                        Text { text: "ACTIVE TEAM"; font.pixelSize: 10; font.weight: Font.DemiBold; font.family: "monospace"; color: Theme.muted }
                        Text { textFormat: Text.PlainText; text: "Dedicated to " + view.pack.title.toLowerCase(); font.pixelSize: 10; color: Theme.secondaryInk; elide: Text.ElideRight; Layout.fillWidth: true }
                    }
                    ColumnLayout {
                        spacing: 3
                        Layout.fillWidth: true
                        Repeater {
                            model: view.workspace.agentList
                            delegate: AbstractButton {
                                id: agentRow
                                required property string agentId
                                required property string agentName
                                required property string agentRole
                                required property string agentSymbol
                                required property bool selected
                                objectName: "packWorkspace.agent." + (agentId || "main")
                                Layout.fillWidth: true
                                implicitHeight: agentContent.implicitHeight + 14
                                hoverEnabled: true
                                ToolTip.visible: hovered
                                ToolTip.delay: 600
                                ToolTip.text: "Use " + agentName + " in this workspace"
                                onClicked: view.workspace.selectHelper(agentId)
                                background: Rectangle {
                                    radius: 7
                                    color: agentRow.selected ? Qt.rgba(0.2, 0.45, 0.95, 0.07)
                                                             : agentRow.hovered ? Qt.rgba(0, 0, 0, 0.025) : "transparent"
                                }
                                contentItem: Item {
                                    RowLayout {
                                        id: agentContent
                                        anchors.fill: parent
                                        anchors.leftMargin: 8; anchors.rightMargin: 8; anchors.topMargin: 7; anchors.bottomMargin: 7
                                        spacing: 9
                                        Rectangle {
                                            Layout.alignment: Qt.AlignTop
                                            implicitWidth: 24; implicitHeight: 24; radius: 5
                                            color: agentRow.selected ? Qt.rgba(0.2, 0.45, 0.95, 0.1) : Theme.surfaceMuted
                                            IconLabelItem { anchors.centerIn: parent; symbol: agentRow.agentSymbol; tint: agentRow.selected ? Theme.control : Theme.secondaryInk }
                                        }
                                        ColumnLayout {
                                            spacing: 2
                                            Layout.fillWidth: true
                                            Text { textFormat: Text.PlainText; text: agentRow.agentName; elide: Text.ElideRight; Layout.fillWidth: true; font.pixelSize: 11; font.weight: agentRow.selected ? Font.DemiBold : Font.Medium; color: Theme.ink }
                                            Text { textFormat: Text.PlainText; text: agentRow.agentRole; maximumLineCount: 2; wrapMode: Text.WordWrap; elide: Text.ElideRight; Layout.fillWidth: true; font.pixelSize: 10; color: Theme.muted }
                                        }
                                        Rectangle { Layout.alignment: Qt.AlignTop; Layout.topMargin: 5; implicitWidth: 5; implicitHeight: 5; radius: 2.5; color: "#2f9e5b"; visible: agentRow.selected }
                                    }
                                }
                            }
                        }
                    }
                    Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.line }
                    ColumnLayout {
                        spacing: 8
                        Layout.fillWidth: true
                        Text { text: "STARTER WORKFLOWS"; font.pixelSize: 10; font.weight: Font.DemiBold; font.family: "monospace"; color: Theme.muted }
                        Repeater {
                            model: view.workspace.workflowList
                            delegate: AbstractButton {
                                id: flow
                                required property string workflowId
                                required property var workflow
                                objectName: "packWorkspace.workflow." + workflowId
                                Layout.fillWidth: true
                                implicitHeight: Math.max(34, flowRow.implicitHeight + 12)
                                hoverEnabled: true
                                ToolTip.visible: hovered
                                ToolTip.delay: 600
                                ToolTip.text: workflow.detail
                                onClicked: view.workspace.prepareWorkflow(workflowId)
                                background: Rectangle { radius: 6; color: Qt.rgba(Theme.surface.r, Theme.surface.g, Theme.surface.b, 0.5) }
                                contentItem: Item {
                                    RowLayout {
                                        id: flowRow
                                        anchors.fill: parent
                                        anchors.leftMargin: 8; anchors.rightMargin: 8
                                        spacing: 8
                                        IconLabelItem { Layout.preferredWidth: 17; symbol: flow.workflow.symbol }
                                        Text { textFormat: Text.PlainText; text: flow.workflow.title; maximumLineCount: 2; wrapMode: Text.WordWrap; elide: Text.ElideRight; Layout.fillWidth: true; font.pixelSize: 11; font.weight: Font.Medium; color: Theme.secondaryInk }
                                        IconLabelItem { symbol: "arrow.right"; tint: Theme.muted }
                                    }
                                }
                            }
                        }
                    }
                    Rectangle {
                        Layout.fillWidth: true
                        Layout.bottomMargin: 12
                        implicitHeight: approvalBox.implicitHeight + 20
                        radius: 7
                        color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.07)
                        border.width: 1
                        border.color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.16)
                        ColumnLayout {
                            id: approvalBox
                            anchors.fill: parent
                            anchors.margins: 10
                            spacing: 6
                            RowLayout {
                                spacing: 6
                                IconLabelItem { symbol: "lock.fill"; tint: Theme.ink }
                                Text { textFormat: Text.PlainText; text: view.pack.approvalTitle; font.pixelSize: 11; font.weight: Font.DemiBold; color: Theme.ink; wrapMode: Text.WordWrap; Layout.fillWidth: true }
                            }
                            Text { textFormat: Text.PlainText; text: view.pack.approvalDetail; wrapMode: Text.WordWrap; Layout.fillWidth: true; font.pixelSize: 10; color: Theme.secondaryInk }
                        }
                    }
                }
            }

            // ---- Content area: the one main web view, placed here --------------------
            Rectangle {
                Layout.fillWidth: true
                Layout.fillHeight: true
                color: Theme.workspace
                TorvaneWebView { anchors.fill: parent; browser: view.browser }
                BusyIndicator {
                    anchors.top: parent.top
                    anchors.topMargin: 10
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 24; height: 24
                    running: view.browser.isLoading
                    visible: running
                }
            }
        }
    }
}
