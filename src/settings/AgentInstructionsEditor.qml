import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kov
import Kov.Host
import Kov.Settings
import Kov.Design

// The standing instructions of each specialist agent: one collapsible editor per profile.
ColumnLayout {
    id: editor
    property DesktopBrowserModel browser
    property SettingsController controller

    Layout.fillWidth: true
    spacing: 10

    readonly property AgentInstructionProfileListModel profiles: controller ? controller.instructionProfiles : null
    readonly property int profileCount: profiles ? profiles.count : 0
    // Which profiles are open, by id.
    property var expandedIDs: ({})

    SettingsCaption {
        visible: editor.controller.signedIn && editor.profileCount > 0
        text: "Edit the standing rules each specialist follows in real huddles. Every agent starts with clear, role-specific guidance; enter one instruction per line and save changes to this account."
    }
    Text {
        objectName: "agent-instructions.signed-out"
        visible: !editor.controller.signedIn
        Layout.fillWidth: true
        text: "Sign in to view the standing instructions for your agent team."
        color: Theme.secondaryInk
        font.pixelSize: 13
        wrapMode: Text.WordWrap
    }
    RowLayout {
        objectName: "agent-instructions.loading"
        visible: editor.controller.signedIn && editor.profileCount === 0
        spacing: 8
        BusyIndicator { running: parent.visible; implicitWidth: 20; implicitHeight: 20 }
        Text { text: "Loading agent instructions\u2026"; color: Theme.secondaryInk; font.pixelSize: 13 }
    }

    Repeater {
        model: editor.profiles
        delegate: ColumnLayout {
            id: entry
            required property string profileId
            required property var profile
            readonly property string profileID: profileId
            readonly property bool expanded: editor.expandedIDs[profileID] === true
            // Re-read whenever drafts, statuses or the in-flight save change.
            readonly property int revision: editor.controller.instructionRevision

            objectName: "agent-instructions." + profileID
            Layout.fillWidth: true
            spacing: 6

            AbstractButton {
                objectName: "agent-instructions." + entry.profileID + ".disclosure"
                Layout.fillWidth: true
                Accessible.role: Accessible.Button
                Accessible.name: entry.profile.name
                onClicked: {
                    const next = Object.assign({}, editor.expandedIDs)
                    next[entry.profileID] = !entry.expanded
                    editor.expandedIDs = next
                }
                contentItem: RowLayout {
                    spacing: 10
                    Text {
                        textFormat: Text.PlainText
                        text: entry.expanded ? "\u25BE" : "\u25B8"
                        color: Theme.secondaryInk
                        font.pixelSize: 12
                    }
                    IconLabelItem {
                        symbol: entry.profile.symbolName
                    }
                    ColumnLayout {
                        spacing: 2
                        Text {
                            textFormat: Text.PlainText
                            text: entry.profile.name
                            color: Theme.ink
                            font.pixelSize: 13
                            font.weight: Font.Medium
                        }
                        Text {
                            objectName: "agent-instructions." + entry.profileID + ".caption"
                            textFormat: Text.PlainText
                            text: { entry.revision; return editor.controller.profileCaption(entry.profileID) }
                            color: Theme.secondaryInk
                            font.pixelSize: 11
                        }
                    }
                    Item { Layout.fillWidth: true }
                }
                background: null
            }

            ColumnLayout {
                visible: entry.expanded
                Layout.fillWidth: true
                Layout.topMargin: 6
                Layout.bottomMargin: 6
                spacing: 10
                Text {
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    text: entry.profile.role
                    color: Theme.secondaryInk
                    font.pixelSize: 12
                    wrapMode: Text.WordWrap
                }
                ScrollView {
                    id: textScroller
                    Layout.fillWidth: true
                    Layout.preferredHeight: 118
                    contentWidth: availableWidth
                    TextArea {
                        objectName: "agent-instructions." + entry.profileID + ".text"
                        Accessible.name: "Instructions for " + entry.profile.name
                        textFormat: TextEdit.PlainText
                        text: { entry.revision; return editor.controller.editorText(entry.profileID) }
                        onTextChanged: editor.controller.setDraft(entry.profileID, text)
                        wrapMode: TextEdit.Wrap
                        font.pixelSize: 13
                        color: Theme.ink
                        background: Rectangle {
                            color: Theme.workspace
                            radius: 6
                            border.width: 1
                            border.color: Theme.strongLine
                        }
                    }
                }
                SettingsCaption { text: "One instruction per line \u00B7 up to 8 instructions" }
                RowLayout {
                    spacing: 8
                    Layout.fillWidth: true
                    Button {
                        objectName: "agent-instructions." + entry.profileID + ".save"
                        text: "Save instructions"
                        enabled: { entry.revision; return editor.controller.canSaveInstructions(entry.profileID) }
                        onClicked: editor.controller.saveInstructions(entry.profileID)
                    }
                    Button {
                        objectName: "agent-instructions." + entry.profileID + ".restore"
                        text: "Restore defaults"
                        enabled: { entry.revision; return editor.controller.canRestoreInstructions(entry.profileID) }
                        onClicked: editor.controller.restoreInstructions(entry.profileID)
                    }
                    Text {
                        objectName: "agent-instructions." + entry.profileID + ".status"
                        readonly property string status: { entry.revision; return editor.controller.instructionStatus(entry.profileID) }
                        visible: status.length > 0
                        textFormat: Text.PlainText
                        text: status
                        Layout.fillWidth: true
                        wrapMode: Text.WordWrap
                        color: Theme.secondaryInk
                        font.pixelSize: 11
                    }
                }
            }
        }
    }
}
