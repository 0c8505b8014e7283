import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kov
import Kov.Surfaces

// The searchable list of the account's saved conversations.
MonochromeListPage {
    id: page
    required property MonochromeSurface surface

    objectName: "monochrome.tasks"
    title: "Tasks"
    subtitle: "Pick up a saved conversation or start something new."
    model: surface.taskThreads

    above: ColumnLayout {
        spacing: 20
        TextField {
            id: searchField
            objectName: "monochrome.search"
            Accessible.name: "monochrome.search"
            Accessible.description: "Search tasks"
            Layout.fillWidth: true
            placeholderText: "Search tasks"
            text: page.surface.search
            onTextEdited: page.surface.search = text
            font.pixelSize: 13
            color: Qt.rgba(0.141, 0.141, 0.141, 1)
            placeholderTextColor: "#9a9a9a"
            selectByMouse: true
            leftPadding: 12
            rightPadding: 12
            topPadding: 8
            bottomPadding: 8
            background: Rectangle {
                radius: 7
                color: "white"
                border.width: searchField.activeFocus ? 2 : 1
                border.color: searchField.activeFocus ? Qt.rgba(0.141, 0.141, 0.141, 1) : "#d6d6d6"
            }
        }
        MonochromeLoading {
            visible: page.surface.historyLoading
        }
        MonochromeHistoryError {
            Layout.fillWidth: true
            visible: page.surface.historyError.length > 0
            message: page.surface.historyError
            onRetry: page.surface.retryHistory()
        }
        MonochromeEmpty {
            objectName: "monochrome.tasks-empty"
            Layout.fillWidth: true
            visible: page.surface.tasksShowsPlaceholder
            symbol: "tray"
            title: "No matching tasks"
            detail: "Your account’s available conversations appear here."
        }
    }

    delegate: MonochromeToolRow {
        required property var model
        objectName: "monochrome.task." + model.threadID
        x: 38
        width: page.columnWidth
        text: model.title
        detail: model.detail
        symbol: "text.bubble"
        onClicked: page.surface.openThread(model.threadID)
    }
}
