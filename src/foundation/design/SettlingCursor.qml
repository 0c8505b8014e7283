import QtQuick
import Kov

// A text field's caret (its cursorDelegate) that blinks while the user works in the field and
// holds still after a few seconds without input, as the desktop's own fields do: a field that
// keeps the focus on an idle screen then wakes the program no more.
Rectangle {
    id: caret

    // The TextInput or TextEdit the caret belongs to.
    readonly property Item field: parent
    // Blinking this long after the last keystroke, cursor move or focus change.
    property int settleAfterMs: 10000
    readonly property bool blinking: blink.running

    width: 1
    color: field ? field.color : Theme.ink
    visible: !!field && field.activeFocus && !field.readOnly && field.selectionStart === field.selectionEnd

    function wake() {
        caret.opacity = 1
        if (caret.visible && Qt.styleHints.cursorFlashTime > 0) {
            blink.restart()
            settle.restart()
        }
    }

    onVisibleChanged: {
        if (visible) {
            wake()
        } else {
            blink.stop()
            settle.stop()
        }
    }

    Connections {
        target: caret.field
        function onCursorPositionChanged() { caret.wake() }
        function onTextChanged() { caret.wake() }
    }

    Timer {
        id: blink
        interval: Math.max(100, Qt.styleHints.cursorFlashTime / 2)
        repeat: true
        onTriggered: caret.opacity = caret.opacity > 0 ? 0 : 1
    }
    Timer {
        id: settle
        interval: caret.settleAfterMs
        onTriggered: {
            blink.stop()
            caret.opacity = 1
        }
    }
}
