import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kov
import Kov.Design
import Kov.Connectors

// The details of one connector, as it was when the sheet opened, with its one action.
Popup {
    id: sheet
    property var connector
    signal toggle()

    objectName: "connectors.detailsSheet"
    modal: true
    focus: true
    width: 500
    anchors.centerIn: Overlay.overlay
    padding: 20
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    background: Rectangle {
        radius: 10
        color: Theme.workspace
        border.width: 1
        border.color: Theme.line
    }

    contentItem: ColumnLayout {
        spacing: 18

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            ConnectorIconBadge {
                connector: sheet.connector
                size: 44
            }
            ColumnLayout {
                spacing: 3
                Text {
                    textFormat: Text.PlainText
                    text: sheet.connector ? sheet.connector.name : ""
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                    color: Theme.ink
                    Accessible.role: Accessible.Heading
                }
                Text {
                    textFormat: Text.PlainText
                    text: sheet.connector ? ConnectorPresentation.capabilityText(sheet.connector) : ""
                    font.pixelSize: 12
                    color: Theme.secondaryInk
                }
            }
            Item { Layout.fillWidth: true }
            TorvaneIconButton {
                objectName: "connectors.detailsSheet.closeIcon"
                symbol: "xmark"
                help: "Close"
                onClicked: sheet.close()
            }
        }

        Rectangle {
            id: panel
            objectName: "connectors.detailsSheet.panel"
            Layout.fillWidth: true
            implicitHeight: rows.implicitHeight
            radius: ConnectorPresentation.detailsCornerRadius(Theme.id)
            color: Theme.surface
            border.width: 1
            border.color: Theme.line
            ColumnLayout {
                id: rows
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                spacing: 0
                Repeater {
                    model: sheet.connector ? [
                        ["Status", sheet.connector.lastSync],
                        ["Category", sheet.connector.category],
                        ["Last sync", sheet.connector.lastSync],
                        ["Access", "Ask first"]
                    ] : []
                    delegate: Item {
                        required property var modelData
                        objectName: "connectors.detailsSheet.row." + modelData[0]
                        Layout.fillWidth: true
                        implicitHeight: 38
                        Text {
                            anchors.left: parent.left
                            anchors.verticalCenter: parent.verticalCenter
                            textFormat: Text.PlainText
                            text: modelData[0]
                            font.pixelSize: 14
                            color: Theme.secondaryInk
                        }
                        Text {
                            objectName: "value"
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            textFormat: Text.PlainText
                            text: modelData[1]
                            font.pixelSize: 14
                            color: Theme.ink
                        }
                        Rectangle {
                            anchors.bottom: parent.bottom
                            anchors.left: parent.left
                            anchors.right: parent.right
                            height: 1
                            color: Theme.line
                        }
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Button {
                objectName: "connectors.detailsSheet.close"
                text: "Close"
                flat: true
                onClicked: sheet.close()
            }
            Item { Layout.fillWidth: true }
            ProminentButton {
                objectName: "connectors.detailsSheet.primary"
                text: sheet.connector && sheet.connector.isConnected ? "Manage" : "Connect"
                onClicked: sheet.toggle()
            }
        }
    }
}
