import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kov
import Kov.Host
import Kov.Design
import Kov.Phone

// Asks the line's agent to place one outbound call. "Review call…" only asks for the
// second confirmation; the call is requested from there.
AgentPhoneSheet {
    id: sheet
    property DesktopBrowserModel browser
    readonly property AgentPhoneOutboundForm form: outboundForm

    objectName: "agent-phone.outbound-sheet"
    sheetWidth: 510
    sheetHeight: 420
    title: "Place outbound call"
    confirmTitle: "Review call…"
    confirmEnabled: outboundForm.reviewEnabled
    cancelEnabled: outboundForm.cancelEnabled
    errorMessage: outboundForm.errorMessage
    onConfirmed: outboundForm.review()
    onOpened: destinationField.forceActiveFocus()

    AgentPhoneOutboundForm {
        id: outboundForm
        browser: sheet.browser
        onFinished: sheet.close()
    }

    PhoneFormGroup {
        title: "Call"
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Text { text: "Destination"; font.pixelSize: 12; color: Theme.ink }
            TextField {
                id: destinationField
                objectName: "agent-phone.destination"
                Layout.fillWidth: true
                placeholderText: "+14155550101"
                text: outboundForm.destination
                onTextEdited: outboundForm.destination = text
                inputMethodHints: Qt.ImhDialableCharactersOnly
                Accessible.name: "Destination"
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 5
            Text { text: "Purpose"; font.pixelSize: 13; color: Theme.ink }
            ScrollView {
                Layout.fillWidth: true
                Layout.preferredHeight: 96
                background: Rectangle {
                    radius: 5
                    color: Theme.surface
                    border.width: 1
                    border.color: Theme.strongLine
                }
                TextArea {
                    objectName: "agent-phone.purpose"
                    wrapMode: TextEdit.Wrap
                    textFormat: TextEdit.PlainText
                    font.pixelSize: 13
                    background: null
                    text: outboundForm.purpose
                    onTextChanged: outboundForm.purpose = text
                    Accessible.name: "Purpose"
                }
            }
            Text {
                Layout.fillWidth: true
                text: "The assigned agent receives this as its call objective and introduces itself when the call is answered."
                font.pixelSize: 11
                color: Theme.secondaryInk
                wrapMode: Text.WordWrap
            }
        }
    }
    PhoneFormGroup {
        RowLayout {
            Layout.fillWidth: true
            spacing: 6
            IconLabelItem { Layout.alignment: Qt.AlignTop; symbol: "info.circle" }
            Text {
                Layout.fillWidth: true
                text: "This places a real external call through Twilio. Provider and OpenAI usage charges may apply."
                font.pixelSize: 11
                color: Theme.secondaryInk
                wrapMode: Text.WordWrap
            }
        }
    }

    Loader {
        active: outboundForm.confirmationPresented
        sourceComponent: Item {
            AgentPhoneConfirmation {
                objectName: "agent-phone.call-confirmation"
                title: "Place this external call?"
                message: outboundForm.confirmationText
                actionTitle: "Place call"
                Component.onCompleted: open()
                onAccepted: outboundForm.placeCall()
                onClosed: outboundForm.confirmationPresented = false
            }
        }
    }
}
