import QtQuick
import QtWebEngine

Window {
    id: window
    property string html
    property url address
    width: 1480
    height: 900
    visible: true
    title: "Floor"

    WebEngineView {
        anchors.fill: parent
        profile: WebEngineProfile {
            storageName: "floor"
            offTheRecord: false
            httpCacheType: WebEngineProfile.DiskHttpCache
            persistentCookiesPolicy: WebEngineProfile.AllowPersistentCookies
        }
        Component.onCompleted: {
            if (window.html.length > 0)
                loadHtml(window.html, window.address)
            else
                url = window.address
        }
    }
}
