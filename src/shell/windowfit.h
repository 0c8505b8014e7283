#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

// The size of the main window's first frame. The window asks for its default size where the
// screen has room for it; on a smaller screen it takes the screen's available area (without
// panels and docks) less the window decoration, so that its title bar buttons and its
// content stay on screen.
namespace WindowFit {

struct Sizes
{
    QSize size;
    QSize minimum;
    bool operator==(const Sizes &other) const = default;
};

inline constexpr QSize defaultSize{1480, 900};
inline constexpr QSize defaultMinimumSize{1080, 720};

// The decoration a desktop's window manager usually draws around the content (a title bar
// at the top, thin borders elsewhere); the real one is known only once the window is shown.
QMargins assumedDecoration();

// The content size and minimum size for a window whose frame must fit into `available`.
// An empty `available` (no screen known) keeps the asked sizes.
Sizes fit(QSize preferred, QSize minimum, const QRect &available, const QMargins &decoration);

} // namespace WindowFit
