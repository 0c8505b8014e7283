import QtQuick
import QtQuick.Controls
import Kov

// The one main window. Native decorations frame it; the theme is drawn in the content,
// starting with the window colour.
ApplicationWindow {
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

    menuBar: MainMenuBar {
        browser: ShellContext.browser
    }

    RootView {
        anchors.fill: parent
        browser: ShellContext.browser
        controller: ShellContext.root
    }
}
