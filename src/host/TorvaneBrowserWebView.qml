import QtQuick
import Kov

// Places the web view of the in-app tab that is selected when the wrapper is made.
Item {
    id: root

    required property DesktopBrowserModel browser

    Component.onCompleted: {
        const view = root.browser.selectedBrowserWebViewItem(root)
        if (view) {
            view.parent = root
            view.anchors.fill = root
        }
    }
}
