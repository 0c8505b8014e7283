import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kov
import Kov.Host
import Kov.Design
import Kov.Shell

// The settings pane laid over the workspace.
Rectangle {
    id: overlay
    property DesktopBrowserModel browser
    signal closeRequested()

    objectName: "settings-workspace"
    color: Theme.workspace
    Accessible.role: Accessible.Pane
    Accessible.name: "settings-workspace"

    // Clicks must not reach the workspace underneath.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onWheel: (wheel) => wheel.accepted = true
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.topMargin: 28
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            Layout.topMargin: 16
            Layout.bottomMargin: 16
            spacing: 16
            Button {
                objectName: "settings.back"
                Accessible.name: "settings.back"
                text: "Back to workspace"
                icon.name: Icons.name("arrow.left")
                onClicked: overlay.closeRequested()
            }
            Text {
                text: "Settings"
                font.pixelSize: 22
                font.weight: Font.DemiBold
                color: Theme.ink
                Accessible.role: Accessible.Heading
            }
            Item { Layout.fillWidth: true }
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Theme.line
        }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            // A new form for every opening: typed keys and drafts never outlive the pane. It
            // loads by address, so that its types come with the first opening, not the launch.
            Loader {
                id: settingsForm
                objectName: "settings.loader"
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(820, parent.width)
                height: parent.height
                Connections {
                    target: settingsForm.item
                    function onOpenDestination() { overlay.closeRequested() }
                }
            }
        }
    }

    onVisibleChanged: showForm()
    Component.onCompleted: showForm()
    function showForm() {
        if (overlay.visible)
            settingsForm.setSource("qrc:/qt-project.org/imports/Kov/Settings/SettingsView.qml",
                                   { browser: overlay.browser, keychain: ShellContext.openAIKeychain,
                                     usagePlanSection: "qrc:/qt-project.org/imports/Kov/Payments/UsagePlanSettingsSection.qml",
                                     walletSection: "qrc:/qt-project.org/imports/Kov/Payments/AgentCardSettingsSection.qml",
                                     channelsSection: "qrc:/qt-project.org/imports/Kov/Messaging/ConnectedChannelsSection.qml",
                                     conversationSavingSection: "qrc:/qt-project.org/imports/Kov/Messaging/ChannelHistorySection.qml",
                                     agentPhoneSection: "qrc:/qt-project.org/imports/Kov/Phone/AgentPhoneSettingsSection.qml" })
        else
            settingsForm.source = ""
    }

    Shortcut {
        sequence: StandardKey.Cancel
        enabled: overlay.visible
        onActivated: overlay.closeRequested()
    }
}
