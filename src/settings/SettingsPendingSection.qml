import QtQuick
import QtQuick.Layouts
import Kov

// A section another part of the app will fill; until then it says so instead of pretending.
SettingsSection {
    id: pending
    objectName: "settings.pending." + title
    Text {
        Layout.fillWidth: true
        textFormat: Text.PlainText
        text: pending.title + " settings are not part of this version of Kov AI yet."
        color: Theme.secondaryInk
        font.pixelSize: 13
        wrapMode: Text.WordWrap
    }
}
