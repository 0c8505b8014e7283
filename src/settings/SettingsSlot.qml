import QtQuick
import QtQuick.Layouts
import Kov

// A place in the settings form for a section that another room builds. The shell names the
// section's file by address; until a room provides one, the place says so instead of
// pretending. The section is given the model and sized to the form's width.
Loader {
    id: slot
    property string title
    property url address
    property DesktopBrowserModel browser

    objectName: "settings.slot." + title
    Layout.fillWidth: true
    Component.onCompleted: {
        if (address.toString().length > 0)
            setSource(address, { browser: slot.browser })
        else
            sourceComponent = pending
    }

    Component {
        id: pending
        SettingsPendingSection { title: slot.title }
    }
}
