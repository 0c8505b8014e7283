import QtQuick
import QtQuick.Controls
import Kov
import Kov.Design
import Kov.Voice

// What the conversation shows before the first turn.
Column {
    id: empty
    property HuddleScreenModel screen
    readonly property int state: screen ? screen.callState : HuddleScreenModel.Checking
    signal start()
    signal signIn()

    spacing: 18
    padding: 30

    HuddleSignal {
        anchors.horizontalCenter: parent.horizontalCenter
        screen: empty.screen
    }
    Column {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 6
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            textFormat: Text.PlainText
            text: empty.state === HuddleScreenModel.Live ? "The huddle is listening" : "Talk with your agent team"
            font.pixelSize: 22
            font.weight: Font.DemiBold
            color: Theme.ink
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(480, implicitWidth)
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
            text: empty.state === HuddleScreenModel.Live
                  ? "Ask a question, name an agent, or let Kov AI invite the relevant specialists."
                  : "Choose the agents on the right, start the huddle, and speak naturally."
            font.pixelSize: 13
            color: Theme.secondaryInk
        }
    }
    BusyIndicator {
        anchors.horizontalCenter: parent.horizontalCenter
        visible: empty.state === HuddleScreenModel.Checking || empty.state === HuddleScreenModel.Connecting
        // Animations of a minimised window still tick on a timer.
        running: visible && !!empty.screen && empty.screen.isOnScreen
        width: 24
        height: 24
    }
    Button {
        objectName: "huddle.emptySignIn"
        anchors.horizontalCenter: parent.horizontalCenter
        visible: empty.state === HuddleScreenModel.SignInRequired
        highlighted: true
        text: "Sign in to use Huddle"
        onClicked: empty.signIn()
    }
    AbstractButton {
        id: startButton
        objectName: "huddle.emptyStart"
        anchors.horizontalCenter: parent.horizontalCenter
        visible: empty.state === HuddleScreenModel.Ready
        enabled: empty.screen && empty.screen.activeCount > 0
        implicitWidth: startRow.implicitWidth + 36
        implicitHeight: 40
        opacity: enabled ? 1 : 0.5
        Accessible.name: startText.text
        background: Rectangle { radius: 9; color: Theme.control }
        FocusRing { controlRadius: 9 }
        contentItem: Item {
            Row {
                id: startRow
                anchors.centerIn: parent
                spacing: 6
                IconLabelItem { symbol: "waveform.badge.mic"; tint: Theme.controlInk; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    id: startText
                    anchors.verticalCenter: parent.verticalCenter
                    textFormat: Text.PlainText
                    text: "Start with " + (empty.screen ? empty.screen.activeCount : 0) + " agents"
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    color: Theme.controlInk
                }
            }
        }
        onClicked: empty.start()
    }
    Text {
        objectName: "huddle.emptyDetail"
        anchors.horizontalCenter: parent.horizontalCenter
        textFormat: Text.PlainText
        text: empty.screen ? empty.screen.lastAction : ""
        font.pixelSize: 11
        color: Theme.muted
    }
}
