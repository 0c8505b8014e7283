import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import Kov
import Kov.Host
import Kov.Studio
import Kov.Design

// The left column of the Studio surface: identity and search, "New chat", the destinations,
// the saved conversations, the agent team and the account menu.
Rectangle {
    id: sidebar
    property DesktopBrowserModel browser
    property StudioWorkspace studio
    property bool messagingPresented: false

    objectName: "studio-sidebar"
    color: Theme.shell

    StudioSidebarModel {
        id: sidebarModel
        browser: sidebar.browser
        messagingPresented: sidebar.messagingPresented
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // The desktop's own title bar sits above; only a little air is needed here.
        Item { Layout.preferredHeight: 12 }

        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 32
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            Layout.bottomMargin: 10
            spacing: 9
            Text {
                visible: Theme.prefersFlatChrome
                text: "Kov AI"
                font.pixelSize: 17
                font.weight: Font.DemiBold
                color: Theme.ink
            }
            BrandMark {
                visible: !Theme.prefersFlatChrome
                size: 25
            }
            Text {
                visible: !Theme.prefersFlatChrome
                text: "Kov AI"
                font.family: Theme.usesJapaneseMotif ? Theme.japaneseSerifFamily : Qt.application.font.family
                font.pixelSize: 15
                font.weight: Font.DemiBold
                color: Theme.ink
            }
            Item { Layout.fillWidth: true }
            Rectangle {
                objectName: "sidebar.statusDot"
                implicitWidth: 6
                implicitHeight: 6
                radius: 3
                color: sidebarModel.authenticated ? sidebar.studio.greenColor : Theme.muted
                Accessible.role: Accessible.Indicator
                Accessible.name: sidebarModel.statusTooltip
                HoverHandler { id: dotHover }
                ToolTip.text: sidebarModel.statusTooltip
                ToolTip.visible: dotHover.hovered
                ToolTip.delay: 400
            }
            AbstractButton {
                objectName: "sidebar.searchToggle"
                implicitWidth: 28
                implicitHeight: 28
                hoverEnabled: true
                focusPolicy: Qt.TabFocus
                Accessible.role: Accessible.Button
                Accessible.name: sidebarModel.searchToggleHelp
                ToolTip.text: sidebarModel.searchToggleHelp
                ToolTip.visible: hovered
                ToolTip.delay: 600
                background: Rectangle {
                    radius: 2
                    color: parent.hovered ? sidebar.studio.selectedColor : "transparent"
                    border.width: parent.visualFocus ? 1 : 0
                    border.color: Theme.accent
                }
                contentItem: Item {
                    IconLabel {
                        anchors.centerIn: parent
                        icon.name: Icons.name(sidebarModel.searchToggleSymbol)
                        icon.width: 12
                        icon.height: 12
                        icon.color: Theme.secondaryInk
                        display: AbstractButton.IconOnly
                    }
                }
                onClicked: sidebarModel.toggleSearch()
            }
        }

        // Built when the search opens (it takes the keyboard then), and gone when it closes.
        Loader {
            active: sidebarModel.searching
            visible: active
            Layout.fillWidth: true
            Layout.leftMargin: 10
            Layout.rightMargin: 10
            Layout.bottomMargin: 8
            Layout.preferredHeight: 32
            sourceComponent: Rectangle {
                radius: 6
                color: Theme.surface
                border.width: 1
                border.color: searchField.activeFocus ? Theme.accent : Theme.line
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 9
                    anchors.rightMargin: 9
                    spacing: 7
                    IconLabel {
                        icon.name: Icons.name("magnifyingglass")
                        icon.width: 11
                        icon.height: 11
                        icon.color: Theme.muted
                        display: AbstractButton.IconOnly
                    }
                    TextField {
                        id: searchField
                        objectName: "sidebar.search"
                        Layout.fillWidth: true
                        placeholderText: "Search workspace"
                        text: sidebarModel.searchText
                        onTextEdited: sidebarModel.searchText = text
                        font.pixelSize: 13
                        color: Theme.ink
                        placeholderTextColor: Theme.muted
                        background: null
                        leftPadding: 0
                        rightPadding: 0
                        Keys.onEscapePressed: sidebarModel.toggleSearch()
                    }
                    AbstractButton {
                        objectName: "sidebar.clearSearch"
                        visible: sidebarModel.searchText.length > 0
                        implicitWidth: 16
                        implicitHeight: 16
                        Accessible.role: Accessible.Button
                        Accessible.name: "Clear search"
                        hoverEnabled: true
                        ToolTip.text: "Clear search"
                        ToolTip.visible: hovered
                        ToolTip.delay: 600
                        contentItem: IconLabel {
                            icon.name: Icons.name("xmark.circle.fill")
                            icon.width: 12
                            icon.height: 12
                            icon.color: Theme.muted
                            display: AbstractButton.IconOnly
                        }
                        onClicked: sidebarModel.clearSearch()
                    }
                }
                Component.onCompleted: searchField.forceActiveFocus()
            }
        }

        AbstractButton {
            id: newChat
            objectName: "sidebar.newChat"
            Layout.fillWidth: true
            Layout.leftMargin: 8
            Layout.rightMargin: 8
            implicitHeight: 34
            hoverEnabled: true
            focusPolicy: Qt.TabFocus
            Accessible.role: Accessible.Button
            Accessible.name: "New chat"
            background: Rectangle {
                radius: Theme.prefersFlatChrome ? 5 : 2
                color: Theme.prefersFlatChrome ? "transparent" : Theme.control
                border.width: newChat.visualFocus ? 1 : 0
                border.color: Theme.accent
            }
            contentItem: RowLayout {
                spacing: 9
                Rectangle {
                    visible: Theme.usesJapaneseMotif
                    implicitWidth: 7
                    implicitHeight: 7
                    color: Theme.accent
                }
                IconLabel {
                    visible: !Theme.usesJapaneseMotif
                    icon.name: Icons.name("square.and.pencil")
                    icon.width: 13
                    icon.height: 13
                    icon.color: Theme.prefersFlatChrome ? Theme.secondaryInk : Theme.controlInk
                    display: AbstractButton.IconOnly
                }
                Text {
                    Layout.fillWidth: true
                    text: "New chat"
                    font.pixelSize: 13
                    font.weight: Font.Medium
                    color: Theme.prefersFlatChrome ? Theme.secondaryInk : Theme.controlInk
                }
                Text {
                    // A hint only: the shortcut belongs to the application menu.
                    text: "Ctrl+N"
                    font.pixelSize: 9
                    font.weight: Font.Medium
                    font.family: "monospace"
                    color: Theme.prefersFlatChrome ? Theme.muted
                                                   : Qt.rgba(Theme.controlInk.r, Theme.controlInk.g, Theme.controlInk.b, 0.52)
                }
            }
            leftPadding: 10
            rightPadding: 10
            onClicked: sidebarModel.newChat()
        }

        ScrollView {
            id: scroll
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentWidth: availableWidth
            ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

            ColumnLayout {
                width: scroll.availableWidth
                spacing: 20

                Item { Layout.preferredHeight: 16 - 20 }

                ColumnLayout {
                    objectName: "sidebar.navigation"
                    Layout.fillWidth: true
                    Layout.leftMargin: 6
                    Layout.rightMargin: 6
                    spacing: 2
                    StudioSidebarLabel { title: "Workspace" }
                    Repeater {
                        model: sidebarModel.destinationList
                        delegate: StudioSidebarRow {
                            required property int destinationIndex
                            required title
                            required subtitle
                            required symbol
                            required selected
                            objectName: "sidebar.item." + title
                            Layout.fillWidth: true
                            selectedColor: sidebar.studio.selectedColor
                            onClicked: sidebarModel.activate(destinationIndex)
                        }
                    }
                }

                ColumnLayout {
                    objectName: "conversation-history-list"
                    visible: sidebarModel.showsHistory
                    Layout.fillWidth: true
                    Layout.leftMargin: 6
                    Layout.rightMargin: 6
                    spacing: 3
                    StudioSidebarLabel {
                        objectName: "sidebar.historyLabel"
                        title: sidebarModel.historyLabel
                    }
                    Repeater {
                        model: sidebarModel.threadList
                        delegate: StudioConversationThreadRow {
                            required property string threadId
                            required title
                            required preview
                            required count
                            required selected
                            objectName: "thread." + threadId
                            Layout.fillWidth: true
                            selectedColor: sidebar.studio.selectedColor
                            onClicked: sidebarModel.openThread(threadId)
                        }
                    }
                }

                StudioAgentSection {
                    Layout.fillWidth: true
                    browser: sidebar.browser
                    studio: sidebar.studio
                }

                Item { Layout.preferredHeight: 18 - 20 }
            }
        }

        AbstractButton {
            id: footer
            objectName: "account-menu"
            Layout.fillWidth: true
            implicitHeight: 50
            hoverEnabled: true
            focusPolicy: Qt.TabFocus
            Accessible.role: Accessible.ButtonMenu
            Accessible.name: "Account and settings"
            ToolTip.text: "Account and settings"
            ToolTip.visible: hovered && !accountMenu.opened
            ToolTip.delay: 800
            background: Rectangle {
                color: "transparent"
                border.width: footer.visualFocus ? 1 : 0
                border.color: Theme.accent
                Rectangle {
                    anchors.top: parent.top
                    width: parent.width
                    height: 1
                    color: Theme.line
                }
            }
            contentItem: RowLayout {
                spacing: 9
                Rectangle {
                    implicitWidth: 25
                    implicitHeight: 25
                    radius: 12.5
                    color: sidebar.studio.selectedColor
                    border.width: 1
                    border.color: Theme.line
                    Text {
                        objectName: "account.initials"
                        anchors.centerIn: parent
                        textFormat: Text.PlainText
                        text: sidebarModel.initials
                        font.pixelSize: 9
                        font.weight: Font.DemiBold
                        color: Theme.ink
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 1
                    Text {
                        objectName: "account.name"
                        Layout.fillWidth: true
                        textFormat: Text.PlainText
                        text: sidebarModel.nameLine
                        elide: Text.ElideRight
                        font.pixelSize: 11
                        font.weight: Font.DemiBold
                        color: Theme.ink
                    }
                    Text {
                        objectName: "account.detail"
                        Layout.fillWidth: true
                        textFormat: Text.PlainText
                        text: sidebarModel.detailLine
                        elide: Text.ElideRight
                        font.pixelSize: 10
                        color: Theme.muted
                    }
                }
                IconLabel {
                    icon.name: Icons.name("chevron.up.chevron.down")
                    icon.width: 9
                    icon.height: 9
                    icon.color: Theme.muted
                    display: AbstractButton.IconOnly
                }
            }
            leftPadding: 12
            rightPadding: 12
            onClicked: accountMenu.open()

            LazyMenu {
                id: accountMenu
                menu: Component {
                    Menu {
                        id: accountPopup
                        objectName: "account-menu.menu"
                        y: -height - 4
                        x: 8
                        width: Math.max(220, footer.width - 16)
                        Instantiator {
                            model: sidebarModel.accountMenu
                            // Plain text lines and separators are disabled rows: a menu holds one kind of item here.
                            // The design system's row: the style's own draws a name as markup.
                            delegate: TorvaneMenuItem {
                                readonly property bool isSeparator: modelData.kind === "separator"
                                objectName: modelData.kind === "action" ? "account." + modelData.action : ""
                                text: isSeparator ? "" : modelData.title
                                enabled: modelData.kind === "action" && modelData.enabled
                                implicitHeight: isSeparator ? 9 : 30
                                Rectangle {
                                    visible: parent.isSeparator
                                    anchors.verticalCenter: parent.verticalCenter
                                    x: 8
                                    width: parent.width - 16
                                    height: 1
                                    color: Theme.line
                                }
                                onTriggered: {
                                    const action = modelData.action
                                    accountPopup.close()
                                    Qt.callLater(() => sidebarModel.triggerAccountAction(action))
                                }
                            }
                            onObjectAdded: (index, object) => accountPopup.insertItem(index, object)
                            onObjectRemoved: (index, object) => accountPopup.removeItem(object)
                        }
                    }
                }
            }
        }
    }
}
