import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kov
import "design"

Rectangle {
    id: view
    property string message
    signal retry()

    objectName: "account-unavailable-gate"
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
            text: view.message
            font.pixelSize: 13
            color: Theme.secondaryInk
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
        }
        Button {
            objectName: "auth.retry"
            Accessible.name: "auth.retry"
            Layout.alignment: Qt.AlignHCenter
            text: "Try again"
            highlighted: true
            onClicked: view.retry()
        }
        Text {
            objectName: "auth.manageAccount"
            Layout.fillWidth: true
            text: "<a href=\"account\">Create or manage your account at " + ShellContext.publicWebsiteHost + "</a>"
            textFormat: Text.StyledText
            linkColor: Theme.secondaryInk
            font.pixelSize: 11
            font.weight: Font.Medium
            horizontalAlignment: Text.AlignHCenter
            onLinkActivated: Qt.openUrlExternally(ShellContext.accountSignUpURL)
        }
    }
}
