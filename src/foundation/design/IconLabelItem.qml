import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Kov

// A symbol from the icon theme, in the theme's secondary ink.
IconLabel {
    property string symbol
    property color tint: Theme.secondaryInk
    icon.name: Icons.name(symbol)
    icon.width: 16
    icon.height: 16
    icon.color: tint
    display: AbstractButton.IconOnly
    Accessible.ignored: true
}
