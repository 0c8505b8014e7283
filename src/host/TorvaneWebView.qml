import QtQuick
import Kov

// Places the model's main web view; the model owns it and decides everything about it.
Item {
    id: root

    required property DesktopBrowserModel browser

    Component.onCompleted: {
        const view = root.browser.mainWebViewItem(root)
        if (view) {
            view.parent = root
            view.anchors.fill = root
        }
    }
}
