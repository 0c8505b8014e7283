import QtQuick
import QtQuick.Shapes

// The three glyphs of the wordmark, drawn in a 100 × 100 design square and stretched to
// the item's size (not letter-boxed).
Item {
    id: monogram
    property color color: "black"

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
                path: "M 19.8 27.1 L 23.6 27.1 L 23.6 37.2 Q 23.6 38.4 24.3 37.3 L 29.4 27.1 L 33.6 27.1 "
                    + "Q 30.6 32.8 27.6 38.4 Q 30.7 44.9 33.8 51.4 L 29.6 51.4 Q 25.4 42.2 24.6 41.4 "
                    + "Q 23.6 40.6 23.6 42.0 L 23.6 51.4 L 19.8 51.4 Z "
                    + "M 51.60 39.25 Q 51.60 44.28 49.59 47.84 Q 47.59 51.40 44.75 51.40 Q 41.91 51.40 39.91 47.84 "
                    + "Q 37.90 44.28 37.90 39.25 Q 37.90 34.22 39.91 30.66 Q 41.91 27.10 44.75 27.10 "
                    + "Q 47.59 27.10 49.59 30.66 Q 51.60 34.22 51.60 39.25 L 48.05 39.25 Q 48.05 35.69 47.08 33.17 "
                    + "Q 46.12 30.65 44.75 30.65 Q 43.38 30.65 42.42 33.17 Q 41.45 35.69 41.45 39.25 "
                    + "Q 41.45 42.81 42.42 45.33 Q 43.38 47.85 44.75 47.85 Q 46.12 47.85 47.08 45.33 "
                    + "Q 48.05 42.81 48.05 39.25 L 51.60 39.25 Z "
                    + "M 56.6 27.1 L 61.0 27.1 Q 66.0 41.0 68.4 46.5 Q 70.8 41.0 75.8 27.1 L 80.2 27.1 "
                    + "Q 73.5 44.0 70.4 51.4 L 66.4 51.4 Q 63.3 44.0 56.6 27.1 Z"
            }
        }
    }
}
