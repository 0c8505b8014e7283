import QtQuick
import QtQuick.Dialogs

// One open or save dialog for FileChooser: reports the user's answer to its relay once.
FileDialog {
    id: dialog

    property QtObject relay: null
    property bool saving: false
    property bool multiple: false
    property url startFolder
    property url suggestedFile

    fileMode: saving ? FileDialog.SaveFile : (multiple ? FileDialog.OpenFiles : FileDialog.OpenFile)
    currentFolder: startFolder
    Component.onCompleted: {
        if (saving && suggestedFile.toString() !== "")
            selectedFile = suggestedFile
    }
    onAccepted: if (relay) relay.finish(true, dialog.selectedFiles)
    onRejected: if (relay) relay.finish(false, [])
}
