import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Kov
import Kov.Design

// One sidebar entry of the Unified surface.
UnifiedPressButton {
    id: entry
    property string symbol
    property bool highlighted: false

    implicitHeight: label.implicitHeight + 18
    Accessible.name: text
    background: Rectangle {
        radius: 6
        color: entry.highlighted ? Qt.rgba(0, 0, 0, 0.06) : entry.hovered ? Qt.rgba(0, 0, 0, 0.03) : "transparent"
        FocusRing { control: entry; controlRadius: 6 }
    }
    contentItem: Item {
        implicitHeight: label.implicitHeight
        Row {
            id: label
            anchors.left: parent.left
            anchors.leftMargin: 9
            anchors.verticalCenter: parent.verticalCenter
            spacing: 9
            IconLabel {
                anchors.verticalCenter: parent.verticalCenter
                icon.name: Icons.name(entry.symbol)
                icon.width: 15
                icon.height: 15
                icon.color: "#1d1d1f"
                display: AbstractButton.IconOnly
            }
            Text {
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                text: entry.text
                font.pixelSize: 14
                font.weight: entry.highlighted ? Font.DemiBold : Font.Normal
                color: "#1d1d1f"
            }
        }
    }
}
