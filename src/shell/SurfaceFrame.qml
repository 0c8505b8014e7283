import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kov
import Kov.Design

// Stands in for a workspace surface until its own screen is built: names the surface,
// shows the route's title and symbol, and holds the route's screen.
Item {
    id: frame
    property string surfaceName
    property DesktopBrowserModel browser
    property RootController controller
    property bool showsWorkspaceSwitcher: false

    objectName: surfaceName
    Accessible.role: Accessible.Pane
    Accessible.name: surfaceName

    RowLayout {
        anchors.fill: parent
        spacing: 0

        ColumnLayout {
            Layout.preferredWidth: 200
            Layout.maximumWidth: 200
            Layout.fillHeight: true
            Layout.margins: 16
            spacing: 12
            BrandMark { size: 44 }
            Text {
                objectName: "surface.name"
                textFormat: Text.PlainText
                text: frame.surfaceName
                font.family: "monospace"
                font.pixelSize: 11
                color: Theme.accent
            }
            Text {
                Layout.fillWidth: true
                text: "This surface is not part of this version of Kov AI yet; the route's screen shows beside it."
                wrapMode: Text.WordWrap
                font.pixelSize: 12
                color: Theme.secondaryInk
            }
            Item { Layout.fillHeight: true }
            WorkspaceSwitcherButton {
                Layout.fillWidth: true
                visible: frame.showsWorkspaceSwitcher
                browser: frame.browser
            }
        }

        TorvaneDivider { Layout.fillHeight: true }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0
            RowLayout {
                Layout.fillWidth: true
                Layout.margins: 16
                spacing: 10
                IconLabelItem {
                    symbol: RouteChrome.symbolOf(frame.browser.activeRoute, frame.browser)
                }
                Text {
                    objectName: "route.title"
                    textFormat: Text.PlainText
                    text: RouteChrome.titleOf(frame.browser.activeRoute, frame.browser)
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                    color: Theme.ink
                }
                Item { Layout.fillWidth: true }
                TorvaneIconButton {
                    objectName: "surface.back"
                    symbol: "chevron.left"
                    help: "Back"
                    enabled: frame.browser.canGoBack
                    onClicked: frame.browser.goBack()
                }
                TorvaneIconButton {
                    objectName: "surface.reload"
                    symbol: "arrow.clockwise"
                    help: "Reload"
                    onClicked: frame.browser.reload()
                }
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 1
                color: Theme.line
            }
            RouteContent {
                Layout.fillWidth: true
                Layout.fillHeight: true
                browser: frame.browser
                controller: frame.controller
            }
        }
    }
}
