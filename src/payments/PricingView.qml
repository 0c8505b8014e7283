import QtQuick
import QtQuick.Layouts
import Kov
import Kov.Design
import Kov.Payments

// The Plans section: the header, one card per plan (as many to a row as fit at 230 points or
// more), and the three comparison tiles.
ColumnLayout {
    id: pricing
    property var plans: []
    property var comparisonTiles: []
    property var buttonTitle: function(planID, name, featured) { return "Choose " + name }
    signal planSelected(string planID, string name)

    objectName: "billing.plans"
    spacing: 22

    SectionHeader {
        Layout.fillWidth: true
        eyebrow: "Plans"
        title: "From one person to managed rollout"
        detail: "The desktop app mirrors the public Kov AI packaging: start small, add helpers, then add managed setup for teams."
    }

    GridLayout {
        id: grid
        objectName: "billing.planGrid"
        Layout.fillWidth: true
        columns: Math.max(1, Math.floor((width + columnSpacing) / (230 + columnSpacing)))
        columnSpacing: 14
        rowSpacing: 14
        Repeater {
            model: pricing.plans
            PlanCard {
                required property var modelData
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 230
                Layout.alignment: Qt.AlignTop
                plan: modelData
                buttonTitle: pricing.buttonTitle(modelData.id, modelData.name, modelData.isFeatured)
                onSelected: pricing.planSelected(modelData.id, modelData.name)
            }
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 14
        Repeater {
            model: pricing.comparisonTiles
            ComparisonTile {
                required property var modelData
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.alignment: Qt.AlignTop
                name: modelData.name
                detail: modelData.detail
                tone: modelData.tone
            }
        }
    }
}
