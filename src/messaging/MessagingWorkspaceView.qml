import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import Kov
import Kov.Host
import Kov.Design
import Kov.Messaging

// The messaging route's screen: the account's private iMessage route with its QR hand-off,
// the relay and route status, and the compose action. It owns its route model for its life.
Rectangle {
    id: screen
    property DesktopBrowserModel browser
    // Asks the root view for the compose sheet.
    signal composeRequested()

    readonly property IMessageBridgeModel bridge: bridgeModel
    readonly property MessagingWorkspaceState viewState: copies

    objectName: "route.messaging"
    color: "white"

    IMessageBridgeModel {
        id: bridgeModel
        browser: screen.browser
    }
    MessagingWorkspaceState {
        id: copies
        bridge: bridgeModel
    }
    Component.onCompleted: bridgeModel.start()

    // A plain rounded button with an icon and a title.
    component PlainButton: AbstractButton {
        id: plain
        property string symbol
        property string trailingSymbol
        property color fill: Theme.control
        property color ink: Theme.controlInk
        property int textSize: 13
        property int inset: 13
        property string help
        property real cornerRadius: 8
        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        Accessible.role: Accessible.Button
        Accessible.name: text
        Accessible.description: help
        ToolTip.text: help
        ToolTip.visible: help.length > 0 && hovered
        ToolTip.delay: 600
        opacity: enabled ? 1 : 0.45
        Keys.onReturnPressed: if (enabled) clicked()
        Keys.onEnterPressed: if (enabled) clicked()
        implicitHeight: 34
        implicitWidth: content.implicitWidth + 2 * inset
        background: Rectangle {
            radius: plain.cornerRadius
            color: plain.fill
            opacity: plain.down ? 0.85 : 1
            FocusRing { control: plain; controlRadius: plain.cornerRadius }
        }
        contentItem: Item {
            implicitWidth: content.implicitWidth
            implicitHeight: content.implicitHeight
            RowLayout {
                id: content
                anchors.fill: parent
                anchors.leftMargin: plain.inset
                anchors.rightMargin: plain.inset
                spacing: 7
                IconLabel {
                    visible: plain.symbol.length > 0
                    icon.name: Icons.name(plain.symbol)
                    icon.width: 14
                    icon.height: 14
                    icon.color: plain.ink
                    display: AbstractButton.IconOnly
                }
                Text {
                    text: plain.text
                    textFormat: Text.PlainText
                    font.pixelSize: plain.textSize
                    font.weight: Font.DemiBold
                    color: plain.ink
                }
                Item { Layout.fillWidth: true; visible: plain.trailingSymbol.length > 0 }
                IconLabel {
                    visible: plain.trailingSymbol.length > 0
                    icon.name: Icons.name(plain.trailingSymbol)
                    icon.width: 13
                    icon.height: 13
                    icon.color: plain.ink
                    display: AbstractButton.IconOnly
                }
            }
        }
    }

    // Cards of the workspace grid: white, a hairline border and a soft shadow.
    component WhiteCard: Rectangle {
        radius: 12
        color: "white"
        border.width: 1
        border.color: Theme.line
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: page.implicitHeight + 28 + 42
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded; visible: false }

        ColumnLayout {
            id: page
            x: 34
            y: 28
            width: Math.min(1240, scroller.width - 68)
            spacing: 22

            // 1. Header
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 12
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 18
                    ColumnLayout {
                        Layout.alignment: Qt.AlignTop
                        Layout.fillWidth: true
                        spacing: 6
                        Text {
                            text: "iMessage"
                            font.pixelSize: 30
                            font.weight: Font.DemiBold
                            color: Theme.ink
                            Accessible.role: Accessible.Heading
                        }
                        Text {
                            Layout.fillWidth: true
                            text: "Give every Kov AI account a private route to ZOLWEXIPRAND, while Messages stays the transport."
                            font.pixelSize: 13
                            color: Theme.secondaryInk
                            wrapMode: Text.Wrap
                        }
                    }
                    AbstractButton {
                        id: refreshButton
                        objectName: "messaging.refresh"
                        Layout.alignment: Qt.AlignTop
                        implicitWidth: 34
                        implicitHeight: 34
                        enabled: !bridgeModel.isRefreshing
                        hoverEnabled: true
                        focusPolicy: Qt.StrongFocus
                        Accessible.role: Accessible.Button
                        Accessible.name: "Refresh iMessage and route status"
                        ToolTip.text: "Refresh iMessage and route status"
                        ToolTip.visible: hovered
                        ToolTip.delay: 600
                        opacity: enabled ? 1 : 0.45
                        onClicked: bridgeModel.refresh()
                        Keys.onReturnPressed: if (enabled) clicked()
                        background: Rectangle {
                            radius: 8
                            color: "white"
                            border.width: 1
                            border.color: Theme.line
                            FocusRing { control: refreshButton; controlRadius: 8 }
                        }
                        contentItem: IconLabel {
                            icon.name: Icons.name("arrow.clockwise")
                            icon.width: 13
                            icon.height: 13
                            icon.color: Theme.secondaryInk
                            display: AbstractButton.IconOnly
                        }
                    }
                    PlainButton {
                        objectName: "messaging.new-message"
                        Layout.alignment: Qt.AlignTop
                        text: "New message"
                        symbol: "square.and.pencil"
                        enabled: bridgeModel.isLive
                        help: bridgeModel.isLive ? "Compose a new message" : bridgeModel.recoveryMessage
                        onClicked: screen.composeRequested()
                    }
                }
                // Recovery banner
                Rectangle {
                    objectName: "messaging.banner"
                    Layout.fillWidth: true
                    visible: !bridgeModel.isLive
                    implicitHeight: Math.max(38, bannerRow.implicitHeight + 12)
                    radius: 8
                    color: Qt.rgba(0.975, 0.975, 0.975, 1)
                    border.width: 1
                    border.color: Theme.line
                    Accessible.role: Accessible.AlertMessage
                    Accessible.name: bridgeModel.recoveryMessage
                    RowLayout {
                        id: bannerRow
                        anchors.fill: parent
                        anchors.leftMargin: 12
                        anchors.rightMargin: 12
                        spacing: 10
                        IconLabel {
                            icon.name: Icons.name(bridgeModel.requiresSignIn ? "person.crop.circle.badge.exclamationmark"
                                                                              : "exclamationmark.triangle")
                            icon.width: 14
                            icon.height: 14
                            icon.color: Theme.secondaryInk
                            display: AbstractButton.IconOnly
                        }
                        Text {
                            objectName: "messaging.banner.text"
                            Layout.fillWidth: true
                            text: bridgeModel.recoveryMessage
                            textFormat: Text.PlainText
                            font.pixelSize: 12
                            color: Theme.secondaryInk
                            wrapMode: Text.Wrap
                        }
                        Button {
                            objectName: "messaging.banner.action"
                            text: bridgeModel.requiresSignIn ? "Sign in" : "Retry"
                            font.pixelSize: 12
                            onClicked: bridgeModel.requiresSignIn ? bridgeModel.signIn() : bridgeModel.refresh()
                        }
                    }
                }
            }

            // 2. Status grid
            GridLayout {
                id: statusGrid
                Layout.fillWidth: true
                Layout.maximumWidth: columns * 380 + (columns - 1) * 12
                columns: Math.max(1, Math.min(3, Math.floor((page.width + 12) / (210 + 12))))
                columnSpacing: 12
                rowSpacing: 12
                IMessageStatusCard {
                    objectName: "messaging.card.agent"
                    Layout.fillWidth: true
                    title: "Selected agent"
                    value: bridgeModel.agentName
                    detail: "This code routes to one isolated agent thread"
                    symbol: "sparkles"
                }
                IMessageStatusCard {
                    objectName: "messaging.card.relay"
                    Layout.fillWidth: true
                    title: "iMessage relay"
                    value: bridgeModel.relayValue
                    detail: bridgeModel.relayDetail
                    symbol: bridgeModel.relaySymbol
                    accent: bridgeModel.channelState === IMessageBridgeModel.Running ? copies.iMessageBlue : Theme.ink
                }
                IMessageStatusCard {
                    objectName: "messaging.card.route"
                    Layout.fillWidth: true
                    title: "Private route"
                    value: bridgeModel.routeValue
                    detail: bridgeModel.routeDetail
                    symbol: bridgeModel.routeSymbol
                }
            }

            // 3. Workspace grid
            GridLayout {
                Layout.fillWidth: true
                Layout.maximumWidth: columns * 690 + (columns - 1) * 16
                columns: Math.max(1, Math.min(2, Math.floor((page.width + 16) / (390 + 16))))
                columnSpacing: 16
                rowSpacing: 16

                // Scan card
                WhiteCard {
                    objectName: "messaging.scan-card"
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    implicitHeight: Math.max(610, scan.implicitHeight + 40)
                    ColumnLayout {
                        id: scan
                        anchors.fill: parent
                        anchors.margins: 20
                        spacing: 0
                        Text {
                            textFormat: Text.PlainText
                            objectName: "messaging.scan.title"
                            Layout.fillWidth: true
                            text: bridgeModel.scanTitle
                            font.pixelSize: 15
                            font.weight: Font.DemiBold
                            color: Theme.ink
                            wrapMode: Text.Wrap
                        }
                        Text {
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            Layout.topMargin: 5
                            text: bridgeModel.scanDescription
                            font.pixelSize: 12
                            color: Theme.secondaryInk
                            wrapMode: Text.Wrap
                        }
                        Item { Layout.fillHeight: true; Layout.minimumHeight: 22 }

                        // The QR area
                        Item {
                            Layout.alignment: Qt.AlignHCenter
                            implicitWidth: 252
                            implicitHeight: qrArea.implicitHeight
                            ColumnLayout {
                                id: qrArea
                                anchors.horizontalCenter: parent.horizontalCenter
                                spacing: 10
                                // Loading or rotating
                                Rectangle {
                                    objectName: "messaging.qr.progress"
                                    visible: bridgeModel.isBusy
                                    Layout.preferredWidth: 252
                                    Layout.preferredHeight: 252
                                    radius: 14
                                    color: Qt.rgba(0.975, 0.975, 0.975, 1)
                                    ColumnLayout {
                                        anchors.centerIn: parent
                                        spacing: 12
                                        ProgressSpinner {
                                            Layout.alignment: Qt.AlignHCenter
                                            running: parent.parent.visible
                                        }
                                        Text {
                                            Layout.alignment: Qt.AlignHCenter
                                            text: bridgeModel.routeDetail
                                            textFormat: Text.PlainText
                                            font.pixelSize: 12
                                            color: Theme.secondaryInk
                                        }
                                    }
                                }
                                // The QR code, which opens its link
                                AbstractButton {
                                    id: qrButton
                                    objectName: "messaging.qr"
                                    visible: !bridgeModel.isBusy && bridgeModel.qrPayload.length > 0
                                    Layout.alignment: Qt.AlignHCenter
                                    implicitWidth: 252
                                    implicitHeight: 252
                                    hoverEnabled: true
                                    focusPolicy: Qt.StrongFocus
                                    Accessible.role: Accessible.Button
                                    Accessible.name: bridgeModel.qrAccessibleName
                                    Accessible.description: bridgeModel.qrAccessibleHint
                                    ToolTip.text: bridgeModel.qrHelp
                                    ToolTip.visible: hovered
                                    ToolTip.delay: 600
                                    onClicked: bridgeModel.openQRLink()
                                    Keys.onReturnPressed: clicked()
                                    background: Rectangle {
                                        radius: 14
                                        color: "white"
                                        border.width: 1
                                        border.color: Theme.line
                                        FocusRing { control: qrButton; controlRadius: 14 }
                                    }
                                    contentItem: Item {
                                        IMessageQRCode {
                                            anchors.fill: parent
                                            anchors.margins: 15
                                            payload: bridgeModel.qrPayload
                                        }
                                    }
                                }
                                RowLayout {
                                    objectName: "messaging.qr.note"
                                    visible: qrButton.visible && bridgeModel.qrNote.length > 0
                                    Layout.alignment: Qt.AlignHCenter
                                    spacing: 5
                                    IconLabel {
                                        icon.name: Icons.name("wrench.and.screwdriver")
                                        icon.width: 11
                                        icon.height: 11
                                        icon.color: Theme.secondaryInk
                                        display: AbstractButton.IconOnly
                                    }
                                    Text {
                                        textFormat: Text.PlainText
                                        text: bridgeModel.qrNote
                                        font.pixelSize: 10
                                        font.weight: Font.Medium
                                        color: Theme.secondaryInk
                                    }
                                }
                                // No payload at all
                                Rectangle {
                                    objectName: "messaging.qr.missing"
                                    visible: !bridgeModel.isBusy && bridgeModel.qrPayload.length === 0
                                    Layout.preferredWidth: 252
                                    Layout.preferredHeight: 252
                                    radius: 14
                                    color: Qt.rgba(0.975, 0.975, 0.975, 1)
                                    ColumnLayout {
                                        anchors.centerIn: parent
                                        spacing: 12
                                        IconLabel {
                                            Layout.alignment: Qt.AlignHCenter
                                            icon.name: Icons.name("qrcode")
                                            icon.width: 52
                                            icon.height: 52
                                            icon.color: Theme.muted
                                            display: AbstractButton.IconOnly
                                        }
                                        Text {
                                            Layout.alignment: Qt.AlignHCenter
                                            Layout.maximumWidth: 220
                                            text: bridgeModel.routeDetail
                                            textFormat: Text.PlainText
                                            font.pixelSize: 12
                                            color: Theme.secondaryInk
                                            horizontalAlignment: Text.AlignHCenter
                                            wrapMode: Text.Wrap
                                        }
                                        Button {
                                            objectName: "messaging.qr.try-again"
                                            Layout.alignment: Qt.AlignHCenter
                                            text: "Try again"
                                            flat: true
                                            onClicked: bridgeModel.refresh()
                                        }
                                    }
                                }
                            }
                        }
                        Item { Layout.fillHeight: true; Layout.minimumHeight: 20 }

                        // Values and actions
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 9
                            RouteValueRow {
                                objectName: "messaging.address"
                                Layout.fillWidth: true
                                symbol: "message"
                                title: "Messages address"
                                value: bridgeModel.maskedRecipient
                                copied: copies.copiedValue === MessagingWorkspaceState.Recipient
                                copiedColor: copies.brandGreen
                                copyEnabled: bridgeModel.hasRecipient
                                onCopyRequested: copies.copyRecipient()
                            }
                            RouteValueRow {
                                objectName: "messaging.code"
                                Layout.fillWidth: true
                                symbol: "number"
                                title: "Agent code"
                                value: bridgeModel.hasRouteCode ? bridgeModel.routeCode : "Not issued"
                                copied: copies.copiedValue === MessagingWorkspaceState.Code
                                copiedColor: copies.brandGreen
                                copyEnabled: bridgeModel.hasRouteCode
                                onCopyRequested: copies.copyCode()
                            }
                            PlainButton {
                                objectName: "messaging.open-messages"
                                Layout.fillWidth: true
                                implicitHeight: 40
                                inset: 14
                                cornerRadius: 9
                                text: "Copy code & open Messages"
                                symbol: "message.fill"
                                trailingSymbol: "arrow.up.right"
                                fill: copies.iMessageBlue
                                ink: "white"
                                enabled: bridgeModel.canOpenMessages
                                help: bridgeModel.messagesHandlerNote
                                onClicked: copies.openMessages()
                            }
                            Text {
                                textFormat: Text.PlainText
                                objectName: "messaging.open-messages.note"
                                Layout.fillWidth: true
                                visible: bridgeModel.messagesHandlerNote.length > 0
                                text: bridgeModel.messagesHandlerNote
                                font.pixelSize: 10
                                color: Theme.secondaryInk
                                wrapMode: Text.Wrap
                            }
                            PlainButton {
                                objectName: "messaging.rotate"
                                Layout.fillWidth: true
                                inset: 12
                                textSize: 12
                                text: bridgeModel.routeState === IMessageBridgeModel.Rotating ? "Regenerating\u2026" : "Regenerate code"
                                symbol: "arrow.triangle.2.circlepath"
                                trailingSymbol: ""
                                fill: Qt.rgba(0.975, 0.975, 0.975, 1)
                                ink: Theme.secondaryInk
                                enabled: bridgeModel.canRotate
                                onClicked: bridgeModel.rotateCode()
                            }
                        }
                        Text {
                            Layout.fillWidth: true
                            Layout.topMargin: 12
                            text: "Regenerating immediately invalidates the old QR, code, and sender bindings. The sender still chooses Send in Messages."
                            font.pixelSize: 10
                            color: Theme.muted
                            wrapMode: Text.Wrap
                        }
                    }
                }

                // Conversations card
                WhiteCard {
                    objectName: "messaging.preview-card"
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    implicitHeight: Math.max(610, preview.implicitHeight + 40)
                    ColumnLayout {
                        id: preview
                        anchors.fill: parent
                        anchors.margins: 20
                        spacing: 0
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 12
                            ColumnLayout {
                                Layout.fillWidth: true
                                Layout.alignment: Qt.AlignTop
                                spacing: 5
                                Text {
                                    text: "How it appears in Messages"
                                    font.pixelSize: 15
                                    font.weight: Font.DemiBold
                                    color: Theme.ink
                                }
                                Text {
                                    textFormat: Text.PlainText
                                    Layout.fillWidth: true
                                    text: "The sender's iMessage is blue; ZOLWEXIPRAND replies as the incoming conversation."
                                    font.pixelSize: 12
                                    color: Theme.secondaryInk
                                    wrapMode: Text.Wrap
                                }
                            }
                            RowLayout {
                                objectName: "messaging.relay-chip"
                                Layout.alignment: Qt.AlignTop
                                spacing: 5
                                Rectangle {
                                    width: 6
                                    height: 6
                                    radius: 3
                                    color: bridgeModel.isBlueRelayReady ? copies.iMessageBlue : Theme.muted
                                }
                                Text {
                                    textFormat: Text.PlainText
                                    objectName: "messaging.relay-chip.text"
                                    text: bridgeModel.isBlueRelayReady ? "Relay online" : "Relay check"
                                    font.pixelSize: 10
                                    font.weight: Font.DemiBold
                                    color: Theme.secondaryInk
                                }
                            }
                        }
                        Rectangle {
                            Layout.fillWidth: true
                            Layout.topMargin: 16
                            implicitHeight: bubbles.implicitHeight + 52
                            radius: 12
                            color: Qt.rgba(0.975, 0.975, 0.975, 1)
                            ColumnLayout {
                                id: bubbles
                                anchors.left: parent.left
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                anchors.leftMargin: 10
                                anchors.rightMargin: 10
                                spacing: 10
                                Rectangle {
                                    Layout.alignment: Qt.AlignRight
                                    Layout.maximumWidth: bubbles.width - 48
                                    implicitWidth: senderText.implicitWidth + 24
                                    implicitHeight: senderText.implicitHeight + 16
                                    radius: 16
                                    color: copies.iMessageBlue
                                    TextEdit {
                                        id: senderText
                                        objectName: "messaging.preview.sender"
                                        anchors.centerIn: parent
                                        width: Math.min(implicitWidth, bubbles.width - 72)
                                        readOnly: true
                                        selectByMouse: true
                                        textFormat: TextEdit.PlainText
                                        wrapMode: TextEdit.Wrap
                                        text: bridgeModel.hasRouteCode ? "Connect me to ZOLWEXIPRAND\n" + bridgeModel.routeCode
                                                                       : "Connect me to ZOLWEXIPRAND"
                                        color: "white"
                                        font.pixelSize: 13
                                    }
                                }
                                Rectangle {
                                    Layout.alignment: Qt.AlignLeft
                                    Layout.maximumWidth: bubbles.width - 48
                                    implicitWidth: replyText.implicitWidth + 24
                                    implicitHeight: replyText.implicitHeight + 16
                                    radius: 16
                                    color: Qt.rgba(0.91, 0.91, 0.91, 1)
                                    Text {
                                        id: replyText
                                        anchors.centerIn: parent
                                        width: Math.min(implicitWidth, bubbles.width - 72)
                                        text: "You're connected to ZOLWEXIPRAND. What should I handle?"
                                        font.pixelSize: 13
                                        color: Theme.ink
                                        wrapMode: Text.Wrap
                                    }
                                }
                            }
                        }
                        RowLayout {
                            Layout.fillWidth: true
                            Layout.margins: 12
                            spacing: 6
                            IconLabel {
                                Layout.alignment: Qt.AlignTop
                                Layout.preferredWidth: 18
                                icon.name: Icons.name("checkmark.shield")
                                icon.width: 13
                                icon.height: 13
                                icon.color: Theme.secondaryInk
                                display: AbstractButton.IconOnly
                            }
                            Text {
                                Layout.fillWidth: true
                                text: "Blue delivery is real only when the configured address is registered with iMessage and the iMessage relay is online. A Twilio SMS number will remain green."
                                font.pixelSize: 10
                                color: Theme.secondaryInk
                                wrapMode: Text.Wrap
                            }
                        }
                        Item { Layout.fillHeight: true }
                    }
                }
            }
        }
    }
}
