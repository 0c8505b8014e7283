import QtQuick

// A menu built when it is first opened, then kept. A workspace holds many menus that show
// only when asked for; built up front, every row of every one of them would delay the
// workspace's first frame. Sits in the item it belongs to, at its origin, so the menu's own
// position is relative to that item as if it were declared there.
Loader {
    id: lazy
    // The menu (a Popup) to build.
    property Component menu
    // Whether the menu is on screen.
    readonly property bool opened: item ? item.visible : false

    active: false
    sourceComponent: menu
    onLoaded: item.parent = lazy.parent

    function open() {
        active = true
        if (item)
            item.open()
    }
    function close() {
        if (item)
            item.close()
    }
}
