import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kov
import Kov.Design
import Kov.Shell

Rectangle {
    id: view
    property string message
    // What the user can do, beside the service's own words.
    property string hint
    // A retry is under way.
    property bool retrying: false
    signal retry()

    objectName: "account-unavailable-gate"
    // The one thing to do here is one key away.
    Component.onCompleted: retryButton.forceActiveFocus()
    // The button gives up the focus while it is disabled; it takes it back afterwards.
    onRetryingChanged: if (!retrying) retryButton.forceActiveFocus()
    color: Theme.workspace
    Accessible.role: Accessible.Pane
    Accessible.name: "account-unavailable-gate"

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(480, parent.width) - 80
        spacing: 16
        BrandMark {
            size: 58
            Layout.alignment: Qt.AlignHCenter
        }
        Text {
            Layout.fillWidth: true
            text: "Kov AI account service unavailable"
            font.pixelSize: 22
            font.weight: Font.DemiBold
            color: Theme.ink
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }
        Text {
            objectName: "account-unavailable-message"
            Layout.fillWidth: true
            textFormat: Text.PlainText
            text: view.message
            font.pixelSize: 13
            color: Theme.secondaryInk
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
        }
        Text {
            objectName: "account-unavailable-hint"
            Layout.fillWidth: true
            visible: view.hint.length > 0
            textFormat: Text.PlainText
            text: view.hint
            font.pixelSize: 12
            color: Theme.muted
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
        }
        Button {
            id: retryButton
            objectName: "auth.retry"
            Accessible.name: view.retrying ? "Checking…" : "Try again"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 4
            text: view.retrying ? "Checking…" : "Try again"
            enabled: !view.retrying
            leftPadding: 18
            rightPadding: 18
            Keys.onReturnPressed: if (retryButton.enabled) retryButton.clicked()
            Keys.onEnterPressed: if (retryButton.enabled) retryButton.clicked()
            onClicked: view.retry()
            contentItem: Item {
                implicitWidth: retryRow.implicitWidth
                implicitHeight: retryRow.implicitHeight
                Row {
                    id: retryRow
                    anchors.centerIn: parent
                    spacing: 8
                    ProgressSpinner {
                        objectName: "auth.retry.progress"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: view.retrying
                        running: view.retrying
                        color: Theme.controlInk
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        textFormat: Text.PlainText
                        text: retryButton.text
                        color: Theme.controlInk
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                    }
                }
            }
            background: Rectangle {
                implicitWidth: 120
                implicitHeight: 36
                radius: 8
                color: Theme.control
                opacity: view.retrying ? 0.85 : 1
                FocusRing { control: retryButton; controlRadius: 8 }
            }
        }
        AbstractButton {
            id: manageLink
            objectName: "auth.manageAccount"
            Layout.fillWidth: true
            focusPolicy: Qt.StrongFocus
            Accessible.role: Accessible.Link
            Accessible.name: text
            text: "Create or manage your account at " + ShellContext.publicWebsiteHost
            Keys.onReturnPressed: if (manageLink.enabled) manageLink.clicked()
            Keys.onEnterPressed: if (manageLink.enabled) manageLink.clicked()
            onClicked: ShellContext.openAccountSignUpPage()
            background: Item {
                FocusRing { control: manageLink; controlRadius: 4 }
            }
            contentItem: Text {
                textFormat: Text.PlainText
                text: manageLink.text
                color: Theme.secondaryInk
                font.pixelSize: 11
                font.weight: Font.Medium
                font.underline: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
            }
            HoverHandler { cursorShape: Qt.PointingHandCursor }
        }
    }
}
