import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kov
import Kov.Host
import Kov.Settings
import Kov.Design

// The support route: four actions and three quick answers.
Item {
    id: view
    property DesktopBrowserModel browser

    objectName: "SupportWorkspaceView"
    Accessible.role: Accessible.Pane
    Accessible.name: "SupportWorkspaceView"

    SupportPage {
        id: page
        browser: view.browser
    }

    CinematicBackdrop {
        anchors.fill: parent
        intensity: 0.68
    }

    component ActionRow: AbstractButton {
        id: row
        property string symbol
        property string title
        property string detail
        Layout.fillWidth: true
        implicitHeight: Math.max(62, content.implicitHeight + 20)
        leftPadding: 15
        rightPadding: 15
        Accessible.role: Accessible.Button
        Accessible.name: title
        Accessible.description: detail
        background: Rectangle { color: row.hovered ? Qt.rgba(Theme.surfaceMuted.r, Theme.surfaceMuted.g, Theme.surfaceMuted.b, 0.6) : "transparent"; radius: 8 }
        contentItem: RowLayout {
            id: content
            spacing: 13
            IconLabelItem {
                Layout.preferredWidth: 22
                symbol: row.symbol
            }
            ColumnLayout {
                spacing: 2
                Layout.fillWidth: true
                Text {
                    textFormat: Text.PlainText
                    text: row.title
                    color: Theme.ink
                    font.pixelSize: 14
                    font.weight: Font.Medium
                }
                Text {
                    objectName: row.objectName + ".detail"
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    text: row.detail
                    color: Theme.secondaryInk
                    font.pixelSize: 11
                    maximumLineCount: 2
                    wrapMode: Text.WordWrap
                    elide: Text.ElideRight
                }
            }
            IconLabelItem {
                symbol: "chevron.right"
                tint: Theme.muted
            }
        }
    }

    component Divider: Rectangle {
        Layout.fillWidth: true
        Layout.leftMargin: 50
        implicitHeight: 1
        color: Theme.line
    }

    component Disclosure: Item {
        id: disclosure
        property string title
        property string detail
        property bool isExpanded: false
        Layout.fillWidth: true
        implicitHeight: body.implicitHeight + 24
        CinematicPanel { anchors.fill: parent; cornerRadius: 8 }
        ColumnLayout {
            id: body
            x: 14
            y: 12
            width: parent.width - 28
            spacing: 0
            AbstractButton {
                objectName: "support.answer." + disclosure.title
                Layout.fillWidth: true
                Accessible.role: Accessible.Button
                Accessible.name: disclosure.title
                onClicked: disclosure.isExpanded = !disclosure.isExpanded
                background: null
                contentItem: RowLayout {
                    spacing: 8
                    Text {
                        textFormat: Text.PlainText
                        text: disclosure.isExpanded ? "\u25BE" : "\u25B8"
                        color: Theme.secondaryInk
                        font.pixelSize: 12
                    }
                    Text {
                        Layout.fillWidth: true
                        textFormat: Text.PlainText
                        text: disclosure.title
                        color: Theme.ink
                        font.pixelSize: 14
                        font.weight: Font.Medium
                        wrapMode: Text.WordWrap
                    }
                }
            }
            Text {
                objectName: "support.answer.detail"
                visible: disclosure.isExpanded
                Layout.fillWidth: true
                Layout.topMargin: 8
                Layout.rightMargin: 20
                textFormat: Text.PlainText
                text: disclosure.detail
                color: Theme.secondaryInk
                font.pixelSize: 13
                wrapMode: Text.WordWrap
            }
        }
    }

    ScrollView {
        id: scroller
        anchors.fill: parent
        contentWidth: availableWidth
        ScrollBar.vertical.policy: ScrollBar.AlwaysOff
        clip: true

        ColumnLayout {
            width: Math.min(820, scroller.availableWidth - 84)
            x: (scroller.availableWidth - width) / 2
            y: 36
            spacing: 28

            ColumnLayout {
                spacing: 7
                Text {
                    text: "Support"
                    color: Theme.ink
                    font.pixelSize: 28
                    font.weight: Font.DemiBold
                    Accessible.role: Accessible.Heading
                }
                Text {
                    text: "Help for your Kov AI workspace"
                    color: Theme.secondaryInk
                    font.pixelSize: 18
                }
            }

            Item {
                Layout.fillWidth: true
                implicitHeight: actions.implicitHeight
                CinematicPanel { anchors.fill: parent; cornerRadius: 8; raised: true }
                ColumnLayout {
                    id: actions
                    width: parent.width
                    spacing: 0
                    ActionRow {
                        objectName: "support.help-center"
                        symbol: "book.closed"
                        title: "Help center"
                        detail: "Open Kov AI support in the in-app browser"
                        onClicked: page.openHelpCenter()
                    }
                    Divider {}
                    ActionRow {
                        objectName: "support.email"
                        symbol: "envelope"
                        title: "Email support"
                        detail: page.openingEmail ? "Opening your email app\u2026" : "Get help with your Kov AI account"
                        onClicked: page.emailSupport()
                    }
                    Divider {}
                    ActionRow {
                        objectName: "support.settings"
                        symbol: "gearshape"
                        title: "Settings"
                        detail: "Manage OpenAI, approval, and workspace preferences"
                        onClicked: page.openSettings()
                    }
                    Divider {}
                    ActionRow {
                        objectName: "support.copy-diagnostics"
                        symbol: page.copiedDiagnostics ? "checkmark" : "doc.on.doc"
                        title: page.copiedDiagnostics ? "Diagnostics copied" : "Copy diagnostics"
                        detail: "Copy non-sensitive app and route details"
                        onClicked: page.copyDiagnostics()
                    }
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 14
                Text {
                    text: "Quick answers"
                    color: Theme.ink
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                }
                Disclosure {
                    title: "Where do browser requests open?"
                    detail: "Kov AI opens sites in its in-app Browser by default. Say Chrome explicitly to use Chrome, or Safari to use your default browser."
                }
                Disclosure {
                    title: "How are customer actions handled?"
                    detail: "Customer-facing messages, app spending, and publish actions remain approval-first."
                }
                Disclosure {
                    title: "Why does Voice need microphone access?"
                    detail: "Realtime Voice needs your microphone. You can choose and unmute it in your desktop's sound settings."
                }
            }
            Item { implicitHeight: 36 }
        }
    }
}
