import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kov
import Kov.Host
import Kov.Settings
import Kov.Chat

// The settings form: fifteen items in a fixed order. Model routing, OpenAI, Workspace and
// Approval gates are inert while nobody is signed in. A new view is built for every
// opening, so every opening starts from a clean state.
Item {
    id: view
    property DesktopBrowserModel browser
    property OpenAIKeychain keychain
    // The addresses of the sections other rooms build, given by the shell (empty: not built).
    property url usagePlanSection
    property url walletSection
    property url channelsSection
    property url conversationSavingSection
    property url agentPhoneSection
    // Called after the view sent the user somewhere outside the settings.
    signal openDestination()

    readonly property SettingsController controller: pane
    readonly property string accountState: pane.accountState

    objectName: "settings-form"

    SettingsController {
        id: pane
        browser: view.browser
        keychain: view.keychain
        onDestinationOpened: view.openDestination()
    }

    readonly property var providerRows: ModelProviders.rows

    component PreferenceSwitch: Switch {
        property string field
        objectName: "settings.preference." + field
        Accessible.name: text
        checked: pane.preferences[field] === true
        onToggled: {
            pane.setPreference(field, checked)
            // The model may refuse or already hold the value: show what it holds.
            checked = Qt.binding(() => pane.preferences[field] === true)
        }
    }

    ScrollView {
        id: scroller
        anchors.fill: parent
        contentWidth: availableWidth
        clip: true

        ColumnLayout {
            id: form
            width: scroller.availableWidth - 48
            x: 24
            spacing: 22

            Item { implicitHeight: 2 }

            // 1. Account
            SettingsSection {
                objectName: "settings.section.account"
                title: "Account"
                RowLayout {
                    visible: view.accountState === "checking"
                    spacing: 8
                    BusyIndicator { running: parent.visible; implicitWidth: 20; implicitHeight: 20 }
                    Text { text: "Checking account\u2026"; color: Theme.secondaryInk; font.pixelSize: 13 }
                }
                RowLayout {
                    visible: view.accountState === "signedOut"
                    spacing: 8
                    Button {
                        objectName: "settings.sign-in"
                        text: "Sign In"
                        onClicked: pane.presentSignIn()
                    }
                    Button {
                        objectName: "settings.create-account"
                        text: "Create Account"
                        onClicked: pane.presentAccountCreation()
                    }
                }
                ColumnLayout {
                    visible: view.accountState === "unavailable"
                    Layout.fillWidth: true
                    spacing: 8
                    Text {
                        Layout.fillWidth: true
                        textFormat: Text.PlainText
                        text: view.browser ? view.browser.workspaceSessionState.message : ""
                        color: Theme.secondaryInk
                        font.pixelSize: 13
                        wrapMode: Text.WordWrap
                    }
                    Button {
                        objectName: "settings.try-again"
                        text: "Try Again"
                        onClicked: view.browser.refreshWorkspaceSession()
                    }
                }
                ColumnLayout {
                    visible: view.accountState === "authenticated"
                    Layout.fillWidth: true
                    spacing: 8
                    readonly property var identity: view.browser ? view.browser.workspaceSessionState.identity : null
                    SettingsLabeledRow { label: "Name"; value: parent.identity ? parent.identity.displayName : "" }
                    SettingsLabeledRow { label: "Email"; value: parent.identity ? parent.identity.detail : "" }
                    SettingsLabeledRow { label: "Sign-in method"; value: parent.identity ? parent.identity.signInMethod : "" }
                    RowLayout {
                        spacing: 8
                        Button {
                            objectName: "settings.switch-account"
                            text: "Switch Account"
                            enabled: !view.browser.isAccountActionInFlight
                            onClicked: view.browser.signOutWorkspace(true)
                        }
                        Button {
                            objectName: "settings.sign-out"
                            text: "Sign Out"
                            enabled: !view.browser.isAccountActionInFlight
                            palette.buttonText: "#b3261e"
                            onClicked: view.browser.signOutWorkspace(false)
                        }
                    }
                    SettingsCaption {
                        text: "Chats, workspace data, preferences, and locally saved model keys are isolated to this Kov AI account."
                    }
                }
                Text {
                    objectName: "settings.account-error"
                    visible: text.length > 0
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    text: view.browser ? view.browser.accountActionError : ""
                    color: "#c62828"
                    font.pixelSize: 11
                    wrapMode: Text.WordWrap
                }
            }

            // 2. Voice companion
            SettingsSection {
                title: "Voice companion"
                Switch {
                    objectName: "settings.voice-companion"
                    Accessible.name: "settings.voice-companion"
                    text: "Show Kov AI avatar"
                    checked: TorvaneSettings.voiceCompanionEnabled
                    onToggled: TorvaneSettings.voiceCompanionEnabled = checked
                }
                SettingsCaption {
                    text: "Show a small Kov AI avatar in the bottom-right corner of your workspace. Open it and start a call to talk with Kov AI and hear replies while you work. Your microphone stays off until you start a call."
                }
                SettingsCaption { text: "Closing the companion, opening Settings, or switching to Voice ends its call." }
            }

            // 3. Conversation history
            SettingsSection {
                objectName: "conversation-history-section"
                title: "Conversation history"
                Text {
                    visible: !pane.signedIn
                    Layout.fillWidth: true
                    text: "Sign in to save and resume account-specific chat and huddle sessions."
                    color: Theme.secondaryInk
                    font.pixelSize: 13
                    wrapMode: Text.WordWrap
                }
                ColumnLayout {
                    visible: pane.signedIn
                    Layout.fillWidth: true
                    spacing: 8
                    readonly property var status: view.browser ? view.browser.conversationHistoryStatus : null
                    SettingsLabeledRow { label: "Storage"; value: parent.status ? parent.status.providerLabel : "" }
                    SettingsLabeledRow {
                        label: "Account isolation"
                        value: parent.status && parent.status.accountScoped ? "Enabled" : "Unavailable"
                    }
                    SettingsLabeledRow {
                        label: "Resume old sessions"
                        value: parent.status && parent.status.resumable ? "Enabled" : "Unavailable"
                    }
                    SettingsCaption {
                        text: "Every chat and huddle transcript is saved to this signed-in Kov AI account. Select an earlier conversation in the Agent sidebar to reopen it and continue with its existing context."
                    }
                }
            }

            // 4 to 7: sections that the rooms of payments and messaging build.
            SettingsSlot { title: "Usage and plan"; onOpenDestination: view.openDestination(); address: view.usagePlanSection; browser: view.browser }
            SettingsSlot { title: "Agent wallet"; onOpenDestination: view.openDestination(); address: view.walletSection; browser: view.browser }
            SettingsSlot { title: "Connected phone channels"; address: view.channelsSection; browser: view.browser }
            SettingsSlot { title: "Save channel conversations"; address: view.conversationSavingSection; browser: view.browser }

            // 8. Live monitoring
            SettingsSection {
                title: "Live monitoring"
                Button {
                    objectName: "settings.watch-agent"
                    text: "Watch agent"
                    onClicked: pane.watchAgent()
                }
            }

            // 9. Agent phone
            SettingsSlot { title: "Agent phone"; address: view.agentPhoneSection; browser: view.browser }

            // 10. Agent instructions
            SettingsSection {
                objectName: "agent-instructions-section"
                title: "Agent instructions"
                AgentInstructionsEditor {
                    browser: view.browser
                    controller: pane
                }
            }

            // 11. Model routing
            SettingsSection {
                objectName: "settings.section.model-routing"
                title: "Model routing"
                enabled: pane.signedIn
                PreferenceSwitch { field: "autoModelHandoffEnabled"; text: "Automatic model handoff" }
                SettingsCaption {
                    text: "When Default model is Auto, Kov AI can hand each task to the approved model that best fits the work while minimizing token use. Explicit model selections always stay fixed."
                }
                Button {
                    objectName: "settings.model-settings"
                    // "&&": a single ampersand would mark a mnemonic.
                    text: "OpenAI models && reasoning effort\u2026"
                    Accessible.name: "OpenAI models & reasoning effort\u2026"
                    onClicked: pane.openModelSettings()
                }
                RowLayout {
                    spacing: 12
                    Text { text: "Default model"; color: Theme.ink; font.pixelSize: 13 }
                    ComboBox {
                        objectName: "settings.default-model"
                        Accessible.name: "Default model"
                        Layout.preferredWidth: 300
                        model: view.providerRows
                        textRole: "menuTitle"
                        valueRole: "raw"
                        currentIndex: view.providerRows.findIndex(row => row.raw === pane.selectedProvider)
                        onActivated: (index) => pane.selectModelProvider(view.providerRows[index].raw)
                        // In the theme's colours, like the form's other fields.
                        background: Rectangle {
                            implicitHeight: 34
                            radius: Theme.prefersFlatChrome ? 4 : 8
                            color: Theme.surface
                            border.width: parent.visualFocus ? 2 : 1
                            border.color: parent.visualFocus ? Theme.accent : Theme.line
                        }
                        popup.background: Rectangle {
                            radius: Theme.prefersFlatChrome ? 4 : 8
                            color: Theme.surface
                            border.width: 1
                            border.color: Theme.line
                        }
                    }
                }
                SettingsLabeledRow {
                    objectName: "settings.active-selection"
                    label: "Active selection"
                    value: pane.activeSelectionName
                    monospaced: true
                }
                SettingsCaption { objectName: "settings.provider-caption"; text: pane.providerCaption }
                SettingsCaption {
                    text: "Hosted model credentials stay on Kov AI's production backend; they are not stored on this computer."
                }
            }

            // 12. OpenAI
            SettingsSection {
                objectName: "settings.section.openai"
                title: "OpenAI"
                enabled: pane.signedIn
                PreferenceSwitch { field: "useOpenAIFallback"; text: "Use direct OpenAI responses" }
                TextField {
                    id: keyField
                    objectName: "settings.openai.key"
                    Accessible.name: "API key"
                    Layout.fillWidth: true
                    placeholderText: "API key"
                    echoMode: TextInput.Password
                    inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                    enabled: pane.keyFieldEnabled
                    text: pane.openAIAPIKey
                    onTextEdited: pane.openAIAPIKey = text
                }
                SettingsLabeledRow { label: "Model"; value: "gpt-5.6-sol"; monospaced: true }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    Button {
                        objectName: "settings.openai.save"
                        text: "Save API Key"
                        enabled: pane.canSaveKey
                        onClicked: pane.saveOpenAIKey()
                    }
                    Button {
                        objectName: "settings.openai.remove"
                        text: "Remove"
                        enabled: pane.canRemoveKey
                        onClicked: pane.removeOpenAIKey()
                    }
                    BusyIndicator {
                        running: pane.keyJobRunning
                        visible: running
                        implicitWidth: 20
                        implicitHeight: 20
                    }
                    Item { Layout.fillWidth: true }
                    Label {
                        objectName: "settings.openai.create-key"
                        text: "<a href=\"create-key\">Create key</a>"
                        Accessible.role: Accessible.Link
                        Accessible.name: "Create key"
                        onLinkActivated: pane.openCreateKeyPage()
                        HoverHandler { cursorShape: Qt.PointingHandCursor }
                    }
                }
                SettingsCaption {
                    // Its line is kept while empty, so a status that comes after a save moves nothing.
                    objectName: "settings.openai.status"
                    text: pane.openAIKeyStatus
                }
                SettingsCaption {
                    text: "Saved keys remain in your system keyring, are isolated to the signed-in Kov AI account on this computer, and are never displayed again in Settings."
                }
            }

            // 13. Appearance
            SettingsSection {
                title: "Appearance"
                TorvaneThemePicker {
                    choices: pane.themeList
                    onChosen: (themeID) => pane.selectTheme(themeID)
                }
                SettingsCaption {
                    text: "Themes apply immediately on this computer. Unified Workspace is saved locally; other themes sync to your Kov AI account when signed in."
                }
            }

            // 14. Workspace
            SettingsSection {
                objectName: "settings.section.workspace"
                title: "Workspace"
                enabled: pane.signedIn
                PreferenceSwitch { field: "showInspector"; text: "Show inspector" }
                PreferenceSwitch { field: "dailyBriefEnabled"; text: "Daily command brief" }
            }

            // 15. Approval gates
            SettingsSection {
                objectName: "settings.section.approval-gates"
                title: "Approval gates"
                enabled: pane.signedIn
                PreferenceSwitch { field: "requireApprovalForSpend"; text: "Ad spend changes" }
                PreferenceSwitch { field: "requireApprovalForCustomerMessages"; text: "Customer-facing messages" }
            }

            Item { implicitHeight: 16 }
        }
    }
}
