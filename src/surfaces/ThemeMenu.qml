import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Kov
import Kov.Design

// The theme picker of the alternative surfaces: shows the current theme and opens a menu of
// every theme with a check at the current one. Choosing runs `chosen` after the menu has
// closed, since the choice may replace the whole surface.
AbstractButton {
    id: picker
    // The themes in order, the stored one chosen.
    property ThemeChoiceListModel items
    property color ink: Qt.rgba(0.141, 0.141, 0.141, 1)
    property int fontSize: 11
    signal chosen(string themeID)

    readonly property string currentTitle: items ? items.chosenTitle : ""
    readonly property bool menuOpened: menu.opened

    implicitHeight: 26
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.ButtonMenu
    Accessible.name: objectName
    Accessible.description: "Theme"
    onClicked: menu.open()
    Keys.onReturnPressed: menu.open()
    Keys.onEnterPressed: menu.open()

    background: Rectangle {
        radius: 6
        color: picker.hovered ? "#f0f0f0" : "transparent"
        FocusRing { control: picker; controlRadius: 6 }
    }
    contentItem: Item {
        implicitWidth: label.implicitWidth + 22
        Text {
            textFormat: Text.PlainText
            id: label
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            anchors.right: chevron.left
            text: picker.currentTitle.length > 0 ? "Theme: " + picker.currentTitle : "Theme"
            font.pixelSize: picker.fontSize
            color: picker.ink
            elide: Text.ElideRight
        }
        IconLabel {
            id: chevron
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            icon.name: Icons.name("chevron.up.chevron.down")
            icon.width: 10
            icon.height: 10
            icon.color: picker.ink
            display: AbstractButton.IconOnly
        }
    }

    LazyMenu {
        id: menu
        menu: Component {
            TorvaneMenu {
                id: themeList
                objectName: picker.objectName + ".menu"
                y: -height - 4
                Instantiator {
                    model: picker.items
                    delegate: MenuItem {
                        required property string themeId
                        required property string title
                        required property bool chosen
                        objectName: "theme." + themeId
                        text: title
                        checkable: true
                        checked: chosen
                        onTriggered: {
                            // The row shows the stored choice; only the choice changes it.
                            checked = Qt.binding(() => chosen)
                            const id = themeId
                            menu.close()
                            Qt.callLater(() => picker.chosen(id))
                        }
                    }
                    onObjectAdded: (index, object) => themeList.insertItem(index, object)
                    onObjectRemoved: (index, object) => themeList.removeItem(object)
                }
            }
        }
    }
}
