import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import Kov

// One connector of a section: badge, name and capability, the main button and a menu.
Item {
    id: row
    required property var connector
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
            text: row.connector.isConnected ? "Manage" : "Connect"
            Accessible.role: Accessible.Button
            Accessible.name: text
            hoverEnabled: true
            ToolTip.text: row.connector.isConnected ? "Manage connector" : "Connect tool"
            ToolTip.visible: hovered
            ToolTip.delay: 600
            implicitHeight: 34
            implicitWidth: label.implicitWidth + 26
            onClicked: row.use()
            background: Rectangle {
                radius: 11
                color: row.connector.isConnected ? Theme.surfaceMuted : Theme.control
                border.width: 1
                border.color: row.connector.isConnected ? Theme.line : "transparent"
                opacity: mainButton.down ? 0.8 : 1
            }
            contentItem: Text {
                id: label
                textFormat: Text.PlainText
                text: mainButton.text
                font.pixelSize: 14
                font.weight: Font.DemiBold
                color: row.connector.isConnected ? Theme.ink : Theme.workspace
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
        }
        AbstractButton {
            id: menuButton
            objectName: "connectors.row." + row.connector.id + ".menu"
            Accessible.role: Accessible.ButtonMenu
            Accessible.name: "More"
            implicitWidth: 26
            implicitHeight: 30
            onClicked: rowMenu.popup(menuButton, 0, menuButton.height)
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
                MenuItem {
                    objectName: "connectors.row." + row.connector.id + ".toggle"
                    text: row.connector.isConnected ? "Manage connection" : "Connect"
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
