import QtQuick
import QtQuick.Layouts
import Kov

// Stands in for a screen that is not built yet, and says so.
Item {
    id: placeholder
    // The screen's own name, as the code knows it ("HomeView").
    property string screenName
    // What the screen will show, in a few words.
    property string purpose

    objectName: "placeholder." + screenName
    Accessible.role: Accessible.Pane
    Accessible.name: screenName

    CinematicPanel {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 460)
        height: column.implicitHeight + 48
        cornerRadius: 12

        ColumnLayout {
            id: column
            anchors.centerIn: parent
            width: parent.width - 48
            spacing: 8
            Text {
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: placeholder.screenName
                font.family: "monospace"
                font.pixelSize: 12
                color: Theme.accent
                horizontalAlignment: Text.AlignHCenter
            }
            Text {
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: placeholder.purpose
                font.pixelSize: 15
                font.weight: Font.DemiBold
                color: Theme.ink
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
            }
            Text {
                Layout.fillWidth: true
                text: "This screen is not part of this version of Kov AI yet."
                font.pixelSize: 12
                color: Theme.secondaryInk
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
            }
        }
    }
}
