import QtQuick
import Kov

// Places the model's main web view; the model owns it and decides everything about it.
Item {
    id: root

    required property DesktopBrowserModel browser
    property Item placedView: null

    Component.onCompleted: {
        const view = root.browser.mainWebViewItem(root)
        if (view) {
            view.parent = root
            view.anchors.fill = root
            view.visible = true
            root.placedView = view
        }
    }

    // Native routes hide the view, not just cover it: the page then reports itself hidden,
    // so its refresh timers rest until the view is placed again.
    Component.onDestruction: {
        const view = root.placedView
        if (view && view.parent === root) {
            view.anchors.fill = undefined
            view.visible = false
            view.parent = null
        }
    }
}
