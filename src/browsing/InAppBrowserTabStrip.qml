import QtQuick
import QtQuick.Controls
import Kov
import Kov.Host
import Kov.Design
import Kov.Browsing

// One pill per tab in a row that scrolls sideways, and the button that opens a new tab.
Item {
    id: strip
    objectName: "browser.tabStrip"

    required property DesktopBrowserModel browser
    // The person opened a blank tab to go somewhere: the address field takes the keyboard.
    signal newTabOpened()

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

        // Shows the selected pill whole: a tab opened or chosen past the edge scrolls in.
        function revealSelected() {
            for (let i = 0; i < pillRepeater.count; ++i) {
                const pill = pillRepeater.itemAt(i)
                if (!pill || !pill.isSelected)
                    continue
                const start = pill.x - pills.spacing
                const end = pill.x + pill.width + pills.spacing
                if (start < contentX)
                    contentX = Math.max(0, start)
                else if (end > contentX + width)
                    contentX = Math.max(0, Math.min(contentWidth - width, end - width))
                return
            }
        }

        Connections {
            target: strip.browser
            function onSelectedBrowserTabIDChanged() { Qt.callLater(scroller.revealSelected) }
        }
        onContentWidthChanged: Qt.callLater(scroller.revealSelected)
        onWidthChanged: Qt.callLater(scroller.revealSelected)

        Row {
            id: pills
            leftPadding: 10
            rightPadding: 10
            spacing: 5
            Repeater {
                id: pillRepeater
                model: BrowserTabListModel { browser: strip.browser }
                delegate: BrowserTabPill {
                    required property int index
                    required property var tabId
                    required title
                    required urlString
                    required isLoading
                    required symbol
                    required isSelected
                    objectName: "browser.tab." + index
                    onSelect: strip.browser.selectBrowserTab(tabId)
                    onClose: strip.browser.closeBrowserTab(tabId)
                }
            }
        }
    }

    // A mouse wheel turns vertically, which the sideways strip would ignore: it scrolls the
    // pills too. Sideways wheels and touchpads reach the strip's own flicking first.
    WheelHandler {
        target: null
        onWheel: (event) => {
            const delta = Math.abs(event.angleDelta.x) > Math.abs(event.angleDelta.y) ? event.angleDelta.x
                                                                                      : event.angleDelta.y
            const end = Math.max(0, scroller.contentWidth - scroller.width)
            scroller.contentX = Math.max(0, Math.min(end, scroller.contentX - delta / 2))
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
        onClicked: {
            strip.browser.openNewBrowserTab()
            strip.newTabOpened()
        }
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
