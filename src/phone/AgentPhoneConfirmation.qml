import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kov
import Kov.Design
import Kov.Phone

// A confirmation: a title, a message and one action beside "Cancel". Escape or a click
// outside cancels.
Popup {
    id: confirmation
    property string title
    property string message
    property string actionTitle
    property bool destructive: false
    signal accepted()

    modal: true
    focus: true
    width: 380
    padding: 20
    anchors.centerIn: Overlay.overlay
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    background: Rectangle {
        radius: 10
        color: Theme.workspace
        border.width: 1
        border.color: Theme.line
    }
    contentItem: ColumnLayout {
        objectName: confirmation.objectName
        spacing: 14
        Accessible.role: Accessible.AlertMessage
        Accessible.name: confirmation.title
        Text {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: confirmation.title
            font.pixelSize: 15
            font.weight: Font.DemiBold
            color: Theme.ink
            wrapMode: Text.WordWrap
            Accessible.role: Accessible.Heading
        }
        Text {
            objectName: "agent-phone.confirmation-message"
            Layout.fillWidth: true
            text: confirmation.message
            font.pixelSize: 13
            color: Theme.secondaryInk
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            Item { Layout.fillWidth: true }
            PhoneButton {
                objectName: "agent-phone.confirmation-cancel"
                text: "Cancel"
                onClicked: confirmation.close()
            }
            PhoneButton {
                objectName: "agent-phone.confirmation-accept"
                text: confirmation.actionTitle
                prominent: true
                destructive: confirmation.destructive
                focus: true
                onClicked: {
                    confirmation.accepted()
                    confirmation.close()
                }
            }
        }
    }
}
