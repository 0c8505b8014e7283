import QtQuick
import Kov
import Kov.Shell

// The one main window. Native decorations frame it; the theme is drawn in the content,
// starting with the window colour. A plain window: the first frame needs no controls, and
// their import costs the main thread its time before that frame; the views that use them load
// on the QML loader thread.
Window {
    id: window
    objectName: "mainWindow"
    title: "Kov AI"
    width: 1480
    height: 900
    minimumWidth: 1080
    minimumHeight: 720
    visible: true
    // A screen smaller than the default size (1366 x 768 laptops) gets a window that fits it.
    Component.onCompleted: {
        if (Screen.desktopAvailableWidth > 0)
            width = Math.max(minimumWidth, Math.min(width, Screen.desktopAvailableWidth))
        if (Screen.desktopAvailableHeight > 0)
            height = Math.max(minimumHeight, Math.min(height, Screen.desktopAvailableHeight))
    }
    color: Theme.shell
    palette.highlight: Theme.accent
    palette.window: Theme.shell
    palette.windowText: Theme.ink
    palette.base: Theme.surface
    palette.text: Theme.ink
    palette.button: Theme.surfaceMuted
    palette.buttonText: Theme.ink

    // Tab into a control below the fold scrolls it into view, on every screen.
    FocusScroller {
        window: window
    }

    // The menus build all their rows up front, which the first frame need not wait for: they
    // load later, in a strip of their own height so nothing moves when they come. Their titles
    // are drawn from the first frame; clicking one builds the menus at once and opens it.
    Rectangle {
        id: menuStrip
        width: parent.width
        height: menus.item ? menus.item.implicitHeight : 40
        // The menu bar's own background, so the strip does not change colour when it comes.
        color: window.palette.button
        MenuBarTitles {
            visible: !menus.item
            onMenuRequested: name => {
                menus.pendingMenu = name
                menus.wanted = true
                // A person who reaches for the menu before the launch settled is at work on
                // the first screen: what waits for the launch may start with the menus, not
                // after them (the "Kov AI" menu's rows lead to the chat page, which takes
                // longer to load than the menus to build).
                ShellContext.root.menuReachedEarly()
            }
        }
        Loader {
            id: menus
            objectName: "menuBarLoader"
            // A menu asked for before the bar stood, opened when it does.
            property string pendingMenu
            property bool wanted: false
            width: parent.width
            asynchronous: true
            // After the root view and its first page: they come first on both threads.
            source: wanted || (rootView.status === Loader.Ready && ShellContext.root.launchSettled)
                    || rootView.status === Loader.Error ? "MainMenuBar.qml" : ""
            onLoaded: {
                if (pendingMenu.length > 0)
                    item.openMenu(pendingMenu)
                pendingMenu = ""
            }
        }
    }

    // The first frame shows the account check alone; the root view and everything it can
    // show load meanwhile on the QML loader thread and take its place when built.
    AccountCheckView {
        anchors.fill: rootView
        visible: rootView.status !== Loader.Ready
    }
    Loader {
        id: rootView
        objectName: "rootViewLoader"
        anchors.top: menuStrip.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        // A loader is a focus scope: without focus, nothing it holds (the sign-in form's
        // first field) could take the keyboard.
        focus: true
        asynchronous: true
        source: "RootView.qml"
        // A control that cannot act must look it. Set here, below the window: the window's
        // colours above apply to every state and would overwrite these.
        palette.disabled.buttonText: Theme.muted
        palette.disabled.windowText: Theme.muted
        palette.disabled.text: Theme.muted
    }
}
