import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import Kov
import Kov.Host
import Kov.Design
import Kov.Messaging

// The compose hand-off sheet: a message for iMessage, SMS or WhatsApp, handed to the
// desktop's messaging application. The client sends nothing itself; the sheet stays open
// after an attempt and says what happened.
Item {
    id: sheet
    property DesktopBrowserModel browser
    signal closeRequested()

    readonly property MessagingSheetState sheetState: compose

    objectName: "messaging-sheet"
    implicitWidth: 520
    implicitHeight: column.implicitHeight + 40

    MessagingSheetState {
        id: compose
        browser: sheet.browser
    }

    CinematicBackdrop {
        anchors.fill: parent
        intensity: 0.72
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 20
        spacing: 18

        // Header
        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            Rectangle {
                Layout.preferredWidth: 34
                Layout.preferredHeight: 34
                radius: 7
                color: Theme.surfaceMuted
                IconLabel {
                    anchors.centerIn: parent
                    icon.name: Icons.name(compose.channelSymbol)
                    icon.width: 18
                    icon.height: 18
                    icon.color: Theme.ink
                    display: AbstractButton.IconOnly
                }
            }
            ColumnLayout {
                spacing: 2
                Text {
                    text: "Messaging"
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                    color: Theme.ink
                    Accessible.role: Accessible.Heading
                }
                Text {
                    text: "iMessage, SMS, and WhatsApp"
                    font.pixelSize: 12
                    color: Theme.secondaryInk
                }
            }
            Item { Layout.fillWidth: true }
            TorvaneIconButton {
                objectName: "messaging-sheet.close"
                symbol: "xmark"
                help: "Close"
                onClicked: sheet.closeRequested()
            }
        }

        // Channel picker
        SegmentedPicker {
            id: picker
            objectName: "messaging-sheet.channel"
            Layout.fillWidth: true
            Accessible.name: "Channel"
            currentIndex: compose.channel
            onCurrentIndexChanged: compose.channel = currentIndex
            Repeater {
                model: compose.channels
                PickerSegment {
                    required property var modelData
                    required property int index
                    objectName: "messaging-sheet.channel." + modelData.name
                    text: modelData.name
                    symbol: modelData.symbol
                    segmentHeight: 32
                }
            }
        }

        // Recipient
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 7
            Text {
                text: "Recipient"
                font.pixelSize: 12
                font.weight: Font.Medium
                color: Theme.secondaryInk
            }
            TextField {
                id: recipientField
                objectName: "messaging-sheet.recipient"
                Layout.fillWidth: true
                implicitHeight: 36
                leftPadding: 11
                rightPadding: 11
                placeholderText: compose.recipientPlaceholder
                Accessible.name: "Recipient"
                text: compose.recipient
                onTextEdited: compose.recipient = text
                color: Theme.ink
                background: Rectangle {
                    radius: 7
                    color: Theme.surface
                    border.width: recipientField.activeFocus ? 2 : 1
                    border.color: recipientField.activeFocus ? Theme.accent : Theme.line
                }
                Component.onCompleted: forceActiveFocus()
            }
        }

        // Message
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 7
            Text {
                text: "Message"
                font.pixelSize: 12
                font.weight: Font.Medium
                color: Theme.secondaryInk
            }
            ScrollView {
                id: messageScroll
                Layout.fillWidth: true
                Layout.preferredHeight: 130
                Layout.minimumHeight: 130
                background: Rectangle {
                    radius: 7
                    color: Theme.surface
                    border.width: messageArea.activeFocus ? 2 : 1
                    border.color: messageArea.activeFocus ? Theme.accent : Theme.line
                }
                TextArea {
                    id: messageArea
                    objectName: "messaging-sheet.message"
                    padding: 8
                    wrapMode: TextArea.Wrap
                    textFormat: TextEdit.PlainText
                    font.pixelSize: 13
                    color: Theme.ink
                    Accessible.name: "Message"
                    background: null
                    text: compose.message
                    onTextChanged: compose.message = text
                    // Tab moves on rather than typing a tab into the message.
                    KeyNavigation.priority: KeyNavigation.BeforeItem
                    KeyNavigation.tab: openButton
                }
            }
        }

        // Status
        Text {
            objectName: "messaging-sheet.status"
            Layout.fillWidth: true
            visible: compose.status.length > 0
            text: compose.status
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: Theme.secondaryInk
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        // Buttons
        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            Button {
                objectName: "messaging-sheet.cancel"
                text: "Cancel"
                flat: true
                onClicked: sheet.closeRequested()
            }
            Item { Layout.fillWidth: true }
            AbstractButton {
                id: openButton
                objectName: "messaging-sheet.open"
                text: compose.openTitle
                enabled: compose.canOpen
                implicitHeight: 36
                implicitWidth: openRow.implicitWidth + 28
                hoverEnabled: true
                focusPolicy: Qt.StrongFocus
                Accessible.role: Accessible.Button
                Accessible.name: text
                opacity: enabled ? 1 : 0.45
                onClicked: compose.openMessage()
                Keys.onReturnPressed: if (enabled) clicked()
                Keys.onEnterPressed: if (enabled) clicked()
                background: Rectangle {
                    radius: 7
                    color: Theme.control
                    opacity: openButton.down ? 0.85 : 1
                    FocusRing { control: openButton; controlRadius: 7 }
                }
                contentItem: Item {
                    RowLayout {
                        id: openRow
                        anchors.centerIn: parent
                        spacing: 7
                        IconLabel {
                            icon.name: Icons.name(compose.channelSymbol)
                            icon.width: 14
                            icon.height: 14
                            icon.color: Theme.controlInk
                            display: AbstractButton.IconOnly
                        }
                        Text {
                            textFormat: Text.PlainText
                            text: openButton.text
                            font.pixelSize: 13
                            font.weight: Font.DemiBold
                            color: Theme.controlInk
                        }
                    }
                }
            }
        }
    }
}
