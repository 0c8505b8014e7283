import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kov
import Kov.Host
import Kov.Design
import Kov.Messaging

// "Save channel conversations": which channel conversations the account keeps, and the call PIN.
MessagingSettingsPanel {
    id: section
    property DesktopBrowserModel browser
    readonly property ChannelHistoryBlock block: history

    objectName: "settings.channel-history"
    title: "Save channel conversations"

    ChannelHistoryBlock {
        id: history
        browser: section.browser
    }
    Component.onCompleted: history.start()

    component ChoiceRow: Switch {
        id: choice
        property string title
        property string detail
        property int field
        property bool stored
        Layout.fillWidth: true
        topPadding: 18
        bottomPadding: 18
        enabled: history.switchesEnabled
        checked: stored
        Accessible.name: title
        // Only the service's reply moves the switch: show the stored value again at once.
        onToggled: {
            history.setChoice(field, checked)
            checked = Qt.binding(() => choice.stored)
        }
        contentItem: ColumnLayout {
            spacing: 5
            Text {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                leftPadding: choice.indicator.width + choice.spacing
                text: choice.title
                font.pixelSize: 14
                font.weight: Font.Medium
                color: Theme.ink
            }
            Text {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                leftPadding: choice.indicator.width + choice.spacing
                text: choice.detail
                font.pixelSize: 12
                color: Theme.secondaryInk
                wrapMode: Text.Wrap
            }
        }
    }

    ChoiceRow {
        objectName: "settings.channel-history.calls"
        title: "Phone calls"
        detail: "Save call transcripts as conversations."
        field: ChannelHistoryBlock.Calls
        stored: history.saveCalls
    }
    TorvaneDivider { Layout.fillWidth: true }
    ChoiceRow {
        objectName: "settings.channel-history.sms"
        title: "Text messages"
        detail: "Keep SMS conversations in your chat history."
        field: ChannelHistoryBlock.Sms
        stored: history.saveSms
    }
    TorvaneDivider { Layout.fillWidth: true }
    ChoiceRow {
        objectName: "settings.channel-history.imessage"
        title: "iMessage"
        detail: "Keep iMessage conversations in your chat history."
        field: ChannelHistoryBlock.IMessage
        stored: history.saveImessage
    }
    Text {
        Layout.fillWidth: true
        Layout.topMargin: 24
        text: "Turning a setting off applies to new interactions. Unsaved messages are processed temporarily and cleared within ten minutes. Existing saved conversations stay in your history. Carrier and messaging-provider records are separate. Audio recordings are not saved by these controls."
        font.pixelSize: 12
        lineHeight: 16
        lineHeightMode: Text.FixedHeight
        color: Theme.secondaryInk
        wrapMode: Text.Wrap
    }
    TorvaneDivider {
        Layout.fillWidth: true
        Layout.topMargin: 24
        Layout.bottomMargin: 24
    }
    Text {
        text: "Call PIN"
        font.pixelSize: 14
        font.weight: Font.Medium
        color: Theme.ink
    }
    Text {
        Layout.fillWidth: true
        Layout.topMargin: 8
        text: "Use this private PIN when calling from your linked phone. Creating a new PIN replaces the previous one."
        font.pixelSize: 12
        color: Theme.secondaryInk
        wrapMode: Text.Wrap
    }
    TextEdit {
        objectName: "settings.channel-history.pin"
        Layout.topMargin: 12
        visible: history.callPin.length > 0
        text: history.callPin
        textFormat: TextEdit.PlainText
        readOnly: true
        selectByMouse: true
        font.family: "monospace"
        font.pixelSize: 24
        font.weight: Font.Medium
        color: Theme.ink
        Accessible.role: Accessible.StaticText
        Accessible.name: "Call PIN"
    }
    Button {
        objectName: "settings.channel-history.create-pin"
        Layout.topMargin: 12
        text: history.pinLoading ? "Creating\u2026" : "Create new call PIN"
        enabled: history.canCreatePin
        onClicked: history.generatePin()
    }
    Text {
        objectName: "settings.channel-history.pin-status"
        Layout.fillWidth: true
        Layout.topMargin: 8
        visible: history.pinStatus.length > 0
        text: history.pinStatus
        textFormat: Text.PlainText
        font.pixelSize: 12
        color: Theme.secondaryInk
        wrapMode: Text.Wrap
    }
    ProgressSpinner {
        Layout.topMargin: 16
        visible: history.loading
        running: visible
    }
    Text {
        objectName: "history-settings-status"
        Layout.fillWidth: true
        Layout.topMargin: 16
        visible: history.status.length > 0
        text: history.status
        textFormat: Text.PlainText
        font.pixelSize: 12
        color: Theme.secondaryInk
        wrapMode: Text.Wrap
        Accessible.name: "history-settings-status"
    }
    Button {
        objectName: "settings.channel-history.try-again"
        Layout.topMargin: 12
        visible: !history.available && !history.loading
        text: "Try again"
        onClicked: history.load()
    }
}
