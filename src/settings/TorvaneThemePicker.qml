import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kov

// The eight themes as cards in two columns; each card previews its own theme's colours,
// whatever theme the window is in. Clicking a card chooses it.
GridLayout {
    id: picker
    // The themes in order, with the palette colours each card shows and the one chosen.
    property ThemeChoiceListModel choices
    signal chosen(string themeID)

    objectName: "theme-picker"
    Accessible.role: Accessible.Grouping
    Accessible.name: "Theme"
    columns: 2
    columnSpacing: 10
    rowSpacing: 10
    Layout.fillWidth: true

    Repeater {
        model: picker.choices
        delegate: AbstractButton {
            id: card
            required property string themeId
            required property string title
            required property string detail
            required property color shell
            required property color workspace
            required property color accent
            required property color surfaceMuted
            required property bool chosen
            readonly property bool isSelected: chosen

            objectName: "theme-" + themeId
            Layout.fillWidth: true
            Layout.preferredWidth: 10
            Accessible.role: Accessible.RadioButton
            Accessible.name: title
            Accessible.description: isSelected ? "Selected" : "Not selected"
            Accessible.checked: isSelected
            padding: 11
            onClicked: picker.chosen(themeId)

            background: Rectangle {
                radius: 8
                color: card.isSelected ? Qt.rgba(card.surfaceMuted.r, card.surfaceMuted.g, card.surfaceMuted.b, 0.48) : "#ffffff"
                border.width: card.isSelected ? 1.5 : 1
                border.color: card.isSelected ? card.accent : "#d4d4d4"
            }
            contentItem: ColumnLayout {
                spacing: 9
                RowLayout {
                    spacing: 5
                    Repeater {
                        model: [card.shell, card.workspace, card.accent]
                        delegate: Rectangle {
                            required property color modelData
                            width: 22
                            height: 18
                            radius: 2
                            color: modelData
                            border.width: 1
                            border.color: Qt.rgba(0, 0, 0, 0.12)
                        }
                    }
                    Item { Layout.fillWidth: true; Layout.minimumWidth: 4 }
                    Rectangle {
                        objectName: "theme-mark"
                        width: 14
                        height: 14
                        radius: 7
                        color: card.isSelected ? card.accent : "transparent"
                        border.width: card.isSelected ? 0 : 1.2
                        border.color: "#8a8a8a"
                        Text {
                            anchors.centerIn: parent
                            visible: card.isSelected
                            text: "\u2713"
                            color: "white"
                            font.pixelSize: 10
                            font.bold: true
                        }
                    }
                }
                Text {
                    textFormat: Text.PlainText
                    text: card.title
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    color: "#1d1d1f"
                }
                Text {
                    Layout.fillWidth: true
                    Layout.minimumHeight: 28
                    textFormat: Text.PlainText
                    text: card.detail
                    font.pixelSize: 11
                    color: "#6e6e73"
                    wrapMode: Text.WordWrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    verticalAlignment: Text.AlignTop
                }
            }
        }
    }
}
