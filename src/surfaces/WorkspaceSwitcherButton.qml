import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import Kov
import Kov.Host

// The sidebar button that opens the agent-pack workspaces; its subtitle names the open pack.
AbstractButton {
    id: button
    // The host model.
    property var browser: null

    objectName: "workspace-switcher"
    implicitHeight: 52
    hoverEnabled: true
    Accessible.role: Accessible.Button
    Accessible.name: "Choose or switch workspace"
    ToolTip.text: "Open your business workspaces. Your conversations stay saved."
    ToolTip.visible: hovered
    ToolTip.delay: 600
    onClicked: if (browser) browser.loadRoute(TorvaneRoute.AgentPacks)

    background: Rectangle {
        radius: 9
        color: Theme.surfaceMuted
    }
    contentItem: RowLayout {
        spacing: 10
        IconLabel {
            Layout.leftMargin: 11
            icon.name: Icons.name("square.grid.2x2")
            icon.width: 18
            icon.height: 18
            icon.color: Theme.ink
            display: AbstractButton.IconOnly
        }
        ColumnLayout {
            spacing: 3
            Layout.fillWidth: true
            Text {
                text: "Workspaces"
                font.pixelSize: 13
                font.weight: Font.Medium
                color: Theme.ink
            }
            Text {
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: { button.browser ? button.browser.activeRoute : null; return RouteChrome.switcherSubtitle(button.browser) }
                font.pixelSize: 11
                color: Theme.secondaryInk
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
        IconLabel {
            Layout.leftMargin: 4
            Layout.rightMargin: 11
            icon.name: Icons.name("chevron.up.chevron.down")
            icon.width: 12
            icon.height: 12
            icon.color: Theme.muted
            display: AbstractButton.IconOnly
        }
    }
}
