import QtQuick
import QtQuick.Controls
import Kov
import Kov.Design
import Kov.Surfaces
import Kov.Host
import Kov.Studio
import Kov.Shell

// The signed-in workspace: the surface the theme picks, holding the active route's screen.
Item {
    id: workspace
    property DesktopBrowserModel browser
    property RootController controller
    // The window's payment store (the root view owns it), for the billing screen.
    property QtObject paymentStore

    objectName: "authenticated-workspace"

    CinematicBackdrop {
        anchors.fill: parent
        intensity: 1.0
    }

    Loader {
        id: surface
        objectName: "workspaceSurface"
        anchors.fill: parent
        // A theme change builds the surface afresh, resetting its view state. It is built
        // here alone: a binding on the surface as well would build it twice whenever the
        // theme picks another kind of surface.
        property string themeKey: workspace.controller.themeId
        property string builtThemeKey
        onThemeKeyChanged: rebuild()
        Component.onCompleted: rebuild()

        // The first theme arrives as a change while the workspace is created, and creation
        // completes after it: the surface is built once per theme, not torn down half built
        // (a screen it was still loading would outlive it and take the page's view with it).
        function rebuild() {
            if (sourceComponent && builtThemeKey === themeKey)
                return
            builtThemeKey = themeKey
            sourceComponent = undefined
            switch (workspace.controller.surface) {
            case RootController.MonochromeSurface: sourceComponent = monochromeSurface; break
            case RootController.UnifiedSurface: sourceComponent = unifiedSurface; break
            default: sourceComponent = studioSurface
            }
        }
    }

    Component {
        id: studioSurface
        StudioWorkspaceView {
            browser: workspace.browser
            messagingPresented: workspace.controller.messagingPresented
            launchSettled: ShellContext.root.launchSettled
            monitor: ShellContext.monitor
            content: Component {
                RouteContent {
                    browser: workspace.browser
                    controller: workspace.controller
                    paymentStore: workspace.paymentStore
                }
            }
        }
    }
    // The alternative surfaces get the route's screen and the main web view's placer as
    // components: they place both where their layout says, and never build a second view.
    Component {
        id: routeContent
        RouteContent {
            browser: workspace.browser
            controller: workspace.controller
            paymentStore: workspace.paymentStore
        }
    }
    Component {
        id: mainWebView
        TorvaneWebView { browser: workspace.browser }
    }
    Component {
        id: unifiedSurface
        UnifiedWorkspaceView {
            browser: workspace.browser
            content: routeContent
            taskPane: mainWebView
        }
    }
    Component {
        id: monochromeSurface
        MonochromeWorkspaceView {
            browser: workspace.browser
            content: routeContent
            taskPane: mainWebView
        }
    }

    Popup {
        objectName: "messagingSheet"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: 520
        height: sheetLoader.item ? sheetLoader.item.implicitHeight : 480
        padding: 0
        modal: true
        visible: workspace.controller.messagingPresented
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        onClosed: workspace.controller.messagingPresented = false
        background: CinematicPanel { cornerRadius: 12; raised: true }
        // A new sheet for every presentation: nothing typed outlives it. It loads by address,
        // so that the messaging room's types come with the first presentation.
        contentItem: Loader {
            id: sheetLoader
            objectName: "messagingSheet.loader"
            clip: true
            Connections {
                target: sheetLoader.item
                function onCloseRequested() { workspace.controller.messagingPresented = false }
            }
        }
        onAboutToShow: sheetLoader.setSource("qrc:/qt-project.org/imports/Kov/Messaging/MessagingSheet.qml",
                                             { browser: workspace.browser })
        onAboutToHide: sheetLoader.source = ""
    }

    // A live browser demo was asked for, but nothing can run it in this version yet. Built
    // while it shows.
    Loader {
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottomMargin: 24
        active: workspace.controller.liveDemoNotice.length > 0
        sourceComponent: Rectangle {
            objectName: "live-demo-notice"
            width: noticeRow.implicitWidth + 24
            height: noticeRow.implicitHeight + 16
            radius: 6
            color: Theme.control
            Accessible.role: Accessible.AlertMessage
            Accessible.name: workspace.controller.liveDemoNotice
            Row {
                id: noticeRow
                anchors.centerIn: parent
                spacing: 12
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    textFormat: Text.PlainText
                    text: workspace.controller.liveDemoNotice
                    color: Theme.controlInk
                    font.pixelSize: 12
                }
                Button {
                    objectName: "live-demo-notice.dismiss"
                    text: "OK"
                    onClicked: workspace.controller.dismissLiveDemoNotice()
                }
            }
        }
    }
}
