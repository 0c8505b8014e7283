import QtQuick
import Kov

// A hairline across the offered width; it takes no clicks.
Rectangle {
    implicitHeight: 1
    height: 1
    color: Theme.line
    enabled: false
    Accessible.ignored: true
}
