import QtQuick
import QtQuick.Controls
import Kov
import Kov.Host
import Kov.Design

// The floating avatar bottom-right and the small panel it opens, with a voice page of its
// own. Closing the panel, or the companion going away, ends the panel's call.
Column {
    id: companion
    objectName: "voice-companion"
    required property DesktopBrowserModel browser
    property bool expanded: false
    // The avatar button, which the window keeps clear of the page's controls.
    readonly property Item avatar: toggle

    spacing: 10
    padding: 20

    Rectangle {
        id: panel
        objectName: "voice-companion.panel"
        visible: companion.expanded
        anchors.right: parent.right
        anchors.rightMargin: companion.padding
        width: 360
        height: header.height + 1 + 420
        radius: 20
        clip: true
        color: Theme.surface
        border.width: 1
        border.color: Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, 0.12)

        Row {
            id: header
            width: parent.width
            height: 48
            leftPadding: 14
            rightPadding: 14
            Text {
                anchors.verticalCenter: parent.verticalCenter
                width: header.width - 28 - closeButton.width
                text: "Talk to Kov AI"
                font.pixelSize: 14
                font.weight: Font.DemiBold
                color: Theme.ink
            }
            TorvaneIconButton {
                id: closeButton
                objectName: "voice-companion.close"
                anchors.verticalCenter: parent.verticalCenter
                symbol: "xmark"
                help: "Close and end voice call"
                onClicked: companion.expanded = false
            }
        }
        Rectangle {
            y: header.height
            width: parent.width
            height: 1
            color: Theme.line
        }
        Loader {
            y: header.height + 1
            width: 360
            height: 420
            active: companion.expanded
            sourceComponent: Item {
                id: pageHolder
                objectName: "voice-companion.page"
                property QtObject handle: null
                Text {
                    objectName: "voice-companion.busy"
                    anchors.centerIn: parent
                    width: parent.width - 40
                    visible: pageHolder.handle === null
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: "A huddle is running in Voice. Leave it there to talk here."
                    font.pixelSize: 12
                    color: Theme.secondaryInk
                }
                function openPage() {
                    handle = companion.browser.openCompanionWebView()
                    const item = handle ? companion.browser.companionWebViewItem(handle, pageHolder) : null
                    if (item) {
                        item.parent = pageHolder
                        item.anchors.fill = pageHolder
                    }
                }
                Component.onCompleted: {
                    openPage()
                    // The huddle may have ended in its page without Voice knowing: ask it.
                    if (!handle)
                        companion.browser.confirmRealtimeVoiceCall()
                }
                Connections {
                    target: companion.browser
                    function onRealtimeVoiceCallEnded() {
                        if (!pageHolder.handle)
                            pageHolder.openPage()
                    }
                }
                Component.onDestruction: {
                    if (handle)
                        companion.browser.closeCompanionWebView(handle)
                }
            }
        }
    }

    AbstractButton {
        id: toggle
        objectName: "voice-companion.toggle"
        anchors.right: parent.right
        anchors.rightMargin: companion.padding
        width: 54
        height: 54
        Accessible.name: companion.expanded ? "Close and end voice call" : "Talk to Kov AI"
        ToolTip.text: Accessible.name
        ToolTip.visible: hovered
        hoverEnabled: true
        onClicked: companion.expanded = !companion.expanded
        contentItem: Item {
            Rectangle {
                anchors.fill: parent
                radius: width / 2
                border.width: 1
                border.color: Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, 0.12)
                gradient: Gradient {
                    GradientStop { position: 0.0; color: "white" }
                    GradientStop { position: 1.0; color: Qt.rgba(0.82, 0.85, 0.95, 1) }
                }
            }
            Row {
                anchors.centerIn: parent
                anchors.verticalCenterOffset: -3
                spacing: 9
                Repeater {
                    model: 2
                    Rectangle { width: 4; height: 9; radius: 2; color: Qt.rgba(0, 0, 0, 0.75) }
                }
            }
        }
    }
}
