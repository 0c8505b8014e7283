import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kov.Surfaces

// The note editor: title, hint, text, the save notice and the two hand-offs.
Item {
    id: editor
    required property MonochromeSurface surface
    readonly property color ink: Qt.rgba(0.141, 0.141, 0.141, 1)

    objectName: "monochrome.note-editor-pane"
    implicitWidth: 350

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 15

        TextField {
            objectName: "monochrome.note-title"
            Accessible.name: "Note title"
            Layout.fillWidth: true
            placeholderText: "Note title"
            text: editor.surface.noteTitle
            onTextEdited: editor.surface.noteTitle = text
            font.pixelSize: 20
            color: editor.ink
            placeholderTextColor: "#9a9a9a"
            background: null
            leftPadding: 0
            selectByMouse: true
        }
        Text {
            Layout.fillWidth: true
            text: "Saved on this computer · Not shared with the call automatically"
            font.pixelSize: 11
            color: "#6b6b6b"
            wrapMode: Text.Wrap
        }
        ScrollView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 200
            TextArea {
                id: body
                objectName: "monochrome.note-editor"
                Accessible.name: "monochrome.note-editor"
                text: editor.surface.notes
                onTextChanged: if (text !== editor.surface.notes) editor.surface.notes = text
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                font.pixelSize: 14
                color: editor.ink
                placeholderTextColor: "#9a9a9a"
                selectByMouse: true
                background: null
                leftPadding: 0
                rightPadding: 0
            }
        }
        Text {
            textFormat: Text.PlainText
            objectName: "monochrome.saved-message"
            Layout.fillWidth: true
            visible: text.length > 0
            text: editor.surface.savedMessage
            font.pixelSize: 11
            color: "#6b6b6b"
        }
        Text {
            textFormat: Text.PlainText
            objectName: "monochrome.note-error"
            Layout.fillWidth: true
            visible: text.length > 0
            text: editor.surface.noteError
            font.pixelSize: 11
            color: "#a12a1f"
            wrapMode: Text.Wrap
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }
        Row {
            spacing: 10
            SurfaceButton {
                objectName: "monochrome.save-note"
                text: "Save to Library"
                prominent: true
                enabled: editor.surface.canSaveNote
                onClicked: editor.surface.saveNote()
            }
            SurfaceButton {
                objectName: "monochrome.use-in-task"
                text: "Use in a task"
                enabled: editor.surface.canUseNoteInTask
                onClicked: editor.surface.useNoteInTask()
            }
        }
    }
}
