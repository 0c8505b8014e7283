import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Kov

// One segment of a SegmentedPicker: dark when chosen, its text plain, with an icon when a
// symbol of the icon table is given.
TabButton {
    id: segment

    property string symbol: ""
    property real segmentHeight: 30
    readonly property color ink: checked ? Theme.controlInk : Theme.secondaryInk

    hoverEnabled: true
    Accessible.name: text
    background: Rectangle {
        implicitHeight: segment.segmentHeight
        radius: 8
        color: segment.checked ? Theme.control : segment.hovered && segment.enabled ? Theme.surface : "transparent"
        opacity: segment.enabled ? 1 : 0.6
        FocusRing { control: segment; controlRadius: 8 }
    }
    contentItem: Item {
        implicitWidth: content.implicitWidth
        implicitHeight: content.implicitHeight
        opacity: segment.enabled ? 1 : 0.6
        Row {
            id: content
            anchors.centerIn: parent
            spacing: 6
            IconImage {
                visible: segment.symbol.length > 0
                anchors.verticalCenter: parent.verticalCenter
                name: visible ? Icons.name(segment.symbol) : ""
                sourceSize: Qt.size(14, 14)
                color: segment.ink
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                textFormat: Text.PlainText
                text: segment.text
                color: segment.ink
                font.pixelSize: 13
                font.weight: segment.checked ? Font.DemiBold : Font.Medium
            }
        }
    }
}
