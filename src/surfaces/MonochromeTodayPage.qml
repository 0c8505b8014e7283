import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import Kov
import Kov.Host
import Kov.Design
import Kov.Surfaces

// The Monochrome home page: sky, date and greeting, the composer, quick prompts, recent work
// and two cards.
ScrollView {
    id: page
    required property MonochromeSurface surface
    readonly property color ink: Qt.rgba(0.141, 0.141, 0.141, 1)
    readonly property color line: Qt.rgba(0.91, 0.91, 0.91, 1)

    objectName: "monochrome.today"
    clip: true
    contentWidth: availableWidth
    contentHeight: column.implicitHeight + 76

    ColumnLayout {
        id: column
        x: 38
        y: 38
        width: Math.min(1080, page.availableWidth - 76)
        spacing: 30

        MonochromeSkyBanner {
            objectName: "monochrome.sky"
            Layout.fillWidth: true
            Layout.preferredHeight: implicitHeight
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.topMargin: 16
            spacing: 9
            Text {
                textFormat: Text.PlainText
                objectName: "monochrome.date"
                text: page.surface.dateLine
                font.pixelSize: 10
                font.weight: Font.Medium
                font.letterSpacing: 1.2
                color: "#6b6b6b"
            }
            Text {
                Layout.fillWidth: true
                text: "What would you like to move forward?"
                font.pixelSize: 34
                font.weight: Font.Medium
                font.letterSpacing: -1
                color: page.ink
                wrapMode: Text.Wrap
            }
            Text {
                Layout.fillWidth: true
                text: "A clear place for your work, your agents, and your next decision."
                font.pixelSize: 15
                color: "#6b6b6b"
                wrapMode: Text.Wrap
            }
        }

        // Composer
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: composer.implicitHeight + 44
            radius: 11
            color: "white"
            border.width: 1
            border.color: composerField.activeFocus ? "#bdbdbd" : page.line
            ColumnLayout {
                id: composer
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 22
                spacing: 15
                TextArea {
                    id: composerField
                    objectName: "monochrome.composer"
                    Accessible.name: "monochrome.composer"
                    Accessible.description: "Describe what you want to get done…"
                    Layout.fillWidth: true
                    // Three to six lines, then it scrolls with the page.
                    Layout.preferredHeight: Math.min(Math.max(contentHeight, 3 * lineHeight), 6 * lineHeight) + topPadding + bottomPadding
                    readonly property real lineHeight: fontMetrics.lineSpacing
                    placeholderText: "Describe what you want to get done…"
                    placeholderTextColor: "#9a9a9a"
                    text: page.surface.prompt
                    onTextChanged: page.surface.prompt = text
                    textFormat: TextEdit.PlainText
                    wrapMode: TextEdit.Wrap
                    font.pixelSize: 16
                    color: page.ink
                    background: null
                    leftPadding: 0
                    rightPadding: 0
                    FontMetrics { id: fontMetrics; font: composerField.font }
                }
                RowLayout {
                    Layout.fillWidth: true
                    Row {
                        spacing: 6
                        IconLabel {
                            anchors.verticalCenter: parent.verticalCenter
                            icon.name: Icons.name("sparkles")
                            icon.width: 12
                            icon.height: 12
                            icon.color: "#6b6b6b"
                            display: AbstractButton.IconOnly
                        }
                        Text {
                            objectName: "monochrome.composer-label"
                            anchors.verticalCenter: parent.verticalCenter
                            text: page.surface.composerLabel
                            textFormat: Text.PlainText
                            font.pixelSize: 11
                            color: "#6b6b6b"
                        }
                    }
                    Item { Layout.fillWidth: true }
                    SurfaceButton {
                        objectName: "monochrome.continue"
                        text: "Continue"
                        symbol: "arrow.up"
                        prominent: true
                        enabled: page.surface.canContinue
                        onClicked: page.surface.continueComposer()
                    }
                }
            }
        }

        // Quick prompts
        Row {
            spacing: 12
            SurfaceButton {
                objectName: "monochrome.review-priorities"
                small: true
                text: "Review my priorities"
                onClicked: page.surface.reviewPriorities()
            }
            SurfaceButton {
                objectName: "monochrome.draft-something"
                small: true
                text: "Draft something"
                onClicked: page.surface.draftSomething()
            }
            SurfaceButton {
                objectName: "monochrome.talk-it-through"
                small: true
                text: "Talk it through"
                symbol: "waveform"
                onClicked: page.surface.openRoute(TorvaneRoute.Voice)
            }
        }

        // History
        ColumnLayout {
            Layout.fillWidth: true
            Layout.topMargin: 10
            spacing: 12
            RowLayout {
                Layout.fillWidth: true
                Text {
                    text: "Continue your work"
                    font.pixelSize: 18
                    font.weight: Font.Medium
                    color: page.ink
                }
                Item { Layout.fillWidth: true }
                AbstractButton {
                    id: allTasks
                    objectName: "monochrome.all-tasks"
                    Accessible.role: Accessible.Button
                    Accessible.name: "All tasks"
                    implicitWidth: allTasksLabel.implicitWidth + 8
                    implicitHeight: allTasksLabel.implicitHeight + 6
                    hoverEnabled: true
                    focusPolicy: Qt.StrongFocus
                    onClicked: page.surface.section = "Tasks"
                    contentItem: Text {
                        id: allTasksLabel
                        text: "All tasks"
                        font.pixelSize: 11
                        font.underline: allTasks.hovered
                        color: page.ink
                        horizontalAlignment: Text.AlignHCenter
                    }
                    background: FocusRing { control: allTasks; controlRadius: 4 }
                }
            }
            MonochromeLoading {
                visible: page.surface.historyBlock === MonochromeSurface.Loading
            }
            MonochromeHistoryError {
                Layout.fillWidth: true
                visible: page.surface.historyBlock === MonochromeSurface.Error
                message: page.surface.historyError
                onRetry: page.surface.retryHistory()
            }
            ColumnLayout {
                objectName: "monochrome.today-threads"
                Layout.fillWidth: true
                spacing: 0
                visible: page.surface.historyBlock === MonochromeSurface.Threads
                Repeater {
                    model: page.surface.todayThreads
                    delegate: MonochromeToolRow {
                        required property var model
                        objectName: "monochrome.today-thread." + model.threadID
                        Layout.fillWidth: true
                        text: model.title
                        detail: model.detail
                        symbol: "text.bubble"
                        onClicked: page.surface.openThread(model.threadID)
                    }
                }
            }
            MonochromeEmpty {
                objectName: "monochrome.today-empty"
                Layout.fillWidth: true
                visible: page.surface.historyBlock === MonochromeSurface.Empty
                symbol: "tray"
                title: "A fresh place to start"
                detail: "Create a task above. Your saved conversations will appear here."
            }
        }

        // Cards
        RowLayout {
            Layout.fillWidth: true
            spacing: 15
            MonochromeQuickCard {
                objectName: "monochrome.card-tools"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                text: "Your agents & tools"
                detail: "Specialist instructions, skills, and connected apps."
                symbol: "square.grid.2x2"
                onClicked: page.surface.section = "Workspace tools"
            }
            MonochromeQuickCard {
                objectName: "monochrome.card-voice"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                text: "A conversation, with context"
                detail: "Open voice and keep your meeting notes alongside it."
                symbol: "waveform"
                onClicked: page.surface.openVoiceWithNotes()
            }
        }
    }
}
