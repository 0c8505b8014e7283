import QtQuick
import Kov
import Kov.Voice

// Seven bars that step through their heights five times a second while a call is joining
// or live, and stand still otherwise. The heights are the screen model's.
Rectangle {
    id: signal
    property HuddleScreenModel screen
    readonly property bool animated: screen ? screen.isActive : false
    readonly property bool live: screen ? screen.isLive : false
    property int phase: Math.floor(Date.now() / 200)

    implicitWidth: 104
    implicitHeight: 104
    radius: 18
    color: live ? Theme.control : Theme.surfaceMuted
    border.width: 1
    border.color: Theme.strongLine

    // Standing bars do not depend on the phase, so the clock ticks only while they move and
    // can be seen: an idle voice screen, or a minimised window, does not wake the client.
    Timer {
        objectName: "huddle.signalTimer"
        interval: 200
        running: signal.visible && signal.animated && signal.screen.isOnScreen
        repeat: true
        onTriggered: signal.phase = Math.floor(Date.now() / 200)
    }

    Row {
        anchors.centerIn: parent
        spacing: 5
        Repeater {
            model: 7
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 5
                height: signal.screen ? signal.screen.signalHeight(index, signal.phase, signal.animated) : 0
                radius: 2.5
                color: signal.live ? Theme.controlInk : Theme.ink
            }
        }
    }
}
