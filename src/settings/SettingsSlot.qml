import QtQuick
import QtQuick.Layouts
import Kov
import Kov.Host

// A place in the settings form for a section that another room builds. The shell names the
// section's file by address; until a room provides one, the place says so instead of
// pretending. The section is given the model and sized to the form's width. A section that
// opens a page elsewhere (a billing tab) says so with its own `openDestination` signal, which
// the slot passes on so that the pane steps aside.
Loader {
    id: slot
    property string title
    property url address
    property DesktopBrowserModel browser
    signal openDestination()

    objectName: "settings.slot." + title
    Layout.fillWidth: true
    Component.onCompleted: {
        if (address.toString().length > 0)
            setSource(address, { browser: slot.browser })
        else
            sourceComponent = pending
    }

    Connections {
        target: slot.item
        ignoreUnknownSignals: true
        function onOpenDestination() { slot.openDestination() }
    }

    Component {
        id: pending
        SettingsPendingSection { title: slot.title }
    }
}
