import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kov

// A whole-dollar stepper. The amount is shown as the store holds it, even outside the range
// (a value the service set); the buttons ask the store to step, and are offered only towards
// the range. Up and Down step too while it has the keyboard.
FocusScope {
    id: stepper
    property string title
    property string amountText
    property bool canIncrease: true
    property bool canDecrease: true
    signal step(int direction)

    implicitHeight: row.implicitHeight
    Layout.fillWidth: true
    activeFocusOnTab: false
    opacity: enabled ? 1 : 0.5
    Accessible.role: Accessible.SpinBox
    Accessible.name: title
    Accessible.description: amountText

    RowLayout {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 8
        Text {
            textFormat: Text.PlainText
            text: stepper.title
            font.pixelSize: 13
            color: Theme.ink
        }
        Item { Layout.fillWidth: true }
        Text {
            textFormat: Text.PlainText
            objectName: stepper.objectName + ".amount"
            text: stepper.amountText
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: Theme.ink
        }
        RoundButton {
            objectName: stepper.objectName + ".decrease"
            text: "−"
            flat: true
            focusPolicy: Qt.StrongFocus
            enabled: stepper.canDecrease
            Accessible.name: "Decrease " + stepper.title
            onClicked: stepper.step(-1)
            Keys.onUpPressed: if (stepper.canIncrease) stepper.step(1)
            Keys.onDownPressed: if (stepper.canDecrease) stepper.step(-1)
        }
        RoundButton {
            objectName: stepper.objectName + ".increase"
            text: "+"
            flat: true
            focusPolicy: Qt.StrongFocus
            enabled: stepper.canIncrease
            Accessible.name: "Increase " + stepper.title
            onClicked: stepper.step(1)
            Keys.onUpPressed: if (stepper.canIncrease) stepper.step(1)
            Keys.onDownPressed: if (stepper.canDecrease) stepper.step(-1)
        }
    }
}
