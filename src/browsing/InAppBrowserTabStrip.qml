import QtQuick
import QtQuick.Controls
import Kov
import "../shell/design"

// One pill per tab in a row that scrolls sideways, and the button that opens a new tab.
Item {
    id: strip
    objectName: "browser.tabStrip"

    required property DesktopBrowserModel browser

    implicitHeight: 38
    height: 38

    CinematicBackdrop {
        anchors.fill: parent
        intensity: 0.26
    }

    Flickable {
        id: scroller
        anchors.left: parent.left
        anchors.right: plus.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        height: 29
        contentWidth: pills.width
        contentHeight: height
        clip: true
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds

        Row {
            id: pills
            leftPadding: 10
            rightPadding: 10
            spacing: 5
            Repeater {
                model: strip.browser.browserTabs
                delegate: BrowserTabPill {
                    required property var modelData
                    required property int index
                    objectName: "browser.tab." + index
                    tab: modelData
                    symbol: strip.browser.tabPillSymbol(modelData.urlString)
                    isSelected: modelData.id === strip.browser.selectedBrowserTabID
                    onSelect: strip.browser.selectBrowserTab(modelData.id)
                    onClose: strip.browser.closeBrowserTab(modelData.id)
                }
            }
        }
    }

    TorvaneIconButton {
        id: plus
        objectName: "browser.newTab"
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        symbol: "plus"
        help: "New browser tab"
        onClicked: strip.browser.openNewBrowserTab()
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: Theme.line
        enabled: false
    }
}
