import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kov
import Kov.Host
import Kov.Design
import Kov.Payments
import Kov.Connectors

// The pricing route: a picker between the plans and Agent Payment, over the theme's backdrop.
// The section chosen is remembered; what the payment screen shows lives in the payment store,
// so switching sections loses nothing.
Item {
    id: billing
    property DesktopBrowserModel browser
    property WorkspaceStore store
    property AgentPaymentStore paymentStore
    readonly property bool isAuthenticated: browser ? browser.workspaceSessionState.isAuthenticated : false
    readonly property alias viewState: vs

    objectName: "route.pricing"
    Accessible.role: Accessible.Pane
    Accessible.name: "Billing"

    BillingViewState {
        id: vs
        browser: billing.browser
    }

    CinematicBackdrop {
        anchors.fill: parent
        intensity: 0.58
    }

    Flickable {
        id: scroller
        objectName: "billing.scroller"
        anchors.fill: parent
        contentWidth: width
        contentHeight: page.implicitHeight + 72
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ColumnLayout {
            id: page
            width: Math.min(scroller.width - 84, 1080)
            x: (scroller.width - width) / 2
            y: 36
            spacing: 22

            SegmentedPicker {
                id: picker
                objectName: "billing-section-picker"
                Accessible.name: "Billing section"
                Layout.preferredWidth: Math.min(420, page.width)
                currentIndex: vs.sectionIndex
                Repeater {
                    model: vs.sectionTitles
                    PickerSegment {
                        required property string modelData
                        required property int index
                        objectName: "billing.section." + index
                        text: modelData
                        onClicked: vs.chooseSection(index)
                    }
                }
            }

            Loader {
                id: section
                objectName: "billing.section"
                Layout.fillWidth: true
                sourceComponent: vs.showsAgentPayment ? paymentSection : plansSection
            }
        }
    }

    Component {
        id: plansSection
        PricingView {
            plans: billing.store ? billing.store.plans : []
            comparisonTiles: vs.comparisonTiles
            onPlanSelected: (planID, name) => vs.selectPlan(planID, name)
            buttonTitle: (planID, name, featured) => vs.planButtonTitle(planID, name, featured)
        }
    }
    Component {
        id: paymentSection
        AgentPaymentView {
            paymentStore: billing.paymentStore
            browser: billing.browser
            agents: billing.store ? billing.store.agents : []
            isAuthenticated: billing.isAuthenticated
        }
    }
}
