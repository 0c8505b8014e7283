import QtQuick

// The decorative sky strip at the top of the Today page: the picture fills the strip, keeps
// its proportions, is cropped to it and clipped to rounded corners. Without a readable image
// it draws nothing and takes no space.
Item {
    id: banner
    // Our own artwork, beside this file in the module's resources.
    property url source: "monochrome-sky.png"
    readonly property bool available: sky.status === Image.Ready

    implicitHeight: available ? 150 : 0
    visible: available
    Accessible.ignored: true

    // Loaded once; the image cache keeps it for every later banner.
    Image {
        id: sky
        visible: false
        source: banner.source
        cache: true
        onStatusChanged: strip.requestPaint()
    }

    Canvas {
        id: strip
        anchors.fill: parent
        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            if (!banner.available || width <= 0 || height <= 0)
                return
            const r = 16
            ctx.beginPath()
            ctx.moveTo(r, 0)
            ctx.arcTo(width, 0, width, height, r)
            ctx.arcTo(width, height, 0, height, r)
            ctx.arcTo(0, height, 0, 0, r)
            ctx.arcTo(0, 0, width, 0, r)
            ctx.closePath()
            ctx.clip()
            // Fill the strip, keep the proportions, crop the overflow around the centre.
            const iw = sky.implicitWidth, ih = sky.implicitHeight
            const scale = Math.max(width / iw, height / ih)
            const sw = width / scale, sh = height / scale
            ctx.drawImage(sky, (iw - sw) / 2, (ih - sh) / 2, sw, sh, 0, 0, width, height)
        }
    }
}
