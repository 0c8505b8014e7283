import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import Kov
import Kov.Host
import Kov.Design
import Kov.Packs

// The packs browser: audience, the built-in packs of that audience, and the chosen pack's
// detail with its helpers, starter workflows and approval boundary.
Item {
    id: view
    property DesktopBrowserModel browser
    readonly property AgentPacksBrowser packs: AgentPacksBrowser { browser: view.browser }
    readonly property var pack: packs.selectedPack

    objectName: "agent-packs-view"
    Component.onCompleted: packs.normalizeSelection()

    CinematicBackdrop { anchors.fill: parent; intensity: 0.68 }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        // ---- List column ---------------------------------------------------------------
        Item {
            Layout.preferredWidth: 226
            Layout.fillHeight: true
            CinematicBackdrop { anchors.fill: parent; intensity: 0.44 }
            ColumnLayout {
                anchors.fill: parent
                spacing: 0
                ColumnLayout {
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    Layout.topMargin: 22
                    spacing: 6
                    Text { text: "Agent Packs"; font.pixelSize: 22; font.weight: Font.DemiBold; color: Theme.ink }
                    Text {
                        text: "What kind of work or life admin do you run?"
                        font.pixelSize: 11
                        color: Theme.secondaryInk
                        wrapMode: Text.WordWrap
                        Layout.fillWidth: true
                    }
                }
                // Audience switch
                Rectangle {
                    objectName: "packs.audience"
                    Layout.fillWidth: true
                    Layout.leftMargin: 14
                    Layout.rightMargin: 14
                    Layout.topMargin: 18
                    implicitHeight: 28
                    radius: 7
                    color: Theme.surfaceMuted
                    ToolTip.visible: audienceHover.hovered
                    ToolTip.text: view.packs.audienceHelp
                    HoverHandler { id: audienceHover }
                    RowLayout {
                        anchors.fill: parent
                        anchors.margins: 2
                        spacing: 2
                        Repeater {
                            model: [["Business", "business"], ["Personal", "personal"]]
                            delegate: AbstractButton {
                                required property var modelData
                                objectName: "packs.audience." + modelData[1]
                                Layout.fillWidth: true
                                Layout.fillHeight: true
                                readonly property bool chosen: (view.packs.isPersonal ? "personal" : "business") === modelData[1]
                                text: modelData[0]
                                onClicked: view.packs.audienceRaw = modelData[1]
                                background: Rectangle { radius: 6; color: parent.chosen ? Theme.surface : "transparent" }
                                contentItem: Text {
                                    textFormat: Text.PlainText
                                    text: parent.text
                                    horizontalAlignment: Text.AlignHCenter
                                    verticalAlignment: Text.AlignVCenter
                                    font.pixelSize: 12
                                    font.weight: parent.chosen ? Font.DemiBold : Font.Normal
                                    color: parent.chosen ? Theme.ink : Theme.secondaryInk
                                }
                            }
                        }
                    }
                }
                ListView {
                    objectName: "packs.list"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.topMargin: 14
                    Layout.bottomMargin: 14
                    leftMargin: 8
                    rightMargin: 8
                    clip: true
                    spacing: 3
                    model: view.packs.packList
                    delegate: AbstractButton {
                        id: row
                        required property string packId
                        required property var pack
                        required property bool selected
                        required property bool active
                        objectName: "packs.row." + packId
                        width: ListView.view.width - 16
                        // A long name takes a second line rather than being cut in this narrow column.
                        height: Math.max(54, implicitContentHeight + 14)
                        hoverEnabled: true
                        ToolTip.visible: hovered
                        ToolTip.delay: 600
                        ToolTip.text: "Open the " + pack.title + " pack"
                        onClicked: view.packs.selectPack(packId)
                        background: Rectangle { radius: 7; color: row.selected ? Qt.rgba(0.2, 0.45, 0.95, 0.075) : "transparent" }
                        contentItem: RowLayout {
                            spacing: 10
                            anchors.leftMargin: 9
                            anchors.rightMargin: 9
                            Rectangle {
                                Layout.leftMargin: 9
                                implicitWidth: 28; implicitHeight: 28; radius: 6
                                color: row.selected ? Qt.rgba(0.2, 0.45, 0.95, 0.1) : Theme.surface
                                IconLabelItem { anchors.centerIn: parent; symbol: row.pack.symbol; tint: row.selected ? Theme.ink : Theme.secondaryInk }
                            }
                            ColumnLayout {
                                spacing: 2
                                Layout.fillWidth: true
                                Text { objectName: "packs.row.title"; textFormat: Text.PlainText; text: row.pack.title; wrapMode: Text.Wrap; maximumLineCount: 2; elide: Text.ElideRight; Layout.fillWidth: true; font.pixelSize: 13; font.weight: row.selected ? Font.DemiBold : Font.Normal; color: row.selected ? Theme.ink : Theme.secondaryInk }
                                Text { textFormat: Text.PlainText; text: row.pack.subtitle; elide: Text.ElideRight; Layout.fillWidth: true; font.pixelSize: 10; color: Theme.muted }
                            }
                            IconLabelItem {
                                Layout.rightMargin: 9
                                symbol: row.active ? "checkmark.circle.fill" : "chevron.right"
                                tint: row.active ? "#2f9e5b" : Theme.muted
                            }
                        }
                    }
                }
                // Active-pack shortcut
                PackButton {
                    objectName: "packs.activeShortcut"
                    visible: view.packs.hasActivePack
                    Layout.fillWidth: true
                    Layout.leftMargin: 8
                    Layout.rightMargin: 8
                    Layout.bottomMargin: 12
                    implicitHeight: 46
                    symbol: "checkmark.circle.fill"
                    ink: Theme.ink
                    fill: "transparent"
                    text: "Active pack · " + view.packs.activePack.title
                    help: "Open " + view.packs.activePack.title + " Workspace"
                    onClicked: view.packs.openActive()
                }
            }
        }

        TorvaneDivider { Layout.fillHeight: true; implicitWidth: 1 }

        // ---- Detail column -------------------------------------------------------------
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ColumnLayout {
                objectName: "packs.empty"
                visible: !view.packs.hasVisiblePack
                anchors.centerIn: parent
                spacing: 10
                IconLabelItem { Layout.alignment: Qt.AlignHCenter; symbol: "sparkles"; tint: Theme.muted }
                Text { textFormat: Text.PlainText; Layout.alignment: Qt.AlignHCenter; text: view.packs.emptyTitle; font.pixelSize: 17; font.weight: Font.DemiBold; color: Theme.ink }
                Text { Layout.alignment: Qt.AlignHCenter; text: "Switch to Business to see the packs available in this version."; font.pixelSize: 13; color: Theme.secondaryInk }
            }

            ScrollView {
                id: detail
                visible: view.packs.hasVisiblePack
                // Another pack starts at its own top, not where the last one was left.
                readonly property string shownPackID: view.pack.id
                onShownPackIDChanged: contentItem.contentY = contentItem.originY
                anchors.fill: parent
                contentWidth: availableWidth
                clip: true
                ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

                ColumnLayout {
                    width: Math.min(detail.availableWidth, 1040) - 60
                    x: (detail.availableWidth - Math.min(detail.availableWidth, 1040)) / 2 + 30
                    spacing: 24

                    Item { implicitHeight: 4 }

                    // Detail header
                    ColumnLayout {
                        spacing: 15
                        Layout.fillWidth: true
                        RowLayout {
                            spacing: 14
                            Layout.fillWidth: true
                            Rectangle {
                                Layout.alignment: Qt.AlignTop
                                implicitWidth: 44; implicitHeight: 44; radius: 8
                                color: Theme.surfaceMuted
                                IconLabelItem { anchors.centerIn: parent; symbol: view.pack.symbol; tint: Theme.ink }
                            }
                            ColumnLayout {
                                spacing: 4
                                Layout.fillWidth: true
                                Text { textFormat: Text.PlainText; objectName: "packs.detailTitle"; text: view.pack.title + " pack"; font.pixelSize: 24; font.weight: Font.DemiBold; color: Theme.ink; elide: Text.ElideRight; Layout.fillWidth: true }
                                Text { textFormat: Text.PlainText; text: view.pack.overview; wrapMode: Text.WordWrap; Layout.fillWidth: true; font.pixelSize: 13; color: Theme.secondaryInk }
                            }
                            PackButton {
                                objectName: "packs.open"
                                Layout.alignment: Qt.AlignTop
                                enabled: !view.pack.isRestricted
                                symbol: "message.fill"
                                text: view.pack.isRestricted ? "Coming soon" : "Open workspace"
                                help: "Open the dedicated " + view.pack.title + " Workspace"
                                onClicked: view.packs.openSelected()
                            }
                            PackButton {
                                objectName: "packs.activate"
                                Layout.alignment: Qt.AlignTop
                                sidePadding: 12
                                enabled: !view.pack.isRestricted
                                readonly property bool active: view.packs.isActive(view.pack.id)
                                symbol: active ? "checkmark" : "plus"
                                text: active ? "Active" : "Activate pack"
                                fill: active ? "#2f9e5b" : Theme.control
                                ink: Theme.controlInk
                                help: "Add these helpers to the Kov AI sidebar"
                                onClicked: view.packs.activateSelected()
                            }
                        }
                        RowLayout {
                            visible: view.pack.isRestricted
                            spacing: 6
                            IconLabelItem { symbol: "lock.fill" }
                            Text { text: "Restricted preview — coming soon. Do not enter patient data or PHI."; font.pixelSize: 13; font.weight: Font.DemiBold; color: Theme.secondaryInk }
                        }
                        RowLayout {
                            objectName: "packs.notice"
                            visible: view.packs.restrictedNotice.length > 0
                            spacing: 6
                            IconLabelItem { symbol: "lock.fill"; tint: Theme.accent }
                            Text { textFormat: Text.PlainText; text: view.packs.restrictedNotice; font.pixelSize: 12; color: Theme.accent }
                        }
                        RowLayout {
                            visible: view.packs.statusMessage.length > 0
                            spacing: 6
                            IconLabelItem { symbol: "checkmark.circle.fill"; tint: "#2f9e5b" }
                            Text { textFormat: Text.PlainText; objectName: "packs.status"; text: view.packs.statusMessage; font.pixelSize: 12; color: "#2f9e5b" }
                        }
                    }

                    // Helper team
                    ColumnLayout {
                        spacing: 12
                        Layout.fillWidth: true
                        RowLayout {
                            Layout.fillWidth: true
                            ColumnLayout {
                                spacing: 3
                                Layout.fillWidth: true
                                Text { text: "Tailored helper team"; font.pixelSize: 15; font.weight: Font.DemiBold; color: Theme.ink }
                                Text { text: "Each helper stays inside the selected use case and hands sensitive work back for approval."; wrapMode: Text.WordWrap; Layout.fillWidth: true; font.pixelSize: 11; color: Theme.secondaryInk }
                            }
                            IconLabelItem { symbol: "a.square.fill" }
                            Text { text: "Main operator"; font.pixelSize: 11; font.weight: Font.DemiBold; color: Theme.secondaryInk }
                        }
                        Repeater {
                            model: view.packs.helperList
                            delegate: CinematicPanel {
                                id: helperCard
                                required property var helper
                                required property PackStepListModel steps
                                required property PackConnectorListModel connectors
                                cornerRadius: 8
                                Layout.fillWidth: true
                                implicitHeight: helperColumn.implicitHeight + 24
                                ColumnLayout {
                                    id: helperColumn
                                    anchors.fill: parent
                                    anchors.margins: 12
                                    spacing: 10
                                    RowLayout {
                                        spacing: 10
                                        Layout.fillWidth: true
                                        Rectangle {
                                            Layout.alignment: Qt.AlignTop
                                            implicitWidth: 34; implicitHeight: 34; radius: 7; color: Theme.surfaceMuted
                                            IconLabelItem { anchors.centerIn: parent; symbol: helperCard.helper.symbol; tint: Theme.ink }
                                        }
                                        ColumnLayout {
                                            spacing: 2
                                            Layout.fillWidth: true
                                            RowLayout {
                                                spacing: 6
                                                Text { textFormat: Text.PlainText; text: helperCard.helper.name + " helper"; font.pixelSize: 13; font.weight: Font.DemiBold; color: Theme.ink }
                                                Text {
                                                    textFormat: Text.PlainText
                                                    text: helperCard.helper.status.replace(/_/g, " ").toUpperCase()
                                                    font.pixelSize: 8; font.weight: Font.DemiBold; font.family: "monospace"
                                                    color: helperCard.helper.status === "available" ? "#2f9e5b" : Theme.accent
                                                }
                                            }
                                            Text { textFormat: Text.PlainText; text: helperCard.helper.role; maximumLineCount: 2; wrapMode: Text.WordWrap; elide: Text.ElideRight; Layout.fillWidth: true; font.pixelSize: 11; color: Theme.secondaryInk }
                                        }
                                        PackButton {
                                            objectName: "packs.use." + helperCard.helper.id
                                            Layout.alignment: Qt.AlignTop
                                            implicitHeight: 28
                                            sidePadding: 9
                                            // A pack that is not open yet has no workspace to use its helpers in.
                                            enabled: !view.pack.isRestricted
                                            symbol: view.pack.isRestricted ? "" : "arrow.up.right"
                                            text: view.pack.isRestricted ? "Coming soon" : "Use"
                                            help: "Use the " + helperCard.helper.name + " helper in this pack workspace"
                                            onClicked: view.packs.useHelper(helperCard.helper.id)
                                        }
                                    }
                                    RowLayout {
                                        spacing: 5
                                        Layout.fillWidth: true
                                        Repeater {
                                            model: helperCard.steps
                                            delegate: RowLayout {
                                                required property string stepText
                                                required property bool last
                                                spacing: 5
                                                Layout.fillWidth: true
                                                Layout.preferredWidth: 1
                                                Rectangle {
                                                    Layout.fillWidth: true
                                                    Layout.preferredWidth: 1
                                                    implicitHeight: 25; radius: 5; color: Theme.surfaceMuted
                                                    Text { textFormat: Text.PlainText; anchors.fill: parent; anchors.leftMargin: 7; anchors.rightMargin: 7; text: stepText; elide: Text.ElideRight; horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter; font.pixelSize: 10; color: Theme.secondaryInk }
                                                }
                                                IconLabelItem { visible: !last; symbol: "arrow.right"; tint: Theme.muted }
                                            }
                                        }
                                    }
                                    RowLayout {
                                        spacing: 6
                                        Text { text: "Connectors"; font.pixelSize: 10; color: Theme.muted }
                                        Repeater {
                                            model: helperCard.connectors
                                            delegate: PackButton {
                                                required property var connector
                                                implicitHeight: 23
                                                sidePadding: 7
                                                symbol: connector.symbol
                                                text: connector.name
                                                ink: Theme.secondaryInk
                                                fill: connector.tone.softColor
                                                help: connector.name + (connector.status === "available" ? " is available" : " needs account setup")
                                                onClicked: view.packs.openConnectors()
                                            }
                                        }
                                    }
                                }
                            }
                        }
                    }

                    // Starter workflows
                    ColumnLayout {
                        spacing: 12
                        Layout.fillWidth: true
                        Text { text: "Starter workflows"; font.pixelSize: 15; font.weight: Font.DemiBold; color: Theme.ink }
                        GridLayout {
                            Layout.fillWidth: true
                            columns: Math.max(1, Math.floor((width + 8) / 228))
                            columnSpacing: 8
                            rowSpacing: 8
                            Repeater {
                                model: view.packs.workflowList
                                delegate: AbstractButton {
                                    id: workflowCard
                                    required property string workflowId
                                    required property var workflow
                                    objectName: "packs.workflow." + workflowId
                                    Layout.fillWidth: true
                                    implicitHeight: Math.max(64, workflowRow.implicitHeight + 20)
                                    hoverEnabled: true
                                    ToolTip.visible: hovered
                                    ToolTip.delay: 600
                                    ToolTip.text: "Start " + workflow.title.toLowerCase() + " in " + view.pack.title + " Workspace"
                                    onClicked: view.packs.startWorkflow(workflowId)
                                    background: CinematicPanel { cornerRadius: 8 }
                                    contentItem: Item {
                                        RowLayout {
                                            id: workflowRow
                                            anchors.fill: parent
                                            anchors.margins: 10
                                            spacing: 10
                                            Rectangle {
                                                Layout.alignment: Qt.AlignTop
                                                implicitWidth: 30; implicitHeight: 30; radius: 6; color: Theme.surfaceMuted
                                                IconLabelItem { anchors.centerIn: parent; symbol: workflowCard.workflow.symbol; tint: Theme.ink }
                                            }
                                            ColumnLayout {
                                                spacing: 3
                                                Layout.fillWidth: true
                                                Layout.alignment: Qt.AlignTop
                                                Text { textFormat: Text.PlainText; text: workflowCard.workflow.title; elide: Text.ElideRight; Layout.fillWidth: true; font.pixelSize: 11; font.weight: Font.DemiBold; color: Theme.ink }
                                                Text { textFormat: Text.PlainText; text: workflowCard.workflow.detail; maximumLineCount: 2; wrapMode: Text.WordWrap; elide: Text.ElideRight; Layout.fillWidth: true; font.pixelSize: 10; color: Theme.secondaryInk }
                                            }
                                            IconLabelItem { Layout.alignment: Qt.AlignTop; Layout.topMargin: 7; symbol: "arrow.right"; tint: Theme.muted }
                                        }
                                    }
                                }
                            }
                        }
                    }

                    // Approval boundary
                    CinematicPanel {
                        cornerRadius: 8
                        raised: true
                        Layout.fillWidth: true
                        Layout.bottomMargin: 34
                        implicitHeight: approvalColumn.implicitHeight + 28
                        Rectangle { anchors.fill: parent; radius: 8; color: "transparent"; border.width: 1; border.color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.24) }
                        ColumnLayout {
                            id: approvalColumn
                            anchors.fill: parent
                            anchors.margins: 14
                            spacing: 10
                            RowLayout {
                                spacing: 12
                                Layout.fillWidth: true
                                Rectangle {
                                    implicitWidth: 40; implicitHeight: 40; radius: 8; color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.12)
                                    IconLabelItem { anchors.centerIn: parent; symbol: "lock.shield.fill"; tint: Theme.accent }
                                }
                                ColumnLayout {
                                    spacing: 3
                                    Layout.fillWidth: true
                                    Text { textFormat: Text.PlainText; text: view.pack.approvalTitle; font.pixelSize: 13; font.weight: Font.DemiBold; color: Theme.ink }
                                    Text { textFormat: Text.PlainText; text: view.pack.approvalDetail; wrapMode: Text.WordWrap; Layout.fillWidth: true; font.pixelSize: 11; color: Theme.secondaryInk }
                                }
                                PackButton {
                                    objectName: "packs.policyToggle"
                                    implicitHeight: 30
                                    sidePadding: 10
                                    symbol: view.packs.policyExpanded ? "chevron.up" : "chevron.down"
                                    text: view.packs.policyExpanded ? "Hide policy" : "Review policy"
                                    onClicked: view.packs.policyExpanded = !view.packs.policyExpanded
                                }
                            }
                            Rectangle { visible: view.packs.policyExpanded; Layout.fillWidth: true; implicitHeight: 1; color: Theme.line }
                            RowLayout {
                                visible: view.packs.policyExpanded
                                spacing: 18
                                Layout.fillWidth: true
                                Repeater {
                                    model: [["doc.on.doc", "Context package", "Helpers share only the pack context needed for the selected workflow."],
                                            ["hand.raised.fill", "Approval first", "Sends, publishes, purchases, account changes, and sensitive actions stay paused."],
                                            ["arrow.triangle.merge", "Clear handoff", "The main operator shows what each helper produced before work continues."]]
                                    delegate: RowLayout {
                                        required property var modelData
                                        spacing: 8
                                        Layout.fillWidth: true
                                        Layout.preferredWidth: 1
                                        Layout.alignment: Qt.AlignTop
                                        IconLabelItem { Layout.alignment: Qt.AlignTop; symbol: modelData[0]; tint: Theme.muted }
                                        ColumnLayout {
                                            spacing: 2
                                            Layout.fillWidth: true
                                            Text { textFormat: Text.PlainText; text: modelData[1]; font.pixelSize: 11; font.weight: Font.DemiBold; color: Theme.ink }
                                            Text { textFormat: Text.PlainText; text: modelData[2]; wrapMode: Text.WordWrap; Layout.fillWidth: true; font.pixelSize: 10; color: Theme.secondaryInk }
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
