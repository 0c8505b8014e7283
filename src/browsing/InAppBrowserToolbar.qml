import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Kov
import Kov.Host
import Kov.Design

// Back, forward, reload, web mail; the address field; the hand-off menu.
Item {
    id: toolbar
    objectName: "browser.toolbar"

    required property DesktopBrowserModel browser
    property string addressText: ""
    // The person is typing an address: the page's own address changes leave the field alone.
    readonly property bool typing: field.activeFocus && field.edited
    signal addressEdited(string text)

    height: 43
    implicitHeight: 43

    function submit() { toolbar.browser.loadBrowserAddress(field.text) }
    // The address ready to be typed over: focused and selected, also when the new tab's
    // address arrives a moment later.
    function editAddress() {
        field.forceActiveFocus()
        field.selectAll()
        field.replacing = true
    }

    CinematicBackdrop {
        anchors.fill: parent
        intensity: 0.24
    }

    Row {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        spacing: 6

        TorvaneIconButton {
            objectName: "browser.back"
            anchors.verticalCenter: parent.verticalCenter
            symbol: "chevron.left"
            help: "Back"
            enabled: toolbar.browser.canGoBack
            opacity: enabled ? 1 : 0.4
            onClicked: toolbar.browser.goBack()
        }
        TorvaneIconButton {
            objectName: "browser.forward"
            anchors.verticalCenter: parent.verticalCenter
            symbol: "chevron.right"
            help: "Forward"
            enabled: toolbar.browser.canGoForward
            opacity: enabled ? 1 : 0.4
            onClicked: toolbar.browser.goForward()
        }
        TorvaneIconButton {
            objectName: "browser.reload"
            anchors.verticalCenter: parent.verticalCenter
            symbol: "arrow.clockwise"
            help: "Reload"
            onClicked: toolbar.browser.reload()
        }
        TorvaneIconButton {
            objectName: "browser.home"
            anchors.verticalCenter: parent.verticalCenter
            symbol: "house"
            help: "Open Gmail"
            onClicked: toolbar.browser.openWebMailInSelectedTab()
        }

        Item {
            id: addressBox
            width: row.width - 4 * 30 - 5 * row.spacing - menuButton.width
            height: 31
            anchors.verticalCenter: parent.verticalCenter

            CinematicPanel {
                anchors.fill: parent
                cornerRadius: 7
                raised: false
            }
            IconLabel {
                id: lens
                anchors.left: parent.left
                anchors.leftMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                icon.name: Icons.name("magnifyingglass")
                icon.width: 12
                icon.height: 12
                icon.color: Theme.muted
                display: AbstractButton.IconOnly
            }
            TextField {
                id: field
                objectName: "browser.address"
                anchors.left: lens.right
                anchors.leftMargin: 8
                anchors.right: go.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                placeholderText: "Search or enter website"
                text: toolbar.addressText
                color: Theme.ink
                font.pixelSize: 13
                selectByMouse: true
                background: null
                property bool replacing: false
                property bool edited: false
                onTextChanged: if (replacing && activeFocus) selectAll()
                onActiveFocusChanged: {
                    if (activeFocus)
                        return
                    replacing = false
                    edited = false
                }
                onTextEdited: {
                    replacing = false
                    edited = true
                    toolbar.addressEdited(text)
                }
                onAccepted: {
                    toolbar.submit()
                    edited = false
                }
            }
            TorvaneIconButton {
                id: go
                objectName: "browser.go"
                anchors.right: parent.right
                anchors.rightMargin: 6
                anchors.verticalCenter: parent.verticalCenter
                width: 22
                height: 22
                symbol: "arrow.right"
                help: "Open address"
                onClicked: toolbar.submit()
            }
        }

        TorvaneIconButton {
            id: menuButton
            objectName: "browser.handOff"
            anchors.verticalCenter: parent.verticalCenter
            symbol: "arrow.up.forward.app"
            help: "Open in another browser"
            onClicked: {
                // Asked each time: a browser may have been installed or removed meanwhile.
                handOffTargets.refresh()
                handOffMenu.popup(menuButton, 0, menuButton.height)
            }

            // The header's "Open in" rows but the in-app browser, which shows the page already.
            OpenInTargetListModel {
                id: handOffTargets
                browser: toolbar.browser
            }

            Menu {
                id: handOffMenu
                objectName: "browser.handOffMenu"
                Instantiator {
                    model: handOffTargets
                    delegate: MenuItem {
                        required property string targetId
                        required property string title
                        objectName: "browser.handOff." + targetId
                        text: title
                        onTriggered: handOffTargets.openCurrentPage(targetId)
                    }
                    onObjectAdded: (index, object) => handOffMenu.insertItem(index, object)
                    onObjectRemoved: (index, object) => handOffMenu.removeItem(object)
                }
            }
        }
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: Theme.line
        enabled: false
    }
}
