import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import Kov
import Kov.Design
import Kov.Connectors

// One connector of a section: badge, name and capability, the main button and a menu.
Item {
    id: row
    required property var connector
    // Its sign-in is under way: the main button waits.
    property bool waiting: false
    readonly property string blockedLabel: ConnectorPresentation.blockedLabel(row.connector)
    signal use()
    signal toggle()
    signal details()

    objectName: "connectors.row." + connector.id
    implicitHeight: Math.max(64, content.implicitHeight)
    Accessible.role: Accessible.ListItem
    Accessible.name: connector.name

    RowLayout {
        id: content
        anchors.fill: parent
        spacing: 14

        ConnectorIconBadge {
            connector: row.connector
            size: 48
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 5
            Text {
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: row.connector.name
                font.pixelSize: 18
                font.weight: Font.DemiBold
                color: Theme.ink
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Text {
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: ConnectorPresentation.capabilityText(row.connector)
                font.pixelSize: 14
                color: Theme.secondaryInk
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
        Item { Layout.minimumWidth: 12; Layout.fillWidth: false; implicitWidth: 12 }
        AbstractButton {
            id: mainButton
            objectName: "connectors.row." + row.connector.id + ".use"
            // An app that cannot be connected yet says why instead of "Connect"; one whose
            // sign-in is under way waits for it.
            readonly property bool quiet: row.connector.isConnected || row.blockedLabel.length > 0 || row.waiting
            text: row.connector.isConnected ? "Manage" : row.blockedLabel.length > 0 ? row.blockedLabel
                                            : row.waiting ? "Waiting\u2026" : "Connect"
            enabled: row.blockedLabel.length === 0 && !row.waiting
            Accessible.role: Accessible.Button
            Accessible.name: text
            Accessible.description: row.waiting ? "Finish the sign-in in your browser" : ""
            hoverEnabled: true
            ToolTip.text: row.connector.isConnected ? "Manage connector" : "Connect tool"
            ToolTip.visible: hovered && enabled
            ToolTip.delay: 600
            implicitHeight: 34
            implicitWidth: label.implicitWidth + (spinner.visible ? spinner.width + 8 : 0) + 26
            onClicked: row.use()
            background: Rectangle {
                radius: 11
                color: mainButton.quiet ? Theme.surfaceMuted : Theme.control
                border.width: 1
                border.color: mainButton.quiet ? Theme.line : "transparent"
                opacity: mainButton.down ? 0.8 : 1
            }
            contentItem: Item {
                Row {
                    anchors.centerIn: parent
                    spacing: 8
                    ProgressSpinner {
                        id: spinner
                        objectName: "connectors.row." + row.connector.id + ".waiting"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: row.waiting
                        running: row.waiting
                        width: 14
                        height: 14
                    }
                    Text {
                        id: label
                        textFormat: Text.PlainText
                        text: mainButton.text
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                        color: row.connector.isConnected ? Theme.ink
                             : mainButton.quiet ? Theme.secondaryInk : Theme.workspace
                        verticalAlignment: Text.AlignVCenter
                    }
                }
            }
        }
        AbstractButton {
            id: menuButton
            objectName: "connectors.row." + row.connector.id + ".menu"
            Accessible.role: Accessible.ButtonMenu
            Accessible.name: "More"
            implicitWidth: 26
            implicitHeight: 30
            // Opens leftwards from the button, clear of the window's edge.
            onClicked: rowMenu.popup(menuButton, menuButton.width - rowMenu.width, menuButton.height + 4)
            background: Item { }
            contentItem: Item {
                IconLabel {
                    anchors.centerIn: parent
                    icon.name: Icons.name("ellipsis")
                    icon.width: 16
                    icon.height: 16
                    icon.color: Theme.secondaryInk
                    display: AbstractButton.IconOnly
                }
            }
            Menu {
                id: rowMenu
                objectName: "connectors.row." + row.connector.id + ".menuPopup"
                margins: 12
                MenuItem {
                    objectName: "connectors.row." + row.connector.id + ".toggle"
                    text: row.connector.isConnected ? "Manage connection" : "Connect"
                    enabled: mainButton.enabled
                    onTriggered: row.toggle()
                }
                MenuItem {
                    objectName: "connectors.row." + row.connector.id + ".details"
                    text: "Connector details"
                    onTriggered: row.details()
                }
            }
        }
    }
}
