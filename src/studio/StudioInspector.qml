import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kov
import Kov.Host
import Kov.Studio
import Kov.Browsing

// The right-hand column of the Studio surface: the live browser monitor's place and the
// session card.
ScrollView {
    id: inspector
    property DesktopBrowserModel browser
    property StudioWorkspace studio
    // The live monitor of cloud browser runs, for the "Desktop" card; the shell hands it over.
    property DaytonaMonitorStore monitor

    objectName: "studio-inspector"
    clip: true
    contentWidth: availableWidth
    ScrollBar.vertical.policy: ScrollBar.AsNeeded
    ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

    ColumnLayout {
        width: inspector.availableWidth
        spacing: Theme.prefersFlatChrome ? 0 : 12

        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: Theme.prefersFlatChrome ? 55 : 42
            Rectangle {
                visible: Theme.prefersFlatChrome
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: Theme.line
            }
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: Theme.prefersFlatChrome ? 16 : 4
                anchors.rightMargin: Theme.prefersFlatChrome ? 16 : 4
                ColumnLayout {
                    spacing: 2
                    Text {
                        text: "Live workspace"
                        font.family: Theme.usesJapaneseMotif ? Theme.japaneseSerifFamily : Qt.application.font.family
                        font.pixelSize: Theme.usesJapaneseMotif ? 14 : 13
                        font.weight: Font.DemiBold
                        color: Theme.ink
                        Accessible.role: Accessible.Heading
                    }
                    Text {
                        text: "Observe and take over agent activity"
                        font.pixelSize: 10
                        color: Theme.muted
                    }
                }
                Item { Layout.fillWidth: true }
                StudioIconButton {
                    objectName: "inspector.close"
                    symbol: "xmark"
                    help: "Hide inspector"
                    selectedColor: inspector.studio.selectedColor
                    onClicked: inspector.studio.inspectorRequested = false
                }
            }
        }

        // The "Desktop" card follows the cloud browser run the agent opened.
        DaytonaMonitorView {
            objectName: "inspector.liveMonitor"
            Layout.fillWidth: true
            monitor: inspector.monitor
            browser: inspector.browser
        }

        StudioInspectorSection {
            objectName: "inspector.session"
            Layout.fillWidth: true
            title: "Session"
            symbol: "slider.horizontal.3"
            StudioValueRow {
                objectName: "inspector.surface"
                Layout.fillWidth: true
                symbol: inspector.studio.surfaceSymbol
                title: "Surface"
                value: inspector.studio.surfaceValue
            }
            StudioValueRow {
                objectName: "inspector.model"
                Layout.fillWidth: true
                symbol: "sparkles"
                title: "Model"
                value: inspector.studio.modelValue
            }
            StudioValueRow {
                objectName: "inspector.connectors"
                Layout.fillWidth: true
                symbol: "point.3.connected.trianglepath.dotted"
                title: "Connectors"
                value: inspector.studio.connectorsValue
            }
            AbstractButton {
                objectName: "inspector.viewConnectors"
                Layout.topMargin: 3
                focusPolicy: Qt.TabFocus
                Accessible.role: Accessible.Link
                Accessible.name: "View connectors"
                contentItem: Text {
                    text: "View connectors"
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                    font.underline: parent.hovered || parent.visualFocus
                    color: Theme.ink
                }
                hoverEnabled: true
                onClicked: inspector.studio.viewConnectors()
            }
        }
        Item { Layout.preferredHeight: 2 }
    }
}
