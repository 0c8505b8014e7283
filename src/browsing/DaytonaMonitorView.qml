import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import Kov
import Kov.Host
import Kov.Browsing

// The "Desktop" card: follows the run the agent opened (or the guest demo) with a status
// pill, a live view or the latest screenshot, the run's title and page, and its buttons.
// Self-contained, so an inspector column can host it with the store and the model.
Rectangle {
    id: card
    objectName: "monitor.card"

    required property DaytonaMonitorStore monitor
    required property DesktopBrowserModel browser
    property bool isControlPresented: false
    readonly property alias panel: panel
    readonly property bool flat: Theme.prefersFlatChrome

    implicitHeight: column.implicitHeight + 2 * column.anchors.margins
    color: "white"
    radius: flat ? 0 : 10
    border.width: flat ? 0 : 1
    border.color: Theme.line

    MonitorPanelModel {
        id: panel
        monitor: card.monitor
        sessionState: card.browser.workspaceSessionState
        browserRunnerBase: card.monitor ? card.monitor.browserRunnerBase : ""
        onControlSheetRequested: card.isControlPresented = true
    }

    // Polling runs while the card is on screen: shown, in a window that is neither minimised
    // nor hidden. A minimised client asks the service for nothing.
    readonly property bool onScreen: card.visible && card.Window.visibility !== Window.Minimized
                                     && card.Window.visibility !== Window.Hidden
    function syncPolling() {
        if (!card.monitor)
            return
        if (card.onScreen)
            card.monitor.startMonitoring()
        else
            card.monitor.stopMonitoring()
    }
    onOnScreenChanged: syncPolling()
    Component.onCompleted: syncPolling()
    Component.onDestruction: if (card.monitor) card.monitor.stopMonitoring()

    // Opened and closed from here rather than by binding its visibility, which the sheet's
    // own Escape handling would write back into.
    readonly property bool sheetWanted: card.isControlPresented && picture.hasLiveView
    onSheetWantedChanged: {
        if (sheetWanted)
            controlSheet.open()
        else if (controlSheet.visible)
            controlSheet.close()
    }

    // The sheet has nothing to show once the live view is gone.
    Connections {
        target: card.monitor
        function onLiveViewURLChanged() {
            if (card.monitor.liveViewURL.toString() === "")
                card.isControlPresented = false
        }
    }

    Rectangle {
        visible: card.flat
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: Theme.line
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: card.flat ? 16 : 12
        spacing: 10

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            IconLabel {
                icon.name: Icons.name("display")
                icon.width: 14
                icon.height: 14
                icon.color: Theme.ink
                display: AbstractButton.IconOnly
            }
            Text {
                text: "Desktop"
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: Theme.ink
            }
            Item { Layout.fillWidth: true }
            Rectangle {
                objectName: "monitor.pill"
                // The row lays out by implicit size: a plain width would be overruled, and a
                // longer label ("OFFLINE") would run past the card's edge.
                implicitHeight: 21
                implicitWidth: pillRow.implicitWidth + 14
                radius: height / 2
                color: (Theme.id === "cinematic" || Theme.id === "quiet-aperture")
                       ? Qt.rgba(0.945, 0.945, 0.945, 1) : Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.075)
                Row {
                    id: pillRow
                    anchors.centerIn: parent
                    spacing: 5
                    Rectangle {
                        width: 6
                        height: 6
                        radius: 3
                        anchors.verticalCenter: parent.verticalCenter
                        color: panel.effectiveSignal === DesktopSurfaceSignal.Live ? "#2e9d5b"
                             : panel.effectiveSignal === DesktopSurfaceSignal.Offline ? "#e5484d"
                             : (panel.effectiveSignal === DesktopSurfaceSignal.Paused
                                || panel.effectiveSignal === DesktopSurfaceSignal.SetupRequired) ? Theme.accent : Theme.muted
                    }
                    Text {
                        objectName: "monitor.pillLabel"
                        textFormat: Text.PlainText
                        text: panel.pillLabel
                        font.pixelSize: 9
                        font.weight: Font.DemiBold
                        font.family: "monospace"
                        color: Theme.secondaryInk
                    }
                }
            }
        }

        // The picture area.
        Rectangle {
            id: picture
            objectName: "monitor.picture"
            Layout.fillWidth: true
            Layout.preferredHeight: 176
            radius: card.flat ? 4 : 7
            clip: true
            color: "transparent"
            border.width: 1
            border.color: Theme.line

            readonly property bool hasLiveView: card.monitor.liveViewURL.toString() !== ""

            Loader {
                id: liveLoader
                objectName: "monitor.liveLoader"
                anchors.fill: parent
                anchors.margins: 1
                // Keyed by the kind of live view: a new kind builds a new view and profile.
                property string identity: panel.liveViewIdentity
                // A hidden card keeps no live view: it goes with the card, as the sheet's does.
                active: picture.hasLiveView && !card.isControlPresented && card.visible
                sourceComponent: identity === "" ? null : liveComponent
                onIdentityChanged: {
                    if (!active)
                        return
                    active = false
                    active = Qt.binding(function() { return picture.hasLiveView && !card.isControlPresented && card.visible })
                }
            }
            Component {
                id: liveComponent
                BrowserbaseLiveView {
                    objectName: "monitor.liveView"
                    url: card.monitor.liveViewURL
                    browserRunnerBase: panel.browserRunnerBase
                    liveViewDomain: card.monitor.liveViewDomain
                    browser: card.browser
                    interactive: false
                }
            }

            Rectangle {
                objectName: "monitor.controlOpen"
                anchors.fill: parent
                visible: picture.hasLiveView && card.isControlPresented
                color: "black"
                Column {
                    anchors.centerIn: parent
                    spacing: 8
                    IconLabel {
                        anchors.horizontalCenter: parent.horizontalCenter
                        icon.name: Icons.name("cursorarrow.motionlines")
                        icon.color: Qt.rgba(1, 1, 1, 0.8)
                        display: AbstractButton.IconOnly
                    }
                    Text {
                        text: "Control is open"
                        font.pixelSize: 11
                        color: Qt.rgba(1, 1, 1, 0.8)
                    }
                }
            }

            MonitorFrameItem {
                objectName: "monitor.frame"
                anchors.fill: parent
                anchors.margins: 1
                monitor: card.monitor
                visible: !picture.hasLiveView && panel.isSignedIn && card.monitor.hasFrame
            }

            Rectangle {
                objectName: "monitor.placeholder"
                anchors.fill: parent
                anchors.margins: 1
                visible: !picture.hasLiveView && !(panel.isSignedIn && card.monitor.hasFrame)
                color: Qt.rgba(0, 0, 0, 0.035)
                Column {
                    anchors.centerIn: parent
                    width: parent.width - (panel.isSignedIn ? 0 : 24)
                    spacing: 8
                    BusyIndicator {
                        objectName: "monitor.spinner"
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 18
                        height: 18
                        // The style's own padding would leave a dot of the small spinner.
                        padding: 0
                        running: visible
                        visible: panel.showsSpinner
                    }
                    IconLabel {
                        anchors.horizontalCenter: parent.horizontalCenter
                        visible: !panel.showsSpinner
                        icon.name: Icons.name(panel.isSignedIn ? "display.trianglebadge.exclamationmark"
                                                               : "person.crop.circle.badge.exclamationmark")
                        icon.width: 22
                        icon.height: 22
                        icon.color: Theme.muted
                        display: AbstractButton.IconOnly
                    }
                    Text {
                        objectName: "monitor.message"
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        textFormat: Text.PlainText
                        text: panel.emptyMessage
                        font.pixelSize: 11
                        color: Theme.muted
                    }
                }
            }
        }

        Text {
            objectName: "monitor.runTitle"
            Layout.fillWidth: true
            textFormat: Text.PlainText
            text: card.monitor.runTitle
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: 11
            font.weight: Font.DemiBold
            color: Theme.ink
        }
        RowLayout {
            Layout.fillWidth: true
            Text {
                objectName: "monitor.pageLabel"
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: card.monitor.pageLabel
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 10
                color: Theme.muted
            }
            Text {
                objectName: "monitor.capturedAt"
                visible: !isNaN(card.monitor.capturedAt.getTime())
                textFormat: Text.PlainText
                text: visible ? card.monitor.capturedAt.toLocaleTimeString(Qt.locale(), Locale.ShortFormat) : ""
                font.pixelSize: 10
                color: Theme.muted
            }
        }

        RowLayout {
            objectName: "monitor.buttons"
            Layout.fillWidth: true
            spacing: 7
            Repeater {
                model: panel.buttonList
                delegate: Button {
                    required property string buttonKey
                    required property string title
                    required property string symbol
                    objectName: "monitor.button." + buttonKey
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    text: title
                    icon.name: Icons.name(symbol)
                    icon.width: 11
                    icon.height: 11
                    font.pixelSize: 10
                    font.weight: Font.Medium
                    onClicked: panel.trigger(buttonKey)
                }
            }
        }
    }

    Dialog {
        id: controlSheet
        objectName: "monitor.controlSheet"
        parent: Overlay.overlay
        modal: true
        // Escape reaches the sheet only while it holds the focus.
        focus: true
        anchors.centerIn: parent
        width: Math.max(960, parent ? parent.width * 0.8 : 960)
        height: Math.max(640, parent ? parent.height * 0.8 : 640)
        padding: 0
        // Closed until the card opens it. Without this value the root view stopped taking
        // clicks once the inspector held the card.
        visible: false
        closePolicy: Popup.CloseOnEscape
        // Only a close of the sheet's own (Escape) needs writing back.
        onClosed: if (card.sheetWanted) card.isControlPresented = false
        // The header comes first in the sheet's own items, so the first Tab reaches "Done"
        // before the page, which shows no focus of its own.
        contentItem: ColumnLayout {
            spacing: 0
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Item { width: 6 }
                IconLabel {
                    icon.name: Icons.name("cursorarrow.motionlines")
                    icon.color: Theme.ink
                    display: AbstractButton.IconOnly
                }
                Label {
                    text: "Live browser control"
                    font.weight: Font.DemiBold
                    Layout.topMargin: 14
                    Layout.bottomMargin: 14
                }
                Item { Layout.fillWidth: true }
                Button {
                    objectName: "monitor.controlDone"
                    text: "Done"
                    Layout.rightMargin: 14
                    onClicked: card.isControlPresented = false
                    // Escape is "Done" even while the page has the keyboard: the engine keeps
                    // the keys it is given, so the sheet's own Escape handling never sees them.
                    Shortcut {
                        sequences: [StandardKey.Cancel]
                        enabled: controlSheet.opened
                        onActivated: card.isControlPresented = false
                    }
                }
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 1
                color: Theme.line
            }
            Loader {
                id: sheetLoader
                Layout.fillWidth: true
                Layout.fillHeight: true
                // Keyed like the card's: a new kind of live view gets a new view and profile.
                property string identity: panel.liveViewIdentity
                active: controlSheet.visible
                onIdentityChanged: {
                    if (!active)
                        return
                    active = false
                    active = Qt.binding(function() { return controlSheet.visible })
                }
                sourceComponent: BrowserbaseLiveView {
                    objectName: "monitor.controlLiveView"
                    url: card.monitor.liveViewURL
                    browserRunnerBase: panel.browserRunnerBase
                    liveViewDomain: card.monitor.liveViewDomain
                    browser: card.browser
                    interactive: true
                }
            }
        }
    }
}
