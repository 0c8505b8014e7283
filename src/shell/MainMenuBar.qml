import QtQuick
import QtQuick.Controls
import Kov
import Kov.Design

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

    delegate: MenuBarItem {
        id: barItem
        objectName: menu ? "menuBar." + menu.objectName.replace("menu.", "") : ""
        palette.buttonText: barItem.highlighted || barItem.down ? Theme.controlInk : Theme.ink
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
                        bar.browser.selectModelProviderByID(modelData.raw)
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
