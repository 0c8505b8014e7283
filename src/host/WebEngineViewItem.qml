import QtQuick
import QtWebEngine

// The engine's view behind one WebEngineViewHandle. It decides nothing itself: every
// question goes to the handle, which asks the model.
WebEngineView {
    id: view

    property QtObject handle: null
    // The main web view hosts the service; in-app tabs browse the web.
    property bool mainView: true
    // Pages of the service may play media without a click (the voice companion's too).
    property bool autoplay: mainView

    settings.javascriptCanOpenWindows: true
    settings.localContentCanAccessFileUrls: false
    settings.localContentCanAccessRemoteUrls: false
    settings.navigateOnDropEnabled: false
    // Every scheme the engine cannot load reaches navigationRequested, where the model refuses
    // it (the engine would hand an accepted one to the desktop itself) and hands mail and
    // phone addresses over in its own reduced form. In a tab only a navigation the person
    // started gets that far: the engine drops those of scripts and synthetic clicks.
    settings.unknownUrlSchemePolicy: mainView ? WebEngineSettings.AllowAllUnknownUrlSchemes
                                              : WebEngineSettings.AllowUnknownUrlSchemesFromUserInteraction
    settings.webRTCPublicInterfacesOnly: true
    settings.playbackRequiresUserGesture: !autoplay

    onNavigationRequested: function(request) {
        if (view.handle)
            view.handle.handleNavigationRequest(request)
        else
            request.reject()
    }
    onNewWindowRequested: function(request) {
        if (view.handle)
            view.handle.handleNewWindowRequest(request)
    }
    onLoadingChanged: function(info) {
        if (view.handle)
            view.handle.handleLoadingChanged(info.url, info.status, info.errorString, info.errorCode, info.errorDomain)
    }
    onUrlChanged: if (view.handle) view.handle.handleUrlChanged()
    onTitleChanged: if (view.handle) view.handle.stateChanged()
    onCanGoBackChanged: if (view.handle) view.handle.stateChanged()
    onCanGoForwardChanged: if (view.handle) view.handle.stateChanged()
    onFeaturePermissionRequested: function(securityOrigin, feature) {
        let kind = ""
        if (feature === WebEngineView.MediaAudioCapture)
            kind = "microphone"
        else if (feature === WebEngineView.MediaVideoCapture)
            kind = "camera"
        else if (feature === WebEngineView.MediaAudioVideoCapture)
            kind = "cameraAndMicrophone"
        if (view.handle && kind !== "")
            view.handle.handleFeaturePermissionRequested(securityOrigin, kind, feature)
        else
            view.grantFeaturePermission(securityOrigin, feature, false)
    }
    onRegisterProtocolHandlerRequested: function(request) { request.reject() }
    onFileSystemAccessRequested: function(request) { request.reject() }

    function runScript(script, callbackId) {
        if (callbackId > 0)
            view.runJavaScript(script, function(result) { if (view.handle) view.handle.handleScriptResult(callbackId, result) })
        else
            view.runJavaScript(script)
    }

    function runScriptInWorld(script, worldId, callbackId) {
        view.runJavaScript(script, worldId, function(result) { if (view.handle) view.handle.handleScriptResult(callbackId, result) })
    }

    function clearHistory() { view.history.clear() }

    function answerFeature(securityOrigin, feature, granted) {
        view.grantFeaturePermission(securityOrigin, feature, granted)
    }

    function addUserScript(name, source, injectionPoint, mainFrameOnly, worldId) {
        const script = WebEngine.script()
        script.name = name
        script.sourceCode = source
        script.injectionPoint = injectionPoint === 0 ? WebEngineScript.DocumentCreation
                              : injectionPoint === 1 ? WebEngineScript.DocumentReady : WebEngineScript.Deferred
        script.runsOnSubFrames = !mainFrameOnly
        script.worldId = worldId
        view.userScripts.insert(script)
    }
}
