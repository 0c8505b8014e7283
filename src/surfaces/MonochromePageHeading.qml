import QtQuick
import QtQuick.Layouts

// The title and subtitle of a Monochrome page.
ColumnLayout {
    property string title
    property string subtitle

    spacing: 20
    Text {
        textFormat: Text.PlainText
        objectName: "monochrome.page-title"
        Layout.fillWidth: true
        text: parent.title
        font.pixelSize: 32
        font.weight: Font.Medium
        color: Qt.rgba(0.141, 0.141, 0.141, 1)
        wrapMode: Text.Wrap
    }
    Text {
        textFormat: Text.PlainText
        Layout.fillWidth: true
        text: parent.subtitle
        font.pixelSize: 14
        color: "#6b6b6b"
        wrapMode: Text.Wrap
    }
}
