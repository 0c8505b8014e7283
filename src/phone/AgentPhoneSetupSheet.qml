import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kov
import Kov.Host
import Kov.Design
import Kov.Phone

// Links a Twilio number to an agent, or edits the routing of the linked number. Its fields
// live in a form object made for this opening alone.
AgentPhoneSheet {
    id: sheet
    property DesktopBrowserModel browser
    readonly property AgentPhoneSetupForm form: setupForm

    objectName: "agent-phone.setup-sheet"
    sheetWidth: 550
    sheetHeight: 610
    title: setupForm.title
    confirmTitle: setupForm.confirmTitle
    confirmEnabled: setupForm.saveEnabled
    cancelEnabled: setupForm.cancelEnabled
    errorMessage: setupForm.errorMessage
    onConfirmed: setupForm.save()
    onOpened: (setupForm.editing ? labelField : sidField).forceActiveFocus()

    AgentPhoneSetupForm {
        id: setupForm
        browser: sheet.browser
        onFinished: sheet.close()
    }

    component Caption: Text {
        Layout.fillWidth: true
        font.pixelSize: 11
        color: Theme.secondaryInk
        wrapMode: Text.WordWrap
    }
    component FieldLabel: Text {
        font.pixelSize: 12
        color: Theme.ink
    }
    component BorderedEditor: ScrollView {
        id: editor
        property alias text: area.text
        property string accessibleName
        signal edited(string text)
        Layout.fillWidth: true
        background: Rectangle {
            radius: 5
            color: Theme.surface
            border.width: 1
            border.color: Theme.strongLine
        }
        TextArea {
            id: area
            wrapMode: TextEdit.Wrap
            textFormat: TextEdit.PlainText
            font.pixelSize: 13
            background: null
            Accessible.name: editor.accessibleName
            onTextChanged: editor.edited(text)
        }
    }

    // 1. The number
    PhoneFormGroup {
        title: "Twilio number"
        visible: !setupForm.editing
        GridLayout {
            Layout.fillWidth: true
            columns: 2
            columnSpacing: 12
            rowSpacing: 8
            FieldLabel { text: "Account SID" }
            TextField {
                id: sidField
                objectName: "agent-phone.account-sid"
                Layout.fillWidth: true
                placeholderText: "AC…"
                text: setupForm.accountSid
                onTextEdited: setupForm.accountSid = text
                inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                Accessible.name: "Account SID"
            }
            FieldLabel { text: "Auth Token" }
            TextField {
                objectName: "agent-phone.auth-token"
                Layout.fillWidth: true
                echoMode: TextInput.Password
                text: setupForm.authToken
                onTextEdited: setupForm.authToken = text
                inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhHiddenText
                Accessible.name: "Auth Token"
            }
            FieldLabel { text: "Phone number" }
            TextField {
                objectName: "agent-phone.phone-number"
                Layout.fillWidth: true
                placeholderText: "+14155550101"
                text: setupForm.phoneNumber
                onTextEdited: setupForm.phoneNumber = text
                inputMethodHints: Qt.ImhDialableCharactersOnly
                Accessible.name: "Phone number"
            }
        }
        Caption { text: "Kov AI verifies that this number belongs to the Twilio account, then configures its Voice URL automatically." }
    }
    PhoneFormGroup {
        title: "Connected number"
        visible: setupForm.editing
        RowLayout {
            Layout.fillWidth: true
            FieldLabel { text: "Provider"; Layout.fillWidth: true }
            Text { text: "Twilio"; font.pixelSize: 12; color: Theme.secondaryInk }
        }
        RowLayout {
            Layout.fillWidth: true
            FieldLabel { text: "Number"; Layout.fillWidth: true }
            Text {
                objectName: "agent-phone.edit-number"
                text: setupForm.lineNumber
                font.pixelSize: 12
                color: Theme.secondaryInk
                textFormat: Text.PlainText
            }
        }
        Caption { text: "Credentials stay encrypted on the server. Reconnect the number if the Twilio Auth Token changes." }
    }

    // 2. Routing
    PhoneFormGroup {
        title: "Agent routing"
        GridLayout {
            Layout.fillWidth: true
            columns: 2
            columnSpacing: 12
            rowSpacing: 8
            FieldLabel { text: "Label" }
            TextField {
                id: labelField
                objectName: "agent-phone.label-field"
                Layout.fillWidth: true
                placeholderText: "Customer line"
                text: setupForm.label
                onTextEdited: setupForm.label = text
                Accessible.name: "Label"
            }
            FieldLabel { text: "Agent" }
            ComboBox {
                id: agentPicker
                objectName: "agent-phone.agent-picker"
                Layout.fillWidth: true
                model: setupForm.agents
                textRole: "name"
                valueRole: "id"
                currentIndex: setupForm.agentIndex
                displayText: currentIndex >= 0 ? currentText : ""
                onActivated: index => setupForm.selectAgent(index)
                Accessible.name: "Agent"
                delegate: ItemDelegate {
                    id: agentRow
                    required property string name
                    required property string voice
                    required property int index
                    width: agentPicker.width
                    highlighted: agentPicker.highlightedIndex === index
                    Accessible.name: name
                    contentItem: ColumnLayout {
                        spacing: 1
                        Text { text: agentRow.name; font.pixelSize: 13; color: Theme.ink; textFormat: Text.PlainText }
                        Text { text: agentRow.voice; font.pixelSize: 11; color: Theme.secondaryInk; textFormat: Text.PlainText }
                    }
                }
            }
        }
        Caption {
            objectName: "agent-phone.agent-note"
            visible: text.length > 0
            text: setupForm.agentNote
            textFormat: Text.PlainText
        }
    }

    // 3. Calling
    PhoneFormGroup {
        title: "Calling"
        Switch {
            objectName: "agent-phone.inbound-switch"
            text: "Accept inbound calls"
            checked: setupForm.inboundEnabled
            onToggled: setupForm.inboundEnabled = checked
        }
        Switch {
            objectName: "agent-phone.outbound-switch"
            text: "Allow outbound calls"
            checked: setupForm.outboundEnabled
            onToggled: setupForm.outboundEnabled = checked
        }
        ColumnLayout {
            visible: setupForm.inboundEnabled
            Layout.fillWidth: true
            spacing: 5
            Text { text: "Approved inbound callers"; font.pixelSize: 13; color: Theme.ink }
            BorderedEditor {
                objectName: "agent-phone.callers"
                Layout.preferredHeight: 72
                text: setupForm.allowedInboundCallers
                accessibleName: "Approved inbound callers"
                onEdited: value => setupForm.allowedInboundCallers = value
            }
            Caption { text: "Optional. Enter one E.164 number per line. Leave empty to accept any caller while inbound calling is on." }
        }
        Caption { text: "Outbound calls require an explicit confirmation in Kov AI and are limited per hour. Twilio and OpenAI usage charges may apply." }
    }
}
