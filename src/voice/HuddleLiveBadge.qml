import QtQuick
import Kov
import Kov.Voice

// The call state as a capsule with a dot and a word.
Rectangle {
    id: badge
    property int state: HuddleScreenModel.Checking
    property string label: ""

    implicitWidth: row.implicitWidth + 14
    implicitHeight: 21
    radius: height / 2
    color: Theme.surfaceMuted

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 5
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 6
            height: 6
            radius: 3
            color: badge.state === HuddleScreenModel.Live ? "#34c759" : Theme.muted
        }
        Text {
            objectName: "huddle.badge"
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            text: badge.label
            font.pixelSize: 10
            font.bold: true
            color: Theme.secondaryInk
        }
    }
}
