import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import Kov
import Kov.Host
import Kov.Studio
import Kov.Design

// The toolbar over the route content: sidebar toggle, back and forward, the route's title
// and status, and the controls of the current route.
Rectangle {
    id: header
    property DesktopBrowserModel browser
    property StudioWorkspace studio

    objectName: "studio-header"
    implicitHeight: Theme.prefersFlatChrome ? 55 : 54
    color: Theme.surface

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.line
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        spacing: 8

        StudioIconButton {
            objectName: "header.sidebarToggle"
            symbol: "sidebar.left"
            help: header.studio.sidebarToggleHelp
            selectedColor: header.studio.selectedColor
            onClicked: header.studio.toggleSidebar()
        }
        StudioIconButton {
            objectName: "header.back"
            symbol: "chevron.left"
            help: "Back"
            selectedColor: header.studio.selectedColor
            enabled: header.browser.canGoBack
            onClicked: header.browser.goBack()
        }
        StudioIconButton {
            objectName: "header.forward"
            symbol: "chevron.right"
            help: "Forward"
            selectedColor: header.studio.selectedColor
            enabled: header.browser.canGoForward
            onClicked: header.browser.goForward()
        }
        Rectangle {
            Layout.leftMargin: 2
            Layout.rightMargin: 2
            implicitWidth: 1
            implicitHeight: 18
            color: Theme.line
        }

        // Motif themes: an accent bar and the title under an eyebrow.
        Rectangle {
            visible: Theme.usesJapaneseMotif
            implicitWidth: 2
            implicitHeight: 22
            color: Theme.accent
        }
        ColumnLayout {
            visible: Theme.usesJapaneseMotif
            spacing: 1
            Text {
                text: "WORKSPACE"
                font.pixelSize: 8
                font.weight: Font.Medium
                font.family: "monospace"
                font.letterSpacing: 1.4
                color: Theme.muted
            }
            Text {
                objectName: Theme.usesJapaneseMotif ? "route.title" : ""
                textFormat: Text.PlainText
                text: header.studio.routeTitle
                font.family: Theme.japaneseSerifFamily
                font.pixelSize: 14
                font.weight: Font.DemiBold
                color: Theme.ink
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
        }
        IconLabel {
            visible: !Theme.usesJapaneseMotif && !Theme.prefersFlatChrome
            icon.name: Icons.name(header.studio.routeSymbol)
            icon.width: 13
            icon.height: 13
            icon.color: Theme.secondaryInk
            display: AbstractButton.IconOnly
        }
        Text {
            visible: !Theme.usesJapaneseMotif
            objectName: Theme.usesJapaneseMotif ? "" : "route.title"
            textFormat: Text.PlainText
            text: header.studio.routeTitle
            font.pixelSize: Theme.prefersFlatChrome ? 16 : 13
            font.weight: Font.DemiBold
            color: Theme.ink
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }

        RowLayout {
            objectName: "header.statusChip"
            spacing: 5
            Accessible.role: Accessible.StaticText
            Accessible.name: header.studio.signalLabel
            Rectangle {
                objectName: "header.statusDot"
                visible: !Theme.prefersFlatChrome
                implicitWidth: 5
                implicitHeight: 5
                radius: 2.5
                color: header.studio.signalColor
            }
            Text {
                objectName: "header.statusLabel"
                textFormat: Text.PlainText
                text: header.studio.signalLabel
                font.pixelSize: Theme.prefersFlatChrome ? 11 : 9
                font.weight: Theme.prefersFlatChrome ? Font.Normal : Font.Medium
                font.family: Theme.prefersFlatChrome ? Qt.application.font.family : "monospace"
                color: Theme.muted
            }
        }

        Text {
            objectName: "header.handOffError"
            Layout.fillWidth: true
            Layout.minimumWidth: 14
            visible: header.studio.handOffError.length > 0
            textFormat: Text.PlainText
            text: header.studio.handOffError
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignRight
            font.pixelSize: 11
            color: "#c0392b"
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }
        Item {
            visible: header.studio.handOffError.length === 0
            Layout.fillWidth: true
            Layout.minimumWidth: 14
        }

        ModelProviderPicker {
            visible: header.studio.showsModelPicker
            studio: header.studio
        }

        AbstractButton {
            id: openIn
            objectName: "header.openIn"
            visible: header.studio.showsPageControls
            implicitHeight: 29
            implicitWidth: openInLabel.implicitWidth + 18
            hoverEnabled: true
            focusPolicy: Qt.TabFocus
            Accessible.role: Accessible.ButtonMenu
            Accessible.name: "Open in"
            background: Rectangle {
                radius: 2
                color: Theme.surface
                border.width: 1
                border.color: openIn.visualFocus ? Theme.accent : Theme.line
            }
            contentItem: RowLayout {
                id: openInLabel
                spacing: 6
                IconLabel {
                    icon.name: Icons.name("arrow.up.forward.app")
                    icon.width: 11
                    icon.height: 11
                    icon.color: Theme.ink
                    display: AbstractButton.IconOnly
                }
                Text {
                    text: "Open in"
                    font.pixelSize: 11
                    font.weight: Font.Medium
                    color: Theme.ink
                }
                IconLabel {
                    icon.name: Icons.name("chevron.down")
                    icon.width: 8
                    icon.height: 8
                    icon.color: Theme.ink
                    display: AbstractButton.IconOnly
                }
            }
            leftPadding: 9
            rightPadding: 9
            onClicked: {
                // Asked each time: a browser may have been installed or removed meanwhile.
                header.studio.openInList.refresh()
                openInMenu.open()
            }

            LazyMenu {
                id: openInMenu
                menu: Component {
                    Menu {
                        id: openInPopup
                        objectName: "header.openInMenu"
                        y: openIn.height + 2
                        width: 220
                        Instantiator {
                            model: header.studio.openInList
                            delegate: MenuItem {
                                required property string targetId
                                required property string title
                                required property string symbol
                                objectName: "openIn." + targetId
                                text: title
                                icon.name: Icons.name(symbol)
                                onTriggered: {
                                    const id = targetId
                                    openInPopup.close()
                                    Qt.callLater(() => header.studio.openIn(id))
                                }
                            }
                            // The in-app browser stands apart from the other browsers.
                            onObjectAdded: (index, object) => {
                                openInPopup.insertItem(index === 0 ? 0 : index + 1, object)
                            }
                            onObjectRemoved: (index, object) => openInPopup.removeItem(object)
                        }
                        MenuSeparator {}
                    }
                }
            }
        }
        StudioIconButton {
            objectName: "header.reload"
            visible: header.studio.showsPageControls
            symbol: "arrow.clockwise"
            help: "Reload"
            selectedColor: header.studio.selectedColor
            onClicked: header.browser.reload()
        }

        AbstractButton {
            id: workspaceMenuButton
            objectName: "header.workspaceMenu"
            implicitWidth: 30
            implicitHeight: 30
            hoverEnabled: true
            focusPolicy: Qt.TabFocus
            Accessible.role: Accessible.ButtonMenu
            Accessible.name: "Workspace menu"
            ToolTip.text: "Workspace menu"
            ToolTip.visible: hovered && !workspaceMenu.opened
            ToolTip.delay: 600
            background: Rectangle {
                radius: 2
                color: workspaceMenuButton.hovered ? header.studio.selectedColor : "transparent"
                border.width: workspaceMenuButton.visualFocus ? 1 : 0
                border.color: Theme.accent
            }
            contentItem: Item {
                IconLabel {
                    anchors.centerIn: parent
                    icon.name: Icons.name("ellipsis")
                    icon.width: 14
                    icon.height: 14
                    icon.color: Theme.secondaryInk
                    display: AbstractButton.IconOnly
                }
            }
            onClicked: workspaceMenu.open()

            LazyMenu {
                id: workspaceMenu
                menu: Component {
                    Menu {
                        id: workspacePopup
                        objectName: "header.workspaceMenu.menu"
                        y: workspaceMenuButton.height + 2
                        x: workspaceMenuButton.width - width
                        width: 200
                        MenuItem {
                            objectName: "workspaceMenu.newChat"
                            text: "New chat"
                            onTriggered: header.browser.startNewChat()
                        }
                        MenuItem {
                            objectName: "workspaceMenu.reload"
                            text: "Reload"
                            onTriggered: header.browser.reload()
                        }
                        MenuSeparator {}
                        Menu {
                            id: themeMenu
                            objectName: "workspaceMenu.theme"
                            title: "Theme"
                            width: 220
                            Instantiator {
                                model: header.studio.themeList
                                delegate: MenuItem {
                                    required property string themeId
                                    required property string title
                                    required property bool chosen
                                    objectName: "theme." + themeId
                                    text: title
                                    checkable: true
                                    checked: chosen
                                    // A theme may replace the whole surface: leave the menu first.
                                    onTriggered: {
                                        // The row shows the stored choice; only the choice changes it.
                                        checked = Qt.binding(() => chosen)
                                        const id = themeId
                                        workspacePopup.close()
                                        Qt.callLater(() => header.studio.chooseTheme(id))
                                    }
                                }
                                onObjectAdded: (index, object) => themeMenu.insertItem(index, object)
                                onObjectRemoved: (index, object) => themeMenu.removeItem(object)
                            }
                        }
                        MenuSeparator {}
                        MenuItem {
                            objectName: "workspaceMenu.settings"
                            text: "Settings"
                            onTriggered: header.studio.openSettings()
                        }
                    }
                }
            }
        }

        StudioIconButton {
            objectName: "header.inspectorToggle"
            visible: header.studio.showsInspectorToggle
            symbol: "sidebar.right"
            help: header.studio.inspectorToggleHelp
            selectedColor: header.studio.selectedColor
            onClicked: header.studio.toggleInspector()
        }
    }
}
