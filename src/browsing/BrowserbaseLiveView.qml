import QtQuick
import QtWebEngine
import Kov
import Kov.Host
import Kov.Browsing

// One cloud browser's live-view page, locked down: its own off-the-record profile, only the
// addresses a live view may show, no window, download, permission, context menu or tools.
// Without interactive it is a picture: input reaches nothing in it.
Item {
    id: liveView

    property url url
    property url browserRunnerBase
    property bool interactive: false
    property DesktopBrowserModel browser: null
    // The provider's live-view domain; the build's unless the parent passes another.
    property alias liveViewDomain: controller.liveViewDomain
    readonly property alias controller: controller
    readonly property alias engineView: engineView

    LiveViewController {
        id: controller
        objectName: "liveView.controller"
        view: engineView
        browser: liveView.browser
        browserRunnerBase: liveView.browserRunnerBase
        liveViewURL: liveView.url
    }

    Rectangle {
        anchors.fill: parent
        color: "black"
    }

    WebEngineView {
        id: engineView
        objectName: "liveView.engine"
        anchors.fill: parent
        profile: controller.profile
        backgroundColor: "black"
        // A disabled item takes neither pointer nor keyboard: the card's copy only shows.
        enabled: liveView.interactive
        settings.javascriptCanOpenWindows: false
        settings.localContentCanAccessFileUrls: false
        settings.localContentCanAccessRemoteUrls: false
        settings.navigateOnDropEnabled: false
        settings.webRTCPublicInterfacesOnly: true
        settings.pluginsEnabled: false
        settings.unknownUrlSchemePolicy: WebEngineSettings.DisallowUnknownUrlSchemes

        onNavigationRequested: function(request) {
            if (controller.allowsNavigation(request.url, true))
                request.accept()
            else
                request.reject()
        }
        // Nothing the page does opens a window: the request is left unanswered.
        onNewWindowRequested: function(request) { }
        onFeaturePermissionRequested: function(securityOrigin, feature) {
            engineView.grantFeaturePermission(securityOrigin, feature, false)
        }
        onContextMenuRequested: function(request) { request.accepted = true }
        onRegisterProtocolHandlerRequested: function(request) { request.reject() }
        onFileSystemAccessRequested: function(request) { request.reject() }
        onLoadingChanged: function(info) {
            if (info.status !== WebEngineView.LoadStartedStatus)
                controller.loadEnded()
        }
    }

    Connections {
        target: controller.profile
        function onDownloadRequested(download) {
            download.cancel()
            controller.downloadCancelled()
        }
    }
}
