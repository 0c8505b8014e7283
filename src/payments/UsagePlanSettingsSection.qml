import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kov
import Kov.Host
import Kov.Design
import Kov.Payments

// "Usage and plan": the account's plan and monthly turns, the pause banner, upgrades through
// the hosted checkout, the subscription portal and the App Store link.
PaymentsSettingsSection {
    id: section
    property DesktopBrowserModel browser
    readonly property alias usage: usage
    signal openDestination()

    objectName: "settings.usagePlan"
    title: "Usage and plan"
    rowSpacing: 24

    UsagePlanSettings {
        id: usage
        objectName: "settings.usagePlan.state"
        browser: section.browser
        onBillingOpened: section.openDestination()
    }
    Component.onCompleted: usage.loadStatus()

    ColumnLayout {
        visible: usage.hasState
        Layout.fillWidth: true
        spacing: 24

        // Pause banner
        Rectangle {
            objectName: "usage.pauseBanner"
            visible: usage.showsPauseBanner
            Layout.fillWidth: true
            implicitHeight: pause.implicitHeight + 36
            radius: 12
            color: Theme.surfaceMuted
            Accessible.role: Accessible.AlertMessage
            Accessible.name: "Agent replies paused"
            ColumnLayout {
                id: pause
                x: 18
                y: 18
                width: parent.width - 36
                spacing: 8
                RowLayout {
                    spacing: 6
                    IconLabelItem { symbol: "pause.circle"; tint: Theme.ink }
                    Text {
                        text: "Agent replies paused"
                        font.pixelSize: 15
                        font.weight: Font.DemiBold
                        color: Theme.ink
                    }
                }
                Text {
                    objectName: "usage.pauseMessage"
                    Layout.fillWidth: true
                    text: usage.pauseMessage
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    color: Theme.ink
                    wrapMode: Text.WordWrap
                }
                Text {
                    textFormat: Text.PlainText
                    visible: usage.resetText.length > 0
                    text: usage.resetText
                    font.pixelSize: 11
                    color: Theme.secondaryInk
                }
            }
        }

        // Usage card
        Rectangle {
            objectName: "usage.card"
            Layout.fillWidth: true
            implicitHeight: card.implicitHeight + 44
            radius: 14
            color: Theme.surfaceMuted
            ColumnLayout {
                id: card
                x: 22
                y: 22
                width: parent.width - 44
                spacing: 12
                RowLayout {
                    Layout.fillWidth: true
                    Text {
                        objectName: "usage.plan"
                        text: usage.planTitle
                        textFormat: Text.PlainText
                        font.pixelSize: 23
                        font.weight: Font.DemiBold
                        color: Theme.ink
                    }
                    Item { Layout.fillWidth: true }
                    Text {
                        text: "Current plan"
                        font.pixelSize: 12
                        color: Theme.secondaryInk
                    }
                }
                ProgressBar {
                    objectName: "usage.bar"
                    visible: usage.hasTurnLimit
                    Layout.fillWidth: true
                    from: 0
                    to: 1
                    value: usage.usageFraction
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "usage.line"
                    text: usage.usageLine
                    font.pixelSize: 13
                    color: Theme.secondaryInk
                }
                Text {
                    Layout.fillWidth: true
                    text: "A turn is one submitted agent request. Usage is shared across your devices. Service capacity and voice allowances are separate."
                    font.pixelSize: 12
                    lineHeight: 1.2
                    color: Theme.secondaryInk
                    wrapMode: Text.WordWrap
                }
            }
        }

        // Upgrade rows
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0
            visible: upgradeRows.count > 0
            Repeater {
                id: upgradeRows
                model: usage.upgrades
                ColumnLayout {
                    required property string planID
                    required property string name
                    required property string detail
                    required property string buttonTitle
                    required property bool isCurrent
                    required property bool available
                    Layout.fillWidth: true
                    spacing: 0
                    RowLayout {
                        Layout.fillWidth: true
                        Layout.topMargin: 14
                        Layout.bottomMargin: 14
                        spacing: 20
                        ColumnLayout {
                            spacing: 6
                            Text {
                                text: name
                                textFormat: Text.PlainText
                                font.pixelSize: 15
                                font.weight: Font.DemiBold
                                color: Theme.ink
                            }
                            Text {
                                text: detail
                                textFormat: Text.PlainText
                                font.pixelSize: 12
                                color: Theme.secondaryInk
                            }
                        }
                        Item { Layout.fillWidth: true }
                        Button {
                            id: upgrade
                            objectName: "usage.upgrade." + planID
                            text: buttonTitle
                            enabled: !isCurrent && !usage.loading && available
                            onClicked: usage.checkout(planID)
                            // The plan's name comes from the service: never markup.
                            contentItem: Text {
                                text: upgrade.text
                                textFormat: Text.PlainText
                                font: upgrade.font
                                color: Theme.ink
                                opacity: upgrade.enabled ? 1 : 0.45
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                                elide: Text.ElideRight
                            }
                        }
                    }
                    TorvaneDivider { Layout.fillWidth: true }
                }
            }
        }

        Text {
            visible: !usage.purchasesEnabled
            Layout.fillWidth: true
            text: "Upgrades are being prepared and are not available yet. You will not be charged."
            font.pixelSize: 12
            color: Theme.secondaryInk
            wrapMode: Text.WordWrap
        }
        Button {
            objectName: "usage.portal"
            visible: usage.billingPortalAvailable
            text: "Manage subscription"
            enabled: !usage.loading
            onClicked: usage.openPortal()
        }
        Button {
            objectName: "usage.appStore"
            visible: usage.showsAppStoreLink
            flat: true
            text: "Manage App Store subscription"
            Accessible.role: Accessible.Link
            onClicked: usage.openAppStore()
        }
    }

    ProgressSpinner {
        objectName: "usage.loading"
        visible: usage.loading
        running: usage.loading
    }
    Text {
        objectName: "usage.message"
        visible: usage.message.length > 0
        Layout.fillWidth: true
        text: usage.message
        textFormat: Text.PlainText
        font.pixelSize: 13
        color: Theme.secondaryInk
        wrapMode: Text.WordWrap
    }
    Button {
        objectName: "usage.refresh"
        text: "Refresh usage"
        enabled: !usage.loading
        onClicked: usage.loadStatus()
    }
}
