import QtQuick
import Kov.Design

// "Loading your tasks…" with a spinner.
Row {
    objectName: "monochrome.loading"
    spacing: 10
    Accessible.role: Accessible.StaticText
    Accessible.name: "Loading your tasks…"
    ProgressSpinner {
        anchors.verticalCenter: parent.verticalCenter
        width: 16
        height: 16
        color: Qt.rgba(0.141, 0.141, 0.141, 1)
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: "Loading your tasks…"
        font.pixelSize: 13
        color: "#6b6b6b"
    }
}
