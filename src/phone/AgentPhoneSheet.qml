import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kov
import Kov.Design

// The frame of the phone sheets: a modal panel with a title, a scrolling grouped form, an
// error section and the toolbar's cancel and confirm buttons. Escape and a click outside
// cancel, except while a request runs.
Popup {
    id: sheet
    property string title
    property string errorMessage
    property string confirmTitle
    property bool confirmEnabled
    property bool cancelEnabled: true
    property var tones
    default property alias content: form.data
    signal confirmed()

    modal: true
    focus: true
    anchors.centerIn: Overlay.overlay
    // The sheet's size, made smaller only when the window is.
    property int sheetWidth: 550
    property int sheetHeight: 610
    width: Overlay.overlay ? Math.min(sheetWidth, Overlay.overlay.width - 24) : sheetWidth
    height: Overlay.overlay ? Math.min(sheetHeight, Overlay.overlay.height - 24) : sheetHeight
    padding: 0
    closePolicy: cancelEnabled ? (Popup.CloseOnEscape | Popup.CloseOnPressOutside) : Popup.NoAutoClose

    background: Rectangle {
        radius: 10
        color: Theme.workspace
        border.width: 1
        border.color: Theme.line
    }

    contentItem: ColumnLayout {
        // Named as the sheet, so that finding the sheet finds what it shows.
        objectName: sheet.objectName
        spacing: 0
        Accessible.role: Accessible.Dialog
        Accessible.name: sheet.title
        Text {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            Layout.margins: 18
            Layout.bottomMargin: 10
            text: sheet.title
            font.pixelSize: 15
            font.weight: Font.DemiBold
            color: Theme.ink
            Accessible.role: Accessible.Heading
        }
        ScrollView {
            id: scroller
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: availableWidth
            clip: true
            ColumnLayout {
                width: scroller.availableWidth
                spacing: 14
                ColumnLayout {
                    id: form
                    Layout.fillWidth: true
                    Layout.leftMargin: 18
                    Layout.rightMargin: 18
                    spacing: 14
                }
                // The failure of the last attempt, until the next one.
                PhoneFormGroup {
                    objectName: "agent-phone.sheet-error"
                    visible: sheet.errorMessage.length > 0
                    Layout.leftMargin: 18
                    Layout.rightMargin: 18
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 6
                        IconLabelItem {
                            Layout.alignment: Qt.AlignTop
                            symbol: "exclamationmark.triangle.fill"
                            tint: sheet.tones.red
                        }
                        Text {
                            Layout.fillWidth: true
                            text: sheet.errorMessage
                            font.pixelSize: 12
                            color: sheet.tones.red
                            wrapMode: Text.WordWrap
                            textFormat: Text.PlainText
                        }
                    }
                }
                Item { implicitHeight: 4 }
            }
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Theme.line
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 14
            spacing: 8
            Item { Layout.fillWidth: true }
            PhoneButton {
                objectName: "agent-phone.sheet-cancel"
                text: "Cancel"
                enabled: sheet.cancelEnabled
                onClicked: sheet.close()
            }
            PhoneButton {
                objectName: "agent-phone.sheet-confirm"
                text: sheet.confirmTitle
                prominent: true
                enabled: sheet.confirmEnabled
                onClicked: sheet.confirmed()
            }
        }
    }
}
