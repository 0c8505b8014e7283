import QtQuick
import QtQuick.Layouts
import Kov.Surfaces

// The meeting notes saved on this computer for this account and workspace.
MonochromePage {
    id: page
    required property MonochromeSurface surface

    objectName: "monochrome.library"

    ColumnLayout {
        x: 38
        y: 38
        width: page.columnWidth
        spacing: 20
        MonochromePageHeading {
            Layout.fillWidth: true
            title: "Library"
            subtitle: "Meeting notes saved on this computer for this account and workspace. Task deliverables remain in their conversations."
        }
        SurfaceButton {
            objectName: "monochrome.new-note"
            text: "New note"
            symbol: "plus"
            onClicked: page.surface.newNote()
        }
        Text {
            objectName: "monochrome.library-error"
            Layout.fillWidth: true
            visible: text.length > 0
            text: page.surface.noteError
            font.pixelSize: 12
            color: "#a12a1f"
            wrapMode: Text.Wrap
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }
        MonochromeEmpty {
            objectName: "monochrome.library-empty"
            Layout.fillWidth: true
            visible: page.surface.savedNotes.count === 0
            symbol: "folder"
            title: "Keep useful work close"
            detail: "Save your meeting notes here, then bring them into a task when you are ready."
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0
            Repeater {
                model: page.surface.savedNotes
                delegate: MonochromeToolRow {
                    required property var model
                    required property int index
                    objectName: "monochrome.note." + index
                    Layout.fillWidth: true
                    text: model.title
                    detail: model.body
                    symbol: "doc.text"
                    onClicked: page.surface.openNote(index)
                }
            }
        }
    }
}
