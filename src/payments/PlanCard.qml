import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kov
import Kov.Design

// One plan: name, price in the plan's tone, audience, what is included, and the choose button
// at the bottom.
Item {
    id: card
    property var plan
    property string buttonTitle
    signal selected()

    objectName: "billing.plan." + (plan ? plan.id : "")
    implicitWidth: 230
    implicitHeight: Math.max(320, body.implicitHeight + 36)
    Accessible.role: Accessible.Grouping
    Accessible.name: plan ? plan.name : ""

    CinematicPanel {
        anchors.fill: parent
        cornerRadius: Theme.cardCornerRadius
    }

    ColumnLayout {
        id: body
        x: 18
        y: 18
        width: parent.width - 36
        height: parent.height - 36
        spacing: 16

        RowLayout {
            Layout.fillWidth: true
            Text {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: card.plan ? card.plan.name : ""
                font.pixelSize: 20
                font.weight: Font.DemiBold
                color: Theme.ink
                elide: Text.ElideRight
            }
            StatusPill {
                visible: card.plan && card.plan.isFeatured
                title: "Individual"
                tone: card.plan ? card.plan.tone : undefined
                isProminent: true
            }
        }
        Text {
            textFormat: Text.PlainText
            text: card.plan ? card.plan.price : ""
            font.pixelSize: 34
            font.weight: Font.DemiBold
            color: card.plan ? card.plan.tone.color : Theme.ink
        }
        Text {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: card.plan ? card.plan.audience : ""
            font.pixelSize: 13
            color: Theme.secondaryInk
            wrapMode: Text.WordWrap
        }
        TorvaneDivider { Layout.fillWidth: true }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 9
            Repeater {
                model: card.plan ? card.plan.included : []
                RowLayout {
                    required property string modelData
                    objectName: "billing.plan.included"
                    Layout.fillWidth: true
                    spacing: 8
                    FontMetrics {
                        id: includedLine
                        font: includedText.font
                    }
                    // Beside the first line: the layout may give a line that fits a row two
                    // lines high while it settles its widths.
                    IconLabelItem {
                        objectName: "billing.plan.included.mark"
                        Layout.alignment: Qt.AlignTop
                        Layout.topMargin: Math.max(0, (includedLine.height - 14) / 2)
                        symbol: "checkmark.circle.fill"
                        tint: card.plan.tone.color
                        icon.width: 14
                        icon.height: 14
                    }
                    Text {
                        id: includedText
                        objectName: "billing.plan.included.text"
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        text: modelData
                        font.pixelSize: 11
                        color: Theme.ink
                        wrapMode: Text.WordWrap
                    }
                }
            }
        }
        Item { Layout.fillHeight: true }
        Button {
            objectName: "billing.plan.choose." + (card.plan ? card.plan.id : "")
            text: card.buttonTitle
            highlighted: card.plan && card.plan.isFeatured
            onClicked: card.selected()
        }
    }
}
