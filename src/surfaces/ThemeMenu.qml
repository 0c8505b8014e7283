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
    // {id, title, chosen} per theme, in order.
    property var items: []
    property color ink: Qt.rgba(0.141, 0.141, 0.141, 1)
    property int fontSize: 11
    signal chosen(string themeID)

    readonly property string currentTitle: {
        for (let i = 0; i < items.length; ++i)
            if (items[i].chosen)
                return items[i].title
        return ""
    }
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
                        objectName: "theme." + modelData.id
                        text: modelData.title
                        checkable: true
                        checked: modelData.chosen
                        onTriggered: {
                            const id = modelData.id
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
