import QtQuick
import QtQuick.Layouts
import Kov
import Kov.Connectors

// A titled section of connector rows in two columns.
ColumnLayout {
    id: section
    property string title
    property ConnectorListModel connectors
    // The connector whose sign-in is under way, if any.
    property string pendingConnectorID
    signal use(var connector)
    signal toggle(var connector)
    signal details(var connector)

    objectName: "connectors.section." + title
    spacing: 18
    visible: !!connectors && connectors.count > 0

    Text {
        textFormat: Text.PlainText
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
    Grid {
        id: grid
        readonly property int columnCount: section.width >= 2 * 330 + 28 ? 2 : 1
        // Equal columns: a lone last row keeps the width of its neighbours.
        readonly property real columnWidth: (section.width - (columnCount - 1) * columnSpacing) / columnCount
        Layout.fillWidth: true
        columns: columnCount
        columnSpacing: 28
        rowSpacing: 28
        Repeater {
            model: section.connectors
            delegate: ConnectorListRow {
                id: row
                required property string connectorId
                waiting: section.pendingConnectorID.length > 0 && connectorId === section.pendingConnectorID
                width: grid.columnWidth
                onUse: section.use(row.connector)
                onToggle: section.toggle(row.connector)
                onDetails: section.details(row.connector)
            }
        }
    }
}
