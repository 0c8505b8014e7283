import QtQuick
import Kov

// A status label: white on the tone when prominent, the tone on its soft fill otherwise.
Item {
    id: pill
    property string title
    // An accent tone: anything with `color` and `softColor` (the roster's AccentTone values).
    property var tone: ({ color: Theme.ink, softColor: Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, 0.14) })
    property bool isProminent: false

    implicitWidth: label.implicitWidth + 18
    implicitHeight: label.implicitHeight + 10
    Accessible.role: Accessible.StaticText
    Accessible.name: title

    Rectangle {
        anchors.fill: parent
        radius: 2
        color: pill.isProminent ? pill.tone.color : pill.tone.softColor
        border.width: 1
        border.color: Qt.rgba(pill.tone.color.r, pill.tone.color.g, pill.tone.color.b, 0.18)
    }
    Text {
        id: label
        anchors.centerIn: parent
        textFormat: Text.PlainText
        text: pill.title
        font.family: "monospace"
        font.pixelSize: 10
        font.weight: Font.Medium
        color: pill.isProminent ? "white" : pill.tone.color
    }
}
