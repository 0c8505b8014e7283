import QtQuick
import Kov
import Kov.Host
import Kov.Host

// Places the model's main web view; the model owns it and decides everything about it.
Item {
    id: root

    required property DesktopBrowserModel browser
    property Item placedView: null
    property bool leaving: false

    function place(view) {
        view.parent = root
        view.anchors.fill = root
        view.visible = true
        root.placedView = view
        Qt.callLater(root.reportPlace)
    }

    // The model keeps the page clear of what floats over the window; it needs to know where
    // the page is. Measured once the layout has settled.
    function reportPlace() {
        if (!root.leaving && root.placedView && root.placedView.parent === root && root.visible)
            root.browser.setMainViewSceneRect(root.mapToItem(null, 0, 0, root.width, root.height))
    }
    onWidthChanged: Qt.callLater(root.reportPlace)
    onHeightChanged: Qt.callLater(root.reportPlace)
    onXChanged: Qt.callLater(root.reportPlace)
    onYChanged: Qt.callLater(root.reportPlace)
    onVisibleChanged: Qt.callLater(root.reportPlace)

    Component.onCompleted: {
        const view = root.browser.mainWebViewItem(root)
        if (view)
            root.place(view)
    }

    // Two placers can overlap for a moment: one of a screen still being built for a surface
    // that is going can complete after the live one, take the view and let it go when it is
    // destroyed. The live one takes it back. A view being released by the model (its handle
    // already cleared) is left to go.
    Connections {
        target: root.placedView
        function onParentChanged() {
            const view = root.placedView
            if (!root.leaving && view && view.parent === null && view.handle)
                root.place(view)
        }
    }

    // Native routes hide the view, not just cover it: the page then reports itself hidden,
    // so its refresh timers rest until the view is placed again.
    Component.onDestruction: {
        root.leaving = true
        const view = root.placedView
        if (view && view.parent === root) {
            view.anchors.fill = undefined
            view.visible = false
            view.parent = null
        }
    }
}
