import QtQuick
import Kov
import Kov.Design

// The circular mark of an agent; the caller sets its size.
Item {
    id: avatar
    property var participant
    property bool isActive: false

    implicitWidth: 34
    implicitHeight: 34

    Rectangle {
        anchors.fill: parent
        anchors.margins: -3
        radius: width / 2
        color: "transparent"
        border.width: avatar.isActive ? 4 : 0
        border.color: Qt.rgba(0.2, 0.78, 0.35, 0.28)
    }
    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: avatar.isActive ? Theme.control : Theme.surfaceMuted
        border.width: avatar.isActive ? 2 : 1
        border.color: avatar.isActive ? "#34c759" : Theme.surface
    }
    IconLabelItem {
        anchors.centerIn: parent
        symbol: avatar.participant ? avatar.participant.symbol : "person.fill"
        tint: avatar.isActive ? Theme.controlInk : Theme.ink
        icon.width: 13
        icon.height: 13
    }
}
