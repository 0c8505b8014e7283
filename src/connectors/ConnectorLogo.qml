import QtQuick
import QtQuick.Shapes
import QtQuick.Controls
import QtQuick.Controls.impl
import Kov
import Kov.Connectors

// The service mark of a connector, drawn by the program: a centred square as large as the
// item allows. Unknown connectors get a lettered tile in the theme's colours.
Item {
    id: logo
    property string connectorId
    readonly property var choice: ConnectorPresentation.logo(connectorId)
    readonly property real side: Math.min(width, height)

    objectName: "connectorLogo." + choice.kind
    Accessible.ignored: true

    Loader {
        width: logo.side
        height: logo.side
        anchors.centerIn: parent
        sourceComponent: {
            switch (logo.choice.kind) {
            case "gmail": return gmail
            case "drive": return drive
            case "slack": return slack
            case "notion": return notion
            case "chrome": return chrome
            case "document": return documentPage
            case "calendar": return calendar
            case "github": return github
            case "shopify": return shopify
            case "stripe": return stripe
            case "quickbooks": return quickbooks
            case "meta": return meta
            case "whatsapp": return whatsapp
            case "browser": return browserMark
            default: return letters
            }
        }
    }

    Component {
        id: letters
        Rectangle {
            radius: 0.22 * width
            color: Theme.surfaceMuted
            Text {
                anchors.centerIn: parent
                textFormat: Text.PlainText
                text: logo.choice.text
                font.pixelSize: Math.max(1, 0.34 * parent.width)
                font.weight: Font.Black
                color: Theme.ink
            }
        }
    }

    Component {
        id: gmail
        Rectangle {
            id: gm
            radius: 0.2 * width
            color: "white"
            readonly property real w: width
            readonly property real h: height
            Shape {
                anchors.fill: parent
                // Left leg, the V, the right leg and the corner: the envelope's "M".
                ShapePath {
                    strokeColor: "#4085F4"; strokeWidth: 0.15 * gm.w; fillColor: "transparent"
                    capStyle: ShapePath.RoundCap; joinStyle: ShapePath.RoundJoin
                    startX: 0.18 * gm.w; startY: 0.80 * gm.h
                    PathLine { x: 0.18 * gm.w; y: 0.30 * gm.h }
                }
                ShapePath {
                    strokeColor: "#EA4335"; strokeWidth: 0.15 * gm.w; fillColor: "transparent"
                    capStyle: ShapePath.RoundCap; joinStyle: ShapePath.RoundJoin
                    startX: 0.18 * gm.w; startY: 0.30 * gm.h
                    PathLine { x: 0.50 * gm.w; y: 0.56 * gm.h }
                    PathLine { x: 0.72 * gm.w; y: 0.38 * gm.h }
                }
                ShapePath {
                    strokeColor: "#10A148"; strokeWidth: 0.15 * gm.w; fillColor: "transparent"
                    capStyle: ShapePath.RoundCap; joinStyle: ShapePath.RoundJoin
                    startX: 0.82 * gm.w; startY: 0.80 * gm.h
                    PathLine { x: 0.82 * gm.w; y: 0.36 * gm.h }
                }
                ShapePath {
                    strokeColor: "#FBBC05"; strokeWidth: 0.15 * gm.w; fillColor: "transparent"
                    capStyle: ShapePath.RoundCap; joinStyle: ShapePath.RoundJoin
                    startX: 0.72 * gm.w; startY: 0.38 * gm.h
                    PathLine { x: 0.82 * gm.w; y: 0.30 * gm.h }
                }
            }
        }
    }

    Component {
        id: drive
        Shape {
            id: dr
            readonly property real w: width
            readonly property real h: height
            ShapePath {
                strokeColor: "transparent"; fillColor: "#2EA64C"
                startX: 0.48 * dr.w; startY: 0.08 * dr.h
                PathLine { x: 0.74 * dr.w; y: 0.54 * dr.h }
                PathLine { x: 0.55 * dr.w; y: 0.54 * dr.h }
                PathLine { x: 0.30 * dr.w; y: 0.08 * dr.h }
                PathLine { x: 0.48 * dr.w; y: 0.08 * dr.h }
            }
            ShapePath {
                strokeColor: "transparent"; fillColor: "#FBBC05"
                startX: 0.74 * dr.w; startY: 0.54 * dr.h
                PathLine { x: 0.92 * dr.w; y: 0.86 * dr.h }
                PathLine { x: 0.40 * dr.w; y: 0.86 * dr.h }
                PathLine { x: 0.55 * dr.w; y: 0.54 * dr.h }
                PathLine { x: 0.74 * dr.w; y: 0.54 * dr.h }
            }
            ShapePath {
                strokeColor: "transparent"; fillColor: "#4085F4"
                startX: 0.30 * dr.w; startY: 0.08 * dr.h
                PathLine { x: 0.08 * dr.w; y: 0.86 * dr.h }
                PathLine { x: 0.40 * dr.w; y: 0.86 * dr.h }
                PathLine { x: 0.55 * dr.w; y: 0.54 * dr.h }
                PathLine { x: 0.30 * dr.w; y: 0.08 * dr.h }
            }
        }
    }

    Component {
        id: slack
        Item {
            id: sl
            readonly property real t: 0.18 * width
            readonly property real len: 0.54 * width
            readonly property real across: 0.16 * width
            readonly property real along: 0.08 * width
            // Two vertical and two horizontal bars, each shifted across and along: the hash.
            Repeater {
                model: [
                    { vertical: true, dx: -1, dy: -1, color: "#39ABCD" },
                    { vertical: false, dx: 1, dy: -1, color: "#39BA60" },
                    { vertical: true, dx: 1, dy: 1, color: "#E02367" },
                    { vertical: false, dx: -1, dy: 1, color: "#F2B333" }
                ]
                delegate: Rectangle {
                    required property var modelData
                    width: modelData.vertical ? sl.t : sl.len
                    height: modelData.vertical ? sl.len : sl.t
                    radius: 0.55 * sl.t
                    color: modelData.color
                    x: sl.width / 2 - width / 2 + (modelData.vertical ? modelData.dx * sl.across : modelData.dx * sl.along)
                    y: sl.height / 2 - height / 2 + (modelData.vertical ? modelData.dy * sl.along : modelData.dy * sl.across)
                }
            }
        }
    }

    Component {
        id: notion
        Rectangle {
            radius: 6
            color: "white"
            border.width: 1
            border.color: "#1F000000"
            Text {
                anchors.centerIn: parent
                text: "N"
                font.family: "serif"
                font.pixelSize: 22
                font.weight: Font.Black
                color: "black"
            }
        }
    }

    Component {
        id: chrome
        Item {
            id: ch
            readonly property real s: width
            readonly property real r: 0.29 * s
            Shape {
                anchors.fill: parent
                rotation: -25
                ShapePath {
                    strokeColor: "#EA4335"; strokeWidth: 0.42 * ch.s; fillColor: "transparent"; capStyle: ShapePath.FlatCap
                    PathAngleArc { centerX: ch.s / 2; centerY: ch.s / 2; radiusX: ch.r; radiusY: ch.r
                                   startAngle: -90 + 360 * 0.02; sweepAngle: 360 * 0.32 }
                }
                ShapePath {
                    strokeColor: "#10A148"; strokeWidth: 0.42 * ch.s; fillColor: "transparent"; capStyle: ShapePath.FlatCap
                    PathAngleArc { centerX: ch.s / 2; centerY: ch.s / 2; radiusX: ch.r; radiusY: ch.r
                                   startAngle: -90 + 360 * 0.36; sweepAngle: 360 * 0.31 }
                }
                ShapePath {
                    strokeColor: "#FBBC05"; strokeWidth: 0.42 * ch.s; fillColor: "transparent"; capStyle: ShapePath.FlatCap
                    PathAngleArc { centerX: ch.s / 2; centerY: ch.s / 2; radiusX: ch.r; radiusY: ch.r
                                   startAngle: -90 + 360 * 0.69; sweepAngle: 360 * 0.30 }
                }
            }
            Rectangle {
                anchors.centerIn: parent
                width: 0.42 * ch.s
                height: width
                radius: width / 2
                color: "#4085F4"
                border.width: 0.055 * ch.s
                border.color: Qt.rgba(1, 1, 1, 0.85)
            }
        }
    }

    Component {
        id: documentPage
        Rectangle {
            id: page
            radius: 0.15 * width
            color: logo.choice.color
            clip: true
            Shape {
                anchors.fill: parent
                ShapePath {
                    strokeColor: "transparent"
                    fillColor: Qt.rgba(1, 1, 1, 0.32)
                    startX: 0.66 * page.width; startY: 0
                    PathLine { x: page.width; y: 0 }
                    PathLine { x: page.width; y: 0.34 * page.height }
                    PathLine { x: 0.66 * page.width; y: 0 }
                }
            }
            Text {
                anchors.centerIn: parent
                textFormat: Text.PlainText
                text: logo.choice.text
                color: "white"
                font.weight: Font.Black
                font.pixelSize: Math.max(1, (logo.choice.text.length > 1 ? 0.25 : 0.43) * page.width)
            }
        }
    }

    Component {
        id: calendar
        Rectangle {
            radius: 6
            color: "white"
            border.width: 1
            border.color: "#1F000000"
            clip: true
            Rectangle {
                anchors.top: parent.top
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.margins: 1
                height: 0.26 * parent.height
                radius: 5
                color: "#4085F4"
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.verticalCenter: parent.verticalCenter
                anchors.verticalCenterOffset: 0.12 * parent.height
                text: "8"
                font.pixelSize: 20
                font.bold: true
                color: "#4085F4"
            }
        }
    }

    Component {
        id: github
        Rectangle {
            radius: 8
            color: "white"
            Rectangle {
                anchors.centerIn: parent
                width: 0.76 * parent.width
                height: width
                radius: width / 2
                color: "black"
                Text {
                    anchors.centerIn: parent
                    text: "GH"
                    font.pixelSize: 9
                    font.weight: Font.Black
                    color: "white"
                }
            }
        }
    }

    Component {
        id: shopify
        Rectangle {
            radius: 8
            color: "#69B840"
            IconLabel {
                anchors.centerIn: parent
                icon.name: Icons.name("bag.fill")
                icon.width: Math.round(0.62 * logo.side)
                icon.height: Math.round(0.62 * logo.side)
                icon.color: "white"
                display: AbstractButton.IconOnly
            }
            Rectangle {
                // A white plate under the letter keeps it legible on the theme's bag glyph.
                anchors.centerIn: parent
                anchors.verticalCenterOffset: 0.08 * parent.height
                width: 0.34 * parent.width
                height: width
                radius: 3
                color: "white"
                Text {
                    anchors.centerIn: parent
                    text: "S"
                    font.pixelSize: 12
                    font.weight: Font.Black
                    color: "#69B840"
                }
            }
        }
    }

    Component {
        id: stripe
        Rectangle {
            radius: 8
            color: "#614CED"
            Text {
                anchors.centerIn: parent
                text: "stripe"
                font.pixelSize: 11
                font.weight: Font.Black
                color: "white"
            }
        }
    }

    Component {
        id: quickbooks
        Rectangle {
            radius: width / 2
            color: "#299C45"
            Text {
                anchors.centerIn: parent
                text: "qb"
                font.pixelSize: 15
                font.weight: Font.Black
                color: "white"
            }
        }
    }

    Component {
        id: meta
        Rectangle {
            radius: 8
            color: "#0974F6"
            Text {
                anchors.centerIn: parent
                text: "\u221E"
                font.pixelSize: 27
                font.bold: true
                color: "white"
            }
        }
    }

    Component {
        id: whatsapp
        Rectangle {
            radius: width / 2
            color: "#26CC5C"
            IconLabel {
                anchors.centerIn: parent
                rotation: -24
                icon.name: Icons.name("phone.fill")
                icon.width: 17
                icon.height: 17
                icon.color: "white"
                display: AbstractButton.IconOnly
            }
        }
    }

    Component {
        id: browserMark
        Item {
            id: br
            readonly property real w: width
            readonly property real h: height
            readonly property real r: Math.min(8, w / 2)
            Shape {
                anchors.fill: parent
                // A rounded square filled from the top leading to the bottom trailing corner.
                ShapePath {
                    strokeColor: "transparent"
                    fillGradient: LinearGradient {
                        x1: 0; y1: 0; x2: br.w; y2: br.h
                        GradientStop { position: 0.0; color: "#A680FF" }
                        GradientStop { position: 1.0; color: "#40D1FA" }
                    }
                    startX: br.r; startY: 0
                    PathLine { x: br.w - br.r; y: 0 }
                    PathArc { x: br.w; y: br.r; radiusX: br.r; radiusY: br.r }
                    PathLine { x: br.w; y: br.h - br.r }
                    PathArc { x: br.w - br.r; y: br.h; radiusX: br.r; radiusY: br.r }
                    PathLine { x: br.r; y: br.h }
                    PathArc { x: 0; y: br.h - br.r; radiusX: br.r; radiusY: br.r }
                    PathLine { x: 0; y: br.r }
                    PathArc { x: br.r; y: 0; radiusX: br.r; radiusY: br.r }
                }
            }
            IconLabel {
                anchors.centerIn: parent
                icon.name: Icons.name("safari.fill")
                icon.width: Math.min(24, Math.round(0.7 * br.w))
                icon.height: Math.min(24, Math.round(0.7 * br.w))
                icon.color: "white"
                display: AbstractButton.IconOnly
            }
        }
    }
}
