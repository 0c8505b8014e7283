import QtQuick
import QtQuick.Layouts
import Kov
import Kov.Surfaces

// The capabilities behind the work: each row opens a screen or hands a prompt to the agent.
MonochromePage {
    id: page
    required property MonochromeSurface surface

    objectName: "monochrome.tools"

    ColumnLayout {
        x: 38
        y: 38
        width: page.columnWidth
        spacing: 20
        MonochromePageHeading {
            Layout.fillWidth: true
            title: "Workspace tools"
            subtitle: "The capabilities behind your work. Instructions stay with their agents and workspaces."
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0
            Repeater {
                model: page.surface.toolRows
                delegate: MonochromeToolRow {
                    required property var modelData
                    objectName: "monochrome.tool." + modelData.name
                    Layout.fillWidth: true
                    text: modelData.title
                    detail: modelData.detail
                    symbol: modelData.symbol
                    onClicked: page.surface.useTool(modelData.name)
                }
            }
        }
    }
}
