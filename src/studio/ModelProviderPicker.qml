import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import Kov
import Kov.Studio
import Kov.Design

// The compact menu that chooses the model family for new agent messages.
AbstractButton {
    id: picker
    property StudioWorkspace studio

    objectName: "model-provider-picker"
    implicitHeight: 29
    implicitWidth: label.implicitWidth + 18
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    Accessible.role: Accessible.ButtonMenu
    Accessible.name: "Model: " + studio.providerLabel
    ToolTip.text: "Choose the model for new agent messages"
    ToolTip.visible: hovered && !providerMenu.opened
    ToolTip.delay: 600

    background: Rectangle {
        radius: 6
        color: Theme.prefersFlatChrome ? "transparent" : "white"
        border.width: Theme.prefersFlatChrome && !picker.visualFocus ? 0 : 1
        border.color: picker.visualFocus ? Theme.accent : Theme.line
    }
    contentItem: RowLayout {
        id: label
        spacing: 6
        IconLabel {
            icon.name: Icons.name(picker.studio.providerSymbol)
            icon.width: 11
            icon.height: 11
            icon.color: Theme.ink
            display: AbstractButton.IconOnly
        }
        Text {
            objectName: "model-provider-picker.label"
            textFormat: Text.PlainText
            text: picker.studio.providerLabel
            font.pixelSize: 11
            font.weight: Font.Medium
            color: Theme.ink
            wrapMode: Text.NoWrap
        }
        IconLabel {
            icon.name: Icons.name("chevron.down")
            icon.width: 8
            icon.height: 8
            icon.color: Theme.ink
            display: AbstractButton.IconOnly
        }
    }
    leftPadding: 9
    rightPadding: 9
    onClicked: providerMenu.open()

    LazyMenu {
        id: providerMenu
        menu: Component {
            Menu {
                id: menuPopup
                objectName: "model-provider-menu"
                y: picker.height + 2
                width: 290
                MenuItem {
                    objectName: "model-provider.settings"
                    // "&&": a single "&" would mark a mnemonic.
                    text: "OpenAI models && reasoning effort…"
                    onTriggered: picker.studio.openModelSettings()
                }
                MenuSeparator {}
                Instantiator {
                    model: ModelProviders.rows
                    delegate: MenuItem {
                        required property var modelData
                        objectName: "model-provider." + modelData.raw
                        text: modelData.menuTitle
                        icon.name: Icons.name(modelData.symbol)
                        checkable: true
                        checked: modelData.raw === picker.studio.providerID
                        // Close first, choose on the next turn; the row shows the model's choice.
                        onTriggered: {
                            checked = Qt.binding(() => modelData.raw === picker.studio.providerID)
                            const id = modelData.raw
                            menuPopup.close()
                            Qt.callLater(() => picker.studio.chooseProvider(id))
                        }
                    }
                    onObjectAdded: (index, object) => menuPopup.insertItem(index + 2, object)
                    onObjectRemoved: (index, object) => menuPopup.removeItem(object)
                }
            }
        }
    }
}
