import QtQuick
import QtQuick.Layouts
import Kov

// A caption under a control: small, secondary, wrapping.
Text {
    textFormat: Text.PlainText
    Layout.fillWidth: true
    font.pixelSize: 11
    color: Theme.secondaryInk
    wrapMode: Text.WordWrap
}
