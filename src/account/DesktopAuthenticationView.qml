import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import Kov
import Kov.Host
import Kov.Design
import Kov.Account

// The sign-in form: inline at the account gate (no close button) and as a sheet over the
// workspace. Everything it shows about the service comes from the model, word for word.
Rectangle {
    id: view
    property DesktopBrowserModel browser
    property bool allowsDismissal: false
    // The form's state, for tests and for the sheet that hosts it.
    readonly property DesktopAuthenticationForm form: formState

    objectName: "auth.view"
    implicitWidth: 610
    implicitHeight: 720
    color: Theme.workspace

    DesktopAuthenticationForm {
        id: formState
        browser: view.browser
        allowsDismissal: view.allowsDismissal
    }

    Component.onCompleted: formState.appear()

    // A button that starts a request is disabled while it runs and so gives up the keyboard
    // focus; Qt hands it back without its ring, so a keyboard user would lose sight of it.
    // It comes back as it was unless the user has moved the focus meanwhile.
    property Item requestButton: null
    property bool requestButtonShowedFocus: false
    readonly property bool requestRunning: formState.inFlight
    function startRequest(button, start) {
        requestButton = button
        requestButtonShowedFocus = button.visualFocus
        start()
        if (!formState.inFlight)
            requestButton = null
    }
    onRequestRunningChanged: {
        if (requestRunning || !requestButton)
            return
        const button = requestButton
        requestButton = null
        const focused = view.Window.activeFocusItem
        if (!button.enabled || (focused && focused !== button && focused.objectName.indexOf("auth.") === 0))
            return
        if (focused === button)
            button.focus = false
        button.forceActiveFocus(requestButtonShowedFocus ? Qt.TabFocusReason : Qt.OtherFocusReason)
    }

    // Scrolls the form so that the item that just took the keyboard focus is in view: on a
    // short window the lower controls sit below the fold.
    function reveal(item) {
        const flick = scroller.contentItem
        if (!flick || !flick.contentItem)
            return
        const top = item.mapToItem(flick.contentItem, 0, 0).y - 12
        const bottom = top + item.height + 24
        if (top < flick.contentY)
            flick.contentY = Math.max(0, top)
        else if (bottom > flick.contentY + flick.height)
            flick.contentY = Math.min(Math.max(0, flick.contentHeight - flick.height), bottom - flick.height)
    }

    Connections {
        target: formState
        function onFocusRequested(field) {
            const input = { "name": nameField, "email": emailField, "password": passwordField,
                            "confirmation": confirmationField }[field]
            if (input)
                input.forceActiveFocus()
        }
    }

    component InputRow: Rectangle {
        id: row
        property string symbol
        property alias field: input
        property string field_id
        property bool secure: false
        property string title
        property string value
        signal edited(string text)

        Layout.fillWidth: true
        implicitHeight: 46
        radius: 9
        color: Theme.workspace
        border.width: input.activeFocus ? 2 : 1
        border.color: input.activeFocus ? Theme.ink : Theme.strongLine
        // A click on the symbol, the padding or the border means this field: without it the
        // typing would go on in the field that had the focus before (a password into the name).
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.IBeamCursor
            onPressed: input.forceActiveFocus(Qt.MouseFocusReason)
        }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 14
            anchors.rightMargin: 14
            spacing: 11
            IconLabel {
                Layout.preferredWidth: 18
                icon.name: Icons.name(row.secure ? "lock" : row.symbol)
                icon.width: 16
                icon.height: 16
                icon.color: Theme.muted
                display: AbstractButton.IconOnly
                Accessible.ignored: true
            }
            TextField {
                id: input
                objectName: "auth." + row.field_id
                Accessible.name: "auth." + row.field_id
                Layout.fillWidth: true
                placeholderText: row.title
                placeholderTextColor: Theme.muted
                color: Theme.ink
                echoMode: row.secure ? TextInput.Password : TextInput.Normal
                inputMethodHints: row.secure ? Qt.ImhSensitiveData | Qt.ImhNoPredictiveText : Qt.ImhNone
                background: null
                cursorDelegate: SettlingCursor {}
                text: row.value
                onTextEdited: row.edited(text)
                onActiveFocusChanged: if (activeFocus) { formState.focusedField = row.field_id; view.reveal(row) }
                // No submit on Return: only the two buttons start requests.
            }
        }
    }

    // One segment of the intent switch: the selected one filled like the primary button,
    // the other plain on the track.
    component Segment: AbstractButton {
        id: segment
        property bool selected: false
        Layout.fillWidth: true
        Layout.fillHeight: true
        // Both segments share the track equally, whatever their words.
        Layout.preferredWidth: 1
        focusPolicy: Qt.StrongFocus
        hoverEnabled: true
        Accessible.role: Accessible.PageTab
        Accessible.name: text
        Accessible.selected: selected
        onActiveFocusChanged: if (activeFocus) view.reveal(segment)
        Keys.onReturnPressed: if (segment.enabled) segment.clicked()
        Keys.onEnterPressed: if (segment.enabled) segment.clicked()
        background: Rectangle {
            radius: 7
            color: segment.selected ? Theme.control : segment.hovered ? Theme.surface : "transparent"
            FocusRing { control: segment; controlRadius: 7 }
        }
        contentItem: Text {
            textFormat: Text.PlainText
            text: segment.text
            color: segment.selected ? Theme.controlInk : Theme.secondaryInk
            font.pixelSize: 13
            font.weight: segment.selected ? Font.DemiBold : Font.Medium
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
    }

    component MessagePanel: Rectangle {
        id: panel
        property string message
        property string symbol
        property color tint
        Layout.fillWidth: true
        implicitHeight: panelRow.implicitHeight + 22
        radius: 9
        color: Qt.rgba(tint.r, tint.g, tint.b, 0.08)
        Accessible.role: Accessible.StaticText
        Accessible.name: message
        RowLayout {
            id: panelRow
            anchors.fill: parent
            anchors.margins: 11
            spacing: 8
            IconLabel {
                Layout.alignment: Qt.AlignTop
                icon.name: Icons.name(panel.symbol)
                icon.width: 14
                icon.height: 14
                icon.color: panel.tint
                display: AbstractButton.IconOnly
                Accessible.ignored: true
            }
            Text {
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: panel.message
                color: panel.tint
                font.pixelSize: 11
                wrapMode: Text.Wrap
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // Header
        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: 58
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 18
                anchors.rightMargin: 18
                spacing: 10
                BrandMark { size: 30 }
                Text {
                    text: "Kov AI Account"
                    color: Theme.ink
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                }
                Item { Layout.fillWidth: true }
                AbstractButton {
                    id: closeButton
                    objectName: "auth.close"
                    visible: view.allowsDismissal
                    enabled: formState.closeEnabled
                    implicitWidth: 28
                    implicitHeight: 28
                    Accessible.role: Accessible.Button
                    Accessible.name: "Close account window"
                    focusPolicy: Qt.StrongFocus
                    Keys.onReturnPressed: if (closeButton.enabled) closeButton.clicked()
                    Keys.onEnterPressed: if (closeButton.enabled) closeButton.clicked()
                    background: Rectangle {
                        radius: 14
                        color: Theme.surfaceMuted
                        FocusRing { control: closeButton; controlRadius: 14 }
                    }
                    contentItem: IconLabel {
                        icon.name: Icons.name("xmark")
                        icon.width: 12
                        icon.height: 12
                        icon.color: Theme.secondaryInk
                        display: AbstractButton.IconOnly
                    }
                    onClicked: formState.close()
                }
            }
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: 1
                color: Theme.line
            }
        }

        ScrollView {
            id: scroller
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: availableWidth
            ScrollBar.vertical.policy: ScrollBar.AsNeeded

            ColumnLayout {
                width: Math.min(540, scroller.availableWidth)
                x: (scroller.availableWidth - width) / 2
                spacing: 22

                Item { Layout.preferredHeight: 8 }
                BrandMark {
                    size: 56
                    Layout.alignment: Qt.AlignHCenter
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.leftMargin: 38
                    Layout.rightMargin: 38
                    spacing: 7
                    Text {
                        objectName: "auth.title"
                        Layout.fillWidth: true
                        textFormat: Text.PlainText
                        text: formState.title
                        color: Theme.ink
                        font.pixelSize: 27
                        font.weight: Font.DemiBold
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.WordWrap
                    }
                    Text {
                        Layout.fillWidth: true
                        text: "Your account, chats, settings, and agent workspace stay with the same identity on the web and in this app."
                        color: Theme.secondaryInk
                        font.pixelSize: 13
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.WordWrap
                    }
                }

                // The form card
                Rectangle {
                    Layout.fillWidth: true
                    Layout.leftMargin: 38
                    Layout.rightMargin: 38
                    implicitHeight: card.implicitHeight + 40
                    radius: 16
                    color: Theme.surface
                    border.width: 1
                    border.color: Theme.strongLine

                    ColumnLayout {
                        id: card
                        anchors.fill: parent
                        anchors.margins: 20
                        spacing: 14

                        Rectangle {
                            objectName: "auth.intent"
                            Accessible.role: Accessible.PageTabList
                            Accessible.name: "Account action"
                            Layout.fillWidth: true
                            implicitHeight: 38
                            radius: 10
                            color: Theme.surfaceMuted
                            border.width: 1
                            border.color: Theme.line
                            RowLayout {
                                anchors.fill: parent
                                anchors.margins: 3
                                spacing: 3
                                Segment {
                                    objectName: "auth.intent.sign-in"
                                    text: "Log in"
                                    selected: !formState.signingUp
                                    onClicked: formState.signingUp = false
                                    Keys.onRightPressed: formState.signingUp = true
                                }
                                Segment {
                                    objectName: "auth.intent.sign-up"
                                    text: "Create account"
                                    selected: formState.signingUp
                                    onClicked: formState.signingUp = true
                                    Keys.onLeftPressed: formState.signingUp = false
                                }
                            }
                        }

                        InputRow {
                            id: nameRow
                            visible: formState.signingUp
                            symbol: "person"
                            field_id: "name"
                            title: "Full name"
                            value: formState.name
                            onEdited: (text) => formState.name = text
                        }
                        InputRow {
                            id: emailRow
                            symbol: "envelope"
                            field_id: "email"
                            title: "Email"
                            value: formState.email
                            onEdited: (text) => formState.email = text
                        }
                        InputRow {
                            id: passwordRow
                            secure: true
                            field_id: "password"
                            title: "Password"
                            value: formState.password
                            onEdited: (text) => formState.password = text
                        }
                        InputRow {
                            id: confirmationRow
                            visible: formState.signingUp
                            secure: true
                            field_id: "confirmation"
                            title: "Confirm password"
                            value: formState.passwordConfirmation
                            onEdited: (text) => formState.passwordConfirmation = text
                        }

                        MessagePanel {
                            objectName: "auth.notice"
                            visible: formState.notice.length > 0
                            message: formState.notice
                            symbol: "envelope.badge"
                            tint: formState.noticeTint
                        }
                        MessagePanel {
                            objectName: "auth.error"
                            visible: formState.error.length > 0
                            message: formState.error
                            symbol: "exclamationmark.triangle"
                            tint: Theme.accent
                        }

                        AbstractButton {
                            id: primaryButton
                            objectName: "auth.email.submit"
                            Accessible.role: Accessible.Button
                            Accessible.name: formState.primaryTitle
                            Layout.fillWidth: true
                            implicitHeight: 48
                            enabled: formState.primaryEnabled
                            opacity: formState.primaryOpacity
                            focusPolicy: Qt.StrongFocus
                            onActiveFocusChanged: if (activeFocus) view.reveal(primaryButton)
                            Keys.onReturnPressed: if (primaryButton.enabled) primaryButton.clicked()
                            Keys.onEnterPressed: if (primaryButton.enabled) primaryButton.clicked()
                            background: Rectangle {
                                radius: 10
                                color: Theme.control
                                FocusRing { control: primaryButton; controlRadius: 10 }
                            }
                            contentItem: RowLayout {
                                spacing: 10
                                ProgressSpinner {
                                    objectName: "auth.progress"
                                    Layout.leftMargin: 16
                                    visible: formState.inFlight
                                    running: formState.inFlight
                                    color: Theme.controlInk
                                }
                                Text {
                                    Layout.leftMargin: formState.inFlight ? 0 : 16
                                    textFormat: Text.PlainText
                                    text: formState.primaryTitle
                                    color: Theme.controlInk
                                    font.pixelSize: 13
                                    font.weight: Font.DemiBold
                                }
                                Item { Layout.fillWidth: true }
                                IconLabel {
                                    visible: !formState.inFlight
                                    Layout.rightMargin: 16
                                    icon.name: Icons.name("arrow.right")
                                    icon.width: 14
                                    icon.height: 14
                                    icon.color: Theme.controlInk
                                    display: AbstractButton.IconOnly
                                }
                            }
                            onClicked: view.startRequest(primaryButton, () => formState.submitPasswordForm())
                        }

                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 12
                            Rectangle { Layout.fillWidth: true; height: 1; color: Theme.line }
                            Text {
                                text: "OR"
                                color: Theme.muted
                                font.pixelSize: 9
                                font.bold: true
                                font.family: "monospace"
                            }
                            Rectangle { Layout.fillWidth: true; height: 1; color: Theme.line }
                        }

                        AbstractButton {
                            id: googleButton
                            objectName: "auth.google.submit"
                            Accessible.role: Accessible.Button
                            Accessible.name: formState.googleTitle
                            Layout.fillWidth: true
                            implicitHeight: 48
                            enabled: formState.googleEnabled
                            opacity: formState.googleOpacity
                            focusPolicy: Qt.StrongFocus
                            onActiveFocusChanged: if (activeFocus) view.reveal(googleButton)
                            Keys.onReturnPressed: if (googleButton.enabled) googleButton.clicked()
                            Keys.onEnterPressed: if (googleButton.enabled) googleButton.clicked()
                            background: Rectangle {
                                radius: 10
                                color: Theme.surfaceMuted
                                border.width: 1
                                border.color: Theme.strongLine
                                FocusRing { control: googleButton; controlRadius: 10 }
                            }
                            contentItem: RowLayout {
                                spacing: 10
                                IconLabel {
                                    Layout.leftMargin: 16
                                    icon.name: Icons.name("g.circle.fill")
                                    icon.width: 16
                                    icon.height: 16
                                    icon.color: Theme.ink
                                    display: AbstractButton.IconOnly
                                }
                                Text {
                                    textFormat: Text.PlainText
                                    text: formState.googleTitle
                                    color: Theme.ink
                                    font.pixelSize: 13
                                    font.weight: Font.DemiBold
                                }
                                Item { Layout.fillWidth: true }
                            }
                            onClicked: view.startRequest(googleButton, () => formState.continueWithGoogle())
                        }

                        // The browser cannot tell us that the user gave up there.
                        Button {
                            objectName: "auth.google.cancel"
                            Accessible.name: "Cancel Google sign-in"
                            Layout.alignment: Qt.AlignHCenter
                            visible: formState.googlePending
                            flat: true
                            text: "Cancel Google sign-in"
                            onClicked: formState.cancelGoogleSignIn()
                        }

                        Text {
                            objectName: formState.hintIsWarning ? "auth.email.unavailable" : "auth.hint"
                            Layout.fillWidth: true
                            visible: formState.hint.length > 0
                            textFormat: Text.PlainText
                            text: formState.hint
                            color: formState.hintIsWarning ? Theme.accent : Theme.muted
                            font.pixelSize: 11
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.WordWrap
                        }

                        // A link that the keyboard reaches like any button (Tab, then Space
                        // or Return).
                        AbstractButton {
                            id: websiteLink
                            objectName: "auth.web-sign-up"
                            Accessible.role: Accessible.Link
                            Accessible.name: formState.websiteLinkText
                            Layout.fillWidth: true
                            focusPolicy: Qt.StrongFocus
                            hoverEnabled: true
                            text: formState.websiteLinkText
                            onActiveFocusChanged: if (activeFocus) view.reveal(websiteLink)
                            Keys.onReturnPressed: if (websiteLink.enabled) websiteLink.clicked()
                            Keys.onEnterPressed: if (websiteLink.enabled) websiteLink.clicked()
                            onClicked: formState.openWebsiteLink()
                            background: Item {
                                FocusRing { control: websiteLink; controlRadius: 4 }
                            }
                            contentItem: Text {
                                textFormat: Text.PlainText
                                text: websiteLink.text
                                color: Theme.secondaryInk
                                font.pixelSize: 11
                                font.weight: Font.Medium
                                font.underline: true
                                horizontalAlignment: Text.AlignHCenter
                                wrapMode: Text.WordWrap
                            }
                            HoverHandler { cursorShape: Qt.PointingHandCursor }
                        }
                    }
                }

                Text {
                    Layout.fillWidth: true
                    Layout.leftMargin: 38
                    Layout.rightMargin: 38
                    text: "Kov AI uses its protected account service. Your password is sent directly to that service and is never stored by this computer."
                    color: Theme.muted
                    font.pixelSize: 11
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                }
                Item { Layout.preferredHeight: 22 }
            }
        }
    }

    // The inputs, by focus name.
    readonly property Item nameField: nameRow.field
    readonly property Item emailField: emailRow.field
    readonly property Item passwordField: passwordRow.field
    readonly property Item confirmationField: confirmationRow.field
}
