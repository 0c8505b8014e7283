import QtQuick
import QtQuick.Shapes

// The letters A and I under the wordmark; the A's counter winds the other way so that the
// non-zero fill leaves it open.
Item {
    id: monogram
    property color color: "#286BEC"

    Shape {
        width: 100
        height: 100
        transform: Scale { xScale: monogram.width / 100; yScale: monogram.height / 100 }
        antialiasing: true
        ShapePath {
            fillColor: monogram.color
            fillRule: ShapePath.WindingFill
            strokeWidth: -1
            PathSvg {
                path: "M 40.9 72.9 Q 42.7 67.0 44.6 61.0 L 47.9 61.0 Q 49.7 67.0 51.6 72.9 L 49.6 72.9 "
                    + "Q 49.1 71.2 48.6 69.6 L 43.9 69.6 Q 43.4 71.2 42.9 72.9 Z "
                    + "M 44.1 67.6 L 47.9 67.6 Q 47.0 65.4 46.0 63.3 Q 45.0 65.4 44.1 67.6 Z "
                    + "M 57.5 61.2 L 59.1 61.2 Q 59.1 67.0 59.1 72.9 L 57.5 72.9 Q 57.5 67.0 57.5 61.2 Z"
            }
        }
    }
}
