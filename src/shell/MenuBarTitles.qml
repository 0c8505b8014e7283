import QtQuick
import Kov

// The menu bar's titles as plain items, drawn with the window's first frame exactly where the
// menu bar's own titles will stand. The menu bar (Qt Quick Controls, every row of every menu)
// is built once the launch has settled; a click on a title here asks for it at once, and the
// menu opens as soon as it stands, so a person who clicks at once is not ignored.
Row {
    id: titles
    signal menuRequested(string name)

    Repeater {
        model: [{ name: "file", title: "File" }, { name: "kovai", title: "Kov AI" }]
        Item {
            id: title
            required property var modelData
            objectName: "menuBar." + modelData.name
            // The bar's titles: 6 on either side of the text, at least 40 wide, 32 high.
            width: Math.max(40, label.implicitWidth + 12)
            height: 32
            Accessible.role: Accessible.MenuItem
            Accessible.name: modelData.title
            Text {
                id: label
                x: 6
                anchors.verticalCenter: parent.verticalCenter
                text: title.modelData.title
                color: Theme.ink
            }
            TapHandler {
                onTapped: titles.menuRequested(title.modelData.name)
            }
        }
    }
}
