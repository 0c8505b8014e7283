import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kov
import Kov.Design
import Kov.Host
import Kov.Voice

// The huddle screen of the voice route. Its state lives in a HuddleScreenModel made afresh
// with each appearance; the hosted voice page runs in the main web view, held here in a
// 1×1 slot that the engine still counts as visible, so the page's timers keep their pace.
Item {
    id: view
    objectName: "route.voice"
    required property DesktopBrowserModel browser

    function tint(c, a) { return Qt.rgba(c.r, c.g, c.b, a) }

    HuddleScreenModel {
        id: screenModel
        objectName: "huddle.screenModel"
        browser: view.browser
        isOnScreen: view.visible && view.Window.visibility !== Window.Minimized
                  && view.Window.visibility !== Window.Hidden
    }
    property alias screen: screenModel
    Component.onCompleted: screen.appear()

    CinematicBackdrop {
        anchors.fill: parent
        intensity: 0.7
    }

    // Never seen and never clicked: it only keeps the voice page attached to the window.
    Item {
        id: pageSlot
        objectName: "huddle.pageSlot"
        width: 1
        height: 1
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        opacity: 0.001
        enabled: false
        Accessible.ignored: true
        TorvaneWebView {
            anchors.fill: parent
            browser: view.browser
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // ---- Header
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 62
            color: view.tint(Theme.workspace, 0.94)
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 18
                anchors.rightMargin: 18
                spacing: 14
                Rectangle {
                    Layout.preferredWidth: 36
                    Layout.preferredHeight: 36
                    radius: 9
                    color: screen.isLive ? Theme.control : Theme.surfaceMuted
                    IconLabelItem {
                        anchors.centerIn: parent
                        symbol: "person.3.fill"
                        tint: screen.isLive ? Theme.controlInk : Theme.ink
                    }
                }
                Column {
                    spacing: 2
                    Row {
                        spacing: 8
                        Text {
                            text: "Kov AI Huddle"
                            font.pixelSize: 15
                            font.weight: Font.DemiBold
                            color: Theme.ink
                        }
                        HuddleLiveBadge {
                            state: screen.callState
                            label: screen.badgeLabel
                        }
                    }
                    Text {
                        text: "GPT Realtime 2.1 · seven distinct voices · GPT-5.6 and Fable 5 agents"
                        font.pixelSize: 11
                        color: Theme.secondaryInk
                    }
                }
                Item { Layout.fillWidth: true }
                Row {
                    spacing: -7
                    Repeater {
                        model: screen.headerParticipantList
                        HuddleAvatar {
                            required participant
                            required isActive
                            width: 28
                            height: 28
                        }
                    }
                }
                Text {
                    objectName: "huddle.headerCount"
                    textFormat: Text.PlainText
                    text: screen.activeCount
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                    color: Theme.secondaryInk
                }
                TorvaneIconButton {
                    objectName: "huddle.panelToggle"
                    symbol: screen.isParticipantsVisible ? "sidebar.right" : "person.3"
                    help: screen.isParticipantsVisible ? "Hide participants" : "Show participants"
                    onClicked: screen.isParticipantsVisible = !screen.isParticipantsVisible
                    FocusRing { controlRadius: 9 }
                }
            }
        }
        TorvaneHorizontalDivider { Layout.fillWidth: true }

        // ---- Middle row
        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            ColumnLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                spacing: 0

                Rectangle {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 52
                    color: view.tint(Theme.surface, 0.82)
                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 20
                        anchors.rightMargin: 20
                        spacing: 12
                        SegmentedPicker {
                            id: modePicker
                            objectName: "huddle.modePicker"
                            Layout.preferredWidth: 220
                            enabled: screen.canEditRoster
                            currentIndex: screen.selectionMode
                            Accessible.name: "Who answers"
                            onCurrentIndexChanged: screen.selectionMode = currentIndex
                            PickerSegment { text: "Relevant" }
                            PickerSegment { text: "Everyone" }
                        }
                        Text {
                            Layout.fillWidth: true
                            textFormat: Text.PlainText
                            text: screen.modeExplanation
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            font.pixelSize: 11
                            color: Theme.secondaryInk
                        }
                        Row {
                            spacing: 6
                            visible: screen.activity.length > 0
                            BusyIndicator {
                                visible: screen.activity === "thinking"
                                running: visible && screen.isOnScreen
                                width: 16
                                height: 16
                            }
                            IconLabelItem {
                                visible: screen.activity === "speaking"
                                symbol: "waveform"
                                tint: Theme.control
                            }
                            Text {
                                objectName: "huddle.activity"
                                textFormat: Text.PlainText
                                text: screen.activityText
                                font.pixelSize: 11
                                font.weight: Font.Medium
                                color: screen.activity === "speaking" ? Theme.ink : Theme.secondaryInk
                            }
                        }
                    }
                }
                TorvaneHorizontalDivider { Layout.fillWidth: true }

                ScrollView {
                    id: conversationScroll
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    clip: true
                    contentWidth: availableWidth
                    ListView {
                        id: turnList
                        objectName: "huddle.turns"
                        width: Math.min(860, conversationScroll.availableWidth)
                        anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
                        topMargin: 24
                        bottomMargin: 24
                        leftMargin: 28
                        rightMargin: 28
                        spacing: 18
                        model: screen.turnList
                        onCountChanged: if (count > 0) Qt.callLater(turnList.positionViewAtEnd)
                        header: Item {
                            width: turnList.width - 56
                            height: turnList.count === 0 ? emptyState.implicitHeight + 70 : 0
                            visible: turnList.count === 0
                            HuddleEmptyState {
                                id: emptyState
                                objectName: "huddle.emptyState"
                                y: 70
                                anchors.horizontalCenter: parent.horizontalCenter
                                screen: view.screen
                                onStart: screen.startCall()
                                onSignIn: screen.signIn()
                            }
                        }
                        delegate: HuddleTurnRow {
                            required property string turnId
                            required turn
                            required participant
                            required isSpeaking
                            objectName: "huddle.turn." + turnId
                            screen: view.screen
                            width: turnList.width - 56
                        }
                    }
                }
            }

            Rectangle {
                visible: screen.isParticipantsVisible
                Layout.fillHeight: true
                Layout.preferredWidth: 1
                color: Theme.line
            }

            // ---- Participant panel
            Rectangle {
                objectName: "huddle.participantPanel"
                visible: screen.isParticipantsVisible
                Layout.fillHeight: true
                Layout.preferredWidth: 330
                color: view.tint(Theme.surface, 0.96)
                ColumnLayout {
                    anchors.fill: parent
                    spacing: 0
                    RowLayout {
                        Layout.fillWidth: true
                        Layout.preferredHeight: 58
                        Layout.leftMargin: 16
                        Layout.rightMargin: 16
                        Column {
                            spacing: 2
                            Text { text: "Participants"; font.pixelSize: 13; font.weight: Font.DemiBold; color: Theme.ink }
                            Text { text: "Choose agents and their reasoning model"; font.pixelSize: 10; color: Theme.secondaryInk }
                        }
                        Item { Layout.fillWidth: true }
                        Button {
                            objectName: "huddle.includeAll"
                            flat: true
                            text: screen.includeAllLabel
                            enabled: screen.canEditRoster
                            font.pixelSize: 11
                            onClicked: screen.includeAllOrClear()
                        }
                    }
                    TorvaneHorizontalDivider { Layout.fillWidth: true }
                    ListView {
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        clip: true
                        topMargin: 12
                        bottomMargin: 12
                        spacing: 8
                        model: screen.participantList
                        delegate: Rectangle {
                            id: participantRow
                            required property string participantId
                            required property var participant
                            required property bool isActive
                            objectName: "huddle.participant." + participantId
                            x: 12
                            width: ListView.view.width - 24
                            implicitHeight: rowLayout.implicitHeight + 20
                            radius: 9
                            color: participant.isIncluded ? Theme.surfaceMuted : view.tint(Theme.workspace, 0.45)
                            border.width: 1
                            border.color: isActive ? Theme.control : Theme.line
                            RowLayout {
                                id: rowLayout
                                anchors.fill: parent
                                anchors.margins: 10
                                spacing: 10
                                AbstractButton {
                                    objectName: "huddle.toggle." + participantRow.participantId
                                    enabled: screen.canEditRoster
                                    Layout.preferredWidth: 34
                                    Layout.preferredHeight: 34
                                    Accessible.name: participantRow.participant.name
                                    onClicked: screen.toggleParticipant(participantRow.participantId)
                                    FocusRing { controlRadius: 17 }
                                    contentItem: Item {
                                        HuddleAvatar {
                                            anchors.fill: parent
                                            participant: participantRow.participant
                                            isActive: participantRow.isActive
                                        }
                                        Rectangle {
                                            width: 14
                                            height: 14
                                            radius: 7
                                            x: parent.width - 11 + 3
                                            y: parent.height - 11 + 3
                                            color: Theme.surface
                                            IconLabelItem {
                                                anchors.centerIn: parent
                                                symbol: participantRow.participant.isIncluded ? "checkmark.circle.fill" : "circle"
                                                // Breeze's check emblem is a filled tile whose glyph vanishes
                                                // under a tint; the bare check reads.
                                                icon.name: participantRow.participant.isIncluded ? "dialog-ok" : Icons.name("circle")
                                                tint: participantRow.participant.isIncluded ? Theme.control : Theme.muted
                                                icon.width: 11
                                                icon.height: 11
                                            }
                                        }
                                    }
                                }
                                Column {
                                    Layout.fillWidth: true
                                    spacing: 2
                                    Text {
                                        textFormat: Text.PlainText
                                        text: participantRow.participant.name
                                        font.pixelSize: 12
                                        font.weight: Font.DemiBold
                                        color: participantRow.participant.isIncluded ? Theme.ink : Theme.muted
                                    }
                                    Text {
                                        width: parent.width
                                        textFormat: Text.PlainText
                                        text: participantRow.participant.voice + " voice · " + participantRow.participant.role
                                        wrapMode: Text.WordWrap
                                        maximumLineCount: 2
                                        elide: Text.ElideRight
                                        font.pixelSize: 10
                                        color: Theme.secondaryInk
                                    }
                                }
                                ComboBox {
                                    objectName: "huddle.model." + participantRow.participantId
                                    Layout.preferredWidth: 92
                                    enabled: screen.canEditRoster && participantRow.participant.isIncluded
                                    Accessible.name: "Model"
                                    font.pixelSize: 11
                                    model: screen.modelChoices
                                    // Reading the row's record ties the call to its changes.
                                    currentIndex: { participantRow.participant; return screen.usesAnthropic(participantRow.participantId) ? 1 : 0 }
                                    onActivated: index => screen.setUsesAnthropic(participantRow.participantId, index === 1)
                                }
                            }
                        }
                    }
                    TorvaneHorizontalDivider { Layout.fillWidth: true }
                    Rectangle {
                        Layout.fillWidth: true
                        Layout.preferredHeight: explanation.implicitHeight + 32
                        color: view.tint(Theme.surfaceMuted, 0.7)
                        Column {
                            id: explanation
                            x: 16
                            y: 16
                            width: parent.width - 32
                            spacing: 8
                            Row {
                                spacing: 6
                                IconLabelItem { symbol: "waveform.badge.mic"; tint: Theme.ink }
                                Text { text: "How the bridge works"; font.pixelSize: 11; font.weight: Font.DemiBold; color: Theme.ink }
                            }
                            Text {
                                width: parent.width
                                wrapMode: Text.WordWrap
                                text: "Realtime 2.1 handles the live microphone, then renders every selected specialist with the distinct voice shown beside that agent."
                                font.pixelSize: 10
                                color: Theme.secondaryInk
                            }
                        }
                    }
                }
            }
        }
        TorvaneHorizontalDivider { Layout.fillWidth: true }

        // ---- Call bar
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 68
            color: view.tint(Theme.workspace, 0.96)
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                spacing: 10
                Column {
                    Layout.preferredWidth: 245
                    spacing: 2
                    Text {
                        objectName: "huddle.stateTitle"
                        textFormat: Text.PlainText
                        text: screen.callStateTitle
                        font.pixelSize: 11
                        font.weight: Font.DemiBold
                        color: Theme.ink
                    }
                    Text {
                        objectName: "huddle.lastAction"
                        width: 245
                        textFormat: Text.PlainText
                        text: screen.lastAction
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.pixelSize: 10
                        color: Theme.secondaryInk
                    }
                }
                Item { Layout.fillWidth: true }
                AbstractButton {
                    objectName: "huddle.mute"
                    enabled: screen.canMute
                    opacity: enabled ? 1 : 0.5
                    Accessible.name: screen.isMicrophoneMuted ? "Unmute" : "Mute"
                    contentItem: HuddleControlLabel {
                        symbol: screen.isMicrophoneMuted ? "mic.slash.fill" : "mic.fill"
                        title: screen.isMicrophoneMuted ? "Unmute" : "Mute"
                        isActive: screen.isMicrophoneMuted
                    }
                    onClicked: screen.toggleMute()
                    FocusRing { controlRadius: 9 }
                }
                AbstractButton {
                    objectName: "huddle.interrupt"
                    enabled: screen.canInterrupt
                    opacity: enabled ? 1 : 0.5
                    Accessible.name: "Interrupt"
                    contentItem: HuddleControlLabel {
                        symbol: "hand.raised.fill"
                        // The theme's raised-hand stand-in is an emblem tile that a tint fills in.
                        iconName: "hand"
                        title: "Interrupt"
                    }
                    onClicked: screen.interrupt()
                    FocusRing { controlRadius: 9 }
                }
                AbstractButton {
                    objectName: "huddle.participantsButton"
                    Accessible.name: screen.activeCount + " agents"
                    contentItem: HuddleControlLabel {
                        symbol: "person.3.fill"
                        title: screen.activeCount + " agents"
                        isActive: screen.isParticipantsVisible
                    }
                    onClicked: screen.isParticipantsVisible = !screen.isParticipantsVisible
                }
                Item { Layout.fillWidth: true }
                AbstractButton {
                    id: callButton
                    objectName: "huddle.callButton"
                    enabled: screen.showsLeave || screen.canStart
                    opacity: enabled ? 1 : 0.5
                    implicitWidth: callRow.implicitWidth + 36
                    implicitHeight: 40
                    Accessible.name: callText.text
                    background: Rectangle {
                        radius: 9
                        color: screen.showsLeave ? Qt.rgba(1, 0.23, 0.19, 0.88) : Theme.control
                    }
                    contentItem: Item {
                        Row {
                            id: callRow
                            anchors.centerIn: parent
                            spacing: 6
                            IconLabelItem {
                                anchors.verticalCenter: parent.verticalCenter
                                symbol: screen.showsLeave ? "phone.down.fill" : "waveform.badge.mic"
                                tint: screen.showsLeave ? "white" : Theme.controlInk
                            }
                            Text {
                                id: callText
                                anchors.verticalCenter: parent.verticalCenter
                                textFormat: Text.PlainText
                                text: screen.showsLeave ? "Leave huddle" : "Start huddle"
                                font.pixelSize: 13
                                font.weight: Font.DemiBold
                                color: screen.showsLeave ? "white" : Theme.controlInk
                            }
                        }
                    }
                    onClicked: screen.showsLeave ? screen.stopCall() : screen.startCall()
                    FocusRing { controlRadius: 9 }
                }
                AbstractButton {
                    id: moreButton
                    objectName: "huddle.more"
                    implicitWidth: 40
                    implicitHeight: 40
                    Accessible.name: "More"
                    background: Rectangle { radius: 9; color: Theme.surfaceMuted }
                    FocusRing { controlRadius: 9 }
                    contentItem: Item {
                        IconLabelItem { anchors.centerIn: parent; symbol: "ellipsis"; tint: Theme.ink }
                    }
                    // Opens above the button, its right edge on the button's, so it stays
                    // inside the window at the corner.
                    onClicked: moreMenu.popup(moreButton, moreButton.width - moreMenu.implicitWidth,
                                              -moreMenu.implicitHeight - 6)
                    TorvaneMenu {
                        id: moreMenu
                        TorvaneMenuItem {
                            objectName: "huddle.reload"
                            text: "Reload voice service"
                            onTriggered: screen.reloadVoiceService()
                        }
                        TorvaneMenuItem {
                            objectName: "huddle.openConsole"
                            text: "Open web voice console"
                            onTriggered: screen.openWebConsole()
                        }
                    }
                }
            }
        }
    }
}
