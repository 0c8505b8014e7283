import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kov
import Kov.Design
import Kov.Connectors

// The add-connector sheet: every connector of the account that is not connected yet.
Popup {
    id: sheet
    property ConnectorsViewState viewState

    objectName: "connectors.addSheet"
    modal: true
    focus: true
    width: 520
    height: 460
    anchors.centerIn: Overlay.overlay
    padding: 20
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    background: Rectangle {
        radius: 10
        color: Theme.workspace
        border.width: 1
        border.color: Theme.line
        clip: true
        CinematicBackdrop {
            anchors.fill: parent
            anchors.margins: 1
            intensity: 0.72
        }
    }

    contentItem: ColumnLayout {
        spacing: 16

        RowLayout {
            Layout.fillWidth: true
            ColumnLayout {
                spacing: 3
                Text {
                    text: "Add connector"
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                    color: Theme.ink
                    Accessible.role: Accessible.Heading
                }
                Text {
                    text: "Choose a tool to connect to this workspace."
                    font.pixelSize: 12
                    color: Theme.secondaryInk
                }
            }
            Item { Layout.fillWidth: true }
            TorvaneIconButton {
                objectName: "connectors.addSheet.close"
                symbol: "xmark"
                help: "Close"
                onClicked: sheet.close()
            }
        }

        ColumnLayout {
            objectName: "connectors.addSheet.allActive"
            visible: sheet.viewState && sheet.viewState.availableList.count === 0
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 8
            Item { Layout.fillHeight: true }
            IconLabelItem {
                Layout.alignment: Qt.AlignHCenter
                symbol: "checkmark.circle"
                icon.width: 32
                icon.height: 32
            }
            Text {
                Layout.alignment: Qt.AlignHCenter
                text: "All connectors are active"
                font.pixelSize: 17
                font.weight: Font.DemiBold
                color: Theme.ink
            }
            Text {
                Layout.alignment: Qt.AlignHCenter
                text: "Disconnect a tool from its menu to make it available here."
                font.pixelSize: 13
                color: Theme.secondaryInk
            }
            Item { Layout.fillHeight: true }
        }

        ListView {
            id: list
            objectName: "connectors.addSheet.list"
            visible: sheet.viewState && sheet.viewState.availableList.count > 0
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: sheet.viewState ? sheet.viewState.availableList : null
            delegate: Item {
                id: entry
                required property var connector
                required property int index
                width: list.width
                implicitHeight: entryRow.implicitHeight + 20
                objectName: "connectors.addSheet.row." + connector.id

                RowLayout {
                    id: entryRow
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 12
                    ConnectorIconBadge {
                        connector: entry.connector
                        size: 38
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Text {
                            Layout.fillWidth: true
                            textFormat: Text.PlainText
                            text: entry.connector.name
                            font.pixelSize: 14
                            font.weight: Font.Medium
                            color: Theme.ink
                            elide: Text.ElideRight
                        }
                        Text {
                            Layout.fillWidth: true
                            textFormat: Text.PlainText
                            text: ConnectorPresentation.capabilityText(entry.connector)
                            font.pixelSize: 12
                            color: Theme.secondaryInk
                            elide: Text.ElideRight
                        }
                    }
                    ProminentButton {
                        objectName: "connectors.addSheet.connect." + entry.connector.id
                        text: "Connect"
                        textSize: 12
                        onClicked: {
                            const connector = entry.connector
                            sheet.viewState.connectFromAddSheet(connector)
                        }
                    }
                }
                Rectangle {
                    visible: entry.index < list.count - 1
                    anchors.bottom: parent.bottom
                    anchors.left: parent.left
                    anchors.leftMargin: 50
                    anchors.right: parent.right
                    height: 1
                    color: Theme.line
                }
            }
        }
    }
}
