import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Kov
import Kov.Messaging

// A text payload drawn as a sharp QR code, stretched to the frame its parent gives. A payload
// too long for a QR code shows the "qrcode" symbol instead.
Item {
    id: code
    property string payload
    readonly property string address: QrCodes.address(payload)

    Accessible.ignored: true

    Image {
        objectName: "qr-image"
        anchors.fill: parent
        visible: code.address.length > 0
        source: code.address
        smooth: false
        mipmap: false
        antialiasing: false
        fillMode: Image.Stretch
        cache: false
    }
    IconLabel {
        anchors.centerIn: parent
        visible: code.address.length === 0
        icon.name: Icons.name("qrcode")
        icon.width: Math.min(code.width, code.height)
        icon.height: Math.min(code.width, code.height)
        icon.color: Theme.muted
        display: AbstractButton.IconOnly
    }
}
