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
            // By count: every title or loading change of any tab renews the list, and a
            // model of the list itself would then build every pill afresh, dropping a click
            // that was under way on one of them.
            Repeater {
                id: pillRepeater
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
