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
                model: [
                    { name: "agents", title: "Agents & instructions", detail: "Choose a workspace and configure its specialists.", symbol: "person.2", route: TorvaneRoute.AgentPacks },
                    { name: "skills", title: "Skills", detail: "Reusable instructions and playbooks.", symbol: "wand.and.stars", route: TorvaneRoute.Skills },
                    { name: "connected-apps", title: "Connected apps", detail: "Manage connectors and their access.", symbol: "point.3.connected.trianglepath.dotted", route: TorvaneRoute.Connectors },
                    { name: "workflows", title: "Workflows", detail: "Review the recurring work configured for your account.", symbol: "clock.arrow.circlepath", route: -1 },
                    { name: "voice", title: "Voice & meetings", detail: "Talk with Kov AI using your account’s voice controls.", symbol: "waveform", route: -2 },
                    { name: "messaging", title: "Messaging", detail: "Open your connected messaging workspace.", symbol: "bubble.left.and.bubble.right", route: TorvaneRoute.Messaging },
                    { name: "billing", title: "Billing", detail: "Your plan and usage.", symbol: "creditcard", route: TorvaneRoute.Pricing },
                    { name: "support", title: "Support", detail: "Get help with your workspace.", symbol: "questionmark.circle", route: TorvaneRoute.Support }
                ]
                delegate: MonochromeToolRow {
                    required property var modelData
                    objectName: "monochrome.tool." + modelData.name
                    Layout.fillWidth: true
                    text: modelData.title
                    detail: modelData.detail
                    symbol: modelData.symbol
                    onClicked: {
                        if (modelData.route === -1)
                            page.surface.reviewWorkflows()
                        else if (modelData.route === -2)
                            page.surface.openVoiceWithNotes()
                        else
                            page.surface.openRoute(modelData.route)
                    }
                }
            }
        }
    }
}
