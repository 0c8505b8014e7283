import QtQuick
import QtQuick.Controls
import Kov
import Kov.Host
import Kov.Design
import Kov.Shell

// The application's commands. Nothing here opens a second window: the settings are an
// overlay of the main window, and "New Chat" starts a chat in it.
MenuBar {
    id: bar
    property DesktopBrowserModel browser: ShellContext.browser

    // Opens a menu by its name ("file", "kovai") as a click on its title does.
    function openMenu(name) {
        for (let i = 0; i < bar.count; ++i) {
            const title = bar.itemAt(i)
            if (title && title.objectName === "menuBar." + name) {
                title.triggered()
                return
            }
        }
    }

    // The item that had the keyboard when the first menu opened: a menu that closes takes the
    // keyboard to the window itself, where typing reaches nothing, so it goes back there.
    property Item keyboardHome: null
    property int openMenus: 0

    function giveKeyboardBack() {
        const window = bar.Window.window
        if (bar.openMenus > 0 || !window)
            return
        const home = bar.keyboardHome
        bar.keyboardHome = null
        // A row that moved the keyboard on purpose (a field it showed) keeps it.
        const current = window.activeFocusItem
        if (home && home.visible && home.enabled
                && (current === null || current === window.contentItem || bar.activeFocus))
            home.forceActiveFocus()
    }

    delegate: MenuBarItem {
        id: barItem
        objectName: menu ? "menuBar." + menu.objectName.replace("menu.", "") : ""
        // True while the bar itself opens or closes this title's menu (a click on the title).
        property bool toggling: false

        palette.buttonText: barItem.highlighted || barItem.down ? Theme.controlInk : Theme.ink
        onTriggered: {
            // Runs before the bar's own handling of the same signal.
            toggling = true
            Qt.callLater(() => { barItem.toggling = false })
        }
        Connections {
            target: barItem.menu
            function onAboutToShow() {
                if (bar.openMenus++ === 0 && !bar.keyboardHome)
                    bar.keyboardHome = barItem.Window.activeFocusItem
            }
            // The bar leaves its open-menus mode when a menu closes, unless the pointer rests
            // on that menu's title: then it waits for the title's click to close it. A menu
            // closed by Escape or by a row chosen from the keyboard gets no such click, and the
            // next click on the title would only close the menu that is already gone. Leave
            // the mode here instead, as that click would.
            function onAboutToHide() {
                if (barItem.toggling || !barItem.highlighted || !barItem.hovered)
                    return
                Qt.callLater(() => {
                    if (!barItem.menu.visible && barItem.highlighted)
                        barItem.triggered()
                })
            }
            function onClosed() {
                bar.openMenus = Math.max(0, bar.openMenus - 1)
                Qt.callLater(bar.giveKeyboardBack)
            }
        }
        background: Rectangle {
            implicitWidth: 40
            implicitHeight: 32
            radius: 5
            color: barItem.highlighted || barItem.down ? Theme.control : "transparent"
        }
    }

    TorvaneMenu {
        objectName: "menu.file"
        title: "&File"
        Action {
            objectName: "menu.settings"
            text: "Settings…"
            shortcut: "Ctrl+,"
            onTriggered: ShellContext.requestSettings()
        }
        MenuSeparator {}
        Action {
            objectName: "menu.quit"
            text: "Quit Kov AI"
            shortcut: "Ctrl+Q"
            onTriggered: Qt.quit()
        }
    }

    TorvaneMenu {
        objectName: "menu.kovai"
        title: "&Kov AI"
        Action {
            objectName: "menu.newChat"
            text: "New Chat"
            shortcut: "Ctrl+N"
            onTriggered: bar.browser.startNewChat()
        }
        Action {
            objectName: "menu.openAgent"
            text: "Open Agent Workspace"
            onTriggered: bar.browser.loadRoute(TorvaneRoute.Agent)
        }
        Action {
            objectName: "menu.openAgentPacks"
            text: "Open Agent Packs"
            shortcut: "Ctrl+Shift+P"
            onTriggered: bar.browser.loadRoute(TorvaneRoute.AgentPacks)
        }
        Action {
            objectName: "menu.openConnectors"
            text: "Open Connectors"
            onTriggered: bar.browser.loadRoute(TorvaneRoute.Connectors)
        }
        Action {
            objectName: "menu.openBrowser"
            text: "Open Browser"
            onTriggered: bar.browser.loadRoute(TorvaneRoute.BrowserWorkspace)
        }
        Action {
            objectName: "menu.openVoice"
            text: "Open Voice"
            onTriggered: bar.browser.loadRoute(TorvaneRoute.Voice)
        }
        TorvaneMenu {
            objectName: "menu.model"
            title: "Model"
            Repeater {
                model: ModelProviders.rows
                TorvaneMenuItem {
                    required property var modelData
                    objectName: "menu.model." + modelData.raw
                    text: modelData.menuTitle
                    checkable: true
                    checked: bar.browser !== null && bar.browser.selectedModelProvider.raw === modelData.raw
                    onTriggered: {
                        // The row shows the model's choice; only the model changes it.
                        checked = Qt.binding(() => bar.browser !== null
                                             && bar.browser.selectedModelProvider.raw === modelData.raw)
                        bar.browser.selectModelProvider(modelData.provider)
                    }
                }
            }
        }
        Action {
            objectName: "menu.runLiveBrowserDemo"
            text: "Run Live Browser Demo"
            shortcut: "Ctrl+Shift+D"
            onTriggered: ShellContext.runLiveBrowserDemo()
        }
        MenuSeparator {}
        Action {
            objectName: "menu.back"
            text: "Back"
            shortcut: "Ctrl+["
            enabled: bar.browser !== null && bar.browser.canGoBack
            onTriggered: bar.browser.goBack()
        }
        Action {
            objectName: "menu.forward"
            text: "Forward"
            shortcut: "Ctrl+]"
            enabled: bar.browser !== null && bar.browser.canGoForward
            onTriggered: bar.browser.goForward()
        }
        Action {
            objectName: "menu.reload"
            text: "Reload"
            shortcut: "Ctrl+R"
            onTriggered: bar.browser.reload()
        }
        Action {
            objectName: "menu.openInBrowser"
            text: "Open in Browser"
            shortcut: "Ctrl+Shift+O"
            onTriggered: bar.browser.openExternal()
        }
    }
}
