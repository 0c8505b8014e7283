import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import Kov
import Kov.Host
import Kov.Studio
import Kov.Design
import Kov.Connectors

// The home route: greeting, status rail, the request to continue, setup shortcuts, quick
// actions and recent activity.
ScrollView {
    id: home
    property DesktopBrowserModel browser
    // The workspace store the surfaces share; the shell hands it over.
    property WorkspaceStore store
    // The dashboard the view shows, fed by the workspace store.
    property HomeDashboard dashboard: HomeDashboard {
        browser: home.browser
        store: home.store
    }

    objectName: "home-view"
    clip: true
    contentWidth: availableWidth
    ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
    Accessible.role: Accessible.Pane
    Accessible.name: "Home"
    background: Rectangle { color: Theme.workspace }

    readonly property int radius: dashboard.panelRadius
    readonly property real columnWidth: Math.min(availableWidth - 80, 1160)

    Component.onCompleted: dashboard.redraw()

    component SectionTitle: Text {
        font.pixelSize: 15
        font.weight: Font.DemiBold
        color: Theme.ink
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    component Symbol: IconLabel {
        property string symbol
        property int size: 16
        property color tint: Theme.ink
        icon.name: Icons.name(symbol)
        icon.width: size
        icon.height: size
        icon.color: tint
        display: AbstractButton.IconOnly
    }
    component Metric: ColumnLayout {
        property var metric
        spacing: 5
        RowLayout {
            spacing: 7
            Symbol { symbol: metric.symbol; size: 13 }
            Text {
                objectName: "metric.value"
                textFormat: Text.PlainText
                text: metric.value
                font.pixelSize: 17
                font.weight: Font.DemiBold
                color: Theme.ink
            }
        }
        Text {
            objectName: "metric.label"
            textFormat: Text.PlainText
            text: metric.label
            elide: Text.ElideRight
            Layout.fillWidth: true
            font.pixelSize: 11
            color: Theme.secondaryInk
        }
    }
    component Panel: Rectangle {
        property bool strong: false
        color: Theme.surface
        border.width: 1
        border.color: strong ? Theme.strongLine : Theme.line
    }
    component HDivider: Rectangle {
        property real inset: 0
        Layout.fillWidth: true
        Layout.leftMargin: inset
        implicitHeight: 1
        color: Theme.line
    }

    ColumnLayout {
        x: 40
        width: home.columnWidth
        spacing: 26

        Item { Layout.preferredHeight: 32 - 26 }

        // Header
        RowLayout {
            Layout.fillWidth: true
            spacing: 24
            ColumnLayout {
                spacing: 7
                Text {
                    objectName: "home.greeting"
                    textFormat: Text.PlainText
                    text: home.dashboard.greeting
                    font.family: Theme.usesJapaneseMotif ? Theme.japaneseSerifFamily : Qt.application.font.family
                    font.pixelSize: 34
                    font.weight: Theme.usesJapaneseMotif ? Font.DemiBold : Font.Bold
                    color: Theme.ink
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                Text {
                    text: "Your workspace, in focus."
                    font.pixelSize: 15
                    color: Theme.secondaryInk
                }
            }
            Item { Layout.fillWidth: true; Layout.minimumWidth: 24 }
            BrandMark { size: 64; opacity: 0.68 }
        }

        // Status rail: one set of rows whatever the width, so a resize never rebuilds them.
        Panel {
            id: rail
            objectName: "home-status-rail"
            strong: true
            radius: home.radius
            Layout.fillWidth: true
            readonly property int count: home.dashboard.metricList.count
            readonly property bool wide: width >= 260 + count * 151
            implicitHeight: wide ? 88 : 88 + 1 + 88
            GridLayout {
                anchors.fill: parent
                columns: rail.wide ? 1 + rail.count : Math.max(1, rail.count)
                rowSpacing: 0
                columnSpacing: 0
                RowLayout {
                    Layout.columnSpan: rail.wide ? 1 : Math.max(1, rail.count)
                    Layout.fillWidth: !rail.wide
                    Layout.minimumWidth: 260
                    Layout.preferredHeight: 88
                    Layout.leftMargin: 20
                    Layout.rightMargin: 20
                    spacing: 14
                    Rectangle {
                        implicitWidth: 42
                        implicitHeight: 42
                        radius: 21
                        color: "transparent"
                        border.width: 1.5
                        border.color: Theme.ink
                        // A drawn tick: the icon theme's check mark is a filled emblem that tints to a blot.
                        Text {
                            anchors.centerIn: parent
                            text: "\u2713"
                            font.pixelSize: 20
                            font.weight: Font.Medium
                            color: Theme.ink
                        }
                    }
                    ColumnLayout {
                        spacing: 3
                        Text { text: "Kov AI is ready"; font.pixelSize: 13; font.weight: Font.DemiBold; color: Theme.ink }
                        Text { text: "All systems operational."; font.pixelSize: 11; color: Theme.secondaryInk }
                    }
                    Item { Layout.fillWidth: true }
                }
                Rectangle {
                    visible: !rail.wide
                    Layout.columnSpan: Math.max(1, rail.count)
                    Layout.fillWidth: true
                    implicitHeight: 1
                    color: Theme.line
                }
                Repeater {
                    model: home.dashboard.metricList
                    delegate: RowLayout {
                        required property int index
                        required property var entry
                        spacing: 0
                        Layout.fillWidth: true
                        Layout.preferredHeight: 88
                        Rectangle {
                            visible: rail.wide || index > 0
                            Layout.topMargin: rail.wide ? 18 : 14
                            Layout.bottomMargin: rail.wide ? 18 : 14
                            Layout.fillHeight: true
                            implicitWidth: 1
                            color: Theme.line
                        }
                        Metric {
                            objectName: "home.metric." + entry.label
                            metric: entry
                            Layout.fillWidth: true
                            Layout.minimumWidth: 110
                            Layout.leftMargin: 20
                            Layout.rightMargin: 20
                        }
                    }
                }
            }
        }

        // Continue where you left off
        ColumnLayout {
            objectName: "home.continue"
            visible: home.dashboard.hasActiveRequest
            Layout.fillWidth: true
            spacing: 10
            SectionTitle { text: "Continue where you left off" }
            Panel {
                id: continueRow
                objectName: "home-continue-request"
                strong: true
                radius: home.radius
                Layout.fillWidth: true
                readonly property var request: home.dashboard.activeRequest
                readonly property bool wide: width >= 280 + 180 + 120 + 140 + 90 + 4 * 18 + 36
                implicitHeight: continueGrid.implicitHeight + 36
                GridLayout {
                    id: continueGrid
                    anchors.fill: parent
                    anchors.margins: 18
                    columns: continueRow.wide ? 3 : 1
                    columnSpacing: 18
                    rowSpacing: 16
                    RowLayout {
                        Layout.fillWidth: true
                        Layout.minimumWidth: continueRow.wide ? 280 : 0
                        spacing: 13
                        Rectangle {
                            implicitWidth: 32
                            implicitHeight: 32
                            radius: 2
                            color: "transparent"
                            border.width: 1
                            border.color: Theme.strongLine
                            Symbol { anchors.centerIn: parent; symbol: "doc.text"; size: 18 }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 3
                            Text {
                                Layout.fillWidth: true
                                textFormat: Text.PlainText
                                text: continueRow.request.title || ""
                                elide: Text.ElideRight
                                font.pixelSize: 13
                                font.weight: Font.DemiBold
                                color: Theme.ink
                            }
                            Text {
                                Layout.fillWidth: true
                                textFormat: Text.PlainText
                                text: continueRow.request.source || ""
                                elide: Text.ElideRight
                                font.pixelSize: 11
                                color: Theme.secondaryInk
                            }
                        }
                    }
                    GridLayout {
                        columns: 3
                        columnSpacing: continueRow.wide ? 18 : 22
                        Layout.columnSpan: 1
                        ColumnLayout {
                            Layout.preferredWidth: continueRow.wide ? 180 : -1
                            spacing: 4
                            Text { text: "Agent"; font.pixelSize: 10; color: Theme.muted }
                            Text {
                                textFormat: Text.PlainText
                                text: continueRow.request.agent || ""
                                elide: Text.ElideRight
                                Layout.fillWidth: true
                                font.pixelSize: 11
                                font.weight: Font.Medium
                                color: Theme.ink
                            }
                        }
                        ColumnLayout {
                            Layout.preferredWidth: continueRow.wide ? 120 : -1
                            spacing: 4
                            Text { text: "Updated"; font.pixelSize: 10; color: Theme.muted }
                            Text {
                                textFormat: Text.PlainText
                                text: continueRow.request.lastUpdated || ""
                                elide: Text.ElideRight
                                Layout.fillWidth: true
                                font.pixelSize: 11
                                font.weight: Font.Medium
                                color: Theme.ink
                            }
                        }
                        ColumnLayout {
                            Layout.preferredWidth: 140
                            spacing: 5
                            Text { text: "Progress"; font.pixelSize: 10; color: Theme.muted }
                            RowLayout {
                                spacing: 8
                                ProgressBar {
                                    objectName: "home.progress"
                                    Layout.fillWidth: true
                                    from: 0
                                    to: 1
                                    value: continueRow.request.progress || 0
                                }
                                Text {
                                    objectName: "home.percent"
                                    textFormat: Text.PlainText
                                    text: continueRow.request.percent || ""
                                    font.pixelSize: 11
                                    color: Theme.secondaryInk
                                }
                            }
                        }
                    }
                    Button {
                        objectName: "home.resume"
                        text: "Resume"
                        highlighted: !continueRow.wide
                        onClicked: home.dashboard.resume()
                    }
                }
            }
        }

        // Set up your workspace
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 10
            SectionTitle { text: "Set up your workspace" }
            Panel {
                objectName: "home.setup"
                radius: home.radius
                Layout.fillWidth: true
                implicitHeight: setupColumn.implicitHeight
                ColumnLayout {
                    id: setupColumn
                    anchors.left: parent.left
                    anchors.right: parent.right
                    spacing: 0
                    Repeater {
                        model: home.dashboard.setupList
                        delegate: ColumnLayout {
                            required property int index
                            required property var entry
                            Layout.fillWidth: true
                            spacing: 0
                            HDivider { visible: index > 0; inset: 58 }
                            AbstractButton {
                                id: setupRow
                                objectName: "home.setup." + entry.title
                                Layout.fillWidth: true
                                implicitHeight: Math.max(66, setupLabel.implicitHeight + 16)
                                hoverEnabled: true
                                focusPolicy: Qt.TabFocus
                                Accessible.role: Accessible.Button
                                Accessible.name: entry.title + ", " + entry.value + ", " + entry.actionTitle
                                background: Rectangle {
                                    color: setupRow.hovered ? Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, 0.03) : "transparent"
                                    radius: home.radius
                                    border.width: setupRow.visualFocus ? 1 : 0
                                    border.color: Theme.accent
                                }
                                contentItem: RowLayout {
                                    id: setupLabel
                                    spacing: 14
                                    Item {
                                        Layout.preferredWidth: 28
                                        Layout.preferredHeight: 20
                                        Symbol { anchors.centerIn: parent; symbol: entry.symbol; size: 17 }
                                    }
                                    ColumnLayout {
                                        Layout.fillWidth: true
                                        spacing: 3
                                        Text {
                                            textFormat: Text.PlainText
                                            text: entry.title
                                            font.pixelSize: 13
                                            font.weight: Font.DemiBold
                                            color: Theme.ink
                                        }
                                        Text {
                                            Layout.fillWidth: true
                                            textFormat: Text.PlainText
                                            text: entry.detail
                                            wrapMode: Text.WordWrap
                                            maximumLineCount: 2
                                            elide: Text.ElideRight
                                            font.pixelSize: 11
                                            color: Theme.secondaryInk
                                        }
                                    }
                                    Text {
                                        objectName: "value"
                                        Layout.leftMargin: 18 - 14
                                        textFormat: Text.PlainText
                                        text: entry.value
                                        font.pixelSize: 11
                                        color: Theme.secondaryInk
                                    }
                                    Rectangle {
                                        implicitWidth: pill.implicitWidth + 28
                                        implicitHeight: 28
                                        radius: 3
                                        color: "transparent"
                                        border.width: 1
                                        border.color: Theme.strongLine
                                        Text {
                                            id: pill
                                            anchors.centerIn: parent
                                            textFormat: Text.PlainText
                                            text: entry.actionTitle
                                            font.pixelSize: 11
                                            font.weight: Font.DemiBold
                                            color: Theme.ink
                                        }
                                    }
                                    Symbol { symbol: "chevron.right"; size: 10; tint: Theme.muted }
                                }
                                leftPadding: 18
                                rightPadding: 18
                                onClicked: home.dashboard.runSetup(index)
                            }
                        }
                    }
                }
            }
        }

        // Quick actions
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 10
            SectionTitle { text: "Quick actions" }
            GridLayout {
                id: quick
                Layout.fillWidth: true
                readonly property bool wide: width >= 3 * 260 + 2 * 12
                columns: wide ? 3 : 1
                columnSpacing: 12
                rowSpacing: 10
                Repeater {
                    model: home.dashboard.quickActionList
                    delegate: AbstractButton {
                        required property int index
                        required property var entry
                        id: action
                        objectName: "home.quick." + entry.title
                        Layout.fillWidth: true
                        implicitHeight: 62
                        hoverEnabled: true
                        focusPolicy: Qt.TabFocus
                        Accessible.role: Accessible.Button
                        Accessible.name: entry.title
                        Accessible.description: entry.detail
                        background: Panel {
                            radius: home.radius
                            color: action.hovered ? Qt.tint(Theme.surface, Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, 0.03)) : Theme.surface
                            border.color: action.visualFocus ? Theme.accent : Theme.line
                        }
                        contentItem: RowLayout {
                            spacing: 13
                            Rectangle {
                                implicitWidth: 30
                                implicitHeight: 30
                                radius: 2
                                color: "transparent"
                                border.width: 1
                                border.color: Theme.strongLine
                                Symbol { anchors.centerIn: parent; symbol: entry.symbol; size: 16 }
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 3
                                Text { textFormat: Text.PlainText; text: entry.title; font.pixelSize: 13; font.weight: Font.DemiBold; color: Theme.ink }
                                Text {
                                    Layout.fillWidth: true
                                    textFormat: Text.PlainText
                                    text: entry.detail
                                    elide: Text.ElideRight
                                    font.pixelSize: 11
                                    color: Theme.secondaryInk
                                }
                            }
                            Symbol { symbol: "chevron.right"; size: 10; tint: Theme.muted }
                        }
                        leftPadding: 16
                        rightPadding: 16
                        onClicked: home.dashboard.runQuickAction(index)
                    }
                }
            }
        }

        // Recent activity
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 10
            SectionTitle { text: "Recent activity" }
            Panel {
                objectName: "home.activity"
                radius: home.radius
                Layout.fillWidth: true
                implicitHeight: activityColumn.implicitHeight
                ColumnLayout {
                    id: activityColumn
                    anchors.left: parent.left
                    anchors.right: parent.right
                    spacing: 0
                    Text {
                        objectName: "home.activityEmpty"
                        visible: home.dashboard.activityList.count === 0
                        Layout.fillWidth: true
                        Layout.minimumHeight: 48
                        leftPadding: 16
                        rightPadding: 16
                        verticalAlignment: Text.AlignVCenter
                        text: "No recent activity yet."
                        font.pixelSize: 11
                        color: Theme.secondaryInk
                    }
                    Repeater {
                        model: home.dashboard.activityList
                        delegate: ColumnLayout {
                            required property var entry
                            objectName: "home.activityRow"
                            Layout.fillWidth: true
                            spacing: 0
                            RowLayout {
                                Layout.fillWidth: true
                                Layout.minimumHeight: 48
                                Layout.leftMargin: 16
                                Layout.rightMargin: 16
                                spacing: 12
                                Item {
                                    Layout.preferredWidth: 20
                                    Layout.preferredHeight: 16
                                    Symbol { anchors.centerIn: parent; symbol: entry.symbol; size: 13; tint: entry.color }
                                }
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 2
                                    Text {
                                        Layout.fillWidth: true
                                        textFormat: Text.PlainText
                                        text: entry.title
                                        elide: Text.ElideRight
                                        font.pixelSize: 11
                                        font.weight: Font.Medium
                                        color: Theme.ink
                                    }
                                    Text {
                                        Layout.fillWidth: true
                                        textFormat: Text.PlainText
                                        text: entry.detail
                                        elide: Text.ElideRight
                                        font.pixelSize: 10
                                        color: Theme.secondaryInk
                                    }
                                }
                                Text {
                                    Layout.leftMargin: 6
                                    textFormat: Text.PlainText
                                    text: entry.timestamp
                                    font.pixelSize: 10
                                    color: Theme.muted
                                }
                            }
                            HDivider { objectName: "home.activityDivider"; visible: entry.divider; inset: 44 }
                        }
                    }
                }
            }
        }

        Item { Layout.preferredHeight: 44 - 26 }
    }
}
