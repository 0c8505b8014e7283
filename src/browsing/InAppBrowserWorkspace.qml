import QtQuick
import QtQuick.Controls
import Kov
import Kov.Design
import Kov.Host

// The in-app browser: tab strip, toolbar, and the selected tab's page below them.
Item {
    id: workspace
    objectName: "inAppBrowserWorkspace"

    required property DesktopBrowserModel browser
    // The address field's text; the model hears of it only when it is submitted.
    property string addressText: ""

    Component.onCompleted: workspace.addressText = workspace.browser.currentURLString

    Connections {
        target: workspace.browser
        function onCurrentURLStringChanged() {
            if (workspace.browser.activeRoute.kind === TorvaneRoute.BrowserWorkspace && !toolbar.typing)
                workspace.addressText = workspace.browser.currentURLString
        }
    }

    CinematicBackdrop {
        anchors.fill: parent
        intensity: 0.54
    }

    Column {
        anchors.fill: parent
        spacing: 0

        InAppBrowserTabStrip {
            id: strip
            width: parent.width
            browser: workspace.browser
            onNewTabOpened: toolbar.editAddress()
        }
        InAppBrowserToolbar {
            id: toolbar
            width: parent.width
            browser: workspace.browser
            addressText: workspace.addressText
            onAddressEdited: (text) => workspace.addressText = text
        }
        Item {
            width: parent.width
            height: parent.height - strip.height - toolbar.height

            Rectangle {
                anchors.fill: parent
                color: Theme.workspace
            }
            TorvaneBrowserWebView {
                objectName: "browser.page"
                anchors.fill: parent
                browser: workspace.browser
            }
            BusyIndicator {
                objectName: "browser.spinner"
                anchors.top: parent.top
                anchors.topMargin: 10
                anchors.horizontalCenter: parent.horizontalCenter
                width: 20
                height: 20
                running: workspace.browser.isLoading
                visible: running
            }
        }
    }
}
