import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kov
import Kov.Host
import Kov.Design
import Kov.Payments

// Agent Payment: the agent's funds and Stripe setup, top-ups, the spending policy draft with
// its limits and permissions, and how the service enforces it. Everything lives in the payment
// store; every control calls one store operation and every text comes from the screen object.
ColumnLayout {
    id: view
    property AgentPaymentStore paymentStore
    property DesktopBrowserModel browser
    property var agents: []
    property bool isAuthenticated: false
    readonly property alias screen: screen
    readonly property color brandGreen: Qt.rgba(0.275, 0.424, 0.3, 1)
    readonly property color alertRed: "#d13b30"

    objectName: "agent-payment-view"
    spacing: 22
    Accessible.role: Accessible.Pane
    Accessible.name: "agent-payment-view"

    AgentPaymentScreen {
        id: screen
        store: view.paymentStore
        agents: view.agents
        isAuthenticated: view.isAuthenticated
    }

    Component.onCompleted: if (view.isAuthenticated && view.paymentStore) view.paymentStore.refresh(view.browser)
    onIsAuthenticatedChanged: if (view.isAuthenticated && view.paymentStore) view.paymentStore.refresh(view.browser)

    SectionHeader {
        Layout.fillWidth: true
        eyebrow: "Agent Payment"
        title: "Give an agent a controlled spending envelope"
        detail: "Set what an agent may buy, how much it may spend, and when it must stop for your approval. Funding and every enforcement decision remain server-side."
    }

    // ---- Message banner
    Rectangle {
        objectName: "payment.banner"
        visible: screen.hasMessage
        Layout.fillWidth: true
        implicitHeight: bannerRow.implicitHeight + 24
        radius: 10
        readonly property color tint: screen.messageIsError ? view.alertRed : view.brandGreen
        color: Qt.rgba(tint.r, tint.g, tint.b, 0.08)
        Accessible.role: Accessible.AlertMessage
        Accessible.name: screen.messageText
        RowLayout {
            id: bannerRow
            x: 12
            y: 12
            width: parent.width - 24
            spacing: 10
            IconLabelItem {
                Layout.alignment: Qt.AlignTop
                symbol: screen.messageIsError ? "exclamationmark.triangle.fill" : "checkmark.circle.fill"
                tint: parent.parent.tint
            }
            Text {
                objectName: "payment.banner.text"
                Layout.fillWidth: true
                text: screen.messageText
                textFormat: Text.PlainText
                font.pixelSize: 13
                color: Theme.ink
                wrapMode: Text.WordWrap
            }
            TorvaneIconButton {
                objectName: "payment.banner.close"
                Layout.alignment: Qt.AlignTop
                symbol: "xmark"
                help: "Dismiss"
                onClicked: view.paymentStore.dismissMessages()
            }
        }
    }

    // ---- Funds and summary
    RowLayout {
        Layout.fillWidth: true
        spacing: 14

        PaymentCard {
            objectName: "payment.funding"
            Layout.preferredWidth: 1
            minimumHeight: 260
            Accessible.name: "Agent funds"

            RowLayout {
                Layout.fillWidth: true
                IconLabelItem { symbol: "wallet.bifold.fill"; tint: Theme.ink }
                Text {
                    text: "Agent funds"
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                    color: Theme.ink
                }
                Item { Layout.fillWidth: true }
                StatusPill {
                    objectName: "payment.fundingStatus"
                    title: screen.fundingStatusTitle
                    tone: screen.fundingTone
                    isProminent: true
                }
            }
            Text {
                textFormat: Text.PlainText
                objectName: "payment.balance"
                text: screen.balanceText
                font.pixelSize: 38
                font.weight: Font.DemiBold
                color: Theme.ink
            }
            Text {
                objectName: "payment.fundingDetail"
                Layout.fillWidth: true
                text: screen.fundingDetail
                textFormat: Text.PlainText
                font.pixelSize: 13
                color: Theme.secondaryInk
                wrapMode: Text.WordWrap
            }
            ColumnLayout {
                visible: screen.isReady
                Layout.fillWidth: true
                spacing: 10
                AmountStepper {
                    objectName: "payment.topup"
                    title: "Add from funding bank"
                    amountText: screen.topupAmountText
                    canIncrease: screen.canIncreaseTopup
                    canDecrease: screen.canDecreaseTopup
                    onStep: (direction) => view.paymentStore.stepTopupAmount(direction)
                }
                RowLayout {
                    Layout.fillWidth: true
                    Button {
                        objectName: "payment.refresh"
                        text: "Refresh"
                        enabled: screen.refreshEnabled
                        onClicked: view.paymentStore.refresh(view.browser)
                    }
                    Item { Layout.fillWidth: true }
                    Button {
                        objectName: "payment.addCredit"
                        text: screen.addCreditTitle
                        highlighted: true
                        enabled: screen.addCreditEnabled
                        onClicked: view.paymentStore.addCredit(view.browser)
                    }
                }
            }
            Button {
                objectName: "payment.setup"
                visible: !screen.isReady
                text: screen.setupTitle
                highlighted: true
                enabled: screen.setupEnabled
                onClicked: view.paymentStore.startSetup(view.browser)
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 6
                IconLabelItem { Layout.alignment: Qt.AlignTop; symbol: "lock.shield.fill"; icon.width: 12; icon.height: 12 }
                Text {
                    Layout.fillWidth: true
                    text: "Stripe hosts identity and bank setup. Kov AI stores only Stripe IDs, balances, and policy state—not bank or card credentials."
                    font.pixelSize: 11
                    color: Theme.secondaryInk
                    wrapMode: Text.WordWrap
                }
            }
        }

        PaymentCard {
            objectName: "payment.summary"
            Layout.preferredWidth: 1
            minimumHeight: 260
            Accessible.name: "Draft policy"

            RowLayout {
                Layout.fillWidth: true
                Text {
                    text: "Draft policy"
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                    color: Theme.ink
                }
                Item { Layout.fillWidth: true }
                StatusPill {
                    objectName: "payment.draftStatus"
                    title: screen.draftPillTitle
                    tone: screen.draftPillTone
                    isProminent: true
                }
            }
            SummaryRow { objectName: "payment.summary.agent"; title: "Agent"; value: screen.summaryAgent }
            SummaryRow { objectName: "payment.summary.monthly"; title: "Monthly limit"; value: screen.summaryMonthly }
            SummaryRow { objectName: "payment.summary.perPurchase"; title: "Per purchase"; value: screen.summaryPerPurchase }
            SummaryRow { objectName: "payment.summary.automatic"; title: "Automatic spend"; value: screen.summaryAutomatic }
            TorvaneDivider { Layout.fillWidth: true }
            Text {
                textFormat: Text.PlainText
                objectName: "payment.saveState"
                Layout.fillWidth: true
                text: screen.saveStateText
                font.pixelSize: 11
                color: Theme.secondaryInk
                wrapMode: Text.WordWrap
            }
        }
    }

    // ---- Limits and permissions
    RowLayout {
        Layout.fillWidth: true
        spacing: 14

        PaymentCard {
            objectName: "payment.limits"
            Layout.preferredWidth: 1
            spacing: 18
            Accessible.name: "Spend limits"

            RowLayout {
                IconLabelItem { symbol: "gauge.with.dots.needle.67percent"; tint: Theme.ink }
                Text {
                    text: "Spend limits"
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                    color: Theme.ink
                }
            }
            AmountStepper {
                objectName: "payment.monthly"
                title: "Monthly envelope"
                amountText: screen.monthlyLimitText
                canIncrease: screen.canIncreaseMonthly
                canDecrease: screen.canDecreaseMonthly
                onStep: (direction) => view.paymentStore.stepMonthlyLimit(direction)
            }
            AmountStepper {
                objectName: "payment.perPurchase"
                title: "Per-purchase cap"
                amountText: screen.perPurchaseLimitText
                canIncrease: screen.canIncreasePerPurchase
                canDecrease: screen.canDecreasePerPurchase
                onStep: (direction) => view.paymentStore.stepPerPurchaseLimit(direction)
            }
            AmountStepper {
                objectName: "payment.threshold"
                title: "Require approval above"
                amountText: screen.approvalThresholdText
                enabled: screen.thresholdEnabled
                canIncrease: screen.canIncreaseThreshold
                canDecrease: screen.canDecreaseThreshold
                onStep: (direction) => view.paymentStore.stepApprovalThreshold(direction)
            }
            RowLayout {
                objectName: "payment.validation"
                visible: screen.firstValidationIssue.length > 0
                Layout.fillWidth: true
                spacing: 6
                IconLabelItem { symbol: "exclamationmark.triangle.fill"; tint: view.alertRed }
                Text {
                    textFormat: Text.PlainText
                    objectName: "payment.validation.text"
                    Layout.fillWidth: true
                    text: screen.firstValidationIssue
                    font.pixelSize: 11
                    color: view.alertRed
                    wrapMode: Text.WordWrap
                }
            }
            RowLayout {
                Layout.fillWidth: true
                Button {
                    objectName: "payment.discard"
                    text: "Discard Changes"
                    enabled: screen.discardEnabled
                    onClicked: view.paymentStore.discardChanges()
                }
                Item { Layout.fillWidth: true }
                Button {
                    objectName: "payment.save"
                    text: screen.saveTitle
                    highlighted: true
                    enabled: screen.saveEnabled
                    onClicked: view.paymentStore.savePolicy(view.browser)
                }
            }
        }

        PaymentCard {
            objectName: "payment.permissions"
            Layout.preferredWidth: 1
            spacing: 18
            Accessible.name: "Agent permissions"

            RowLayout {
                IconLabelItem { symbol: "checkmark.shield.fill"; tint: Theme.ink }
                Text {
                    text: "Agent permissions"
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                    color: Theme.ink
                }
            }
            RowLayout {
                Layout.fillWidth: true
                Text {
                    text: "Assigned agent"
                    font.pixelSize: 13
                    color: Theme.ink
                }
                Item { Layout.fillWidth: true }
                ComboBox {
                    objectName: "payment.agent"
                    Accessible.name: "Assigned agent"
                    Layout.preferredWidth: 200
                    model: screen.agentNames
                    currentIndex: screen.agentIndex
                    displayText: currentIndex < 0 ? "" : currentText
                    onActivated: (index) => screen.chooseAgent(index)
                }
            }
            Switch {
                objectName: "payment.automatic"
                Layout.fillWidth: true
                text: "Allow automatic purchases below threshold"
                checked: screen.allowsAutomaticPurchases
                onToggled: view.paymentStore.setDraftAllowsAutomaticPurchases(checked)
            }
            Switch {
                objectName: "payment.paused"
                Layout.fillWidth: true
                text: "Pause all agent spending"
                checked: screen.isPaused
                onToggled: view.paymentStore.setDraftPaused(checked)
            }
            Text {
                text: "Allowed categories"
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: Theme.ink
            }
            GridLayout {
                Layout.fillWidth: true
                columns: 2
                columnSpacing: 12
                rowSpacing: 10
                Repeater {
                    model: screen.categories
                    CategoryButton {
                        required property var model
                        objectName: "payment.category." + model.raw
                        Layout.fillWidth: true
                        Layout.minimumWidth: 10
                        text: model.label
                        symbol: model.symbol
                        allowed: model.allowed
                        onClicked: view.paymentStore.toggleCategory(model.raw)
                    }
                }
            }
        }
    }

    // ---- Enforcement
    PaymentCard {
        objectName: "payment.enforcement"
        spacing: 14
        Accessible.name: "Server-enforced before every purchase"
        RowLayout {
            Layout.fillWidth: true
            spacing: 14
            Rectangle {
                Layout.alignment: Qt.AlignTop
                implicitWidth: 42
                implicitHeight: 42
                radius: 10
                color: Qt.rgba(view.brandGreen.r, view.brandGreen.g, view.brandGreen.b, 0.12)
                IconLabelItem {
                    anchors.centerIn: parent
                    symbol: "lock.rectangle.stack.fill"
                    tint: view.brandGreen
                    icon.width: 22
                    icon.height: 22
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 5
                Text {
                    text: "Server-enforced before every purchase"
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                    color: Theme.ink
                }
                Text {
                    Layout.fillWidth: true
                    text: "Paused wallets, blocked categories, per-purchase limits, monthly limits, and approval thresholds are evaluated in that order. A draft on this computer never authorizes a transaction by itself."
                    font.pixelSize: 13
                    color: Theme.secondaryInk
                    wrapMode: Text.WordWrap
                }
            }
        }
    }
}
