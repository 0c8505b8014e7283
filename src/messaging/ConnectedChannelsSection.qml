import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import Kov
import Kov.Host
import Kov.Design
import Kov.Messaging

// "Connected phone channels": the text-message and iMessage lines linked to the account, each
// with the agent's number, a QR that opens Messages on a phone, and its actions.
MessagingSettingsPanel {
    id: section
    property DesktopBrowserModel browser
    readonly property ConnectedChannelsBlock block: channels

    objectName: "settings.connected-channels"
    title: "Connected phone channels"

    ConnectedChannelsBlock {
        id: channels
        browser: section.browser
    }
    Component.onCompleted: channels.start()

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 20

        // Header
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 8
                Text {
                    text: "Messages & calls"
                    font.pixelSize: 20
                    font.weight: Font.DemiBold
                    color: Theme.ink
                }
                Text {
                    Layout.fillWidth: true
                    text: "Reach your agent from your phone. Pick up the conversation here."
                    font.pixelSize: 13
                    color: Theme.secondaryInk
                    wrapMode: Text.Wrap
                }
            }
            TorvaneIconButton {
                objectName: "settings.connected-channels.refresh"
                symbol: "arrow.clockwise"
                help: "Refresh connections"
                enabled: !channels.loading
                onClicked: channels.refresh()
            }
        }

        ProgressSpinner {
            visible: channels.loading
            running: visible
        }

        RowLayout {
            Layout.fillWidth: true
            visible: channels.error.length > 0
            spacing: 12
            Text {
                objectName: "settings.connected-channels.error"
                Layout.fillWidth: true
                text: channels.error
                textFormat: Text.PlainText
                font.pixelSize: 13
                color: Theme.secondaryInk
                wrapMode: Text.Wrap
            }
            Button {
                objectName: "settings.connected-channels.try-again"
                text: "Try again"
                onClicked: channels.refresh()
            }
        }

        // No linked phone
        Rectangle {
            objectName: "settings.connected-channels.empty"
            Layout.fillWidth: true
            visible: channels.showsEmptyCard
            implicitHeight: emptyColumn.implicitHeight + 48
            radius: 16
            color: Theme.surfaceMuted
            ColumnLayout {
                id: emptyColumn
                anchors.fill: parent
                anchors.margins: 24
                spacing: 12
                RowLayout {
                    spacing: 8
                    IconLabel {
                        icon.name: Icons.name("iphone")
                        icon.width: 16
                        icon.height: 16
                        icon.color: Theme.ink
                        display: AbstractButton.IconOnly
                    }
                    Text {
                        text: "Your phone isn't linked yet"
                        font.pixelSize: 15
                        font.weight: Font.DemiBold
                        color: Theme.ink
                    }
                }
                Text {
                    Layout.fillWidth: true
                    text: "Only a verified number can reach your private agent. Photon Free also requires enrolling that number before iMessage can connect."
                    font.pixelSize: 13
                    color: Theme.secondaryInk
                    wrapMode: Text.Wrap
                }
            }
        }

        // One card per binding, in the order received.
        Repeater {
            model: channels.bindings
            delegate: Rectangle {
                id: card
                required property int index
                required property string label
                required property string symbol
                required property string recipient
                required property string senderLine
                required property string stateLine
                required property string qrPayload
                required property bool canOpen
                required property bool canCall
                required property bool isSms
                required property string caption

                objectName: "settings.connected-channels.card"
                Layout.fillWidth: true
                implicitHeight: cardRow.implicitHeight + 48
                radius: 16
                color: Theme.surfaceMuted

                RowLayout {
                    id: cardRow
                    anchors.fill: parent
                    anchors.margins: 24
                    spacing: 28
                    Rectangle {
                        visible: channels.enabled
                        Layout.alignment: Qt.AlignTop
                        Layout.preferredWidth: 184
                        Layout.preferredHeight: 184
                        radius: 12
                        color: "white"
                        IMessageQRCode {
                            objectName: "settings.connected-channels.qr"
                            anchors.fill: parent
                            anchors.margins: 12
                            payload: card.qrPayload
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignTop
                        spacing: 12
                        RowLayout {
                            spacing: 8
                            IconLabel {
                                icon.name: Icons.name(card.symbol)
                                icon.width: 16
                                icon.height: 16
                                icon.color: Theme.ink
                                display: AbstractButton.IconOnly
                            }
                            Text {
                                textFormat: Text.PlainText
                                text: card.label
                                font.pixelSize: 15
                                font.weight: Font.DemiBold
                                color: Theme.ink
                            }
                        }
                        TextEdit {
                            objectName: "settings.connected-channels.number"
                            Layout.fillWidth: true
                            text: card.recipient
                            textFormat: TextEdit.PlainText
                            readOnly: true
                            selectByMouse: true
                            font.pixelSize: 22
                            font.weight: Font.Medium
                            color: Theme.ink
                            wrapMode: TextEdit.WrapAnywhere
                        }
                        Text {
                            Layout.fillWidth: true
                            text: card.senderLine
                            textFormat: Text.PlainText
                            font.pixelSize: 13
                            color: Theme.secondaryInk
                            wrapMode: Text.WrapAnywhere
                        }
                        Text {
                            textFormat: Text.PlainText
                            objectName: "settings.connected-channels.state"
                            Layout.fillWidth: true
                            text: card.stateLine
                            font.pixelSize: 13
                            color: Theme.secondaryInk
                            wrapMode: Text.Wrap
                        }
                        RowLayout {
                            spacing: 12
                            Button {
                                objectName: "settings.connected-channels.open"
                                text: "Open Messages"
                                enabled: card.canOpen
                                onClicked: channels.openMessages(card.index)
                            }
                            Button {
                                objectName: "settings.connected-channels.copy"
                                text: "Copy number"
                                onClicked: channels.copyNumber(card.index)
                            }
                            Button {
                                objectName: "settings.connected-channels.call"
                                visible: card.isSms
                                text: "Call agent"
                                enabled: card.canCall
                                onClicked: channels.callAgent(card.index)
                            }
                        }
                        Text {
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            visible: card.canOpen && channels.messagesHandlerNote.length > 0
                            text: channels.messagesHandlerNote
                            font.pixelSize: 11
                            color: Theme.secondaryInk
                            wrapMode: Text.Wrap
                        }
                        Text {
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            visible: card.canCall && channels.callHandlerNote.length > 0
                            text: channels.callHandlerNote
                            font.pixelSize: 11
                            color: Theme.secondaryInk
                            wrapMode: Text.Wrap
                        }
                        Text {
                            textFormat: Text.PlainText
                            objectName: "settings.connected-channels.caption"
                            Layout.fillWidth: true
                            visible: card.caption.length > 0
                            text: card.caption
                            font.pixelSize: 11
                            color: Theme.secondaryInk
                            wrapMode: Text.Wrap
                        }
                    }
                }
            }
        }

        // Footer
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Text {
                Layout.fillWidth: true
                text: "Choose whether calls, SMS, and iMessage appear in your saved conversations."
                font.pixelSize: 13
                color: Theme.secondaryInk
                wrapMode: Text.Wrap
            }
            Button {
                objectName: "settings.connected-channels.conversation-settings"
                text: "Conversation settings"
                onClicked: channels.showConversationSettings()
            }
        }
    }
}
