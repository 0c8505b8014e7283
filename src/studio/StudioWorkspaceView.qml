import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kov
import Kov.Host
import Kov.Studio
import Kov.Browsing

// The default signed-in surface: the sidebar, the header over the route content, and the
// inspector when the route, the setting and the width allow it.
Item {
    id: view
    property DesktopBrowserModel browser
    property bool messagingPresented: false
    // The active route's screen, built by the root view.
    property Component content
    // Whether the launch has settled (its page loaded), and the live monitor for the
    // inspector: the shell hands both over.
    property bool launchSettled: true
    property DaytonaMonitorStore monitor

    objectName: "StudioWorkspaceView"
    // During the launch the route's screen comes first: the sidebar, the header and the
    // inspector follow once the launch has settled (its page loaded), built in slices, in
    // regions of their final size and colour so nothing moves when they come. A surface built
    // later (another theme, a later sign-in) comes whole.
    property bool chromeBuilt: false
    property bool chromeInSlices: false
    Component.onCompleted: {
        chromeInSlices = !view.launchSettled
        chromeBuilt = Qt.binding(() => view.launchSettled)
    }
    Accessible.role: Accessible.Pane
    Accessible.name: "Kov AI workspace"

    StudioWorkspace {
        id: surface
        objectName: "studioWorkspace"
        browser: view.browser
        windowWidth: view.width
        messagingPresented: view.messagingPresented
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.workspace
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        // Built afresh when shown again, so the search starts closed and empty.
        Rectangle {
            visible: surface.sidebarVisible
            // Regions ease in over 0.16 s when they are shown again.
            opacity: surface.sidebarVisible ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 160; easing.type: Easing.InOutQuad } }
            Layout.preferredWidth: surface.sidebarWidth
            Layout.fillHeight: true
            // The sidebar's own colour while it is built.
            color: Theme.shell
            Loader {
                objectName: "studio-sidebar-slot"
                anchors.fill: parent
                active: surface.sidebarVisible && view.chromeBuilt
                asynchronous: view.chromeInSlices
                sourceComponent: StudioSidebar {
                    browser: view.browser
                    studio: surface
                    messagingPresented: view.messagingPresented
                }
            }
        }
        Rectangle {
            visible: surface.sidebarVisible
            Layout.fillHeight: true
            implicitWidth: 1
            color: Theme.line
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumWidth: 0
            spacing: 0

            Rectangle {
                objectName: "studio-header-slot"
                Layout.fillWidth: true
                implicitHeight: header.item ? header.item.implicitHeight : (Theme.prefersFlatChrome ? 55 : 54)
                // The header's own colour while it is built.
                color: Theme.surface
                Loader {
                    id: header
                    anchors.fill: parent
                    active: view.chromeBuilt
                    asynchronous: view.chromeInSlices
                    sourceComponent: StudioWorkspaceHeader {
                        browser: view.browser
                        studio: surface
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                spacing: 0

                Loader {
                    objectName: "workspace-content"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.minimumWidth: 0
                    clip: true
                    sourceComponent: view.content
                }
                Rectangle {
                    visible: surface.inspectorShown
                    Layout.fillHeight: true
                    implicitWidth: 1
                    color: Theme.line
                }
                Rectangle {
                    objectName: "workspace-inspector"
                    visible: surface.inspectorShown
                    opacity: surface.inspectorShown ? 1 : 0
                    Behavior on opacity { NumberAnimation { duration: 160; easing.type: Easing.InOutQuad } }
                    Layout.preferredWidth: surface.inspectorWidth
                    Layout.fillHeight: true
                    color: Theme.shell
                    Loader {
                        anchors.fill: parent
                        anchors.leftMargin: Theme.prefersFlatChrome ? 0 : 14
                        anchors.rightMargin: Theme.prefersFlatChrome ? 0 : 14
                        anchors.topMargin: Theme.prefersFlatChrome ? 0 : 12
                        anchors.bottomMargin: Theme.prefersFlatChrome ? 0 : 12
                        // Created afresh each time it is shown.
                        active: surface.inspectorShown && view.chromeBuilt
                        asynchronous: view.chromeInSlices
                        sourceComponent: StudioInspector {
                            browser: view.browser
                            studio: surface
                            monitor: view.monitor
                        }
                    }
                }
            }
        }
    }
}
