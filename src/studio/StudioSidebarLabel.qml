import QtQuick
import Kov

// The small section label of the Studio sidebar: upper-cased monospaced caps, or the title
// as written under flat chrome.
Text {
    property string title
    textFormat: Text.PlainText
    text: Theme.prefersFlatChrome ? title : title.toUpperCase()
    font.pixelSize: Theme.prefersFlatChrome ? 11 : 9
    font.weight: Theme.prefersFlatChrome ? Font.Normal : Font.DemiBold
    font.family: Theme.prefersFlatChrome ? Qt.application.font.family : "monospace"
    font.letterSpacing: Theme.prefersFlatChrome ? 0 : 1.1
    color: Theme.muted
    leftPadding: 10
    rightPadding: 10
    bottomPadding: 5
    Accessible.role: Accessible.Heading
    Accessible.name: title
}
