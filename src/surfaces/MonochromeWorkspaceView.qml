import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import Kov
import Kov.Host
import Kov.Design
import Kov.Surfaces

// The black-on-white workspace surface: sidebar, header and the main area, which shows one of
// the surface's pages or, in the "Workspace" section, the active route's screen handed in by
// the root view (beside the note editor or the task pane where the layout puts them).
Rectangle {
    id: view
    property DesktopBrowserModel browser
    // The active route's screen, built by the root view.
    property Component content
    // The model's main web view, placed by the root view's placer.
    property Component taskPane

    readonly property alias surface: mono
    readonly property color ink: Qt.rgba(0.141, 0.141, 0.141, 1)
    readonly property color line: Qt.rgba(0.91, 0.91, 0.91, 1)

    objectName: "dovi-monochrome-workspace"
    color: "white"
    Accessible.role: Accessible.Pane
    Accessible.name: "dovi-monochrome-workspace"

    MonochromeSurface {
        id: mono
        browser: view.browser
        windowWidth: view.width
    }

    readonly property bool showsRoute: mono.area === MonochromeSurface.Route
                                       || mono.area === MonochromeSurface.NotesBesideRoute
                                       || mono.area === MonochromeSurface.TaskPaneBesideRoute

    RowLayout {
        anchors.fill: parent
        spacing: 0

        // ---- Sidebar ------------------------------------------------------------------------
        Rectangle {
            objectName: "monochrome.sidebar"
            Layout.preferredWidth: mono.sidebarWidth
            Layout.fillHeight: true
            color: Qt.rgba(0.98, 0.98, 0.98, 1)

            // A window too short for every item scrolls the whole sidebar rather than squeeze
            // the recent tasks to nothing.
            Flickable {
                id: sidebarScroller
                anchors.fill: parent
                clip: true
                contentWidth: width
                contentHeight: Math.max(height, sidebarColumn.implicitHeight + 16 + 14)
                interactive: contentHeight > height
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar { policy: sidebarScroller.interactive ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff }

                ColumnLayout {
                    id: sidebarColumn
                    x: 16
                    y: 16
                    width: sidebarScroller.width - 32
                    height: sidebarScroller.contentHeight - 16 - 14
                    spacing: 8

                    Row {
                        Layout.leftMargin: 12
                        Layout.rightMargin: 12
                        Layout.bottomMargin: 23
                        spacing: 7
                        BrandMark { size: 25; anchors.verticalCenter: parent.verticalCenter }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: "Kov AI"
                            font.pixelSize: 31
                            font.weight: Font.DemiBold
                            color: view.ink
                        }
                    }

                    AbstractButton {
                        id: switcher
                        objectName: "monochrome.workspace-switcher"
                        Layout.fillWidth: true
                        Layout.bottomMargin: 13
                        implicitHeight: switcherRow.implicitHeight + 22
                        hoverEnabled: true
                        focusPolicy: Qt.StrongFocus
                        Accessible.role: Accessible.Button
                        Accessible.name: "Switch workspace"
                        onClicked: mono.openRoute(TorvaneRoute.AgentPacks)
                        Keys.onReturnPressed: clicked()
                        background: Rectangle {
                            radius: 7
                            color: switcher.down ? "#e9e9e9" : Qt.rgba(0.955, 0.955, 0.955, 1)
                            FocusRing { control: switcher; controlRadius: 7 }
                        }
                        contentItem: RowLayout {
                            id: switcherRow
                            spacing: 9
                            IconLabel {
                                Layout.leftMargin: 11
                                icon.name: Icons.name("square.grid.2x2")
                                icon.width: 15
                                icon.height: 15
                                icon.color: view.ink
                                display: AbstractButton.IconOnly
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 4
                                Text {
                                    objectName: "monochrome.workspace-title"
                                    Layout.fillWidth: true
                                    text: mono.workspaceTitle
                                    textFormat: Text.PlainText
                                    font.pixelSize: 13
                                    font.weight: Font.Medium
                                    color: view.ink
                                    elide: Text.ElideRight
                                }
                                Text {
                                    text: "Switch workspace"
                                    font.pixelSize: 11
                                    color: "#6b6b6b"
                                }
                            }
                            IconLabel {
                                Layout.rightMargin: 11
                                icon.name: Icons.name("chevron.up.chevron.down")
                                icon.width: 10
                                icon.height: 10
                                icon.color: view.ink
                                display: AbstractButton.IconOnly
                            }
                        }
                    }

                    AbstractButton {
                        id: newTask
                        objectName: "monochrome.new-task"
                        Layout.fillWidth: true
                        implicitHeight: newTaskRow.implicitHeight + 20
                        focusPolicy: Qt.StrongFocus
                        Accessible.role: Accessible.Button
                        Accessible.name: "monochrome.new-task"
                        Accessible.description: "New task"
                        onClicked: mono.newTask()
                        Keys.onReturnPressed: clicked()
                        background: Rectangle {
                            radius: 7
                            color: newTask.down ? Qt.darker(view.ink, 1.4) : view.ink
                            FocusRing { control: newTask; controlRadius: 7 }
                        }
                        contentItem: Item {
                            implicitHeight: newTaskRow.implicitHeight
                            Row {
                                id: newTaskRow
                                anchors.left: parent.left
                                anchors.leftMargin: 10
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 9
                                IconLabel {
                                    anchors.verticalCenter: parent.verticalCenter
                                    icon.name: Icons.name("plus")
                                    icon.width: 14
                                    icon.height: 14
                                    icon.color: "white"
                                    display: AbstractButton.IconOnly
                                }
                                Text {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: "New task"
                                    font.pixelSize: 13
                                    font.weight: Font.Medium
                                    color: "white"
                                }
                            }
                        }
                    }

                    MonochromeNav {
                        objectName: "monochrome.talk"
                        Layout.fillWidth: true
                        Layout.bottomMargin: 18
                        text: "Talk with Kov AI"
                        symbol: "waveform"
                        selected: mono.talkSelected
                        onClicked: mono.openRoute(TorvaneRoute.Voice)
                    }
                    MonochromeNav {
                        objectName: "monochrome.today-nav"
                        Layout.fillWidth: true
                        text: "Today"
                        symbol: "sun.max"
                        selected: mono.section === "Today"
                        onClicked: mono.section = "Today"
                    }
                    MonochromeNav {
                        objectName: "monochrome.tasks-nav"
                        Layout.fillWidth: true
                        text: "Tasks"
                        symbol: "checkmark.square"
                        selected: mono.section === "Tasks"
                        onClicked: mono.chooseTasks()
                    }
                    MonochromeNav {
                        objectName: "monochrome.approvals-nav"
                        Layout.fillWidth: true
                        text: "Approvals"
                        symbol: "hand.raised"
                        selected: mono.section === "Approvals"
                        onClicked: mono.section = "Approvals"
                    }
                    MonochromeNav {
                        objectName: "monochrome.library-nav"
                        Layout.fillWidth: true
                        text: "Library"
                        symbol: "folder"
                        selected: mono.section === "Library"
                        onClicked: mono.chooseLibrary()
                    }

                    Rectangle {
                        Layout.fillWidth: true
                        Layout.topMargin: 14
                        Layout.bottomMargin: 14
                        implicitHeight: 1
                        color: view.line
                    }
                    Text {
                        Layout.leftMargin: 10
                        Layout.rightMargin: 10
                        text: "RECENT TASKS"
                        font.pixelSize: 9
                        font.weight: Font.Medium
                        color: "#6b6b6b"
                    }
                    ScrollView {
                        objectName: "monochrome.recent"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        Layout.minimumHeight: 4
                        // About three rows when space is short; all the room there is otherwise.
                        Layout.preferredHeight: Math.min(contentHeight, 100)
                        clip: true
                        contentWidth: availableWidth
                        ColumnLayout {
                            width: parent.width
                            spacing: 3
                            Text {
                                objectName: "monochrome.recent-empty"
                                Layout.margins: 10
                                visible: mono.recentThreads.count === 0
                                text: "Your tasks will appear here."
                                font.pixelSize: 11
                                color: "#6b6b6b"
                            }
                            Repeater {
                                model: mono.recentThreads
                                delegate: AbstractButton {
                                    id: recentRow
                                    required property var model
                                    objectName: "monochrome.recent." + model.threadID
                                    Layout.fillWidth: true
                                    implicitHeight: recentLabel.implicitHeight + 20
                                    hoverEnabled: true
                                    focusPolicy: Qt.StrongFocus
                                    Accessible.role: Accessible.Button
                                    Accessible.name: model.title
                                    onClicked: mono.openThread(model.threadID)
                                    Keys.onReturnPressed: clicked()
                                    background: Rectangle {
                                        radius: 6
                                        color: recentRow.hovered ? "#f0f0f0" : "transparent"
                                        FocusRing { control: recentRow; controlRadius: 6 }
                                    }
                                    contentItem: Text {
                                        id: recentLabel
                                        leftPadding: 10
                                        rightPadding: 10
                                        text: recentRow.model.title
                                        textFormat: Text.PlainText
                                        font.pixelSize: 12
                                        color: view.ink
                                        elide: Text.ElideRight
                                        maximumLineCount: 1
                                        verticalAlignment: Text.AlignVCenter
                                    }
                                }
                            }
                        }
                    }

                    MonochromeNav {
                        objectName: "monochrome.tools-nav"
                        Layout.fillWidth: true
                        text: "Workspace tools"
                        symbol: "square.grid.2x2"
                        selected: mono.section === "Workspace tools"
                        onClicked: mono.section = "Workspace tools"
                    }
                    MonochromeNav {
                        objectName: "monochrome.preferences"
                        Layout.fillWidth: true
                        text: "Preferences"
                        symbol: "slider.horizontal.3"
                        onClicked: mono.openSettings()
                    }
                    ThemeMenu {
                        objectName: "monochrome.theme"
                        Layout.fillWidth: true
                        Layout.leftMargin: 8
                        Layout.rightMargin: 8
                        items: mono.themeList
                        onChosen: (themeID) => mono.chooseTheme(themeID)
                    }
                    Rectangle {
                        Layout.fillWidth: true
                        Layout.topMargin: 12
                        implicitHeight: 1
                        color: view.line
                    }
                    Row {
                        Layout.margins: 10
                        spacing: 9
                        IconLabel {
                            anchors.verticalCenter: parent.verticalCenter
                            icon.name: Icons.name("person.crop.circle")
                            icon.width: 20
                            icon.height: 20
                            icon.color: view.ink
                            display: AbstractButton.IconOnly
                        }
                        Text {
                            objectName: "monochrome.account"
                            anchors.verticalCenter: parent.verticalCenter
                            width: mono.sidebarWidth - 80
                            text: mono.accountLine
                            textFormat: Text.PlainText
                            font.pixelSize: 11
                            color: view.ink
                            elide: Text.ElideRight
                        }
                    }
                }
            }
        }
        Rectangle {
            Layout.fillHeight: true
            implicitWidth: 1
            color: view.line
        }

        // ---- Header and main area -------------------------------------------------------------
        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumWidth: 0
            spacing: 0

            RowLayout {
                objectName: "monochrome.header"
                Layout.fillWidth: true
                Layout.leftMargin: 28
                Layout.rightMargin: 28
                // The desktop's title bar sits above the window's content here, not over it.
                Layout.topMargin: 22
                Layout.bottomMargin: 18
                spacing: 15
                Text {
                    text: mono.workspaceTitle
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    color: "#6b6b6b"
                }
                Text {
                    text: "/"
                    font.pixelSize: 12
                    color: "#a3a3a3"
                }
                Text {
                    objectName: "monochrome.title"
                    Layout.fillWidth: true
                    text: mono.title
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    color: view.ink
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                SurfaceButton {
                    objectName: "monochrome.open-voice"
                    visible: mono.showsOpenVoice
                    text: "Open voice"
                    symbol: "waveform"
                    onClicked: mono.openRoute(TorvaneRoute.Voice)
                }
                SurfaceButton {
                    objectName: "monochrome.notes-toggle"
                    visible: mono.showsNotesToggle
                    text: mono.showsNotes ? "Hide notes" : "Meeting notes"
                    symbol: "note.text"
                    onClicked: mono.toggleNotes()
                }
                SurfaceButton {
                    objectName: "monochrome.browser"
                    text: mono.browserButtonGoesBack ? "Back to task" : "Browser"
                    symbol: mono.browserButtonGoesBack ? "arrow.left" : "globe"
                    onClicked: mono.pressBrowserButton()
                }
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 1
                color: view.line
            }

            Item {
                objectName: "monochrome.main"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.minimumWidth: 0
                clip: true

                Loader {
                    objectName: "monochrome.page"
                    anchors.fill: parent
                    active: !view.showsRoute
                    sourceComponent: {
                        switch (mono.area) {
                        case MonochromeSurface.Today: return todayPage
                        case MonochromeSurface.Tasks: return tasksPage
                        case MonochromeSurface.Approvals: return approvalsPage
                        case MonochromeSurface.Library: return libraryPage
                        case MonochromeSurface.Tools: return toolsPage
                        case MonochromeSurface.Notes: return noteEditor
                        default: return null
                        }
                    }
                }

                // The route's screen keeps its place on the right while the pane beside it
                // comes and goes, so it is not rebuilt when the layout splits.
                SplitView {
                    id: split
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
                        id: sidePane
                        objectName: mono.area === MonochromeSurface.NotesBesideRoute ? "monochrome.notes-pane"
                                                                                       : "monochrome.task-pane"
                        readonly property bool notes: mono.area === MonochromeSurface.NotesBesideRoute
                        visible: notes || mono.area === MonochromeSurface.TaskPaneBesideRoute
                        SplitView.minimumWidth: notes ? 230 : 320
                        SplitView.preferredWidth: notes ? 350 : 420
                        sourceComponent: notes ? noteEditor
                                               : mono.area === MonochromeSurface.TaskPaneBesideRoute ? view.taskPane : null
                    }
                    Loader {
                        objectName: "monochrome.route"
                        active: view.showsRoute
                        SplitView.fillWidth: true
                        SplitView.minimumWidth: sidePane.visible ? (sidePane.notes ? 360 : 440) : 0
                        sourceComponent: view.content
                    }
                }
            }
        }
    }

    Component { id: todayPage; MonochromeTodayPage { surface: mono } }
    Component { id: tasksPage; MonochromeTasksPage { surface: mono } }
    Component { id: approvalsPage; MonochromeApprovalsPage { surface: mono } }
    Component { id: libraryPage; MonochromeLibraryPage { surface: mono } }
    Component { id: toolsPage; MonochromeToolsPage { surface: mono } }
    Component { id: noteEditor; MonochromeNoteEditor { surface: mono } }
}
