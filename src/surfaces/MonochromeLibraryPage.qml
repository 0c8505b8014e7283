import QtQuick
import QtQuick.Layouts
import Kov.Surfaces

// The meeting notes saved on this computer for this account and workspace.
MonochromeListPage {
    id: page
    required property MonochromeSurface surface

    objectName: "monochrome.library"
    title: "Library"
    subtitle: "Meeting notes saved on this computer for this account and workspace. Task deliverables remain in their conversations."
    model: surface.savedNotes

    above: ColumnLayout {
        spacing: 20
        SurfaceButton {
            objectName: "monochrome.new-note"
            text: "New note"
            symbol: "plus"
            onClicked: page.surface.newNote()
        }
        Text {
            textFormat: Text.PlainText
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
    }

    delegate: MonochromeToolRow {
        required property var model
        required property int index
        objectName: "monochrome.note." + index
        x: 38
        width: page.columnWidth
        text: model.title
        detail: model.body
        symbol: "doc.text"
        onClicked: page.surface.openNote(index)
    }
}
