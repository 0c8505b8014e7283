import QtQuick
import QtQuick.Layouts
import Kov

// A titled section of connector rows in two columns.
ColumnLayout {
    id: section
    property string title
    property var connectors: []
    signal use(var connector)
    signal toggle(var connector)
    signal details(var connector)

    objectName: "connectors.section." + title
    spacing: 18
    visible: connectors.length > 0

    Text {
        text: section.title
        font.pixelSize: 20
        font.weight: Font.DemiBold
        color: Theme.ink
        Accessible.role: Accessible.Heading
    }
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: 1
        color: Theme.line
    }
    GridLayout {
        id: grid
        Layout.fillWidth: true
        columns: section.width >= 2 * 330 + 28 ? 2 : 1
        columnSpacing: 28
        rowSpacing: 28
        // Equal columns, so that a lone row keeps half the width like its neighbours elsewhere.
        readonly property real columnWidth: Math.max(330, (width - (columns - 1) * columnSpacing) / columns)
        Repeater {
            model: section.connectors
            delegate: ConnectorListRow {
                required property var modelData
                connector: modelData
                Layout.preferredWidth: grid.columnWidth
                Layout.maximumWidth: grid.columnWidth
                Layout.minimumWidth: 330
                onUse: section.use(modelData)
                onToggle: section.toggle(modelData)
                onDetails: section.details(modelData)
            }
        }
    }
}
