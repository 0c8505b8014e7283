import QtQuick
import Kov
import "design"

// The inline sign-in of the gate.
Rectangle {
    objectName: "account-required-gate"
    color: Theme.workspace
    Accessible.role: Accessible.Pane
    Accessible.name: "account-required-gate"

    CinematicBackdrop {
        anchors.fill: parent
        intensity: 0.68
    }
    ScreenPlaceholder {
        anchors.fill: parent
        screenName: "DesktopAuthenticationView"
        purpose: "Sign in or create your Kov AI account"
    }
}
