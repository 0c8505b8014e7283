import QtQuick
import Kov
import Kov.Host
import Kov.Host

// Places the web view of the selected in-app tab, and follows the selection: every tab keeps
// its own view alive, so a switch only moves which one is shown here.
Item {
    id: root

    required property DesktopBrowserModel browser
    property Item placed: null

    function place() {
        const view = root.browser.selectedBrowserWebViewItem(root)
        if (view === root.placed)
            return
        if (root.placed && root.placed.parent === root) {
            root.placed.anchors.fill = undefined
            root.placed.visible = false
            root.placed.parent = null
        }
        root.placed = view
        if (view) {
            view.parent = root
            view.anchors.fill = root
            view.visible = true
        }
    }

    Component.onCompleted: place()
    Connections {
        target: root.browser
        function onSelectedBrowserTabIDChanged() { root.place() }
    }
}
