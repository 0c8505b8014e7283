import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kov
import Kov.Design
import Kov.Shell

// The window of a run in which the web engine cannot start at all (root with the sandbox
// on): starting it would end the process before any window showed, so this run shows why
// instead of the workspace.
ApplicationWindow {
    id: window
    objectName: "sandboxProblemWindow"
    title: "Kov AI"
    width: 640
    height: 420
    visible: true
    color: Theme.workspace

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(480, parent.width - 80)
        spacing: 16
        BrandMark {
            size: 58
            Layout.alignment: Qt.AlignHCenter
        }
        Text {
            Layout.fillWidth: true
            text: "Kov AI cannot show its workspace"
            font.pixelSize: 22
            font.weight: Font.DemiBold
            color: Theme.ink
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }
        Text {
            objectName: "web-sandbox-problem"
            Layout.fillWidth: true
            textFormat: Text.PlainText
            text: ShellContext.webSandboxProblem
            font.pixelSize: 13
            color: Theme.secondaryInk
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }
        Button {
            id: quitButton
            objectName: "sandbox.quit"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 4
            text: "Quit Kov AI"
            focus: true
            Keys.onReturnPressed: if (quitButton.enabled) quitButton.clicked()
            Keys.onEnterPressed: if (quitButton.enabled) quitButton.clicked()
            onClicked: Qt.quit()
            contentItem: Text {
                textFormat: Text.PlainText
                text: quitButton.text
                color: Theme.controlInk
                font.pixelSize: 13
                font.weight: Font.DemiBold
                horizontalAlignment: Text.AlignHCenter
            }
            background: Rectangle {
                implicitWidth: 120
                implicitHeight: 36
                radius: 8
                color: Theme.control
                FocusRing { control: quitButton; controlRadius: 8 }
            }
        }
    }

    Shortcut {
        sequence: "Ctrl+Q"
        onActivated: Qt.quit()
    }
}
