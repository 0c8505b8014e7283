import QtQuick
import QtQuick.Controls
import Kov
import Kov.Design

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
            // By count: every title or loading change of any tab renews the list, and a
            // model of the list itself would then build every pill afresh, dropping a click
            // that was under way on one of them.
            Repeater {
                model: strip.browser.browserTabs.length
                delegate: BrowserTabPill {
                    required property int index
                    // Undefined for a moment while the list shrinks, before the count follows.
                    readonly property var entry: strip.browser.browserTabs[index]
                    objectName: "browser.tab." + index
                    tab: entry
                    symbol: entry ? strip.browser.tabPillSymbol(entry.urlString) : ""
                    isSelected: !!entry && entry.id === strip.browser.selectedBrowserTabID
                    onSelect: if (entry) strip.browser.selectBrowserTab(entry.id)
                    onClose: if (entry) strip.browser.closeBrowserTab(entry.id)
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
