import QtQuick
import QtWebEngine

Window {
    id: window
    property bool pageLoaded: false
    width: 1480
    height: 900
    visible: true
    title: "Floor"

    WebEngineView {
        anchors.fill: parent
        url: "data:text/html,<html><body style='background:%23F6F3EA;font-family:sans-serif'><h1>Kov AI</h1><p>Home</p></body></html>"
        onLoadingChanged: (request) => {
            if (request.status === WebEngineView.LoadSucceededStatus)
                window.pageLoaded = true
        }
    }
}
