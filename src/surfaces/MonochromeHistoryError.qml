import QtQuick
import QtQuick.Layouts

// The failed history refresh: the model's text and "Retry".
Item {
    id: failure
    property string message
    signal retry()

    implicitHeight: row.implicitHeight + 40
    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 20
        Text {
            objectName: "monochrome.history-error"
            Layout.fillWidth: true
            text: failure.message
            textFormat: Text.PlainText
            font.pixelSize: 13
            color: "#6b6b6b"
            wrapMode: Text.Wrap
        }
        SurfaceButton {
            objectName: "monochrome.retry"
            text: "Retry"
            onClicked: failure.retry()
        }
    }
}
