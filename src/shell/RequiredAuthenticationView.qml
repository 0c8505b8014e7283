import QtQuick
import Kov
import Kov.Host
import Kov.Design
import Kov.Account

// The inline sign-in of the gate.
Rectangle {
    objectName: "account-required-gate"
    color: Theme.workspace
    Accessible.role: Accessible.Pane
    Accessible.name: "account-required-gate"
    property DesktopBrowserModel browser

    CinematicBackdrop {
        anchors.fill: parent
        intensity: 0.68
    }
    DesktopAuthenticationView {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 610)
        height: Math.min(parent.height - 48, 720)
        browser: parent.browser
        allowsDismissal: false
    }
}
