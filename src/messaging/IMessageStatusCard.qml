import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import Kov

// One status card of the messaging screen: a tinted symbol beside its title, value and detail.
Rectangle {
    id: card
    property string title
    property string value
    property string detail
    property string symbol
    property color accent: Theme.ink

    implicitHeight: Math.max(90, row.implicitHeight + 28)
    radius: 12
    color: "white"
    border.width: 1
    border.color: Theme.line
    Accessible.role: Accessible.StaticText
    Accessible.name: title + ": " + value

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 14
        spacing: 12
        Rectangle {
            Layout.preferredWidth: 32
            Layout.preferredHeight: 32
            Layout.alignment: Qt.AlignVCenter
            radius: 8
            color: Qt.rgba(card.accent.r, card.accent.g, card.accent.b, 0.08)
            IconLabel {
                anchors.centerIn: parent
                icon.name: Icons.name(card.symbol)
                icon.width: 15
                icon.height: 15
                // The theme's status symbols are drawn in their own colours: tinting them
                // would fill their shapes.
                icon.color: "transparent"
                display: AbstractButton.IconOnly
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 2
            Text {
                text: card.title
                textFormat: Text.PlainText
                font.pixelSize: 10
                color: Theme.muted
            }
            Text {
                objectName: "value"
                Layout.fillWidth: true
                text: card.value
                textFormat: Text.PlainText
                font.pixelSize: 14
                font.weight: Font.DemiBold
                color: Theme.ink
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Text {
                objectName: "detail"
                Layout.fillWidth: true
                text: card.detail
                textFormat: Text.PlainText
                font.pixelSize: 10
                color: Theme.secondaryInk
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                maximumLineCount: 2
            }
        }
    }
}
