import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import Kov
import Kov.Host
import Kov.Design
import Kov.Connectors

// The connectors route: the apps the workspace's agents can reach, their search, scope and
// filter, connecting through the browser, details and disconnecting after a confirmation.
Item {
    id: screen
    property WorkspaceStore store
    property DesktopBrowserModel browser
    readonly property alias viewState: vs

    objectName: "connectors.screen"
    Accessible.role: Accessible.Pane
    Accessible.name: "Connectors"

    ConnectorsViewState {
        id: vs
        store: screen.store
        browser: screen.browser
    }
    Component.onCompleted: vs.shown()
    Component.onDestruction: vs.hidden()

    CinematicBackdrop {
        anchors.fill: parent
        intensity: 0.62
    }

    Flickable {
        id: scroller
        objectName: "connectors.scroller"
        anchors.fill: parent
        contentWidth: width
        contentHeight: page.implicitHeight + 76
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ColumnLayout {
            id: page
            x: 54
            y: 38
            width: Math.min(scroller.width - 108, 980)
            spacing: 28

            // ---- Header
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 18

                RowLayout {
                    Layout.fillWidth: true
                    ColumnLayout {
                        Layout.alignment: Qt.AlignTop
                        spacing: 10
                        Text {
                            text: "Connectors"
                            font.pixelSize: 30
                            font.weight: Font.DemiBold
                            color: Theme.ink
                            Accessible.role: Accessible.Heading
                        }
                        Text {
                            text: "Work with Kov AI across your favorite tools"
                            font.pixelSize: 20
                            color: Theme.secondaryInk
                        }
                    }
                    Item { Layout.fillWidth: true }
                    RowLayout {
                        Layout.alignment: Qt.AlignTop
                        spacing: 8
                        HeaderIconButton {
                            objectName: "connectors.refresh"
                            symbol: "arrow.clockwise"
                            help: "Refresh connectors"
                            onClicked: vs.refresh()
                        }
                        HeaderIconButton {
                            objectName: "connectors.settings"
                            symbol: "gearshape"
                            help: "Connector settings"
                            onClicked: vs.openSettings()
                        }
                        HeaderIconButton {
                            objectName: "connectors.add"
                            symbol: "plus"
                            help: "Add connector"
                            onClicked: vs.isAddingConnector = true
                        }
                    }
                }

                Item {
                    Layout.fillWidth: true
                    implicitHeight: 44
                    CinematicPanel {
                        anchors.fill: parent
                        cornerRadius: 8
                        raised: true
                    }
                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 15
                        anchors.rightMargin: 15
                        spacing: 10
                        IconLabelItem {
                            symbol: "magnifyingglass"
                            icon.width: 18
                            icon.height: 18
                        }
                        TextField {
                            id: search
                            objectName: "connectors.search"
                            Layout.fillWidth: true
                            placeholderText: "Search connectors"
                            placeholderTextColor: Theme.secondaryInk
                            font.pixelSize: 18
                            color: Theme.ink
                            background: Item { }
                            text: vs.searchText
                            onTextEdited: vs.searchText = text
                            Accessible.name: "Search connectors"
                        }
                    }
                }

                RowLayout {
                    objectName: "connectors.status"
                    spacing: 7
                    BusyIndicator {
                        visible: screen.store && screen.store.isRefreshingConnectors
                        running: visible
                        implicitWidth: 16
                        implicitHeight: 16
                    }
                    Text {
                        objectName: "connectors.status.text"
                        textFormat: Text.PlainText
                        text: screen.store ? screen.store.connectorServiceDetail : ""
                        font.pixelSize: 12
                        color: Theme.secondaryInk
                        wrapMode: Text.Wrap
                        Layout.maximumWidth: page.width
                    }
                }
            }

            // ---- Installed rail
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 16
                RowLayout {
                    Layout.fillWidth: true
                    Text {
                        text: "Installed"
                        font.pixelSize: 20
                        font.weight: Font.DemiBold
                        color: Theme.ink
                        Accessible.role: Accessible.Heading
                    }
                    Item { Layout.fillWidth: true }
                    TorvaneIconButton {
                        objectName: "connectors.installed.settings"
                        implicitWidth: 28
                        implicitHeight: 28
                        symbol: "gearshape"
                        help: "Connector settings"
                        onClicked: vs.openSettings()
                    }
                }
                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: 1
                    color: Theme.line
                }
                ListView {
                    objectName: "connectors.installed"
                    Layout.fillWidth: true
                    implicitHeight: 44
                    orientation: ListView.Horizontal
                    spacing: 12
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    model: vs.installedList
                    delegate: ConnectorIconBadge {
                        required property string connectorId
                        required property string name
                        required connector
                        objectName: "connectors.installed." + connectorId
                        y: 1
                        size: 42
                        HoverHandler { id: badgeHover }
                        ToolTip.text: name
                        ToolTip.visible: badgeHover.hovered
                        ToolTip.delay: 600
                        Accessible.role: Accessible.Graphic
                        Accessible.name: name
                    }
                }
            }

            // ---- Scope and filter
            RowLayout {
                Layout.fillWidth: true
                spacing: 10
                Row {
                    objectName: "connectors.scope"
                    Layout.preferredWidth: 330
                    Repeater {
                        model: vs.scopes
                        delegate: AbstractButton {
                            id: scopeButton
                            required property var modelData
                            required property int index
                            objectName: "connectors.scope." + modelData.raw
                            width: 330 / 4
                            height: 28
                            checkable: true
                            checked: vs.selectedScope === modelData.raw
                            onClicked: vs.selectedScope = modelData.raw
                            text: modelData.title
                            Accessible.role: Accessible.PageTab
                            Accessible.name: modelData.title
                            background: Rectangle {
                                color: scopeButton.checked ? Theme.surface : Theme.surfaceMuted
                                border.width: 1
                                border.color: Theme.line
                                radius: 6
                            }
                            contentItem: Text {
                                textFormat: Text.PlainText
                                text: scopeButton.text
                                font.pixelSize: 13
                                font.weight: scopeButton.checked ? Font.DemiBold : Font.Normal
                                color: scopeButton.checked ? Theme.ink : Theme.secondaryInk
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                            }
                        }
                    }
                }
                Item { Layout.fillWidth: true }
                AbstractButton {
                    id: filterButton
                    objectName: "connectors.filter"
                    implicitWidth: 30
                    implicitHeight: 30
                    hoverEnabled: true
                    Accessible.role: Accessible.ButtonMenu
                    Accessible.name: "Filter connectors"
                    ToolTip.text: "Filter connectors"
                    ToolTip.visible: hovered
                    ToolTip.delay: 600
                    onClicked: filterMenu.popup(filterButton, 0, filterButton.height)
                    background: Item { }
                    contentItem: Item {
                        IconLabel {
                            objectName: "connectors.filter.icon"
                            anchors.centerIn: parent
                            icon.name: Icons.name("line.3.horizontal.decrease")
                            icon.width: 16
                            icon.height: 16
                            icon.color: vs.isFilterActive ? Theme.ink : Theme.secondaryInk
                            display: AbstractButton.IconOnly
                        }
                    }
                    Menu {
                        id: filterMenu
                        objectName: "connectors.filter.menu"
                        MenuItem { enabled: false; text: "Show" }
                        Repeater {
                            model: vs.filters
                            delegate: MenuItem {
                                required property var modelData
                                objectName: "connectors.filter." + modelData.raw
                                text: modelData.title
                                checkable: true
                                checked: vs.selectedFilter === modelData.raw
                                onTriggered: vs.selectedFilter = modelData.raw
                            }
                        }
                    }
                }
            }

            // ---- Sections
            ConnectorSection {
                Layout.fillWidth: true
                title: "Featured"
                connectors: vs.featuredList
                pendingConnectorID: screen.store ? screen.store.pendingConnectorID : ""
                onUse: (connector) => vs.use(connector)
                onToggle: (connector) => vs.use(connector)
                onDetails: (connector) => vs.showDetails(connector)
            }
            Repeater {
                model: vs.sectionList
                delegate: ConnectorSection {
                    required title
                    required connectors
                    Layout.fillWidth: true
                    pendingConnectorID: screen.store ? screen.store.pendingConnectorID : ""
                    onUse: (connector) => vs.use(connector)
                    onToggle: (connector) => vs.use(connector)
                    onDetails: (connector) => vs.showDetails(connector)
                }
            }

            // ---- State area
            RowLayout {
                objectName: "connectors.loading"
                visible: vs.stateArea === ConnectorsViewState.LoadingPanel
                Layout.topMargin: 36
                Layout.bottomMargin: 36
                spacing: 12
                Accessible.role: Accessible.StaticText
                Accessible.name: "Loading your connected apps…"
                BusyIndicator {
                    running: parent.visible
                    implicitWidth: 18
                    implicitHeight: 18
                }
                Text {
                    text: "Loading your connected apps…"
                    font.pixelSize: 14
                    color: Theme.secondaryInk
                }
            }
            ColumnLayout {
                objectName: "connectors.loadFailure"
                visible: vs.stateArea === ConnectorsViewState.LoadFailurePanel
                Layout.topMargin: 28
                Layout.bottomMargin: 28
                spacing: 12
                Text {
                    text: "Connected apps could not be loaded"
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                    color: Theme.ink
                }
                Text {
                    textFormat: Text.PlainText
                    text: screen.store ? screen.store.connectorServiceDetail : ""
                    font.pixelSize: 13
                    color: Theme.secondaryInk
                    wrapMode: Text.Wrap
                    Layout.maximumWidth: page.width
                }
                Button {
                    objectName: "connectors.tryAgain"
                    text: "Try again"
                    onClicked: vs.refresh()
                }
            }
            ColumnLayout {
                objectName: "connectors.empty"
                visible: vs.stateArea === ConnectorsViewState.EmptyResultsPanel
                Layout.fillWidth: true
                Layout.preferredWidth: page.width
                Layout.minimumHeight: 240
                spacing: 10
                Item { Layout.fillHeight: true }
                IconLabelItem {
                    Layout.alignment: Qt.AlignHCenter
                    symbol: "magnifyingglass"
                    icon.width: 32
                    icon.height: 32
                }
                Text {
                    Layout.alignment: Qt.AlignHCenter
                    text: "No connectors found"
                    font.pixelSize: 17
                    font.weight: Font.DemiBold
                    color: Theme.ink
                }
                Text {
                    objectName: "connectors.empty.description"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.maximumWidth: page.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                    text: vs.emptyResultsDescription
                    font.pixelSize: 13
                    color: Theme.secondaryInk
                }
                Button {
                    objectName: "connectors.emptyButton"
                    Layout.alignment: Qt.AlignHCenter
                    text: vs.emptyResultsButtonTitle
                    onClicked: vs.resetSearchAndFilter()
                }
                Item { Layout.fillHeight: true }
            }
            Item { implicitHeight: 10 }
        }
    }

    AddConnectorSheet {
        id: addSheet
        viewState: vs
        onClosed: vs.isAddingConnector = false
    }

    ConnectorDetailsSheet {
        id: detailsSheet
        onClosed: vs.closeDetails()
        onToggle: vs.toggleSelected()
    }

    // The sheets and the confirmation follow the view state; closing one by Escape or a
    // click outside writes back through onClosed.
    Connections {
        target: vs
        function onIsAddingConnectorChanged() {
            if (vs.isAddingConnector)
                addSheet.open()
            else
                addSheet.close()
        }
        function onSelectedConnectorChanged() {
            if (vs.hasSelectedConnector) {
                detailsSheet.connector = vs.selectedConnector
                detailsSheet.open()
            } else {
                detailsSheet.close()
            }
        }
        function onConfirmingDisconnectChanged() {
            if (vs.isConfirmingDisconnect)
                confirmation.open()
            else
                confirmation.close()
        }
    }

    Popup {
        id: confirmation
        objectName: "connectors.confirm"
        modal: true
        focus: true
        width: 360
        padding: 20
        anchors.centerIn: Overlay.overlay
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        onClosed: vs.cancelDisconnect()

        background: Rectangle {
            radius: 10
            color: Theme.workspace
            border.width: 1
            border.color: Theme.line
        }
        contentItem: ColumnLayout {
            spacing: 18
            Text {
                text: "Disconnect app?"
                font.pixelSize: 15
                font.weight: Font.DemiBold
                color: Theme.ink
                Accessible.role: Accessible.Heading
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 10
                Item { Layout.fillWidth: true }
                Button {
                    objectName: "connectors.confirm.cancel"
                    text: "Cancel"
                    flat: true
                    onClicked: vs.cancelDisconnect()
                }
                AbstractButton {
                    id: destructive
                    objectName: "connectors.confirm.disconnect"
                    text: vs.disconnectButtonTitle
                    visible: vs.isConfirmingDisconnect
                    focusPolicy: Qt.StrongFocus
                    implicitHeight: 30
                    implicitWidth: destructiveLabel.implicitWidth + 24
                    Accessible.role: Accessible.Button
                    Accessible.name: text
                    onClicked: vs.confirmDisconnect()
                    background: Rectangle {
                        radius: 7
                        color: "#C62828"
                        opacity: destructive.down ? 0.8 : 1
                    }
                    contentItem: Text {
                        id: destructiveLabel
                        textFormat: Text.PlainText
                        text: destructive.text
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                        color: "white"
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                }
            }
        }
    }
}
