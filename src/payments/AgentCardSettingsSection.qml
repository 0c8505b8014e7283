import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kov
import Kov.Host
import Kov.Design
import Kov.Payments

// "Agent wallet": the Agentcard wallet's connection and cards, connecting through the
// provider's authorization page, and a link to its web application.
PaymentsSettingsSection {
    id: section
    property DesktopBrowserModel browser
    readonly property alias wallet: wallet
    signal openDestination()

    objectName: "settings.wallet"
    title: "Agent wallet"
    rowSpacing: 20

    AgentCardSettings {
        id: wallet
        objectName: "settings.wallet.state"
        browser: section.browser
        onAuthorizationOpened: section.openDestination()
    }
    Component.onCompleted: wallet.request("")

    RowLayout {
        Layout.fillWidth: true
        IconLabelItem { symbol: "creditcard"; tint: Theme.ink; icon.width: 18; icon.height: 18 }
        Text {
            text: "Agentcard"
            font.pixelSize: 20
            font.weight: Font.DemiBold
            color: Theme.ink
        }
        Item { Layout.fillWidth: true }
        Text {
            textFormat: Text.PlainText
            objectName: "wallet.status"
            text: wallet.statusText
            font.pixelSize: 13
            color: Theme.secondaryInk
        }
    }

    ColumnLayout {
        visible: wallet.showsWallet
        Layout.fillWidth: true
        spacing: 10
        Text {
            objectName: "wallet.email"
            visible: text.length > 0
            text: wallet.walletEmail
            textFormat: Text.PlainText
            font.pixelSize: 13
            color: Theme.secondaryInk
        }
        Text {
            textFormat: Text.PlainText
            objectName: "wallet.cardCount"
            text: wallet.cardCountText
            font.pixelSize: 13
            color: Theme.ink
        }
        Repeater {
            model: wallet.cards
            Rectangle {
                required property string number
                required property string mode
                required property int index
                objectName: "wallet.card." + index
                Layout.fillWidth: true
                implicitHeight: cardRow.implicitHeight + 36
                radius: 12
                color: Theme.surfaceMuted
                RowLayout {
                    id: cardRow
                    x: 18
                    y: 18
                    width: parent.width - 36
                    Text {
                        text: number
                        textFormat: Text.PlainText
                        font.pixelSize: 13
                        color: Theme.ink
                    }
                    Item { Layout.fillWidth: true }
                    Text {
                        text: mode
                        textFormat: Text.PlainText
                        font.pixelSize: 13
                        color: Theme.secondaryInk
                    }
                }
            }
        }
    }
    Text {
        objectName: "wallet.authorizationSaved"
        visible: wallet.showsAuthorizationSaved
        Layout.fillWidth: true
        text: "Your authorization is saved. Refresh to check your cards."
        font.pixelSize: 13
        color: Theme.ink
        wrapMode: Text.WordWrap
    }
    Text {
        Layout.fillWidth: true
        text: "Kov AI can verify your account and show card summaries. Agent purchases and card funding are not enabled by this connection."
        font.pixelSize: 13
        color: Theme.secondaryInk
        wrapMode: Text.WordWrap
    }
    Text {
        objectName: "wallet.error"
        visible: wallet.error.length > 0
        Layout.fillWidth: true
        text: wallet.error
        textFormat: Text.PlainText
        font.pixelSize: 13
        color: Theme.secondaryInk
        wrapMode: Text.WordWrap
        Accessible.role: Accessible.AlertMessage
        Accessible.name: "Wallet error: " + wallet.error
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 10
        Button {
            objectName: "wallet.connect"
            visible: wallet.showsConnect
            text: "Connect wallet"
            enabled: wallet.connectEnabled
            onClicked: wallet.request("connect")
        }
        Button {
            objectName: "wallet.refresh"
            text: "Refresh wallet"
            enabled: !wallet.busy
            onClicked: wallet.refreshWallet()
        }
        Item { Layout.fillWidth: true }
        Button {
            objectName: "wallet.webApp"
            visible: wallet.showsWebAppLink
            flat: true
            text: "Open Agentcard ↗"
            Accessible.role: Accessible.Link
            onClicked: wallet.openWebApp()
        }
    }
}
