import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import Kov
import Kov.Host
import Kov.Design
import Kov.Surfaces

// The task-centred surface of the Unified and Glass themes: sidebar, a header with the task's
// title and the browser button, and an area that shows the tools grid, the start composer, the
// chat beside the browser in a wide window, or the route's own screen.
Rectangle {
    id: view
    property DesktopBrowserModel browser
    // The active route's screen, built by the root view.
    property Component content
    // The model's main web view, placed by the root view's placer.
    property Component taskPane

    readonly property alias surface: unified
    readonly property color ink: "#1d1d1f"
    readonly property color secondary: "#6e6e73"
    readonly property color line: "#e5e5e5"

    objectName: "unified-workspace"
    color: "white"
    Accessible.role: Accessible.Pane
    Accessible.name: "unified-workspace"

    UnifiedSurface {
        id: unified
        browser: view.browser
        windowWidth: view.width
    }

    readonly property bool showsRoute: unified.area === UnifiedSurface.Route
                                       || unified.area === UnifiedSurface.TaskPaneBesideRoute

    RowLayout {
        anchors.fill: parent
        spacing: 0

        // ---- Sidebar ------------------------------------------------------------------------
        Rectangle {
            objectName: "unified.sidebar"
            Layout.preferredWidth: 224
            Layout.fillHeight: true
            color: Qt.rgba(0.98, 0.98, 0.98, 1)

            ColumnLayout {
                anchors.fill: parent
                anchors.leftMargin: 14
                anchors.rightMargin: 14
                // The desktop's title bar sits above the window's content here, not over it.
                anchors.topMargin: 24
                anchors.bottomMargin: 16
                spacing: 10

                Text {
                    Layout.bottomMargin: 8
                    text: "Kov AI"
                    font.pixelSize: 20
                    font.weight: Font.DemiBold
                    color: view.ink
                }
                SurfaceButton {
                    objectName: "unified.new-task"
                    accessibilityID: "unified.new-task"
                    Layout.fillWidth: true
                    text: "New task"
                    symbol: "plus"
                    ink: view.ink
                    onClicked: unified.newTask()
                }
                UnifiedNavEntry {
                    objectName: "unified.tasks"
                    Layout.fillWidth: true
                    surface: unified
                    text: "Tasks"
                    symbol: "checkmark.square"
                    highlighted: unified.tasksHighlighted
                    onClicked: unified.chooseTasks()
                }
                UnifiedNavEntry {
                    objectName: "unified.approvals"
                    Layout.fillWidth: true
                    surface: unified
                    text: "Approvals"
                    symbol: "hand.raised"
                    onClicked: unified.chooseApprovals()
                }
                UnifiedNavEntry {
                    objectName: "unified.tools"
                    Layout.fillWidth: true
                    surface: unified
                    text: "Tools"
                    symbol: "square.grid.2x2"
                    highlighted: unified.showsTools
                    onClicked: unified.toggleTools()
                }
                WorkspaceSwitcherButton {
                    Layout.fillWidth: true
                    browser: view.browser
                }
                Rectangle {
                    Layout.fillWidth: true
                    Layout.topMargin: 10
                    Layout.bottomMargin: 10
                    implicitHeight: 1
                    color: view.line
                }
                Text {
                    text: "Recent"
                    font.pixelSize: 11
                    color: view.secondary
                }
                // Every saved conversation, however many: only the rows on screen are built.
                ListView {
                    objectName: "unified.recent"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    clip: true
                    spacing: 4
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
                    model: unified.recentThreads
                    delegate: UnifiedPressButton {
                        id: recentRow
                        required property var model
                        objectName: "unified.recent." + model.threadID
                        width: ListView.view.width
                        surface: unified
                        implicitHeight: recentLabel.implicitHeight + 16
                        Accessible.name: model.title
                        onClicked: unified.openThread(model.threadID)
                        background: Rectangle {
                            radius: 6
                            color: recentRow.model.active ? Qt.rgba(0, 0, 0, 0.055)
                                                          : recentRow.hovered ? Qt.rgba(0, 0, 0, 0.03) : "transparent"
                            FocusRing { control: recentRow; controlRadius: 6 }
                        }
                        contentItem: Text {
                            id: recentLabel
                            leftPadding: 8
                            rightPadding: 8
                            text: recentRow.model.title
                            textFormat: Text.PlainText
                            font.pixelSize: 13
                            color: view.ink
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                            verticalAlignment: Text.AlignVCenter
                        }
                    }
                }
                ThemeMenu {
                    objectName: "unified.theme"
                    Layout.fillWidth: true
                    items: unified.themeList
                    ink: view.ink
                    onChosen: (themeID) => unified.chooseTheme(themeID)
                }
                UnifiedNavEntry {
                    objectName: "unified.settings"
                    Layout.fillWidth: true
                    surface: unified
                    text: "Settings"
                    symbol: "gearshape"
                    onClicked: unified.openSettings()
                }
                Text {
                    objectName: "unified.account"
                    Layout.fillWidth: true
                    padding: 8
                    text: unified.accountLine
                    textFormat: Text.PlainText
                    font.pixelSize: 11
                    color: view.secondary
                    elide: Text.ElideRight
                }
            }
        }
        Rectangle {
            Layout.fillHeight: true
            implicitWidth: 1
            color: view.line
        }

        // ---- Header and workspace area ------------------------------------------------------
        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumWidth: 0
            spacing: 0

            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                Layout.topMargin: 20
                Layout.bottomMargin: 16
                Text {
                    objectName: "unified.title"
                    Layout.fillWidth: true
                    text: unified.headerTitle
                    textFormat: Text.PlainText
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                    color: view.ink
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                SurfaceButton {
                    objectName: unified.browserButtonGoesBack ? "unified.back-to-task" : "unified.open-browser"
                    accessibilityID: unified.browserButtonGoesBack ? "" : "unified.open-browser"
                    text: unified.browserButtonGoesBack ? "Back to task" : "Browser"
                    symbol: unified.browserButtonGoesBack ? "arrow.left" : "globe"
                    help: unified.browserButtonGoesBack ? "Collapse the browser pane. This does not stop browser activity." : ""
                    ink: view.ink
                    onClicked: unified.browserButtonGoesBack ? unified.backToTask() : unified.openBrowser()
                }
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 1
                color: view.line
            }

            Item {
                objectName: "unified.main"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.minimumWidth: 0
                clip: true

                Loader {
                    anchors.fill: parent
                    active: !view.showsRoute
                    sourceComponent: unified.area === UnifiedSurface.Tools ? toolsGrid : startComposer
                }

                SplitView {
                    anchors.fill: parent
                    visible: view.showsRoute
                    orientation: Qt.Horizontal
                    handle: Item {
                        implicitWidth: 5
                        Rectangle {
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: 1
                            height: parent.height
                            color: view.line
                        }
                    }
                    Loader {
                        id: taskPane
                        objectName: "unified.task-pane"
                        visible: unified.area === UnifiedSurface.TaskPaneBesideRoute
                        SplitView.minimumWidth: 320
                        SplitView.preferredWidth: 420
                        sourceComponent: visible ? view.taskPane : null
                    }
                    Loader {
                        objectName: "unified.route"
                        active: view.showsRoute
                        SplitView.fillWidth: true
                        SplitView.minimumWidth: taskPane.visible ? 440 : 0
                        sourceComponent: view.content
                    }
                }
            }
        }
    }

    Component {
        id: startComposer
        Item {
            objectName: "unified.start"
            ColumnLayout {
                anchors.centerIn: parent
                width: Math.min(780, parent.width)
                spacing: 16
                Text {
                    Layout.fillWidth: true
                    Layout.leftMargin: 48
                    Layout.rightMargin: 48
                    text: "What would you like to move forward?"
                    font.pixelSize: 30
                    font.weight: Font.DemiBold
                    color: view.ink
                    wrapMode: Text.Wrap
                }
                Text {
                    Layout.fillWidth: true
                    Layout.leftMargin: 48
                    Layout.rightMargin: 48
                    text: "Start a task. Your connected apps and specialist agents are available in Tools."
                    font.pixelSize: 14
                    color: view.secondary
                    wrapMode: Text.Wrap
                }
                SurfaceButton {
                    objectName: "unified.start-request"
                    Layout.leftMargin: 48
                    text: "Start a request"
                    prominent: true
                    ink: view.ink
                    onClicked: unified.startRequest()
                }
            }
        }
    }

    Component {
        id: toolsGrid
        ScrollView {
            id: grid
            objectName: "unified.tools-grid"
            clip: true
            contentWidth: availableWidth
            contentHeight: gridColumn.implicitHeight + 64
            ColumnLayout {
                id: gridColumn
                x: 32
                y: 32
                width: Math.min(780, grid.availableWidth - 64)
                spacing: 0
                Text {
                    Layout.bottomMargin: 24
                    text: "Your workspace capabilities"
                    font.pixelSize: 22
                    font.weight: Font.DemiBold
                    color: view.ink
                }
                Repeater {
                    model: unified.toolRows
                    delegate: UnifiedPressButton {
                        id: toolRow
                        required property var modelData
                        required property int index
                        objectName: "unified.tool." + index
                        Layout.fillWidth: true
                        surface: unified
                        implicitHeight: toolContent.implicitHeight + 36
                        Accessible.name: modelData.title
                        Accessible.description: modelData.detail
                        onClicked: unified.useTool(index)
                        background: Rectangle {
                            color: toolRow.hovered ? Qt.rgba(0, 0, 0, 0.02) : "transparent"
                            Rectangle {
                                anchors.left: parent.left
                                anchors.right: parent.right
                                anchors.bottom: parent.bottom
                                height: 1
                                color: view.line
                            }
                            FocusRing { control: toolRow; controlRadius: 4 }
                        }
                        contentItem: RowLayout {
                            id: toolContent
                            spacing: 16
                            Item {
                                Layout.preferredWidth: 24
                                Layout.preferredHeight: 22
                                IconLabel {
                                    anchors.centerIn: parent
                                    icon.name: Icons.name(toolRow.modelData.symbol)
                                    icon.width: 18
                                    icon.height: 18
                                    icon.color: view.ink
                                    display: AbstractButton.IconOnly
                                }
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 5
                                Text {
                                    textFormat: Text.PlainText
                                    text: toolRow.modelData.title
                                    font.pixelSize: 15
                                    font.weight: Font.DemiBold
                                    color: view.ink
                                }
                                Text {
                                    textFormat: Text.PlainText
                                    Layout.fillWidth: true
                                    text: toolRow.modelData.detail
                                    font.pixelSize: 13
                                    color: view.secondary
                                    wrapMode: Text.Wrap
                                }
                            }
                            IconLabel {
                                icon.name: Icons.name("chevron.right")
                                icon.width: 11
                                icon.height: 11
                                icon.color: view.secondary
                                display: AbstractButton.IconOnly
                            }
                        }
                    }
                }
            }
        }
    }
}
