import QtQuick
import Kov

// Eyebrow, title and detail of a section. Titles take the Mincho-style serif under the
// themes with the Japanese motif.
Column {
    id: header
    property string eyebrow
    property string title
    property string detail

    spacing: 10

    Text {
        textFormat: Text.PlainText
        text: header.eyebrow.toUpperCase()
        font.family: "monospace"
        font.pixelSize: 10
        font.weight: Font.Medium
        font.letterSpacing: 1.6
        color: Theme.accent
    }
    Text {
        textFormat: Text.PlainText
        text: header.title
        font.family: Theme.usesJapaneseMotif ? Theme.japaneseSerifFamily : Qt.application.font.family
        font.pixelSize: Theme.usesJapaneseMotif ? 32 : 34
        font.weight: Theme.usesJapaneseMotif ? Font.DemiBold : Font.Bold
        color: Theme.ink
        Accessible.role: Accessible.Heading
    }
    Text {
        width: header.width > 0 ? header.width : implicitWidth
        textFormat: Text.PlainText
        text: header.detail
        font.pixelSize: 13
        wrapMode: Text.WordWrap
        color: Theme.secondaryInk
    }
}
